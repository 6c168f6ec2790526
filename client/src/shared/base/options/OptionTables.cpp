/*
 * Binds option keys to the program variables behind them and serves read, default and write by
 * key. A lookup walks one table until a row's key matches; a getter reads through the row's
 * pointer, so it sees whatever the rest of the program last wrote there. A setter for a key with a
 * live effect also tells the subsystem concerned, then stores the value in the row. Restart-only
 * options and the language are parked in static state instead and raise a shared notice flag. The
 * same tables decide which lines of a configuration file belong to the options and produce the
 * lines that replace them.
 */
#include "options/OptionTables.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "app/App.h"
#include "app/EntryLinks.h"
#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/MainWindow.h"
#include "app/Presentation.h"
#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "data/DataServices.h"
#include "data/LanguageManager.h"
#include "gumps/GumpServices.h"
#include "options/OptionServices.h"
#include "render/RenderServices.h"
#include "windows/GameAreaEdgeGump.h"

namespace {

// Any non-zero variable reads as true, while Set stores exactly 1 or 0.
struct BoolRow {
  const char* key;
  int32_t* value;
  uint8_t defaultValue;
  bool Get() const { return *value != 0; }
  void Set(bool on) const { *value = on ? 1 : 0; }
};

// The variable keeps its value for the run; the new one waits in `pending`
// until it is saved and read back at the next start.
struct PendingRow {
  const char* key;
  int32_t* value;
  // While this is 0, `pendingValue` means nothing and the variable itself is the answer; see
  // Effective.
  uint8_t isPending;
  uint8_t pendingValue;
  uint8_t defaultValue;
};

struct ColorRow {
  const char* key;
  int32_t* value;
  int32_t defaultValue;
  // Also picks the form in which ConfigOptionLines writes the value: decimal for a hue, "#rrggbb"
  // for RGB555.
  int32_t isHue;   // 1 a hue number, 0 RGB555 (red highest)
};

struct NumberRow {
  const char* key;
  int32_t* value;
  int32_t defaultValue;
};

struct RadioRow {
  const char* key;
  char* text;
  // The full capacity of the buffer behind `text`, terminator included; StoreText cuts longer
  // values to fit.
  size_t size;
  const char* defaultText;
};

ConfigState& c = g_Config;

// `Language` is no configuration directive: it lives here only.
char g_languageOption[kRadioOptionSize] = "English";

// Each table ends with a null key, which is the only thing that stops the loops over it, so new
// rows go above that last one. Row order is also the order of the saved lines.
BoolRow g_boolRows[] = {
    {"Sound", &c.sound, 1},
    {"Music", &c.music, 1},
    {"Footsteps", &c.footsteps, 1},
    {"AllowPathfind", &c.allowPathfind, 1},
    {"HoldTabForCombat", &c.holdTabForCombat, 1},
    {"OffsetGumps", &c.offsetGumps, 1},
    {"AutoArrangeMinimized", &c.autoArrangeMinimized, 1},
    {"AssumePlayAsGhost", &c.assumePlayAsGhost, 0},
    {"UseCircleTrans", &c.useCircleTrans, 0},
    {"ScaleBarkTimes", &c.scaleBarkTimes, 1},
    {"FrameSkipping", &c.frameSkipping, 0},
    {"NotorietyQuery", &c.notorietyQuery, 1},
    {"ShowIntroAnim", &c.showIntroAnim, 0},
    {"OrderCacheOnStartup", &c.orderCacheOnStartup, 0},
    {"SaveJournal", &c.saveJournal, 0},
    {"JournalSaveUnicode", &c.journalSaveUnicode, 0},
    {"RememberAcctPW", &c.rememberAcctPW, 0},
    {"GlobalQueue", &c.globalQueue, 0},
    {"FilterPWOn", &c.filterPWOn, 0},
    {"ObscenityFilter", &c.obscenityFilter, 1},
    {"FullScreen", &c.fullScreen, 0},
    {"UseToolTips", &c.useToolTips, 1},
    {"PopupHelpEnabled", &c.popupHelpEnabled, 1},
    {"PopupHelpSticky", &c.popupHelpSticky, 0},
    {"PopupHelpPersistant", &c.popupHelpPersistant, 1},
    {"TranslationServer", &c.translationServer, 0},
    {"TranslationServerAutomatic", &c.translationServerAutomatic, 1},
    {"ColoredLighting", &c.coloredLighting, 1},
    {"ShadedFonts", &c.shadedFonts, 0},
    {"ShowIncomingNames", &c.showIncomingNames, 1},
    {"StatReport", &c.statReport, 1},
    {"DarkNights", &c.darkNights, 0},
    {"AlwaysRun", &c.alwaysRun, 0},
    {"NewbieDesktop", &c.newbieDesktop, 0},
    {"TreeCanopies", &c.treeCanopies, 0},
    {"Desolation", &c.desolation, 1},
    {"CombatMusic", &c.combatMusic, 1},
    {"ColorOutOfRange", &c.colorOutOfRange, 1},
    {"ShiftForContext", &c.shiftForContext, 0},
    {"DisableMenubar", &c.disableMenubar, 0},
    {"ItemPropsIcon", &c.itemPropsIcon, 1},
    {"CollectMetrics", &c.collectMetrics, 1},
    {nullptr, nullptr, 0},
};

// Keys stand here without the "$" that callers add, because the saved line uses the bare key. The
// two zeros in each row are `isPending` and `pendingValue`: nothing waits at start-up.
PendingRow g_pendingRows[] = {
    {"Sound8Bit", &c.sound8Bit, 0, 0, 0},
    {"ReverseSpeakers", &c.reverseSpeakers, 0, 0, 0},
    {"UnicodeSpeech", &c.unicodeSpeech, 0, 0, 0},
    {"MouseThread", &c.mouseThread, 0, 0, 1},
    {"PageFlip", &c.pageFlip, 0, 0, 1},
    {"GDIFullScreen", &c.gdiFullScreen, 0, 0, 0},
    {"Use565", &c.use565, 0, 0, 0},
    {"EnableMessenger", &c.enableMessenger, 0, 0, 1},
    {"KOMessengerPing", &c.koMessengerPing, 0, 0, 1},
    {nullptr, nullptr, 0, 0, 0},
};

constexpr int32_t kRgb = 0, kHue = 1;

// RGB555 defaults hold five bits per channel: 0x7C1F is red 31, green 0, blue 31. The hue rows
// hold plain decimal hue numbers, so the two kinds must not be mixed up when a row is added.
ColorRow g_colorRows[] = {
    {"ChatColorInput", &c.chatColorInput, 0x7BDE, kRgb},
    {"ChatColorMenuOption", &c.chatColorMenuOption, 0x7FE0, kRgb},
    {"ChatColorName", &c.chatColorName, 0x3DE0, kRgb},
    {"ChatColorText", &c.chatColorText, 0x7FE0, kRgb},
    {"ChatColorMutedName", &c.chatColorMutedName, 0x000F, kRgb},
    {"ChatColorMutedText", &c.chatColorMutedText, 0x001F, kRgb},
    {"ChatColorOpsName", &c.chatColorOpsName, 0x3C0F, kRgb},
    {"ChatColorOpsText", &c.chatColorOpsText, 0x7C1F, kRgb},
    {"ChatColorSelfName", &c.chatColorSelfName, 0x3DEF, kRgb},
    {"ChatColorSelfText", &c.chatColorSelfText, 0x7FFF, kRgb},
    {"ChatColorSystemMessage", &c.chatColorSystemMessage, 0x03E0, kRgb},
    {"ChatColorTextBackground", &c.chatColorTextBackground, 0, kRgb},
    {"ChatColorInputBackground", &c.chatColorInputBackground, 0, kRgb},
    {"ChatColorUserListBackground", &c.chatColorUserListBackground, 0, kRgb},
    {"ChatColorConferenceMenuBackground", &c.chatColorConferenceMenuBackground, 0x0C63, kRgb},
    {"ChatColorCommandMenuBackground", &c.chatColorCommandMenuBackground, 0x0C63, kRgb},
    {"ChatColorDialogBackground", &c.chatColorDialogBackground, 0, kRgb},
    {"ToolTipTextColor", &c.toolTipTextColor, 0x7FFF, kRgb},
    {"HighlightColorInnocent", &c.highlightColorInnocent, 89, kHue},
    {"HighlightColorFriend", &c.highlightColorFriend, 63, kHue},
    {"HighlightColorCanAttack", &c.highlightColorCanAttack, 946, kHue},
    {"HighlightColorCriminal", &c.highlightColorCriminal, 946, kHue},
    {"HighlightColorEnemy", &c.highlightColorEnemy, 144, kHue},
    {"HighlightColorMurderer", &c.highlightColorMurderer, 34, kHue},
    {"PopupHelpTextColor", &c.popupHelpTextColor, 0x7FFF, kRgb},
    {"PartyMessageColor", &c.partyMessageColor, 144, kHue},
    {nullptr, nullptr, 0, 0},
};

NumberRow g_sliderRows[] = {
    {"SkillReportDiff", &c.skillReportDiff, 10},
    {"SoundVol", &c.soundVol, 255},
    {"MusicVol", &c.musicVol, 255},
    {"BarkTimeModifier", &c.barkTimeModifier, 100},
    {"CircleTransRadius", &c.circleTransRadius, 64},
    {"ToolTipPreDelay", &c.toolTipPreDelay, 1000},
    {"PopupHelpPreDelay", &c.popupHelpPreDelay, 1000},
    {"QuestionFlags", &c.questionFlags, 0},
    {"HouseCacheSize", &c.houseCacheSize, 300},
    {nullptr, nullptr, 0},
};

// Kept apart from the sliders because the font accessors search this table only; a font key passed
// to a slider accessor finds nothing and reads as 0.
NumberRow g_fontRows[] = {
    {"ChatFontNumber", &c.chatFontNumber, 2},
    {"BarkFontNumber", &c.barkFontNumber, 0},
    {"PopupHelpTextFont", &c.popupHelpTextFont, 1},
    {"ToolTipFont", &c.toolTipFont, 1},
    {nullptr, nullptr, 0},
};

// Each size is taken from the array itself, not from a pointer, so it is the real capacity.
// `Language` points at the local buffer, the others into the configuration.
RadioRow g_radioRows[] = {
    {"FullScreenRes", c.fullScreenRes, sizeof c.fullScreenRes, "640x480"},
    {"GamePlayWindowSize", c.gamePlayWindowSize, sizeof c.gamePlayWindowSize, "640x480"},
    {"Language", g_languageOption, sizeof g_languageOption, "English"},
    {"ItemPropsMode", c.itemPropsMode, sizeof c.itemPropsMode, "Follow Mouse"},
    {nullptr, nullptr, 0, nullptr},
};

// No table row carries a key with "%", so these are compared by hand in the colour accessors and
// ConfigOptionLines never writes them.
constexpr const char* kSpeechHueKey = "%SpeechHue";
constexpr const char* kEmoteHueKey = "%EmoteHue";
constexpr const char* kPartyColorKey = "%PartyMessageColor";

// Raised by a changed pending option or a newly picked language. Nothing lowers it when the player
// changes back; only SetRestartNoticePending and the test reset do.
bool g_restartNotice = false;

// The language the player picked in this session, written into the
// configuration as `UserLanguageCodeString` (which the language start-up
// reads) and read at the next start; empty until he picks one that differs.
char g_pickedLanguage[4] = {};
constexpr const char* kLanguageDirective = "UserLanguageCodeString";

// The player's choice: picked now, else the one the configuration named at
// start-up; empty while the system's locale decides.
const char* ChosenLanguage() {
  return g_pickedLanguage[0] ? g_pickedLanguage : LanguageManager::getConfiguredLanguageCodeString();
}

// A choice of the same language as the one in use changes nothing, and
// leaves the locale deciding when the player never chose; another one is
// kept, and read at the next start.
void ChooseLanguage(std::u16string_view name) {
  const std::string code = LanguageManager::codeOfLanguageName(std::u16string(name));
  // A name that yields no code leaves the earlier choice standing.
  if (code.empty()) return;
  const char* inUse = LanguageManager::getUserLanguageCodeString();
  if (!*inUse) return;   // no language settled yet: nothing to compare with
  const char* chosen = ChosenLanguage();
  // Compared with the current choice first, and with the language in use only if there is no
  // choice. Picking the language in use without ever having chosen one therefore stores nothing,
  // and no directive line is written.
  if (strcasecmp(code.c_str(), *chosen ? chosen : inUse) == 0) return;
  // Three characters and the terminator fill the four-byte buffer.
  snprintf(g_pickedLanguage, sizeof g_pickedLanguage, "%.3s", code.c_str());
  // Going back to the language already in use is stored as a choice but does not itself call for a
  // restart.
  if (strcasecmp(code.c_str(), inUse) != 0) g_restartNotice = true;
}

// Unit by unit: a wide key matches an 8-bit key only when every unit equals
// the byte.
bool KeyIs(const char* name, std::u16string_view key) {
  // The lengths must agree first, so "Sound" does not match "SoundVol". Going through uint8_t
  // keeps a byte above 0x7F from being sign-extended into a different 16-bit unit.
  size_t n = strlen(name);
  if (n != key.size()) return false;
  for (size_t i = 0; i < n; ++i)
    if (key[i] != char16_t(uint8_t(name[i]))) return false;
  return true;
}

// Linear search that works for every row type with a `key` field and relies on the null-key row to
// end. The first match wins, and the result points into the static table, so writing through it
// changes the option.
template <typename Row>
Row* Find(Row* rows, std::u16string_view key) {
  for (Row* r = rows; r->key; ++r)
    if (KeyIs(r->key, key)) return r;
  return nullptr;
}

// "UnicodeSpeech$" names the pending row "UnicodeSpeech"; a key without the
// "$" names none.
PendingRow* FindPending(std::u16string_view key) {
  if (key.empty() || key.back() != u'$') return nullptr;
  // The lookup runs on the key less its last unit: "PageFlip$" is searched as "PageFlip".
  return Find(g_pendingRows, key.substr(0, key.size() - 1));
}

// The value the next start will see. The variable is reduced to 0 or 1 so that it can be compared
// directly with a default or a new value.
uint8_t Effective(const PendingRow& r) { return r.isPending ? r.pendingValue : uint8_t(*r.value != 0); }

// A slot outside 0 to kCharacterSlots - 1 becomes 0, which keeps the index valid for the
// per-character hue arrays.
int CurrentCharacterSlot() {
  int slot = g_Config.defaultChar;
  return slot >= 0 && slot < kCharacterSlots ? slot : 0;
}

bool StartsNoCase(const std::string& text, const char* prefix) {
  return strncasecmp(text.c_str(), prefix, strlen(prefix)) == 0;
}

// Keeps the low byte of each unit and drops the rest: U+0141 becomes 0x41, "A". Text outside the
// 8-bit range does not survive this.
std::string Narrow(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t u : text) out.push_back(char(uint8_t(u)));
  return out;
}

