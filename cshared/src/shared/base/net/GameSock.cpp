#include "net/GameSock.h"

#include "app/KOReport.h"
#include "net/PacketDispatch.h"
#include "net/ShardConnections.h"

int32_t gErrorCountdown = 0;

void CGameSock::DispatchPacket(const uint8_t* packet, size_t length) {
  if (length == 0) return;
  // A socket of no listed connection (the network pass polls none) leaves
  // the current record as it is.
  if (ShardConnection* record = FindShardConnection(this)) gCurrentConnection = record;
  const uint8_t id = packet[0];
  if (this != gGameSock && gameMode && !PassesSecondaryFilter(id)) return;

  const uint16_t counted = PacketGetLength(packet, length);
  receivedStatistics.Add(id, counted);
  receivedTotals.Add(counted);
  ConnectionEventsSlot::Get().DispatchPacket(*this, packet, uint32_t(length));
  // 0x33 is decided here. The handler may have closed the connection; a
  // closed one holds nothing. Byte 0 is served by the hold queue itself.
  if (id == kPausePacket && length >= 2 && packet[1] != 0 && IsOpen()) Pause();
}

void CGameSock::OnError(const char* text) {
  KOReport::warning("CGameSock::OnError: connection lost: %s\n", text);
  ConnectionEventsSlot::Get().OnError(*this, text);
}

void ConnectionEvents::DispatchPacket(CGameSock& socket, const uint8_t* packet, uint32_t length) {
  (void)socket;
  if (PacketHandler handler = GetPacketHandler(packet[0])) handler(PacketView(packet, length));
}

void ConnectionEvents::OnError(CGameSock& socket, const char* text) {
  (void)text;
  if (ShardConnection* record = gCurrentConnection) {
    CGameSock* failed = record->socket;
    RemoveShardConnection(record);
    if (failed) {
      failed->Close();
      QueueSocketForDelete(failed);
    }
    if (&socket != gGameSock) return;
    if (!ShardConnections().empty()) {
      ClearWorldForShardSwitch();
      ActivateShardConnection(*ShardConnections().front());
      return;
    }
  }
  if (!ConnectionActive()) return;
  if (!MessageBoxOpen()) {
    CloseItemDrag();
    OpenMessageBox("Connection lost");
  }
  if (--gErrorCountdown <= 0) {
    gErrorCountdown = CGameSock::kErrorCloseInterval;
    if (!InWorld()) CloseGameSock();
  }
  DrawFrame();
  plat::Sleep(CGameSock::kErrorShowMs);
}
