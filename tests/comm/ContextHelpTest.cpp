// Context help: the index file's lines, the recent list and the history
// with their limits, the pages and the search, the server's commands, and
// the help window's buttons, search entry and mouse.
#include <gtest/gtest.h>

#include "comm/ContextHelp.h"
#include "comm/ContextHelpGump.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/HTMLBox.h"
#include "gumps/UnicodeInputControl.h"
#include "support/GumpHarness.h"
#include "tools/datakit/PropertyHelpKit.h"

namespace {

// The kit's topic texts: title 3011000 + 3n, keywords + 1, body + 2, for
// "Walking", "Items and properties", "Speaking", "Keywords".
std::string Line(int id, int n, const std::string& rest = "") {
  // The three text numbers follow one another, so n = 2 gives 3011006, 3011007 and 3011008. The
  // rest goes in before the line end, so related ids must bring their own leading tabs.
  const int base = 3011000 + 3 * n;
  return std::to_string(id) + "\t" + std::to_string(base) + "\t" + std::to_string(base + 1) + "\t" +
         std::to_string(base + 2) + rest + "\n";
}

void Parse(const std::string& text) {
  ContextHelpParseIndex(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The first byte names the command. An empty list passes size 0, and data() may then be null, so
// the handler has to look at the size first.
void Packet(std::initializer_list<uint8_t> bytes) {
  const std::vector<uint8_t> data(bytes);
  HandleContextHelpPacket(data.data(), data.size());
}

class ContextHelpTest : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so the tests can rely on the window
  // data being there.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(gumptest::StartWindowData(&error)) << error;
    desk.Begin();
    // The help state is global. Without a fresh one, the recent list, the history and the search
    // results of an earlier test would show up in the next.
    g_ContextHelp = ContextHelpState{};
    // Topic 2 is the only one with related topics (1 and 3), and the "@" keeps topic 4 off the
    // index page. The expected pages below depend on both.
    Parse("# the demo topics\n" + Line(1, 0) + Line(2, 1, "\t1\t3") + Line(3, 2) + "@" + Line(4, 3));
  }
  void TearDown() override {
    ContextHelpShutdown();
    desk.End();
  }
  static std::u16string Page() {
    std::u16string page;
    ContextHelpShowCurrent(page);
    return page;
  }
  gumptest::GumpHarness desk;
};

TEST_F(ContextHelpTest, IndexLines) {
  // Besides the comment line there is a topic marked "@", a plain one, one with a zero title and a
  // "\r\n" ending, 600 digits without a tab, and a last good one. The "\r" must not spoil the
  // related id 15 before it.
  Parse("# comment\n@12\t100\t101\t102\t13\n13\t200\t201\t202\n14\t0\t1\t1\t15\r\n" + std::string(600, '7') +
        "\n16\t300\t301\t302\n");
  const auto& index = g_ContextHelp.index;
  ASSERT_TRUE(index.count(12));
  EXPECT_EQ(index.at(12).indexed, 0);
  EXPECT_EQ(index.at(12).related, std::vector<int32_t>{13});
  EXPECT_EQ(index.at(12).title, 100);
  // A zero number: no topic numbers, but the related ids still land.
  ASSERT_TRUE(index.count(14));
  EXPECT_EQ(index.at(14).title, 0);
  EXPECT_EQ(index.at(14).related, std::vector<int32_t>{15});
  // The overlong line is dropped whole; the next line is read.
  EXPECT_TRUE(index.count(16));
  // The four are 12, 13, 14 and 16. Topics 1 to 4 from SetUp are gone, so a parse replaces the
  // index and does not add to it.
  EXPECT_EQ(index.size(), 4u);
  // Topic 12 has related topics: "[+]" stands before it on related pages.
  HelpTopic& t = g_ContextHelp.index[11];
  t = HelpTopic{100, 101, 102, 1, {12, 13}};
  std::u16string page;
  ContextHelpBuildPage({kHelpRelated, 11, u""}, page);
  EXPECT_NE(page.find(u"<A HREF=\"?RelatedTopics12\">[+]</A> <A HREF=\"?12\">"), std::u16string::npos);
  // Topic 13 has no related ids of its own, so three spaces stand where the "[+]" link would be.
  EXPECT_NE(page.find(u"   <A HREF=\"?13\">"), std::u16string::npos);
}

TEST_F(ContextHelpTest, RecentListAndHistoryKeepTheirLimits) {
  ContextHelpNavigate(kHelpTopic, 1);
  ContextHelpNavigate(kHelpTopic, 2);
  ContextHelpNavigate(kHelpTopic, 1);
  // Going to topic 1 again moves it to the front and does not list it twice: 1, then 2 1, then 1
  // 2.
  EXPECT_EQ(g_ContextHelp.recent, (std::vector<int32_t>{1, 2}));
  // Topics 100 to 116 are 17 visits. With 116 in front and 101 at the back, 16 remain, so 100 has
  // dropped off along with 1 and 2. None of these ids is in the index, and they are recorded all
  // the same.
  for (int i = 100; i < 117; ++i) ContextHelpNavigate(kHelpTopic, i);
  ASSERT_EQ(g_ContextHelp.recent.size(), kHelpRecentMax);
  EXPECT_EQ(g_ContextHelp.recent.front(), 116);
  EXPECT_EQ(g_ContextHelp.recent.back(), 101);
  // The same page over and over still counts as new history entries, unlike the recent list, until
  // the limit holds the size.
  for (int i = 0; i < 40; ++i) ContextHelpNavigate(kHelpIndex);
  EXPECT_EQ(g_ContextHelp.history.size(), kHelpHistoryMax);
}

TEST_F(ContextHelpTest, PagesOfTopicsIndexAndRecent) {
  std::u16string page;
  ContextHelpBuildPage({kHelpTopic, 2, u""}, page);
  // A find result of 0 means the page begins with this text. The heading shows the title in
  // capitals, while the links on the index page keep its own case.
  EXPECT_EQ(page.find(u"<U>ITEMS AND PROPERTIES</U> <A HREF=\"?RelatedTopics2\">Related Topics</A><BR>"), 0u);
  EXPECT_NE(page.find(u"Rest the pointer"), std::u16string::npos);
  ContextHelpBuildPage({kHelpTopic, 99, u""}, page);
  // The string still held topic 2's page, so an unknown topic must clear it and not just leave it
  // alone.
  EXPECT_TRUE(page.empty());
  // The index lists indexed topics only, ascending.
  ContextHelpBuildPage({kHelpIndex, 0, u""}, page);
  EXPECT_EQ(page,
            u"   <A HREF=\"?1\">Walking</A><BR><A HREF=\"?RelatedTopics2\">[+]</A> <A HREF=\"?2\">Items and "
            u"properties</A><BR>   <A HREF=\"?3\">Speaking</A><BR>");
  ContextHelpNavigate(kHelpTopic, 3);
  ContextHelpNavigate(kHelpTopic, 99);
  ContextHelpRecentPage(page);
  // An unknown topic can enter the recent list, but the page has no title to show for it and
  // passes over it.
  EXPECT_EQ(page, u"<A HREF=\"?3\">Speaking</A><BR>");
}

TEST_F(ContextHelpTest, BackWithOneEntryShowsTheIndexAndKeepsIt) {
  ContextHelpNavigate(kHelpTopic, 1);
  std::u16string page;
  ContextHelpBack(page);
  // Topic 1 has no related topics, so a link to topic 2 shows that this is the index and not topic
  // 1's page again.
  EXPECT_NE(page.find(u"?2"), std::u16string::npos);
  EXPECT_EQ(g_ContextHelp.history.size(), 1u);
  ContextHelpNavigate(kHelpTopic, 3);
  ContextHelpBack(page);
  // With two entries, going back drops topic 3 and shows the one before it.
  EXPECT_EQ(page.find(u"<U>WALKING</U>"), 0u);
}

TEST_F(ContextHelpTest, SearchFindsEitherWordOnceInTheOrderOfTheWords) {
  // "speech" is among topic 3's keywords; "pointer" stands in the bodies of
  // topics 1 and 2 and is looked for in any case.
  EXPECT_EQ(ContextHelpSearch(u"SPEECH\tpointer"), 3u);
  // Topic 3 leads because its word was typed first; 1 and 2 follow for the second word. The tab
  // parts the words just as a space would.
  EXPECT_EQ(g_ContextHelp.results, (std::vector<int32_t>{3, 1, 2}));
  // An empty search also clears the results of the one before.
  EXPECT_EQ(ContextHelpSearch(u""), 0u);
  EXPECT_TRUE(g_ContextHelp.results.empty());
  std::u16string page;
  // The third field carries the words, and building the page runs the search itself.
  ContextHelpBuildPage({kHelpSearch, 0, u"nothing-like-this"}, page);
  EXPECT_EQ(page, u"No topics were found.");
}

TEST_F(ContextHelpTest, ServerCommands) {
  Packet({1, 0, 0, 0, 2, 0});   // topic 2, not opened
  EXPECT_EQ(g_ContextHelp.window, nullptr);
  EXPECT_TRUE(g_ContextHelp.indicator);
  Packet({2});
  EXPECT_FALSE(g_ContextHelp.indicator);
  // After the command come four bytes of topic id, high byte first, and a flag that opens the
  // window. With the flag at 0, as above, only the indicator is set.
  Packet({1, 0, 0, 0, 3, 1});
  ContextHelp* w = g_ContextHelp.window;
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->shownPage.find(u"<U>SPEAKING</U>"), 0u);
  EXPECT_EQ(w->x, (640 - 400) / 2);
  EXPECT_EQ(w->y, (480 - 300) / 2);
  // Positions 1 to 9 run along the rows of a three by three grid: 5 is the middle, (640 - 400) / 2
  // = 120 and (480 - 300) / 2 = 90. Position 10 is outside it and leaves the window where 7 put
  // it, so it must come right after 7.
  const struct {
    uint8_t position;
    int32_t x, y;
  } places[] = {{1, 0, 0}, {5, 120, 90}, {9, 240, 180}, {3, 240, 0}, {7, 0, 180}, {10, 0, 180}};
  for (const auto& p : places) {
    Packet({3, p.position});
    EXPECT_EQ(w->x, p.x) << int(p.position);
    EXPECT_EQ(w->y, p.y) << int(p.position);
  }
  // The byte is turned round on its way in: 1 locks the window, so movable becomes 0.
  Packet({4, 1});
  EXPECT_EQ(w->movable, 0);
  Packet({5, 1});
  EXPECT_EQ(w->keepOpen, 1);
  Packet({1, 0, 0});   // cut short: nothing
  Packet({});
  EXPECT_EQ(g_ContextHelp.window, w);
}

