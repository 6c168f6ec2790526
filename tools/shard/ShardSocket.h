// The shard's few calls into the system's sockets: listening on the
// loopback address, accepting, reading what is there, writing all of a
// buffer, and a wake-up channel for its loop. The client's own sockets live
// in the platform layer; a server's listening side has no place there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace shard {

constexpr uint32_t kLoopbackAddress = 0x7F000001;   // 127.0.0.1

// A listening TCP socket on 127.0.0.1:port (0 = any free port); -1 with a
// message on failure. *bound receives the port in use.
int ListenOnLoopback(uint16_t port, uint16_t* bound, std::string* error);
// A waiting connection, or -1.
int AcceptConnection(int listener);
// Reads what is there without waiting: > 0 bytes read, 0 when the peer
// closed, -1 on error, kNothingWaiting when nothing is there yet.
constexpr long kNothingWaiting = -2;
long ReceiveSome(int socket, uint8_t* buffer, size_t size);
// Writes the whole buffer; false when the connection failed.
bool SendAll(int socket, const uint8_t* bytes, size_t size);
void CloseSocket(int socket);

// Waits up to timeoutMs for any of the handles to be readable (or closed);
// ready[i] tells which. Returns false on time-out.
bool WaitReadable(const std::vector<int>& handles, int timeoutMs, std::vector<bool>* ready);

// A pipe whose read end wakes WaitReadable from another thread.
class WakeChannel {
 public:
  WakeChannel();
  ~WakeChannel();
  WakeChannel(const WakeChannel&) = delete;
  WakeChannel& operator=(const WakeChannel&) = delete;
  int handle() const { return fds_[0]; }
  void Wake();
  void Drain();

 private:
  int fds_[2] = {-1, -1};
};

}  // namespace shard
