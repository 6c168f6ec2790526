// The compose and read windows: not built yet.
#include "comm/MailWindows.h"

HTMLGump* OpenMessengerCompose(HTMLGump*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
  return nullptr;
}

HTMLGump* OpenMessengerRead(HTMLGump*, int32_t, int32_t, int32_t, int32_t, int32_t) { return nullptr; }

void InstallMessengerComposeWindows() {}