// snprintf cuts the text at size - 1 characters and always terminates it.
void StoreText(RadioRow& r, const std::string& text) { snprintf(r.text, r.size, "%s", text.c_str()); }

}  // namespace

// A pending option is recognised only with its "$": "PageFlip$" gives true, "PageFlip" false.
bool IsSavedBoolConfigOption(std::u16string_view key) {
  return Find(g_boolRows, key) != nullptr || FindPending(key) != nullptr;
}

// For a pending option this is the value waiting for the next start, which can differ from the
// variable the program is running with.
bool GetSavedBoolConfigOption(std::u16string_view key) {
  if (BoolRow* r = Find(g_boolRows, key)) return r->Get();
  if (PendingRow* r = FindPending(key)) return Effective(*r) != 0;
  return false;
}

bool GetDefaultBoolConfigOption(std::u16string_view key) {
  if (BoolRow* r = Find(g_boolRows, key)) return r->defaultValue != 0;
  if (PendingRow* r = FindPending(key)) return r->defaultValue != 0;
  return false;
}

// Live effects come first and the row is written afterwards, so the variable ends up holding
// `value` whatever the called subsystem did with it. An unknown key matches no branch and no row.
void SetSavedBoolConfigOption(std::u16string_view key, bool value) {
  if (KeyIs("FullScreen", key)) {
    SetFullScreen(value);
  } else if (KeyIs("PopupHelpEnabled", key)) {
    // Whatever the new value, the hover help showing now is switched off.
    GumpServicesSlot::Get().DisablePopupHelp();
  } else if (KeyIs("PopupHelpSticky", key)) {
    GumpServicesSlot::Get().StorePopupHelpSticky(value);
  } else if (KeyIs("PopupHelpPersistant", key)) {
    GumpServicesSlot::Get().StorePopupHelpPersistent(value);
  } else if (KeyIs("Sound", key)) {
    SoundManager::SetEnabled(value);
  } else if (KeyIs("Music", key)) {
    MusicManager::SetEnabled(value);
  }
  if (BoolRow* r = Find(g_boolRows, key)) {
    r->Set(value);
    return;
  }
  if (PendingRow* r = FindPending(key)) {
    // Compared with the effective value, not the variable: storing the same value again raises
    // nothing, while turning an option on and then off counts as two changes.
    if (Effective(*r) != uint8_t(value)) g_restartNotice = true;
    // From here on Effective answers from `pendingValue`, even when the new value equals the
    // variable. The variable itself is left alone.
    r->isPending = 1;
    r->pendingValue = value ? 1 : 0;
  }
}

