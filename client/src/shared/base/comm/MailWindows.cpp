/*
 * Keeps the live references that name the open mail windows, closes or lays out windows through
 * them, and at start-up installs the desktop's part and the object that opens the web window.
 */
#include "comm/MailWindows.h"

#include "comm/CommServices.h"
#include "comm/HTMLGump.h"
#include "comm/MessengerDesktop.h"
#include "gumps/GumpManager.h"

LiveRef<HTMLGump> MessengerListWindow;
LiveRef<HTMLGump> MessengerComposeWindow;
LiveRef<HTMLGump> MessengerReadWindow;
LiveRef<HTMLGump> MessengerAddressWindow;
LiveRef<HTMLGump> MessengerRecipientWindow;
LiveRef<HTMLGump> MessengerWebWindow;

void CloseMessengerWindow(const LiveRef<HTMLGump>& window) {
  // The raw pointer is taken before the delete, because the destructor clears the reference that
  // was passed in.
  if (HTMLGump* open = window.get()) delete open;
}

void MessengerLayoutMailWindows() {
  for (const LiveRef<HTMLGump>* window : {&MessengerListWindow, &MessengerReadWindow, &MessengerComposeWindow,
                                          &MessengerAddressWindow, &MessengerRecipientWindow})
    if (HTMLGump* open = window->get()) open->Layout();
}

namespace {
// The web window opens with its key (Ctrl+Shift+M).
class MessengerWebKey : public MessengerWebServices {
 public:
  void OpenMessengerWeb() override { CGumpManager::OpenMessengerWeb(); }
};
// Static, since the services slot is given its address.
MessengerWebKey g_messengerWebKey;
}  // namespace

void InstallMailWindows() {
  InstallMessengerDesktop();
  MessengerWebServicesSlot::Set(&g_messengerWebKey);
}
