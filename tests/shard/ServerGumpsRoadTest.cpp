// The server's windows on the road a user takes, against the loopback
// shard: in the world the player says the demo's words and answers each
// window the shard opens by clicks and typing (the layout window with every
// element kind, its HTML box scrolled by a drag held on its scroll bar's
// track, the item menu, the text menu, the number query, the dye
// request, a tip and its Next button, and a rename prompt). The bytes the
// shard received are compared with hand-worked answers; a picture of every
// window is kept.
#include <chrono>
#include <functional>
#include <thread>

#include "ClientRoadPackets.h"
#include "RoadInput.h"
#include "RoadPlayer.h"
#include "RoadReading.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "comm/ChatParts.h"
#include "comm/InputWindow.h"
#include "data/HueGump.h"
#include "gumps/GumpManager.h"
#include "gumps/HTMLBox.h"
#include "gumps/MouseManager.h"
#include "gumps/ToggleControl.h"
#include "menus/GenericGump.h"
#include "menus/ServerPickers.h"
#include "menus/TipsGump.h"
#include "tools/shard/ServedConnection.h"
#include "tools/shard/ShardServerGumps.h"

namespace {

using namespace test::road;

template <class G>
G* Open() {
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (auto* found = dynamic_cast<G*>(g)) return found;
  return nullptr;
}

// A point of a window on the screen.
void ClickIn(CGump* g, int32_t x, int32_t y) {
  g->GumpToScreenCoords(&x, &y);
  ClickAt(x, y);
}

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(uint8_t(v));
  return out;
}

// The window's HTML box, a child of the window.
HTMLBox* HtmlBoxOf(CGump* window) {
  for (CGump* c = window ? window->firstChild : nullptr; c; c = c->next)
    if (auto* box = dynamic_cast<HTMLBox*>(c)) return box;
  return nullptr;
}

// A point of the scroll bar's track between the thumb and the down arrow, on
// the screen; false when the bar leaves no track there.
bool TrackBelowThumb(const ChatScrollBar* bar, int32_t* x, int32_t* y) {
  if (!bar || !bar->thumb || !bar->downArrow) return false;
  const int32_t top = bar->thumb->y + bar->thumb->height, bottom = bar->downArrow->y;
  if (bottom - top < 2) return false;
  *x = bar->width / 2;
  *y = (top + bottom) / 2;
  const_cast<ChatScrollBar*>(bar)->GumpToScreenCoords(x, y);
  return true;
}

class ServerGumpsRoad : public RoadFixture {};

