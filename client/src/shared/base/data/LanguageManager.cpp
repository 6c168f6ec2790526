// The language start-up runs once, after the main window exists: the known
// languages, the user's language, the merged string table, the standard
// sections and the skill names. Everything is read at start-up and kept, so
// a lookup is one map search and one UTF-8 conversion, with no file access.
#include "data/LanguageManager.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <set>
#include <string_view>

#include "LanguageFiles.h"
#include "LanguageIff.h"
#include "LanguageSection.h"
#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/WideText.h"
#include "data/LanguageTranslationServer.h"
#include "options/SkillNames.h"
#include "platform/platform.h"
#include "src/ByteReader.h"
#include "src/IffReader.h"

namespace {

constexpr IffTag kData = IffTagOf("DATA");
constexpr IffTag kLang = IffTagOf("LANG");
constexpr IffTag kWin3 = IffTagOf("WIN3");
constexpr IffTag kCode = IffTagOf("CODE");

// Numbers a text may embed, as a token or as an argument.
constexpr int32_t kFirstEmbedded = 500000;
constexpr int32_t kLastEmbedded = 1999999;

// The UTF-16 form of a looked-up text, before it is copied to the caller.
constexpr int kLookupUnits = 8192;

// The sections every player needs soon after start-up.
constexpr const char* kPreloadedSections[] = {"intro",   "gt_0000", "gt_1010", "gt_2000",
                                              "gt_2310", "gt_2400", "gt_5000", "gt_5400",
                                              "chat",    "optnkovl"};

// Lives for the program; shutdown releases the languages and sections.
struct LanguageState {
  bool started = false;
  std::vector<std::unique_ptr<LanguageCode>> nodes;   // owns what the list links
  LanguageCode* head = nullptr;
  LanguageCode* defaultNode = nullptr;
  char userCode[4] = {};
  // The language the player chose (the configuration's), empty while the
  // system's locale decides.
  char configuredCode[4] = {};
  std::optional<std::string> localeForTests;
  MegaCliloc table;
  // Newest first, so a reloaded section is found before an older copy.
  std::vector<std::unique_ptr<LanguageSection>> sections;
  // The numbers a player was shown for lack of their text, each reported
  // once.
  std::set<int32_t> missingShown;
};

LanguageState g;

// The first three characters of a code (fewer when it is shorter).
void CopyCode(char* dst, const char* src) {
  int i = 0;
  for (; src && i < 3 && src[i]; ++i) dst[i] = src[i];
  for (; i < 4; ++i) dst[i] = 0;
}

LanguageCode* FindNode(const char* code) {
  if (!code) return nullptr;
  for (LanguageCode* n = g.head; n; n = n->next)
    if (strcasecmp(n->code, code) == 0) return n;
  return nullptr;
}

void LogUserCode() {
  KOReport::message("LanguageManager::setUserLanguageCodeString: userLanguageCodeString='%s'.\n",
                    g.userCode);
}

LanguageCode* AddNode(const char* code, uint8_t id, const char* name, const char* country) {
  auto node = std::make_unique<LanguageCode>();
  CopyCode(node->code, code);
  for (char& c : node->code) c = char(tolower(uint8_t(c)));
  node->id = id == uint8_t('?') ? 0 : id;
  node->name = name;
  node->country = country;
  node->next = g.head;
  g.head = node.get();
  g.nodes.push_back(std::move(node));
  return g.head;
}

// One CODE chunk, entered: code, id, name and country.
void ReadCodeChunk(Iff& iff, const char* fileName) {
  ByteReader in(iff.getCurrentPosition(), iff.charsLeft());
  const std::string code = in.ReadCString(LanguageManager::kMaxCodeChunk);
  const uint32_t id = in.ReadU32LE();
  const std::string name = in.ReadCString(LanguageManager::kMaxCodeChunk);
  const std::string country = in.ReadCString(LanguageManager::kMaxCodeChunk);
  if (in.failed()) {
    KOReport::warning(
        "LanguageManager::loadLanguageCodes: file '%s': CHUNK CODE of %u bytes does not hold a "
        "code, an id, a name and a country, each text ending in a zero byte. Ignored.\n",
        fileName, unsigned(iff.lastChunkSize()));
    return;
  }
  AddNode(code.c_str(), uint8_t(id & 0xFF), name.c_str(), country.c_str());
}

// The POSIX locale as the system's language profile would give it.
std::string ProfileLanguage() {
  const std::string locale = g.localeForTests ? *g.localeForTests : plat::MessagesLocale();
  return LanguageFromLocale(locale.c_str());
}

// Three-letter abbreviations of the system's language names, by language
// and territory; an empty territory is the language's usual form, the one a
// regional form falls back to when the installation lacks it.
struct LocaleRow {
  const char* language;
  const char* territory;
  const char* code;
};
constexpr LocaleRow kRows[] = {
    {"en", "US", "enu"}, {"en", "GB", "eng"}, {"en", "AU", "ena"}, {"en", "CA", "enc"},
    {"en", "NZ", "enz"}, {"en", "IE", "eni"}, {"en", "ZA", "ens"}, {"en", "", "enu"},
    {"de", "CH", "des"}, {"de", "AT", "dea"}, {"de", "LU", "del"}, {"de", "LI", "dec"},
    {"de", "", "deu"},   {"fr", "BE", "frb"}, {"fr", "CA", "frc"}, {"fr", "CH", "frs"},
    {"fr", "LU", "frl"}, {"fr", "", "fra"},   {"es", "MX", "esm"}, {"es", "", "esn"},
    {"it", "CH", "its"}, {"it", "", "ita"},   {"pt", "BR", "ptb"}, {"pt", "", "ptg"},
    {"ja", "", "jpn"},   {"ko", "", "kor"},   {"zh", "TW", "cht"}, {"zh", "HK", "zhh"},
    {"zh", "MO", "zhm"}, {"zh", "SG", "zhi"}, {"zh", "", "chs"},   {"ru", "", "rus"},
    {"pl", "", "plk"},   {"nl", "BE", "nlb"}, {"nl", "", "nld"},   {"sv", "FI", "svf"},
    {"sv", "", "sve"},   {"nb", "", "nor"},   {"no", "", "nor"},   {"nn", "", "non"},
    {"da", "", "dan"},   {"fi", "", "fin"},   {"cs", "", "csy"},   {"hu", "", "hun"},
    {"tr", "", "trk"},   {"el", "", "ell"},   {"he", "", "heb"},   {"ar", "", "ara"},
    {"th", "", "tha"},   {"uk", "", "ukr"},   {"ro", "", "rom"},   {"sk", "", "sky"},
    {"hr", "", "hrv"},   {"sl", "", "slv"},   {"bg", "", "bgr"},   {"et", "", "eti"},
    {"lv", "", "lvi"},   {"lt", "", "lth"},   {"id", "", "ind"},   {"vi", "", "vit"},
    {"ca", "", "cat"},   {"is", "", "isl"},   {"eu", "", "euq"},
};

// The base language's code of a regional one ("dea" gives "deu"), empty
// when the code is no regional form of the table.
std::string BaseLanguageCode(const char* code) {
  for (const LocaleRow& regional : kRows) {
    if (!*regional.territory || strcasecmp(regional.code, code) != 0) continue;
    for (const LocaleRow& r : kRows)
      if (!*r.territory && strcmp(r.language, regional.language) == 0) return r.code;
  }
  return {};
}

bool Embeddable(int32_t n) { return n >= kFirstEmbedded && n <= kLastEmbedded; }

}  // namespace

