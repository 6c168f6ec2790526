/*
 * Owns the lifetime of the client's sockets and drives them once per network pass. Sockets to be
 * discarded are queued, and the next PollSockets deletes them before it replaces a missing game
 * socket and walks the shard connections. During that walk gCurrentConnection names the record
 * being served; handlers clear it to say that the record is gone. The traffic counters are
 * independent of the pass and change only through their Add methods.
 */
#include "net/Sockets.h"

#include <algorithm>
#include <new>

#include "app/KOReport.h"
#include "app/MainLoop.h"
#include "net/GMSSock.h"
#include "net/GameSock.h"
#include "net/ShardConnections.h"

CGameSock* gGameSock = nullptr;
std::vector<CSocket*> gSocketDeleteList;

// ---------------------------------------------------------------------------
// Start-up

CNetInfo::CNetInfo() {
  KOReport::message("CNetInfo::CNetInfo(): begin.\n");
  // Opening a socket is the whole test; it is closed again at once and never connected.
  plat::SocketHandle probe = plat::OpenTcpSocket();
  started_ = probe != plat::kNoSocket;
  if (!started_) {
    plat::MessageBox("\r\nCNetInfo::CNetInfo()  WSAStartup failed.", "SockLib Error", plat::BoxButtons::Ok);
    return;
  }
  plat::CloseSocket(probe);
}

CNetInfo::~CNetInfo() = default;

// ---------------------------------------------------------------------------
// Statistics

RateMeter::RateMeter() {
  oldestSlot = nextSlot = plat::Ticks() / kSlotMs;
}

void RateMeter::Add(uint32_t bytes) {
  uint32_t slot = plat::Ticks() / kSlotMs;
  if (bytes == 0) return;
  // A slot before the oldest one kept would index in front of the deque.
  if (int32_t(slot - oldestSlot) < 0) return;
  // Idle for a whole window: nothing kept is recent enough to matter.
  if (slot - nextSlot >= kWindowSlots && int32_t(slot - nextSlot) >= 0) {
    oldestSlot = nextSlot = slot;
    slots.clear();
  }
  // Within the same second slot is nextSlot - 1, the signed difference is -1 and nothing is added.
  // The invariant is that slots holds nextSlot - oldestSlot elements.
  if (int32_t(slot - nextSlot) >= 0) {
    // An empty meter starts at the current slot instead of filling in the seconds since its
    // creation.
    if (oldestSlot == nextSlot) oldestSlot = nextSlot = slot;
    // Silent seconds get zero slots: with nextSlot 104 and slot 106, three are added, for 104, 105
    // and 106.
    slots.insert(slots.end(), slot - nextSlot + 1, 0u);
    nextSlot = slot + 1;
  }
  slots[slot - oldestSlot] += bytes;
  // Keeps the newest 60 slots: with nextSlot 164 and oldestSlot 103, first is 104 and one slot is
  // dropped.
  uint32_t first = nextSlot - kWindowSlots;
  if (int32_t(first - oldestSlot) >= 1) {
    slots.erase(slots.begin(), slots.begin() + (first - oldestSlot));
    oldestSlot = first;
  }
}

void TrafficTotals::Add(uint32_t n) {
  if (packets == 0 && firstTick == 0) firstTick = plat::Ticks();
  ++packets;
  bytes += n;
}

void PacketStatistics::Add(uint8_t id, uint32_t n) {
  ++byId[id].packets;
  byId[id].bytes += n;
}

// ---------------------------------------------------------------------------
// CSocket

CSocket::CSocket() { KOReport::message("CSocket::CSocket() begin.\n"); }

void CSocket::Reset() { handle_ = plat::kNoSocket; }

CSocket::~CSocket() {
  if (IsOpen()) plat::CloseSocket(handle_);
  // The derived part is already destroyed here, so only this class's own Reset can run.
  CSocket::Reset();
}

void CSocket::Close() {
  if (IsOpen()) plat::CloseSocket(handle_);
  Reset();
}

bool CSocket::SetNonBlocking() { return plat::SetSocketNonBlocking(handle_, true); }
bool CSocket::SetBlocking() { return plat::SetSocketNonBlocking(handle_, false); }

// ---------------------------------------------------------------------------
// The game socket, for every sender

void CreateGameSock() { gGameSock = new (std::nothrow) CGameSock; }

void EnsureGameSock() {
  if (!gGameSock) CreateGameSock();
}

bool IsGameSockConnected() { return gGameSock && gGameSock->IsOpen(); }
uint8_t IsGameSockOpen() { return IsGameSockConnected() ? 1 : 0; }

void CloseGameSock() {
  if (gGameSock && gGameSock->IsOpen()) gGameSock->Close();
}

