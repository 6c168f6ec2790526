// The configuration files: reading a file line by line, saving one
// directive in place, reading one value without applying it, and the
// character file's name.
//
// A save rewrites the file whole through a temporary file renamed over it,
// so the user's file is never left cut short, and keeps every byte outside
// the directive's line (including the CR LF line ends the file has).
#include <strings.h>

#include <cerrno>

#include "app/App.h"
#include "app/App_local.h"
#include "app/EntryLinks.h"
#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/SettingsNotice.h"
#include "app/ServerConfigFiles.h"
#include "app/TextFilters.h"
#include "comm/CommServices.h"
#include "data/DataServices.h"
#include "data/PlayerFiles.h"
#include "login/LoginState.h"
#include "platform/keptfiles.h"
#include "platform/platform.h"

namespace {

// Whether the player has been told that the settings cannot be saved.
enum class SettingsNotice { None, Pending, Told };
SettingsNotice g_settingsNotice = SettingsNotice::None;
constexpr const char* kSettingsNotSavedText =
    "Your options and desktop cannot be saved: the game folder cannot be written to.";
constexpr const char* kDiskFullText = "Your options and desktop cannot be saved: the disk is full.";
// Why the first failed save failed, as the player is told.
const char* g_settingsNoticeText = kSettingsNotSavedText;
constexpr int kNoticeHue = 0, kNoticeFont = 3;

constexpr const char* kGlobalFile = "ko.cfg";
constexpr const char* kNameDelimiters = " \t\n\r\f=";
constexpr const char* kValueDelimiters = "\t\n\r\f";
constexpr const char* kWordDelimiters = " \t\n\r\f";

// Set once a read ended with `ClientLogin` 0 or 1 and the obscenity filter
// was turned off for this run.
bool g_firstLoginFilterDone = false;

// The directives that only the global file may set: the account, its
// secrets and the login and translation settings. The account stays the one
// the session logged in with: a login that did not remember its account
// (the automation library's, or in internet-game-room mode) would otherwise
// take the remembered one at world entry and use that account's files.
constexpr int32_t kGlobalOnly[] = {
    kCfgAcctID, kCfgRememberAcctPW, kCfgGlobalQueue, kCfgAcctPassword, kCfgNextLoginKey,
    kCfgTranslationServer, kCfgTranslationServerIPAddress, kCfgTranslationServerTranslatorName,
    kCfgTranslationServerSystranNFWMarker, kCfgTranslationServerSystranTopicalGlossaries,
    kCfgTranslationServerSystranDocumentType, kCfgNumPassTries, kCfgClientLogin};

bool IsGlobalOnly(int32_t id) {
  for (int32_t g : kGlobalOnly)
    if (g == id) return true;
  return false;
}

bool IsPasswordDirective(int32_t id) {
  return id == kCfgRememberAcctPW || id == kCfgAcctPassword || id == kCfgNumPassTries;
}

bool IsScrambled(int32_t id) {
  return id == kCfgPassword || id == kCfgFilterPassword || id == kCfgAcctPassword;
}

// One line of a file, split as the two-step tokeniser of the file format
// does: the name is the first token (leading delimiters skipped); the rest
// starts after the one delimiter that ended the name.
struct SplitLine {
  std::string name;
  std::string rest;
};

SplitLine Split(const std::string& line) {
  SplitLine out;
  size_t i = line.find_first_not_of(kNameDelimiters);
  if (i == std::string::npos) return out;
  size_t end = line.find_first_of(kNameDelimiters, i);
  out.name = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
  if (end != std::string::npos) out.rest = line.substr(end + 1);
  return out;
}

// The next token of `rest`: leading delimiters skipped, up to the next one.
std::string Token(const std::string& rest, const char* delimiters) {
  size_t i = rest.find_first_not_of(delimiters);
  if (i == std::string::npos) return {};
  size_t end = rest.find_first_of(delimiters, i);
  return rest.substr(i, end == std::string::npos ? std::string::npos : end - i);
}

struct LineSpan {
  size_t begin, end;   // end includes the line feed
};

std::vector<LineSpan> Lines(const std::string& text) {
  std::vector<LineSpan> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    size_t end = nl == std::string::npos ? text.size() : nl + 1;
    lines.push_back({at, end});
    at = end;
  }
  return lines;
}