std::string LanguageFromLocale(const char* locale) {
  if (!locale) return {};
  std::string language, territory;
  const char* p = locale;
  while (isalpha(uint8_t(*p))) language += char(tolower(uint8_t(*p++)));
  if (*p == '_' || *p == '-') {
    ++p;
    while (isalpha(uint8_t(*p))) territory += char(toupper(uint8_t(*p++)));
  }
  // "C" and "POSIX" name no language: like a profile that gives nothing.
  if (language.empty() || language == "c" || language == "posix") return {};
  for (const LocaleRow& r : kRows)
    if (language == r.language && territory == r.territory) return r.code;
  for (const LocaleRow& r : kRows)
    if (language == r.language && !*r.territory) return r.code;
  // A language of no row is passed on as it is; no language node has it,
  // so the user is warned and reads English.
  return language.substr(0, 3);
}

void LanguageManager::startup() {
  if (g.started) return;
  g.defaultNode = AddNode(kDefaultCode, kDefaultId, "English", "United States");
  loadLanguageCodes();
  setLanguageDefaults();
  char configured[64] = {};
  if (getKOCfgDirective(kCfgUserLanguageCodeString, configured, sizeof configured)) {
    CopyCode(g.configuredCode, configured);
    CopyCode(g.userCode, configured);
    LogUserCode();
    setLanguageDefaults();
  }
  KOReport::message("LanguageManager::findSupportedLanguages.\n");
  preLoad();
  KOReport::message("LanguageManager::startup: user language set to '%s'.\n", g.userCode);
  g.started = true;
}

