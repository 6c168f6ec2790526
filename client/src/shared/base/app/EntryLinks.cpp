#include "app/EntryLinks.h"

EntrySettings g_EntrySettings;
ManagerHooks g_ManagerHooks;
