// What the shard's stand-in servers (the game-master chat and mail server,
// the translation engine) share: one client at a time on a loopback port,
// a new connection replacing the old, through the platform's sockets, as
// the client's own side uses them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace shard {

// A listener on 127.0.0.1:port (0: a free one), *bound the port in use; no
// socket, and a message naming `who`, on failure.
plat::SocketHandle ListenForOnePeer(uint16_t port, const char* who, uint16_t* bound, std::string* error);
// Waits at most waitMs (real time) for the listener or the connection; a
// new connection waiting on the listener, or no socket.
plat::SocketHandle WaitForPeer(plat::SocketHandle listener, plat::SocketHandle connection, uint32_t waitMs);
// Appends everything the connection holds now; false when the peer closed
// or the read failed.
bool ReceiveFromPeer(plat::SocketHandle connection, std::vector<uint8_t>* into);
// Writes the whole buffer; false when the connection failed or is gone.
bool SendToPeer(plat::SocketHandle connection, const uint8_t* data, size_t size);
// Closes the connection (reset: abortively) and forgets it.
void DropPeer(plat::SocketHandle* connection, bool reset);

}  // namespace shard
