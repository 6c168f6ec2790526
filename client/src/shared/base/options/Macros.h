// Macros: a key with its modifier state bound to up to ten actions (speak,
// walk, open a window, use a skill, cast, target, wait...).
//
// Design note. Macros are kept per character in "macros.txt", a text file of
// one key line, up to ten action lines and an end line per macro. Action
// lines are "+" and the action's text as UTF-16 little-endian units, read
// unit by unit; a text with a unit holding a line end byte is written after
// "+" and a mark as UTF-8 instead, so that its line does not end inside it;
// an older form without the "+" holds 8-bit text. The key line
// names the key by the system's name of its scan code, which "keynames.txt"
// lists (line n names scan code n); a name the table does not hold starts no
// macro. The window procedure starts a macro when its key is pressed with
// exactly its modifiers; the runner then does one action per world frame,
// waiting out delays and target cursors, and gives a macro up after more
// than ten failed tries of an action. The list is replaced whole by a reload
// or by the options window's Apply; a macro running at that moment stops,
// since its record is gone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "src/ByteReader.h"

constexpr int kMacroMaxActions = 10;
constexpr int kMacroKeyNameCount = 89;
// The line reader keeps this many characters of a line.
constexpr size_t kMacroLineBytes = 256;
constexpr const char* kMacroFileName = "macros.txt";
constexpr const char* kKeyNamesFileName = "keynames.txt";
constexpr const char* kMacroEndLine = "########";
// World frames the runner waits for a target cursor; failures of one
// action before the macro is given up.
constexpr int kMacroTargetWaitFrames = 100;
constexpr int kMacroFailureLimit = 10;
// World frames between two Arm/Disarm actions.
constexpr int kArmDisarmCooldown = 22;

enum MacroActionId : int32_t {
  kMacroSay = 1, kMacroEmote, kMacroWhisper, kMacroYell, kMacroWalk, kMacroWarPeace, kMacroPaste,
  kMacroOpen, kMacroClose, kMacroMinimize, kMacroMaximize, kMacroOpenDoor, kMacroUseSkill, kMacroLastSkill,
  kMacroCastSpell, kMacroLastSpell, kMacroLastObject, kMacroBow, kMacroSalute, kMacroQuitGame,
  kMacroAllNames, kMacroLastTarget, kMacroTargetSelf, kMacroArmDisarm, kMacroWaitForTarget,
  kMacroTargetNext, kMacroAttackLast, kMacroDelay, kMacroCircleTrans, kMacroCommand, kMacroCloseGumps,
  kMacroAlwaysRun, kMacroSaveDesktop, kMacroKillGumpOpen, kMacroPrimaryAbility, kMacroSecondaryAbility,
  kMacroSetUpdateRange, kMacroModifyUpdateRange, kMacroIncreaseUpdateRange, kMacroDecreaseUpdateRange,
  kMacroMaxUpdateRange, kMacroMinUpdateRange, kMacroDefaultUpdateRange, kMacroUpdateRangeInfo,
  kMacroEnableRangeColor, kMacroDisableRangeColor, kMacroToggleRangeColor,
};
constexpr int32_t kMacroActionCount = 47;
// The editor's "(NONE)" entry.
constexpr int32_t kMacroNoAction = 99;

// What an action's argument is.
enum class MacroArgument { None, Text, Direction, Window, Skill, Spell, Hand };

enum MacroWindowKind : int32_t {
  kMacroWindowConfiguration = 0, kMacroWindowPaperdoll, kMacroWindowStatus, kMacroWindowJournal,
  kMacroWindowSkills, kMacroWindowMageSpellbook, kMacroWindowChat, kMacroWindowBackpack,
  kMacroWindowOverview, kMacroWindowMail, kMacroWindowPartyManifest, kMacroWindowPartyChat,
  kMacroWindowNecroSpellbook, kMacroWindowPaladinSpellbook, kMacroWindowCombatBook,
};
constexpr int32_t kMacroWindowCount = 15;
constexpr int32_t kMacroDirectionCount = 8;

struct MacroAction {
  int32_t action = 0;     // 1..47
  int32_t argument = 0;   // direction, window kind, skill, spell or hand
  bool hasText = false;
  std::u16string text;
  int32_t spare[2] = {0, 0};
};

struct MacroRecord {
  int32_t virtualKey = 0;
  int32_t scanValue = 0;   // the scan code times 65536
  int32_t ctrl = 0, alt = 0, shift = 0;
  int32_t actionCount = 0;
  MacroAction actions[kMacroMaxActions];
};