void LanguageManager::shutdown() {
  if (!g.started) return;
  LanguageTranslationServer::uninstall();
  g.sections.clear();
  g.head = g.defaultNode = nullptr;
  g.nodes.clear();
  // The next start settles the language afresh.
  g.userCode[0] = 0;
  g.started = false;
}

bool LanguageManager::isStarted() { return g.started; }

void LanguageManager::loadLanguageCodes() {
  std::vector<uint8_t> image;
  const char* used = "language\\langcode.iff";
  if (!LoadLanguageFile(used, &image)) {
    used = "langcode.iff";
    LoadLanguageFile(used, &image);
  }
  if (image.empty()) {
    KOReport::warning("LanguageManager::loadLanguageCodes: file 'langcode.iff'. no bytes read.\n");
    return;
  }
  KOReport::message("LanguageManager::loadLanguageCodes: loaded %d bytes from file 'langcode.iff'.\n",
                    int(image.size()));
  Iff iff(image.data(), image.size());
  iff.setFileName(used);
  iff.enterForm(kData);
  iff.enterForm(kLang);
  iff.enterForm(kWin3);
  WalkLanguageBlocks(iff, "LanguageManager::loadLanguageCodes:", [&](IffTag tag) {
    if (tag != kCode) return false;
    iff.enterChunk(kCode);
    if (iff.lastChunkSize() > kMaxCodeChunk)
      iff.error("LanguageManager::loadLanguageCodes:", "Ignoring Unusually large CHUNK CODE.", 0);
    else
      ReadCodeChunk(iff, used);
    iff.exitChunk(kCode, 0);
    return true;
  });
  iff.exitForm(kWin3);
  iff.exitForm(kLang);
  iff.exitForm(kData);
  KOReport::message("LanguageManager::loadLanguageCodes: loaded language codes.\n");
}

