/*
 * Carries speech out to the server and brings the server's speech to the screen. Outgoing text is
 * widened if it came as bytes, is sent or queued by the flood budget, loses its trailing blanks,
 * and leaves as an emote, keyword or plain packet. Incoming text is reported to automation,
 * filtered, then routed by type and speaker. A speaker's name and prefix are left in the text
 * manager just before the overhead text is made, so that order matters.
 */
#include "comm/Speech.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "app/KOCfg.h"
#include "app/SpeechFlood.h"
#include "app/TextFilters.h"
#include "app/WideText.h"
#include "automation/AutomationServices.h"
#include "comm/CommServices.h"
#include "comm/TextManager.h"
#include "data/FontManager.h"
#include "data/LanguageManager.h"
#include "data/LanguageTranslationServer.h"
#include "gumps/GumpManager.h"
#include "net/NetServices.h"
#include "net/SpeechPackets.h"
#include "render/GraphicManager.h"
#include "windows/BarkGump.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

namespace {

constexpr int kAutomationSpeechTextEvent = 16;
constexpr size_t kSpeechUtf8Bytes = 2048;
// With type 6 this serial skips the object lookup, and the text becomes a system message.
constexpr uint32_t kNoSpeaker = 0xFFFFFFFF;

// Clearing all four bytes first leaves an empty code when there is none and zeros behind a short
// one. At most three letters fit before the terminator: "ABCD" becomes "ABC".
void UserLanguage(char out[4]) {
  memset(out, 0, 4);
  if (const char* code = LanguageManager::getUserLanguageCodeString()) snprintf(out, 4, "%s", code);
}

void Send(const ClientPacket& packet) {
  if (!packet.empty()) NetServicesSlot::Get().SendPacket(packet);
}

// The cast through uint8_t stops sign extension: byte 0xE9 becomes U+00E9, not U+FFE9.
std::u16string Widen(const char* text, uint32_t length) {
  std::u16string wide;
  for (uint32_t i = 0; i < length && text[i]; ++i) wide += char16_t(uint8_t(text[i]));
  return wide;
}

// The length is tested before the unit is read, so the text needs no terminator when `length` is
// exact.
uint32_t BoundedLength(const char16_t* text, uint32_t length) {
  uint32_t n = 0;
  while (n < length && text[n]) ++n;
  return n;
}

std::string Utf8(const char16_t* text, uint32_t n) {
  // The first pass only counts; the extra byte holds the zero that the second pass writes, and the
  // resize drops it. U+00E9 counts 2, gets 3 bytes and returns 2.
  std::string out(size_t(Utf8Encode(nullptr, text, int(n))) + 1, '\0');
  out.resize(size_t(Utf8Encode(out.data(), text, int(n))));
  return out;
}

// Takes unsigned char because the ctype functions are undefined for negative values other than
// EOF, which UTF-8 bytes could give.
bool IsBoundary(unsigned char c) { return isspace(c) || ispunct(c); }

bool Speakable(uint8_t type) {
  switch (type) {
    case 0: case 2: case 3: case 4: case 6: case 7: case 8: case 9: return true;
    default: return false;
  }
}

}  // namespace

int Utf8Encode(char* destination, const char16_t* units, int count) {
  int n = 0;
  auto put = [&](unsigned v) {
    if (destination) destination[n] = char(v);
    ++n;
  };
  for (int i = 0; i < count; ++i) {
    const unsigned u = units[i];
    if (u < 0x80) {
      put(u);
    } else if (u < 0x800) {
      put(0xC0 | (u >> 6));
      put(0x80 | (u & 0x3F));
    } else {
      // U+20AC gives E2 82 AC. This is the longest form, so a destination needs three bytes for
      // each unit plus one for the zero.
      put(0xE0 | (u >> 12));
      put(0x80 | ((u >> 6) & 0x3F));
      put(0x80 | (u & 0x3F));
    }
  }
  if (destination) destination[n] = 0;
  return n;
}

int Utf8EncodeWrap(char* destination, const char16_t* units, int count) {
  return Utf8Encode(destination, units, count);
}

std::string LowerAscii(const std::string& text) {
  std::string lowered = text;
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return lowered;
}

