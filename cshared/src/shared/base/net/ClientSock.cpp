#include "net/ClientSock.h"

#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/MainWindow.h"
#include "net/ClientPackets.h"
#include "net/GameSock.h"
#include "net/PacketCodec.h"
#include "net/ShardConnections.h"

uint32_t gConnectSeed = 0;
uint8_t gWorldEntered = 0;

namespace {

constexpr const char* kSendFailed = kSocketSendFailed;
constexpr const char* kInvalidSocket = kSocketInvalid;
constexpr const char* kExceptionState = kSocketExceptionState;
constexpr const char* kConnectionClosed = kSocketClosed;

// Against an edit server nothing is enciphered and no seed is sent.
bool EditServerMode() { return g_Config.editServerAddress != 0; }

// Once the main window is being destroyed, closed sockets are expected.
bool ShuttingDown() { return g_MainWindow.closing; }

// A hand-over is waiting on the connection being polled: its login server
// may close at once, and the next pass connects elsewhere.
bool RelayPending() { return gCurrentConnection && gCurrentConnection->relayPending; }

// How long FlushAll waits for a socket that takes nothing.
constexpr uint32_t kFlushAllWaitMs = 5000;

}  // namespace

GroupedPackets::GroupedPackets() : framer_(*this) {
  KOReport::message("GroupedPackets::GroupedPackets(): begin.\n");
}

// The send buffer is cleared by ClearTraffic just below.
CClientSock::CClientSock() : send_(std::make_unique_for_overwrite<uint8_t[]>(kSendBufferSize)) {
  KOReport::message("CClientSock::CClientSock(): begin.\n");
  ClearTraffic();
}

// The send and receive state of one connection: what Connect clears. The
// marks, the flags and the login key words outlive it.
void CClientSock::ClearTraffic() {
  enciphered_ = 0;
  framer_.Reset();
  sendLength_ = 0;
  streamCipher_.ResetIndex();
  inputCipher_.Reset();
  memset(send_.get(), 0, kSendBufferSize);
}

void CClientSock::Reset() {
  addedConnection = 0;
  inGame = 0;
  useRelayKey = 0;
  gameMode = 0;
  ClearTraffic();
  ciphersOn_ = 0;
  loginCipher_.Reset();
  CSocket::Reset();
}

bool CClientSock::SendSeed(uint32_t seed) {
  const uint8_t bytes[4] = {uint8_t(seed >> 24), uint8_t(seed >> 16), uint8_t(seed >> 8), uint8_t(seed)};
  SetBlocking();
  int sent = plat::SendOnSocket(handle_, bytes, sizeof bytes);
  // A blocking send of four bytes sends them all or fails; a short count
  // would shift every later byte the server deciphers.
  if (sent != int(sizeof bytes)) {
    Close();
    OnError(kSendFailed);
    return false;
  }
  sentMeter.Add(uint32_t(sent));
  return true;
}

int CClientSock::Connect(uint32_t address, uint16_t port) {
  if (IsOpen()) Close();
  ClearTraffic();

  handle_ = plat::OpenTcpSocket();
  // The new socket blocks, so this waits until the server answers.
  if (handle_ == plat::kNoSocket || !plat::ConnectSocket(handle_, address, port)) {
    const int error = plat::SocketLastError();
    KOReport::warning("CClientSock::Connect: no connection to %u.%u.%u.%u:%u: %s\n", address >> 24,
                      (address >> 16) & 0xFF, (address >> 8) & 0xFF, address & 0xFF, unsigned(port),
                      SocketErrorText(error));
    if (handle_ != plat::kNoSocket) plat::CloseSocket(handle_);
    handle_ = plat::kNoSocket;
    return 0;
  }

  if (EditServerMode()) {
    ciphersOn_ = 0;
  } else {
    ciphersOn_ = 1;
    uint32_t seed = gConnectSeed;
    if (seed == 0) {
      seed = GetLocalIPv4();
      gConnectSeed = seed;
    }
    loginCipher_.Init(seed);
    if (!SendSeed(seed)) return 0;
    streamCipher_.Init(GameKeyFromSeed(seed, useRelayKey != 0));
    inputCipher_.Init(streamCipher_.GetTable());
  }
  SetNonBlocking();
  return 1;
}

