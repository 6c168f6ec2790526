#include "app/EntryLinks.h"

ManagerHooks g_ManagerHooks;
