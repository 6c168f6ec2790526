// The character-name rules: letters and single separators only, no title
// prefix, and no reserved word standing as a whole word.
//
// Most reserved words are written here; the rest (initials and the two lists
// of offensive words) come from the data table "namerule.dat" in the
// installation folder, a text file of lines "<list> <word>" with list 0 for
// titles, 1 for staff words and 2 and 3 for the offensive words.
#include <strings.h>

#include <iterator>

#include "app/App.h"
#include "app/KOReport.h"
#include "app/WideText.h"
#include "data/DataServices.h"
#include "platform/platform.h"

namespace {

enum ReservedList { kListTitles, kListStaff, kListOffensiveA, kListOffensiveB, kReservedLists };

// The size of each list, the written words included.
constexpr size_t kListSizes[kReservedLists] = {32, 6, 23, 22};

constexpr const char* kTitleWords[] = {
    "Neophyte", "Novice", "Apprentice", "Journeyman", "Expert", "Adept", "Master", "Grandmaster",
    "Alchemist", "Archer", "Assassin", "Bard", "Beggar", "Bowyer", "Carpenter", "Chef",
    "Fisherman", "Healer", "Mage", "Medium", "Merchant", "Ranger", "Rogue", "Scholar",
    "Smith", "Tailor", "Tinker", "Warrior", "Aldric", "Greymarch", "Greymarche"};
constexpr const char* kStaffWords[] = {"Corvid", "invulnerable", "squelched", "frozen", "gamemaster"};
constexpr const char* kTitlePrefixes[] = {"Lord", "Lady", "GM", "Counselor", "Seer"};

// The pattern limit of the substring search.
constexpr size_t kMaxWordLength = 100;

bool IsAsciiLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The word's first occurrence, ignoring case, stands alone: start or a
// separator before it, end or a separator after it.
bool HoldsWholeWord(const char* name, const std::string& word) {
  int at = AnsiFindNoCase(word.c_str(), name);
  if (at < 0) return false;
  size_t end = size_t(at) + word.size();
  bool startOk = at == 0 || IsNameSeparatorChar((unsigned char)name[at - 1]);
  bool endOk = name[end] == 0 || IsNameSeparatorChar((unsigned char)name[end]);
  return startOk && endOk;
}

bool HoldsReservedWord(const char* name) {
  for (const char* w : kTitleWords)
    if (HoldsWholeWord(name, w)) return true;
  for (const char* w : kStaffWords)
    if (HoldsWholeWord(name, w)) return true;
  for (const auto& list : g_App.reservedWords)
    for (const std::string& w : list)
      if (HoldsWholeWord(name, w)) return true;
  return false;
}

size_t WrittenWords(int list) {
  if (list == kListTitles) return std::size(kTitleWords);
  if (list == kListStaff) return std::size(kStaffWords);
  return 0;
}

}  // namespace

bool IsNameSeparatorChar(int c) { return c == ' ' || c == '-' || c == '.' || c == '\''; }

bool IsInvalidNameChar(int c) { return !IsAsciiLetter(c) && !IsNameSeparatorChar(c); }

int CApp::IsAcceptableName(const char* name) {
  if (!name || !IsAsciiLetter((unsigned char)name[0])) return 1;
  for (const char* p = name; *p; ++p) {
    if (IsInvalidNameChar((unsigned char)*p)) return 1;
    if (IsNameSeparatorChar((unsigned char)p[0]) && IsNameSeparatorChar((unsigned char)p[1])) return 1;
  }
  for (const char* prefix : kTitlePrefixes)
    if (strncasecmp(name, prefix, strlen(prefix)) == 0) return 1;
  return HoldsReservedWord(name) ? 1 : 0;
}

void CApp::LoadNameRules() {
  for (auto& list : g_App.reservedWords) list.clear();
  std::string path = DataServicesSlot::Get().FindFile("namerule.dat");
  std::vector<uint8_t> bytes;
  if (path.empty() || !plat::ReadWholeFile(path, &bytes)) {
    KOReport::warning("CApp::LoadNameRules: cannot open file 'namerule.dat'; only the built-in reserved words apply.\n");
    return;
  }
  std::string text(bytes.begin(), bytes.end());
  size_t at = 0;
  for (int lineNumber = 1; at < text.size(); ++lineNumber) {
    size_t nl = text.find('\n', at);
    std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
    at = nl == std::string::npos ? text.size() : nl + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty()) continue;
    size_t space = line.find(' ');
    int list = space == 1 ? line[0] - '0' : -1;
    std::string word = space == std::string::npos ? std::string() : line.substr(space + 1);
    // A word holding a zero byte would be searched for only up to the zero
    // while its end is taken from its full size, past the end of the name.
    bool holdsZero = word.find('\0') != std::string::npos;
    if (list < 0 || list >= kReservedLists || word.empty() || word.size() > kMaxWordLength || holdsZero) {
      KOReport::warning("CApp::LoadNameRules: '%s' line %d: expected \"<list 0-3> <word of 1-%zu characters>\", "
                        "found '%s'.\n", path.c_str(), lineNumber, kMaxWordLength, line.c_str());
      continue;
    }
    if (WrittenWords(list) + g_App.reservedWords[list].size() >= kListSizes[list]) {
      KOReport::warning("CApp::LoadNameRules: '%s' line %d: list %d is full (%zu words); '%s' ignored.\n",
                        path.c_str(), lineNumber, list, kListSizes[list], word.c_str());
      continue;
    }
    g_App.reservedWords[list].push_back(word);
  }
}
