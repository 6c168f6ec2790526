#include "comm/TextManager.h"

#include <cstring>
#include <memory>

#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "data/FileManager.h"
#include "data/FontManager.h"
#include "data/UniFont.h"
#include "gumps/GumpManager.h"
#include "menus/TextGump.h"
#include "windows/BarkGump.h"

SpeakerPrefix TextManager::SpeakerPrefixMode = SpeakerPrefix::kPlain;
std::string TextManager::SpeakerName;
bool TextManager::SuppressJournal = false;

namespace {

// Lives from start-up to the program's end: the journal is not cleared when
// the player changes shard or character.
struct JournalState {
  JournalEntry* oldest = nullptr;
  JournalEntry* newest = nullptr;
  int32_t count = 0;
  KOFile* log = nullptr;
};
JournalState g;

constexpr const char* kLookPrefix = "You see: ";

// The journal windows' own list, not every window: a line costs the same
// however many overhead texts are up.
template <typename Visit>
void ForEachJournalWindow(Visit visit) {
  for (CTextGump* window : CTextGump::Open()) visit(window);
}

void DropOldest() {
  JournalEntry* old = g.oldest;
  if (!old) return;
  // A window that starts at the entry going away starts at the next one.
  ForEachJournalWindow([old](CTextGump* window) {
    if (window->firstVisible == old) window->firstVisible = old->next;
  });
  g.oldest = old->next;
  if (g.oldest) g.oldest->previous = nullptr;
  else g.newest = nullptr;
  delete old;
  --g.count;
}

int32_t Append(JournalEntry* entry) {
  if (g.count >= TextManager::kMaxEntries) DropOldest();
  entry->previous = g.newest;
  if (g.newest) g.newest->next = entry;
  else g.oldest = entry;
  g.newest = entry;
  return ++g.count;
}

// The option is the switch: a file named in the configuration is written
// only while the player keeps journal saving on.
bool LogWanted() { return g_Config.saveJournal && !g_Config.journalSaveFile.empty(); }

KOFile* LogStream() {
  // A file that cannot be opened is tried again at the next entry.
  if (!g.log) g.log = FileManager::openAbsolute(g_Config.journalSaveFile.c_str(), "a+");
  return g.log;
}

void WriteUnits(KOFile* file, const char16_t* text, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const uint8_t bytes[2] = {uint8_t(text[i] & 0xFF), uint8_t(text[i] >> 8)};
    FileManager::write(bytes, 1, 2, file);
  }
}

// The UTF-16 form ends every entry with a line feed and then a carriage
// return, in that order, as the journal files have always been read.
void EndUnicodeLine(KOFile* file) {
  static const char16_t kEnd[2] = {0x000A, 0x000D};
  WriteUnits(file, kEnd, 2);
}

void LogEntry(const char* text) {
  if (!LogWanted()) return;
  KOFile* file = LogStream();
  if (!file) return;
  const size_t n = strlen(text);
  if (g_Config.journalSaveUnicode) {
    std::u16string wide;
    for (size_t i = 0; i < n; ++i) wide += char16_t(uint8_t(text[i]));
    WriteUnits(file, wide.data(), wide.size());
    EndUnicodeLine(file);
  } else {
    FileManager::write(text, 1, n, file);
    FileManager::write("\n", 1, 1, file);
  }
}

void LogUnicodeEntry(const char16_t* text) {
  if (!LogWanted()) return;
  KOFile* file = LogStream();
  if (!file) return;
  size_t n = 0;
  while (text[n]) ++n;
  if (g_Config.journalSaveUnicode) {
    WriteUnits(file, text, n);
    EndUnicodeLine(file);
  } else {
    std::string narrow;
    for (size_t i = 0; i < n; ++i)
      if (text[i] < 0x80) narrow += char(text[i]);
    FileManager::write(narrow.data(), 1, narrow.size(), file);
    FileManager::write("\n", 1, 1, file);
  }
}

