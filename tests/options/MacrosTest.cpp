// The macro file, the key names, the action texts, the runner and the export.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/EntryLinks.h"
#include "net/ClientPackets.h"
#include "net/NetServices.h"
#include "net/PacketManager.h"
#include "options/Macros.h"
#include "platform/keynames.h"
#include "platform/platform.h"
#include "windows/SkillStore.h"
#include "windows/TargetGump.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/Spells.h"
#include "world/UpdateRange.h"
#include "world/WorldLists.h"
#include "support/InGameAnswer.h"

namespace {

// Copies by the string's own length, so the zero bytes that UTF-16 text puts into a line are kept.
std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// A "+" line of UTF-16 little-endian units.
std::string UnitLine(const std::u16string& text) {
  // The low byte of each unit goes first, and the closing line end is a single byte, not a unit. A
  // line of n units is thus 1 + 2n bytes before its end: "Bow " gives 9.
  std::string out = "+";
  for (char16_t u : text) {
    out += char(u & 0xFF);
    out += char(u >> 8);
  }
  return out + "\n";
}

// Builds the table that ParseMacroFile looks key names up in, indexed by scan code. Taking the
// names from the platform layer keeps them in step with the scan codes the tests expect, such as
// 59 for F1.
MacroKeyNames SystemKeyNames() {
  MacroKeyNames names;
  for (int scan = 0; scan < kMacroKeyNameCount; ++scan) names.names[scan] = plat::KeyNameOfScanCode(scan);
  return names;
}

// Hands the list back to the caller. Tests that look up or run macros assign the result to
// g_Macros themselves, since the lookup and the runner take their macros from there.
MacroList Parse(const std::string& file) {
  const std::vector<uint8_t> b = Bytes(file);
  return ParseMacroFile(b.data(), b.size(), SystemKeyNames());
}

// Stands in for the network: it keeps a copy of each packet in the order sent and reports success,
// so tests can compare whole packets or check that none went out.
class RecordingNet : public NetServices {
 public:
  bool SendPacket(const ClientPacket& packet) override {
    sent.push_back(packet);
    return true;
  }
  std::vector<ClientPacket> sent;
};

// The macro code works on globals (the macro list, the skill names, the last target, the cursor
// flag, the in-world flag), so this fixture puts them into a known state before a test and resets
// them after it. Tests that need the world set gInWorld themselves.
class MacroTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FreeMacroList();
    // The slot holds the address of a member of this fixture, so TearDown has to empty it before
    // the fixture is destroyed.
    NetServicesSlot::Set(&net);
    g_SkillNames = SkillNameTable();
    // A skill's place in this table is the argument a UseSkill action gets: "Animal Lore" reads as
    // 1. Entries from count on are not filled in.
    g_SkillNames.count = 3;
    snprintf(g_SkillNames.names[0], kSkillNameBytes, "%s", "Alchemy");
    snprintf(g_SkillNames.names[1], kSkillNameBytes, "%s", "Animal Lore");
    snprintf(g_SkillNames.names[2], kSkillNameBytes, "%s", "Hiding");
    g_LastTarget = LastTarget{};
    g_App.targeting = false;
  }
  void TearDown() override {
    NetServicesSlot::Set(nullptr);
    FreeMacroList();
    g_SkillNames = SkillNameTable();
    g_App.targeting = false;
    gInWorld = 0;
  }
  RecordingNet net;
};

// Feeds ReadMacroLine one buffer with each kind of line end: CR, LF, CR LF and LF CR each close
// one line, while LF LF closes two. The last line has no end and is still returned.
TEST(MacroLineTest, EveryLineEndEndsALineAndLongLinesAreCut) {
  // 300 bytes are more than a line may hold. The rest of such a line has to be skipped up to its
  // end, or it would come back as a further line before "g".
  const std::string longLine(300, 'x');
  const std::vector<uint8_t> b = Bytes("a\rb\nc\r\nd\n\re\n\nf" + std::string("\n") + longLine + "\ng");
  ByteReader r(b.data(), b.size());
  MacroLine line;
  std::vector<std::string> got;
  while (ReadMacroLine(r, &line)) got.emplace_back(reinterpret_cast<char*>(line.bytes), line.length);
  ASSERT_EQ(got.size(), 9u);
  EXPECT_EQ(got[0], "a");
  EXPECT_EQ(got[1], "b");
  EXPECT_EQ(got[2], "c");
  EXPECT_EQ(got[3], "d");
  EXPECT_EQ(got[4], "e");
  EXPECT_EQ(got[5], "");   // LF LF is two line ends
  EXPECT_EQ(got[6], "f");
  EXPECT_EQ(got[7], std::string(kMacroLineBytes, 'x'));
  EXPECT_EQ(got[8], "g");
}

// A key line is a name and three flags in the order ctrl, alt, shift. The name may contain a blank
// ("Page Up") or be a digit itself ("1", scan code 2), so the flags are the last three numbers and
// whatever stands before them is the name.
TEST_F(MacroTest, KeyLinesBindTheNamedKeyWithItsFlags) {
  struct Case {
    const char* line;
    bool binds;
    int scan, ctrl, alt, shift;
  } cases[] = {
      {"F1 1 0 0", true, 59, 1, 0, 0},
      {"Page Up 0 1 0", true, 73, 0, 1, 0},
      {"1 0 0 1", true, 2, 0, 0, 1},
      {"V 1 0 1", true, 47, 1, 0, 1},
      {"Nowhere 0 0 0", false, 0, 0, 0, 0},   // a name the table lacks
      {"F1 0 0", false, 0, 0, 0, 0},          // two flags only
  };
  // Each case gets the same one-action body, so only the key line decides whether a macro results.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const MacroList m = Parse(std::string(c.line) + "\n" + UnitLine(u"Bow ") + "########\n");
    ASSERT_EQ(m.size(), c.binds ? 1u : 0u);
    if (!c.binds) continue;
    // scanValue keeps the scan code in its upper 16 bits: F1 has scan code 59, stored as 59 *
    // 65536 = 3866624.
    EXPECT_EQ(m[0].scanValue, c.scan * 65536);
    EXPECT_EQ(m[0].virtualKey, plat::VirtualKeyOfScanCode(c.scan));
    EXPECT_EQ(m[0].ctrl, c.ctrl);
    EXPECT_EQ(m[0].alt, c.alt);
    EXPECT_EQ(m[0].shift, c.shift);
    EXPECT_EQ(m[0].actionCount, 1);
  }
}

