/*
 * Loads one section of localised strings from an IFF file and finds its strings by number, key or
 * frame. load() reads INFO first, because its count and character size govern how the later chunks
 * are read. The text chunk is kept as raw bytes with the offset where each string starts; text()
 * builds a UniString on first use and keeps it, so returned pointers belong to the section. Once
 * key lists are loaded, getStr() searches them instead of indexing directly.
 */
#include "LanguageSection.h"

#include <strings.h>

#include <string>

#include "LanguageFiles.h"
#include "LanguageIff.h"
#include "app/KOReport.h"
#include "data/LanguageManager.h"
#include "src/IffReader.h"

namespace {

// The name of this source in reports.
constexpr const char* kSourceName = "LanguageSection";
constexpr const char* kLoad = "LanguageSection::load:";
constexpr const char* kLoadText = "LanguageSection::loadText:";

constexpr IffTag kData = IffTagOf("DATA");
constexpr IffTag kLang = IffTagOf("LANG");
constexpr IffTag kInfo = IffTagOf("INFO");
constexpr IffTag kText = IffTagOf("TEXT");
constexpr IffTag kColr = IffTagOf("COLR");
constexpr IffTag kFont = IffTagOf("FONT");
constexpr IffTag kPosn = IffTagOf("POSN");
constexpr IffTag kTime = IffTagOf("TIME");
constexpr IffTag kTkey = IffTagOf("TKEY");

bool SameNoCase(const std::string& a, const char* b) {
  return strcasecmp(a.c_str(), b ? b : "") == 0;
}

// The file names tried for a section, in order.
std::vector<std::string> CandidateNames(const char* file, const char* code, bool exact) {
  // With exact, only the given code is tried, giving two names; otherwise the user's and the
  // default codes follow, giving six.
  std::vector<std::string> codes{code ? code : ""};
  if (!exact) {
    codes.push_back(LanguageManager::getUserLanguageCodeString());
    codes.push_back(LanguageManager::getDefaultFileExtension());
  }
  std::vector<std::string> names;
  for (const std::string& c : codes) {
    const std::string name = std::string(file) + "." + c;
    names.push_back(name);
    names.push_back("language\\" + name);
  }
  return names;
}

// Entries of `size` bytes each for every string: checked against the chunk
// before anything is allocated, so that a count from a broken file cannot
// ask for more memory than the chunk could fill.
bool RoomForEntries(Iff& iff, int32_t count, uint32_t size) {
  // Three entries of 12 bytes need 36 bytes left. A negative count widens to a huge unsigned value
  // and is refused; zero passes.
  if (uint64_t(iff.charsLeft()) >= uint64_t(count) * size) return true;
  iff.error(kLoad, "At end of CHUNK. Not enough data ?", 1);
  return false;
}

}  // namespace

// Case is ignored and a null argument compares as an empty string. The code and section name come
// from INFO, so a section loaded through a fallback code matches the code its file states.
bool LanguageSection::matches(const char* file, const char* code, const char* name) const {
  return SameNoCase(fileName, file) && SameNoCase(languageCode, code) &&
         SameNoCase(sectionName, name);
}