bool IsSavedColorConfigOption(std::u16string_view key) {
  return Find(g_colorRows, key) || KeyIs(kSpeechHueKey, key) || KeyIs(kEmoteHueKey, key) ||
         KeyIs(kPartyColorKey, key);
}

// Answers from the table alone, so the "%" keys give false.
bool IsHueConfigOption(std::u16string_view key) {
  ColorRow* r = Find(g_colorRows, key);
  return r && r->isHue;
}

int32_t GetSavedColorConfigOption(std::u16string_view key) {
  if (KeyIs(kSpeechHueKey, key)) return g_App.speechHue;
  if (KeyIs(kEmoteHueKey, key)) return g_App.emoteHue;
  // The same variable as the `PartyMessageColor` row, reached by its second key.
  if (KeyIs(kPartyColorKey, key)) return g_Config.partyMessageColor;
  if (ColorRow* r = Find(g_colorRows, key)) return *r->value;
  return 0;
}

int32_t GetDefaultColorConfigOption(std::u16string_view key) {
  // A fresh random number on every call, so two calls can give two different defaults; a caller
  // that needs a stable one must keep the result.
  if (KeyIs(kSpeechHueKey, key) || KeyIs(kEmoteHueKey, key)) return RandomBelow(1000) + 1;
  // Differs from the table: asked as "PartyMessageColor", the same variable has the default 144.
  if (KeyIs(kPartyColorKey, key)) return 0;
  if (ColorRow* r = Find(g_colorRows, key)) return r->defaultValue;
  return 0;
}

