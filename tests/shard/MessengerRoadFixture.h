// The road tests of the game-master connection on the stand-in's road, with
// the program run and the boxes found as the messenger roads need.
#pragma once

#include <chrono>
#include <string_view>
#include <thread>
#include <vector>

#include "MessengerStandInRoad.h"
#include "RoadInput.h"
#include "RoadPlayer.h"
#include "RoadState.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "comm/MailStore.h"
#include "comm/MailWindows.h"
#include "comm/MessengerComposeGump.h"
#include "comm/MessengerListGump.h"
#include "comm/MessengerState.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/HTMLBox.h"
#include "gumps/MouseManager.h"
#include "net/GMSSock.h"
#include "tools/shard/ShardMessenger.h"
#include "support/FrameDriver.h"

namespace test::road {

// The message list's group row whose text holds the words, or null.
inline HTMLBox3* ListGroupRow(std::u16string_view words) {
  MessengerListGump* list = TheMessengerList();
  if (!list || !list->list) return nullptr;
  for (auto* rows : {&list->list->groupsBefore, &list->list->groupsAfter})
    for (HTMLBox3* row : *rows)
      if (row->box && row->box->Text().find(words) != std::u16string::npos) return row;
  return nullptr;
}

// The open group's message row of that subject, or null.
inline HTMLBox2* ListMessageRow(std::u16string_view subject) {
  MessengerListGump* list = TheMessengerList();
  if (!list || !list->list) return nullptr;
  for (HTMLBox2* row : list->list->messageRows)
    if (row->boxes[1] && row->boxes[1]->Text() == subject) return row;
  return nullptr;
}

inline bool MailStored(std::u16string_view subject) {
  for (int i = 0; i < MessengerMessages.Count(); ++i)
    if (MessengerMessages.At(i)->subject == subject) return true;
  return false;
}

inline MessengerComposeGump* OpenCompose() { return dynamic_cast<MessengerComposeGump*>(MessengerComposeWindow.get()); }

// The steps of a player who picks Brenna's letter about the market once
// the connection is up: F3, her group, the letter selected.
inline std::vector<Step> SelectTheMarketSteps() {
  static constexpr std::u16string_view kMarket = u"The market";
  return {
      {"the messages",
       [] {
         if (!IsGMSockConnected()) return false;
         PressKey(plat::kKeyF1 + 2);
         return true;
       },
       [] { return MessengerListState == 2 && ListGroupRow(u"from Brenna") != nullptr; }},
      {"Brennas letters",
       [] {
         HTMLBox3* group = ListGroupRow(u"from Brenna");
         if (!group) return false;
         ClickOn(group);
         return true;
       },
       [] { return ListMessageRow(kMarket) != nullptr; }},
      {"the market selected",
       [] {
         HTMLBox2* row = ListMessageRow(kMarket);
         if (!row) return false;
         ClickOn(row);
         return true;
       },
       [] { return ListMessageRow(kMarket) && ListMessageRow(kMarket)->highlight; }},
  };
}

// Then the list's Reply, and a line written into the body.
inline std::vector<Step> ReplyToTheMarketSteps(std::u16string line) {
  std::vector<Step> steps = SelectTheMarketSteps();
  const std::vector<Step> reply = {
      {"the reply",
       [] {
         MessengerListGump* list = TheMessengerList();
         if (!list || !list->buttons[kHtmlReply] || list->buttons[kHtmlReply]->disabledFlag) return false;
         ClickOn(list->buttons[kHtmlReply]);
         return true;
       },
       [] { return OpenCompose() && OpenCompose()->bodyBox; }},
      {"a line written",
       [line] {
         HTMLBox* body = OpenCompose()->bodyBox;
         const ScreenRect r = body->ScreenRectangle();
         ClickAt(r.left + body->TextArea().left + 8, r.top + body->TextArea().top + 8);
         Type(line);
         return true;
       },
       [line] { return OpenCompose() && OpenCompose()->bodyBox->Text().find(line) != std::u16string::npos; }},
  };
  steps.insert(steps.end(), reply.begin(), reply.end());
  return steps;
}

class MessengerRoadFixture : public MessengerStandInRoad {
 protected:
  static void CloseProgram() {
    plat::Event e;
    e.type = plat::EventType::Close;
    plat::InjectEvent(e);
  }

 public:
  // The front-most window of that kind on the screen, a window's own boxes
  // (its children) included, or null.
  template <class Box>
  static Box* FindBox(CGump* first = CGumpManager::head) {
    for (CGump* g = first; g; g = g->next) {
      if (auto* box = dynamic_cast<Box*>(g)) return box;
      if (Box* owned = FindBox<Box>(g->firstChild)) return owned;
    }
    return nullptr;
  }

 protected:
  // The frame driver of a road played with the stand-in: the stand-in served
  // each frame, the program closed once the steps are played or the frames
  // given are over.
  void PlayWithMessenger(RoadPlayer& player, StepRunner& run, int giveUpFrames) {
    test::DriveFrames([this, &player, &run, giveUpFrames] {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      MouseManager::Update();
      messenger.Serve(0);
      if (run.Tick(player.Frame(), player) || player.frames() > giveUpFrames) CloseProgram();
    });
  }

  // The real program run until it closes (the frame driver given before);
  // false when a step of the run was not reached.
  static bool RunProgram(const StepRunner& run) {
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    test::DriveFrames(nullptr);
    EXPECT_EQ(run.reached().size(), run.size()) << "stopped before: " << run.NameAt(run.reached().size());
    return run.reached().size() == run.size();
  }
};

}  // namespace test::road
