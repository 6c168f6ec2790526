/*
 * Turns a server list, local or downloaded, into shard connections. FetchServerList goes to the
 * network only when the local file can't be read; FetchToFile then has Fetch stream the reply into
 * a temporary file and reads that back whole. Both sources end as raw bytes for
 * ParseServerListLines. The work runs inside the call, so the caller waits through connecting and
 * receiving.
 */
#include "login/GameQueue.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "app/App.h"
#include "app/KOCfg.h"
#include "app/ProductKey.h"
#include "comm/CommServices.h"
#include "login/LoginRoadServices.h"
#include "platform/platform.h"

namespace {

constexpr const char* kListFile = "servers.txt";
constexpr const char* kFetchedFile = "servers.tmp";
constexpr int kMessageHue = 33, kMessageFont = 3;
constexpr size_t kReadSize = 256;
// A queue server that stops sending without closing would hold the login
// forever: a wait this long for the next bytes ends the fetch.
constexpr uint32_t kReceiveWaitMs = 10000;

void Tell(const std::string& text) { SpeechOut().SystemMessage(text.c_str(), kMessageHue, kMessageFont); }

struct StreamCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Closes the connection on each of Fetch's many return paths.
struct SocketCloser {
  plat::SocketHandle s;
  ~SocketCloser() { plat::CloseSocket(s); }
};

// Everything the server sends until it ends the connection, into the file.
// A refused connection leaves the file empty.
void Fetch(const GameQueueAddress& queue, uint32_t address, std::FILE* out) {
  SocketCloser socket{plat::OpenTcpSocket()};
  if (socket.s == plat::kNoSocket || !plat::ConnectSocket(socket.s, address, queue.port)) return;
  const std::string request = GameQueueRequest(queue.user, g_Config.acctID);
  size_t sent = 0;
  // A send may take only part of the request, so the rest is offered again until all of it is
  // gone.
  while (sent < request.size()) {
    const int n = plat::SendOnSocket(socket.s, request.data() + sent, request.size() - sent);
    if (n <= 0) return;
    sent += size_t(n);
  }
  uint8_t buffer[kReadSize];
  for (;;) {
    plat::SocketReady ready;
    // The time limit starts anew for each chunk; it doesn't bound the whole transfer. On a
    // timeout, what has arrived so far stays in the file.
    if (plat::SelectSocket(socket.s, false, &ready, kReceiveWaitMs) <= 0) return;
    const int n = plat::ReceiveOnSocket(socket.s, buffer, sizeof buffer);
    if (n <= 0) return;
    std::fwrite(buffer, 1, size_t(n), out);
  }
}

// The fetched list, or nothing after its message.
std::optional<std::vector<uint8_t>> FetchToFile(const GameQueueAddress& queue) {
  const std::string path = CApp::get_HDpath(kFetchedFile);
  {
    // The enclosing block closes the stream before the file is read back; otherwise bytes still in
    // its buffer would be missing from the list.
    std::unique_ptr<std::FILE, StreamCloser> out(plat::OpenStream(path, "wb"));
    if (!out) {
      Tell("Unable to create servers.tmp!");
      return std::nullopt;
    }
    const std::vector<uint32_t> addresses = plat::ResolveHostIPv4(queue.host);
    if (addresses.empty()) {
      Tell("Unable to resolve host " + queue.host);
      return std::nullopt;
    }
    // Only the first resolved address is tried.
    Fetch(queue, addresses.front(), out.get());
  }
  std::vector<uint8_t> bytes;
  if (!plat::ReadWholeFile(path, &bytes)) {
    Tell("Unable to open servers.tmp!");
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

GameQueueAddress GameQueueSettings() {
  GameQueueAddress queue;
  std::string value;
  // A missing or empty setting keeps the default. The port has no setting.
  if (plat::RegistryGetString(kProductKey, "GameQueueHost", &value) && !value.empty()) queue.host = value;
  if (plat::RegistryGetString(kProductKey, "GameQueueUser", &value) && !value.empty()) queue.user = value;
  return queue;
}

// "#list\r\nAlpha \r\n\r\nBeta" gives "Alpha" and "Beta": the carriage returns and the space are
// below '!' and are cut, which also empties the third line. The last line needs no newline.
// Comparing as unsigned keeps trailing bytes above 127, which a signed char would make negative.
std::vector<std::string> ParseServerListLines(std::string_view text) {
  std::vector<std::string> names;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    // The excess of a long line is dropped, not read as another name, because the next search
    // starts after the newline.
    std::string_view line = text.substr(at, std::min(end - at, kServerListLineMax));
    at = end + 1;
    // A name is text: it ends at a NUL byte, as the connection takes it.
    line = line.substr(0, line.find('\0'));
    while (!line.empty() && uint8_t(line.back()) < uint8_t('!')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    names.emplace_back(line);
  }
  return names;
}

// The request names no protocol version, the HTTP/0.9 form, whose reply is the bare document.
// Fetch strips no headers, so header lines in a reply would be parsed as names. A null account
// gives an empty value.
std::string GameQueueRequest(const std::string& user, const char* account) {
  return "GET /~" + user + "/login.pl?acctname=" + (account ? account : "") + "\r\n\r\n";
}

int32_t FetchServerList() { return FetchServerList(GameQueueSettings()); }

int32_t FetchServerList(const GameQueueAddress& queue) {
  std::vector<uint8_t> bytes;
  if (!plat::ReadWholeFile(CApp::get_HDpath(kListFile), &bytes)) {
    std::optional<std::vector<uint8_t>> fetched = FetchToFile(queue);
    // The player has already been told why. The chosen server and the status box stay as they
    // were.
    if (!fetched) return 0;
    bytes = std::move(*fetched);
  }
  ChooseServer(0);
  int32_t count = 0;
  for (const std::string& name :
       ParseServerListLines(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
    // The result isn't looked at: the count is of names tried, not of connections made.
    CApp::ConnectToShard(name.c_str(), -1);
    ++count;
  }
  LoginRoadServicesSlot::Get().CloseStatus();
  return count;
}
