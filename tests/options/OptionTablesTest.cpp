/*
 * Checks the keyed option getters and setters, the ko.cfg lines made from them, and the way saved
 * values return. Values go in under UTF-16 key names and land in g_Config, g_App or a store for
 * values awaiting a restart; ConfigOptionLines turns them into text, the save functions merge that
 * text into an existing ko.cfg, and restart() reads it back into reset variables. Calls into other
 * parts of the program are observed through the fixture's log. Since the option state is global,
 * the fixture resets the tables on both sides of a test.
 */
#include <sys/stat.h>

#include <string>

#include "data/HueManager.h"
#include "options/OptionTables.h"
#include "tests/app/AppTestSupport.h"

using apptest::AppFixture;

namespace {

// The files are found in the test's folder alone, whatever installation an
// earlier test of the program started the file manager on.
struct FolderFiles : apptest::RecordingData {
  using apptest::RecordingData::RecordingData;
  // Must be set before the first FindFile; SetUp fills it from the fixture's temporary folder.
  std::string folder;
  std::string FindFile(const std::string& name) override {
    const std::string path = plat::JoinPath(folder, name);
    // An empty string tells the caller that the name is not there.
    return plat::ResolvePath(path) ? path : std::string();
  }
};

class OptionTables : public AppFixture {
 protected:
  // The base runs first because its folder and log are used here, and because the slot set
  // afterwards must hold this class's files.
  void SetUp() override {
    AppFixture::SetUp();
    files.folder = folder.path();
    DataServicesSlot::Set(&files);
    ResetOptionTablesForTests();
  }
  void TearDown() override {
    ResetOptionTablesForTests();
    // The slot holds a plain pointer to a member of this fixture, so it goes back to the base's
    // data object before files is destroyed.
    DataServicesSlot::Set(&data);
    AppFixture::TearDown();
  }
  // Shares the fixture's log, so calls recorded through this object are found by log.has.
  FolderFiles files{&log};
  // Every option value back to the program's start, then the file read as
  // at the next start.
  void restart() {
    // Both resets come before the read: a value still in memory would otherwise pass for one that
    // came from the file.
    ResetConfigForTests();
    ResetOptionTablesForTests();
    CApp::readConfig("ko.cfg", true);
  }
  // Counts overlapping matches too, since the search resumes one character after the last hit:
  // "aa" is found twice in "aaa".
  static size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

// None of these lines starts with a saved option's key, so a save must carry them over unchanged
// and in this order.
const std::string kUserLines =
    "; my settings\r\n"
    "LoginServer=127.0.0.1,2593\r\n"
    "Unknown=whatever\r\n";

}  // namespace

// Case and the "$" suffix are part of a key: UnicodeSpeech needs the suffix and Sound refuses it.
// The unit 0x164 has the low byte 0x64, which is 'd', so a comparison that cut units to bytes
// would take that text for "Sound".
TEST_F(OptionTables, KeysAreExactAndUnknownKeysReadEmpty) {
  EXPECT_TRUE(IsSavedBoolConfigOption(u"Sound"));
  EXPECT_FALSE(IsSavedBoolConfigOption(u"sound"));
  EXPECT_FALSE(IsSavedBoolConfigOption(u"UnicodeSpeech"));
  EXPECT_TRUE(IsSavedBoolConfigOption(u"UnicodeSpeech$"));
  EXPECT_FALSE(IsSavedBoolConfigOption(u"Sound$"));
  // A unit above 0xFF never matches a byte of a key.
  EXPECT_FALSE(IsSavedBoolConfigOption(std::u16string(u"Soun") + char16_t(0x164)));
  EXPECT_FALSE(GetSavedBoolConfigOption(u"Nope"));
  EXPECT_EQ(GetSavedSliderConfigOption(u"Nope"), 0);
  EXPECT_EQ(GetSavedUnifontConfigOption(u"Nope"), 0);
  EXPECT_EQ(GetSavedColorConfigOption(u"Nope"), 0);
  EXPECT_EQ(GetSavedRadioConfigOption(u"Nope"), "");
  // Nothing is expected of these two calls except that an unknown key is ignored without a crash.
  SetSavedSliderConfigOption(u"Nope", 5);
  SetSavedRadioConfigOption(u"Nope", u"x");
  EXPECT_TRUE(IsSavedColorConfigOption(u"%SpeechHue"));
  EXPECT_TRUE(IsSavedColorConfigOption(u"%EmoteHue"));
  EXPECT_TRUE(IsSavedColorConfigOption(u"%PartyMessageColor"));
  // Hue options hold a hue number, other colours a 16-bit colour value; the two are written to the
  // file differently.
  EXPECT_TRUE(IsHueConfigOption(u"HighlightColorEnemy"));
  EXPECT_FALSE(IsHueConfigOption(u"ChatColorInput"));
}

TEST_F(OptionTables, SettersReachTheVariablesAndTheirOwners) {
  SetSavedBoolConfigOption(u"Footsteps", false);
  EXPECT_EQ(g_Config.footsteps, 0);
  SetSavedBoolConfigOption(u"PopupHelpEnabled", true);
  EXPECT_TRUE(log.has("DisablePopupHelp"));
  // Both values reach the help code's copies, off as well as on.
  for (bool on : {false, true}) {
    SetSavedBoolConfigOption(u"PopupHelpSticky", on);
    EXPECT_TRUE(log.has(std::string("StorePopupHelpSticky ") + (on ? "1" : "0")));
    SetSavedBoolConfigOption(u"PopupHelpPersistant", on);
    EXPECT_TRUE(log.has(std::string("StorePopupHelpPersistent ") + (on ? "1" : "0")));
  }
  SetSavedBoolConfigOption(u"TranslationServerAutomatic", false);
  SetSavedSliderConfigOption(u"CircleTransRadius", 90);
  EXPECT_TRUE(log.has("SetCircleTransRadius 90"));
  EXPECT_EQ(g_Config.circleTransRadius, 90);
  SetSavedSliderConfigOption(u"HouseCacheSize", 20);
  EXPECT_TRUE(log.has("TrimMultiCache 20"));
  SetSavedUnifontConfigOption(u"ToolTipFont", 2);
  EXPECT_EQ(g_Config.toolTipFont, 2);
  SetSavedColorConfigOption(u"%PartyMessageColor", 77);
  // The option is found without its "%" as well, and its value lives in g_App rather than
  // g_Config.
  EXPECT_EQ(GetSavedColorConfigOption(u"PartyMessageColor"), 77);
  EXPECT_EQ(g_App.partyHue, 77);
  SetSavedColorConfigOption(u"HighlightColorEnemy", 33);
  EXPECT_EQ(g_Config.highlightColorEnemy, 33);
  // The setter also refreshes the table of ready colours. The lowest bit is set there, so an entry
  // is never zero.
  EXPECT_EQ(g_Config.highlightColors[5], ParseColorString("33") | 1);
  // Picks the slot of the per-character hue arrays that the next two setters write besides the
  // current hue, so it has to be set first.
  g_Config.defaultChar = 2;
  SetSavedColorConfigOption(u"%SpeechHue", 321);
  SetSavedColorConfigOption(u"%EmoteHue", 123);
  EXPECT_EQ(g_App.speechHue, 321);
  EXPECT_EQ(g_App.charData.speechHues[2], 321);
  EXPECT_EQ(g_App.charData.emoteHues[2], 123);
  // The mode is recognised despite the extra word at the end, while the text itself is kept as
  // given.
  SetSavedRadioConfigOption(u"ItemPropsMode", u"always up please");
  EXPECT_TRUE(log.has("SetItemPropsMode 1 nosave"));
  EXPECT_EQ(GetSavedRadioConfigOption(u"ItemPropsMode"), "always up please");
  // A text longer than the option's buffer is cut, never written past it.
  SetSavedRadioConfigOption(u"FullScreenRes", std::u16string(200, u'9'));
  // One unit of the buffer belongs to the terminating null.
  EXPECT_EQ(GetSavedRadioConfigOption(u"FullScreenRes").size(), sizeof g_Config.fullScreenRes - 1);
}

TEST_F(OptionTables, SpeechHueDefaultIsARandomHue) {
  // The hue is drawn at random, so one call proves little; the loop draws 100 times for each key.
  // Hue 0 must not come up, and 1000 is still allowed.
  for (int i = 0; i < 200; ++i) {
    const int32_t hue = GetDefaultColorConfigOption(i % 2 ? u"%SpeechHue" : u"%EmoteHue");
    EXPECT_GE(hue, 1);
    EXPECT_LE(hue, 1000);
  }
  EXPECT_EQ(GetDefaultColorConfigOption(u"%PartyMessageColor"), 0);
}

TEST_F(OptionTables, RestartPendingValueWaitsForTheNextStart) {
  EXPECT_FALSE(RestartNoticePending());
  SetSavedBoolConfigOption(u"UnicodeSpeech$", true);
  EXPECT_TRUE(RestartNoticePending());
  EXPECT_TRUE(GetSavedBoolConfigOption(u"UnicodeSpeech$"));
  // The getter already answers with the new value, but the running program keeps the old one. The
  // file line uses the key without its "$".
  EXPECT_EQ(g_Config.unicodeSpeech, 0);
  std::vector<std::string> lines = ConfigOptionLines(false);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "UnicodeSpeech=on"), lines.end());

  // Back off in the same run: the notice stays, the line goes.
  SetRestartNoticePending(false);
  SetSavedBoolConfigOption(u"UnicodeSpeech$", false);
  EXPECT_TRUE(RestartNoticePending());
  lines = ConfigOptionLines(false);
  for (const std::string& l : lines) EXPECT_EQ(l.find("UnicodeSpeech"), std::string::npos);

  // The notice follows a change of the stored value, not its difference from the running one:
  // setting off when it is already off raises nothing.
  SetRestartNoticePending(false);
  SetSavedBoolConfigOption(u"UnicodeSpeech$", false);
  EXPECT_FALSE(RestartNoticePending());
}

