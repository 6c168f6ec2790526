/*
 * Turns the text of "prof.txt" into a program-wide vector of records and answers lookups on it.
 * LoadProfessions reads the whole file into memory, ParseProfessions cuts it into lines and tracks
 * the open block, and ReadKey fills the current record from a line's tokens. LinkProfessionParents
 * is a separate step that needs the filled list. Parent links and lookup results are plain
 * pointers into that vector, so its storage must stay put while they are in use.
 */
#include "login/ProfessionFile.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "app/KOReport.h"
#include "data/FileManager.h"

namespace {

// A skill's position here is its number: "Alchemy" is 0 and "Swordsmanship" is 40. Records store
// that number and ProfessionSkillName maps it back, so reordering entries changes which skill a
// profession gets.
constexpr const char* kSkillNames[kProfessionSkillCount] = {
    "Alchemy",      "Anatomy",       "AnimalLore",     "ItemID",          "ArmsLore",
    "Parrying",     "Begging",       "Blacksmith",     "Bowcraft",        "Peacemaking",
    "Camping",      "Carpentry",     "Cartography",    "Cooking",         "DetectHidden",
    "Enticement",   "EvaluateIntelligence", "Healing", "Fishing",         "ForensicEvaluation",
    "Herding",      "Hiding",        "Provocation",    "Inscription",     "Lockpicking",
    "Magery",       "ResistingSpells", "Tactics",      "Snooping",        "Musicianship",
    "Poisoning",    "Archery",       "SpiritSpeak",    "Stealing",        "Tailoring",
    "AnimalTaming", "TasteIdentification", "Tinkering", "Tracking",       "Veterinary",
    "Swordsmanship", "MaceFighting", "Fencing",        "Wrestling",       "Lumberjacking",
    "Mining",       "Meditation",    "Stealth",        "Disarm",          "Necromancy",
    "Focus",        "Chivalry"};

// The reader takes a line as a 255-byte buffer would: at most 254
// characters, a longer line continuing as the next one.
constexpr size_t kMaxLine = 254;

constexpr const char* kKeySeparators = " \t\r\n";
constexpr const char* kQuotedSeparators = " \t\r\n\"";
// The dot ends a token too, so "Skill Magery 45.5" is read as 45 and the rest of the line is
// ignored.
constexpr const char* kListSeparators = " ,.\t\r\n\"";

std::vector<ProfessionRecord> g_professions;

// Tokens of a line taken left to right, each call with its own separators:
// leading separators are skipped, the token runs to the next separator and
// that one separator is consumed.
class LineTokens {
 public:
  explicit LineTokens(std::string line) : line_(std::move(line)) {}
  // Fails without touching *token once nothing but separators is left. strchr also matches the
  // terminating NUL of the separator string, hence the extra test for a non-NUL character while
  // skipping.
  bool Next(const char* separators, std::string* token) {
    while (pos_ < line_.size() && std::strchr(separators, line_[pos_]) && line_[pos_]) ++pos_;
    if (pos_ >= line_.size()) return false;
    const size_t start = pos_;
    while (pos_ < line_.size() && !std::strchr(separators, line_[pos_])) ++pos_;
    *token = line_.substr(start, pos_ - start);
    if (pos_ < line_.size()) ++pos_;
    return true;
  }

