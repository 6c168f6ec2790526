#include "net/GMSSock.h"

#include <algorithm>
#include <cstring>

#include "app/KOReport.h"
#include "app/MainWindow.h"
#include "comm/MessengerProtocol.h"
#include "comm/MessengerState.h"

CGMSSock* gGMSSock = nullptr;
int64_t gGMSockLastAttempt = 0;

namespace {

constexpr const char* kSendFailed = kSocketSendFailed;
constexpr const char* kInvalidSocket = kSocketInvalid;
constexpr const char* kExceptionState = kSocketExceptionState;
constexpr const char* kConnectionClosed = kSocketClosed;
constexpr const char* kConnectFailed = "connect failed";
constexpr const char* kLineTooLong = "line longer than the receive buffer";

std::string g_serverHost;
uint16_t g_serverPort = kGMChatDefaultPort;
GMChatLineHandler g_lineHandler;
GMChatConnectedHandler g_connectedHandler;

// Once the main window is being destroyed, closed sockets are expected.
bool ShuttingDown() { return g_MainWindow.closing; }

bool IsZeroUnit(const uint8_t* bytes) { return bytes[0] == 0 && bytes[1] == 0; }

void HandleLine(const uint8_t* bytes, size_t size) {
  if (g_lineHandler)
    g_lineHandler(bytes, size);
  else
    GMChatHandleLine(bytes, size);
}

}  // namespace

CGMSSock::CGMSSock()
    : receive_(std::make_unique<uint8_t[]>(kReceiveBufferSize)),
      send_(std::make_unique<uint8_t[]>(kSendBufferSize)) {
  KOReport::message("CGMSSock::CGMSSock(): begin.\n");
  localAddress_ = GetLocalIPv4();
}

// The session is over: no journal is left to tell.
CGMSSock::~CGMSSock() {
  DropUnsent(false);
  plat::EndHostLookup(lookup_);
}

void CGMSSock::LookUp(const std::string& host, uint16_t port) {
  plat::EndHostLookup(lookup_);
  lookup_ = plat::StartHostLookup(host);
  lookupPort_ = port;
  TakeLookup();
}

void CGMSSock::TakeLookup() {
  std::vector<uint32_t> addresses;
  if (!plat::HostLookupAnswered(lookup_, &addresses)) return;
  plat::EndHostLookup(lookup_);
  lookup_ = nullptr;
  // The game connection may have closed while the name was looked up.
  if (!IsGameSockConnected() || MessengerAccountNumber < 0) return;
  if (addresses.empty())
    KOReport::warning("CGMSSock: the chat server '%s' does not resolve\n", GMChatServerHost().c_str());
  else
    Connect(addresses.front(), lookupPort_);
}

void CGMSSock::DropUnsent(bool tell) {
  if (sendLength_ == 0) return;
  size_t lines = 0;
  for (size_t at = 0; at + 1 < sendLength_; at += 2) lines += IsZeroUnit(send_.get() + at) ? 1 : 0;
  KOReport::warning("CGMSSock: %zu line(s) not sent (%zu bytes) when the connection closed\n", std::max<size_t>(lines, 1),
                    sendLength_);
  sendLength_ = 0;
  if (tell) GMChatReportNotSent();
}

int CGMSSock::Connect(uint32_t address, uint16_t port) {
  if (IsOpen()) Close();
  DropUnsent(true);
  // A new connection is a new stream: half a text of the old one, either
  // way, would run into the first text of the new.
  receiveLength_ = 0;
  sendLength_ = 0;
  connecting_ = false;

  handle_ = plat::OpenTcpSocket();
  if (handle_ != plat::kNoSocket && SetNonBlocking()) {
    if (plat::ConnectSocket(handle_, address, port)) return 1;
    const int error = plat::SocketLastError();
    if (error == plat::kSockInProgress || error == plat::kSockWouldBlock) {
      connecting_ = true;
      return 1;
    }
  }
  const int error = plat::SocketLastError();
  KOReport::warning("CGMSSock::Connect: no connection to %u.%u.%u.%u:%u: %s\n", address >> 24,
                    (address >> 16) & 0xFF, (address >> 8) & 0xFF, address & 0xFF, unsigned(port),
                    SocketErrorText(error));
  Close();
  return 0;
}

void CGMSSock::Fail(const char* text) {
  KOReport::warning("CGMSSock: connection closed: %s\n", text);
  Close();
  DropUnsent(true);
  RetryGMSockConnect(text);
}

bool CGMSSock::FinishConnect() {
  plat::SocketReady ready;
  const int n = plat::SelectSocket(handle_, true, &ready, 0);
  if (n < 0) {
    Fail(kInvalidSocket);
    return false;
  }
  if (n == 0 || !(ready.write || ready.read || ready.error)) return false;
  const int error = plat::SocketConnectResult(handle_);
  if (error != plat::kSockNoError) {
    WinsockErrorText(error);
    Fail(kConnectFailed);
    return false;
  }
  connecting_ = false;
  KOReport::message("CGMSSock::Poll: connected.\n");
  if (g_connectedHandler) g_connectedHandler();
  return true;
}