TEST_F(OptionTables, SmallGameWindowSizeNeedsALargerFullScreen) {
  // FullScreenRes starts out below 800x600 here, so the setter raises it along with the window
  // size and reports that it did.
  SetSavedRadioConfigOption(u"GamePlayWindowSize", u"800x600");
  EXPECT_EQ(GetSavedRadioConfigOption(u"FullScreenRes"), "800x600");
  EXPECT_STREQ(KOReport::lastText(),
               "SetSavedRadioConfigOption: cannot set 'GamePlayWindowSize' to '800x600' unless 'FullScreenRes' is "
               "at least '800x600'. Setting 'FullScreenRes=800x600'\n");
}

TEST_F(OptionTables, SavedLinesAreRecognised) {
  // A recognised line is one that a save replaces; others are the user's. The separator must match
  // to the last dash, blanks before the key and around "=" are allowed, and the key must match
  // whole, so SoundX is not Sound.
  struct Case {
    const char* line;
    bool saved;
  } cases[] = {
      {";------------------------------", true},
      {";-----------------------------", false},
      {"Sound=on", true},
      {"  \tSoundVol = 5", true},
      {"UnicodeSpeech=on", true},
      {"%SpeechHue=3", true},
      {"Language=English", true},
      {"UserLanguageCodeString=deu", true},
      {"sound=on", false},
      {"SoundX=on", false},
      {"", false},
      {"   ", false},
      {"LoginServer=1.2.3.4,5", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSavedConfigOptionLine(c.line), c.saved) << c.line;
}

TEST_F(OptionTables, ColoursAreWrittenAsHexOrHueNumbers) {
  // Each five-bit channel of 0x7FFF is 31, and 31 * 8 = 248 = 0xf8, hence #f8f8f8. The hue option
  // below is written as a plain decimal number.
  SetSavedColorConfigOption(u"ChatColorInput", 0x7FFF);
  SetSavedColorConfigOption(u"HighlightColorInnocent", 90);
  const std::vector<std::string> lines = ConfigOptionLines(false);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "ChatColorInput=#f8f8f8"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "HighlightColorInnocent=90"), lines.end());
}

