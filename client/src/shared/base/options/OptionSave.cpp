// Writing the options into `ko.cfg`. The savers own a block at the end of the
// file: the rule line, every on/off option, then the options that differ
// from their defaults. Saving keeps the user's own lines in their order and
// replaces the block, so saving twice gives the same file; a file that does
// not exist is never made. The new text goes to a temporary file renamed
// over the old one, so a failed write leaves the old file whole.
#include <cstring>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/SettingsNotice.h"
#include "data/DataServices.h"
#include "net/AccountPackets.h"
#include "options/OptionTables.h"
#include "platform/platform.h"

namespace {

constexpr const char* kRule = ";------------------------------";
constexpr const char* kGlobalFile = "ko.cfg";

// Lines end at CR, LF, CR LF or LF CR. A line is kept whole however long it
// is: the user's own lines must come back as they were written.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    const char first = text[end];
    at = end + 1;
    if (at < text.size() && (text[at] == '\r' || text[at] == '\n') && text[at] != first) ++at;
  }
  return lines;
}

bool IsAccountSecret(const std::string& line) {
  return line.rfind("AcctPassword", 0) == 0 || line.rfind("RememberAcctPW", 0) == 0 ||
         line.rfind("NumPassTries", 0) == 0;
}

// Rewrites one file in place; false when it could not be read or written.
bool SaveOptionsInto(const std::string& path, bool dropAccountSecrets, const char* who) {
  std::vector<uint8_t> bytes;
  if (path.empty() || !plat::ReadWholeFile(path, &bytes)) return false;
  const std::string out = ComposeConfigOptionFile(std::string(bytes.begin(), bytes.end()), dropAccountSecrets, who);
  if (!ReplaceFileContents(path, out.data(), out.size())) {
    KOReport::error("%s: cannot write '%s'; its options are not saved.\n", who, path.c_str());
    ReportSettingsNotSaved();
    return false;
  }
  return true;
}

}  // namespace

std::string ComposeConfigOptionFile(const std::string& oldText, bool dropAccountSecrets, const char* who) {
  const bool dropSecrets = dropAccountSecrets || IsIGREnabled();
  std::vector<std::string> kept;
  for (std::string& line : SplitLines(oldText))
    if (!IsSavedConfigOptionLine(line)) kept.push_back(std::move(line));
  if (!kept.empty() && kept.back().empty()) KOReport::print("%s: strip any trailing empty lines.\n", who);
  while (!kept.empty() && kept.back().empty()) kept.pop_back();
  std::string out;
  for (const std::string& line : kept) {
    if (dropSecrets && IsAccountSecret(line)) continue;
    out += line;
    out += "\r\n";
  }
  out += kRule;
  out += "\r\n";
  for (const std::string& line : ConfigOptionLines(dropSecrets)) {
    out += line;
    out += "\r\n";
  }
  return out;
}

void SaveConfigOptionsOldWay() {
  SaveOptionsInto(DataServicesSlot::Get().FindFile(kGlobalFile), false, "SaveConfigOptionsOldWay");
}

void SaveConfigOptions() {
  KOReport::print("SaveConfigOptionsOldWay Start ---.\n");
  SaveConfigOptionsOldWay();
  KOReport::print("SaveConfigOptionsOldWay End ---.\n");
  KOReport::print("SaveConfigOptions: save character specific info.\n");
  CApp::SaveCharData();
  KOReport::print("SaveConfigOptions: saved character specific info.\n");
  const std::string characterFile = CharacterFileName(kGlobalFile);
  if (characterFile.empty()) {
    KOReport::print("Servername or CApp::name no good, returning.\n");
    return;
  }
  // The character's file is never made here: until it exists the character
  // reads the global one.
  SaveOptionsInto(DataServicesSlot::Get().FindFile(characterFile), true, "SaveConfigOptions");
}
