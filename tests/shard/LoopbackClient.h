// A client side for the shard's tests, made of the client's own codec: it
// connects over loopback, sends its seed, enciphers what it sends as the
// client's connection does (the login key stream at queue time in login
// mode, the Twofish key stream at flush time in game mode) and takes what
// the shard sends through the input XOR and the client's framer (Huffman
// decoding in game mode). So the shard's encoder and ciphers meet the
// client's decoder and ciphers, each written on its own side.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "net/GameCipher.h"
#include "net/LoginCipher.h"
#include "net/PacketFramer.h"
#include "tools/shard/ShardPackets.h"

namespace test {

class LoopbackClient : private PacketSink {
 public:
  LoopbackClient() : framer_(*this) {}
  ~LoopbackClient() override;
  // Connects to 127.0.0.1:port and sends the seed. relayKey chooses the
  // game-traffic key of a game-server connection.
  bool Connect(uint16_t port, uint32_t seed, bool relayKey);
  void Close();
  // Closes with a reset, as a client that vanishes with unread bytes does:
  // the shard's next send to it fails.
  void CloseWithReset();
  bool connected() const { return socket_ >= 0; }

  // Login cipher now (login mode), game cipher at Flush (game mode).
  void Queue(const shard::Packet& packet);
  bool Flush();
  bool SendPacket(const shard::Packet& packet) {
    Queue(packet);
    return Flush();
  }
  bool SendRaw(const std::vector<uint8_t>& bytes);
  void SetGameMode(bool on) { gameMode_ = on; }

  // The next whole packet from the shard, waiting at most timeoutMs; false
  // on time-out or when the connection ended.
  bool Read(shard::Packet* packet, int timeoutMs = 5000);
  // Reads until a packet of `id` arrives; the others are dropped.
  bool ReadUntil(uint8_t id, shard::Packet* packet, int timeoutMs = 5000);
  // True when the shard closed the connection (waits at most timeoutMs).
  bool WaitClosed(int timeoutMs = 5000);
  // Packets the client's framer refused.
  uint64_t dropped() const { return framer_.droppedPackets(); }

 private:
  bool Pump(int timeoutMs);
  void OnFramedPacket(const uint8_t* packet, size_t length) override;
  bool IsOpen() const override { return socket_ >= 0; }

  int socket_ = -1;
  bool gameMode_ = false;
  LoginStreamCipher login_;
  GameStreamCipher traffic_;
  GameInputCipher input_;
  std::vector<uint8_t> send_;
  size_t enciphered_ = 0;
  PacketFramer framer_;
  std::deque<shard::Packet> ready_;
};

}  // namespace test
