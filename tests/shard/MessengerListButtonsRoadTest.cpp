// The message list's six bottom buttons as a player meets them, against the
// loopback shard and its stand-in mail server, by injected input only: F3
// opens the list at its default 400-pixel width, where New, Reply, Delete
// card, Forward, Delete and Addresses stand side by side without covering
// each other; the OCR program reads each one's label (Reply's is an arrow)
// while nothing is selected, which greys four of them, and again once a
// letter of Brenna's is selected. Pictures of the screens and of every part
// read stay beside the test program (pictures/list-buttons-*.bmp,
// pictures/read-list-*.bmp).
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "MessengerRoadFixture.h"
#include "RoadReading.h"
#include "comm/HTMLGump.h"
#include "comm/MailWindows.h"
#include "comm/MessengerBoxes.h"
#include "comm/MessengerListGump.h"
#include "comm/MessengerState.h"
#include "gumps/ButtonGump.h"
#include "gumps/HTMLBox.h"
#include "gumps/MouseManager.h"
#include "support/FrameDriver.h"

namespace {

using namespace test::road;

constexpr int kGiveUpFrames = 20000;

// The list's bottom row, left to right, with the word each one says.
struct BottomButton {
  int32_t kind;
  const char* word;   // null: an arrow
};
constexpr BottomButton kBottomRow[] = {{kHtmlNew, "new"},      {kHtmlReply, nullptr}, {kHtmlDeleteCard, "card"},
                                       {kHtmlForward, "fwd"},  {kHtmlDelete, "delete"}, {kHtmlAddresses, "addr"}};

CButtonGump* ButtonOf(int32_t kind) {
  MessengerListGump* list = TheMessengerList();
  return list ? list->buttons[size_t(kind)] : nullptr;
}

HTMLBox3* BrennasGroup() {
  MessengerListGump* list = TheMessengerList();
  if (!list || !list->list) return nullptr;
  for (auto* rows : {&list->list->groupsBefore, &list->list->groupsAfter})
    for (HTMLBox3* row : *rows)
      if (row->box && row->box->Text().ends_with(u" Messages from Brenna")) return row;
  return nullptr;
}

class MessengerListButtonsRoad : public MessengerRoadFixture {};

TEST_F(MessengerListButtonsRoad, TheSixBottomButtonsStandApartAndSayWhatTheyDo) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "list-buttons-");
  std::vector<Reading> readings;
  std::vector<ScreenRect> row;
  int32_t listWidth = 0;
  auto readRow = [&](const std::string& when) {
    for (const BottomButton& b : kBottomRow) {
      CButtonGump* button = ButtonOf(b.kind);
      if (!button || !b.word) continue;
      const std::string name = "list-" + when + "-" + b.word;
      readings.push_back({name, b.word, CanRead() ? ReadScreen(FaceOf(button), name) : ""});
    }
  };

  // The pointer, where it rests, would stand over a button and its letters;
  // a click on the title raises the list over the journal's newest line.
  // That line, "You have a new message.", is a window made once the list
  // has arrived, so it stands in front of the list, over its New button, in
  // every frame until the list is raised.
  const Step pointerOff = {"raise the list by its title",
                           [] {
                             MessengerListGump* list = TheMessengerList();
                             ClickAt(list->x + list->width / 2, list->y + HTMLGump::kTitleY);
                             return true;
                           },
                           [] { return true; }};
  std::vector<Step> steps = {
      {"the list",
       [] {
         // The list asks the server at once: only a made connection answers.
         if (!IsGMSockConnected()) return false;
         PressKey(plat::kKeyF1 + 2);
         return true;
       },
       [] { return TheMessengerList() && MessengerListState == 2 && BrennasGroup(); }},
      pointerOff,
      {"read the buttons with nothing selected",
       [&] {
         listWidth = TheMessengerList()->width;
         for (const BottomButton& b : kBottomRow)
           if (CButtonGump* button = ButtonOf(b.kind)) row.push_back(button->ScreenRectangle());
         readRow("idle");
         return true;
       },
       [] { return true; }},
      {"Brennas letter selected",
       [] {
         HTMLBox3* group = BrennasGroup();
         if (!group) return false;
         ClickOn(group);
         return true;
       },
       [] { return ButtonOf(kHtmlDeleteCard) && !ButtonOf(kHtmlDeleteCard)->disabledFlag; }},
      pointerOff,
      {"read the buttons with a letter selected", [&] { readRow("selected"); return true; }, [] { return true; }},
  };
  StepRunner run(steps, "list-buttons-");

  bool done = false;
  test::DriveFrames([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    MouseManager::Update();
    messenger.Serve(0);
    if (!done && run.Tick(player.Frame(), player)) {
      done = true;
      CloseProgram();
    }
    if (player.frames() > kGiveUpFrames) CloseProgram();
  });
  ASSERT_TRUE(RunProgram(run));

  EXPECT_EQ(listWidth, 400) << "the list's default width";
  ASSERT_EQ(row.size(), std::size(kBottomRow));
  for (size_t k = 0; k + 1 < row.size(); ++k) {
    EXPECT_LE(row[k].right, row[k + 1].left) << "button " << k << " reaches the next";
    EXPECT_EQ(row[k].top, row[k + 1].top);
  }
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
  if (!CanRead()) GTEST_SKIP() << "the OCR program tesseract is not installed: the buttons were not read";
  ExpectReadings(readings);
}

}  // namespace
