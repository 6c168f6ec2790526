// Configuration directives: the fixed table of the 150 names that `ko.cfg`
// and `login.cfg` may hold, the program-wide values they set, and the readers
// and writers of those files.
//
// A file is a list of lines "Name=value". The global file sits in the
// installation folder; each character has its own under
// "Desktop/<account>/<shard>/<character>/" (or "Desktop/common/" while the
// server keeps the configuration files), and a missing character file falls
// back to the global one. Saving one directive rewrites only its line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum ConfigDirectiveId : int32_t {
  kCfgCdRomDataPath = 0,
  kCfgCacheSize = 1,
  kCfgHdUsage = 2,
  kCfgPlayerName = 3,
  kCfgPassword = 4,
  kCfgSound = 5,
  kCfgSoundVol = 6,
  kCfgMusic = 7,
  kCfgMusicVol = 8,
  kCfgObscenityFilter = 9,
  kCfgObsceneWord = 10,
  kCfgFilterPassword = 11,
  kCfgPageFlip = 12,
  kCfgGDIFullScreen = 13,
  kCfgFrameCounter = 14,
  kCfgSavePassword = 15,
  kCfgFullScreen = 16,
  kCfgFullScreenRes = 17,
  kCfgGamePlayWindowSize = 18,
  kCfgUserLanguageCodeString = 19,
  kCfgEditServer = 20,
  kCfgUserCentral = 21,
  kCfgShowIntroAnim = 23,
  kCfgUse565 = 24,
  kCfgEnableMessenger = 25,
  kCfgKOMessengerPing = 26,
  kCfgAutoLogIn = 27,
  kCfgOrderCacheOnStartup = 28,
  kCfgOrderCache = 29,
  kCfgRememberAcctPW = 30,
  kCfgGlobalQueue = 31,
  kCfgLoginServerFile = 32,
  kCfgLoginServer = 33,
  kCfgBackupLoginServer = 34,
  kCfgAcctID = 35,
  kCfgAcctLastName = 36,
  kCfgAcctPassword = 37,
  kCfgNextLoginKey = 38,
  kCfgDefaultChar = 39,
  kCfgMouseThread = 40,
  kCfgMouse = 41,
  kCfgUseVerData = 42,
  kCfgSaveJournal = 43,
  kCfgJournalSaveFile = 44,
  kCfgJournalSaveUnicode = 45,
  kCfgNotorietyQuery = 46,
  kCfgUseCircleTrans = 47,
  kCfgCircleTransRadius = 48,
  kCfgCircleTransPos = 49,
  kCfgFilterPWOn = 50,
  kCfgFootsteps = 51,
  kCfgShowTips = 52,
  kCfgLastTip = 53,
  kCfgCurrentVer = 54,
  kCfgBarkTimeModifier = 55,
  kCfgScaleBarkTimes = 56,
  kCfgCombatHueColor = 57,
  kCfgFrameSkipping = 58,
  kCfgAllowPathfind = 59,
  kCfgHoldTabForCombat = 60,
  kCfgOffsetGumps = 61,
  kCfgAutoArrangeMinimized = 62,
  kCfgUnicodeSpeech = 63,
  kCfgAltKeyModNum = 64,
  kCfgSound8Bit = 65,
  kCfgReverseSpeakers = 66,
  kCfgChatColorSelfText = 67,
  kCfgChatColorSelfName = 68,
  kCfgChatColorOpsText = 69,
  kCfgChatColorOpsName = 70,
  kCfgChatColorMutedText = 71,
  kCfgChatColorMutedName = 72,
  kCfgChatColorText = 73,
  kCfgChatColorName = 74,
  kCfgChatColorMenuOption = 75,
  kCfgChatColorInput = 76,
  kCfgChatColorSystemMessage = 77,
  kCfgChatColorConferenceMenuBackground = 78,
  kCfgChatColorCommandMenuBackground = 79,
  kCfgChatColorUserListBackground = 80,
  kCfgChatColorTextBackground = 81,
  kCfgChatColorInputBackground = 82,
  kCfgChatColorDialogBackground = 83,
  kCfgChatFontNumber = 84,
  kCfgChatSpaceWidth = 85,
  kCfgChatAntiAlias = 86,
  kCfgBarkFontNumber = 87,
  kCfgProfileColor1 = 88,
  kCfgProfileColor2 = 89,
  kCfgHighlightColorInnocent = 90,
  kCfgHighlightColorFriend = 91,
  kCfgHighlightColorCanAttack = 92,
  kCfgHighlightColorCriminal = 93,
  kCfgHighlightColorEnemy = 94,
  kCfgHighlightColorMurderer = 95,
  kCfgAssumePlayAsGhost = 96,
  kCfgUseToolTips = 97,
  kCfgToolTipFont = 98,
  kCfgToolTipPreDelay = 99,
  kCfgToolTipTextColor = 100,
  kCfgPopupHelpEnabled = 101,
  kCfgPopupHelpPreDelay = 102,
  kCfgPopupHelpTextColor = 103,
  kCfgPopupHelpTextFont = 104,
  kCfgPopupHelpSticky = 105,
  kCfgPopupHelpPersistant = 106,
  kCfgPartyMessageColor = 107,
  kCfgCensorFlesh = 108,
  kCfgCensorBlood = 109,
  kCfgCensoredBloodColor = 110,
  kCfgTranslationServer = 111,
  kCfgTranslationServerIPAddress = 112,
  kCfgTranslationServerTranslatorName = 113,
  kCfgTranslationServerSystranNFWMarker = 114,
  kCfgTranslationServerSystranTopicalGlossaries = 115,
  kCfgTranslationServerSystranDocumentType = 116,
  kCfgTranslationServerAutomatic = 117,
  kCfgSpamLimit = 118,
  kCfgAllowWindowResize = 119,
  kCfgFileManagerAddSearchPath = 120,
  kCfgGMHelpQueueLinesPerRequest = 121,
  kCfgGMHelpQueueMaxCharactersPerLine = 122,
  kCfgColoredLighting = 123,
  kCfgShadedFonts = 124,
  kCfgClientFirstLaunch = 125,
  kCfgSkillReportDiff = 126,
  kCfgShowIncomingNames = 127,
  kCfgStatReport = 128,
  kCfgLastServerID = 129,
  kCfgDarkNights = 130,
  kCfgAlwaysRun = 131,
  kCfgNewbieDesktop = 132,
  kCfgSaveDesktop = 133,
  kCfgCancelGumpOpen = 134,
  kCfgFilterWeather = 135,
  kCfgSeason = 136,
  kCfgNumPassTries = 137,
  kCfgTreeCanopies = 138,
  kCfgDesolation = 139,
  kCfgCombatMusic = 140,
  kCfgClientLogin = 141,
  kCfgColorOutOfRange = 142,
  kCfgRuntimeDebugMsg = 143,
  kCfgShiftForContext = 144,
  kCfgQuestionFlags = 145,
  kCfgDisableMenubar = 146,
  kCfgItemPropsMode = 147,
  kCfgItemPropsIcon = 148,
  kCfgHouseCacheSize = 149,
  kCfgCollectMetrics = 150,};

