// The user's options: six static tables, one per kind of value (on/off, on/off
// taking effect at the next start, colours, slider numbers, font numbers and
// text choices), that give each program-wide option variable its key and
// default. The options window reads and changes options by key through the
// accessors below; the savers write every option back into `ko.cfg` as
// "key=value" lines, which the configuration reader takes at the next start.
//
// Keys compare exactly (case-sensitive). A key that names no row reads as 0,
// false or an empty text and is ignored by every setter. A restart-pending
// option is named with a trailing "$": its new value is kept as pending (and
// saved) while the variable itself keeps its old value for the rest of the
// run. Three colour keys stand beside the table: "%SpeechHue" and
// "%EmoteHue" (the character's speech colours, kept in the character data)
// and "%PartyMessageColor" (the `PartyMessageColor` row).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The radio options' text buffers hold this many bytes, terminator included.
constexpr size_t kRadioOptionSize = 512;

bool IsSavedBoolConfigOption(std::u16string_view key);
bool GetSavedBoolConfigOption(std::u16string_view key);
bool GetDefaultBoolConfigOption(std::u16string_view key);
void SetSavedBoolConfigOption(std::u16string_view key, bool value);

bool IsSavedColorConfigOption(std::u16string_view key);
int32_t GetSavedColorConfigOption(std::u16string_view key);
int32_t GetDefaultColorConfigOption(std::u16string_view key);
void SetSavedColorConfigOption(std::u16string_view key, int32_t value);
// True for a row whose value is a hue number (false for RGB555 and for keys
// the table does not know).
bool IsHueConfigOption(std::u16string_view key);

int32_t GetSavedSliderConfigOption(std::u16string_view key);
int32_t GetDefaultSliderConfigOption(std::u16string_view key);
void SetSavedSliderConfigOption(std::u16string_view key, int32_t value);

int32_t GetSavedUnifontConfigOption(std::u16string_view key);
int32_t GetDefaultUnifontConfigOption(std::u16string_view key);
void SetSavedUnifontConfigOption(std::u16string_view key, int32_t value);

std::string GetSavedRadioConfigOption(std::u16string_view key);
std::string GetDefaultRadioConfigOption(std::u16string_view key);
void SetSavedRadioConfigOption(std::u16string_view key, std::u16string_view value);

// The notice that a restart-pending option changed: set by the setter, read
// and cleared by the options window.
// The language the options show as chosen: the one picked in this session,
// else the one in use.
std::string ShownLanguageCode();
bool RestartNoticePending();
void SetRestartNoticePending(bool on);

// True for the lines the savers own: the rule line and every line whose first
// word is an option key.
bool IsSavedConfigOptionLine(std::string_view line);
// The global file's option lines.
void SaveConfigOptionsOldWay();
// The global file, the character's hues, then the character's own file.
void SaveConfigOptions();

// A file's text with its option lines replaced: the user's lines in order
// (trailing empty ones dropped), the rule line and the options. The account
// secrets are left out when asked (and always in the game-room login).
// `who` names the saver in the log.
std::string ComposeConfigOptionFile(const std::string& oldText, bool dropAccountSecrets,
                                    const char* who = "SaveConfigOptions");
// The option lines alone, as ComposeConfigOptionFile writes them.
std::vector<std::string> ConfigOptionLines(bool dropAccountSecrets);

// Every option, pending value and the notice back to the program's start;
// tests.
void ResetOptionTablesForTests();
