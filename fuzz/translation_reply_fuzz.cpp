// The translation engine's replies as the client reads them off its
// connection: any bytes, cut into pieces as a stream may deliver them, with
// a few requests waiting (some with a prefix). Every reply is read within the
// bytes received, no record is taken past its limit, an answer never exceeds
// its prefix and the longest reply text, and replies of no request become
// system messages that are emptied after each input.
#include <algorithm>
#include <cstdlib>
#include <span>
#include <string>

#include "comm/TextManager.h"
#include "data/HueManager.h"
#include "data/LanguageManager.h"
#include "data/LanguageTranslationServer.h"
#include "data/UniFont.h"
#include "platform/platform.h"
#include "support/FuzzSupport.h"
#include "support/WindowInput.h"
#include "tools/datakit/UniFontWriter.h"
#include "windows/BarkGump.h"

namespace {

using Server = LanguageTranslationServer;

constexpr uint32_t kLoopback = 0x7F000001;
constexpr size_t kLongestAnswer = (Server::kMaxReply - Server::kRecordHeader) / 2;
const std::u16string kPrefix = u"Wanderer: ";

plat::SocketHandle g_engine = plat::kNoSocket;

void Answered(void*, uint32_t, const char16_t* prefix, const char16_t* text) {
  const std::u16string answer = text;
  const size_t limit = (prefix ? kPrefix.size() : 0) + kLongestAnswer;
  if (answer.size() > limit) abort();
  if (prefix && answer.compare(0, kPrefix.size(), kPrefix) != 0) abort();
}

// The client connected to an engine of our own, whose side only drains what
// the client sends.
void StartClient() {
  fuzz::Ready();
  fuzz::BeginDesk();
  HueManager::startup();
  // The kit's installation holds no Unicode fonts; the kit's writer puts
  // them beside it.
  if (!datakit::WriteUniFonts(fuzz::InstallFolder(), 11)) abort();
  LoadUnicodeFont();
  LanguageManager::startup();
  plat::SocketHandle listener = plat::OpenTcpSocket();
  if (!plat::BindSocket(listener, kLoopback, 0) || !plat::ListenOnSocket(listener, 1)) abort();
  Server::enable();
  Server::setAddress(kLoopback, plat::SocketLocalPort(listener));
  Server::install();
  Server::setUserLanguageCode("enu");
  g_engine = plat::AcceptOnSocket(listener, nullptr, nullptr);
  plat::CloseSocket(listener);
  if (!Server::isConnected() || g_engine == plat::kNoSocket) abort();
  plat::SetSocketNonBlocking(g_engine, true);
}

void Drain() {
  uint8_t buffer[4096];
  while (plat::ReceiveOnSocket(g_engine, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (StartClient(), true);
  (void)ready;
  fuzz::Input in{data, size};
  TextManager::startup();
  // Up to four requests waiting, ids from 1; the reply ids the input picks
  // meet them, or no request.
  Server::setNextIdForTests(1);
  const uint8_t steer = in.TakeU8();
  Server::setTargetLanguageCode("deu");
  for (int i = 0; i < (steer & 3) + 1; ++i)
    Server::translate((steer >> (2 + i)) & 1 ? kPrefix.c_str() : nullptr, u"Hallo", Answered, nullptr, uint32_t(i));
  // The bytes come in pieces whose sizes the input picks.
  while (in.size > 0) {
    const size_t piece = std::min<size_t>(in.size, size_t(in.TakeU8()) * 8 + 1);
    Server::Packet::receive(std::span<const uint8_t>(in.data, piece));
    in.data += piece;
    in.size -= piece;
  }
  Drain();
  Server::dropRequests();
  while (CBarkGump::systemHead) delete CBarkGump::systemHead;
  TextManager::shutdown();
  return 0;
}