void CGMSSock::Poll() {
  if (lookup_) {
    TakeLookup();
    return;
  }
  if (!IsOpen()) {
    if (!ShuttingDown()) RetryGMSockConnect(kInvalidSocket);
    return;
  }
  if (connecting_ && !FinishConnect()) return;

  plat::SocketReady ready;
  if (plat::SocketReadyAfterWait(handle_, sendLength_ > 0, &ready) < 0) return;
  if (ready.error) {
    Fail(kExceptionState);
    return;
  }

  bool peerClosed = false;
  if (ready.read) {
    // Reading goes on only while a receive filled all the room it had: the
    // rest waits in the system until the lines have made room.
    while (receiveLength_ < kReceiveBufferSize) {
      const size_t room = kReceiveBufferSize - receiveLength_;
      const int n = plat::ReceiveOnSocket(handle_, receive_.get() + receiveLength_, room);
      if (n < 0) {
        const int error = plat::SocketLastError();
        if (error == plat::kSockWouldBlock) break;
        WinsockErrorText(error);
        Fail(kConnectionClosed);
        return;
      }
      if (n == 0) {
        peerClosed = true;
        break;
      }
      receivedMeter.Add(uint32_t(n));
      receiveLength_ += size_t(n);
      if (size_t(n) < room) break;
    }
  }

  if (ready.write && !peerClosed) Flush();
  // The texts that came before a close are still handed on.
  if (receiveLength_ > 0) SplitLines();

  if (peerClosed && IsOpen()) {
    Fail(kConnectionClosed);
    return;
  }
  // A full buffer holds no line end: the text can never be completed, and
  // without room nothing more can be read.
  if (receiveLength_ >= kReceiveBufferSize && IsOpen()) {
    KOReport::warning("CGMSSock::Poll: %zu bytes received without a line end\n", receiveLength_);
    receiveLength_ = 0;
    Fail(kLineTooLong);
  }
}

int CGMSSock::Flush() {
  if (!IsOpen()) {
    if (!ShuttingDown()) RetryGMSockConnect(kInvalidSocket);
    return 0;
  }
  // Nothing goes out before the connection exists.
  if (connecting_ || sendLength_ == 0) return sendLength_ > 0;
  const int n = plat::SendOnSocket(handle_, send_.get(), sendLength_);
  if (n < 0) {
    // A full socket buffer is no failure: the bytes go out when it has room.
    if (plat::SocketLastError() == plat::kSockWouldBlock) return 1;
    Fail(kSendFailed);
    return 0;
  }
  const size_t sent = size_t(n);
  memmove(send_.get(), send_.get() + sent, sendLength_ - sent);
  sendLength_ -= sent;
  if (sent > 0) sentMeter.Add(uint32_t(sent));
  return sendLength_ > 0;
}

int CGMSSock::QueueText(const char16_t* text) {
  if (!text || !IsConnected()) return 0;
  const size_t roomUnits = (kSendBufferSize - sendLength_) / 2;
  size_t units = 0;
  // The terminator must lie within the room too.
  while (units < roomUnits && text[units] != 0) ++units;
  if (units >= roomUnits) return 0;
  uint8_t* out = send_.get() + sendLength_;
  for (size_t i = 0; i <= units; ++i) {
    out[2 * i] = uint8_t(text[i] & 0xFF);
    out[2 * i + 1] = uint8_t(text[i] >> 8);
  }
  const size_t bytes = 2 * (units + 1);
  sendLength_ += bytes;
  return int(bytes);
}

void CGMSSock::SplitLines() {
  // Lines are handed on from a moving start and the rest moved to the front
  // once: a buffer of many short lines is not moved once per line.
  size_t start = 0;
  size_t at = 0;
  while (at + 2 <= receiveLength_ && at - start < kReceiveBufferSize) {
    if (!IsZeroUnit(receive_.get() + at)) {
      at += 2;
      continue;
    }
    HandleLine(receive_.get() + start, at - start);
    // A handler that reconnected has emptied the buffer.
    if (receiveLength_ < at + 2) {
      receiveLength_ = 0;
      return;
    }
    at += 2;
    while (at + 2 <= receiveLength_ && IsZeroUnit(receive_.get() + at)) at += 2;
    start = at;
  }
  if (start == 0) return;
  memmove(receive_.get(), receive_.get() + start, receiveLength_ - start);
  receiveLength_ -= start;
}

bool CGMSSock::TakeReceivedForTests(const uint8_t* bytes, size_t size) {
  if (size > kReceiveBufferSize - receiveLength_) return false;
  memcpy(receive_.get() + receiveLength_, bytes, size);
  receiveLength_ += size;
  if (receiveLength_ > 0) SplitLines();
  return true;
}

void SetGMChatServer(const std::string& host, uint16_t port) {
  g_serverHost = host;
  g_serverPort = port;
}

const std::string& GMChatServerHost() { return g_serverHost; }
uint16_t GMChatServerPort() { return g_serverPort; }

void RetryGMSockConnect(const char* text) {
  (void)text;
  MessengerListState = 0;
  if (!IsGameSockConnected() || MessengerAccountNumber < 0 || g_serverHost.empty()) return;
  const int64_t now = plat::CalendarSeconds();
  if (gGMSockLastAttempt >= now - kGMSockRetrySeconds) return;
  if (!gGMSSock) gGMSSock = new CGMSSock;
  if (gGMSSock->lookingUp()) return;
  gGMSockLastAttempt = now;
  gGMSSock->LookUp(g_serverHost, g_serverPort);
}

void PollGMChatSocket() {
  if (gGMSSock) gGMSSock->Poll();
}

bool IsGMSockConnected() { return gGMSSock && gGMSSock->IsConnected(); }

void SetGMChatLineHandler(GMChatLineHandler handler) { g_lineHandler = std::move(handler); }
void SetGMChatConnectedHandler(GMChatConnectedHandler handler) { g_connectedHandler = std::move(handler); }

void CreateGMSSock() {
  DeleteGMSSock();
  gGMSSock = new CGMSSock;
}

void DeleteGMSSock() {
  delete gGMSSock;
  gGMSSock = nullptr;
}
