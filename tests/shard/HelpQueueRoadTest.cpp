// The game-master tools on the road a user takes, against the loopback
// shard: "queue" shows the count and Brenna's call as a page at the top
// left, with Brenna drawn in the help-queue hue; a right click on the page
// opens the tools menu, Find Player speaks "=go", a target cursor answered
// by a click on the page names Brenna, Done > Lag closes the call in its
// three packets and the hue goes; the second call is escalated in the
// escalation window with two typed lines; then the visitor of another shard
// and the empty queue are told. Pictures are kept of the page, the menu and
// the escalation window.
#include <chrono>
#include <functional>
#include <thread>

#include "ClientRoadPackets.h"
#include "RoadInput.h"
#include "RoadPlayer.h"
#include "RoadState.h"
#include "RoadSteps.h"
#include "ShardFixture.h"
#include "app/App.h"
#include "app/EntryTestSupport.h"
#include "comm/EscalateGump.h"
#include "comm/GMTools.h"
#include "comm/InputWindow.h"
#include "gumps/CommandMenu.h"
#include "gumps/GumpManager.h"
#include "gumps/HTMLBox.h"
#include "gumps/MouseManager.h"
#include "tools/shard/ServedConnection.h"
#include "tools/shard/ShardSpeech.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/WorldLists.h"

