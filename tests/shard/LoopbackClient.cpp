/*
 * Plays one TCP peer for a test, blocking on the calling thread. Queued packets gather in one
 * buffer that a flush sends and empties; received bytes go straight into the framer's buffer, and
 * whole packets come back through a callback into a queue that the read calls drain. Connect has
 * to come first, because it keys the ciphers and clears what an earlier connection left behind.
 * The mode flag picks the cipher in both directions, so it must match the bytes handled next.
 */
#include "LoopbackClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tools/shard/ShardSocket.h"

namespace test {

LoopbackClient::~LoopbackClient() { Close(); }

bool LoopbackClient::Connect(uint16_t port, uint32_t seed, bool relayKey) {
  Close();
  socket_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(shard::kLoopbackAddress);
  if (connect(socket_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    Close();
    return false;
  }
  const int on = 1;
  setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  login_.Init(seed);
  traffic_.Init(GameKeyFromSeed(seed, relayKey));
  input_.Init(traffic_.GetTable());
  gameMode_ = false;
  send_.clear();
  enciphered_ = 0;
  framer_.Reset();
  ready_.clear();
  const uint8_t seedBytes[4] = {uint8_t(seed >> 24), uint8_t(seed >> 16), uint8_t(seed >> 8), uint8_t(seed)};
  return SendRaw(std::vector<uint8_t>(seedBytes, seedBytes + 4));
}

void LoopbackClient::Close() {
  if (socket_ >= 0) close(socket_);
  socket_ = -1;
}

void LoopbackClient::CloseWithReset() {
  if (socket_ < 0) return;
  // Lingering switched on with a time of zero makes close() drop unsent data and send a reset
  // instead of the orderly end.
  const linger reset{1, 0};
  setsockopt(socket_, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  Close();
}

void LoopbackClient::Queue(const shard::Packet& packet) {
  const size_t start = send_.size();
  send_.insert(send_.end(), packet.begin(), packet.end());
  // The range starts at the old end, because a stream cipher must pass over earlier packets just
  // once.
  if (!gameMode_) login_.Encipher(send_.data() + start, packet.size());
}

bool LoopbackClient::Flush() {
  if (gameMode_) {
    traffic_.Crypt(send_.data() + enciphered_, send_.size() - enciphered_);
    enciphered_ = send_.size();
  }
  const bool ok = SendRaw(send_);
  send_.clear();
  enciphered_ = 0;
  return ok;
}

bool LoopbackClient::SendRaw(const std::vector<uint8_t>& bytes) {
  return socket_ >= 0 && shard::SendAll(socket_, bytes.data(), bytes.size());
}

bool LoopbackClient::Pump(int timeoutMs) {
  if (socket_ < 0) return false;
  pollfd p{socket_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  const ssize_t n = recv(socket_, framer_.RawSpace(), framer_.RawRoom(), 0);
  if (n <= 0) {
    Close();
    return false;
  }
  // Deciphered in place before CommitRaw, so the framer takes in plain bytes.
  if (gameMode_) input_.Decipher(framer_.RawSpace(), size_t(n));
  framer_.CommitRaw(size_t(n));
  framer_.ProcessInput(gameMode_);
  return true;
}

void LoopbackClient::OnFramedPacket(const uint8_t* packet, size_t length) {
  ready_.emplace_back(packet, packet + length);
}

bool LoopbackClient::Read(shard::Packet* packet, int timeoutMs) {
  while (ready_.empty())
    if (!Pump(timeoutMs)) return false;
  *packet = ready_.front();
  ready_.pop_front();
  return true;
}

bool LoopbackClient::ReadUntil(uint8_t id, shard::Packet* packet, int timeoutMs) {
  while (Read(packet, timeoutMs))
    if (!packet->empty() && (*packet)[0] == id) return true;
  return false;
}

bool LoopbackClient::WaitClosed(int timeoutMs) {
  // A failed Pump means a time-out while the socket is still open, and the end of the connection
  // once Pump has closed it.
  while (socket_ >= 0)
    if (!Pump(timeoutMs) && socket_ >= 0) return false;
  return true;
}

}  // namespace test