// The action lines below a rejected key line must be passed over up to their "########". Otherwise
// "F3 0 0 0" would not be taken as a key line and the second macro would be lost. 61 is the scan
// code of F3.
TEST_F(MacroTest, AnUnknownKeySkipsItsMacroAndTheNextOneStillReads) {
  const MacroList m = Parse("Nowhere 0 0 0\n" + UnitLine(u"Bow ") + "########\nF3 0 0 0\n" + UnitLine(u"Salute ") +
                            "########\n");
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].scanValue, 61 * 65536);
  EXPECT_EQ(m[0].actions[0].action, kMacroSalute);
}

// An argument that is not recognised does not reject the action; it falls back to a fixed value: 0
// for Walk and UseSkill, 2 for Arm/Disarm. Runs of blanks in spoken words shrink to one, and
// blanks at either end go.
TEST_F(MacroTest, ActionTextsReadTheirArguments) {
  // A null words means the text is not compared. Numbers, as for Delay and ModifyUpdateRange, stay
  // as text and leave argument at 0.
  struct Case {
    const char16_t* text;
    int action, argument;
    const char16_t* words;
  } cases[] = {
      {u"Say  Hello    there ", kMacroSay, 0, u"Hello there"},
      {u"Walk SE", kMacroWalk, 4, nullptr},
      {u"Walk Nowhere", kMacroWalk, 0, nullptr},
      {u"Open Spellbook", kMacroOpen, kMacroWindowMageSpellbook, nullptr},
      {u"Maximize CombatBook", kMacroMaximize, kMacroWindowCombatBook, nullptr},
      {u"UseSkill Animal Lore", kMacroUseSkill, 1, nullptr},
      {u"UseSkill Juggling", kMacroUseSkill, 0, nullptr},
      {u"Arm/Disarm lefthand", kMacroArmDisarm, 1, nullptr},
      {u"Arm/Disarm Elsewhere", kMacroArmDisarm, 2, nullptr},
      {u"WresDisarm", kMacroPrimaryAbility, 0, nullptr},
      {u"WresStun", kMacroSecondaryAbility, 0, nullptr},
      {u"Delay 25", kMacroDelay, 0, u"25"},
      {u"ModifyUpdateRange -3", kMacroModifyUpdateRange, 0, u"-3"},
  };
  for (const Case& c : cases) {
    // The trace takes narrow characters, so each unit is converted to one char. That keeps the
    // text readable because the cases hold ASCII only.
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    MacroAction a;
    ASSERT_TRUE(ParseMacroActionText(c.text, &a));
    EXPECT_EQ(a.action, c.action);
    EXPECT_EQ(a.argument, c.argument);
    if (c.words) {
      EXPECT_EQ(a.text, std::u16string(c.words));
    }
  }
  // An unknown action name is the case that makes the parse fail, and a difference in letter case
  // is enough for a name to be unknown.
  MacroAction a;
  EXPECT_FALSE(ParseMacroActionText(u"Dance wildly", &a));
  EXPECT_FALSE(ParseMacroActionText(u"say hello", &a)) << "names are compared exactly";
}

// "Dance" closes the F4 macro for further actions, so the Salute after it is not added although it
// is valid. Reading goes on after the "########", and F5 is complete.
TEST_F(MacroTest, AWordThatNamesNoActionEndsTheMacroKeepingWhatCameBefore) {
  const MacroList m = Parse("F4 0 0 0\n" + UnitLine(u"Bow ") + UnitLine(u"Dance ") + UnitLine(u"Salute ") +
                            "########\nF5 0 0 0\n" + UnitLine(u"Salute ") + "########\n");
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].actionCount, 1);
  EXPECT_EQ(m[0].actions[0].action, kMacroBow);
  EXPECT_EQ(m[1].actionCount, 1);
}

// Twelve lines are offered. Those past kMacroMaxActions are dropped, and the macro still ends at
// its "########" as one record.
TEST_F(MacroTest, AMacroKeepsTenActionsAtMost) {
  std::string file = "F4 0 0 0\n";
  for (int i = 0; i < 12; ++i) file += UnitLine(u"Bow ");
  file += "########\n";
  const MacroList m = Parse(file);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].actionCount, kMacroMaxActions);
}

// A line without "+" is read as 8-bit text. In the "+" line 'S' is stored as 0x53 0x20 where 0x53
// 0x00 is meant, so a high byte of 0x20 has to count as zero here for the text to come out as "Say
// hi".
TEST_F(MacroTest, EightBitLinesAndBlankedUnitLinesReadAsText) {
  // "+S a y   h i": a file whose zero bytes became blanks.
  const MacroList m = Parse("F4 0 0 0\nSay plain\n+S a y   h i \n########\n");
  ASSERT_EQ(m.size(), 1u);
  ASSERT_EQ(m[0].actionCount, 2);
  EXPECT_EQ(m[0].actions[0].text, u"plain");
  EXPECT_EQ(m[0].actions[1].action, kMacroSay);
  EXPECT_EQ(m[0].actions[1].text, u"hi");
}