TEST_F(OptionTables, SavingTwiceGivesTheSameFileAndKeepsUserLines) {
  // Mixes CRLF, LF, LF CR and a lone CR as line ends. The save must split at each of them, write
  // CRLF throughout, drop the blank lines and replace the old Sound and SoundVol lines with the
  // values in memory.
  write("ko.cfg", "; my settings\r\nSound=off\nLoginServer=127.0.0.1,2593\n\rSoundVol=3\rUnknown=whatever\r\n\r\n\r\n");
  SetSavedSliderConfigOption(u"SoundVol", 128);
  SaveConfigOptionsOldWay();
  const std::string once = read("ko.cfg");
  // rfind with position 0 tests for a prefix: user lines first, then the separator and the
  // options.
  EXPECT_EQ(once.rfind(kUserLines + ";------------------------------\r\nSound=on\r\n", 0), 0u) << once;
  SaveConfigOptionsOldWay();
  EXPECT_EQ(read("ko.cfg"), once);
  EXPECT_EQ(count(once, "SoundVol="), 1u);
  EXPECT_EQ(count(once, "SoundVol=128\r\n"), 1u);
  // The leading line end ties the match to the start of a line, so a longer key ending in "Sound"
  // is not counted.
  EXPECT_EQ(count(once, "\r\nSound="), 1u);
  // The number of on/off lines written; it changes when a boolean option is added or removed.
  EXPECT_EQ(count(once, "=on\r\n") + count(once, "=off\r\n"), 42u);
  EXPECT_FALSE(plat::ResolvePath(file("ko.cfg.tmp")));
}