void CClientSock::QueuePacket(const uint8_t* packet, size_t size) {
  const uint16_t n = size ? PacketGetLength(packet, size) : 0;
  if (n == 0 || n > size) {
    KOReport::warning("CClientSock::QueuePacket: packet 0x%02X of %zu bytes does not match its header (%u)\n",
                      size ? packet[0] : 0, size, unsigned(n));
    return;
  }
  // Counted before the room test: a dropped packet counts too.
  sentStatistics.Add(packet[0], n);
  sentTotals.Add(n);
  if (sendLength_ + n > kSendBufferSize) {
    KOReport::warning("CClientSock::QueuePacket: send buffer full (%zu bytes), packet 0x%02X of %u bytes dropped\n",
                      sendLength_, packet[0], unsigned(n));
    return;
  }
  uint8_t* out = send_.get() + sendLength_;
  if (EditServerMode() || gameMode)
    memcpy(out, packet, n);
  else
    loginCipher_.Encipher(packet, out, n);
  sendLength_ += n;
}

int CClientSock::Flush() {
  if (!IsOpen()) {
    if (!ShuttingDown()) OnError(kInvalidSocket);
    return 0;
  }
  if (Ciphering() && enciphered_ < sendLength_) {
    streamCipher_.Crypt(send_.get() + enciphered_, sendLength_ - enciphered_);
    enciphered_ = sendLength_;
  }
  if (sendLength_ == 0) return 0;

  int n = plat::SendOnSocket(handle_, send_.get(), sendLength_);
  if (n < 0) {
    // A full socket buffer is no failure: the bytes stay (enciphered once)
    // and go out when the socket takes them.
    if (plat::SocketLastError() == plat::kSockWouldBlock) return 1;
    Close();
    OnError(kSendFailed);
    return 0;
  }
  if (n > 0) {
    size_t sent = size_t(n);
    memmove(send_.get(), send_.get() + sent, sendLength_ - sent);
    sendLength_ -= sent;
    memset(send_.get() + sendLength_, 0, sent);
    enciphered_ = enciphered_ > sent ? enciphered_ - sent : 0;
    sentMeter.Add(uint32_t(sent));
  }
  return sendLength_ > 0;
}

void CClientSock::FlushAll() {
  while (Flush()) {
    // A non-blocking socket that takes nothing: wait until it can, and give
    // up on a peer that reads nothing at all.
    plat::SocketReady ready;
    if (plat::SelectSocket(handle_, true, &ready, kFlushAllWaitMs) <= 0 || !ready.write) return;
  }
}

void CClientSock::ProcessInput() { framer_.ProcessInput(gameMode != 0); }

void CClientSock::Poll() {
  if (!IsOpen()) {
    if (!ShuttingDown()) OnError(kInvalidSocket);
    return;
  }
  plat::SocketReady ready;
  if (plat::SocketReadyAfterWait(handle_, sendLength_ > 0, &ready) < 0) return;
  if (ready.error) {
    Close();
    OnError(kExceptionState);
    return;
  }

  bool peerClosed = false;
  if (ready.read) {
    while (framer_.RawRoom() > 0) {
      int n = plat::ReceiveOnSocket(handle_, framer_.RawSpace(), framer_.RawRoom());
      if (n < 0) {
        int error = plat::SocketLastError();
        if (error == plat::kSockWouldBlock) break;
        WinsockErrorText(error);
        Close();
        OnError(kConnectionClosed);
        return;
      }
      if (n == 0) {
        peerClosed = true;
        break;
      }
      if (Ciphering()) inputCipher_.Decipher(framer_.RawSpace(), size_t(n));
      framer_.CommitRaw(size_t(n));
      receivedMeter.Add(uint32_t(n));
    }
  }

  // Nothing can be sent to a server that has closed; what it sent before
  // closing is still framed below.
  if (ready.write && !peerClosed) Flush();
  if (IsOpen() && framer_.RawPending() > 0) ProcessInput();

  // The server closed the connection: report it once its last packets are
  // handled, unless it handed the client over to a game server.
  if (peerClosed && IsOpen() && !RelayPending()) {
    Close();
    OnError(kConnectionClosed);
  }
}

bool KeepAliveWanted() { return gWorldEntered || (gGameSock && gGameSock->gameMode); }

void QueueKeepAlive() {
  if (!gGameSock) return;
  const ClientPacket bytes = BuildPingPacket(0);
  gGameSock->QueuePacket(bytes.data(), bytes.size());
}
