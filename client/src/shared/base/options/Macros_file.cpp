// The macro file and the key names: reading, writing and where they live.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/App.h"
#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/SettingsNotice.h"
#include "data/DataServices.h"
#include "data/PlayerFiles.h"
#include "options/Macros.h"
#include "options/SkillNames.h"
#include "platform/keynames.h"
#include "platform/platform.h"
#include "windows/SkillStore.h"
#include "world/Spells.h"

MacroList g_Macros;
MacroKeyNames g_MacroKeyNames;

namespace {

struct ActionRow {
  const char* name;
  MacroArgument argument;
};

// Numbers 1 to 47, in order.
constexpr ActionRow kActions[kMacroActionCount] = {
    {"Say", MacroArgument::Text},           {"Emote", MacroArgument::Text},
    {"Whisper", MacroArgument::Text},       {"Yell", MacroArgument::Text},
    {"Walk", MacroArgument::Direction},     {"War/Peace", MacroArgument::None},
    {"Paste", MacroArgument::None},         {"Open", MacroArgument::Window},
    {"Close", MacroArgument::Window},       {"Minimize", MacroArgument::Window},
    {"Maximize", MacroArgument::Window},    {"OpenDoor", MacroArgument::None},
    {"UseSkill", MacroArgument::Skill},     {"LastSkill", MacroArgument::None},
    {"CastSpell", MacroArgument::Spell},    {"LastSpell", MacroArgument::None},
    {"LastObject", MacroArgument::None},    {"Bow", MacroArgument::None},
    {"Salute", MacroArgument::None},        {"QuitGame", MacroArgument::None},
    {"AllNames", MacroArgument::None},      {"LastTarget", MacroArgument::None},
    {"TargetSelf", MacroArgument::None},    {"Arm/Disarm", MacroArgument::Hand},
    {"WaitForTarg", MacroArgument::None},   {"TargetNext", MacroArgument::None},
    {"AttackLast", MacroArgument::None},    {"Delay", MacroArgument::Text},
    {"CircleTrans", MacroArgument::None},   {"Command", MacroArgument::Text},
    {"CloseGumps", MacroArgument::None},    {"AlwaysRun", MacroArgument::None},
    {"SaveDesktop", MacroArgument::None},   {"KillGumpOpen", MacroArgument::None},
    {"PrimaryAbility", MacroArgument::None}, {"SecondaryAbility", MacroArgument::None},
    {"SetUpdateRange", MacroArgument::Text}, {"ModifyUpdateRange", MacroArgument::Text},
    {"IncreaseUpdateRange", MacroArgument::None}, {"DecreaseUpdateRange", MacroArgument::None},
    {"MaxUpdateRange", MacroArgument::None}, {"MinUpdateRange", MacroArgument::None},
    {"DefaultUpdateRange", MacroArgument::None}, {"UpdateRangeInfo", MacroArgument::None},
    {"EnableRangeColor", MacroArgument::None}, {"DisableRangeColor", MacroArgument::None},
    {"ToggleRangeColor", MacroArgument::None},
};

constexpr const char* kDirectionFileNames[kMacroDirectionCount] = {"NW", "N", "NE", "E", "SE", "S", "SW", "W"};
constexpr const char* kDirectionEditorNames[kMacroDirectionCount] = {
    "NW (top)", "N (topright)", "NE (right)", "E (bottomright)",
    "SE (bottom)", "S (bottomleft)", "SW (left)", "W (topleft)"};

struct WindowRow {
  const char* name;
  bool minimizable;
};
constexpr WindowRow kWindows[kMacroWindowCount] = {
    {"Configuration", true}, {"Paperdoll", true},      {"Status", true},        {"Journal", true},
    {"Skills", true},        {"MageSpellbook", true},  {"Chat", true},          {"Backpack", true},
    {"Overview", false},     {"Mail", false},          {"PartyManifest", false}, {"PartyChat", false},
    {"NecroSpellbook", true}, {"PaladinSpellbook", true}, {"CombatBook", true},
};

// The key line's longest name, as the system gives it.
constexpr size_t kKeyNameLimit = 19;

bool IsLineEnd(uint8_t b) { return b == '\r' || b == '\n'; }

// Takes the line end at the reader's position: CR, LF, CR LF or LF CR.
void TakeLineEnd(ByteReader& reader) {
  const uint8_t* at = reader.current();
  if (!at || !IsLineEnd(*at)) return;
  const uint8_t first = *at;
  reader.skip(1);
  at = reader.current();
  if (at && IsLineEnd(*at) && *at != first) reader.skip(1);
}

void KeepByte(MacroLine* line, uint8_t b) {
  if (line->length < kMacroLineBytes) line->bytes[line->length++] = b;
}

bool EqualsAscii(std::u16string_view word, std::string_view name) {
  if (word.size() != name.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (word[i] != char16_t(uint8_t(name[i]))) return false;
  return true;
}

bool EqualsAsciiNoCase(std::u16string_view word, std::string_view name) {
  if (word.size() != name.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char16_t a = word[i], b = char16_t(uint8_t(name[i]));
    if (a >= u'a' && a <= u'z') a = char16_t(a - 32);
    if (b >= u'a' && b <= u'z') b = char16_t(b - 32);
    if (a != b) return false;
  }
  return true;
}

std::vector<std::u16string_view> Words(std::u16string_view text) {
  std::vector<std::u16string_view> words;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == u' ') ++at;
    size_t end = at;
    while (end < text.size() && text[end] != u' ') ++end;
    if (end > at) words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

std::u16string JoinWords(const std::vector<std::u16string_view>& words, size_t from) {
  std::u16string out;
  for (size_t i = from; i < words.size(); ++i) {
    if (!out.empty()) out += u' ';
    out.append(words[i]);
  }
  return out;
}

std::u16string Widen(const char* text) {
  std::u16string out;
  for (const char* p = text ? text : ""; *p; ++p) out += char16_t(uint8_t(*p));
  return out;
}

int32_t LookUpSkill(std::u16string_view name) {
  const int count = std::min<int>(g_SkillNames.count, kSkillCount);
  for (int i = 0; i < count; ++i) {
    const char* skill = g_SkillNames.names[i];
    if (EqualsAscii(name, std::string_view(skill, strnlen(skill, kSkillNameBytes)))) return i;
  }
  return 0;
}

bool SpellInTable(int32_t id) {
  const int32_t count = GetSpellCount();
  for (int32_t n = 0; n < count; ++n)
    if (id != 0 && GetSpellIdByIndex(n) == id) return true;
  return false;
}

int32_t LookUpSpell(std::u16string_view name) {
  const int32_t count = GetSpellCount();
  for (int32_t n = 0; n < count; ++n) {
    const int32_t id = GetSpellIdByIndex(n);
    const char* spell = GetSpellName(id);
    if (id && spell && EqualsAscii(name, spell)) return id;
  }
  return 0;
}

bool IsEndLine(const MacroLine& line) {
  return line.length >= 8 && memcmp(line.bytes, kMacroEndLine, 8) == 0;
}

// The mark after the "+" of a line whose units are written one by one in
// the 8-bit form of UTF-8 (a unit of the surrogate range takes three bytes
// of its own). A unit holding a carriage return or line feed byte cannot be
// written as UTF-16 without ending its line there: every common character
// whose low byte is 0x0A or 0x0D (U+4E0A, U+4E0D...) would cut its macro.
// No such byte stands in this form, and no UTF-16 line begins with the mark,
// whose first unit would not be an action name's letter.
constexpr uint8_t kEncodedMark[3] = {0xEF, 0xBB, 0xBF};
constexpr size_t kEncodedLead = 1 + sizeof kEncodedMark;

bool IsEncodedLine(const uint8_t* at, size_t size) {
  return size >= kEncodedLead && at[0] == '+' && memcmp(at + 1, kEncodedMark, sizeof kEncodedMark) == 0;
}

bool HoldsLineEndByte(char16_t unit) { return IsLineEnd(uint8_t(unit & 0xFF)) || IsLineEnd(uint8_t(unit >> 8)); }

void EncodeUnit(char16_t unit, std::vector<uint8_t>* out) {
  if (unit < 0x80) {
    out->push_back(uint8_t(unit));
  } else if (unit < 0x800) {
    out->push_back(uint8_t(0xC0 | (unit >> 6)));
    out->push_back(uint8_t(0x80 | (unit & 0x3F)));
  } else {
    out->push_back(uint8_t(0xE0 | (unit >> 12)));
    out->push_back(uint8_t(0x80 | ((unit >> 6) & 0x3F)));
    out->push_back(uint8_t(0x80 | (unit & 0x3F)));
  }
}

size_t EncodedSize(char16_t unit) { return unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3; }

// How many units of the text one line holds in the form.
size_t UnitsThatFit(const std::u16string& text, bool encoded) {
  size_t units = 0, bytes = encoded ? kEncodedLead : 1;
  for (; units < text.size(); ++units) {
    const size_t more = encoded ? EncodedSize(text[units]) : 2;
    if (bytes + more > kMacroLineBytes) break;
    bytes += more;
  }
  return units;
}

// The units of an encoded line after its mark; false for bytes that are no
// unit. A four-byte sequence (a file saved by an editor) gives the two
// units of its surrogate pair.
bool DecodeUnits(const uint8_t* data, size_t size, std::u16string* text) {
  ByteReader reader(data, size);
  auto continuation = [&reader](uint32_t* value) {
    if (reader.atEnd()) return false;
    const uint8_t b = reader.ReadU8();
    if ((b & 0xC0) != 0x80) return false;
    *value = (*value << 6) | (b & 0x3F);
    return true;
  };
  while (!reader.atEnd()) {
    const uint8_t lead = reader.ReadU8();
    uint32_t value = 0;
    int more = 0;
    if (lead < 0x80) value = lead;
    else if ((lead & 0xE0) == 0xC0) value = lead & 0x1F, more = 1;
    else if ((lead & 0xF0) == 0xE0) value = lead & 0x0F, more = 2;
    else if ((lead & 0xF8) == 0xF0) value = lead & 0x07, more = 3;
    else return false;
    for (int i = 0; i < more; ++i)
      if (!continuation(&value)) return false;
    if (!value) break;
    if (value >= 0x10000) {
      if (value > 0x10FFFF) return false;
      value -= 0x10000;
      *text += char16_t(0xD800 + (value >> 10));
      *text += char16_t(0xDC00 + (value & 0x3FF));
    } else {
      *text += char16_t(value);
    }
  }
  return true;
}

// The next line of a macro: a "+" line unit-wise, any other (and an
// encoded one, which holds no line end byte) as 8-bit.
bool ReadActionLine(ByteReader& reader, MacroLine* line) {
  const uint8_t* at = reader.current();
  if (at && *at == '+' && !IsEncodedLine(at, reader.remaining())) return ReadMacroUnitLine(reader, line);
  return ReadMacroLine(reader, line);
}

// The action text a line holds; false for a damaged line, whose bytes are
// no whole units.
bool ActionLineText(MacroLine& line, std::u16string* text) {
  text->clear();
  if (line.length == 0 || line.bytes[0] != '+') {
    for (size_t i = 0; i < line.length && line.bytes[i]; ++i) *text += char16_t(line.bytes[i]);
    return true;
  }
  if (IsEncodedLine(line.bytes, line.length))
    return DecodeUnits(line.bytes + kEncodedLead, line.length - kEncodedLead, text);
  // A file whose zero bytes became blanks: its high bytes are cleared (an
  // editor may have taken the last one away as a trailing blank).
  const bool blanked = line.length > 2 && line.bytes[2] == ' ';
  if (blanked)
    for (size_t i = 2; i <= 254 && i < line.length; i += 2) line.bytes[i] = 0;
  // Otherwise an odd count of bytes is a line cut short or run together
  // with another, unless the line was longer than the reader keeps.
  else if ((line.length - 1) % 2 != 0 && line.length < kMacroLineBytes)
    return false;
  ByteReader units(line.bytes + 1, line.length - 1);
  while (units.remaining() >= 2) {
    const char16_t unit = units.ReadU16LE();
    if (!unit) break;
    *text += unit;
  }
  return true;
}

// The key line: the name, then three flags. False for a line that is none.
bool ParseKeyLine(const MacroLine& line, const MacroKeyNames& names, MacroRecord* record) {
  size_t found[3];
  int seen = 0;
  for (size_t i = line.length; i-- > 0 && seen < 3;)
    if (line.bytes[i] == '0' || line.bytes[i] == '1') found[seen++] = i;
  if (seen < 3) return false;
  const size_t first = found[2];
  size_t blank = first;
  while (blank > 0 && line.bytes[blank - 1] != ' ') --blank;
  if (blank == 0) return false;
  const std::string name(reinterpret_cast<const char*>(line.bytes), blank - 1);
  if (name.empty()) return false;
  int scan = -1;
  for (int n = 0; n < kMacroKeyNameCount; ++n)
    if (names.names[n] == name) {
      scan = n;
      break;
    }
  if (scan < 0) return false;
  // Three decimal numbers from the first flag on; any non-zero one is set.
  const char* p = reinterpret_cast<const char*>(line.bytes) + first;
  int32_t flags[3] = {0, 0, 0};
  for (int32_t& flag : flags) {
    char* end = nullptr;
    const long value = strtol(p, &end, 10);
    if (end == p) break;
    flag = value != 0 ? 1 : 0;
    p = end;
  }
  record->virtualKey = plat::VirtualKeyOfScanCode(scan);
  record->scanValue = scan * 65536;
  record->ctrl = flags[0];
  record->alt = flags[1];
  record->shift = flags[2];
  return true;
}

// An action's "+" line, its line end included: UTF-16 units, or the encoded
// form when a unit holds a line end byte. No more units than a line read
// back keeps, and no blanks left at the end of a cut text, which reading
// would drop, so the file reads back as it was written.
//
// The form follows the units kept: when the unit with a line end byte lies
// beyond what the encoded form holds, the text is kept up to that unit as
// UTF-16, so that saving the file again writes the same line.
void PutActionLine(const MacroAction& action, std::vector<uint8_t>* out) {
  std::u16string text = MacroActionText(action);
  const size_t whole = text.size();
  auto holdsLineEnd = [](const std::u16string& t) { return std::any_of(t.begin(), t.end(), HoldsLineEndByte); };
  bool encoded = true;
  text.resize(UnitsThatFit(text, true));
  if (!holdsLineEnd(text)) {
    encoded = false;
    text = MacroActionText(action);
    text.resize(UnitsThatFit(text, false));
    const auto lineEnd = std::find_if(text.begin(), text.end(), HoldsLineEndByte);
    text.erase(lineEnd, text.end());
  }
  if (text.size() < whole) {
    const char* name = MacroActionName(action.action);
    const size_t keep = (name ? strlen(name) : 0) + 1;
    while (text.size() > keep && text.back() == u' ') text.pop_back();
  }
  out->push_back('+');
  if (encoded) {
    out->insert(out->end(), std::begin(kEncodedMark), std::end(kEncodedMark));
    for (char16_t unit : text) EncodeUnit(unit, out);
  } else {
    for (char16_t unit : text) {
      out->push_back(uint8_t(unit & 0xFF));
      out->push_back(uint8_t(unit >> 8));
    }
  }
  out->push_back('\n');
}

void SkipToEndLine(ByteReader& reader, MacroLine* line) {
  while (ReadActionLine(reader, line))
    if (IsEndLine(*line)) return;
}

}  // namespace

const char* MacroActionName(int32_t action) {
  if (action < 1 || action > kMacroActionCount) return nullptr;
  return kActions[action - 1].name;
}

MacroArgument MacroArgumentOf(int32_t action) {
  if (action < 1 || action > kMacroActionCount) return MacroArgument::None;
  return kActions[action - 1].argument;
}

const char* MacroDirectionFileName(int32_t direction) {
  return direction >= 0 && direction < kMacroDirectionCount ? kDirectionFileNames[direction] : "";
}

const char* MacroDirectionEditorName(int32_t direction) {
  return direction >= 0 && direction < kMacroDirectionCount ? kDirectionEditorNames[direction] : "";
}

const char* MacroWindowName(int32_t kind) { return kind >= 0 && kind < kMacroWindowCount ? kWindows[kind].name : ""; }

bool MacroWindowMinimizable(int32_t kind) { return kind >= 0 && kind < kMacroWindowCount && kWindows[kind].minimizable; }

const char* MacroHandFileName(int32_t hand) { return hand == 1 ? "LeftHand" : "RightHand"; }

const char* MacroHandEditorName(int32_t hand) {
  return hand == 1 ? "Left Hand" : hand == 2 ? "Right Hand" : "";
}

bool ReadMacroLine(ByteReader& reader, MacroLine* line) {
  line->length = 0;
  if (reader.atEnd()) {
    line->bytes[0] = 0;
    return false;
  }
  while (const uint8_t* at = reader.current()) {
    if (IsLineEnd(*at)) break;
    KeepByte(line, *at);
    reader.skip(1);
  }
  TakeLineEnd(reader);
  line->bytes[line->length] = 0;
  return true;
}

bool ReadMacroUnitLine(ByteReader& reader, MacroLine* line) {
  line->length = 0;
  if (reader.atEnd()) {
    line->bytes[0] = 0;
    return false;
  }
  // The "+" itself, then pairs.
  KeepByte(line, reader.ReadU8());
  while (const uint8_t* at = reader.current()) {
    if (IsLineEnd(*at)) {
      // A line end, unless the byte after it is the high byte of a unit
      // whose low byte it is: a control byte no line begins with.
      const size_t left = reader.remaining();
      const uint8_t after = left >= 2 ? at[1] : '\n';
      const bool highByte = after != 0 && after < 0x20 && !IsLineEnd(after);
      if (!highByte) break;
    }
    KeepByte(line, *at);
    reader.skip(1);
    if (const uint8_t* high = reader.current()) {
      // A line end where a high byte would stand, before the next line's
      // "+" or "########" or the end of the file: a line of an odd byte
      // count ends here, or the next line would be read into it.
      if (IsLineEnd(*high)) {
        const size_t left = reader.remaining();
        if (left < 2 || high[1] == '+' || high[1] == '#') break;
      }
      KeepByte(line, *high);
      reader.skip(1);
    }
  }
  TakeLineEnd(reader);
  line->bytes[line->length] = 0;
  return true;
}

void ParseKeyNames(const uint8_t* data, size_t size, MacroKeyNames* names) {
  ByteReader reader(data, size);
  MacroLine line;
  for (std::string& name : names->names) {
    if (ReadMacroLine(reader, &line))
      name.assign(reinterpret_cast<const char*>(line.bytes), strnlen(reinterpret_cast<const char*>(line.bytes), line.length));
    else
      name.clear();
  }
}

std::u16string MacroActionText(const MacroAction& action) {
  const char* name = MacroActionName(action.action);
  std::u16string text = Widen(name ? name : "");
  text += u' ';
  switch (action.action) {
    case kMacroSay: case kMacroEmote: case kMacroWhisper: case kMacroYell: case kMacroDelay:
    case kMacroSetUpdateRange: case kMacroModifyUpdateRange:
      if (action.hasText) text += action.text;
      break;
    case kMacroWalk:
      text += Widen(MacroDirectionFileName(action.argument));
      break;
    case kMacroOpen: case kMacroClose: case kMacroMinimize: case kMacroMaximize:
      text += Widen(MacroWindowName(action.argument));
      break;
    case kMacroUseSkill:
      if (action.argument >= 0 && action.argument < std::min<int>(g_SkillNames.count, kSkillCount)) {
        const char* skill = g_SkillNames.names[action.argument];
        text += Widen(std::string(skill, strnlen(skill, kSkillNameBytes)).c_str());
      }
      break;
    case kMacroCastSpell:
      if (SpellInTable(action.argument)) text += Widen(GetSpellName(action.argument));
      break;
    case kMacroArmDisarm:
      text += Widen(MacroHandFileName(action.argument));
      break;
    default:
      break;
  }
  // The text is one line: a line end inside it would cut the file's line.
  for (char16_t& unit : text)
    if (unit == u'\r' || unit == u'\n') unit = u' ';
  return text;
}

bool ParseMacroActionText(std::u16string_view text, MacroAction* action) {
  const std::vector<std::u16string_view> words = Words(text);
  if (words.empty()) return false;
  int32_t number = 0;
  if (EqualsAscii(words[0], "WresDisarm")) {
    number = kMacroPrimaryAbility;
  } else if (EqualsAscii(words[0], "WresStun")) {
    number = kMacroSecondaryAbility;
  } else {
    for (int32_t n = 1; n <= kMacroActionCount; ++n)
      if (EqualsAscii(words[0], kActions[n - 1].name)) {
        number = n;
        break;
      }
  }
  if (!number) return false;
  *action = MacroAction{};
  action->action = number;
  const std::u16string_view next = words.size() > 1 ? words[1] : std::u16string_view();
  switch (number) {
    case kMacroSay: case kMacroEmote: case kMacroWhisper: case kMacroYell: case kMacroDelay:
    case kMacroSetUpdateRange: case kMacroModifyUpdateRange:
      action->text = JoinWords(words, 1);
      action->hasText = true;
      break;
    case kMacroWalk:
      for (int32_t d = 0; d < kMacroDirectionCount; ++d)
        if (EqualsAscii(next, kDirectionFileNames[d])) action->argument = d;
      break;
    case kMacroOpen: case kMacroClose: case kMacroMinimize: case kMacroMaximize:
      for (int32_t k = 0; k < kMacroWindowCount; ++k)
        if (EqualsAscii(next, kWindows[k].name)) action->argument = k;
      if (EqualsAscii(next, "Spellbook")) action->argument = kMacroWindowMageSpellbook;
      break;
    case kMacroUseSkill:
      action->argument = LookUpSkill(JoinWords(words, 1));
      break;
    case kMacroCastSpell:
      action->argument = LookUpSpell(JoinWords(words, 1));
      break;
    case kMacroArmDisarm:
      action->argument = EqualsAsciiNoCase(next, "LeftHand") ? 1 : 2;
      break;
    default:
      break;
  }
  return true;
}

MacroList ParseMacroFile(const uint8_t* data, size_t size, const MacroKeyNames& names) {
  MacroList macros;
  ByteReader reader(data, size);
  MacroLine line;
  while (ReadMacroLine(reader, &line)) {
    MacroRecord record;
    if (!ParseKeyLine(line, names, &record)) {
      if (!IsEndLine(line)) SkipToEndLine(reader, &line);
      continue;
    }
    while (ReadActionLine(reader, &line)) {
      if (IsEndLine(line)) break;
      // The editor never writes more than ten; further lines are dropped.
      if (record.actionCount >= kMacroMaxActions) continue;
      std::u16string text;
      if (!ActionLineText(line, &text)) {
        // Only this action is lost: its line ended where a line does.
        KOReport::warning("LoadMacros: '%s': macro %u has an action line of %u bytes, which are no whole "
                          "UTF-16 units; the line is dropped.\n",
                          kMacroFileName, unsigned(macros.size() + 1), unsigned(line.length));
        continue;
      }
      MacroAction action;
      if (!ParseMacroActionText(text, &action)) {
        SkipToEndLine(reader, &line);
        break;
      }
      record.actions[record.actionCount++] = std::move(action);
    }
    macros.push_back(std::move(record));
  }
  return macros;
}

std::vector<uint8_t> WriteMacroFile(const MacroList& macros) {
  std::vector<uint8_t> out;
  auto put = [&out](const std::string& s) { out.insert(out.end(), s.begin(), s.end()); };
  for (const MacroRecord& record : macros) {
    std::string name = plat::KeyNameOfScanCode(record.scanValue / 65536);
    if (name.size() > kKeyNameLimit) name.resize(kKeyNameLimit);
    put(name + " " + std::to_string(record.ctrl) + " " + std::to_string(record.alt) + " " +
        std::to_string(record.shift) + "\n");
    const int count = std::clamp(record.actionCount, 0, kMacroMaxActions);
    for (int i = 0; i < count; ++i) PutActionLine(record.actions[i], &out);
    put(std::string(kMacroEndLine) + "\n");
  }
  return out;
}

std::string CharacterMacroFileName() { return CharacterFileName(kMacroFileName); }

namespace {
uint32_t g_macroListGeneration = 0;
}  // namespace

uint32_t MacroListGeneration() { return g_macroListGeneration; }

void FreeMacroList() {
  ResetMacroRunner();
  g_Macros.clear();
  ++g_macroListGeneration;
}

void ReplaceMacros(const MacroList& macros) {
  ResetMacroRunner();
  g_Macros = macros;
  ++g_macroListGeneration;
}

void LoadMacros() {
  if (g_SkillNames.count > 0) LoadSkillNames();
  DataServices& data = DataServicesSlot::Get();
  std::vector<uint8_t> bytes;
  g_MacroKeyNames = MacroKeyNames{};
  const std::string keyPath = data.FindFile(kKeyNamesFileName);
  if (!keyPath.empty() && plat::ReadWholeFile(keyPath, &bytes)) ParseKeyNames(bytes.data(), bytes.size(), &g_MacroKeyNames);

  bytes.clear();
  bool read = false;
  const std::string characterFile = CharacterMacroFileName();
  if (!characterFile.empty()) {
    const std::string path = data.FindFile(characterFile);
    read = !path.empty() && plat::ReadWholeFile(path, &bytes);
  }
  if (!read) {
    const std::string path = data.FindFile(kMacroFileName);
    read = !path.empty() && plat::ReadWholeFile(path, &bytes);
  }
  ReplaceMacros(read ? ParseMacroFile(bytes.data(), bytes.size(), g_MacroKeyNames) : MacroList{});
}

bool SaveMacroFile() {
  DataServices& data = DataServicesSlot::Get();
  const std::vector<uint8_t> bytes = WriteMacroFile(g_Macros);
  const std::string characterFile = CharacterMacroFileName();
  if (!characterFile.empty()) {
    const std::string path = data.FindFileForWrite(characterFile);
    if (!path.empty() && ReplaceFileContents(path, bytes.data(), bytes.size())) return true;
  }
  const std::string path = FindFileToReplace(kMacroFileName);
  if (!path.empty() && ReplaceFileContents(path, bytes.data(), bytes.size())) return true;
  KOReport::error("CApp::SaveMacros: cannot open file 'macros.txt' for writing.\n");
  ReportSettingsNotSaved();
  return false;
}

void CApp::SaveMacros() { SaveMacroFile(); }