namespace {

using namespace test::road;

template <class G>
G* Open() {
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (auto* found = dynamic_cast<G*>(g)) return found;
  return nullptr;
}

ScreenRect PageRect() { return HelpQueuePage()->ScreenRectangle(); }

void RightClickPage() {
  const ScreenRect r = PageRect();
  RightClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void PointAtRow(size_t level, int32_t row) {
  const ScreenRect r = Open<CCommandMenu>()->RowRect(level, row);
  MovePointer(r.left + 8, (r.top + r.bottom) / 2);
}

void ClickRow(size_t level, int32_t row) {
  const ScreenRect r = Open<CCommandMenu>()->RowRect(level, row);
  ClickAt(r.left + 8, (r.top + r.bottom) / 2);
}

bool SubmenuOpen() { return Open<CCommandMenu>() && Open<CCommandMenu>()->Levels().size() == 2; }

std::string Narrow(const std::vector<uint8_t>& p, size_t from) {
  std::string out;
  for (size_t i = from; i < p.size() && p[i]; ++i) out += char(p[i]);
  return out;
}

// What the client said or commanded, in order: speech as its text, text
// commands as their type and text.
std::vector<std::string> GameMasterTraffic(const shard::Shard& s) {
  std::vector<std::string> out;
  for (const shard::ReceivedPacket& r : s.Received()) {
    if (r.bytes[0] == 0xAD) {
      const shard::SpokenLine said = shard::ReadSpeechRequest(r.bytes);
      std::string text;
      for (char16_t c : said.text) text += char(c);
      if (!text.empty() && (text[0] == '=' || text == "queue" || text == "target")) out.push_back(text);
    } else if (r.bytes[0] == 0x12 && r.bytes.size() > 3 && r.bytes[3] != 0xEF) {
      char type[8];
      snprintf(type, sizeof type, "%02X ", r.bytes[3]);
      out.push_back(type + Narrow(r.bytes, 4));
    } else if (r.bytes[0] == 0x12) {
      out.push_back("EF");
    }
  }
  return out;
}

class HelpQueueRoad : public RoadFixture {
 protected:
  void SetUp() override {
    RoadFixture::SetUp();
    g_HelpQueue.Reset();
  }
  void TearDown() override {
    g_HelpQueue.Reset();
    RoadFixture::TearDown();
  }
};

TEST_F(HelpQueueRoad, ThePageItsMenuTheClosingAndTheEscalationOfACall) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "");
  const uint32_t brennaSerial = shard::BuildDemoWorld().mobiles[1].serial;
  int32_t bx = -1, by = -1;
  uint16_t unmarkedPixel = 0, markedPixel = 0;
  auto received = [this](uint8_t id) { return shard_->CountReceived(id); };
  const std::u16string typed = u"Stuck twice today\rplease look";
  const std::vector<Act> acts = {
      {"", [&] { return g_InputWindow != nullptr && WorldLists::player; },
       [] { Say(u"queue"); }},
      {"help-queue-1-page",
       [] {
         return HelpQueuePage() != nullptr &&
                JournalHas("There are currently 3 calls in the global queue that you can answer.");
       },
       [&] {
         EXPECT_EQ(HelpQueueCustomer(), brennaSerial);
         CDynamicObj* o = CObjectManager::FindObjectBySerial(brennaSerial);
         if (o && WorldPointOf(o, &bx, &by)) markedPixel = plat::LastFrame().pixels[size_t(by) * plat::LastFrame().width + bx];
         RightClickPage();
       }},
      {"", [] { return Open<CCommandMenu>() != nullptr; }, [] { PointAtRow(0, 0); }},
      {"help-queue-2-menu", SubmenuOpen, [] { ClickRow(1, 0); }},
      {"", [&] { return Open<CCommandMenu>() == nullptr && received(0xAD) >= 2; }, [] { Say(u"target"); }},
      {"", [] { return g_App.targeting; },
       [] {
         const ScreenRect r = PageRect();
         ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
       }},
      {"", [&] { return received(0x6C) == 1; }, [] { RightClickPage(); }},
      {"", [] { return Open<CCommandMenu>() != nullptr; }, [] { PointAtRow(0, 2); }},
      {"", SubmenuOpen, [] { PointAtRow(1, 4); }},
      {"", [] { return true; }, [] { ClickRow(1, 4); }},   // Lag
      {"", [&] { return HelpQueuePage() == nullptr && received(0x12) >= 2; },
       [&] {
         EXPECT_EQ(HelpQueueCustomer(), 0u);
         if (bx >= 0) unmarkedPixel = plat::LastFrame().pixels[size_t(by) * plat::LastFrame().width + bx];
         Say(u"queue");
       }},
      {"", [&] { return HelpQueuePage() != nullptr && JournalHas("There are currently 2 calls in the global queue that you can answer."); },
       [] { RightClickPage(); }},
      {"", [] { return Open<CCommandMenu>() != nullptr; }, [] { PointAtRow(0, 2); }},
      {"", SubmenuOpen, [] { ClickRow(1, 14); }},   // Escalate
      {"help-queue-3-escalate", [] { return Open<EscalateGump>() != nullptr; },
       [] {
         EscalateGump* w = Open<EscalateGump>();
         ClickAt(w->x + 100, w->y + 160);
       }},
      {"", [] { return Open<EscalateGump>()->editing; },
       [] {
         Type(u"Stuck twice today");
         PressKey(plat::kKeyEnter);
         Type(u"please look");
       }},
      {"help-queue-4-escalate-typed", [&] { return Open<EscalateGump>()->Text() == typed; },
       [] { ClickOn(Open<EscalateGump>()->okButton); }},
      {"", [&] { return Open<EscalateGump>() == nullptr && HelpQueuePage() == nullptr; }, [] { Say(u"queue"); }},
      {"", [] { return JournalHas("You are not connected to Far Shore!"); }, [] { Say(u"queue"); }},
      {"help-queue-5-empty", [] { return JournalHas("There is nothing in the queue available to you at this time."); },
       [] {}},
  };
  size_t next = 0;
  PlayActs(&player, &acts, &next);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  ASSERT_EQ(next, acts.size()) << "stopped before step " << next;
  EXPECT_NE(markedPixel, unmarkedPixel) << "Brenna's pixel at (" << bx << ", " << by << ")";

  const std::string self = "=fl #" + std::to_string(shard::BuildDemoWorld().player.serial);
  const std::vector<std::string> expected = {
      "queue", "=go #" + std::to_string(brennaSerial), "target",
      // Lag: the follow ends, the visibility list, the reason.
      self, "6B vislist 0", "DB 4",
      // Escalate: the follow ends; the text goes with OK.
      "queue", self, "EF", "queue", "queue",
  };
  EXPECT_EQ(GameMasterTraffic(*shard_), expected);
  // The target answer names Brenna.
  const std::vector<Packet> targets = ReceivedOf(*shard_, 0x6C);
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(U32At(targets[0], 7), brennaSerial);
  // The escalation: type 14, the byte count, the two lines little-endian.
  const std::vector<Packet> commands = ReceivedOf(*shard_, 0x12);
  std::vector<uint8_t> escalation = {0x12, 0, uint8_t(9 + 2 * typed.size()), 0xEF, '1', '4', 0, 0,
                                     uint8_t(2 * typed.size())};
  for (char16_t c : typed) escalation.insert(escalation.end(), {uint8_t(c), 0});
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.back(), escalation);
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
}

}  // namespace
