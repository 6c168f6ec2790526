/*
 * Defines the login flag, which starts off, remembering the password.
 */
#include "login/LoginState.h"

bool g_LoginDoNotRemember = false;