TEST_F(MacroTest, UnitsHoldingLineEndBytesSurviveAUnitLine) {
  // U+010D and U+040A carry the bytes 0x0D and 0x0A.
  const std::u16string text = u"Say \u010Dau \u040A\u0A41";
  // In little-endian order U+010D is 0D 01 and U+040A is 0A 04, so a plain search for a line end
  // byte would cut the line right after "Say ". U+0A41 is 41 0A, which puts such a byte directly
  // before the real line end.
  const MacroList m = Parse("F4 0 0 0\n" + UnitLine(text) + UnitLine(u"Bow ") + "########\n");
  ASSERT_EQ(m.size(), 1u);
  ASSERT_EQ(m[0].actionCount, 2);
  EXPECT_EQ(m[0].actions[0].text, u"\u010Dau \u040A\u0A41");
  EXPECT_EQ(m[0].actions[1].action, kMacroBow);
}

// Writes one macro per text, reads the file back and compares unit by unit, then writes the result
// again and expects identical bytes.
TEST_F(MacroTest, EveryUnitOfATextSurvivesSavingAndLoading) {
  // Units whose low or high byte is a line end (the common U+4E0A and
  // U+4E0D among them), a surrogate pair, a lone surrogate, and a text
  // that fills the line.
  const std::u16string texts[] = {
      u"不上 words after them",
      u"ੁഅ Ċ഍ 一",
      u"😀 and a lone Ü00",
      std::u16string(80, u'不'),
      u"no line end byte ☃",
  };
  MacroList list;
  // Each text is followed by a Bow. If a unit's byte were taken for a line end, the rest of the
  // text would read as a line of its own, and the Bow would be lost or out of place.
  for (const std::u16string& text : texts) {
    MacroRecord r;
    r.scanValue = 61 * 65536;
    r.virtualKey = plat::VirtualKeyOfScanCode(61);
    r.actions[0].action = kMacroSay;
    r.actions[0].hasText = true;
    r.actions[0].text = text;
    r.actions[1].action = kMacroBow;
    r.actionCount = 2;
    list.push_back(r);
  }
  const std::vector<uint8_t> file = WriteMacroFile(list);
  const MacroList back = ParseMacroFile(file.data(), file.size(), SystemKeyNames());
  ASSERT_EQ(back.size(), list.size());
  for (size_t m = 0; m < list.size(); ++m) {
    ASSERT_EQ(back[m].actionCount, 2) << m;
    EXPECT_EQ(back[m].actions[0].text, texts[m]) << m;
    EXPECT_EQ(back[m].actions[1].action, kMacroBow) << m;
  }
  EXPECT_EQ(WriteMacroFile(back), file);
  // A text without such a unit keeps the UTF-16 line older clients read.
  const std::vector<uint8_t> plain = WriteMacroFile({list.back()});
  EXPECT_EQ(std::string(plain.begin(), plain.end()),
            "F3 0 0 0\n" + UnitLine(u"Say no line end byte \u2603") + UnitLine(u"Bow ") + "########\n");
}

