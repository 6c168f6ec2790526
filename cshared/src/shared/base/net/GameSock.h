// The concrete connection class: a CClientSock whose packets go to the
// packet dispatcher and whose failures go to the connection error handler,
// both reached through ConnectionEvents (net/ShardConnections.h).
#pragma once

#include "net/ClientSock.h"

class CGameSock : public CClientSock {
 public:
  static constexpr uint8_t kPausePacket = 0x33;

  // Counts the packet, hands it to the dispatcher, and pauses the input on
  // 0x33 with a non-zero byte (0x33 with byte 0 while nothing is held does
  // nothing).
  void DispatchPacket(const uint8_t* packet, size_t length);

  void OnError(const char* text) override;
  void OnPacket(const uint8_t* packet, size_t length) override { DispatchPacket(packet, length); }
};