void LanguageManager::setLanguageDefaults() {
  KOReport::message("LanguageManager::setLanguageDefaults: start...\n");
  if (!g.userCode[0]) {
    std::string profile = ProfileLanguage();
    if (profile.empty()) {
      if (g.defaultNode) {
        profile = g.defaultNode->code;
      } else {
        KOReport::fatal(
            "LanguageManager::setLanguageDefaults: shouldn't really be here. perhaps "
            "'defaultLanguageCode' was not set?\n");
      }
    }
    CopyCode(g.userCode, profile.c_str());
    LogUserCode();
  }
  if (!FindNode(g.userCode)) {
    // A regional form the installation lacks (Austrian German) reads its
    // base language (German) before English.
    const std::string base = BaseLanguageCode(g.userCode);
    if (!base.empty() && FindNode(base.c_str())) {
      KOReport::message(
          "LanguageManager::setLanguageDefaults: language '%s' is not installed; using its base language "
          "'%s'.\n",
          g.userCode, base.c_str());
      CopyCode(g.userCode, base.c_str());
    } else {
      KOReport::warning(
          "LanguageManager::setLanguageDefaults: Your O.S. is currently running in a language not "
          "supported by the Translation Server. Text may not be translated for you.\n");
      KOReport::message("LanguageManager::setLanguageDefaults: language '%s'%s%s%s is not installed; using '%s'.\n",
                        g.userCode, base.empty() ? "" : " (nor its base language '", base.c_str(),
                        base.empty() ? "" : "')", kDefaultCode);
      CopyCode(g.userCode, kDefaultCode);
    }
    LogUserCode();
  }
  KOReport::message("LanguageManager::setLanguageDefaults: stop...\n");
}

void LanguageManager::preLoad() {
  KOReport::message("LanguageManager::preLoad.\n");
  g.table.clear();
  char name[32];
  snprintf(name, sizeof name, "%s.enu", "cliloc");
  Preload(name);
  if (strncasecmp(g.userCode, kDefaultCode, 3) != 0) {
    snprintf(name, sizeof name, "%s.%s", "cliloc", g.userCode);
    Preload(name);
  }
  KOReport::message("LanguageManager::preLoad: user language set to '%s'.\n", g.userCode);
  for (const char* section : kPreloadedSections)
    loadSection(section, g.userCode, section, false, false, false);
  UniString text;
  for (int n = 0; n < kSkillCount; ++n)
    SetSkillName(n, GetClilocString(text, kFirstSkillName + n, 0).c_str());
}

void LanguageManager::Preload(const char* fileName) {
  std::vector<uint8_t> image;
  if (!LoadLanguageFile(fileName, &image)) {
    KOReport::error("LanguageManager::Preload() Error: Couldn't open data file (%s)!", fileName);
    return;
  }
  ByteReader in(image.data(), image.size());
  in.skip(6);   // header, not interpreted
  while (in.ok() && !in.atEnd()) {
    const size_t recordStart = in.position();
    const int32_t number = in.ReadS32LE();
    in.ReadU8();   // flag, not interpreted
    const uint16_t length = in.ReadU16LE();
    const size_t left = in.remaining();
    // A record cut short by the end of the file is the end of the table; its
    // fields are not the previous record's to reuse.
    if (in.failed() || length > left) {
      KOReport::warning(
          "LanguageManager::Preload() Error: file '%s' ends inside the record at offset %zu: "
          "expected a 7-byte record head and its text, found %zu bytes. Loading stops.\n",
          fileName, recordStart, image.size() - recordStart);
      break;
    }
    uint32_t keep = length;
    if (keep > kMaxRecordBytes) {
      KOReport::warning("LanguageManager::Preload() Error: data size exceeds buffer length!");
      keep = kMaxRecordBytes;
    }
    std::string text(reinterpret_cast<const char*>(in.current()), keep);
    in.skip(length);
    g.table[number] = std::move(text);
  }
}

LanguageCode* LanguageManager::getUserLanguageCode() { return FindNode(g.userCode); }

const char* LanguageManager::getUserLanguageCodeString() { return g.userCode; }

const char* LanguageManager::getDefaultFileExtension() {
  if (!g.defaultNode)
    KOReport::fatal(
        "LanguageManager::getDefaultFileExtension: shouldn't really be here. perhaps "
        "'defaultLanguageCode' was not set?\n");
  return g.defaultNode->code;
}

const char* LanguageManager::getLanguageName() {
  if (LanguageCode* user = FindNode(g.userCode)) return user->name.c_str();
  if (g.defaultNode) return g.defaultNode->name.c_str();
  KOReport::fatal("LanguageManager::getLanguageName: cannot get language name. would be returning NULL.\n");
}