TEST_F(OptionTables, LongUserLinesComeBackWhole) {
  // At 602 characters, the line would be broken up by a reader that took a short fixed buffer for
  // a whole line.
  const std::string longLine = "; " + std::string(600, 'x');
  write("ko.cfg", longLine + "\r\n");
  SaveConfigOptionsOldWay();
  EXPECT_EQ(read("ko.cfg").rfind(longLine + "\r\n;---", 0), 0u);
}

TEST_F(OptionTables, ValuesComeBackAtTheNextStart) {
  write("ko.cfg", kUserLines);
  SetSavedBoolConfigOption(u"Footsteps", false);
  SetSavedBoolConfigOption(u"AlwaysRun", true);
  // A "$" key changes only the stored value, so the 0 expected below in g_Config can arrive only
  // through the file and the restart.
  SetSavedBoolConfigOption(u"MouseThread$", false);
  // The mask clears the lowest bit of each five-bit channel (bits 0, 5 and 10), which makes the
  // value 0x1214.
  SetSavedColorConfigOption(u"ChatColorText", 0x1234 & 0x7BDE);
  SetSavedColorConfigOption(u"HighlightColorMurderer", 40);
  SetSavedSliderConfigOption(u"BarkTimeModifier", 150);
  SetSavedUnifontConfigOption(u"ChatFontNumber", 0);
  SetSavedRadioConfigOption(u"ItemPropsMode", u"At Icon");
  SaveConfigOptions();
  restart();
  EXPECT_EQ(g_Config.footsteps, 0);
  EXPECT_EQ(g_Config.alwaysRun, 1);
  EXPECT_EQ(g_Config.mouseThread, 0);
  EXPECT_EQ(g_Config.chatColorText, 0x1234 & 0x7BDE);
  EXPECT_EQ(g_Config.highlightColorMurderer, 40);
  EXPECT_EQ(g_Config.barkTimeModifier, 150);
  EXPECT_EQ(g_Config.chatFontNumber, 0);
  EXPECT_STREQ(g_Config.itemPropsMode, "At Icon");
}