TEST_F(ServerGumpsRoad, EachWindowTheShardOpensIsAnsweredByClicksAndTyping) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "");
  auto received = [this](uint8_t id) { return shard_->CountReceived(id); };
  GenericGump* layout = nullptr;
  auto element = [&layout](int32_t kind, int32_t id) { return layout->FindById(kind, id); };
  auto clickElement = [&layout](GenericGumpElement* e) { ClickIn(layout, e->x + 4, e->y + 4); };
  // A press held on the HTML box's scroll bar track and moved a pixel or two
  // once went round between the box and its bar until the stack was gone.
  int32_t trackX = 0, trackY = 0, releasedAt = 0, scrolledTo = -1;
  // The start of the query's entry field, where a short number stands,
  // below its description, in the window's coordinates.
  constexpr int32_t kFieldLeft = 60, kFieldTop = 131, kFieldRight = 110, kFieldBottom = 147;
  std::string typedNumber = "42";
  const std::vector<Act> acts = {
      {"", [] { return g_InputWindow != nullptr; }, [] { Say(u"gump"); }},
      {"server-gumps-1-layout",
       [&] {
         layout = Open<GenericGump>();
         HTMLBox* box = HtmlBoxOf(layout);
         return box && box->scroll == 0 && TrackBelowThumb(box->scrollBar, &trackX, &trackY);
       },
       [&] { Button(plat::EventType::MouseDown, trackX, trackY); }},
      {"", [] { return true; },
       [&] {
         MovePointer(trackX, trackY + 1);
         MovePointer(trackX + 1, trackY + 3);
       }},
      {"", [] { return true; },
       [&] {
         Button(plat::EventType::MouseUp, trackX + 1, trackY + 3);
         releasedAt = player.frames();
       }},
      {"server-gumps-1-html-scrolled",
       [&] {
         scrolledTo = HtmlBoxOf(layout)->scroll;
         return player.frames() >= releasedAt + 10;
       },
       [&] { clickElement(element(GenericGumpElement::kCheckBox, 101)); }},
      {"", [] { return true; }, [&] { clickElement(element(GenericGumpElement::kRadio, 202)); }},
      {"", [] { return true; },
       [&] {
         clickElement(element(GenericGumpElement::kTextEntry, 301));
         plat::InjectText(u" now");
       }},
      {"server-gumps-2-layout-answered", [] { return true; },
       [&] { ClickIn(layout, 30, 270); }},   // the page button
      {"server-gumps-3-layout-page-two", [&] { return layout->currentPage == 2; },
       [&] { ClickIn(layout, 300, 270); }},   // the reply button
      {"", [&] { return received(0xB1) == 1 && !Open<GenericGump>(); }, [] { Say(u"menu"); }},
      {"server-gumps-4-item-menu", [] { return Open<ObjPickerGump>() != nullptr; },
       [] {
         ObjPickerGump* picker = Open<ObjPickerGump>();
         DoubleClickAt(picker->x + ObjPickerGump::kAreaLeft + picker->EntryWidth(0) + 3, picker->y + 69);
       }},
      {"", [&] { return received(0x7D) == 1; }, [] { Say(u"choose"); }},
      {"", [] { return Open<StringPickerGump>() != nullptr; },
       [] { ClickOn(Open<StringPickerGump>()->boxes[1]); }},
      {"server-gumps-5-text-menu", [] { return Open<StringPickerGump>()->boxes[1]->state == 1; },
       [] {
         StringPickerGump* picker = Open<StringPickerGump>();
         ClickIn(picker, 160 + 10, picker->height - 44 + 8);
       }},
      {"", [&] { return received(0x7D) == 2; }, [] { Say(u"query"); }},
      {"", [] { return Open<CStringQueryGump>() != nullptr; }, [] { plat::InjectText(u"42"); }},
      // The typed number is read off the field (pictures/read-query-number.bmp).
      {"server-gumps-6-query", [] { return true; },
       [&] {
         if (CanRead())
           typedNumber = ReadScreen(PartOf(Open<CStringQueryGump>(), kFieldLeft, kFieldTop, kFieldRight, kFieldBottom),
                                    "query-number");
         PressKey(plat::kKeyEnter);
       }},
      {"", [&] { return received(0xAC) == 1; }, [] { Say(u"dye"); }},
      {"", [] { return Open<CHueGump>() != nullptr; },
       [] { ClickIn(Open<CHueGump>(), CHueGump::kGridLeft + 8 * 3 + 3, CHueGump::kGridTop + 8 * 2 + 3); }},
      {"server-gumps-7-dye", [] { return Open<CHueGump>()->hue == 218; },
       [] { ClickIn(Open<CHueGump>(), 208 + 12, 138 + 8); }},
      {"", [&] { return received(0x95) == 1; }, [] { Say(u"tip"); }},
      {"server-gumps-8-tip", [] { return Open<CTipsGump>() != nullptr; },
       [] { ClickIn(Open<CTipsGump>(), 251 + 10, 300 - 14 - 24 + 8); }},   // Next
      {"server-gumps-9-next-tip", [&] { return received(0xA7) == 1 && Open<CTipsGump>() != nullptr; },
       [] {
         CTipsGump* tip = Open<CTipsGump>();
         RightClickAt(tip->x + 60, tip->y + 120);
       }},
      {"", [] { return Open<CTipsGump>() == nullptr; }, [] { Say(u"rename"); }},
      {"", [] { return g_PendingPrompt.pending; }, [] { Say(u"Rex"); }},
      {"server-gumps-10-answers", [&] { return received(0x9A) == 1; }, [] {}},
  };
  size_t next = 0;
  PlayActs(&player, &acts, &next);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  ASSERT_EQ(next, acts.size()) << "stopped before step " << next;
  EXPECT_GT(scrolledTo, 0) << "the press on the track scrolled the HTML box";
  EXPECT_NE(typedNumber.find("42"), std::string::npos) << "the query's field read \"" << typedNumber << "\"";

  std::vector<std::vector<uint8_t>> answers;
  for (const shard::ReceivedPacket& r : shard_->Received())
    for (uint8_t id : {0xB1, 0x7D, 0xAC, 0x95, 0xA7, 0x9A})
      if (r.bytes[0] == id) answers.push_back(r.bytes);
  const std::vector<std::vector<uint8_t>> expected = {
      // The layout window: button 1, the radio 202 on (the box was
      // unticked), the entry 301 "type here now".
      Bytes({0xB1, 0, 57, 0x40, 0, 0x25, 1, 0, 0, 0x25, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 202, 0, 0, 0, 1, 1, 0x2D,
             0, 13, 0, 't', 0, 'y', 0, 'p', 0, 'e', 0, ' ', 0, 'h', 0, 'e', 0, 'r', 0, 'e', 0, ' ', 0, 'n', 0, 'o', 0,
             'w'}),
      // The item menu's second entry (ingots in hue 38), the text menu's
      // second entry.
      Bytes({0x7D, 0x40, 0, 0x25, 2, 0, 0x25, 0, 2, 0x1B, 0xF2, 0, 38}),
      Bytes({0x7D, 0x40, 0, 0x25, 3, 0, 0x25, 0, 2, 0, 0, 0, 0}),
      Bytes({0xAC, 0, 15, 0x40, 0, 0x25, 4, 0, 7, 1, 0, 3, '4', '2', 0}),
      // Shade 1, column 3, row 2: 1 + 2 + 15 + 200.
      Bytes({0x95, 0x40, 0, 0x25, 5, 0x0E, 0xED, 0, 218}),
      Bytes({0xA7, 0, 1, 1}),
      Bytes({0x9A, 0, 19, 0x40, 0, 0x25, 6, 0, 0, 0, 9, 0, 0, 0, 1, 'R', 'e', 'x', 0}),
  };
  EXPECT_EQ(answers, expected);
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
}

}  // namespace
