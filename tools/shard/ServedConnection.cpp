#include "tools/shard/ServedConnection.h"

#include <algorithm>

#include "net/PacketCodec.h"
#include "tools/shard/HuffmanEncoder.h"
#include "tools/shard/ShardSocket.h"

namespace shard {

void ServedConnection::KeyForLogin(uint32_t seed) {
  login_.Start(seed);
  traffic_.Start(TrafficKeyBytes(seed, false));
  mask_.Start(traffic_.firstTable());
  loginCipher_ = true;
}

void ServedConnection::KeyForGame(uint32_t seed) {
  login_.Start(seed);
  traffic_.Start(TrafficKeyBytes(seed, true));
  mask_.Start(traffic_.firstTable());
  loginCipher_ = true;
  gameInput_ = gameOutput_ = gameLoginDue_ = true;
}

void ServedConnection::StartWithoutCiphers(bool game) {
  seedBytes_ = 4;
  ciphers_ = false;
  loginCipher_ = false;
  gameInput_ = gameOutput_ = game;
}

void ServedConnection::SwitchToGame() {
  // Bytes that came in behind the relay's trigger were sent in game mode
  // too; the two streams are XORs, so the order they are undone in is free.
  if (!gameInput_ && ciphers_) traffic_.Apply(pending_.data(), pending_.size());
  gameInput_ = gameOutput_ = gameLoginDue_ = true;
}

void ServedConnection::Receive(const uint8_t* bytes, size_t n, ServedConnectionEvents& events) {
  while (n && seedBytes_ < 4) {
    seedBuffer_[seedBytes_++] = *bytes++;
    --n;
    if (seedBytes_ == 4) {
      seed_ = uint32_t(seedBuffer_[0]) << 24 | uint32_t(seedBuffer_[1]) << 16 | uint32_t(seedBuffer_[2]) << 8 |
              seedBuffer_[3];
      events.OnSeed(*this, seed_);
    }
  }
  if (!n || !open()) return;
  const size_t start = pending_.size();
  pending_.insert(pending_.end(), bytes, bytes + n);
  // The Twofish stream runs over every byte received in game mode, packet
  // boundaries or not.
  if (gameInput_ && ciphers_) traffic_.Apply(pending_.data() + start, n);
  Frame(events);
}

void ServedConnection::Decipher(size_t n) {
  n = std::min(n, pending_.size());
  if (!loginCipher_) {
    plain_ = pending_.size();
    return;
  }
  // One byte at a time and never past the packet being framed: the login
  // stream stops after the game login, and what follows it is not under it.
  while (plain_ < n) pending_[plain_++] ^= login_.Next();
}

void ServedConnection::Frame(ServedConnectionEvents& events) {
  while (open()) {
    Decipher(1);
    if (plain_ < 1) return;
    const uint8_t id = pending_[0];
    if (!PacketHasRow(id)) {
      Decipher(pending_.size());
      events.OnUnframeable(*this, "unknown packet id", Packet(pending_.begin(), pending_.begin() + long(plain_)));
      Close();
      return;
    }
    size_t length = PacketTableLengthWord(id);
    if (length == kPacketVariable) {
      Decipher(3);
      if (plain_ < 3) return;
      length = size_t((pending_[1] << 8) | pending_[2]);
      if (length < 3) {
        events.OnUnframeable(*this, "variable length below 3", Packet(pending_.begin(), pending_.begin() + 3));
        Close();
        return;
      }
    }
    Decipher(length);
    if (plain_ < length) return;
    Packet packet(pending_.begin(), pending_.begin() + long(length));
    pending_.erase(pending_.begin(), pending_.begin() + long(length));
    plain_ -= length;
    if (gameLoginDue_) {
      // The client put the login stream over what it queued before game
      // mode began: the game login alone.
      gameLoginDue_ = false;
      loginCipher_ = false;
      plain_ = pending_.size();
    }
    events.OnPacket(*this, packet);
  }
}

bool ServedConnection::Send(const Packet& packet) {
  if (!open() || peerGone_) return false;
  Packet wire;
  if (gameOutput_) {
    HuffmanEncodePacket(packet.data(), packet.size(), &wire);
    if (ciphers_) mask_.Apply(wire.data(), wire.size());
  } else {
    wire = packet;
  }
  if (SendAll(socket_, wire.data(), wire.size())) return true;
  // The client has gone, but what it sent before it went may still wait
  // unread (a goodbye, say): the connection closes when its reading ends.
  peerGone_ = true;
  return false;
}

void ServedConnection::Close() {
  CloseSocket(socket_);
  socket_ = -1;
  closed_ = true;
}

}  // namespace shard