// Table keys are finished inside the row branch and return there. The "%" keys have no row and
// fall through to the end, where the speech and emote hues are stored.
void SetSavedColorConfigOption(std::u16string_view key, int32_t value) {
  if (KeyIs("PopupHelpTextColor", key)) {
    // The help window reads the colour from the option when it draws.
    g_Config.popupHelpTextColor = value;
  }
  // Either key must update both copies of the party colour, or the option and the drawn text would
  // disagree.
  const bool party = KeyIs(kPartyColorKey, key) || KeyIs("PartyMessageColor", key);
  if (party) {
    // The party text colours its lines from the 16-bit copy.
    g_Config.partyMessageColor = value;
    g_App.partyHue = uint16_t(value);
  }
  if (ColorRow* r = Find(g_colorRows, key)) {
    *r->value = value;
    // The notoriety colours are kept converted beside their hue numbers; the
    // configuration reader's own conversion keeps the two forms alike.
    const ConfigDirectiveRow* directive = FindConfigDirective(r->key);
    // Only directives of the Highlight form have a converted twin. The hue is printed as decimal
    // text because applyConfigDirective takes text, as if the line had been read from the file;
    // the longest 32-bit number, 11 characters, fits the buffer.
    if (directive && directive->form == CfgForm::Highlight) {
      char text[16];
      snprintf(text, sizeof text, "%d", value);
      applyConfigDirective(directive->id, text, false);
    }
    return;
  }
  const int slot = CurrentCharacterSlot();
  if (KeyIs(kSpeechHueKey, key)) {
    // Written twice: once for the hue in use now, once into the character's slot, from which it is
    // kept with the character data.
    g_App.speechHue = uint16_t(value);
    g_App.charData.speechHues[slot] = uint16_t(value);
  } else if (KeyIs(kEmoteHueKey, key)) {
    g_App.emoteHue = uint16_t(value);
    g_App.charData.emoteHues[slot] = uint16_t(value);
  }
}

