// The application object: program-wide state and free functions that belong
// to the running client rather than to the world or the windows (the
// installation folder, the account and character, speech colours, the
// obscene-word and ignore lists, speech keywords, the map-file mask, war
// mode, the pending use-with-target). Its frame, speech flood budget, game
// clock and frame interval live beside the main loop (app/MainLoop.h,
// app/SpeechFlood.h), which drives them.
//
// `CApp::Init` reads all of it at start-up; the configuration directives
// (app/KOCfg.h) hold the values the configuration files set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/KOCfg.h"
#include "app/TextFilters.h"

constexpr int kCharacterSlots = 5;
constexpr int kMaxIgnored = 20;
constexpr int kMaxObsceneWords = 80;
constexpr int kIgnoreNameSize = 30;

// "ignore.lst": records of 34 bytes until the end of the file.
struct IgnoreEntry {
  static constexpr size_t kRecordSize = 34;
  char name[kIgnoreNameSize];   // zero-terminated
  uint32_t serial;
};

// "speech.mul": {keyword id: u16 BE, length: u16 BE, text}.
struct SpeechKeyword {
  std::string text;
  uint16_t id;
};
// The keywords the outgoing speech is matched against, one pair per record
// of the file, in file order with duplicates kept (the matcher sorts and
// merges the numbers it finds).
using SpeechKeywordTable = std::vector<SpeechKeyword>;

// "chardata.mul": five emote hues then five speech hues, 16-bit LE.
struct CharData {
  static constexpr size_t kFileSize = 20;
  static constexpr uint16_t kDefaultEmoteHue = 549;
  static constexpr uint16_t kDefaultSpeechHue = 690;
  uint16_t emoteHues[kCharacterSlots];
  uint16_t speechHues[kCharacterSlots];
};

// The target that a targeting request answers with.
struct TargetInfo {
  bool hasLocation = false;
  int x = 0, y = 0, z = 0;
  bool isDynamic = false;   // a dynamic object (item or mobile) was chosen
  uint32_t serial = 0;
};

class CDrawItem;
// Called with the world object the user picked under the target cursor, or
// null when there is none.
using TargetCallback = void (*)(CDrawItem* picked);

struct PendingUse {
  std::string name;
  int kind = 0;         // 0 at once, 1 at a location, 2 on a dynamic object
  int32_t value = 0;    // 0: use the name
};

struct AppState {
  bool initialised = false;
  std::string installFolder;   // `ExePath` without the program's file name
  std::string cdFolder;        // `InstCDPath`, empty when unknown
  char shardName[kConfigNameSize] = {};   // the shard chosen at login

  uint16_t speechHue = 0, emoteHue = 0, partyHue = 0;
  int speechFont = 0, emoteFont = 0;
  CharData charData{};

  // The game clock and the frame interval are the main loop's
  // (g_GameClock, g_FrameInterval); Init sets them.
  uint32_t playerSerial = 0;
  uint32_t mapFileMask = 0;

  IgnoreEntry ignore[kMaxIgnored] = {};
  int ignoreCount = 0;
  ObsceneWord obscene[kMaxObsceneWords] = {};
  int obsceneCount = 0;

  SpeechKeywordTable speechKeywords;

  PendingUse pendingUse;
  bool useArmed = false;   // the pending use waits for a target (RunPendingUse)
  bool targeting = false;
  // Clicks are blocked from answering a target (0 in normal play).
  bool clickBlocking = false;
  // The pick that the target cursor answers: its callback, the target kind
  // (0 neutral, 1 harmful, 2 beneficial) and the pending-target byte the
  // callback clears.
  TargetCallback targetCallback = nullptr;
  uint8_t targetKind = 0;
  uint8_t pendingTarget = 0;
  int requestedWarMode = -1;   // -1: no request pending
  uint8_t warModeBytes[3] = {4, 0, 0};

  // The login lists that the login packets fill.
  std::vector<std::string> shardNames;
  std::vector<std::string> characterNames;

  // Words of the name rules that come from the data table.
  std::vector<std::string> reservedWords[4];
};

extern AppState g_App;

// The obscene-word list as the text filters take it.
inline ObsceneWordList AppObsceneWords() {
  return ObsceneWordList(g_App.obscene, size_t(g_App.obsceneCount));
}

