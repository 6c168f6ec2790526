// The messenger's web window: not built yet.
#include "comm/MailWindows.h"
#include "gumps/GumpManager.h"

CGump* CGumpManager::OpenMessengerWeb() { return nullptr; }

void InstallMessengerWebWindow() {}
