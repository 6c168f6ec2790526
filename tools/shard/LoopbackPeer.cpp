/*
 * Wraps the platform's sockets into the steps of a server with one client at a time: listen, wait,
 * read, write, close. WaitForPeer sleeps on both sockets but returns a handle only for a new
 * connection; ReceiveFromPeer then drains what the current one holds. Nothing is stored here: the
 * handles stay with the caller, and kNoSocket means none throughout.
 */
#include "tools/shard/LoopbackPeer.h"

namespace shard {

plat::SocketHandle ListenForOnePeer(uint16_t port, const char* who, uint16_t* bound, std::string* error) {
  plat::SocketHandle listener = plat::OpenTcpSocket();
  if (listener == plat::kNoSocket || !plat::BindSocket(listener, 0x7F000001, port) ||
      !plat::ListenOnSocket(listener, 2)) {
    plat::CloseSocket(listener);
    if (error) *error = std::string(who) + " cannot listen on port " + std::to_string(port);
    return plat::kNoSocket;
  }
  if (bound) *bound = plat::SocketLocalPort(listener);
  return listener;
}

plat::SocketHandle WaitForPeer(plat::SocketHandle listener, plat::SocketHandle connection, uint32_t waitMs) {
  std::vector<plat::SocketWatch> watch;
  if (listener != plat::kNoSocket) watch.push_back({listener});
  if (connection != plat::kNoSocket) watch.push_back({connection});
  // Data on the connection ends this wait too, so the zero-timeout check below decides whether a
  // new peer is there.
  plat::WaitForSockets(watch, waitMs);
  plat::SocketReady ready;
  if (listener == plat::kNoSocket || plat::SelectSocket(listener, false, &ready, 0) <= 0 || !ready.read)
    return plat::kNoSocket;
  return plat::AcceptOnSocket(listener, nullptr, nullptr);
}

bool ReceiveFromPeer(plat::SocketHandle connection, std::vector<uint8_t>* into) {
  while (connection != plat::kNoSocket) {
    plat::SocketReady ready;
    // Polling before each read ends the drain when nothing is left, instead of blocking in the
    // receive.
    if (plat::SelectSocket(connection, false, &ready, 0) <= 0 || !ready.read) return true;
    uint8_t buffer[65536];
    const int got = plat::ReceiveOnSocket(connection, buffer, sizeof buffer);
    if (got <= 0) return false;
    into->insert(into->end(), buffer, buffer + got);
  }
  return true;
}

bool SendToPeer(plat::SocketHandle connection, const uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size && connection != plat::kNoSocket) {
    // A send may take only part: if 4 of 10 bytes go, the next call starts at data + 4 with 6
    // left.
    const int n = plat::SendOnSocket(connection, data + done, size - done);
    if (n <= 0) return false;
    done += size_t(n);
  }
  return done == size;
}

void DropPeer(plat::SocketHandle* connection, bool reset) {
  if (*connection == plat::kNoSocket) return;
  if (reset)
    plat::ResetAndCloseSocket(*connection);
  else
    plat::CloseSocket(*connection);
  *connection = plat::kNoSocket;
}

}  // namespace shard