uint8_t LanguageManager::getLanguageId(const char* code) {
  if (!code) {
    LanguageCode* user = FindNode(g.userCode);
    return user ? user->id : 0;
  }
  if (LanguageCode* node = FindNode(code)) return node->id;
  return g.defaultNode ? g.defaultNode->id : kDefaultId;
}

const LanguageCode* LanguageManager::languages() { return g.head; }

const char* LanguageManager::getConfiguredLanguageCodeString() { return g.configuredCode; }

std::string LanguageManager::codeOfLanguageName(const std::u16string& name) {
  // The languages as they call themselves, which the language choice shows.
  static const struct {
    const char16_t* name;
    const char* code;
  } kOwnNames[] = {{u"English", "enu"},  {u"Deutsch", "deu"}, {u"Fran\u00E7ais", "fra"}, {u"Espa\u00F1ol", "esn"},
                   {u"Italiano", "ita"}, {u"Nederlands", "nld"}, {u"Polski", "plk"}};
  auto same = [](std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
             return (x < 128 ? tolower(x) : x) == (y < 128 ? tolower(y) : y);
           });
  };
  for (const auto& own : kOwnNames)
    if (same(name, own.name)) return own.code;
  for (const LanguageCode* n = g.head; n; n = n->next)
    if (same(name, std::u16string(n->name.begin(), n->name.end()))) return n->code;
  return {};
}

LanguageSection* LanguageManager::findSection(const char* file, const char* code, const char* name,
                                              bool exact) {
  auto find = [&](const char* c) -> LanguageSection* {
    const std::string cut = std::string(c ? c : "").substr(0, 3);
    for (const auto& s : g.sections)
      if (s->matches(file, cut.c_str(), name)) return s.get();
    return nullptr;
  };
  LanguageSection* found = find(code);
  if (!found && !exact) found = find(getUserLanguageCodeString());
  if (!found && !exact) found = find(getDefaultFileExtension());
  return found;
}

LanguageSection* LanguageManager::loadSection(const char* file, const char* code, const char* name,
                                              bool force, bool report, bool exact) {
  if (force) {
    KOReport::warning("LanguageManager::loadSection: forcing load of section '%s' from file '%s'\n",
                      name ? name : "", file ? file : "");
    if (LanguageSection* old = findSection(file, code, name, false))
      std::erase_if(g.sections, [old](const auto& s) { return s.get() == old; });
  }
  if (LanguageSection* found = findSection(file, code, name, exact)) return found;
  auto section = std::make_unique<LanguageSection>();
  if (!section->load(file, code, name, exact)) {
    if (report) {
      char text[1024];
      snprintf(text, sizeof text, "no section <%s> found for language <%s> in file <%s>.\n",
               name ? name : "", g.userCode, file ? file : "");
      KOReport::fatal("LanguageManager::loadSection: %s\n", text);
    }
    return nullptr;
  }
  g.sections.insert(g.sections.begin(), std::move(section));
  return g.sections.front().get();
}

int LanguageManager::sectionCount() { return int(g.sections.size()); }

void LanguageManager::setSystemLocaleForTests(const char* locale) {
  if (locale)
    g.localeForTests = locale;
  else
    g.localeForTests.reset();
}

void LanguageManager::setUserLanguageCodeString(const char* code) { CopyCode(g.userCode, code); }

const MegaCliloc& LanguageManager::table() { return g.table; }

void LanguageManager::resetForTests() { g = LanguageState{}; }

UniString& GetClilocString(UniString& result, int32_t number, int quiet) {
  // One buffer for every lookup; the text is copied out before returning.
  static char16_t buffer[kLookupUnits];
  auto it = g.table.find(number);
  if (it == g.table.end()) {
    if (quiet == 1) {
      result = u"";
    } else {
      result = "Error (MegaCliloc) : StringId Not Found : ";
      result.AppendInt(number);
    }
    return result;
  }
  Utf8ToWide(buffer, it->second.c_str(), kLookupUnits - 1);
  result = buffer;
  return result;
}

