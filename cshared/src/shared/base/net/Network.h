// The network's start and stop, as the program's entry calls them: the
// socket library after the main window, the game socket before the main
// loop, everything deleted at exit.
#pragma once

// Makes CNetInfo and installs the network's answers to the application's
// requests (NetServices: sending on the game connection) and to the main
// loop's (SocketServices: the network pass, the wait, the keep-alive).
void StartNetwork();
// The game socket every sender uses, before the main loop.
void StartGameSocket();
// DestroyAllSockets, then CNetInfo; both answers go. Safe when nothing was
// started.
void StopNetwork();