TEST_F(ContextHelpTest, WindowButtonsAndSearchEntry) {
  ContextHelpKey();
  ContextHelp* w = g_ContextHelp.window;
  ASSERT_NE(w, nullptr);
  desk.Frame();
  gumptest::KeepPicture("context-help-index", 640, 480, gumptest::GumpHarness::Shown());
  const std::u16string index = w->shownPage;
  EXPECT_NE(index.find(u"Walking"), std::u16string::npos);
  // Search twice without typing: no search, the page stays, the buttons
  // come back.
  w->OnCommand(ContextHelp::kSearch);
  ASSERT_NE(w->search, nullptr);
  EXPECT_FALSE(w->buttons[0]->visible);
  EXPECT_EQ(CGumpManager::focus, w->search);
  w->OnCommand(ContextHelp::kSearch);
  EXPECT_EQ(w->search, nullptr);
  EXPECT_TRUE(w->buttons[0]->visible);
  EXPECT_EQ(w->shownPage, index);
  // Typed text and Enter run the search; the button is clicked as a
  // person does.
  const ScreenRect b = w->buttons[ContextHelp::kSearch]->ScreenRectangle();
  desk.Click((b.left + b.right) / 2, (b.top + b.bottom) / 2);
  ASSERT_NE(w->search, nullptr);
  EXPECT_EQ(CGumpManager::focus, w->search);
  desk.Type(u"journal");
  // 13 is the Enter key.
  desk.Key(13);
  EXPECT_EQ(w->search, nullptr);
  EXPECT_EQ(w->shownPage, u"<A HREF=\"?3\">Speaking</A><BR>");
  desk.Frame();
  gumptest::KeepPicture("context-help-search", 640, 480, gumptest::GumpHarness::Shown());
  // Links: a topic, its related topics, the index; 0 does nothing.
  w->OnLink(u"?2");
  EXPECT_EQ(w->shownPage.find(u"<U>ITEMS"), 0u);
  // The pages write "RelatedTopics", so the small letters here show that case does not matter in a
  // link.
  w->OnLink(u"?relatedtopics2");
  EXPECT_EQ(w->shownPage.find(u"<A HREF=\"?2\">ITEMS AND PROPERTIES</A><BR>"), 0u);
  w->OnLink(u"?0");
  EXPECT_EQ(w->shownPage.find(u"<A HREF=\"?2\">ITEMS"), 0u);
  w->OnCommand(ContextHelp::kBack);
  // One step back from the related page reaches topic 2, so the link to 0 left no entry in the
  // history.
  EXPECT_EQ(w->shownPage.find(u"<U>ITEMS"), 0u);
  w->OnCommand(ContextHelp::kRecent);
  // Topic 2 stands alone: the index, search and related pages do not enter the recent list.
  EXPECT_EQ(w->shownPage, u"<A HREF=\"?2\">Items and properties</A><BR>");
}