void RefreshJournalWindows() {
  ForEachJournalWindow([](CTextGump* window) {
    if (!window->IsScrolledAway()) window->ScrollToNewest();
    window->RepositionThumb();
    window->Redraw(1, 1);
  });
}

}  // namespace

void TextManager::startup() {
  KOReport::message("TextManager::startup: begin.\n");
  shutdown();
  SpeakerPrefixMode = SpeakerPrefix::kPlain;
  SpeakerName.clear();
}

void TextManager::shutdown() {
  while (g.oldest) {
    JournalEntry* next = g.oldest->next;
    delete g.oldest;
    g.oldest = next;
  }
  g.newest = nullptr;
  g.count = 0;
  CloseLog();
}

void TextManager::CloseLog() {
  if (g.log) FileManager::close(g.log);
  g.log = nullptr;
}

// The entry is held until it is linked: measuring the text may end the
// program (a missing font is fatal), and nothing may be left unowned then.
int32_t TextManager::AppendEntry(const char* text, uint32_t hue) {
  auto entry = std::make_unique<JournalEntry>();
  entry->text = text;
  entry->hue = hue;
  int32_t baseline = 0;
  FontManager::CalcInfo(kJournalFont, text, &entry->width, &entry->height, &baseline);
  return Append(entry.release());
}

int32_t TextManager::AppendUnicodeEntry(const char16_t* text, uint32_t hue) {
  auto entry = std::make_unique<JournalEntry>();
  entry->unicode = true;
  entry->wide = text;
  entry->hue = hue;
  int32_t baseline = 0;
  UnicodeCalcInfo(text, &entry->width, &entry->height, &baseline);
  return Append(entry.release());
}

void TextManager::AddMessage(const char* text, uint32_t hue) {
  if (SuppressJournal || !text) return;
  AppendEntry(text, hue);
  LogEntry(text);
  RefreshJournalWindows();
}

void TextManager::AddUnicodeMessage(const char16_t* text, uint32_t hue) {
  if (SuppressJournal || !text) return;
  AppendUnicodeEntry(text, hue);
  LogUnicodeEntry(text);
  RefreshJournalWindows();
}

JournalEntry* TextManager::Oldest() { return g.oldest; }
JournalEntry* TextManager::Newest() { return g.newest; }
int32_t TextManager::Count() { return g.count; }

void TextManager::SetSpeaker(const char* name, size_t size, SpeakerPrefix mode) {
  SpeakerName.clear();
  for (size_t i = 0; name && i < size && i < kSpeakerNameSize - 1 && name[i]; ++i) SpeakerName += name[i];
  SpeakerPrefixMode = mode;
}

std::string TextManager::TakeJournalLine(const char* text) {
  std::string line;
  if (SpeakerPrefixMode == SpeakerPrefix::kName) line = SpeakerName + ": ";
  else if (SpeakerPrefixMode == SpeakerPrefix::kLook) line = kLookPrefix;
  line += text ? text : "";
  SpeakerPrefixMode = SpeakerPrefix::kPlain;
  SpeakerName.clear();
  return line;
}

std::u16string TextManager::TakeUnicodeJournalLine(const char16_t* text) {
  std::string prefix;
  if (SpeakerPrefixMode == SpeakerPrefix::kName) prefix = SpeakerName + ": ";
  else if (SpeakerPrefixMode == SpeakerPrefix::kLook) prefix = kLookPrefix;
  std::u16string line;
  for (char c : prefix) line += char16_t(uint8_t(c));
  if (text) line += text;
  SpeakerPrefixMode = SpeakerPrefix::kPlain;
  SpeakerName.clear();
  return line;
}

void SystemMessageUnicode(int32_t hue, int32_t font, const char16_t* text, const char* language) {
  if (!text) return;
  TextManager::SpeakerPrefixMode = SpeakerPrefix::kPlain;
  new CUnicodeBarkGump(nullptr, text, uint16_t(hue), uint16_t(font), language, nullptr);
}
