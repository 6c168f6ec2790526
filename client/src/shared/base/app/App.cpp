// The application object's start-up and shut-down, its paths, the
// character data file, the stored-password shift and the small helpers.
#include "app/App.h"

#include <new>

#include "app/App_local.h"
#include "app/KOReport.h"
#include "app/ProductKey.h"
#include "app/MainLoop.h"
#include "app/SpeechFlood.h"
#include "app/WorldConfig.h"
#include "automation/AutomationServices.h"
#include "automation/XdrFault.h"
#include "comm/CommServices.h"
#include "data/DataServices.h"
#include "data/DataSettings.h"
#include "data/FileManager.h"
#include "data/PlayerFiles.h"
#include "net/NetServices.h"
#include "options/OptionServices.h"
#include "platform/platform.h"
#include "src/ByteReader.h"
#include "world/WorldServices.h"

AppState g_App;

namespace {

constexpr size_t kMaxExePath = 260;
constexpr uint16_t kStartHue = 995;   // the hue of speech before any character data
constexpr uint16_t kStartPartyHue = 144;
constexpr int kStartFont = 3;
constexpr uint32_t kFrameInterval = 50;

// Init runs once, also when it stopped early for a missing installation.
bool g_initEntered = false;

// The values come from the product key when it exists, else from the
// edition's key; a value missing from the key that exists is missing.
bool ReadInstallValue(const char* name, std::string* out) {
  const char* key = plat::RegistryKeyExists(kProductKey) ? kProductKey : kEditionKey;
  return plat::RegistryGetString(key, name, out);
}

// The folder part of a path: everything before its last separator.
std::string FolderOf(const std::string& path) {
  size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

std::string JoinFolder(const std::string& folder, const char* name) {
  char last = folder.back();
  return folder + (last == '\\' || last == '/' ? "" : "/") + name;
}

void SetCharDataDefaults() {
  for (int i = 0; i < kCharacterSlots; ++i) {
    g_App.charData.emoteHues[i] = CharData::kDefaultEmoteHue;
    g_App.charData.speechHues[i] = CharData::kDefaultSpeechHue;
  }
}

int CurrentSlot() {
  int slot = g_Config.defaultChar;
  return slot >= 0 && slot < kCharacterSlots ? slot : 0;
}

// The character's own copy of a file when a character is chosen, else the
// installation folder's.
std::string CharacterOrInstallPath(const char* file) {
  std::string character = CharacterFileName(file);
  if (!character.empty()) {
    std::string found = DataServicesSlot::Get().FindFile(character);
    if (!found.empty()) return found;
  }
  return CApp::get_HDpath(file);
}

void ComputeMapFileMask() {
  g_App.mapFileMask = 0;
  for (unsigned i = 0; i < 16; ++i) {
    if (i == 1) {
      // Facets 0 and 1 share "map0.mul".
      if (g_App.mapFileMask) g_App.mapFileMask |= 1u << 1;
      continue;
    }
    char name[16];
    snprintf(name, sizeof name, "map%u.mul", i);
    if (plat::ResolvePath(CApp::get_HDpath(name))) g_App.mapFileMask |= 1u << i;
  }
}

}  // namespace

// The data layer reads what it needs of the configuration through one
// struct; the patch file is read after this, so `UseVerData` reaches it.
static void ShareSettingsWithDataFiles() {
  DataSettings& d = GetDataSettings();
  d.useVerData = g_Config.useVerData != 0;
  d.maxHD = g_Config.hdUsage != 0;
  d.cacheSize = g_Config.cacheSize;
  d.hdPath = [](const char* name) { return CApp::get_HDpath(name); };
  d.cdPath = [](const char* name) { return CApp::get_CDpath(name); };
}

void CApp::Init() {
  if (g_initEntered) return;
  g_initEntered = true;
  // The world objects read the configuration through it from here on.
  InstallWorldConfig();

  std::set_new_handler(OutOfMemoryExit);

  g_Config.password[0] = g_Config.filterPassword[0] = g_Config.acctID[0] = 0;
  g_Config.acctPassword[0] = g_Config.acctLastName[0] = 0;
  snprintf(g_Config.playerName, sizeof g_Config.playerName, "%s", "KO Player");
  g_App.speechFont = g_App.emoteFont = kStartFont;
  g_Config.hdUsage = 1;
  g_Config.cacheSize = 0;
  g_GameClock = GameClock{};
  g_App.playerSerial = 0;
  g_FrameInterval = kFrameInterval;
  g_App.speechHue = g_App.emoteHue = kStartHue;
  g_App.partyHue = kStartPartyHue;
  g_Config.loginServerFile.clear();

  std::string exePath;
  if (!ReadInstallValue("ExePath", &exePath)) {
    plat::MessageBox(std::string(kNotInstalledText) + "\n\n" + kReinstallText, "ERROR", plat::BoxButtons::Ok,
                     plat::BoxIcon::Error);
    return;
  }
  if (exePath.size() > kMaxExePath) exePath.resize(kMaxExePath);

  // The library beside the installation is looked for only where the
  // client works in that folder.
  g_App.installFolder = FolderOf(exePath);
  // Before the library can call a command with a broken argument.
  InstallXdrTypeFault();
  AutomationServicesSlot::Get().Load(g_App.installFolder);
  NetServicesSlot::Get().ReadIGRRegistry();

  std::string cdPath;
  if (ReadInstallValue("InstCDPath", &cdPath) && !cdPath.empty()) g_App.cdFolder = JoinFolder(cdPath, "client");

  readConfig("ko.cfg", true);
  readConfig(LoginFileName().c_str(), false);
  ShareSettingsWithDataFiles();

  LoadCharData();
  OptionServicesSlot::Get().LoadMacros();
  LoadSpeechKeywords();
  LoadNameRules();

  g_App.warModeBytes[0] = 4;
  g_App.warModeBytes[1] = g_App.warModeBytes[2] = 0;
  g_App.pendingUse = PendingUse{};
  ResetSpeechFlood();

  ComputeMapFileMask();
  g_App.initialised = true;
}

void CApp::shutdown() {
  KOReport::message("CApp::shutdown: begin.\n");
  RemoveWorldConfig();
  // The deferred speech lives until here, also after an Init cut short.
  ClearSpeechQueue();
  if (!g_App.initialised) return;
  g_App.shardNames.clear();
  g_App.characterNames.clear();
  g_App.initialised = false;
  CommServicesSlot::Get().FreeMessengerPages();
  OptionServicesSlot::Get().FreeMacroList();
}

void CApp::LoadPlayerFile() {
  if (!WorldServicesSlot::Get().CreatePlayerObject(g_App.playerSerial))
    KOReport::error(
        "CApp::LoadPlayerFile: either pointer 'pPlayerObject' is not valid, or the data it points to is "
        "not valid. the program may crash!\n");
}

std::string CApp::get_HDpath(const char* name) {
  std::string folder = DataServicesSlot::Get().GetHDPath();
  if (folder.empty()) return std::string("./") + name;
  return JoinFolder(folder, name);
}

std::string CApp::get_CDpath(const char* name) {
  std::string folder = g_Config.cdRomDataPath[0] ? g_Config.cdRomDataPath : DataServicesSlot::Get().GetCDPath();
  // Without a CD folder there is nothing to find there; callers treat the
  // empty answer as a missing file.
  if (folder.empty()) return {};
  return JoinFolder(folder, name);
}

void CApp::LoadCharData() {
  SetCharDataDefaults();
  std::string path = CharacterOrInstallPath("chardata.mul");
  std::vector<uint8_t> bytes;
  if (!plat::ReadWholeFile(path, &bytes)) {
    KOReport::print("CApp::LoadCharData: cannot open file '%s'.\n", FileManager::shownName(path.c_str()).c_str());
    return;
  }
  if (bytes.size() < CharData::kFileSize)
    KOReport::warning("CApp::LoadCharData: '%s' holds %zu bytes, expected %zu; the missing hues keep their defaults.\n",
                      path.c_str(), bytes.size(), CharData::kFileSize);
  ByteReader r(bytes.data(), bytes.size());
  for (int i = 0; i < kCharacterSlots && r.remaining() >= 2; ++i) g_App.charData.emoteHues[i] = r.ReadU16LE();
  for (int i = 0; i < kCharacterSlots && r.remaining() >= 2; ++i) g_App.charData.speechHues[i] = r.ReadU16LE();
  g_App.emoteHue = g_App.charData.emoteHues[CurrentSlot()];
  g_App.speechHue = g_App.charData.speechHues[CurrentSlot()];
}

void CApp::SaveCharData() {
  ByteWriter w;
  for (uint16_t h : g_App.charData.emoteHues) w.U16LE(h);
  for (uint16_t h : g_App.charData.speechHues) w.U16LE(h);
  std::string path;
  std::string character = CharacterFileName("chardata.mul");
  if (!character.empty()) path = DataServicesSlot::Get().FindFileForWrite(character);
  if (path.empty() || !ReplaceFileContents(path, w.bytes().data(), w.size())) {
    path = PlayerFilePath("chardata.mul");
    if (!ReplaceFileContents(path, w.bytes().data(), w.size()))
      KOReport::warning("CApp::SaveCharData: cannot open file '%s' with mode '%s'.\n", path.c_str(), "wb");
  }
}

uint32_t CApp::GetMapFileMask() { return g_App.mapFileMask; }

void CApp::DrawSpeechInputLine() {
  CommServicesSlot::Get().RedrawSpeechLine(g_App.speechHue, g_App.speechFont);
}

void CApp::ResetForTests() {
  g_App = AppState{};
  g_initEntered = false;
  ResetConfigForTests();
}

// The shift rotates the printable characters by 13 within their 95 places.
// Bytes from 0x80 up are stored as they are: shifted, they would land on the
// places of printable ones and come back as other characters, and nothing
// below 0x80 is ever stored in their places.
void ScrambleStoredText(char* text) {
  for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) {
    if (*p >= 0x80) continue;
    int c = *p + 13;
    *p = uint8_t(c > 127 ? c - 95 : c);
  }
}

