// Data-kit writers for the language files: the language list
// "langcode.iff", the string tables "cliloc.<code>" and the language
// section files "<section>.<code>", in the layouts the client reads, and one
// call that writes a whole language folder into an installation.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// langcode.iff: FORM DATA / FORM LANG / FORM WIN3 / CHUNK CODE...
struct LanguageCodeEntry {
  std::string code;   // "enu"
  int32_t id = 0;
  std::string name, country;
};
std::vector<uint8_t> BuildLangCodeFile(const std::vector<LanguageCodeEntry>& entries);

// A string table: string number to UTF-8 text. Records come out in number
// order after the 6-byte header.
using ClilocEntries = std::map<int32_t, std::string>;
std::vector<uint8_t> BuildClilocFile(const ClilocEntries& entries);

// The UTF-16 form of a UTF-8 text, as the kit writes its texts into
// sections: characters past the basic plane become surrogate pairs; a byte
// that starts no whole sequence stands for itself (Latin-1).
std::u16string Utf16FromUtf8(const std::string& utf8);

// A language section; every optional array is written as its chunk when it
// is not empty and must then hold one entry per text.
struct LanguageSectionData {
  std::string code;   // "enu"
  std::string name;   // section name in INFO
  int32_t charSize = 2;
  int32_t info2 = 0, info3 = 0;
  // Written 8-bit (each unit's low byte) when charSize is 1.
  std::vector<std::u16string> texts;
  struct Colour {
    int32_t red, green, blue;
  };
  std::vector<Colour> colours;
  std::vector<int32_t> fonts;
  std::vector<std::pair<int32_t, int32_t>> positions;   // x, y
  std::vector<std::pair<int32_t, int32_t>> frames;      // first, last
  struct Keys {
    int32_t stringIndex;
    std::vector<int32_t> keys;
  };
  std::vector<Keys> keys;
};
// Empty when an optional array's size differs from the number of texts.
std::vector<uint8_t> BuildLanguageSection(const LanguageSectionData& section);

// Writes into installFolder: "language/langcode.iff", "cliloc.enu",
// "cliloc.deu" and, in "language/", the sections intro, gt_0000, gt_1010,
// gt_2000, gt_2310, gt_2400, gt_4000, gt_5000, gt_5400, tooltips, chat and
// optnkovl in English (.enu) and German (.deu). False with *error set when
// a file cannot be written.
bool WriteLanguageFolder(const std::string& installFolder, std::string* error);

// The contents WriteLanguageFolder writes, for tests and other kit users.
std::vector<LanguageCodeEntry> KitLanguageCodes();
ClilocEntries KitClilocTable(const std::string& code);
std::vector<LanguageSectionData> KitLanguageSections(const std::string& code);