bool LanguageSection::load(const char* file, const char* code, const char* name, bool exact) {
  (void)name;   // the section's name comes from its INFO chunk
  if (!file) file = "";
  std::vector<uint8_t> image;
  std::string used;
  for (const std::string& candidate : CandidateNames(file, code, exact)) {
    if (LoadLanguageFile(candidate.c_str(), &image)) {
      used = candidate;
      break;
    }
  }
  // No member has changed yet, so a failed load leaves the earlier contents in place.
  if (used.empty()) {
    KOReport::warning("LanguageSection::load: cannot load from file '%s'.\n", file);
    return false;
  }
  // The name as asked for, not the candidate that opened, since matches() compares against it.
  fileName = file;

  Iff iff(image.data(), image.size());
  iff.setFileName(used.c_str());
  iff.enterForm(kData);
  iff.enterForm(kLang);
  loadInfo(iff);

  bool seen[7] = {};
  const IffTag tags[7] = {kText, kColr, kFont, kPosn, kTime, kTkey, 0};
  WalkLanguageBlocks(iff, kLoad, [&](IffTag tag) {
    // POSN stops the search at 3; an unknown tag runs on to the closing zero at 6 and is refused.
    int which = 0;
    while (tags[which] && tags[which] != tag) ++which;
    // A repeated chunk would replace what the first one gave; it is
    // treated as unexpected instead.
    if (!tags[which] || seen[which]) return false;
    seen[which] = true;
    iff.enterChunk(tag);
    if (tag == kText) {
      loadText(iff);
      // loadText copies the bytes without moving the read position, so the chunk is left with 0,
      // as the block walk does for chunks it skips unread.
      iff.exitChunk(tag, 0);
      return true;
    }
    if (tag == kColr) {
      std::vector<int32_t> red, green, blue;
      std::vector<int32_t>* arrays[] = {&red, &green, &blue};
      loadInts(iff, arrays, 3);
      // Red 1, green 2 and blue 3 pack to 0x010203. The three arrays have equal length, and stay
      // empty when loadInts refuses the chunk, which empties colours too.
      colours.resize(red.size());
      for (size_t i = 0; i < colours.size(); ++i)
        colours[i] = int32_t((uint32_t(red[i]) << 16) + (uint32_t(green[i]) << 8) + uint32_t(blue[i]));
    } else if (tag == kFont) {
      std::vector<int32_t>* arrays[] = {&fonts};
      loadInts(iff, arrays, 1);
    } else if (tag == kPosn) {
      std::vector<int32_t>* arrays[] = {&x, &y};
      loadInts(iff, arrays, 2);
    } else if (tag == kTime) {
      std::vector<int32_t>* arrays[] = {&firstFrames, &lastFrames};
      loadInts(iff, arrays, 2);
    } else {
      loadKeys(iff);
    }
    iff.exitChunk(tag, 1);
    return true;
  });

  iff.exitForm(kLang);
  iff.exitForm(kData);
  loaded = true;
  return true;
}

void LanguageSection::loadInfo(Iff& iff) {
  // The reads follow the chunk's layout, so their order must stay as it is.
  iff.enterChunk(kInfo);
  char text[kMaxInfoString];
  iff.readString(text, sizeof text);
  languageCode = text;
  charSize = iff.readInt32(0);
  info2 = iff.readInt32(0);
  iff.readString(text, sizeof text);
  sectionName = text;
  info3 = iff.readInt32(0);
  count = iff.readInt32(0);
  if (iff.charsLeft() != 0) iff.error(kLoad, "Extra data in CHUNK INFO.", 1);
  if (charSize != 1 && charSize != 2) iff.error(kLoad, "Illegal character size.", 1);
  if (count <= 0) iff.error(kLoad, "stringCount <= 0.", 1);
  iff.exitChunk(kInfo, 1);
}

void LanguageSection::loadText(Iff& iff) {
  // A short or long 2-byte text means the file is not what the code
  // expects, and is fatal; 1-byte text is taken as far as it goes.
  const int fatal = charSize == 2 ? 1 : 0;
  const size_t unit = charSize == 2 ? 2 : 1;
  const uint8_t* chunk = iff.getCurrentPosition();
  const size_t size = iff.charsLeft();
  textBytes.assign(chunk, chunk + size);
  // Holds one entry more than there are strings, as each string's end is found from the next
  // start: one-byte "Hi", "Yo" with their terminators give 0, 3, 6.
  textStarts.assign(1, 0);
  strings.clear();
  // Only the terminators are looked for here; the texts are made on use.
  size_t at = 0;
  bool complete = true;
  // Scanning goes by whole units, so in two-byte text only a pair of zero bytes ends a string.
  for (int32_t i = 0; i < count; ++i) {
    size_t end = at;
    while (end + unit <= size && (textBytes[end] != 0 || (unit == 2 && textBytes[end + 1] != 0))) end += unit;
    // A last string without its whole terminator gets no further start entry and is dropped.
    if (end + unit > size) {
      complete = false;
      break;
    }
    at = end + unit;
    textStarts.push_back(uint32_t(at));
  }
  // May be fewer than count. The pointers stay null until text() fills them.
  strings.resize(textStarts.size() - 1);
  if (!complete) {
    iff.error(kLoadText, "NOT ENOUGH DATA! Check string count.", fatal);
  } else if (at != size) {
    iff.error(kLoadText, "TOO MUCH DATA! Check string count.", fatal);
  }
}

