// The message list window on the road a user takes, against the shard and
// the stand-in mail server: in the world F3 (the demo's "Open Mail" macro)
// opens the list, which asks for the mailbox ("/s ") and says
// "Waiting for messages..." until the groups come; a click on the group of
// Brenna's letters opens it, a Shift-click takes both, Delete and OK delete
// them on the server ("/o" for each); the rain that begins falls behind the
// list; a new letter comes, and the list
// minimised shows the unread-mail icon; a right click on the icon closes it,
// which the server hears ("/y ").
// Pictures of each screen are kept.
#include <chrono>
#include <thread>

#include "MessengerStandInRoad.h"
#include "RoadInput.h"
#include "RoadPlayer.h"
#include "comm/HTMLGump.h"
#include "comm/MailStore.h"
#include "comm/MessengerBoxes.h"
#include "comm/MessengerListGump.h"
#include "comm/MessengerState.h"
#include "gumps/ButtonGump.h"
#include "gumps/MouseManager.h"
#include "render/Weather.h"
#include "support/FrameDriver.h"

namespace {

using namespace test::road;

constexpr int kFrameLimit = 30000;

YesNoBox* Question() {
  MessengerListGump* list = TheMessengerList();
  for (CGump* child = list ? list->firstChild : nullptr; child; child = child->next)
    if (auto* box = dynamic_cast<YesNoBox*>(child)) return box;
  return nullptr;
}

// The open group's message row of that store index, or null.
HTMLBox2* MessageRow(int32_t index) {
  MessengerListGump* list = TheMessengerList();
  if (!list) return nullptr;
  for (HTMLBox2* row : list->list->messageRows)
    if (row->row == index) return row;
  return nullptr;
}

// The group row of Brenna's letters (received mail is grouped by sender).
HTMLBox3* BrennasGroupRow() {
  MessengerListGump* list = TheMessengerList();
  if (!list) return nullptr;
  for (auto* rows : {&list->list->groupsBefore, &list->list->groupsAfter})
    for (HTMLBox3* row : *rows)
      if (row->box->Text().ends_with(u"from Brenna")) return row;
  return nullptr;
}

bool Pressed(HTMLGump* window, int32_t kind) {
  if (!window || !window->buttons[size_t(kind)]) return false;
  ClickOn(window->buttons[size_t(kind)]);
  return true;
}

class MailListRoad : public MessengerStandInRoad {};

TEST_F(MailListRoad, F3OpensTheGroupsAShiftedRangeIsDeletedAndTheIconTellsOfNewMail) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "mail-list-road-");
  size_t listRequestsBefore = 0;
  bool sawWaiting = false;
  int waitingFrames = 0;
  int32_t iconWhenMinimised = 0;
  int32_t brenna = -1;

  std::vector<Step> steps = {
      {"the mailbox",
       [] { return true; },
       [] { return IsGMSockConnected() && MessengerListState == 2 && MessengerMessages.Count() > 0; }},
      {"the list",
       [&] {
         listRequestsBefore = messenger.Count(u"/s ");
         PressKey(plat::kKeyF1 + 2);
         return true;
       },
       [&] {
         return TheMessengerList() && messenger.Count(u"/s ") == listRequestsBefore + 1 && MessengerListState == 2 &&
                BrennasGroupRow() != nullptr;
       }},
      {"Brennas letters",
       [&] {
         HTMLBox3* group = BrennasGroupRow();
         if (!group) return false;
         brenna = group->row;
         ClickOn(group);
         return true;
       },
       [&] {
         return MessageRow(brenna) && MessageRow(brenna + 1) && TheMessengerList()->list->selectionStart == brenna;
       }},
      {"both taken",
       [&] {
         if (!MessageRow(brenna + 1)) return false;
         plat::InjectKey(plat::kKeyShift, plat::kModShift, true);
         ClickOn(MessageRow(brenna + 1));
         return true;
       },
       [&] {
         const MessengerListBox* box = TheMessengerList()->list;
         return box->selectionStart == brenna && box->selectionEnd == brenna + 1;
       }},
      {"the question",
       [] {
         plat::InjectKey(plat::kKeyShift, 0, false);
         return Pressed(TheMessengerList(), kHtmlDelete);
       },
       [] { return Question() && Question()->prompt == u"Are you sure you want to delete these messages?"; }},
      {"deleted",
       [] { return Pressed(Question(), kHtmlOk); },
       [&] { return !Question() && messenger.Count(u"/o 1") == 1 && messenger.Count(u"/o 2") == 1; }},
      // Rain while the list is open falls on the world around it, never on
      // the list.
      {"the list in the rain",
       [] {
         Say(u"rain");
         return true;
       },
       [] {
         if (WeatherManager::ParticleCount() < 20 || !TheMessengerList()) return false;
         for (CGump* g = CGumpManager::head; g && g != TheMessengerList(); g = g->next)
           if (WeatherManager::IsParticle(g)) return false;
         return true;
       }},
      {"a new letter",
       [] {
         Say(u"mail");
         return true;
       },
       [] { return MessengerCountUnread() > 0 && TheMessengerList() && BrennasGroupRow(); }},
      {"minimised",
       [] { return Pressed(TheMessengerList(), kHtmlMinimise); },
       [&] {
         MessengerListGump* list = TheMessengerList();
         if (!list || !list->altSize) return false;
         iconWhenMinimised = HTMLIconArt();
         return true;
       }},
      // A right click closes every messenger window, its icon too.
      {"closed",
       [] {
         MessengerListGump* list = TheMessengerList();
         if (!list) return false;
         RightClickAt(list->x + list->altWidth / 2, list->y + list->altHeight / 2);
         return true;
       },
       [&] { return !TheMessengerList() && messenger.Count(u"/y ") == 1; }},
  };
  StepRunner run(steps, "mail-list-road-");
  PlaySteps(player, run, kFrameLimit, [&] {
    messenger.Serve(0);
    // The list opens before its answer comes: it shows its waiting text,
    // in the frame drawn after the one it opened in.
    if (sawWaiting && ++waitingFrames == 1) KeepShownFrame("mail-list-road-06-the-list-waiting");
    if (TheMessengerList() && MessengerListState == 1) sawWaiting = true;
  });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  test::DriveFrames(nullptr);
  ASSERT_EQ(run.reached().size(), run.size()) << "stopped before: " << run.NameAt(run.reached().size());

  EXPECT_TRUE(sawWaiting) << "the list asks and waits for the mailbox";
  // Both of Brenna's letters went, one line each, in store order.
  const std::vector<std::u16string>& lines = messenger.lines();
  auto at = [&lines](const std::u16string& line) {
    return size_t(std::find(lines.begin(), lines.end(), line) - lines.begin());
  };
  EXPECT_LT(at(u"/o 1"), at(u"/o 2"));
  EXPECT_LT(at(u"/o 2"), lines.size());
  for (const shard::StandInMail& m : messenger.mailbox()) EXPECT_TRUE(m.number != 1 && m.number != 2) << m.number;
  EXPECT_EQ(iconWhenMinimised, htmlart::kIconUnread);
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
}

}  // namespace