// The slider accessors pass numbers through as they are; no range is enforced here, so limits are
// up to the caller.
int32_t GetSavedSliderConfigOption(std::u16string_view key) {
  NumberRow* r = Find(g_sliderRows, key);
  return r ? *r->value : 0;
}

int32_t GetDefaultSliderConfigOption(std::u16string_view key) {
  NumberRow* r = Find(g_sliderRows, key);
  return r ? r->defaultValue : 0;
}

void SetSavedSliderConfigOption(std::u16string_view key, int32_t value) {
  // These three have a subsystem that holds its own copy of the value and must be told; the other
  // sliders only need their variable changed.
  if (KeyIs("CircleTransRadius", key)) RenderServicesSlot::Get().SetCircleTransRadius(value);
  else if (KeyIs("SoundVol", key)) SoundManager::SetVolume(value);
  else if (KeyIs("MusicVol", key)) MusicManager::SetVolume(value);
  // `PopupHelpPreDelay`: the help window reads its delay from the option.
  NumberRow* r = Find(g_sliderRows, key);
  if (!r) return;
  *r->value = value;
  // Done after the new limit is stored, so that the cache is cut at once instead of waiting for
  // its next use.
  if (KeyIs("HouseCacheSize", key)) DataServicesSlot::Get().TrimMultiCache(value);
}