int ConnectGameSock(uint32_t address, uint16_t port) {
  return gGameSock ? gGameSock->Connect(address, port) : 0;
}

void SetGameSockUseRelayKey(int flag) {
  if (gGameSock) gGameSock->useRelayKey = flag;
}

void SetGameSockGameMode(int flag) {
  if (gGameSock) gGameSock->gameMode = flag;
}

void SetRelayTarget(uint32_t address, uint16_t port) {
  if (!gCurrentConnection) return;
  gCurrentConnection->relayPending = 1;
  gCurrentConnection->relayAddress = address;
  gCurrentConnection->relayPort = port;
}

uint32_t GetLocalIPv4() { return plat::LocalIPv4(); }

uint32_t GetClockMs() { return g_FrameMilliseconds; }
uint32_t GetClockSeconds() { return uint32_t(g_FrameSeconds); }

void QueueSocketForDelete(CSocket* socket) {
  if (std::find(gSocketDeleteList.begin(), gSocketDeleteList.end(), socket) == gSocketDeleteList.end())
    gSocketDeleteList.push_back(socket);
}

void DiscardSocket(CGameSock* socket) {
  if (!socket) return;
  // The connection ends now but the object lives until the next pass, so a caller still inside one
  // of the socket's methods can return.
  socket->Close();
  while (ShardConnection* record = FindShardConnection(socket)) RemoveShardConnection(record);
  QueueSocketForDelete(socket);
}

// ---------------------------------------------------------------------------
// The network pass

namespace {

void DeleteQueuedSockets() {
  // A deletion may queue nothing new (destructors only close), but take the
  // list first so that the walk never sees it change.
  std::vector<CSocket*> doomed;
  doomed.swap(gSocketDeleteList);
  for (CSocket* socket : doomed) {
    // Cleared before the deletion so that no sender finds a dangling pointer; EnsureGameSock then
    // makes a new socket in the same pass.
    if (socket == gGameSock) gGameSock = nullptr;
    delete socket;
  }
}

// The position after the current record, found again: the step may have
// added or removed records before it.
size_t NextAfter(const ShardConnection* current) {
  auto& list = ShardConnections();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == current) return i + 1;
  // The record is no longer listed: returning the size ends the walk.
  return list.size();
}

}  // namespace

void PollSockets() {
  DeleteQueuedSockets();
  EnsureGameSock();

  auto& list = ShardConnections();
  for (size_t i = 0; i < list.size();) {
    ShardConnection* record = list[i].get();
    gCurrentConnection = record;
    if (record->pendingClose && record->socket) record->socket->Close();
    if (record->relayPending) {
      // Cleared before the handler runs, so a switch requested from inside it is kept for the next
      // pass.
      record->relayPending = 0;
      ConnectionEventsSlot::Get().NetworkConnectionPass(record->relayAddress, record->relayPort);
      if (!gCurrentConnection) break;
    }
    if (record->socket) record->socket->Poll();
    // The error handler clears the current record when it removes it.
    if (!gCurrentConnection) break;
    // If B in A, B, C is served and A is removed meanwhile, B moves to 0 and the walk goes on at
    // 1, with C; a plain increment would miss it.
    i = NextAfter(record);
  }

  gCurrentConnection = nullptr;
  ConnectionEventsSlot::Get().PollChatSocket();
}

void DestroyAllSockets() {
  // Every shard connection's socket goes with the list (the game socket is
  // one of them when it is listed).
  for (auto& record : ShardConnections())
    if (record->socket) QueueSocketForDelete(record->socket);
  // The records go before their sockets are deleted, so none is left pointing at freed memory.
  ClearShardConnections();
  DeleteQueuedSockets();
  // A listed game socket was deleted with the queue, which also cleared the pointer; only an
  // unlisted one is left to delete below.
  if (!gGameSock) return;
  CloseGameSock();
  delete gGameSock;
  gGameSock = nullptr;
}

std::vector<plat::SocketWatch> SocketsToWatch() {
  std::vector<plat::SocketWatch> out;
  auto watch = [&out](const CGameSock* s) {
    if (!s || !s->IsOpen()) return;
    for (const plat::SocketWatch& w : out)
      if (w.socket == s->handle()) return;
    // Watched for writing only while bytes wait, since an idle connection is nearly always
    // writable and would end the wait at once.
    out.push_back({s->handle(), s->sendLength() > 0});
  };
  watch(gGameSock);
  for (auto& record : ShardConnections()) watch(record->socket);
  // The chat socket wakes the wait with a line, or with its connect done.
  if (gGMSSock && gGMSSock->IsOpen())
    out.push_back({gGMSSock->handle(), gGMSSock->connecting() || gGMSSock->sendLength() > 0});
  return out;
}
