// The player's obscene-word and ignore lists and the speech keywords.
//
// The lists come from files the player (or the server) may have written, so
// every count and length is checked: extra records are reported and dropped,
// over-long words cut, and a record running past the end stops the read.
#include "app/App.h"
#include "app/SpeechKeywordFile.h"
#include "app/App_local.h"
#include "app/KOReport.h"
#include "data/DataServices.h"
#include "data/PlayerFiles.h"
#include "platform/platform.h"
#include "src/ByteReader.h"

namespace {

constexpr const char* kObsceneFile = "kobscene.lst";
constexpr const char* kIgnoreFile = "ignore.lst";
constexpr const char* kSpeechFile = "speech.mul";
// The shift is taken off on load and added on save, both modulo 65536, so 'a' (97) is stored as
// 110, a line feed as 23 and a carriage return as 26.
constexpr uint16_t kObsceneShift = 13;   // every stored unit is shifted by 13
constexpr uint16_t kLineFeed = 10, kCarriageReturn = 13;

// False covers both a file that was not found and one that could not be read. The callers empty
// their list first and then just return, so either case leaves an empty list without a warning.
bool LoadListFile(const char* name, std::vector<uint8_t>* bytes, std::string* path) {
  *path = DataServicesSlot::Get().FindFile(name);
  return !path->empty() && plat::ReadWholeFile(*path, bytes);
}

std::string WritePath(const char* name) {
  return FindFileToReplace(name);
}

void AddObsceneWord(const std::u16string& word, const std::string& path) {
  if (word.empty()) return;
  if (g_App.obsceneCount >= kMaxObsceneWords) return;   // reported once by the caller
  size_t keep = word.size();
  // One unit of the slot is kept back for the closing zero, which SaveFilterLists needs to find
  // the end of the word.
  if (keep > size_t(kObsceneWordUnits - 1)) {
    KOReport::warning("CApp::LoadFilterLists: a word of '%s' has %zu characters, at most %d are kept.\n",
                      path.c_str(), word.size(), kObsceneWordUnits - 1);
    keep = kObsceneWordUnits - 1;
  }
  char16_t* slot = g_App.obscene[g_App.obsceneCount++].data();
  for (size_t i = 0; i < keep; ++i) slot[i] = word[i];
  slot[keep] = 0;
}

// Collects units into a word until a line end, then hands the word to AddObsceneWord. Blank lines
// give empty words, which are neither counted nor stored.
void LoadObsceneWords() {
  g_App.obsceneCount = 0;
  std::vector<uint8_t> bytes;
  std::string path;
  if (!LoadListFile(kObsceneFile, &bytes, &path)) return;
  if (bytes.size() % 2)
    KOReport::warning("CApp::LoadFilterLists: '%s' holds an odd number of bytes (%zu); the last is ignored.\n",
                      path.c_str(), bytes.size());
  ByteReader r(bytes.data(), bytes.size());
  std::u16string word;
  int words = 0;
  while (r.remaining() >= 2) {
    char16_t unit = char16_t(r.ReadU16LE() - kObsceneShift);
    if (unit != kLineFeed && unit != kCarriageReturn) {
      word.push_back(unit);
      continue;
    }
    // A line end of the other kind right after belongs to the same one.
    if (r.remaining() >= 2) {
      // Looks at the next unit without consuming it. Stored 26 then 23 is a carriage return and
      // line feed, taken as one end; two equal units stay two ends with an empty word between.
      char16_t next = char16_t((r.current()[0] | r.current()[1] << 8) - kObsceneShift);
      if ((next == kLineFeed || next == kCarriageReturn) && next != unit) r.skip(2);
    }
    // Words beyond the limit are counted too, so that the warning after the loop can give the
    // file's full number.
    if (!word.empty()) ++words;
    AddObsceneWord(word, path);
    word.clear();
  }
  // The last word may lack a line end; if the file closed with one, the word is empty here and
  // nothing is added.
  if (!word.empty()) ++words;
  AddObsceneWord(word, path);
  if (words > kMaxObsceneWords)
    KOReport::warning("CApp::LoadFilterLists: '%s' holds %d words, the list keeps the first %d.\n",
                      path.c_str(), words, kMaxObsceneWords);
}

void LoadIgnoreList() {
  g_App.ignoreCount = 0;
  std::vector<uint8_t> bytes;
  std::string path;
  if (!LoadListFile(kIgnoreFile, &bytes, &path)) return;
  size_t records = bytes.size() / IgnoreEntry::kRecordSize;
  if (bytes.size() % IgnoreEntry::kRecordSize)
    KOReport::warning("CApp::LoadFilterLists: '%s' ends with %zu bytes of a cut record; ignored.\n",
                      path.c_str(), bytes.size() % IgnoreEntry::kRecordSize);
  // The loop below indexes the fixed array without a check of its own, so the count has to be cut
  // before it starts.
  if (records > size_t(kMaxIgnored)) {
    KOReport::warning("CApp::LoadFilterLists: '%s' holds %zu records, the list keeps the first %d.\n",
                      path.c_str(), records, kMaxIgnored);
    records = kMaxIgnored;
  }
  ByteReader r(bytes.data(), bytes.size());
  for (size_t i = 0; i < records; ++i) {
    IgnoreEntry& e = g_App.ignore[g_App.ignoreCount++];
    r.ReadBytes(e.name, kIgnoreNameSize);
    // Only the last byte of the name field is overwritten; the reader already stands behind the
    // field, so the serial is read correctly either way.
    if (!memchr(e.name, 0, kIgnoreNameSize)) {
      KOReport::warning("CApp::LoadFilterLists: record %zu of '%s' has a name without its end; cut to %d characters.\n",
                        i, path.c_str(), kIgnoreNameSize - 1);
      e.name[kIgnoreNameSize - 1] = 0;
    }
    e.serial = r.ReadU32LE();
  }
}

}  // namespace

