#include "data/LanguageTranslationServer.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "comm/TextManager.h"
#include "data/DataServices.h"
#include "data/LanguageManager.h"
#include "src/ByteReader.h"

// ---------------------------------------------------------------------------
// TranslationSock

TranslationSock::TranslationSock(plat::SocketHandle socket) : socket_(socket) {}

TranslationSock::~TranslationSock() { plat::CloseSocket(socket_); }

bool TranslationSock::SendData(const uint8_t* buffer, size_t length) {
  unsent_.insert(unsent_.end(), buffer, buffer + length);
  return Flush();
}

bool TranslationSock::Flush() {
  if (closed_) return false;
  while (!unsent_.empty()) {
    int sent = plat::SendOnSocket(socket_, unsent_.data(), unsent_.size());
    if (sent < 0) {
      int error = plat::SocketLastError();
      if (error == plat::kSockWouldBlock) return true;
      error_ = error;
      closed_ = true;
      return false;
    }
    unsent_.erase(unsent_.begin(), unsent_.begin() + sent);
  }
  return true;
}

size_t TranslationSock::ReceiveData() {
  if (closed_) return 0;
  int got = plat::ReceiveOnSocket(socket_, buffer_, sizeof buffer_);
  if (got > 0) return size_t(got);
  if (got == 0) {
    closed_ = true;
    return 0;
  }
  int error = plat::SocketLastError();
  if (error != plat::kSockWouldBlock) {
    error_ = error;
    closed_ = true;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// LanguageTranslationServer

namespace {

using Request = LanguageTranslationServer::Request;

// Settings live for the program (the directives are read once); the
// connection, the user code and the pending list from install to uninstall.
struct Settings {
  bool enabled = false;
  uint32_t address = LanguageTranslationServer::kDefaultAddress;
  uint16_t port = LanguageTranslationServer::kDefaultPort;
  std::string translatorName;
  std::string marker = LanguageTranslationServer::kDefaultMarker;
  char glossary = 'S';
  char documentType = 'S';
  // `TranslationServerAutomatic` is on unless the configuration says no.
  bool automatic = true;
  bool manual = false;
};

struct Session {
  bool installed = false;
  bool engineStarted = false;
  std::unique_ptr<TranslationSock> sock;
  char userCode[4] = {};
  char targetCode[4] = {};
  std::list<Request> pending;   // newest first
  int32_t nextId = 1;
  std::vector<uint8_t> sendBuffer;   // grows to the largest request, reused
  std::vector<uint8_t> received;     // bytes of replies not yet complete
};

Settings s;
Session g;

bool SameLanguage(const char* a, const char* b) { return strncasecmp(a, b, 2) == 0; }

void CopyCode(char out[4], const char* code) {
  memset(out, 0, 4);
  for (int i = 0; i < 3 && code[i]; ++i) out[i] = code[i];
}

std::u16string WithPrefix(const Request& r, const std::u16string& text) {
  return r.hasPrefix ? r.prefix + text : text;
}

void Answer(Request& r, std::u16string result) {
  r.result = std::move(result);
  r.answered = true;
  if (r.callback) r.callback(r.userValue, r.secondValue, r.hasPrefix ? r.prefix.c_str() : nullptr, r.result.c_str());
}

// The answered requests beyond the ones kept go, oldest first; unanswered
// ones always stay.
void Prune() {
  for (auto it = g.pending.end(); g.pending.size() > LanguageTranslationServer::kKeptRequests &&
                                  it != g.pending.begin();) {
    --it;
    if (it->answered) it = g.pending.erase(it);
  }
}

// The engine went away: the texts still waiting are handed back as they
// were, so that no speech is lost with it.
void Disconnect() {
  const int error = g.sock ? g.sock->error() : 0;
  g.sock.reset();
  g.received.clear();
  int waiting = 0;
  for (auto it = g.pending.rbegin(); it != g.pending.rend(); ++it) {
    if (it->answered) continue;
    ++waiting;
    Answer(*it, WithPrefix(*it, it->text));
  }
  KOReport::warning(
      "LanguageTranslationServer::Packet::update: the engine closed the connection (error %d); %d texts "
      "shown untranslated.\n",
      error, waiting);
}

void HandleReply(std::span<const uint8_t> record) {
  ByteReader r(record.data(), record.size());
  const int32_t id = r.ReadS32LE();
  r.skip(LanguageTranslationServer::kRecordHeader - 4);
  // The record was cut at its terminator, so the text is what is left.
  std::u16string text = r.ReadUtf16LE(r.remaining() / 2);
  if (!text.empty() && text.back() == 0) text.pop_back();
  for (Request& request : g.pending) {
    if (request.textId != id) continue;
    if (request.answered) KOReport::warning("LanguageTranslationServer::Packet::update: Packet already translated!\n");
    Answer(request, WithPrefix(request, text));
    return;
  }
  SystemMessageUnicode(LanguageTranslationServer::kOrphanHue, LanguageTranslationServer::kOrphanFont, text.c_str(),
                       "ENU");
}

void WriteCode(std::vector<uint8_t>& out, size_t at, const char code[4]) {
  out[at] = LanguageManager::getLanguageId(code);
  out[at + 1] = 0;
  out[at + 2] = uint8_t(code[2]);
  out[at + 3] = 0;
}

}  // namespace

void LanguageTranslationServer::enable() { s.enabled = true; }

void LanguageTranslationServer::setAddress(uint32_t address, uint16_t port) {
  s.address = address;
  s.port = port;
}

void LanguageTranslationServer::setTranslatorName(const std::string& name) { s.translatorName = name; }

void LanguageTranslationServer::setMarker(const std::string& marker) { s.marker = marker.substr(0, kMaxMarker); }

void LanguageTranslationServer::setTopicalGlossary(const std::string& value) {
  if (!value.empty()) s.glossary = value[0];
}

void LanguageTranslationServer::setDocumentType(const std::string& value) {
  if (!value.empty()) s.documentType = value[0];
}

void LanguageTranslationServer::setAutomatic(bool automatic, bool manual) {
  s.automatic = automatic;
  s.manual = manual;
}

void LanguageTranslationServer::install() {
  if (g.installed || !s.enabled) return;
  if (s.address == 0) s.address = kDefaultAddress;
  if (s.port == 0) s.port = kDefaultPort;
  if (s.translatorName.empty()) s.translatorName = kDefaultTranslatorName;
  if (s.address == kDefaultAddress) {
    g.engineStarted = startEngine();
  } else {
    plat::MessageBox("currently no support for translationServerIPAddress != 0x7f000001 (127.0.0.1)",
                     "LanguageTranslationServer::install:");
  }
  g.installed = true;
}

bool LanguageTranslationServer::linked() { return g.installed && s.enabled && g.sock; }

void LanguageTranslationServer::uninstall() {
  if (!g.installed) return;
  // The engine belongs to the player; only our connection to it ends.
  g.sock.reset();
  g.engineStarted = false;
  s.translatorName.clear();
  g.userCode[0] = 0;
  g.targetCode[0] = 0;
  // The requesters' windows are going too: nobody is answered any more.
  dropRequests();
  g.installed = false;
}

bool LanguageTranslationServer::startEngine() {
  plat::SocketHandle socket = plat::OpenTcpSocket();
  if (socket == plat::kNoSocket) return false;
  // Loopback only: the answer (a connection or a refusal) is immediate.
  if (!plat::ConnectSocket(socket, s.address, s.port) || !plat::SetSocketNonBlocking(socket, true)) {
    KOReport::warning("LanguageTranslationServer::startEngine: no '%s' engine answers on port %d (error %d).\n",
                      s.translatorName.c_str(), s.port, plat::SocketLastError());
    plat::CloseSocket(socket);
    return false;
  }
  g.sock = std::make_unique<TranslationSock>(socket);
  KOReport::message(
      "LanguageTranslationServer::startEngine: connected to the '%s' engine on port %d (marker '%s', glossary "
      "'%c', document type '%c').\n",
      s.translatorName.c_str(), s.port, s.marker.c_str(), s.glossary, s.documentType);
  return true;
}

void LanguageTranslationServer::setUserLanguageCode(const char* code) {
  if (!code) {
    plat::MessageBox("! ul. not setting user language code", "LanguageTranslationServer::setUserLanguageCode:");
    return;
  }
  CopyCode(g.userCode, code);
}

bool LanguageTranslationServer::setTargetLanguageCode(const char* code) {
  if (!code || !code[0]) return false;
  if (SameLanguage(code, g.userCode)) return false;
  CopyCode(g.targetCode, code);
  return true;
}

int32_t LanguageTranslationServer::translate(const char16_t* prefix, const char16_t* text,
                                             TranslationCallback callback, void* userValue, uint32_t secondValue) {
  if (!g.installed || !s.enabled || !g.engineStarted || !g.sock) return -1;
  if (!g.targetCode[0] || SameLanguage(g.targetCode, g.userCode) || !text) return -1;
  Request r;
  r.callback = callback;
  r.userValue = userValue;
  r.secondValue = secondValue;
  r.text = text;
  if (prefix) {
    r.prefix = prefix;
    r.hasPrefix = true;
  }
  r.textId = Packet::generateId();
  CopyCode(r.target, g.targetCode);
  CopyCode(r.source, g.userCode);
  if (!Packet::send(r)) {
    // The connection failed under the send: nothing went out, so the
    // caller shows the text itself, and later texts are not tried.
    Disconnect();
    return -1;
  }
  // Pruned only after replies are handled: a callback that translates again
  // must not lose the request it is being answered from.
  g.pending.push_front(std::move(r));
  return g.pending.front().textId;
}

int32_t LanguageTranslationServer::Packet::generateId() {
  const int32_t id = g.nextId;
  g.nextId = int32_t(uint32_t(g.nextId) + 1);
  if (id > 0) return id;
  plat::MessageBox("Warning. Text Id has wrapped. Restarting at id=1.",
                   "LanguageTranslationServer::Packet::generateId:");
  g.nextId = 2;
  return 1;
}

size_t LanguageTranslationServer::Packet::fill(const Request& r, std::vector<uint8_t>& buffer) {
  const size_t length = kRecordHeader + 2 * (r.text.size() + 1);
  if (buffer.size() < length) buffer.resize(length);
  const uint32_t id = uint32_t(r.textId);
  for (int i = 0; i < 4; ++i) buffer[size_t(i)] = uint8_t(id >> (8 * i));
  WriteCode(buffer, 4, r.target);
  WriteCode(buffer, 8, r.source);
  size_t at = kRecordHeader;
  for (char16_t unit : r.text) {
    buffer[at++] = uint8_t(unit);
    buffer[at++] = uint8_t(unit >> 8);
  }
  buffer[at++] = 0;
  buffer[at++] = 0;
  return length;
}

bool LanguageTranslationServer::Packet::send(const Request& r) {
  if (!g.sock) return true;
  const size_t length = fill(r, g.sendBuffer);
  return g.sock->SendData(g.sendBuffer.data(), length);
}

size_t LanguageTranslationServer::Packet::nextRecord(std::span<const uint8_t> bytes, bool* garbled) {
  *garbled = false;
  const size_t limit = std::min(bytes.size(), kMaxReply);
  for (size_t at = kRecordHeader; at + 2 <= limit; at += 2)
    if (bytes[at] == 0 && bytes[at + 1] == 0) return at + 2;
  if (bytes.size() >= kMaxReply) *garbled = true;
  return 0;
}

void LanguageTranslationServer::Packet::update() {
  if (!g.installed || !s.enabled || !g.sock) return;
  g.sock->Flush();
  const size_t got = g.sock->ReceiveData();
  if (got == 0) {
    if (g.sock->closed()) Disconnect();
    return;
  }
  receive(std::span<const uint8_t>(g.sock->buffer(), got));
}

void LanguageTranslationServer::Packet::receive(std::span<const uint8_t> bytes) {
  // A stream has no record boundaries of its own: replies are cut at their
  // terminators, however the bytes were split or joined on the way.
  g.received.insert(g.received.end(), bytes.begin(), bytes.end());
  size_t used = 0;
  for (;;) {
    std::span<const uint8_t> rest(g.received.data() + used, g.received.size() - used);
    bool garbled = false;
    const size_t length = nextRecord(rest, &garbled);
    if (garbled) {
      KOReport::warning(
          "LanguageTranslationServer::Packet::update: reply without its terminator in %zu bytes; %zu bytes "
          "dropped.\n",
          kMaxReply, rest.size());
      used = g.received.size();
      break;
    }
    if (length == 0) break;
    // Handled from a copy: the callback may change what was received.
    const std::vector<uint8_t> record(rest.begin(), rest.begin() + long(length));
    used += length;
    HandleReply(record);
    // A callback may have ended the client or lost the connection, and
    // with it the bytes received.
    if (!g.installed || g.received.size() < used) return;
  }
  g.received.erase(g.received.begin(), g.received.begin() + long(used));
  Prune();
}

bool LanguageTranslationServer::isInstalled() { return g.installed; }
bool LanguageTranslationServer::isEnabled() { return s.enabled; }
bool LanguageTranslationServer::isConnected() { return g.sock != nullptr; }
bool LanguageTranslationServer::automatic() { return s.automatic; }
bool LanguageTranslationServer::manualOffered() { return s.manual; }
const char* LanguageTranslationServer::userLanguageCode() { return g.userCode; }
const char* LanguageTranslationServer::targetLanguageCode() { return g.targetCode; }
uint32_t LanguageTranslationServer::address() { return s.address; }
uint16_t LanguageTranslationServer::port() { return s.port; }
const std::string& LanguageTranslationServer::translatorName() { return s.translatorName; }
const std::string& LanguageTranslationServer::marker() { return s.marker; }
const std::list<Request>& LanguageTranslationServer::requests() { return g.pending; }

void LanguageTranslationServer::dropRequests() {
  g.pending.clear();
  g.received.clear();
}

void LanguageTranslationServer::resetForTests() {
  uninstall();
  g = Session{};
  s = Settings{};
}

void LanguageTranslationServer::setNextIdForTests(int32_t next) { g.nextId = next; }

namespace {
// The loop steps the translation client and keeps every frame while its
// link is up; the language sections go after the loop.
class TranslationLoop : public LanguageServices {
 public:
  void TranslationUpdate() override { LanguageTranslationServer::Packet::update(); }
  bool TranslationLinked() override { return LanguageTranslationServer::linked(); }
  void FreeLanguageSections() override { LanguageManager::shutdown(); }
};
TranslationLoop g_translationLoop;
}  // namespace

void StartTranslationServer() {
  // The configuration's variable starts on until the option defaults are
  // restored; the client is on only when the file itself says so.
  char value[16] = {};
  if (getKOCfgDirective(kCfgTranslationServer, value, sizeof value))
    for (const char* on : {"on", "yes", "true", "1"})
      if (strcasecmp(value, on) == 0) LanguageTranslationServer::enable();
  LanguageTranslationServer::install();
  LanguageTranslationServer::setUserLanguageCode(LanguageManager::getUserLanguageCodeString());
  LanguageServicesSlot::Set(&g_translationLoop);
}

bool TranslationEnabled() { return s.automatic; }