int32_t GetSavedUnifontConfigOption(std::u16string_view key) {
  NumberRow* r = Find(g_fontRows, key);
  return r ? *r->value : 0;
}

int32_t GetDefaultUnifontConfigOption(std::u16string_view key) {
  NumberRow* r = Find(g_fontRows, key);
  return r ? r->defaultValue : 0;
}

void SetSavedUnifontConfigOption(std::u16string_view key, int32_t value) {
  // The help window and the tooltips read their fonts from these options.
  if (NumberRow* r = Find(g_fontRows, key)) *r->value = value;
}

std::string GetSavedRadioConfigOption(std::u16string_view key) {
  RadioRow* r = Find(g_radioRows, key);
  return r ? std::string(r->text) : std::string();
}

std::string GetDefaultRadioConfigOption(std::u16string_view key) {
  RadioRow* r = Find(g_radioRows, key);
  return r ? std::string(r->defaultText) : std::string();
}

// Acts on the special keys first, then stores the text, then makes the screen resolution fit the
// game window. The order matters where old and new text are compared.
void SetSavedRadioConfigOption(std::u16string_view key, std::u16string_view value) {
  RadioRow* r = Find(g_radioRows, key);
  const std::string text = Narrow(value);
  if (KeyIs("GamePlayWindowSize", key)) {
    // "800x600" gives w = 800 and h = 600. A number that cannot be read stays 0 and is passed on
    // as 0.
    int w = 0, h = 0;
    sscanf(text.c_str(), "%dx%d", &w, &h);
    SetGameWindowSize(w, h);
    // The edges and the draw surface depend on the game window's size, so both follow the size
    // change.
    GameAreaEdgeGump::RelayoutAll();
    WindowList().ResetDrawSurface();
  }
  bool resolutionChanged = false;
  // Must be worked out before StoreText overwrites the old resolution below.
  if (KeyIs("FullScreenRes", key)) resolutionChanged = strcasecmp(text.c_str(), g_Config.fullScreenRes) != 0;
  if (KeyIs("ItemPropsMode", key)) {
    // Matched as prefixes without regard to case, so "follow mouse" selects mode 2 and text after
    // the name is ignored. Text that matches none changes no mode but is still stored in the row.
    static const struct {
      const char* text;
      int mode;
    } kModes[] = {{"At Icon", 0}, {"Always Up", 1}, {"Follow Mouse", 2}, {"Single Click", 3}};
    for (const auto& m : kModes)
      if (StartsNoCase(text, m.text)) {
        OptionServicesSlot::Get().SetItemPropsMode(m.mode, false);
        break;
      }
  }
  if (KeyIs("Language", key)) ChooseLanguage(value);
  if (!r) return;
  StoreText(*r, text);
  if (resolutionChanged && g_Config.fullScreen) {
    // The new resolution takes effect only when full screen is entered again.
    SetFullScreen(false);
    SetFullScreen(true);
  }
  // Checked after a change to any radio option, so it holds whichever of the two sizes was set
  // last. With 640x480 full screen and an 800x600 window, the nested call raises the resolution;
  // the condition is then false, so the recursion stops after one level.
  if (strcmp(g_Config.fullScreenRes, "640x480") == 0 && strcmp(g_Config.gamePlayWindowSize, "800x600") == 0) {
    KOReport::warning(
        "SetSavedRadioConfigOption: cannot set 'GamePlayWindowSize' to '800x600' unless 'FullScreenRes' is at "
        "least '800x600'. Setting 'FullScreenRes=800x600'\n");
    SetSavedRadioConfigOption(u"FullScreenRes", u"800x600");
  }
}

