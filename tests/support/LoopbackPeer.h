// A raw TCP peer on 127.0.0.1 for the socket tests: it listens on a free
// port, accepts one connection and reads and writes plain bytes, with no
// protocol of its own. Waits are bounded in real time so that a fault fails
// the test instead of hanging it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace test {

constexpr uint32_t kLoopback = 0x7F000001;
// How long the peer waits for bytes that should come at once.
constexpr uint32_t kPeerWaitMs = 5000;

class LoopbackPeer {
 public:
  LoopbackPeer() {
    listener_ = plat::OpenTcpSocket();
    if (listener_ == plat::kNoSocket || !plat::BindSocket(listener_, kLoopback, 0) ||
        !plat::ListenOnSocket(listener_, 4))
      return;
    port_ = plat::SocketLocalPort(listener_);
  }
  ~LoopbackPeer() {
    plat::CloseSocket(connection_);
    plat::CloseSocket(listener_);
  }
  LoopbackPeer(const LoopbackPeer&) = delete;
  LoopbackPeer& operator=(const LoopbackPeer&) = delete;

  uint16_t port() const { return port_; }
  plat::SocketHandle connection() const { return connection_; }

  // Takes the connection the client made (the handshake is done by then).
  bool Accept() {
    plat::SocketReady ready;
    if (plat::SelectSocket(listener_, false, &ready, kPeerWaitMs) <= 0) return false;
    connection_ = plat::AcceptOnSocket(listener_, nullptr, nullptr);
    return connection_ != plat::kNoSocket;
  }

  // Exactly n bytes, or fewer when they do not come in time.
  std::vector<uint8_t> Read(size_t n) {
    std::vector<uint8_t> out;
    while (out.size() < n) {
      plat::SocketReady ready;
      if (plat::SelectSocket(connection_, false, &ready, kPeerWaitMs) <= 0) break;
      uint8_t buffer[4096];
      size_t want = n - out.size() < sizeof buffer ? n - out.size() : sizeof buffer;
      int got = plat::ReceiveOnSocket(connection_, buffer, want);
      if (got <= 0) break;
      out.insert(out.end(), buffer, buffer + got);
    }
    return out;
  }

  // Whatever has arrived, without waiting.
  std::vector<uint8_t> ReadAvailable() {
    std::vector<uint8_t> out;
    for (;;) {
      plat::SocketReady ready;
      if (plat::SelectSocket(connection_, false, &ready, 0) <= 0 || !ready.read) break;
      uint8_t buffer[65536];
      int got = plat::ReceiveOnSocket(connection_, buffer, sizeof buffer);
      if (got <= 0) break;
      out.insert(out.end(), buffer, buffer + got);
    }
    return out;
  }

  bool Send(const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      int n = plat::SendOnSocket(connection_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return false;
      done += size_t(n);
    }
    return true;
  }

  void Close() {
    plat::CloseSocket(connection_);
    connection_ = plat::kNoSocket;
  }
  void Reset() {
    plat::ResetAndCloseSocket(connection_);
    connection_ = plat::kNoSocket;
  }

 private:
  plat::SocketHandle listener_ = plat::kNoSocket;
  plat::SocketHandle connection_ = plat::kNoSocket;
  uint16_t port_ = 0;
};

// A free UDP port of the loopback address (bound, read and let go).
inline uint16_t FreeUdpPort() {
  plat::SocketHandle s = plat::OpenUdpSocket();
  plat::BindSocket(s, kLoopback, 0);
  const uint16_t port = plat::SocketLocalPort(s);
  plat::CloseSocket(s);
  return port;
}

// Waits (real time, bounded) until the socket has something to read.
inline bool WaitReadable(plat::SocketHandle s) {
  plat::SocketReady ready;
  return plat::SelectSocket(s, false, &ready, kPeerWaitMs) > 0 && ready.read;
}

}  // namespace test
