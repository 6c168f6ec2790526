// The message list window: not built yet.
#include "comm/MailWindows.h"
#include "gumps/GumpManager.h"

CGump* CGumpManager::OpenMessenger() { return nullptr; }

void InstallMessengerListWindow() {}