// A damaged action line is left out and reported, and the lines around it still count. This
// differs from an unknown action name, which ends its macro.
TEST_F(MacroTest, ADamagedLineCostsOnlyItself) {
  // The line holds an odd count of bytes: a unit cut in half.
  const std::string damaged = UnitLine(u"Say cut").insert(3, "x");
  // In the first case the damaged line is the macro's sole action, and the macro is still kept
  // with no actions. In the last case the file stops without a line end or "########", and the Bow
  // already read survives.
  struct Case {
    const char* name;
    std::string file;
    std::vector<int> actions;   // per macro
  } cases[] = {
      {"the last line of its macro", "F3 0 0 0\n" + damaged + "########\nF4 0 0 0\n" + UnitLine(u"Bow ") + "########\n",
       {0, 1}},
      {"a line before another", "F3 0 0 0\n" + damaged + UnitLine(u"Bow ") + UnitLine(u"Salute ") + "########\n",
       {2}},
      {"the end of the file", "F3 0 0 0\n" + UnitLine(u"Bow ") + damaged.substr(0, damaged.size() - 1), {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the last report, so that the text checked below comes from this case and not from the
    // one before.
    KOReport::resetForTests();
    const MacroList m = Parse(c.file);
    ASSERT_EQ(m.size(), c.actions.size());
    for (size_t i = 0; i < m.size(); ++i) {
      ASSERT_EQ(m[i].actionCount, c.actions[i]) << i;
      // No Say may appear, not even one with a shortened text: the line is dropped whole.
      for (int a = 0; a < m[i].actionCount; ++a) EXPECT_NE(m[i].actions[a].action, kMacroSay);
    }
    EXPECT_NE(std::string(KOReport::lastText()).find("an action line of 16 bytes"), std::string::npos)
        << KOReport::lastText();
  }
}

// Spreads all actions over as many macros as they need and sends them through writer and parser.
// An action added later is picked up through kMacroActionCount, with its argument chosen by
// MacroArgumentOf.
TEST_F(MacroTest, SavingAndLoadingGiveTheSameMacrosForEveryAction) {
  MacroRecord r;
  r.scanValue = 60 * 65536;
  r.virtualKey = plat::VirtualKeyOfScanCode(60);
  r.ctrl = 1;
  MacroList list;
  for (int32_t action = 1; action <= kMacroActionCount; ++action) {
    // A full record is stored and the same one is used again from slot 0. Old entries beyond
    // actionCount stay in it, but they lie outside the range that is compared.
    if (r.actionCount == kMacroMaxActions) {
      list.push_back(r);
      r.actionCount = 0;
      // Switching shift gives neighbouring macros different key lines, so two macros that got
      // mixed up would show.
      r.shift = r.shift ? 0 : 1;
    }
    MacroAction a;
    a.action = action;
    // The arguments are all non-zero, because 0 is also what a fresh or unrecognised argument
    // reads as and would hide a loss. Skill 2 is "Hiding" in the fixture's table.
    switch (MacroArgumentOf(action)) {
      case MacroArgument::Text:
        // kMacroCommand is of the text kind but is left without one, and the comparison below
        // expects it back with an empty text.
        if (action != kMacroCommand) {
          a.hasText = true;
          // U+010D has the low byte 0x0D, so these texts also go through the handling of line end
          // bytes. Delay gets a number, which is what its text stands for.
          a.text = action == kMacroDelay ? u"10" : u"words \u010D\u2603";
        }
        break;
      case MacroArgument::Direction: a.argument = 6; break;
      case MacroArgument::Window: a.argument = kMacroWindowPaladinSpellbook; break;
      case MacroArgument::Skill: a.argument = 2; break;
      case MacroArgument::Hand: a.argument = 1; break;
      default: break;
    }
    r.actions[r.actionCount++] = a;
  }
  // The loop stores a record when the next action finds it full, so the last one, full or not, is
  // still to be stored here.
  list.push_back(r);
  const std::vector<uint8_t> file = WriteMacroFile(list);
  const MacroList back = ParseMacroFile(file.data(), file.size(), SystemKeyNames());
  ASSERT_EQ(back.size(), list.size());
  for (size_t m = 0; m < list.size(); ++m) {
    EXPECT_EQ(back[m].scanValue, list[m].scanValue);
    EXPECT_EQ(back[m].virtualKey, list[m].virtualKey);
    EXPECT_EQ(back[m].ctrl, list[m].ctrl);
    EXPECT_EQ(back[m].shift, list[m].shift);
    ASSERT_EQ(back[m].actionCount, list[m].actionCount);
    for (int i = 0; i < list[m].actionCount; ++i) {
      const MacroAction& want = list[m].actions[i];
      const MacroAction& got = back[m].actions[i];
      SCOPED_TRACE(MacroActionName(want.action));
      EXPECT_EQ(got.action, want.action);
      EXPECT_EQ(got.argument, want.argument);
      EXPECT_EQ(got.text, want.text);
    }
  }
  // Written again, the bytes are the same.
  EXPECT_EQ(WriteMacroFile(back), file);
}

// The shortening may happen once, at the first save. After that the text read back fits, and
// saving again must give the same bytes, or a macro would lose more of its text with each save.
TEST_F(MacroTest, ATextLongerThanALineIsWrittenAsMuchAsReadsBack) {
  // An 8-bit line of 250 letters holds twice as many bytes written as units:
  // a "+" line keeps 127, "Delay " and 121 letters. A cut that ends in
  // blanks drops them, as reading would.
  struct Case {
    std::string words;
    char16_t letter;
  };
  for (const Case& c : {Case{std::string(250, 'x'), u'x'}, Case{std::string(121, 'y') + std::string(20, ' ') + "z", u'y'}}) {
    const MacroList m = Parse("F4 0 0 0\nDelay " + c.words + "\n########\n");
    ASSERT_EQ(m.size(), 1u);
    const std::vector<uint8_t> once = WriteMacroFile(m);
    const MacroList back = ParseMacroFile(once.data(), once.size(), SystemKeyNames());
    ASSERT_EQ(back.size(), 1u);
    ASSERT_EQ(back[0].actionCount, 1);
    // "Delay " takes 6 of the 127 units a "+" line keeps, which leaves 121. Those 127 units are
    // 254 bytes, 255 with the "+".
    EXPECT_EQ(back[0].actions[0].text, std::u16string(121, c.letter));
    EXPECT_EQ(WriteMacroFile(back), once);
  }
}

// When neither form can hold the whole text, it is cut before the unit that cannot be written, and
// everything after that unit goes too.
TEST_F(MacroTest, ALineEndUnitBeyondTheEncodedFormsReachIsCutAwayAndTheLineReadsTheSameSavedAgain) {
  // 90 units of three encoded bytes each fill more than a line; the unit
  // with a line end byte after them cannot be kept in either form. The
  // units before it go out as UTF-16, which a second save writes alike.
  MacroList m = Parse("F4 0 0 0\nSay hello\n########\n");
  ASSERT_EQ(m.size(), 1u);
  const std::u16string kept(90, u'\u4E00');
  // U+4E0A is 0A 4E in the file, so a "+" line cannot carry it. "Say " and the 90 units before it
  // are 94 units or 188 bytes, which fit, so exactly those are expected back.
  m[0].actions[0].text = kept + u"\u4E0A" + u"x";
  const std::vector<uint8_t> once = WriteMacroFile(m);
  const MacroList back = ParseMacroFile(once.data(), once.size(), SystemKeyNames());
  ASSERT_EQ(back.size(), 1u);
  ASSERT_EQ(back[0].actionCount, 1);
  EXPECT_EQ(back[0].actions[0].text, kept);
  EXPECT_EQ(WriteMacroFile(back), once);
}

// The first and third macros have the same key and flags, and the lookup returns the lower index.
// Modifiers must match exactly: Ctrl with Alt does not start the macro that asks for Ctrl alone.
// Without a match the result is -1.
TEST_F(MacroTest, TheFirstMacroWithExactlyTheKeysModifiersStarts) {
  g_Macros = Parse("F1 1 0 0\n" + UnitLine(u"Bow ") + "########\nF1 1 0 1\n" + UnitLine(u"Salute ") +
                   "########\nF1 1 0 0\n" + UnitLine(u"Salute ") + "########\n");
  const uint16_t f1 = plat::kKeyF1;
  EXPECT_EQ(FindMacroForKey(f1, true, false, false), 0);
  // The arguments after the key are ctrl, shift, alt, while a key line in the file has ctrl, alt,
  // shift. This call therefore finds "F1 1 0 1", the Ctrl+Shift macro at index 1.
  EXPECT_EQ(FindMacroForKey(f1, true, true, false), 1);
  EXPECT_EQ(FindMacroForKey(f1, false, false, false), -1);
  EXPECT_EQ(FindMacroForKey(f1, true, false, true), -1);
}

// RunMacroStep stands for one frame. With "Delay 10" the first call runs the Delay itself, the
// next eleven send nothing, and the one after them, the thirteenth in all, sends the Bow.
TEST_F(MacroTest, ADelayOfTenLetsElevenFramesPass) {
  gInWorld = 1;
  g_Macros = Parse("F1 0 0 0\n" + UnitLine(u"Delay 10") + UnitLine(u"Bow ") + "########\n");
  StartMacro(0);
  RunMacroStep();   // the Delay's own frame
  for (int frame = 1; frame <= 11; ++frame) {
    RunMacroStep();
    EXPECT_TRUE(net.sent.empty()) << "frame " << frame;
  }
  RunMacroStep();
  ASSERT_EQ(net.sent.size(), 1u);
  EXPECT_EQ(net.sent[0][0], kPacketTextCommand);
  // The runner goes idle in the same step that ran the last action; no further frame is needed to
  // notice the end.
  EXPECT_EQ(g_MacroRunner.running, -1);
}

// WaitForTarg holds the macro for as long as g_App.targeting is false. The step that sees the
// cursor just ends the wait, and LastTarget runs in the step after it.
TEST_F(MacroTest, WaitForTargetThenLastTargetAnswersTheCursor) {
  gInWorld = 1;
  // Kind 1 is an object, named by its serial. The remaining fields play no part in the answer.
  g_LastTarget = LastTarget{1, 0x1234, 0, 0, 0, 0};
  g_Macros = Parse("F1 0 0 0\n" + UnitLine(u"WaitForTarg ") + UnitLine(u"LastTarget ") + "########\n");
  StartMacro(0);
  RunMacroStep();   // the wait starts
  for (int i = 0; i < 5; ++i) RunMacroStep();
  EXPECT_TRUE(net.sent.empty());
  g_App.targeting = true;
  RunMacroStep();   // the cursor ends the wait
  RunMacroStep();   // LastTarget
  ASSERT_EQ(net.sent.size(), 1u);
  EXPECT_EQ(net.sent[0], BuildTargetResponsePacket(0, 0x1234, 0, 0, 0, 0));
  EXPECT_FALSE(g_App.targeting);
  EXPECT_EQ(g_MacroRunner.running, -1);
}

// LastTarget fails while there is no cursor, and the runner tries the same action again in each
// frame. Ten failures leave the macro running; the eleventh stops it and sets the count back to 0,
// and the Bow behind it is not reached.
TEST_F(MacroTest, LastTargetWithoutACursorStopsTheMacroAtTheEleventhFailure) {
  gInWorld = 1;
  g_Macros = Parse("F1 0 0 0\n" + UnitLine(u"LastTarget ") + UnitLine(u"Bow ") + "########\n");
  StartMacro(0);
  for (int frame = 1; frame <= 10; ++frame) RunMacroStep();
  EXPECT_EQ(g_MacroRunner.running, 0);
  RunMacroStep();
  EXPECT_EQ(g_MacroRunner.running, -1);
  EXPECT_EQ(g_MacroRunner.failures, 0);
  EXPECT_TRUE(net.sent.empty());
}

TEST_F(MacroTest, FailuresAreCountedAfreshForEachMacroAndAfterASuccess) {
  gInWorld = 1;
  g_Macros = Parse("F1 0 0 0\n" + UnitLine(u"LastTarget ") + "########\nF2 0 0 0\n" + UnitLine(u"LastTarget ") +
                   UnitLine(u"LastTarget ") + "########\n");
  StartMacro(0);
  for (int frame = 0; frame < 5; ++frame) RunMacroStep();
  EXPECT_EQ(g_MacroRunner.failures, 5);
  ResetMacroRunner();
  // A count left over from before is set by hand, to show that StartMacro clears it by itself and
  // does not rely on ResetMacroRunner.
  g_MacroRunner.failures = 7;
  StartMacro(1);
  EXPECT_EQ(g_MacroRunner.failures, 0);
  // Eight failures come close to the limit of eleven. The cursor then lets the ninth try succeed,
  // which clears the count and moves on to step 1.
  for (int frame = 0; frame < 8; ++frame) RunMacroStep();
  g_App.targeting = true;
  RunMacroStep();
  EXPECT_EQ(g_MacroRunner.failures, 0);
  EXPECT_EQ(g_MacroRunner.step, 1);
  // The second LastTarget has its own eleven tries.
  for (int frame = 0; frame < 10; ++frame) RunMacroStep();
  EXPECT_EQ(g_MacroRunner.running, 1);
}

// While a macro runs, StartMacro does not switch to the one asked for. It ends the current wait,
// so the Bow goes out in the next step instead of some fifty frames later, and the Salute of F2 is
// not sent.
TEST_F(MacroTest, AKeyPressedWhileAMacroRunsOnlyCutsItsWaitShort) {
  gInWorld = 1;
  g_Macros = Parse("F1 0 0 0\n" + UnitLine(u"Delay 50") + UnitLine(u"Bow ") + "########\nF2 0 0 0\n" +
                   UnitLine(u"Salute ") + "########\n");
  StartMacro(0);
  RunMacroStep();
  RunMacroStep();
  StartMacro(1);
  EXPECT_EQ(g_MacroRunner.running, 0);
  RunMacroStep();
  ASSERT_EQ(net.sent.size(), 1u);
  EXPECT_EQ(net.sent[0], BuildTextCommandPacket(0xC7, "bow"));
}

// Outside the world the Bow is passed over without a packet and without stopping the macro, so the
// second step reaches the Delay, which runs there as usual.
TEST_F(MacroTest, OutsideTheWorldOnlyTheClientActionsRun) {
  gInWorld = 0;
  g_Macros = Parse("F1 0 0 0\n" + UnitLine(u"Bow ") + UnitLine(u"Delay 5") + UnitLine(u"Bow ") + "########\n");
  StartMacro(0);
  RunMacroStep();
  RunMacroStep();
  EXPECT_TRUE(net.sent.empty());
  EXPECT_TRUE(g_MacroRunner.delayActive);
}

// The wait counts down by one for each MacroCooldownStep: 22 less 21 steps leaves 1, and a try at
// that point neither acts nor restarts the count. After one more step it is 0, and the next call
// starts the wait anew, here even with 7 as the hand.
TEST_F(MacroTest, ArmDisarmWaitsTwentyTwoWorldFrames) {
  MacroArmDisarm(1);
  EXPECT_EQ(g_MacroRunner.armCooldown, kArmDisarmCooldown);
  for (int i = 0; i < 21; ++i) MacroCooldownStep();
  MacroArmDisarm(1);
  EXPECT_EQ(g_MacroRunner.armCooldown, 1) << "the second try only waits";
  MacroCooldownStep();
  MacroArmDisarm(7);
  EXPECT_EQ(g_MacroRunner.armCooldown, kArmDisarmCooldown);
}

// The fields of LastTarget are the kind, the serial, x, y, z and the graphic. Kind 1 answers with
// the serial alone, so the 5, 6, 7 and 99 set here must come out as zeros. Kinds 2 and 3 answer
// with a position, kind 3 also with the graphic. A z of -5 goes out as the 16-bit value 65531.
TEST_F(MacroTest, LastTargetAnswersByTheKindOfTheLastTarget) {
  gInWorld = 1;
  struct Case {
    LastTarget last;
    ClientPacket want;
  } cases[] = {
      {{1, 0x4000AA01, 5, 6, 7, 99}, BuildTargetResponsePacket(0, 0x4000AA01, 0, 0, 0, 0)},
      {{2, 0, 100, 200, -5, 0}, BuildTargetResponsePacket(1, 0, 100, 200, uint16_t(-5), 0)},
      {{3, 0, 10, 20, 30, 0x0E75}, BuildTargetResponsePacket(1, 0, 10, 20, 30, 0x0E75)},
      {{0, 0, 0, 0, 0, 0}, {}},
  };
  g_Macros = Parse("F1 0 0 0\n" + UnitLine(u"LastTarget ") + "########\n");
  for (const Case& c : cases) {
    net.sent.clear();
    g_LastTarget = c.last;
    g_App.targeting = true;
    // Calls the action directly, without the runner. With kind 0 it still counts as done and takes
    // the cursor away, but sends nothing; an empty packet in the table stands for that.
    EXPECT_EQ(ExecuteMacroAction(g_Macros[0], 0), 1);
    EXPECT_FALSE(g_App.targeting);
    if (c.want.empty()) {
      EXPECT_TRUE(net.sent.empty());
    } else {
      ASSERT_EQ(net.sent.size(), 1u);
      EXPECT_EQ(net.sent[0], c.want);
    }
  }
}

// Each action run alone in the world, with a player and another mobile:
// what it sends or changes.
class MacroActionTest : public MacroTest {
 protected:
  // The base SetUp comes first, since it installs the recording network. The object manager is
  // reset before the two mobiles are made, so they start in an empty world.
  void SetUp() override {
    MacroTest::SetUp();
    ResetObjectManagerState();
    ResetUpdateRange();
    player = new CPlayerMobile(kPlayer, 400, 0);
    player->PlaceAt(100, 100, 0);
    g_App.playerSerial = kPlayer;
    other = new CMobile(kOther, 401, 0);
    // One tile beside the player, so that the actions which look for a nearby mobile, such as
    // TargetNext, have one to find.
    other->PlaceAt(101, 100, 0);
    gInWorld = 1;
    game.Install();
  }
  // Undoes SetUp in the opposite order, with the base TearDown last. The player is deleted by hand
  // after the world is cleared, and WorldLists::player is set to null so that it does not keep
  // pointing at the deleted mobile.
  void TearDown() override {
    game.Remove();
    CObjectManager::ClearWorld();
    delete player;
    WorldLists::player = nullptr;
    ResetObjectManagerState();
    ResetUpdateRange();
    ResetMacroRunner();
    g_LastSpell = 0;
    MacroTest::TearDown();
  }
  static constexpr uint32_t kPlayer = 0x1000, kOther = 0x2200;
  CPlayerMobile* player = nullptr;
  CMobile* other = nullptr;
  test::InGameAnswer game;
};

// Each row gives an action, its argument and text, an optional step to prepare the state, and a
// check on the packets sent or on the state left behind. The loop below runs the rows one at a
// time, and at the end each action must have had at least one row.
TEST_F(MacroActionTest, EveryActionDoesWhatItsNameSays) {
  using Sent = std::vector<ClientPacket>;
  // Builds a check for one speech packet: the packet's number in byte 0 and the kind of speech in
  // byte 3. The type is captured by value because the check runs after this call has returned.
  auto speech = [](uint8_t type) {
    return [type](const Sent& sent) { return sent.size() == 1 && sent[0][0] == 0xAD && sent[0][3] == type; };
  };
  auto exactly = [](ClientPacket want) { return [want](const Sent& sent) { return sent == Sent{want}; }; };
  auto nothing = [](const Sent& sent) { return sent.empty(); };
  // Two of the actions flip these settings. The old values are what their rows compare against,
  // and they are put back after the loop so that other tests see no change.
  const bool circle = g_Config.useCircleTrans, run = g_Config.alwaysRun;
  struct Case {
    int32_t action;
    int32_t argument;
    const char16_t* text;
    std::function<void()> before;
    std::function<bool(const Sent&)> after;
  };
  const Case cases[] = {
      {kMacroSay, 0, u"hail", nullptr, speech(0)},
      {kMacroEmote, 0, u"waves", nullptr, speech(2)},
      {kMacroWhisper, 0, u"psst", nullptr, speech(8)},
      {kMacroYell, 0, u"help", nullptr, speech(9)},
      {kMacroWalk, 2, nullptr, [this] { player->following = kOther; },
       [this](const Sent&) { return player->following == 0; }},
      {kMacroWarPeace, 0, nullptr, nullptr,
       [](const Sent& sent) { return sent.size() == 1 && sent[0][0] == 0x72 && sent[0][1] == 1; }},
      {kMacroPaste, 0, nullptr, nullptr, nothing},
      {kMacroOpen, kMacroWindowSkills, nullptr, nullptr,
       [](const Sent& sent) { return sent.size() == 1 && sent[0][0] == 0x34 && sent[0][5] == 5; }},
      {kMacroOpen, kMacroWindowStatus, nullptr, nullptr,
       [](const Sent& sent) { return sent.size() == 1 && sent[0][0] == 0x34 && sent[0][5] == 4; }},
      {kMacroClose, kMacroWindowJournal, nullptr, nullptr, nothing},
      {kMacroMinimize, kMacroWindowConfiguration, nullptr, nullptr, nothing},
      {kMacroMaximize, kMacroWindowStatus, nullptr, nullptr, nothing},
      {kMacroOpenDoor, 0, nullptr, nullptr, exactly(BuildTextCommandPacket(0x58, ""))},
      {kMacroUseSkill, 1, nullptr, nullptr, exactly(BuildTextCommandPacket(0x24, "1 0"))},
      {kMacroLastSkill, 0, nullptr, [] { CObjectManager::lastSkill = 2; }, exactly(BuildTextCommandPacket(0x24, "2 0"))},
      {kMacroCastSpell, 5, nullptr, nullptr, [](const Sent& sent) { return sent.size() == 1; }},
      {kMacroLastSpell, 0, nullptr, [] { g_LastSpell = 7; }, [](const Sent& sent) { return sent.size() == 1; }},
      {kMacroLastObject, 0, nullptr, [] { CObjectManager::lastObjectSerial = kOther; },
       exactly(BuildDoubleClickPacket(kOther))},
      {kMacroBow, 0, nullptr, nullptr, exactly(BuildTextCommandPacket(0xC7, "bow"))},
      {kMacroSalute, 0, nullptr, nullptr, exactly(BuildTextCommandPacket(0xC7, "salute"))},
      {kMacroQuitGame, 0, nullptr, nullptr, nothing},
      {kMacroAllNames, 0, nullptr, nullptr, [](const Sent& sent) {
         // Passes with no packets at all; what it rules out is a packet other than a single click
         // on the other mobile, such as a click on the player.
         for (const ClientPacket& p : sent)
           if (p != BuildSingleClickPacket(kOther)) return false;
         return true;
       }},
      {kMacroLastTarget, 0, nullptr,
       [] {
         g_LastTarget = LastTarget{1, kOther, 0, 0, 0, 0};
         g_App.targeting = true;
       },
       exactly(BuildTargetResponsePacket(0, kOther, 0, 0, 0, 0))},
      {kMacroTargetSelf, 0, nullptr, [] { g_App.targeting = true; },
       [](const Sent& sent) { return sent.size() == 1 && sent[0][0] == 0x6C && !g_App.targeting; }},
      {kMacroArmDisarm, 1, nullptr, nullptr,
       [](const Sent& sent) { return sent.empty() && g_MacroRunner.armCooldown == kArmDisarmCooldown; }},
      {kMacroWaitForTarget, 0, nullptr, nullptr, [](const Sent&) { return g_MacroRunner.targetWaitActive; }},
      {kMacroTargetNext, 0, nullptr, nullptr, [](const Sent&) { return g_MacroRunner.lastSelectedMobile != 0; }},
      {kMacroAttackLast, 0, nullptr, [] { g_LastTarget = LastTarget{1, kOther, 0, 0, 0, 0}; },
       exactly(BuildAttackPacket(kOther))},
      {kMacroDelay, 0, u"12", nullptr,
       [](const Sent&) { return g_MacroRunner.delayActive && g_MacroRunner.delayLimit == 12; }},
      {kMacroCircleTrans, 0, nullptr, nullptr, [circle](const Sent&) { return g_Config.useCircleTrans != circle; }},
      {kMacroCommand, 0, u"anything", nullptr, nothing},
      {kMacroCloseGumps, 0, nullptr, nullptr, nothing},
      {kMacroAlwaysRun, 0, nullptr, nullptr, [run](const Sent&) { return g_Config.alwaysRun != run; }},
      {kMacroSaveDesktop, 0, nullptr, nullptr, nothing},
      {kMacroKillGumpOpen, 0, nullptr, nullptr, nothing},
      {kMacroPrimaryAbility, 0, nullptr, nullptr, [](const Sent& sent) { return sent.size() == 1 && sent[0][0] == 0xBF; }},
      {kMacroSecondaryAbility, 0, nullptr, nullptr,
       [](const Sent& sent) { return sent.size() == 1 && sent[0][0] == 0xBF; }},
      {kMacroSetUpdateRange, 0, u"9", nullptr, [](const Sent&) { return g_UpdateRange.desired == 9; }},
      {kMacroModifyUpdateRange, 0, u"-3", nullptr,
       [](const Sent&) { return g_UpdateRange.desired == kMaxUpdateRange - 3; }},
      {kMacroIncreaseUpdateRange, 0, nullptr, [] { SetDesiredUpdateRange(10); },
       [](const Sent&) { return g_UpdateRange.desired == 11; }},
      {kMacroDecreaseUpdateRange, 0, nullptr, nullptr,
       [](const Sent&) { return g_UpdateRange.desired == kMaxUpdateRange - 1; }},
      {kMacroMaxUpdateRange, 0, nullptr, [] { SetDesiredUpdateRange(7); },
       [](const Sent&) { return g_UpdateRange.desired == kMaxUpdateRange; }},
      {kMacroMinUpdateRange, 0, nullptr, nullptr, [](const Sent&) { return g_UpdateRange.desired == kMinUpdateRange; }},
      {kMacroDefaultUpdateRange, 0, nullptr, [] { SetDesiredUpdateRange(7); },
       [](const Sent&) { return g_UpdateRange.desired == kMaxUpdateRange; }},
      {kMacroUpdateRangeInfo, 0, nullptr, nullptr, nothing},
      {kMacroEnableRangeColor, 0, nullptr, [] { SetRangeColor(false); }, [](const Sent&) { return IsRangeColorEnabled(); }},
      {kMacroDisableRangeColor, 0, nullptr, [] { SetRangeColor(true); },
       [](const Sent&) { return !IsRangeColorEnabled(); }},
      {kMacroToggleRangeColor, 0, nullptr, [] { SetRangeColor(true); },
       [](const Sent&) { return !IsRangeColorEnabled(); }},
  };
  // One more than the number of actions, so that an action's number is its index. Slot 0 stays
  // unused.
  bool covered[kMacroActionCount + 1] = {};
  for (const Case& c : cases) {
    SCOPED_TRACE(MacroActionName(c.action));
    covered[c.action] = true;
    ResetMacroRunner();
    // Puts the desired range back to kMaxUpdateRange, which the rows for -3 and for decreasing by
    // one count from. Rows that need another start set it in their before step.
    ResetUpdateRange();
    net.sent.clear();
    if (c.before) c.before();
    // The before step may send packets of its own, for example by changing the range. They are
    // dropped here so that after sees just what the action sent.
    net.sent.clear();
    MacroRecord r;
    r.actionCount = 1;
    r.actions[0].action = c.action;
    r.actions[0].argument = c.argument;
    if (c.text) {
      r.actions[0].hasText = true;
      r.actions[0].text = c.text;
    }
    // The record holds one action and is run at step 0 without the runner, so delays and waits are
    // checked by the state they set and not by letting frames pass.
    EXPECT_NE(ExecuteMacroAction(r, 0), 0);
    EXPECT_TRUE(c.after(net.sent)) << net.sent.size() << " packets, the first "
                                   << (net.sent.empty() ? -1 : int(net.sent[0][0]));
  }
  // The loop uses EXPECT and not ASSERT, so a failing row does not end the test before the
  // settings are put back.
  g_Config.useCircleTrans = circle;
  g_Config.alwaysRun = run;
  // Makes a new action fail here until it has a row in the table.
  for (int32_t action = 1; action <= kMacroActionCount; ++action)
    EXPECT_TRUE(covered[action]) << "no case for " << MacroActionName(action);
}

// The expected bytes are put together by hand from the layout, so a change to the export's order
// or widths fails here.
TEST_F(MacroTest, TheExportWritesEachMacroAndItsActions) {
  MacroList list = Parse("F1 1 0 1\n" + UnitLine(u"Say h\u00E9") + UnitLine(u"Bow ") + "########\n");
  const std::vector<uint8_t> got = EncodeMacroExport(list);
  // The export writes its numbers with the high byte first, unlike the UTF-16 units of the macro
  // file.
  auto be = [](uint32_t v) {
    return std::vector<uint8_t>{uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  };
  std::vector<uint8_t> want;
  // Six numbers open a macro. For "F1 1 0 1" the first is 0 and so is alt; the two ones are ctrl
  // and shift. The scan value, the virtual key and the number of actions follow.
  for (uint32_t v : {0u, 1u, 1u, 59u * 65536u, uint32_t(plat::kKeyF1), 2u}) {
    auto b = be(v);
    want.insert(want.end(), b.begin(), b.end());
  }
  // Five numbers open an action: the action's own number first and the length of its text last.
  // The length counts UTF-8 bytes, not letters: "h" is one and U+00E9 is two (C3 A9), which makes
  // 3.
  for (uint32_t v : {uint32_t(kMacroSay), 0u, 0u, 0u, 3u}) {
    auto b = be(v);
    want.insert(want.end(), b.begin(), b.end());
  }
  // The text ends in a zero byte that the length of 3 does not include.
  for (uint8_t c : {uint8_t('h'), uint8_t(0xC3), uint8_t(0xA9), uint8_t(0)}) want.push_back(c);
  // An action without text has length 0, and no zero byte follows it.
  for (uint32_t v : {uint32_t(kMacroBow), 0u, 0u, 0u, 0u}) {
    auto b = be(v);
    want.insert(want.end(), b.begin(), b.end());
  }
  EXPECT_EQ(got, want);
  // No macros give no bytes at all, not even a count.
  EXPECT_TRUE(EncodeMacroExport(MacroList{}).empty());
}

}  // namespace
