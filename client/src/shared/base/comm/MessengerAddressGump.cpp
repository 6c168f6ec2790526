// The address book and the recipient picker: not built yet.
#include "comm/MailWindows.h"

HTMLGump* OpenMessengerAddressBook(HTMLGump*, int32_t, int32_t, int32_t, int32_t) { return nullptr; }

HTMLGump* OpenMessengerRecipientPicker(HTMLGump*, int32_t, int32_t, int32_t, int32_t) { return nullptr; }

void InstallMessengerAddressWindows() {}
