#include "app/ServerConfigFiles.h"

namespace {
bool g_enabled = false;
}

void ServerConfigFiles::SetEnabled(bool on) { g_enabled = on; }
bool ServerConfigFiles::IsEnabled() { return g_enabled; }
