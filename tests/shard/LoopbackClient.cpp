#include "LoopbackClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nettle/md5.h>

#include "tools/shard/HuffmanEncoder.h"
#include "tools/shard/ShardPacketTable.h"
#include "tools/shard/ShardSocket.h"

namespace test {

HuffmanTestDecoder::HuffmanTestDecoder() {
  nodes_.emplace_back();
  for (int s = 0; s < shard::kHuffmanSymbols; ++s) {
    int n = 0;
    for (const char* p = shard::HuffmanCodeText(s); *p; ++p) {
      const int bit = *p == '1';
      if (nodes_[size_t(n)].child[bit] < 0) {
        nodes_[size_t(n)].child[bit] = int(nodes_.size());
        nodes_.emplace_back();
      }
      n = nodes_[size_t(n)].child[bit];
    }
    nodes_[size_t(n)].symbol = s;
  }
}

bool HuffmanTestDecoder::Decode(const std::vector<uint8_t>& bytes, size_t* bitOffset, shard::Packet* out) const {
  shard::Packet decoded;
  int n = 0;
  for (size_t bit = *bitOffset; bit < bytes.size() * 8; ++bit) {
    n = nodes_[size_t(n)].child[(bytes[bit / 8] >> (7 - bit % 8)) & 1];
    if (n < 0) return false;
    const int s = nodes_[size_t(n)].symbol;
    if (s < 0) continue;
    n = 0;
    if (s == shard::kHuffmanEnd) {
      *bitOffset = (bit / 8 + 1) * 8;
      *out = decoded;
      return true;
    }
    decoded.push_back(uint8_t(s));
  }
  return false;
}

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
  login_.Start(seed);
  traffic_.Start(shard::TrafficKeyBytes(seed, relayKey));
  md5_ctx md5;
  md5_init(&md5);
  md5_update(&md5, traffic_.firstTable().size(), traffic_.firstTable().data());
  md5_digest(&md5, digest_.size(), digest_.data());
  gameMode_ = false;
  received_ = 0;
  send_.clear();
  enciphered_ = 0;
  raw_.clear();
  bitOffset_ = 0;
  ready_.clear();
  const uint8_t seedBytes[4] = {uint8_t(seed >> 24), uint8_t(seed >> 16), uint8_t(seed >> 8), uint8_t(seed)};
  return SendRaw(std::vector<uint8_t>(seedBytes, seedBytes + 4));
}

void LoopbackClient::Close() {
  if (socket_ >= 0) close(socket_);
  socket_ = -1;
}

void LoopbackClient::Queue(const shard::Packet& packet) {
  for (uint8_t b : packet) send_.push_back(gameMode_ ? b : uint8_t(b ^ login_.Next()));
}

bool LoopbackClient::Flush() {
  if (gameMode_) {
    traffic_.Apply(send_.data() + enciphered_, send_.size() - enciphered_);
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
  uint8_t buffer[4096];
  const ssize_t n = recv(socket_, buffer, sizeof buffer, 0);
  if (n <= 0) {
    Close();
    return false;
  }
  for (ssize_t i = 0; i < n; ++i) raw_.push_back(gameMode_ ? uint8_t(buffer[i] ^ digest_[received_++ % 16]) : buffer[i]);
  return true;
}

bool LoopbackClient::FrameOne(shard::Packet* packet) {
  if (gameMode_) {
    static const HuffmanTestDecoder decoder;
    if (!decoder.Decode(raw_, &bitOffset_, packet)) return false;
    raw_.erase(raw_.begin(), raw_.begin() + long(bitOffset_ / 8));
    bitOffset_ %= 8;
    return true;
  }
  if (raw_.empty()) return false;
  size_t length = shard::PacketRow(raw_[0]);
  if (length == shard::kVariableLength) {
    if (raw_.size() < 3) return false;
    length = size_t((raw_[1] << 8) | raw_[2]);
  }
  if (length == 0 || raw_.size() < length) return false;
  packet->assign(raw_.begin(), raw_.begin() + long(length));
  raw_.erase(raw_.begin(), raw_.begin() + long(length));
  return true;
}

bool LoopbackClient::Read(shard::Packet* packet, int timeoutMs) {
  for (;;) {
    if (FrameOne(packet)) return true;
    if (!Pump(timeoutMs)) return false;
  }
}

bool LoopbackClient::ReadUntil(uint8_t id, shard::Packet* packet, int timeoutMs) {
  while (Read(packet, timeoutMs))
    if (!packet->empty() && (*packet)[0] == id) return true;
  return false;
}

bool LoopbackClient::WaitClosed(int timeoutMs) {
  while (socket_ >= 0)
    if (!Pump(timeoutMs) && socket_ >= 0) return false;
  return true;
}

}  // namespace test
