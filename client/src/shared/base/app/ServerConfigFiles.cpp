#include "app/ServerConfigFiles.h"

namespace {
bool g_enabled = false;
bool g_useServerCopy = false;
}  // namespace

void ServerConfigFiles::SetEnabled(bool on) { g_enabled = on; }
bool ServerConfigFiles::IsEnabled() { return g_enabled; }
void ServerConfigFiles::SetUseServerCopy(bool on) { g_useServerCopy = on; }
bool ServerConfigFiles::GetUseServerCopy() { return g_useServerCopy; }