bool ReadText(const std::string& path, std::string* text) {
  std::vector<uint8_t> bytes;
  if (path.empty() || !plat::ReadWholeFile(path, &bytes)) return false;
  text->assign(bytes.begin(), bytes.end());
  return true;
}

// The file a read or a lookup takes: the character's when a character is
// chosen and its file exists, else the global one.
std::string FileToRead(const std::string& characterFile) {
  DataServices& data = DataServicesSlot::Get();
  if (!characterFile.empty()) {
    std::string found = data.FindFile(characterFile);
    if (!found.empty()) return found;
  }
  return data.FindFile(kGlobalFile);
}

// Whether a file's text stores a password: scrambled, it is still the
// password to whoever can read the file.
bool HoldsPassword(const std::string& text) {
  for (const LineSpan& l : Lines(text)) {
    const ConfigDirectiveRow* row = FindConfigDirective(Split(text.substr(l.begin, l.end - l.begin)).name.c_str());
    if (row && IsScrambled(row->id)) return true;
  }
  return false;
}

void SaveDirective(const std::string& characterFile, int32_t id, const char* value, bool dropPasswords) {
  const char* name = ConfigDirectiveName(id);
  if (!name || !value) return;
  DataServices& data = DataServicesSlot::Get();

  std::string source = FileToRead(characterFile);
  std::string target;
  if (!characterFile.empty()) target = data.FindFileForWrite(characterFile);
  if (target.empty()) target = FindFileToReplace(kGlobalFile);

  std::string text;
  ReadText(source, &text);
  LineSpan found{std::string::npos, std::string::npos};
  for (const LineSpan& l : Lines(text)) {
    const ConfigDirectiveRow* row = FindConfigDirective(Split(text.substr(l.begin, l.end - l.begin)).name.c_str());
    if (row && row->id == id) {
      found = l;
      break;
    }
  }
  bool isFound = found.begin != std::string::npos;

  // A value is one line: a line end in it (a name from the server, say)
  // would start a directive of its own at the next read.
  std::string stored;
  for (const char* p = value; *p; ++p)
    if (*p != '\r' && *p != '\n') stored.push_back(*p);
  if (IsScrambled(id)) {
    std::vector<char> buffer(stored.begin(), stored.end());
    buffer.push_back('\0');
    ScrambleStoredText(buffer.data());
    stored = buffer.data();
  }

  std::string out;
  if (IsPasswordDirective(id) && dropPasswords) {
    if (!isFound) return;   // nothing to remove, and never appended
    out = isFound ? text.substr(0, found.begin) + text.substr(found.end) : text;
  } else if (isFound) {
    out = text.substr(0, found.begin) + name + "=" + stored + "\r\n" + text.substr(found.end);
  } else {
    out = text;
    // A last line without its line end must not run into the new one.
    if (!out.empty() && out.back() != '\n') out += "\n";
    out += std::string(name) + "=" + stored + "\n";
  }
  // A file that cannot be written (read-only, a full disk) loses only this
  // one setting: the old file stays whole and the game carries on.
  const plat::NewFileAccess access = HoldsPassword(out) ? plat::NewFileAccess::OwnerOnly : plat::NewFileAccess::Shared;
  if (target.empty() || !plat::ReplaceWholeFile(target, out.data(), out.size(), access)) {
    if (isFound) KOReport::error("saveConfigDirective: cannot open 'ko.cfg'. why? mode is 'wb'.\n");
    else KOReport::error("saveConfigDirective: cannot open 'ko.cfg'.\n");
    ReportSettingsNotSaved();
  }
}

}  // namespace

std::string SafeFolderName(const char* name) {
  std::string out = SanitizeFileName(name ? std::string_view(name) : std::string_view());
  // A name of separators only (such as "..") comes out empty; an empty
  // folder name would merge two levels of the path into one.
  if (out.empty()) out = "_";
  return out;
}