UniString* LanguageSection::text(size_t index) {
  // Checked against strings rather than count, because a short chunk can leave fewer.
  if (index >= strings.size()) return nullptr;
  std::unique_ptr<UniString>& made = strings[index];
  if (!made) {
    const size_t unit = charSize == 2 ? 2 : 1;
    // The end leaves out the terminator: starts 0 and 3 in one-byte text give bytes 0 and 1.
    const size_t from = textStarts[index], to = textStarts[index + 1] - unit;
    std::u16string units;
    units.reserve((to - from) / unit);
    // Two-byte units are stored low byte first, so 41 00 in hex becomes 0x0041.
    for (size_t i = from; i < to; i += unit)
      units.push_back(unit == 2 ? char16_t(textBytes[i] | (textBytes[i + 1] << 8)) : char16_t(textBytes[i]));
    made = std::make_unique<UniString>(units.c_str());
  }
  return made.get();
}

void LanguageSection::loadInts(Iff& iff, std::vector<int32_t>* const* arrays, int fields) {
  // A refused chunk leaves the target arrays as they were.
  if (!RoomForEntries(iff, count, uint32_t(4 * fields))) return;
  for (int f = 0; f < fields; ++f) arrays[f]->assign(size_t(count), 0);
  // Values are stored entry by entry, so two fields arrive as x0, y0, x1, y1.
  for (int32_t i = 0; i < count; ++i)
    for (int f = 0; f < fields; ++f) (*arrays[f])[size_t(i)] = iff.readInt32(0);
}

void LanguageSection::loadKeys(Iff& iff) {
  // Eight bytes is the least a list takes, its string index and key count; the keys are checked
  // list by list below.
  if (!RoomForEntries(iff, count, 8)) return;
  // An early return leaves the remaining lists without keys, so they match no number.
  keyLists.assign(size_t(count), KeyList{});
  for (KeyList& list : keyLists) {
    list.stringIndex = iff.readInt32(0);
    const int32_t keyCount = iff.readInt32(0);
    // Tested before the resize, so a bad count never sizes the list.
    if (keyCount < 0 || keyCount > kMaxKeys) {
      char text[96];
      snprintf(text, sizeof text, "key count %d out of range (0-%d).", int(keyCount), int(kMaxKeys));
      iff.error(kLoad, text, 1);
      return;
    }
    if (!RoomForEntries(iff, keyCount, 4)) return;
    list.keys.resize(size_t(keyCount));
    for (int32_t& key : list.keys) key = iff.readInt32(0);
  }
}

UniString* LanguageSection::getStr(int32_t number, bool quiet) {
  // Here number is a key: several keys may lead to one string, and the first usable list holding
  // it decides. A miss does not fall back to indexing.
  if (!keyLists.empty()) {
    for (const KeyList& list : keyLists) {
      // An index outside the section names no string: no match.
      if (list.stringIndex < 0 || list.stringIndex >= count) continue;
      for (int32_t key : list.keys) {
        if (key != number) continue;
        return text(size_t(list.stringIndex));
      }
    }
    if (!quiet) KOReport::error("LanguageSection::getStr:string number (%d) is NULL !\n", number);
    return nullptr;
  }
  // Without key lists number is a zero-based index, so a count of 5 admits 0 to 4.
  if (number < 0 || number >= count) {
    if (!quiet) {
      KOReport::error(
          "FILE:%s, Function:LanguageSection::getStr: given string number (%d) out of range (0-%d)\n",
          kSourceName, number, count - 1);
      KOReport::error("FILE:%s, Function:LanguageSection::getStr: string number (%d) is NULL !\n",
                      kSourceName, number);
      KOReport::error("LanguageSection::getStr:string number (%d) is NULL !\n", number);
    }
    return nullptr;
  }
  UniString* found = text(size_t(number));
  // A number within count still finds nothing when the text chunk held fewer complete strings.
  if (!found && !quiet) {
    KOReport::error("FILE:%s, Function:LanguageSection::getStr: string number (%d) is NULL !\n",
                    kSourceName, number);
    KOReport::error("LanguageSection::getStr:string number (%d) is NULL !\n", number);
  }
  return found;
}

UniString* LanguageSection::getStrForFrame(int32_t frame, int32_t* index) {
  if (index) *index = -1;
  if (firstFrames.empty()) {
    KOReport::error(
        "FILE:%s, Function:LanguageSection::getStrForFrame: no frame timing information\n",
        kSourceName);
    return nullptr;
  }
  for (size_t i = 0; i < firstFrames.size(); ++i) {
    // Both ends are included and the first match wins: with ranges 0-10 and 10-20, frame 10 gives
    // entry 0.
    if (firstFrames[i] <= frame && frame <= lastFrames[i]) {
      // Set even when text() then returns null for that entry.
      if (index) *index = int32_t(i);
      return text(i);
    }
  }
  return nullptr;
}
