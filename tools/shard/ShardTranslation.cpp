/*
 * Turns a client's byte stream into queued translation replies and scripts a visitor who speaks a
 * foreign phrase. Listen must succeed before Serve is called; each Serve pass accepts a
 * connection, then runs Read, then Answer. Read appends to received_, cuts complete records off
 * its front and queues a finished reply with its due time in due_, which Answer drains from the
 * front. Both buffers belong to the current connection and are cleared with it, while requests_,
 * faults_ and answered_ carry over to the next one.
 */
#include "tools/shard/ShardTranslation.h"

#include <algorithm>

#include "src/ByteReader.h"
#include "tools/datakit/WorldKit.h"
#include "tools/shard/LoopbackPeer.h"
#include "tools/shard/Shard.h"
#include "tools/shard/ShardPackets.h"
#include "tools/shard/ShardSpeech.h"

namespace shard {

namespace {

// Four bytes of text id and eight of language fields; the text starts here in requests and replies
// alike.
constexpr size_t kRecordHeader = 12;
// Sent this many bytes at a time when replies are split.
constexpr size_t kSplitBytes = 3;
constexpr uint16_t kVisitorBody = 400;
constexpr uint16_t kVisitorSpeechHue = 0x0059;
constexpr uint8_t kVisitorInnocent = 1;

struct Phrase {
  const char16_t* text;
  const char16_t* translated;
};
const Phrase kPhraseBook[] = {
    {kDemoVisitorGreeting, kDemoVisitorGreetingTranslated},
    {u"Wo ist die Bank?", u"Where is the bank?"},
};

}  // namespace

// The terminator is sought in two-byte steps from the header's end, so a zero high byte followed
// by a zero low byte of the next unit is not mistaken for it. The output record is written only
// once a terminator is found.
size_t ReadTranslationRequest(std::span<const uint8_t> bytes, TranslationRequestRecord* out, bool* garbled,
                              size_t limit) {
  *garbled = false;
  const size_t scan = std::min(bytes.size(), limit);
  size_t end = 0;
  for (size_t at = kRecordHeader; at + 2 <= scan; at += 2)
    if (bytes[at] == 0 && bytes[at + 1] == 0) {
      end = at + 2;
      break;
    }
  if (end == 0) {
    *garbled = bytes.size() >= limit;
    return 0;
  }
  ByteReader r(bytes.data(), end);
  out->textId = r.ReadS32LE();
  out->targetId = r.ReadU8();
  r.skip(1);
  out->targetLetter = r.ReadU8();
  r.skip(1);
  out->sourceId = r.ReadU8();
  r.skip(1);
  out->sourceLetter = r.ReadU8();
  r.skip(1);
  // The terminator is not part of the text: for "Hi" the end is 18, and (18 - 12) / 2 - 1 gives 2
  // units.
  out->text = r.ReadUtf16LE((end - kRecordHeader) / 2 - 1);
  out->bytes = end;
  return end;
}

std::vector<uint8_t> BuildTranslationReply(int32_t textId, const std::u16string& text) {
  ByteWriter w;
  w.U32LE(uint32_t(textId));
  // The engine's own fields, which the client does not read.
  w.Zeros(kRecordHeader - 4);
  for (char16_t unit : text) w.U16LE(unit);
  w.U16LE(0);
  const std::string& bytes = w.bytes();
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Matches whole phrases exactly, case and punctuation included. Otherwise "Hallo" with target
// letter 'u' becomes "[u] Hallo", and a zero letter shows as '?'.
std::u16string DemoTranslate(const std::u16string& text, uint8_t targetLetter) {
  for (const Phrase& p : kPhraseBook)
    if (text == p.text) return p.translated;
  return u"[" + std::u16string(1, char16_t(targetLetter ? targetLetter : '?')) + u"] " + text;
}

TranslationEngine::~TranslationEngine() {
  plat::CloseSocket(connection_);
  plat::CloseSocket(listener_);
}

bool TranslationEngine::Listen(uint16_t port, std::string* error) {
  listener_ = ListenForOnePeer(port, "the translation engine", &port_, error);
  return listener_ != plat::kNoSocket;
}

void TranslationEngine::Serve(uint32_t waitMs) {
  // Queued answers cut the wait to zero, so a quiet socket cannot hold them up; held answers do
  // not, since they cannot go out in this pass.
  const bool answersWaiting = !held_ && !due_.empty();
  const plat::SocketHandle fresh = WaitForPeer(listener_, connection_, answersWaiting ? 0 : waitMs);
  if (fresh != plat::kNoSocket) {
    // A client that comes again starts afresh.
    Disconnect(false);
    connection_ = fresh;
  }
  Read();
  Answer();
}

void TranslationEngine::Read() {
  if (!ReceiveFromPeer(connection_, &received_)) {
    Disconnect(false);
    return;
  }
  size_t used = 0;
  for (;;) {
    TranslationRequestRecord request;
    bool garbled = false;
    const size_t length =
        ReadTranslationRequest(std::span<const uint8_t>(received_).subspan(used), &request, &garbled);
    if (garbled) {
      // No record boundary can be found any more, so the whole buffer is discarded, but the
      // connection stays open.
      faults_.push_back("a request without its terminator");
      used = received_.size();
      break;
    }
    if (length == 0) break;
    used += length;
    // The due time is fixed here, so a later SetDelay does not move replies already queued.
    due_.push_back({std::chrono::steady_clock::now() + delay_,
                    BuildTranslationReply(request.textId, DemoTranslate(request.text, request.targetLetter))});
    // Moving the request empties it, so this has to follow the reply built from its text.
    requests_.push_back(std::move(request));
  }
  // Consumed records leave in one erase; an incomplete tail stays for the next pass to extend.
  received_.erase(received_.begin(), received_.begin() + long(used));
}

void TranslationEngine::Answer() {
  if (held_ || connection_ == plat::kNoSocket) return;
  const auto now = std::chrono::steady_clock::now();
  std::vector<uint8_t> joined;
  size_t sent = 0;
  // Stops at the first reply not yet due, which keeps replies in request order even if the delay
  // was shortened in between.
  for (; sent < due_.size() && due_[sent].at <= now; ++sent) {
    const std::vector<uint8_t>& bytes = due_[sent].bytes;
    // Joining takes precedence when splitting is also on.
    if (join_) {
      joined.insert(joined.end(), bytes.begin(), bytes.end());
    } else if (split_) {
      // An odd piece size cuts through the id and the text units: a 20-byte reply leaves as six
      // pieces of 3 and one of 2.
      for (size_t at = 0; at < bytes.size(); at += kSplitBytes)
        SendAll(bytes.data() + at, std::min(kSplitBytes, bytes.size() - at));
    } else {
      SendAll(bytes.data(), bytes.size());
    }
  }
  if (!joined.empty()) SendAll(joined.data(), joined.size());
  answered_ += sent;
  due_.erase(due_.begin(), due_.begin() + long(sent));
}

bool TranslationEngine::SendAll(const uint8_t* data, size_t size) {
  return SendToPeer(connection_, data, size);
}

bool TranslationEngine::SendRaw(const std::vector<uint8_t>& bytes) { return SendAll(bytes.data(), bytes.size()); }

// Also called before a new socket is stored in connection_, since it acts on whichever socket is
// there.
void TranslationEngine::Disconnect(bool reset) {
  if (connection_ == plat::kNoSocket) return;
  DropPeer(&connection_, reset);
  received_.clear();
  due_.clear();
}

bool PointConfigAtEngine(const std::string& path, uint16_t port, std::string* error) {
  const std::string lines = "TranslationServer=on\nTranslationServerIPAddress=127.0.0.1," + std::to_string(port) + "\n";
  if (ReplaceConfigLines(path, {"TranslationServer", "TranslationServerIPAddress"}, lines)) return true;
  if (error) *error = "cannot write the configuration file '" + path + "'";
  return false;
}

void AddTranslationDemo(Script& script, const DemoWorld& world) {
  // Copied so that the responder can keep it after this function returns.
  const LoginConfirm player = world.player;
  AddResponder(script, 0xAD, [player](const Packet& request) {
    const SpokenLine said = ReadSpeechRequest(request);
    if (!said.valid || said.text != u"translate") return std::vector<Packet>{};
    Mobile visitor{};
    visitor.serial = kDemoVisitor;
    visitor.body = kVisitorBody;
    visitor.x = uint16_t(player.x - 1);
    visitor.y = uint16_t(player.y + 1);
    // Height is taken from the visitor's own tile, so x and y must be set first.
    visitor.z = datakit::KitLandAt(visitor.x, visitor.y).z;
    visitor.direction = 7;
    visitor.notoriety = kVisitorInnocent;
    SpeechLine line{kDemoVisitor, kVisitorBody, 0, kVisitorSpeechHue, 3, "Wanderer"};
    // The mobile goes ahead of the speech that refers to its serial.
    return std::vector<Packet>{BuildMobile(visitor),
                               BuildUnicodeSpeech(line, kDemoVisitorLanguage, kDemoVisitorGreeting)};
  });
}

}  // namespace shard
