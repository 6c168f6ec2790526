// Books and the bulletin board in the program a user runs, against the
// loopback shard, by injected input only: a double click on the almanac on
// the ground opens it, a click on its corner turns to pages 2 and 3 and a
// right click closes it; the journal the shard then puts into the backpack
// is written in across its first page into the second and closed, and the
// shard keeps the pages it was sent; the notice board opens, its thread is
// opened, a message is read and answered with a reply that the board then
// lists. The shard checks every client packet; pictures of the screens stay
// beside the test program (pictures/books-*.bmp).
#include <functional>
#include <string>
#include <vector>

#include "RoadInput.h"
#include "RoadPlayer.h"
#include "RoadSteps.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "comm/BBGump.h"
#include "comm/BBMsgGump.h"
#include "gumps/GumpManager.h"
#include "menus/BookGump.h"
#include "windows/PaperdollLayers.h"
#include "tools/shard/ShardBooks.h"
#include "tools/shard/ShardItems.h"
#include "tools/shard/ShardSpeech.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

namespace {

using namespace test::road;

constexpr int kFrameLimit = 40000;

CBBGump* Board() { return BoardWindowOf(FindObjectBySerial(shard::kDemoBoard)); }
// The message window in front of the others.
CBBMsgGump* FrontMessage() {
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (g->IsBBMsg()) return static_cast<CBBMsgGump*>(g);
  return nullptr;
}

// The text of a book's pages as the shard received them last, page by page.
std::vector<std::string> PagesSent(const shard::Shard& s, uint32_t book) {
  std::vector<std::string> pages;
  for (const Packet& p : ReceivedOf(s, 0x66)) {
    const shard::ClientBookPage page = shard::ReadClientBookPage(p);
    if (!page.valid || page.serial != book) continue;
    if (pages.size() < page.page) pages.resize(page.page);
    std::string text;
    for (const std::string& line : page.lines) text += line;
    pages[page.page - 1] = text;
  }
  return pages;
}

class BooksRoad : public RoadFixture {};

TEST_F(BooksRoad, ABookIsReadAnotherWrittenAcrossAPageAndABoardMessageAnswered) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "books-");
  // Its windows open under where the menu bar would stand.
  player.HideMenubar();
  int32_t px = 0, py = 0;
  std::u16string written;
  const std::u16string word = u"road ";
  std::vector<Step> steps = {
      OpenAlmanacStep(),
      TurnAlmanacPageStep(),
      CloseAlmanacStep(),
      OpenOwnPaperdollStep(),
      OpenBackpackStep(shard::kDemoBackpack, shard::kDemoJournalBook),
      {"open the journal",
       [&] {
         CContainerGump* w = WindowOf(shard::kDemoBackpack);
         if (!WindowPointOf(w, FindObjectBySerial(shard::kDemoJournalBook), &px, &py)) return false;
         DoubleClickAt(px, py);
         return true;
       },
       [&] { return BookOf(shard::kDemoJournalBook) != nullptr; }},
      {"put the caret on page one",
       [&] {
         CBookGump* b = BookOf(shard::kDemoJournalBook);
         ClickAt(b->x + CBookGump::kRightX + 4, b->y + CBookGump::kTextTop + 2);
         return true;
       },
       [&] { return CGumpManager::focus == BookOf(shard::kDemoJournalBook); }},
      {"write over the page",
       [&] {
         // A few words a frame, as a person types, until the text flows
         // over page 1 and the caret is on page 2.
         CBookGump* b = BookOf(shard::kDemoJournalBook);
         if (b->CaretPageNumber() >= 2) return true;
         for (int k = 0; k < 4; ++k) {
           plat::InjectText(word);
           written += word;
         }
         return false;
       },
       [&] { return BookOf(shard::kDemoJournalBook)->pageNumber == 2; }},
      {"finish the sentence and close",
       [&] {
         plat::InjectText(u"the end");
         written += u"the end";
         return true;
       },
       [&] {
         CBookGump* b = BookOf(shard::kDemoJournalBook);
         if (b && b->caretColumn > 0 && b->LeftPage()->LineCount() > 0 &&
             b->LeftPage()->lines.back().find(u"end") != std::u16string::npos)
           RightClickAt(b->x + b->width / 2, b->y + b->height - 10);
         return BookOf(shard::kDemoJournalBook) == nullptr;
       }},
      {"open the board",
       [&] { return DoubleClickInWorld(FindObjectBySerial(shard::kDemoBoard)); },
       [&] { return Board() && Board()->lines.size() == 3; }},
      {"open the thread",
       [&] {
         CBBGump* b = Board();
         CBBLineGump* first = b->lines[0];
         ClickAt(b->x + first->x + 4, b->y + first->y + 4);
         return true;
       },
       [&] { return Board()->lines[1]->visible; }},
      {"read the first message",
       [&] {
         CBBGump* b = Board();
         CBBLineGump* first = b->lines[0];
         DoubleClickAt(b->x + first->x + 80, b->y + first->y + 8);
         return true;
       },
       [&] { return FrontMessage() && !FrontMessage()->compose; }},
      {"reply to it",
       [&] {
         CBBMsgGump* read = FrontMessage();
         const ScreenRect r = read->action->ScreenRectangle();
         ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
         return true;
       },
       [&] { return FrontMessage() && FrontMessage()->compose; }},
      {"write the reply",
       [&] {
         CBBMsgGump* w = FrontMessage();
         ClickAt(w->x + CBBMsgGump::kBodyLeft + 10, w->y + CBBMsgGump::kBodyTop + 4);
         plat::InjectText(u"Thanks, Brenna!");
         return true;
       },
       [&] { return FrontMessage() && FrontMessage()->Body() == std::vector<std::u16string>{u"Thanks, Brenna!"}; }},
      {"post it",
       [&] {
         CBBMsgGump* w = FrontMessage();
         const ScreenRect r = w->action->ScreenRectangle();
         ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
         return true;
       },
       [&] { return Board() && Board()->lines.size() == 4; }},
  };
  StepRunner run(steps, "books-");
  PlaySteps(player, run, kFrameLimit);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  ASSERT_TRUE(run.Finished()) << "stopped before: " << run.NameAt(run.reached().size());

  // The almanac's pages were asked for as the spreads showed them.
  std::vector<uint16_t> requested;
  for (const Packet& p : ReceivedOf(*shard_, 0x66))
    if (U32At(p, 3) == shard::kDemoAlmanac) requested.push_back(U16At(p, 9));
  EXPECT_EQ(requested, (std::vector<uint16_t>{1, 2, 3}));
  // The journal's two pages hold all that was written, in order.
  const std::vector<std::string> pages = PagesSent(*shard_, shard::kDemoJournalBook);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(std::u16string(pages[0].begin(), pages[0].end()) + std::u16string(pages[1].begin(), pages[1].end()),
            written);
  EXPECT_FALSE(pages[1].empty());
  // The reply went under the welcome post.
  const std::vector<Packet> boards = ReceivedOf(*shard_, 0x71);
  const Packet* posted = nullptr;
  for (const Packet& p : boards)
    if (p[3] == 5) posted = &p;
  ASSERT_NE(posted, nullptr);
  const shard::ClientBoardPost post = shard::ReadClientBoardPost(*posted);
  ASSERT_TRUE(post.valid);
  EXPECT_EQ(post.board, shard::kDemoBoard);
  EXPECT_EQ(post.parent, shard::kDemoFirstMessage);
  EXPECT_EQ(post.subject, "RE: Welcome to town");
  EXPECT_EQ(post.lines, (std::vector<std::string>{"Thanks, Brenna!"}));
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
}

