// The concrete connection class: a CClientSock whose framed packets go to
// the packet dispatcher and whose failures go to the connection error
// handler, both reached through ConnectionEvents (net/ShardConnections.h).
#pragma once

#include "net/ClientSock.h"

class CGameSock : public CClientSock {
 public:
  static constexpr uint8_t kPausePacket = 0x33;
  // Error calls between two closes of the game socket after the first.
  static constexpr int32_t kErrorCloseInterval = 13;
  // How long a "Connection lost" frame stays before the pass goes on.
  static constexpr uint32_t kErrorShowMs = 76;

  // Makes the packet's connection the current one, drops what a secondary
  // connection in game mode may not deliver (uncounted), counts the packet,
  // hands it to the dispatcher, and pauses the input on 0x33 with a non-zero
  // byte (0x33 with byte 0 while nothing is held does nothing).
  void DispatchPacket(const uint8_t* packet, size_t length);

  void OnError(const char* text) override;
  void OnPacket(const uint8_t* packet, size_t length) override { DispatchPacket(packet, length); }
};

// The countdown of error calls: it starts at 0, so the first call closes the
// game socket at once; later calls close it again every 13th time.
extern int32_t gErrorCountdown;