void CApp::LoadFilterLists() {
  LoadObsceneWords();
  LoadIgnoreList();
}

// Writes the whole list anew in the layout the loaders read: 1 selects the ignore list, any other
// value the obscene words.
void CApp::SaveFilterLists(int which) {
  ByteWriter w;
  const char* name;
  if (which == 1) {
    name = kIgnoreFile;
    for (int i = 0; i < g_App.ignoreCount; ++i) {
      w.FixedString(std::string(g_App.ignore[i].name, strnlen(g_App.ignore[i].name, kIgnoreNameSize)), kIgnoreNameSize);
      w.U32LE(g_App.ignore[i].serial);
    }
  } else {
    name = kObsceneFile;
    for (int i = 0; i < g_App.obsceneCount; ++i) {
      for (const char16_t* u = g_App.obscene[i].data(); *u; ++u) w.U16LE(uint16_t(*u + kObsceneShift));
      // A lone line feed ends each word, the last included; the loader needs no carriage return.
      w.U16LE(kLineFeed + kObsceneShift);
    }
  }
  std::string path = WritePath(name);
  if (path.empty() || !ReplaceFileContents(path, w.bytes().data(), w.size()))
    KOReport::error("CApp::SaveFilterLists: cannot open file '%s' for writing.\n", name);
}

// Only the serial decides; the stored name is not compared.
bool CApp::IsIgnored(uint32_t serial) {
  for (int i = 0; i < g_App.ignoreCount; ++i)
    if (g_App.ignore[i].serial == serial) return true;
  return false;
}

// A record is a big-endian id, a big-endian text length and the text without a closing zero: 00 05
// 00 03 'a' 'b' 'c' gives id 5 and "abc". Records are appended to what the table holds, and those
// read before a bad one stay in it. The three position pointers may be null and are set only on
// failure.
bool ParseSpeechKeywords(const uint8_t* bytes, size_t size, SpeechKeywordTable* out, size_t* badAt,
                         size_t* wanted, size_t* left) {
  ByteReader r(bytes, size);
  while (!r.atEnd()) {
    const size_t at = r.position();
    const uint16_t id = r.ReadU16BE();
    const uint16_t length = r.ReadU16BE();
    // A header cut short is caught by failed(), a text cut short by the length test. A text that
    // ends exactly at the end of the data passes.
    if (r.failed() || length > r.remaining()) {
      if (badAt) *badAt = at;
      if (wanted) *wanted = length;
      if (left) *left = r.failed() ? size_t(0) : r.remaining();
      return false;
    }
    std::string text(reinterpret_cast<const char*>(r.current()), length);
    r.skip(length);
    // Every record is kept, also two with the same text.
    out->push_back({text, id});
  }
  return true;
}

void CApp::LoadSpeechKeywords() {
  // The parser only appends, so without this a second load would double the keywords.
  g_App.speechKeywords.clear();
  std::vector<uint8_t> bytes;
  std::string path;
  if (!LoadListFile(kSpeechFile, &bytes, &path)) return;
  size_t at = 0, wanted = 0, left = 0;
  if (!ParseSpeechKeywords(bytes.data(), bytes.size(), &g_App.speechKeywords, &at, &wanted, &left))
    KOReport::warning("CApp::LoadSpeechKeywords: '%s': the record at byte %zu needs %u text bytes, %zu are left; "
                      "the rest of the file is ignored.\n",
                      path.c_str(), at, unsigned(wanted), left);
}