constexpr int kConfigDirectiveCount = 150;

// Text buffers, each with room for the terminating zero.
constexpr size_t kConfigNameSize = 32;        // names and passwords
constexpr size_t kConfigPathSize = 261;       // the CD data path: 260 characters
constexpr size_t kConfigShortTextSize = 32;   // resolutions, item-property mode

// Every value a directive sets, with the value the program starts with.
// Flags, numbers and colours are 32-bit so that the directive table can
// point at them.
struct ConfigState {
  // Flags ("on"/"yes").
  int32_t sound, music, obscenityFilter, frameCounter, fullScreen, showIntroAnim, autoLogIn,
      orderCacheOnStartup, rememberAcctPW, useVerData, journalSaveUnicode, notorietyQuery,
      useCircleTrans, filterPWOn, footsteps, showTips, scaleBarkTimes, frameSkipping,
      allowPathfind, holdTabForCombat, offsetGumps, autoArrangeMinimized, unicodeSpeech,
      sound8Bit, reverseSpeakers, chatAntiAlias, assumePlayAsGhost, useToolTips, censorFlesh,
      censorBlood, coloredLighting, shadedFonts, clientFirstLaunch, showIncomingNames,
      statReport, darkNights, alwaysRun, newbieDesktop, filterWeather, treeCanopies,
      desolation, combatMusic, shiftForContext, disableMenubar, itemPropsIcon, collectMetrics,
      saveJournal;
  // Flags with word sets of their own.
  int32_t popupHelpSticky, translationServer, translationServerAutomatic, enableMessenger,
      koMessengerPing, popupHelpPersistant, allowWindowResize, globalQueue, runtimeDebugMsg,
      popupHelpEnabled, mouseThread, hdUsage, colorOutOfRange, use565, pageFlip,
      gdiFullScreen;
  bool gdiFullScreenGiven;   // `GDIFullScreen` was read: `PageFlip` leaves the GDI flag
  // Numbers.
  int32_t cacheSize, soundVol, musicVol, lastTip, currentVer, barkTimeModifier, altKeyModNum,
      chatFontNumber, chatSpaceWidth, barkFontNumber, spamLimit, clientLogin, questionFlags,
      houseCacheSize, circleTransRadius, toolTipPreDelay, popupHelpPreDelay, toolTipFont,
      popupHelpTextFont, skillReportDiff, lastServerID, defaultChar, nextLoginKey,
      partyMessageColor;
  // Colours (RGB555).
  int32_t combatHueColor, chatColorSelfText, chatColorSelfName, chatColorOpsText,
      chatColorOpsName, chatColorMutedText, chatColorMutedName, chatColorText, chatColorName,
      chatColorMenuOption, chatColorInput, chatColorSystemMessage,
      chatColorConferenceMenuBackground, chatColorCommandMenuBackground,
      chatColorUserListBackground, chatColorTextBackground, chatColorInputBackground,
      chatColorDialogBackground, profileColor1, profileColor2, toolTipTextColor,
      popupHelpTextColor, censoredBloodColor;
  // The highlight directives: hue numbers of the notoriety colours, and the
  // colour table (entries 1-6, lowest bit set) that the hue manager converts.
  int32_t highlightColorInnocent, highlightColorFriend, highlightColorCanAttack,
      highlightColorCriminal, highlightColorEnemy, highlightColorMurderer;
  int32_t highlightColors[7];

