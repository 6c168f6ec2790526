// A client side written for the shard's tests: it connects over loopback,
// sends its seed, enciphers what it sends as the client does (login key
// stream at queue time in login mode, Twofish key stream at flush time in
// game mode) and decodes what the shard sends (digest XOR and Huffman
// codes in game mode, plain framing in login mode).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "tools/shard/ShardCiphers.h"
#include "tools/shard/ShardPackets.h"

namespace test {

class LoopbackClient {
 public:
  ~LoopbackClient();
  // Connects to 127.0.0.1:port and sends the seed. relayKey chooses the
  // game-traffic key of a game-server connection.
  bool Connect(uint16_t port, uint32_t seed, bool relayKey);
  void Close();
  bool connected() const { return socket_ >= 0; }

  // Login cipher now (login mode), game cipher at Flush (game mode).
  void Queue(const shard::Packet& packet);
  bool Flush();
  bool SendPacket(const shard::Packet& packet) {
    Queue(packet);
    return Flush();
  }
  // Raw bytes on the wire, no cipher (for malformed input).
  bool SendRaw(const std::vector<uint8_t>& bytes);
  void SetGameMode(bool on) { gameMode_ = on; }

  // The next whole packet from the shard, waiting at most timeoutMs; false
  // on time-out or when the connection ended.
  bool Read(shard::Packet* packet, int timeoutMs = 5000);
  // Reads until a packet of `id` arrives; the others are dropped.
  bool ReadUntil(uint8_t id, shard::Packet* packet, int timeoutMs = 5000);
  // True when the shard closed the connection (waits at most timeoutMs).
  bool WaitClosed(int timeoutMs = 5000);

 private:
  bool Pump(int timeoutMs);
  bool FrameOne(shard::Packet* packet);

  int socket_ = -1;
  bool gameMode_ = false;
  shard::LoginKeyStream login_;
  shard::TrafficKeyStream traffic_;
  std::array<uint8_t, 16> digest_{};
  uint32_t received_ = 0;   // bytes received in game mode
  std::vector<uint8_t> send_;
  size_t enciphered_ = 0;
  std::vector<uint8_t> raw_;   // received, digest removed in game mode
  size_t bitOffset_ = 0;       // Huffman position in raw_
  std::deque<shard::Packet> ready_;
};

// A Huffman decoder made from the code table's texts.
class HuffmanTestDecoder {
 public:
  HuffmanTestDecoder();
  // Decodes one packet from `bits` starting at *bitOffset; false when the
  // end code was not reached (the offset is then left where it was).
  bool Decode(const std::vector<uint8_t>& bytes, size_t* bitOffset, shard::Packet* out) const;

 private:
  struct Node {
    int symbol = -1;
    int child[2] = {-1, -1};
  };
  std::vector<Node> nodes_;
};

}  // namespace test