 private:
  std::string line_;
  size_t pos_ = 0;
};

// The leading decimal digits, as the C conversion reads them; far too large
// a number is held at the int range instead of overflowing.
int32_t LeadingNumber(const std::string& token) {
  // Text without leading digits gives 0, and 99999999999 gives 2147483647.
  const long long v = std::strtoll(token.c_str(), nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return int32_t(v);
}

// Record names and child entries go through the same cut, so a child still matches a name longer
// than 127 characters.
std::string Cut(const std::string& text) { return text.substr(0, ProfessionRecord::kMaxName); }

bool Same(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Fills one field from the tokens after the key. Keys are compared ignoring case, an unknown key
// is passed over, and a key without a value leaves its field as it was.
void ReadKey(ProfessionRecord& record, LineTokens& tokens, const std::string& key) {
  std::string value;
  if (Same(key, "Name")) {
    if (tokens.Next(kQuotedSeparators, &value)) record.name = Cut(value);
  } else if (Same(key, "TrueName")) {
    if (tokens.Next("\"", &value)) record.trueName = Cut(value);
  } else if (Same(key, "Desc")) {
    if (tokens.Next(kQuotedSeparators, &value)) record.number = LeadingNumber(value);
  } else if (Same(key, "NameId")) {
    if (tokens.Next(kQuotedSeparators, &value)) record.nameTextNumber = LeadingNumber(value);
  } else if (Same(key, "DescId")) {
    if (tokens.Next(kQuotedSeparators, &value)) record.descriptionTextNumber = LeadingNumber(value);
  } else if (Same(key, "Gump")) {
    if (tokens.Next(kKeySeparators, &value)) record.buttonArt = LeadingNumber(value);
  } else if (Same(key, "TopLevel")) {
    // A value other than "true" changes nothing, so the field keeps its default of 0.
    if (tokens.Next(kQuotedSeparators, &value) && Same(value, "true")) record.topLevel = 1;
  } else if (Same(key, "Type")) {
    if (tokens.Next(kKeySeparators, &value)) record.category = Same(value, "Category") ? 1 : 0;
  } else if (Same(key, "Children")) {
    while (tokens.Next(kListSeparators, &value)) record.children.push_back(Cut(value));
  } else if (Same(key, "Skill")) {
    std::string amount;
    // Both the name and the amount are needed; a line with one of them adds no entry.
    if (!tokens.Next(kListSeparators, &value) || !tokens.Next(kListSeparators, &amount)) return;
    const int index = SkillIndexFromName(value.c_str());
    // An unknown skill still takes a place in the list. Dropping it would move the later skills up
    // a slot, and the slots are used by position.
    record.skills.push_back({index < 0 ? kUnknownSkillIndex : uint16_t(index), uint16_t(LeadingNumber(amount))});
  } else if (Same(key, "Stat")) {
    std::string amount;
    if (!tokens.Next(kListSeparators, &value) || !tokens.Next(kListSeparators, &amount)) return;
    const uint16_t v = uint16_t(LeadingNumber(amount));
    if (Same(value, "Str")) record.strength = v;
    else if (Same(value, "Dex")) record.dexterity = v;
    else if (Same(value, "Int")) record.intelligence = v;
  }
}

}  // namespace

int SkillIndexFromName(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < kProfessionSkillCount; ++i)
    if (strcasecmp(name, kSkillNames[i]) == 0) return i;
  return -1;
}

const char* ProfessionSkillName(int index) {
  return index >= 0 && index < kProfessionSkillCount ? kSkillNames[index] : nullptr;
}

std::vector<ProfessionRecord> ParseProfessions(const char* text, size_t size, const char* source) {
  std::vector<ProfessionRecord> out;
  // One record is reused for successive blocks and copied out at its End line.
  ProfessionRecord current;
  bool open = false;
  int lineNumber = 0, openedAt = 0;
  size_t pos = 0;
  while (text && pos < size) {
    // The limit counts the newline: 253 characters and their newline fit in one piece, while after
    // 254 characters the newline is left to form a piece of its own. Line numbers in reports count
    // pieces, so a 300-character line advances them by two.
    size_t end = pos;
    while (end < size && end - pos < kMaxLine && text[end] != '\n') ++end;
    if (end < size && text[end] == '\n' && end - pos < kMaxLine) ++end;
    std::string line(text + pos, end - pos);
    pos = end;
    ++lineNumber;
    // A NUL ends the line's text as it would a C string.
    line = line.substr(0, std::strlen(line.c_str()));
    // Tested before "End", so a line holding both words opens a block. The match is
    // case-sensitive, unlike that of the keys.
    if (line.find("Begin") != std::string::npos) {
      if (open)
        KOReport::error("%s: line %d: the block begun at line %d has no End; it is skipped\n", source, lineNumber,
                        openedAt);
      // Starting from a fresh record keeps the values of an earlier or abandoned block out of this
      // one.
      current = ProfessionRecord();
      open = true;
      openedAt = lineNumber;
    } else if (line.find("End") != std::string::npos) {
      if (!open)
        KOReport::error("%s: line %d: End without a Begin; skipped\n", source, lineNumber);
      else if (current.name.empty())
        KOReport::error("%s: line %d: the block begun at line %d has no Name; it is skipped\n", source, lineNumber,
                        openedAt);
      else
        out.push_back(current);
      open = false;
    } else if (open) {
      // Lines outside a block are passed over silently, and a blank line yields no key.
      LineTokens tokens(line);
      std::string key;
      if (tokens.Next(kKeySeparators, &key)) ReadKey(current, tokens, key);
    }
  }
  if (open) KOReport::error("%s: the block begun at line %d has no End; it is skipped\n", source, openedAt);
  return out;
}

void LoadProfessions() {
  // A filled list is kept, which also keeps pointers into it valid. After a failed open or a file
  // without usable blocks the list is still empty, so the next call tries again.
  if (!g_professions.empty()) return;
  KOFile* file = FileManager::open("prof.txt", "r");
  if (!file) {
    KOReport::error("File:%s, Function:CApp::readConfig: cannot open file ''.\n", "ProfessionGump");
    return;
  }
  std::string text;
  char buffer[4096];
  size_t n = 0;
  while ((n = FileManager::read(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  FileManager::close(file);
  g_professions = ParseProfessions(text.data(), text.size(), "prof.txt");
}

const std::vector<ProfessionRecord>& Professions() { return g_professions; }

const ProfessionRecord* FindProfessionByName(const std::string& name) {
  for (const ProfessionRecord& r : g_professions)
    if (strcasecmp(r.name.c_str(), name.c_str()) == 0) return &r;
  return nullptr;
}

// Call after loading. Running it again gives the same links. When two categories name the same
// child, the later one in the file becomes its parent.
void LinkProfessionParents() {
  for (const ProfessionRecord& record : g_professions)
    for (const std::string& child : record.children)
      for (ProfessionRecord& r : g_professions)
        if (strcasecmp(r.name.c_str(), child.c_str()) == 0) {
          r.parent = &record;
          break;
        }
}

const ProfessionRecord* FindProfessionByNumber(int32_t number) {
  for (const ProfessionRecord& r : g_professions)
    if (r.number == number) return &r;
  return nullptr;
}

// Record pointers obtained earlier, parent links included, are invalid after this.
void ResetProfessionsForTests() { g_professions.clear(); }
