// A recording connection for the framer tests and random well-formed
// packets.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "net/HuffmanTestEncoder.h"
#include "net/PacketCodec.h"
#include "net/PacketFramer.h"

namespace framertest {

using huffmantest::Bytes;
using huffmantest::Encode;
using huffmantest::EncodeAll;

inline Bytes Concat(const std::vector<Bytes>& packets) {
  Bytes out;
  for (const Bytes& p : packets) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A well-formed packet with a random id that has a row: fixed ones at their
// row's length, variable ones with 0 to maxPayload payload bytes.
inline Bytes RandomPacket(std::mt19937& rng, size_t maxPayload = 40) {
  for (;;) {
    const uint8_t id = uint8_t(rng() % 0xDA);
    if (id == PacketFramer::kPausePacket) continue;
    Bytes p{id};
    if (PacketIsVariable(id)) {
      const size_t length = 3 + rng() % (maxPayload + 1);
      p.push_back(uint8_t(length >> 8));
      p.push_back(uint8_t(length));
      while (p.size() < length) p.push_back(uint8_t(rng()));
    } else {
      const size_t length = PacketTableLengthWord(id);
      if (length > maxPayload + 3) continue;
      while (p.size() < length) p.push_back(uint8_t(rng()));
    }
    return p;
  }
}

// The connection: records what it is handed and pauses on 0x33 with a
// non-zero byte, as the dispatcher does. closeAfter closes it after that
// many packets.
struct RecordingSink : PacketSink {
  PacketFramer framer{*this};
  std::vector<Bytes> packets;
  bool open = true;
  size_t closeAfter = SIZE_MAX;
  bool resetInside = false;

  void OnFramedPacket(const uint8_t* packet, size_t length) override {
    packets.emplace_back(packet, packet + length);
    if (packet[0] == PacketFramer::kPausePacket && length >= 2 && packet[1] != 0) framer.Pause();
    if (packets.size() >= closeAfter) {
      open = false;
      if (resetInside) framer.Reset();
    }
  }
  bool IsOpen() const override { return open; }

  void Receive(const Bytes& bytes, bool gameMode) {
    ASSERT_EQ(framer.Feed(bytes.data(), bytes.size()), bytes.size());
    framer.ProcessInput(gameMode);
  }
};

}  // namespace framertest