  // Texts.
  char cdRomDataPath[kConfigPathSize];
  char playerName[kConfigNameSize];
  char password[kConfigNameSize];
  char filterPassword[kConfigNameSize];
  char acctID[kConfigNameSize];
  char acctLastName[kConfigNameSize];
  char acctPassword[kConfigNameSize];
  char fullScreenRes[kConfigShortTextSize];
  char gamePlayWindowSize[kConfigShortTextSize];
  char itemPropsMode[kConfigShortTextSize];
  std::string journalSaveFile;
  // The login file's name; empty means "login.cfg".
  std::string loginServerFile;

  // Server addresses (first address byte most significant).
  uint32_t editServerAddress;
  uint16_t editServerPort;
  uint32_t userCentralAddress;
  uint16_t userCentralPort;
};

extern ConfigState g_Config;

// The chosen character's name: the `PlayerName` directive's own buffer, set
// when a character is chosen or created and emptied at logout. The windows
// that show it (trade, bill signature, board posts) read it here.
inline char (&gPlayerName)[kConfigNameSize] = g_Config.playerName;

// The login server lists of `LoginServer` and `BackupLoginServer`. An entry
// holds either a numeric address and port, or the whole text ("host,port")
// to be resolved when connecting.
struct LoginServerEntry {
  uint32_t address = 0;
  uint16_t port = 0;
  std::string host;
};