// Unlike ChosenLanguage, this falls back to the language in use, so the player sees a language
// even when the locale decided it.
std::string ShownLanguageCode() {
  return g_pickedLanguage[0] ? g_pickedLanguage : LanguageManager::getUserLanguageCodeString();
}

bool RestartNoticePending() { return g_restartNotice; }
void SetRestartNoticePending(bool on) { g_restartNotice = on; }

// Decides by the first word alone, whatever value follows. ";Sound=on" has the first word
// ";Sound", which is no key, so a line commented out by the user stays his.
bool IsSavedConfigOptionLine(std::string_view line) {
  if (line == ";------------------------------") return true;
  // "=" counts as a separator, so "Sound=on", "Sound on" and "  Sound = on" all give the word
  // "Sound".
  constexpr std::string_view kSeparators = " \t\n\r\f=";
  const size_t start = line.find_first_not_of(kSeparators);
  if (start == std::string_view::npos) return false;
  const size_t end = line.find_first_of(kSeparators, start);
  // When no separator follows, npos is passed as the length and substr takes the rest of the line.
  const std::string_view word = line.substr(start, end == std::string_view::npos ? end : end - start);
  std::u16string key(word.begin(), word.end());
  // Where char is signed, bytes above 0x7F were sign-extended when copied into the key. This
  // brings them back to the plain byte value that KeyIs compares with.
  for (char16_t& u : key) u = char16_t(uint8_t(u));
  if (Find(g_boolRows, key) || Find(g_sliderRows, key) || Find(g_fontRows, key) || Find(g_radioRows, key))
    return true;
  if (IsSavedColorConfigOption(key)) return true;
  if (KeyIs(kLanguageDirective, key)) return true;
  // The file holds pending keys bare, so the "$" is added to satisfy FindPending.
  return FindPending(key + u"$") != nullptr;
}