using MacroList = std::vector<MacroRecord>;
// The live macros, in file order.
extern MacroList g_Macros;

// The names of the tables. Null (or "") for a number outside them.
const char* MacroActionName(int32_t action);
MacroArgument MacroArgumentOf(int32_t action);
const char* MacroDirectionFileName(int32_t direction);
const char* MacroDirectionEditorName(int32_t direction);
const char* MacroWindowName(int32_t kind);
bool MacroWindowMinimizable(int32_t kind);
const char* MacroHandFileName(int32_t hand);
const char* MacroHandEditorName(int32_t hand);   // hands 1 and 2

// The key names of "keynames.txt" (line n names scan code n).
struct MacroKeyNames {
  std::string names[kMacroKeyNameCount];
};
extern MacroKeyNames g_MacroKeyNames;

// One line of a macro file: up to 256 bytes, zero-terminated.
struct MacroLine {
  uint8_t bytes[kMacroLineBytes + 1] = {};
  size_t length = 0;
};
// Reads the next line: bytes up to a carriage return or line feed (a
// following line end of the other kind is taken too), at most 256 kept, the
// rest of a longer line dropped. False at the end of the data.
bool ReadMacroLine(ByteReader& reader, MacroLine* line);
// The same for a "+" line, whose text is UTF-16 units: a line end counts
// where a unit would begin when the byte after it cannot be the high byte
// of a unit (the next line begins with a printable byte), so units such as
// U+010D or U+040A that older files hold keep their 0x0D and 0x0A bytes;
// where a high byte would stand, when the next line's "+" or "########" or
// the end follows it (a damaged line of an odd byte count).
bool ReadMacroUnitLine(ByteReader& reader, MacroLine* line);

void ParseKeyNames(const uint8_t* data, size_t size, MacroKeyNames* names);
// Reads a whole macro file against the key names.
MacroList ParseMacroFile(const uint8_t* data, size_t size, const MacroKeyNames& names);
// The file's bytes for a list.
std::vector<uint8_t> WriteMacroFile(const MacroList& macros);
// One action's text and back. Parse answers false for a word that names no
// action.
std::u16string MacroActionText(const MacroAction& action);
bool ParseMacroActionText(std::u16string_view text, MacroAction* action);

// The file the macros of the chosen character live in ("" when no shard or
// character is chosen).
std::string CharacterMacroFileName();
// Reads the key names and the macro file into g_Macros.
void LoadMacros();
// Writes g_Macros to the character's file (or the one on the search paths).
bool SaveMacroFile();
void FreeMacroList();
// Replaces the live list (the options window's Apply); a running macro stops.
void ReplaceMacros(const MacroList& macros);
// Counts the replacements of the live list (a load, Apply, the list freed):
// what was named in the list before a change names nothing after it.
uint32_t MacroListGeneration();

// The runner.
struct MacroRunner {
  int32_t running = -1;   // index into g_Macros, -1 for none
  int32_t step = 0;
  bool delayActive = false;
  int32_t delayFrames = 0, delayLimit = 0;
  bool targetWaitActive = false;
  int32_t targetWaitFrames = 0;
  int32_t failures = 0;
  int32_t armCooldown = 0;
  // Per hand (1 left, 2 right): the item Arm/Disarm took off, 0 for none.
  int32_t armedItem[3] = {0, 0, 0};
  // The mobile TargetNext selected last.
  uint32_t lastSelectedMobile = 0;
};
extern MacroRunner g_MacroRunner;

// The first macro with this key and exactly these modifiers, -1 for none.
int FindMacroForKey(uint16_t virtualKey, bool ctrl, bool shift, bool alt);
void StartMacro(int index);
void RunMacroStep();
// 0 for a failure to be retried, nonzero otherwise.
int ExecuteMacroAction(MacroRecord& record, int step);
// The Arm/Disarm cooldown, lowered once per world frame.
void MacroCooldownStep();
void ResetMacroRunner();

// Action parts.
void OpenMacroWindow(int32_t kind);
class CGump;
CGump* FindMacroWindow(int32_t kind);
void RequestAllNames();
void MacroArmDisarm(int32_t hand);
void MacroTargetNext();

// The automation export: every macro in XDR form (big-endian integers,
// texts as UTF-8 with a length and zero padding to four bytes).
class XdrStream;
void WriteMacroExport(const MacroList& macros, XdrStream& out);
std::vector<uint8_t> EncodeMacroExport(const MacroList& macros);
void ExportMacros();

// Fills the application's macro services.
void InstallMacros();
void RemoveMacros();