// The first and last characters are cut off without a look, so the caller must have found the
// stars there. "**" leaves no word and matches nothing.
bool ContainsWholeWord(const std::string& text, const std::string& keyword) {
  if (keyword.size() < 2) return false;
  const std::string word = keyword.substr(1, keyword.size() - 2);
  if (word.empty()) return false;
  // A hit inside a longer word does not end the search. For "*bank*" in "embank bank" the hit at 2
  // fails because 'm' precedes it, and the one at 7 succeeds.
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const bool startOk = at == 0 || IsBoundary(static_cast<unsigned char>(text[at - 1]));
    const size_t end = at + word.size();
    const bool endOk = end == text.size() || IsBoundary(static_cast<unsigned char>(text[end]));
    if (startOk && endOk) return true;
  }
  return false;
}

// The count of stars picks the test: none for the whole text, one for its end or start, two for a
// word inside it. Keys are compared as stored, so one with a capital A-Z cannot match.
std::vector<uint16_t> MatchSpeechKeywords(const std::string& lowered, const SpeechKeywordTable& keywords) {
  std::vector<uint16_t> numbers;
  for (const SpeechKeyword& k : keywords) {
    const std::string& key = k.text;
    const size_t stars = size_t(std::count(key.begin(), key.end(), '*'));
    bool match = false;
    if (stars == 0) {
      match = lowered == key;
    } else if (stars == 1 && key[0] == '*') {
      const std::string tail = key.substr(1);
      // The size test comes first because the subtraction would wrap for a text shorter than the
      // tail.
      match = lowered.size() >= tail.size() && lowered.compare(lowered.size() - tail.size(), tail.size(), tail) == 0;
    } else if (stars == 1) {
      const std::string head = key.substr(0, key.size() - 1);
      // "buy*" matches "buyer". A text shorter than the head compares unequal without reading past
      // its end.
      match = lowered.compare(0, head.size(), head) == 0;
    } else if (stars == 2) {
      match = ContainsWholeWord(lowered, key);
    }
    if (match && k.id <= kMaxKeywordNumber) numbers.push_back(k.id);
  }
  // `unique` removes only neighbours, so the sort must come first; several keys may carry the same
  // number.
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

int SendKeywordSpeech(const char16_t* text, uint32_t length, uint32_t type) {
  const std::string utf8 = Utf8(text, BoundedLength(text, length));
  const std::vector<uint16_t> numbers = MatchSpeechKeywords(LowerAscii(utf8), g_App.speechKeywords);
  if (numbers.empty()) return 0;
  char language[4];
  UserLanguage(language);
  // The mode is in the low six bits. Type 0x42 passes the exact emote test in `SendUnicodeSpeech`,
  // yet 0x42 & 0x3F is 2, so it gets the emote hue and font here.
  const bool emote = (type & 0x3F) == kSpeechModeEmote;
  Send(BuildKeywordSpeechPacket(uint8_t(type), emote ? g_App.emoteHue : g_App.speechHue,
                                uint16_t(emote ? g_App.emoteFont : g_App.speechFont), language, numbers, utf8));
  return int(numbers.size()) + 1;
}

void SendUnicodeSpeech(char16_t* text, uint32_t length, uint32_t type) {
  if (!text) return;
  uint32_t n = BoundedLength(text, length);
  while (n > 0 && text[n - 1] == u' ') text[--n] = 0;
  char language[4];
  UserLanguage(language);
  if (type == kSpeechModeEmote) {
    // Emotes never take the keyword form.
    const std::u16string shown = u"*" + std::u16string(text, n) + u"*";
    Send(BuildUnicodeSpeechPacket(uint8_t(type), g_App.emoteHue, uint16_t(g_App.emoteFont), language, shown.data(),
                                  shown.size()));
    return;
  }
  // Zero means nothing was sent, so the plain form follows; otherwise the speech would go out
  // twice.
  if (SendKeywordSpeech(text, n, type) > 0) return;
  Send(BuildUnicodeSpeechPacket(uint8_t(type), g_App.speechHue, uint16_t(g_App.speechFont), language, text, n));
}

void SpeakUnicode(const char16_t* text, uint32_t length, uint32_t type) {
  if (!text) return;
  const uint32_t n = BoundedLength(text, length);
  if (IsSpeechBudgetLeft()) {
    // A copy, because `SendUnicodeSpeech` trims its buffer in place and the caller's text is
    // const.
    std::u16string line(text, n);
    SendUnicodeSpeech(line.data(), n, type);
    // The charge is the length before trimming, so trailing blanks use up budget too.
    AddSpeechBudget(int(n));
  } else {
    CApp::ShowSpamNotice();
    QueueUnicodeSpeech(std::u16string(text, n).c_str(), n, type);
  }
}

void SpeakText(const char* text, uint32_t length, uint32_t type) {
  if (!text) return;
  std::u16string wide = Widen(text, length);
  if (IsSpeechBudgetLeft()) {
    SendUnicodeSpeech(wide.data(), uint32_t(wide.size()), type);
    AddSpeechBudget(int(wide.size()));
  } else {
    CApp::ShowSpamNotice();
    CApp::QueueSpeech(std::string(text, strnlen(text, length)).c_str(), length, type);
  }
}

void SendSpeechText(const char* text, uint32_t length, uint32_t type) {
  if (!text) return;
  std::u16string wide = Widen(text, length);
  SendUnicodeSpeech(wide.data(), uint32_t(wide.size()), type);
}

void DispatchUnicodeSpeech(uint32_t serial, uint16_t graphic, uint8_t type, uint16_t hue, uint16_t font,
                           const char* language, const char* name, std::u16string& text) {
  char utf8[kSpeechUtf8Bytes];
  WideToUtf8(utf8, text.c_str(), int(sizeof utf8));
  // Automation gets the text before the obscenity filter, and also gets lines that the tests below
  // keep off the screen.
  AutomationServicesSlot::Get().NotifyEventValues(
      kAutomationSpeechTextEvent, "iiiiiss",
      {{serial, {}}, {graphic, {}}, {type, {}}, {hue, {}}, {font, {}}, {0, name ? name : ""}, {0, utf8}});
  if (!name || GraphicManager::DeathScreenCounter != 0) return;
  // Filters in place, so the caller's string changes as well.
  if (g_Config.obscenityFilter) FilterWideText(text.data(), AppObsceneWords());
  if (!Speakable(type)) return;
  CDynamicObj* speaker = (type == 6 && serial == kNoSpeaker) ? nullptr : FindObjectBySerial(serial);
  if (!speaker) {
    SystemMessageUnicode(hue, font, text.c_str(), language);
    return;
  }
  // Reached only with a speaker found; lines shown as system messages are not tested against the
  // ignore list.
  if (CApp::IsIgnored(serial)) return;
  TextManager::SetSpeaker(name, strnlen(name, kSpeakerNameBytes), type == 6 ? SpeakerPrefix::kLook
                                                                             : SpeakerPrefix::kName);
  if (type == 6) {
    AddObjectUnicodeBark(speaker, text.c_str(), hue, font, language, CGumpManager::FindOwnerGump(speaker), false);
    return;
  }
  // Speech in another language than the user's goes to the translation
  // engine; its answer is shown over the speaker instead, later.
  if (type != 7 && TranslationEnabled() && LanguageTranslationServer::setTargetLanguageCode(language) &&
      LanguageTranslationServer::translate(nullptr, text.c_str(), ShowTranslatedSpeech, speaker, serial) != -1)
    return;
  // Type 7 replaces the speaker's texts and is never sent for translation.
  if (type == 7)
    speaker->ReplaceUnicodeBarks(text.c_str(), int16_t(font), int16_t(hue), language ? language : "");
  else
    AddObjectUnicodeBark(speaker, text.c_str(), hue, font, language, nullptr, false);
}

namespace {

class TextManagerSpeech : public SpeechOutServices {
 public:
  // The leading `::` picks the free function; without it the method would call itself.
  void SpeakText(const char* text, uint32_t value, uint32_t type) override { ::SpeakText(text, value, type); }
  void SpeakUnicode(const char16_t* text, uint32_t value, uint32_t type) override {
    ::SpeakUnicode(text, value, type);
  }
  // A message over the game area and in the journal; nothing when the
  // 8-bit font does not exist.
  void SystemMessage(const char* text, int hue, int font) override {
    if (!FontManager::HasFont(font) || !text) return;
    // Clears a prefix left by earlier speech, which would otherwise head this message in the
    // journal.
    TextManager::SpeakerPrefixMode = SpeakerPrefix::kPlain;
    new CBarkGump(nullptr, text, uint16_t(hue), uint16_t(font), nullptr, false);
  }
  void CloseJournal() override { TextManager::CloseLog(); }
};
// Static, so the pointer put in the slot stays valid until it is removed.
TextManagerSpeech g_textManagerSpeech;

}  // namespace

SpeechOutServices& TextManagerSpeechOut() { return g_textManagerSpeech; }

// Speech out and the journal answer from the text manager's start to its
// shut-down.
void InstallSpeech() {
  TextManager::startup();
  SpeechOutServicesSlot::Set(&g_textManagerSpeech);
}

void RemoveSpeech() {
  // The slot is emptied first, so no one can speak through it while the text manager shuts down.
  SpeechOutServicesSlot::Set(nullptr);
  TextManager::shutdown();
}