std::string CharacterFileName(const char* file) {
  if (!g_App.shardName[0] || !g_Config.playerName[0]) return {};
  if (ServerConfigFiles::IsEnabled()) return std::string("Desktop/common/") + file;
  return "Desktop/" + SafeFolderName(g_Config.acctID) + "/" + SafeFolderName(g_App.shardName) + "/" +
         SafeFolderName(g_Config.playerName) + "/" + file;
}

void CApp::readConfig(const char* name, bool perCharacter) {
  DataServices& data = DataServicesSlot::Get();
  std::string path;
  bool characterRead = false;
  if (perCharacter) {
    if (ServerConfigFiles::IsEnabled()) ResetConfigDirectivesToDefaults();
    std::string characterFile = CharacterFileName(kGlobalFile);
    characterRead = !characterFile.empty();
    path = FileToRead(characterFile);
  } else {
    path = data.FindFile(name);
  }

  std::string text;
  if (!ReadText(path, &text)) {
    KOReport::error("File:%s, Function:CApp::readConfig: cannot open file ''.\n", "config");
    return;
  }

  for (const LineSpan& l : Lines(text)) {
    SplitLine line = Split(text.substr(l.begin, l.end - l.begin));
    const ConfigDirectiveRow* row = FindConfigDirective(line.name.c_str());
    std::string value = Token(line.rest, kValueDelimiters);
    if (!row || value.empty()) continue;
    if (characterRead) {
      if (IsGlobalOnly(row->id)) continue;
      if (row->id == kCfgFullScreen && !ServerConfigFiles::IsEnabled()) continue;
    }
    applyConfigDirective(row->id, value.c_str(), perCharacter);
  }

  // A new player's first sessions start with the obscenity filter off.
  if (!g_firstLoginFilterDone && (g_Config.clientLogin == 0 || g_Config.clientLogin == 1)) {
    g_firstLoginFilterDone = true;
    g_Config.obscenityFilter = 0;
    saveConfigDirective(kCfgObscenityFilter, "off");
  }
}

void saveConfigDirective(int32_t id, const char* value) {
  std::string characterFile = CharacterFileName(kGlobalFile);
  SaveDirective(characterFile, id, value, !characterFile.empty() || g_LoginDoNotRemember);
}

void saveGlobalConfigDirective(int32_t id, const char* value) {
  SaveDirective(std::string(), id, value, g_LoginDoNotRemember);
}

bool getKOCfgDirective(int32_t id, char* buffer, size_t size) {
  std::string text;
  if (!ReadText(FileToRead(CharacterFileName(kGlobalFile)), &text)) return false;
  for (const LineSpan& l : Lines(text)) {
    SplitLine line = Split(text.substr(l.begin, l.end - l.begin));
    const ConfigDirectiveRow* row = FindConfigDirective(line.name.c_str());
    if (!row) continue;
    KOReport::print("getKOCfgDirective: found '%s'.\n", row->name);
    if (row->id == id) {
      if (buffer && size) snprintf(buffer, size, "%s", Token(line.rest, kWordDelimiters).c_str());
      return true;
    }
  }
  return false;
}

bool ReplaceFileContents(const std::string& path, const void* data, size_t size) {
  return plat::ReplaceWholeFile(path, data, size);
}

void ReportSettingsNotSaved() {
  if (g_settingsNotice == SettingsNotice::None) {
    g_settingsNotice = SettingsNotice::Pending;
    // A writable folder on a full disk: freeing room is what helps, not
    // the folder's permissions.
    g_settingsNoticeText = plat::LastFileError() == ENOSPC ? kDiskFullText : kSettingsNotSavedText;
  }
  ShowSettingsNotSavedNotice();
}

void ShowSettingsNotSavedNotice() {
  if (g_settingsNotice != SettingsNotice::Pending || !Application().InGame()) return;
  g_settingsNotice = SettingsNotice::Told;
  SpeechOut().SystemMessage(g_settingsNoticeText, kNoticeHue, kNoticeFont);
}

void ResetConfigFileStateForTests() {
  g_firstLoginFilterDone = false;
  g_settingsNotice = SettingsNotice::None;
}