TEST_F(ContextHelpTest, RightClickClosesUnlessKeptAndDraggingNeedsMovable) {
  ContextHelpKey();
  ContextHelp* w = g_ContextHelp.window;
  // The window's place is kept beforehand, so that both drags are measured from the same corner:
  // from 5, 5 to 45, 25 is 40 across and 20 down.
  const int32_t x0 = w->x, y0 = w->y;
  w->movable = 0;
  desk.Press(x0 + 5, y0 + 5);
  desk.MoveTo(x0 + 45, y0 + 25);
  desk.Frame();
  desk.Release(x0 + 45, y0 + 25);
  EXPECT_EQ(w->x, x0);
  w->movable = 1;
  desk.Press(x0 + 5, y0 + 5);
  desk.MoveTo(x0 + 45, y0 + 25);
  desk.Frame();
  desk.Release(x0 + 45, y0 + 25);
  EXPECT_EQ(w->x, x0 + 40);
  EXPECT_EQ(w->y, y0 + 20);
  w->keepOpen = 1;
  desk.Click(w->x + 5, w->y + 5, true);
  EXPECT_EQ(g_ContextHelp.window, w);
  w->keepOpen = 0;
  desk.Click(w->x + 5, w->y + 5, true);
  // Closing clears the global pointer. The local w must not be used from here on.
  EXPECT_EQ(g_ContextHelp.window, nullptr);
}

// This test needs no desk, so it does without the fixture and clears the global state itself,
// before and after.
TEST(ContextHelpKit, TheKitsIndexReadsBack) {
  g_ContextHelp = ContextHelpState{};
  const std::string text = datakit::BuildHelpIndex();
  ContextHelpParseIndex(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  EXPECT_EQ(g_ContextHelp.index.size(), 4u);
  // A hidden topic is still parsed and counted among the four; only its indexed mark is 0.
  EXPECT_EQ(g_ContextHelp.index.at(datakit::kHelpTopicHidden).indexed, 0);
  EXPECT_EQ(g_ContextHelp.index.at(datakit::kHelpTopicItems).related,
            std::vector<int32_t>{datakit::kHelpTopicWalking});
  g_ContextHelp = ContextHelpState{};
}

}  // namespace
