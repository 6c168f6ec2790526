// Login state that the configuration and the application object read.
#pragma once

// Set by the login window when the player asks not to remember the account
// password: the password directives are then neither read nor written.
extern bool g_LoginDoNotRemember;
