// A language section: a numbered list of texts for one purpose in one
// language (the intro's subtitles, the gump texts, the chat, the options
// layout), with optional per-text colours, fonts, positions, display frames
// and lookup keys. Each section and language is one IFF file, "<file>.<code>",
// in the current folder or in "language\":
//
//   FORM "DATA"
//     FORM "LANG"
//       CHUNK "INFO"  code (string < 512), character size (1 or 2), int,
//                     section name (string < 512), int, string count n >= 1
//       then, each at most once and in any order (n entries each):
//       CHUNK "TEXT"  n strings, 8-bit or UTF-16LE, NUL-terminated
//       CHUNK "COLR"  n x {red, green, blue}
//       CHUNK "FONT"  n x font number
//       CHUNK "POSN"  n x {x, y}
//       CHUNK "TIME"  n x {first frame, last frame}
//       CHUNK "TKEY"  n x {string index, key count k <= 1000, k keys}
//
// Integers are 32-bit little-endian, strings NUL-terminated. A section is
// known by (file, language code, section name), compared without regard to
// case; code and name come from the INFO chunk, not from the request.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/UniString.h"

class Iff;

class LanguageSection {
 public:
  static constexpr int kMaxInfoString = 512;   // buffer, terminator included
  static constexpr int32_t kMaxKeys = 1000;

  struct KeyList {
    int32_t stringIndex = 0;
    std::vector<int32_t> keys;
  };

  // Tries file.code and "language\" + file.code, then (unless exact) the
  // same with the user's code and with the default code. True when loaded.
  bool load(const char* file, const char* code, const char* name, bool exact);

  // String `number`: through the key lists when the section has them, else
  // by index. Null when there is none; reported unless quiet.
  UniString* getStr(int32_t number, bool quiet);
  // The first string whose frame range holds frame (both ends included),
  // with its index; null and -1 when none or without timing.
  UniString* getStrForFrame(int32_t frame, int32_t* index);
  int32_t getCount() const { return count; }
  // The strings the TEXT chunk held whole, and string `index` of them (null
  // past them). A string's text is made when it is first asked for: the start
  // loads some ten sections of which it shows few strings.
  size_t textCount() const { return strings.size(); }
  UniString* text(size_t index);

  // True when the section is (file, code, name), case-insensitively.
  bool matches(const char* file, const char* code, const char* name) const;

  bool loaded = false;
  std::string fileName;
  std::string languageCode;
  std::string sectionName;
  int32_t charSize = 0;
  int32_t info2 = 0;   // the second and third INFO integers, kept as read
  int32_t info3 = 0;
  int32_t count = 0;
  // Each of these is empty, or holds count entries, as its chunk was
  // absent or present.
  std::vector<int32_t> firstFrames, lastFrames;
  std::vector<int32_t> x, y;
  std::vector<int32_t> colours;   // (red << 16) + (green << 8) + blue
  std::vector<int32_t> fonts;
  std::vector<KeyList> keyLists;

 private:
  // One entry per string, made on first use (see text); shorter than count
  // only when a 1-byte TEXT chunk ended early or was absent.
  std::vector<std::unique_ptr<UniString>> strings;
  // The TEXT chunk's bytes and where each whole string starts in them, with
  // the end of the last one after: string i's units lie between entries i
  // and i + 1, its terminator last.
  std::vector<uint8_t> textBytes;
  std::vector<uint32_t> textStarts;

  void loadInfo(Iff& iff);
  void loadText(Iff& iff);
  // COLR, FONT, POSN and TIME: `fields` integers per string into the arrays.
  void loadInts(Iff& iff, std::vector<int32_t>* const* arrays, int fields);
  void loadKeys(Iff& iff);
};