// The graphic the shard gives its board messages.
constexpr uint16_t kBoardMessageGraphic = 0x0EB0;

// The posts (0x71 5) the shard received, in order.
std::vector<shard::ClientBoardPost> PostsSent(const shard::Shard& s) {
  std::vector<shard::ClientBoardPost> posts;
  for (const Packet& p : ReceivedOf(s, 0x71))
    if (p.size() > 3 && p[3] == 5) posts.push_back(shard::ReadClientBoardPost(p));
  return posts;
}

// The shard's answer to the words the board test says: the thread's first
// message goes and its serial comes back on a message of its own.
void StrangerOnTheFirstSerial(shard::Script& script) {
  shard::AddResponder(script, 0xAD, [](const shard::Packet& request) {
    std::vector<shard::Packet> out;
    if (shard::ReadSpeechRequest(request).text != u"thread goes") return out;
    out.push_back(shard::BuildDeleteObject(shard::kDemoFirstMessage));
    out.push_back(shard::BuildAddToContainer({shard::kDemoFirstMessage, kBoardMessageGraphic, 1, 20, 20, shard::kDemoBoard, 0}));
    out.push_back(shard::BuildBoardSummary(shard::kDemoBoard, {shard::kDemoFirstMessage, 0, "Cara", "A stranger", "Day 4", {}}));
    return out;
  });
}

CBBLineGump* StrangerLine() {
  CBBLineGump* line = Board() ? Board()->LineOfSerial(shard::kDemoFirstMessage) : nullptr;
  return line && line->title.find(u"A stranger") != std::u16string::npos ? line : nullptr;
}

Step PressActionStep(const char* name, std::function<bool()> done) {
  return {name,
          [] {
            const ScreenRect r = FrontMessage()->action->ScreenRectangle();
            ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            return true;
          },
          std::move(done)};
}

// A reply's read window is open when its thread's first message goes and a
// message of another thread takes its serial: the reply answered from that
// window goes under the reply itself, the thread it stood in being gone, and
// never under the stranger.
TEST_F(BooksRoad, AReplyWhoseThreadWentIsNotFiledUnderAStranger) {
  StartShard(DemoOptionsAnswering(StrangerOnTheFirstSerial));
  RoadPlayer player(shard_->loginPort(), "");
  player.HideMenubar();
  const uint32_t reply = shard::kDemoFirstMessage + 1;
  std::vector<Step> steps = ReadBoardMessageSteps(1, [] { return FrontMessage() && !FrontMessage()->compose; });
  steps.push_back(SayStep("the thread's first message goes, a stranger takes its serial", u"thread goes",
                          [] { return StrangerLine() != nullptr; }));
  steps.push_back(
      PressActionStep("reply from the read window", [] { return FrontMessage() && FrontMessage()->compose; }));
  steps.push_back(PressActionStep("post the reply", [this] { return !PostsSent(*shard_).empty(); }));
  StepRunner run(std::move(steps), "");
  PlaySteps(player, run, kFrameLimit);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World);
  ASSERT_TRUE(run.Finished()) << "stopped before: " << run.NameAt(run.reached().size());
  const std::vector<shard::ClientBoardPost> posts = PostsSent(*shard_);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].parent, reply);
  EXPECT_EQ(posts[0].subject, "RE: RE: Welcome to town");
}

}  // namespace