constexpr int kMaxLoginServers = 8;

struct LoginServerList {
  LoginServerEntry entries[kMaxLoginServers];
  int count = 0;
  int selected = -1;   // -1 until an entry exists
};

extern LoginServerList g_LoginServers;
extern LoginServerList g_BackupLoginServers;

// How a directive's value is read.
enum class CfgForm : uint8_t {
  Flag,            // "on"/"yes" 1, else 0
  FlagWide,        // "on"/"yes"/"true"/"1" 1, else 0
  FlagTrue,        // "on"/"yes"/"true" 1, else 0
  Number,          // atoi, clamped to [min, max]
  NumberInRange,   // "%d", taken only inside [min, max]
  Byte,            // "%d", kept as one byte
  Color,           // ParseColorString
  Highlight,       // colour and hue number
  Text, Password, Address,
  Special,         // a rule of its own (see applyConfigDirective)
  Ignored,         // kept in the file, applying does nothing
};

// The typed option tables of the options window, which the server-kept
// configuration resets to their defaults.
enum class CfgOption : uint8_t { None, Flag, Color, Hue, Number, Font };

struct ConfigDirectiveRow {
  const char* name;   // null ends the table
  int32_t id;
  CfgForm form;
  int32_t ConfigState::*field;   // flags, numbers, colours; else null
  int32_t start;
  int32_t defaultValue;          // what ResetConfigDirectivesToDefaults restores
  CfgOption option;
  int32_t min, max;
  const char* startText;         // texts with a start value
};

// Ordered by id, ended by a row with a null name.
extern const ConfigDirectiveRow kConfigDirectives[kConfigDirectiveCount + 1];

// Case-insensitive; null when unknown.
const ConfigDirectiveRow* FindConfigDirective(const char* name);
const ConfigDirectiveRow* FindConfigDirective(int32_t id);
const char* ConfigDirectiveName(int32_t id);

// Every value back to the one the program starts with.
void ResetConfigToStartValues();
// Every entry of the typed option tables back to its default.
void ResetConfigDirectivesToDefaults();

// Applies one value. With the per-character flag, `LoginServer` and
// `BackupLoginServer` are ignored.
void applyConfigDirective(int32_t id, const char* value, bool perCharacter);

// Rewrites (or adds) the directive's line in the character's file when a
// character is chosen, else in the global file. Password directives are
// scrambled on the way out.
void saveConfigDirective(int32_t id, const char* value);
// The same, always in the global file.
void saveGlobalConfigDirective(int32_t id, const char* value);
// The directive's value text (its first word) from the character's file or
// the global file, cut to the buffer; false when absent.
bool getKOCfgDirective(int32_t id, char* buffer, size_t size);

// Four groups of one to three digits separated by dots, a comma and a port
// of four or five digits.
bool IsNumericAddress(const char* text);
// "a.b.c.d,port" -> address (a most significant) and port.
void ParseNumericAddress(const char* text, uint32_t* address, uint16_t* port);
// The host part (up to the comma) looked up by name; the port after the
// comma (0 when absent). A name with several addresses gives them in turn on
// successive calls. Unknown names give zeros.
void ResolveServerName(const char* text, uint8_t address[4], uint16_t* port);

// "Desktop/<account>/<shard>/<character>/<file>" with each name made safe as
// one folder name, or "Desktop/common/<file>" while the server keeps the
// configuration files; empty when no shard or character is chosen.
std::string CharacterFileName(const char* file);
// Writes a file whole beside its place and renames it over, so the old file
// stays intact until the new one is complete. False when either step fails.
bool ReplaceFileContents(const std::string& path, const void* data, size_t size);
// Makes a name safe as a single folder name under "Desktop": the characters
// that separate or climb folders go, and the result is bounded.
std::string SafeFolderName(const char* name);

// The login file's name ("login.cfg" unless `LoginServerFile` named another).
std::string LoginFileName();

// Program-load state again (values, lists, the once-per-run mark); tests.
void ResetConfigForTests();