void UnscrambleStoredText(char* text) {
  for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) {
    if (*p >= 0x80) continue;
    int c = *p - 13;
    *p = uint8_t(c < 32 ? c + 95 : c);
  }
}

int RandomBelow(int n) { return n > 0 ? plat::Random() % n : 0; }

void OutOfMemoryExit() {
  if (plat::IsFullScreen()) plat::SetFullScreen(false);
  plat::MessageBox(
      "There is not enough memory to continue execution.  If you do not have virtual memory enabled, "
      "this could be the problem. Otherwise, you may be low on disk space, or may need to increase the "
      "amount of space allocated for virtual memory.",
      "Out of memory", plat::BoxButtons::Ok, plat::BoxIcon::Error);
  plat::Exit(1);
}

void CVersionManager::startup() { KOReport::message("CVersionManager::startup: begin.\n"); }

// The version text is formatted on first use and lives with the program, so
// the exit list has nothing to release here; the handler keeps the manager's
// place in the shut-down order.
void CVersionManager::shutdown() {}

const char* CVersionManager::GetVersionString() {
  static const std::string version = [] {
    char text[32];
    snprintf(text, sizeof text, "%d.%d.%d%s", 4, 0, 0, "p");
    return std::string(text);
  }();
  return version.c_str();
}