// On/off options are always written; the other kinds only when they differ from their default, so
// a missing line means the default.
std::vector<std::string> ConfigOptionLines(bool dropAccountSecrets) {
  std::vector<std::string> lines;
  // Room for a full text option of 511 characters, "=", the terminator and a key of up to 63
  // characters; anything longer is cut by snprintf.
  char buffer[kRadioOptionSize + 64];
  auto add = [&](const char* key, const char* value) {
    snprintf(buffer, sizeof buffer, "%s=%s", key, value);
    lines.emplace_back(buffer);
  };
  // Prefix comparison, asked only about the on/off rows, where it holds back `RememberAcctPW`.
  auto secret = [](const char* key) {
    return strncmp(key, "AcctPassword", 12) == 0 || strncmp(key, "RememberAcctPW", 14) == 0 ||
           strncmp(key, "NumPassTries", 12) == 0;
  };
  for (const BoolRow* r = g_boolRows; r->key; ++r)
    if (!(dropAccountSecrets && secret(r->key))) add(r->key, r->Get() ? "on" : "off");
  // Writes the waiting value, not the variable, which is how a pending change reaches the next
  // start: `MouseThread` switched off gives "MouseThread=off".
  for (const PendingRow* r = g_pendingRows; r->key; ++r)
    if (Effective(*r) != r->defaultValue) add(r->key, Effective(*r) ? "on" : "off");
  for (const ColorRow* r = g_colorRows; r->key; ++r) {
    if (*r->value == r->defaultValue) continue;
    char value[16];
    const int32_t v = *r->value;
    // Each five-bit channel moves to the top of a byte with its low three bits zero: 0x7C1F
    // becomes "#f800f8" and 0x3DEF becomes "#787878".
    if (r->isHue) snprintf(value, sizeof value, "%d", v);
    else snprintf(value, sizeof value, "#%02x%02x%02x", (v >> 7) & 0xF8, (v >> 2) & 0xF8, (v & 0x1F) << 3);
    add(r->key, value);
  }
  for (const NumberRow* rows : {g_sliderRows, g_fontRows})
    for (const NumberRow* r = rows; r->key; ++r) {
      if (*r->value == r->defaultValue) continue;
      char value[16];
      snprintf(value, sizeof value, "%d", *r->value);
      add(r->key, value);
    }
  for (const RadioRow* r = g_radioRows; r->key; ++r)
    if (strcmp(r->text, r->defaultText) != 0) add(r->key, r->text);
  // Left out while the player has made no choice, so that the locale goes on deciding at the next
  // start.
  if (*ChosenLanguage()) add(kLanguageDirective, ChosenLanguage());
  return lines;
}

// Clears the state held in these tables and statics. The variables in g_Config keep their values,
// so a test that changed them must restore them itself.
void ResetOptionTablesForTests() {
  for (PendingRow* r = g_pendingRows; r->key; ++r) r->isPending = r->pendingValue = 0;
  snprintf(g_languageOption, sizeof g_languageOption, "%s", "English");
  g_restartNotice = false;
  g_pickedLanguage[0] = 0;
}
