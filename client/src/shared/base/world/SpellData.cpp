/*
 * Fills the spell table with its texts at start-up. ReadSpellData cuts the data file into checked
 * lines, and LoadSpellStrings joins each spell's words and reagents with its localised name and
 * stores them through SetSpellStrings. The spell table must already be built, because the loop
 * runs over its entries and does nothing when it is empty.
 */
#include "world/SpellData.h"

#include <cerrno>
#include <cstdlib>

#include "app/KOReport.h"
#include "app/UniString.h"
#include "data/DataServices.h"
#include "data/LanguageManager.h"
#include "platform/platform.h"
#include "world/Spells.h"

namespace {

// The name in the table's 8-bit form: units above 0xFF become '?'.
std::string NarrowName(int32_t stringNumber) {
  UniString text;
  GetClilocString(text, stringNumber, 1);
  std::string out;
  // Units from 0x80 to 0xFF keep their value as one byte; a character made of two surrogate units
  // gives two '?'.
  for (const char16_t* c = text.c_str(); c && *c; ++c) out += *c < 0x100 ? char(*c) : '?';
  return out;
}

// A zero byte inside the text would cut it short for readers that get it as a C string, so such a
// text is refused.
bool FitsText(const std::string& s) {
  if (s.size() > kMaxSpellText) return false;
  for (char c : s)
    if (c == '\0') return false;
  return true;
}

void Report(const char* file, int line, const char* what, const std::string& text) {
  KOReport::warning("LoadSpellStrings: '%s' line %d: %s; found '%s'.\n", file, line, what, text.c_str());
}

}  // namespace

std::vector<SpellDataLine> ReadSpellData(const uint8_t* bytes, size_t size, const char* fileName) {
  std::vector<SpellDataLine> out;
  const std::string text(reinterpret_cast<const char*>(bytes), bytes ? size : 0);
  size_t at = 0;
  // The number is advanced in the loop header, so blank and skipped lines count too and reports
  // match the file.
  for (int lineNumber = 1; at < text.size(); ++lineNumber) {
    const size_t nl = text.find('\n', at);
    std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
    at = nl == std::string::npos ? text.size() : nl + 1;
    while (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const size_t tab = line.find('\t');
    const std::string number = line.substr(0, tab);
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old error would reject
    // a good number.
    errno = 0;
    const long id = std::strtol(number.c_str(), &end, 10);
    // Only the spell numbers have a name's string number.
    if (tab == std::string::npos || number.empty() || *end || errno || id < 1 || id > 0xFFFF ||
        GetSpellClilocId(int32_t(id)) == 0) {
      Report(fileName, lineNumber, "expected \"<spell number>\\t<words>[\\t<reagents>]\" of a known spell", line);
      continue;
    }
    const size_t tab2 = line.find('\t', tab + 1);
    SpellDataLine entry;
    entry.id = int32_t(id);
    entry.words = line.substr(tab + 1, tab2 == std::string::npos ? std::string::npos : tab2 - tab - 1);
    if (tab2 != std::string::npos) {
      // Everything after the second tab is the reagent list: "a,b" is stored as "a\nb", with
      // spaces around a comma kept.
      entry.reagents = line.substr(tab2 + 1);
      for (char& c : entry.reagents)
        if (c == ',') c = '\n';
    }
    if (!FitsText(entry.words) || !FitsText(entry.reagents)) {
      Report(fileName, lineNumber, "words and reagents are texts of at most 255 bytes", line);
      continue;
    }
    out.push_back(std::move(entry));
  }
  return out;
}

void LoadSpellStrings() {
  std::vector<SpellDataLine> lines;
  const std::string path = DataServicesSlot::Get().FindFile(kSpellDataFileName);
  std::vector<uint8_t> bytes;
  if (!path.empty() && plat::ReadWholeFile(path, &bytes))
    lines = ReadSpellData(bytes.data(), bytes.size(), path.c_str());
  else
    KOReport::warning("LoadSpellStrings: cannot open file '%s'; the spells have no words or reagents.\n",
                      kSpellDataFileName);
  for (int32_t n = 0; n < GetSpellCount(); ++n) {
    const int32_t id = GetSpellIdByIndex(n);
    SpellInfo info;
    info.name = NarrowName(GetSpellClilocId(id));
    // There is no early exit, so of several lines for one spell the last one wins.
    for (const SpellDataLine& line : lines)
      if (line.id == id) {
        info.words = line.words;
        info.reagents = line.reagents;
      }
    SetSpellStrings(id, info);
  }
}
