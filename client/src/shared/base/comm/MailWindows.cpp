#include "comm/MailWindows.h"

#include "comm/HTMLGump.h"
#include "comm/MessengerDesktop.h"
#include "gumps/GumpManager.h"

HTMLGump* MessengerListWindow = nullptr;
HTMLGump* MessengerComposeWindow = nullptr;
HTMLGump* MessengerReadWindow = nullptr;
HTMLGump* MessengerAddressWindow = nullptr;
HTMLGump* MessengerRecipientWindow = nullptr;
HTMLGump* MessengerWebWindow = nullptr;

void CloseMessengerWindow(HTMLGump* window) {
  if (window && IsLiveGump(window)) delete window;
}

void MessengerLayoutMailWindows() {
  for (HTMLGump* window : {MessengerListWindow, MessengerReadWindow, MessengerComposeWindow, MessengerAddressWindow,
                           MessengerRecipientWindow})
    if (window) window->Layout();
}

void InstallMailWindows() {
  InstallMessengerWebWindow();
  InstallMessengerDesktop();
}
