// The journal: at most 100 entries, the speaker prefix that a system message
// never inherits, the journal log file in both forms, and system messages
// shown at the lower left of the game area.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "SpeechFixture.h"
#include "app/KOCfg.h"
#include "comm/CommServices.h"
#include "menus/TextGump.h"
#include "options/OptionTables.h"
#include "support/TestSupport.h"

namespace speechtest {
namespace {

using Journal = SpeechTest;

TEST_F(Journal, TheHundredAndFirstEntryDropsTheOldestAndMovesAWindowStartingThere) {
  for (int i = 0; i < 100; ++i) TextManager::AddMessage(("line " + std::to_string(i)).c_str(), 0);
  auto* window = new CTextGump(10, 10);
  // A window that still follows the newest text would choose its own first line, so it is marked
  // as scrolled for the line set next to stay.
  window->MarkScrolledAway();
  window->firstVisible = TextManager::Oldest();
  EXPECT_EQ(TextManager::Count(), 100);
  TextManager::AddMessage("line 100", 0);
  EXPECT_EQ(TextManager::Count(), 100);
  EXPECT_EQ(TextManager::Oldest()->text, "line 1");
  EXPECT_EQ(TextManager::Newest()->text, "line 100");
  EXPECT_EQ(window->firstVisible, TextManager::Oldest());
}

TEST_F(Journal, ASystemMessageNeverTakesAStalePrefix) {
  // Leaves a speaker behind, as an earlier speech would. The system message must neither use it
  // nor leave it for the next one.
  TextManager::SetSpeaker("Brenna", 30, SpeakerPrefix::kName);
  SpeechOut().SystemMessage("You must wait to perform another action.", 0, 3);
  EXPECT_EQ(JournalLines(), std::vector<std::string>{"You must wait to perform another action."});
  EXPECT_EQ(TextManager::SpeakerPrefixMode, SpeakerPrefix::kPlain);
  EXPECT_TRUE(TextManager::SpeakerName.empty());
  ASSERT_NE(CBarkGump::systemHead, nullptr);
  EXPECT_EQ(CBarkGump::systemHead->object, nullptr);
}

TEST_F(Journal, ASystemMessageInAFontThatDoesNotExistShowsNothing) {
  // Font 40 does not exist, and the message must be refused before it reaches either the journal
  // or the screen.
  SpeechOut().SystemMessage("lost", 0, 40);
  EXPECT_EQ(TextManager::Count(), 0);
  EXPECT_TRUE(Barks().empty());
}

TEST_F(Journal, TheSuppressedJournalShowsTextsWithoutRecordingThem) {
  TextManager::SuppressJournal = true;
  SpeechOut().SystemMessage("again", 0, 3);
  TextManager::SuppressJournal = false;
  EXPECT_EQ(TextManager::Count(), 0);
  EXPECT_EQ(Barks().size(), 1u);
}

std::string ReadAll(const std::string& path) {
  // Binary mode, so that line ends and zero bytes arrive exactly as they were written.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(Journal, TheLogFileKeepsItsLineEndOrderInBothForms) {
  test::TempFolder folder;
  const std::string path = folder.path() + "/journal.txt";
  g_Config.journalSaveFile = path;
  g_Config.saveJournal = 1;
  TextManager::AddMessage("hi", 0);
  TextManager::AddUnicodeMessage(u"\u00e9a", 0);
  // Closing puts everything in the file before it is read. The next message opens it again and
  // adds to the end, as the second check shows by still finding the first two lines.
  TextManager::CloseLog();
  // The 8-bit form leaves out the é, so of "éa" only "a" is written.
  EXPECT_EQ(ReadAll(path), std::string("hi\na\n"));
  // From here each unit takes two bytes, low byte first: a letter, a line feed and a carriage
  // return make 6 bytes an entry and 12 for both. The expected string needs its length given,
  // because it contains zeros.
  g_Config.journalSaveUnicode = 1;
  TextManager::AddMessage("o", 0);
  TextManager::AddUnicodeMessage(u"\u00e9", 0);
  TextManager::CloseLog();
  // A line feed before a carriage return after every entry.
  EXPECT_EQ(ReadAll(path), std::string("hi\na\n") + std::string("o\0\n\0\r\0\xe9\0\n\0\r\0", 12));
  g_Config.journalSaveFile.clear();
}

// The journal's file grows only while the option is on. The option is read
// back from the line the options window writes, after the file's own
// directive (which switches it on) as it stands in a saved configuration.
TEST_F(Journal, TheLogGrowsOnlyWhileTheOptionIsOn) {
  test::TempFolder folder;
  const std::string path = folder.path() + "/journal.txt";
  auto savedThenRead = [&](int32_t on) {
    g_Config.saveJournal = on;
    const std::string text = ComposeConfigOptionFile("JournalSaveFile=" + path + "\r\n", false, "test");
    // The option is set to its opposite and the path emptied, so the values checked afterwards can
    // only have come from the text just composed.
    g_Config.saveJournal = 1 - on;
    g_Config.journalSaveFile.clear();
    size_t at = 0;
    while (at < text.size()) {
      const size_t end = text.find("\r\n", at);
      const std::string line = text.substr(at, end - at);
      at = end + 2;
      const size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      const ConfigDirectiveRow* row = FindConfigDirective(line.substr(0, eq).c_str());
      // Only the two journal directives are applied, in the order they stand in the text; the
      // other options in it must not change the configuration under the test.
      if (row && (row->id == kCfgJournalSaveFile || row->id == kCfgSaveJournal))
        applyConfigDirective(row->id, line.substr(eq + 1).c_str(), false);
    }
  };
  struct Case {
    int32_t on;
    const char* text;
    const char* file;
  };
  // The three steps share one file. The second adds its line, and the third, with the option off
  // again, must leave that line alone and add none.
  const Case cases[] = {{0, "quiet", ""}, {1, "kept", "kept\n"}, {0, "quiet again", "kept\n"}};
  for (const Case& c : cases) {
    savedThenRead(c.on);
    EXPECT_EQ(g_Config.saveJournal, c.on);
    EXPECT_EQ(g_Config.journalSaveFile, path);
    TextManager::AddMessage(c.text, 0);
    TextManager::CloseLog();
    EXPECT_EQ(ReadAll(path), c.file) << c.text;
  }
  g_Config.journalSaveFile.clear();
  g_Config.saveJournal = 0;
}

TEST_F(Journal, SystemMessagesStandAboveTheBottomAndOlderOnesRise) {
  SpeechOut().SystemMessage("first", 0, 3);
  CBarkGump* first = CBarkGump::systemHead;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->x, 0);
  EXPECT_EQ(first->y, GetGameWindowHeight() - CBarkGump::kSystemBottomGap);
  SpeechOut().SystemMessage("second", 0, 3);
  CBarkGump* second = CBarkGump::systemHead;
  EXPECT_EQ(second->older, first);
  // The newest message takes the bottom place, and the one before it moves up by the newcomer's
  // height.
  EXPECT_EQ(first->y, second->y - second->height);
}

}  // namespace
}  // namespace speechtest
