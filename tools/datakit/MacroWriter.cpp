/*
 * Produces the key name list and the macro file, and holds the demo macros that fill the latter.
 * WriteMacroFiles builds both contents in memory before it writes either. The key names in the
 * macros are plain strings that are not checked against the generated list, so a changed name has
 * to be compared with it by hand.
 */
#include "tools/datakit/MacroWriter.h"

#include "platform/keynames.h"
#include "platform/platform.h"
#include "tools/datakit/RecordWriter.h"
#include "tools/datakit/SpellDataWriter.h"

namespace datakit {

std::string KitKeyNames() {
  std::string out;
  // Every scan code gets a line, whatever its name, because a reader finds the code by line
  // position; skipping one would shift all later names.
  for (int scan = 0; scan < plat::kScanCodeCount; ++scan) {
    out += plat::KeyNameOfScanCode(scan);
    out += "\r\n";
  }
  return out;
}

std::vector<uint8_t> KitMacroFile(const std::vector<KitMacro>& macros) {
  std::vector<uint8_t> out;
  auto put = [&out](const std::string& s) { out.insert(out.end(), s.begin(), s.end()); };
  for (const KitMacro& m : macros) {
    // Ctrl+V comes out as "V 1 0 0".
    put(m.key + " " + std::to_string(m.ctrl) + " " + std::to_string(m.alt) + " " + std::to_string(m.shift) + "\n");
    for (const std::u16string& action : m.actions) {
      if (m.eightBit) {
        for (char16_t unit : action) out.push_back(uint8_t(unit));
      } else {
        // After the plus sign each unit takes two bytes, low byte first, so "P" is 50 00.
        out.push_back('+');
        for (char16_t unit : action) {
          out.push_back(uint8_t(unit & 0xFF));
          out.push_back(uint8_t(unit >> 8));
        }
      }
      // The line end is a single byte in both forms, even after 16-bit units.
      out.push_back('\n');
    }
    put("########\n");
  }
  return out;
}

namespace {

// Widens char by char without decoding UTF-8, so it suits ASCII names only.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

std::vector<KitMacro> DemoMacros() {
  // A usable skill and the first spell of the kit's tables, by name.
  const std::u16string useSkill = u"UseSkill " + Wide(KitSkillName(14));
  const std::u16string castSpell = u"CastSpell " + Wide(KitSpellName(1));
  std::vector<KitMacro> m;
  // The space after an action name is part of the text and reaches the file, since KitMacroFile
  // writes actions untrimmed.
  m.push_back({"V", 1, 0, 0, {u"Paste "}, false});
  m.push_back({"Insert", 0, 0, 1, {u"Paste "}, true});
  m.push_back({"F2", 0, 0, 0, {u"Say Hello from a macro!", u"LastObject "}, false});
  m.push_back({"F3", 0, 0, 0, {u"Open Mail"}, false});
  m.push_back({"F5", 1, 1, 1,
               {u"Emote waves", u"Whisper psst", u"Yell Over here!", u"Walk NE", u"War/Peace ", u"War/Peace ",
                u"Open Journal", u"Close Journal", u"Minimize Paperdoll", u"Maximize Paperdoll"},
               false});
  m.push_back({"F6", 1, 1, 1,
               {u"OpenDoor ", useSkill, u"LastSkill ", castSpell, u"LastSpell ",
                u"Bow ", u"Salute ", u"AllNames ", u"TargetSelf ", u"Arm/Disarm RightHand"},
               false});
  m.push_back({"F7", 1, 1, 1,
               {u"WaitForTarg ", u"LastTarget ", u"TargetNext ", u"AttackLast ", u"Delay 10", u"CircleTrans ",
                u"CircleTrans ", u"Command nothing", u"AlwaysRun ", u"AlwaysRun "},
               true});
  m.push_back({"F8", 1, 1, 1,
               {u"SaveDesktop ", u"KillGumpOpen ", u"PrimaryAbility ", u"SecondaryAbility ", u"SetUpdateRange 12",
                u"ModifyUpdateRange -2", u"IncreaseUpdateRange ", u"DecreaseUpdateRange ", u"MaxUpdateRange ",
                u"MinUpdateRange "},
               false});
  m.push_back({"F9", 1, 1, 1,
               {u"DefaultUpdateRange ", u"UpdateRangeInfo ", u"EnableRangeColor ", u"DisableRangeColor ",
                u"ToggleRangeColor ", u"ToggleRangeColor ", u"CloseGumps ", u"QuitGame "},
               false});
  return m;
}

bool WriteMacroFiles(const std::string& folder) {
  const std::string names = KitKeyNames();
  const std::vector<uint8_t> macros = KitMacroFile(DemoMacros());
  // The macros are written only once the key names have been; a failure in between leaves the
  // first file in place.
  return plat::WriteWholeFile(plat::JoinPath(folder, "keynames.txt"), names.data(), names.size()) &&
         plat::WriteWholeFile(plat::JoinPath(folder, "macros.txt"), macros.data(), macros.size());
}

}  // namespace datakit