TEST_F(OptionTables, EveryOptionLineComesBackAsItWasWritten) {
  write("ko.cfg", kUserLines);
  // Every option the file holds moved off its start value, by its kind (a
  // restart-pending one through its "$" key; the setters of the other kinds
  // ignore a key that is not theirs). The reader leaves the SaveJournal line
  // alone (the journal's file name directive turns saving on), so it stays.
  for (const std::string& line : ConfigOptionLines(false)) {
    // The loop walks a list made before the first change, so the setters below cannot disturb it.
    const size_t eq = line.find('=');
    if (eq == std::string::npos || line.compare(0, eq, "SaveJournal") == 0) continue;
    const std::u16string key(line.begin(), line.begin() + std::ptrdiff_t(eq));
    for (const std::u16string& k : {key, key + u"$"}) {
      if (IsSavedBoolConfigOption(k)) SetSavedBoolConfigOption(k, !GetSavedBoolConfigOption(k));
      if (IsSavedColorConfigOption(k)) SetSavedColorConfigOption(k, IsHueConfigOption(k) ? 37 : 0x1234 & 0x7BDE);
      const int32_t slider = GetDefaultSliderConfigOption(k);
      // Moves one step from the default in a direction that always differs from it: 255 becomes
      // 254, 0 becomes 1.
      SetSavedSliderConfigOption(k, slider > 0 ? slider - 1 : slider + 1);
      SetSavedUnifontConfigOption(k, GetDefaultUnifontConfigOption(k) == 1 ? 2 : 1);
    }
  }
  const std::vector<std::string> written = ConfigOptionLines(false);
  SaveConfigOptions();
  restart();
  // This local hides the fixture's read function, which is why the file is read through this->
  // further down.
  const std::vector<std::string> read = ConfigOptionLines(false);
  // Stops the test on a mismatch, because the loop below indexes both lists by the same position.
  ASSERT_EQ(read.size(), written.size());
  for (size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i], written[i]);
  // The file holds the moved values, once each.
  const std::string text = this->read("ko.cfg");
  size_t moved = 0;
  // Without reading the file again, this gives the start values to compare the written lines with.
  ResetConfigForTests();
  ResetOptionTablesForTests();
  const std::vector<std::string> start = ConfigOptionLines(false);
  for (size_t i = 0; i < written.size() && i < start.size(); ++i) {
    if (written[i] != start[i]) ++moved;
    // Matching from line end to line end finds whole lines only. It works because the user's lines
    // come first, so no option line opens the file.
    EXPECT_EQ(count(text, "\n" + written[i] + "\r\n"), 1u) << written[i];
  }
  // A round trip of unmoved defaults would prove nothing, so more than half of the lines must have
  // changed.
  EXPECT_GT(moved, written.size() / 2);
}

TEST_F(OptionTables, FilesThatDoNotExistAreNotMade) {
  // Saving rewrites a file that is there and never creates one; the same holds for the character's
  // file once a character is chosen.
  SaveConfigOptionsOldWay();
  EXPECT_FALSE(plat::ResolvePath(file("ko.cfg")));
  write("ko.cfg", kUserLines);
  chooseCharacter("acct", "Shard", "Hero");
  SaveConfigOptions();
  EXPECT_FALSE(plat::ResolvePath(file("Desktop/acct/Shard/Hero/ko.cfg")));
}

TEST_F(OptionTables, CharacterFileLeavesOutAccountSecrets) {
  write("ko.cfg", kUserLines + "AcctPassword=abc\r\n");
  chooseCharacter("acct", "Shard", "Hero");
  // The folder and the file have to exist beforehand, since a save would otherwise skip the
  // character's file.
  plat::MakeFolders(file("Desktop/acct/Shard/Hero"));
  write("Desktop/acct/Shard/Hero/ko.cfg", "NumPassTries=3\r\nSpamLimit=4\r\n");
  SaveConfigOptions();
  const std::string character = read("Desktop/acct/Shard/Hero/ko.cfg");
  EXPECT_EQ(character.find("NumPassTries"), std::string::npos);
  EXPECT_EQ(character.find("RememberAcctPW"), std::string::npos);
  // NumPassTries stood first and is gone, while SpamLimit is carried over as a user's line ahead
  // of the separator.
  EXPECT_EQ(character.rfind("SpamLimit=4\r\n;---", 0), 0u);
  const std::string global = read("ko.cfg");
  // The global file keeps the password line as a user's line and still gets the account options.
  EXPECT_NE(global.find("AcctPassword=abc\r\n"), std::string::npos);
  EXPECT_NE(global.find("RememberAcctPW=off\r\n"), std::string::npos);
}

TEST_F(OptionTables, AFileThatCannotBeWrittenStaysWhole) {
  chooseCharacter("acct", "Shard", "Hero");
  write("ko.cfg", kUserLines);
  plat::MakeFolders(file("Desktop/acct/Shard/Hero"));
  write("Desktop/acct/Shard/Hero/ko.cfg", kUserLines);
  // Write permission is taken away only after the text is in place; it is given back at the end of
  // the test.
  chmod(file("Desktop/acct/Shard/Hero/ko.cfg").c_str(), 0444);
  SaveConfigOptions();
  // Never appended after the old text: the file stays as it was.
  EXPECT_EQ(read("Desktop/acct/Shard/Hero/ko.cfg"), kUserLines);
  EXPECT_NE(std::string(KOReport::lastText()).find("cannot write"), std::string::npos);
  chmod(file("Desktop/acct/Shard/Hero/ko.cfg").c_str(), 0644);
}
