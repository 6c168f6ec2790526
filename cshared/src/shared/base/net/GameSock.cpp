#include "net/GameSock.h"

#include "net/ShardConnections.h"

void CGameSock::DispatchPacket(const uint8_t* packet, size_t length) {
  if (length == 0) return;
  receivedStatistics.Add(packet[0], uint32_t(length));
  receivedTotals.Add(uint32_t(length));
  ConnectionEventsSlot::Get().DispatchPacket(*this, packet, uint32_t(length));
  // The handler may have closed the connection; a closed one holds nothing.
  if (packet[0] == kPausePacket && length >= 2 && packet[1] != 0 && IsOpen()) Pause();
}

void CGameSock::OnError(const char* text) { ConnectionEventsSlot::Get().OnError(*this, text); }