UniString& GetShownClilocString(UniString& result, int32_t number) {
  if (g.table.find(number) != g.table.end()) return GetClilocString(result, number, 0);
  if (g.missingShown.insert(number).second)
    KOReport::warning("GetShownClilocString: string %d is not in the string table; its number is shown.\n",
                      number);
  result = "";
  result.AppendInt(number);
  return result;
}

// Template tokens:
//   ~N_NAME~   argument N (1-based); the name after the number is not used.
//              An argument "#n" stands for the text of string number n.
//   ~#n~       the text of string number n.
//   \~         a tilde (the backslash stays).
// Embedded numbers must lie in 500000..1999999. A mistake replaces the whole
// result with an error text naming the offending number and the template.
void ClilocFormatArgs(UniString& text, const char16_t* const* arguments, int count,
                      int32_t number) {
  // The template is copied whole and the output grows, so that no template
  // or server argument, however long, can run past a buffer.
  const std::u16string tpl = text.c_str() ? text.c_str() : u"";
  std::u16string out;
  const char* errorPrefix = nullptr;
  int offending = 0;
  UniString value;
  size_t i = 0;
  while (i < tpl.size()) {
    const char16_t unit = tpl[i];
    if (unit != u'~') {
      out += unit;
      ++i;
      continue;
    }
    if (i > 0 && tpl[i - 1] == u'\\') {
      out += u'~';
      ++i;
      continue;
    }
    const size_t body = i + 1;
    if (body < tpl.size() && tpl[body] == u'#') {
      const int n = WideToInt(tpl.c_str() + body + 1);
      if (!Embeddable(n)) {
        errorPrefix = "Error (TID): Token Out of Range : ";
        offending = n;
        break;
      }
      GetClilocString(value, n, 0);
    } else {
      const int n = WideToInt(tpl.c_str() + body);
      if (n < 1 || n > count) {
        errorPrefix = "Error (TID): Token Out of Range : ";
        offending = n;
        break;
      }
      const char16_t* argument = arguments[n - 1] ? arguments[n - 1] : u"";
      if (argument[0] == u'#') {
        const int m = WideToInt(argument + 1);
        if (!Embeddable(m)) {
          errorPrefix = "Error (TID): Provided Token Out of Range : ";
          offending = m;
          break;
        }
        GetClilocString(value, m, 0);
      } else {
        value = argument;
      }
    }
    if (value.c_str()) out += value.c_str();
    const size_t close = tpl.find(u'~', body);
    if (close == std::u16string::npos) break;
    i = close + 1;
  }
  if (errorPrefix) {
    char numbers[48];
    snprintf(numbers, sizeof numbers, "%d : %d", offending, int(number));
    text = errorPrefix;
    UniString tail(numbers);
    text += tail;
    return;
  }
  text = out.c_str();
}

void ClilocFormatTabArgs(UniString& text, const char16_t* arguments, int32_t number) {
  if (!arguments || !arguments[0]) return;
  const std::u16string all = arguments;
  std::vector<std::u16string> parts;
  size_t start = 0;
  // Once the last argument has begun it takes the rest, tabs and all.
  for (size_t k = 0; k < all.size() && parts.size() + 1 < size_t(kMaxClilocArguments); ++k) {
    if (all[k] != u'\t') continue;
    parts.push_back(all.substr(start, k - start));
    start = k + 1;
  }
  // A tab as the last unit starts no argument.
  if (start < all.size() || parts.empty()) parts.push_back(all.substr(start));
  std::vector<const char16_t*> pointers;
  for (const std::u16string& p : parts) pointers.push_back(p.c_str());
  ClilocFormatArgs(text, pointers.data(), int(pointers.size()), number);
}