struct ShardConnection;

class CApp {
 public:
  static void Init();
  static void shutdown();
  static void readConfig(const char* name, bool perCharacter);

  static void LoadPlayerFile();
  static void LoadCharData();
  static void SaveCharData();

  // Paths in the installation folder and the CD folder. get_CDpath answers
  // an empty text ("not found") when no CD folder is known.
  static std::string get_HDpath(const char* name);
  static std::string get_CDpath(const char* name);

  static void LoadFilterLists();
  // 1: "ignore.lst"; 0: "kobscene.lst".
  static void SaveFilterLists(int which);
  static bool IsIgnored(uint32_t serial);

  // 1 when the name is rejected, 0 when accepted.
  static int IsAcceptableName(const char* name);
  // Reads the reserved words of the name rules from "namerule.dat".
  static void LoadNameRules();

  static void LoadSpeechKeywords();

  // 1 war, 0 peace, -1 toggle.
  static void SetWarMode(int flag);
  // The server's answer.
  static void SetWarModeFlag(int flag);
  static void StartTargeting(const char* name, int kind, int32_t value);
  // The target callback of a pending use; null for none.
  static void RunPendingUse(const TargetInfo* target);
  static void SendCommandText(uint8_t type, const char* text);
  // Writes the macro list to the character's macro file (options/Macros.h).
  static void SaveMacros();

  // One game frame (app/FrameTick.cpp); a non-zero flag leaves out the
  // world drawing.
  static void FrameTick(int skipDraw);
  // The deferred queue of the speech flood budget (app/SpeechFlood.h): an
  // 8-bit line and its two values, given back unchanged when it is spoken.
  static void QueueSpeech(const char* text, uint32_t value, uint32_t type);
  // Tells the player how long the queue will take to go out.
  static void ShowSpamNotice();

  static void ResetWorldForLogin();
  static void ResetWorldState();

  static uint32_t GetMapFileMask();
  static void DrawSpeechInputLine();

  // Program-load state again; tests.
  static void ResetForTests();

  // The login steps and the shard connections (app/App_shards.cpp).
  static int ConnectToLoginServer();
  static void VerifyAccount(const char* account, const char* password, uint8_t key);
  static void EnterWorld(const char* name, int slot);
  static void NetworkConnectionPass(uint32_t address, uint16_t port);
  static void ConnectToShard(const char* name, intptr_t owner);
  // A connection to the named shard asked for by the player (the speech
  // line's "con"): a new one, or the notice that it is open already. A blank
  // name asks for nothing.
  static void ConnectToShardByName(const char* name);
  static int32_t ShowShardMenu(int saveCurrent);
  static void SwitchShard(int32_t id);
  static void CloseShardConnection();
  static void SaveShardState();
  static void ClearWorldForShardSwitch();
  static void ActivateShardConnection(ShardConnection& record);
};

// The login server chosen last: host-order address and port.
struct ChosenServer {
  uint32_t address = 0;
  uint16_t port = 0;
};
extern ChosenServer g_ChosenServer;
// Picks the address of the selected entry of the login server list (or of
// the backup list), or the `EditServer` address when one is set.
void ChooseServer(int useBackup);
// The name of entry `index` of the login server's shard list, or "shard
// number out of range".
const char* GetShardNameByIndex(int index);
// The application's answer to the connections: the relay step, the switch
// to another connection and the "Connection lost" box; installed at start-up.
void InstallConnectionEvents();
// The start-up's step: CApp::Init, then the application object's answers
// about the game state (ApplicationServices) until CApp::shutdown.
void StartApplication();
void StopApplication();

bool IsNameSeparatorChar(int c);
bool IsInvalidNameChar(int c);

void BeginTargeting();
void EndTargeting();

// The stored-password shift: a rotation by 13 within the printable
// characters 32-126, in place.
void ScrambleStoredText(char* text);
void UnscrambleStoredText(char* text);

int RandomBelow(int n);
// The new-handler: leaves full screen, shows the box and exits with 1.
[[noreturn]] void OutOfMemoryExit();

class CVersionManager {
 public:
  static void startup();
  static void shutdown();
  static const char* GetVersionString();
};
