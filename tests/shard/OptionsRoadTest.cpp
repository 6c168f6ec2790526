// The options window on the road a user takes, against the loopback shard:
// in the world the player opens the paperdoll, its Options button brings the
// options window; every tab is shown in turn, a check box is switched, the
// sound volume's slider is moved and the tooltip colour picked from the hue
// picker; Apply saves. After a restart and a second login the values came
// back from ko.cfg, which holds each option line once. Pictures of every tab
// stay beside the test program (pictures/options-*.bmp).
#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "RoadPlayer.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "app/Presentation.h"
#include "data/HueGump.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "options/OptionTables.h"
#include "options/OptionsGump.h"
#include "render/WorldPick.h"
#include "windows/PaperdollGump.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/WorldLists.h"
#include "support/FilePutBack.h"
#include "support/FrameDriver.h"

namespace {

using namespace test::road;

// Counted by the player's own frame counter. It is the only way out when a step's act keeps
// returning false, because the 2000-frame wait counts just the frames after an act has succeeded.
constexpr int kFrameLimit = 30000;
// A step acts on the first frame where its count exceeds this, the eleventh, so the windows left
// by the step before have been drawn and updated by then.
constexpr int kSettle = 10;
// Measured from the paperdoll's top left corner. The step adds 10 and 6 to land inside the button,
// at 195, 77 within the window.
constexpr int32_t kOptionsButtonX = 185, kOptionsButtonY = 71;

void Click(int32_t x, int32_t y) {
  Button(plat::EventType::MouseDown, x, y);
  Button(plat::EventType::MouseUp, x, y);
}

// Asks the pick itself, on every second pixel row by row, so the point found is one where a click
// hits the object. The pick takes game window coordinates and the mouse takes screen coordinates,
// hence the view offset added to the result. When nothing is hit, x and y keep their old values.
bool WorldPointOf(CDynamicObj* object, int32_t* x, int32_t* y) {
  for (int32_t gy = 0; gy < GetGameWindowHeight(); gy += 2)
    for (int32_t gx = 0; gx < GetGameWindowWidth(); gx += 2)
      if (PickDrawItemAtScreenPoint(gx, gy, true) == object) {
        *x = gx + g_Screen.viewOffsetX;
        *y = gy + g_Screen.viewOffsetY;
        return true;
      }
  return false;
}

OptionsGump* Options() {
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (g->IsOptions()) return static_cast<OptionsGump*>(g);
  return nullptr;
}

CHueGump* Picker() {
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (g->IsHuePicker()) return static_cast<CHueGump*>(g);
  return nullptr;
}

// The screen point of a row's control of the current tab: its left art.
bool RowPoint(OptionsGump* g, const std::u16string& key, int32_t dx, int32_t dyFromBottom, int32_t* x, int32_t* y) {
  // Rows have differing heights, so the top is summed row by row. With dyFromBottom 0 the point
  // lies 4 pixels below the row's top, otherwise that far above its bottom. After a first row 20
  // high, a second row 30 high with dyFromBottom 10 gives kRowsTop + 20 + 30 - 10, that is
  // kRowsTop + 40.
  int32_t top = OptionsGump::kRowsTop;
  for (OptionItem* r : g->RowsOf(g->currentTab)) {
    if (r->key == key) {
      *x = g->x + OptionItem::kLeft + dx;
      *y = g->y + (dyFromBottom ? top + r->GetHeight() - dyFromBottom : top + 4);
      return true;
    }
    top += r->GetHeight();
  }
  // Only the current tab is searched, so a step must have brought up the right tab first.
  return false;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// One user action. act gives the input and returns false if its target is not there yet, in which
// case it is called again on the next frame; done is then asked once a frame until it holds.
struct Step {
  std::string name;
  std::function<bool()> act;
  std::function<bool()> done;
};

class OptionsRoad : public RoadFixture {};

// Run 0 goes through the steps and notes the values chosen; run 1 has no steps, logs in again and
// compares the configuration with those values.
TEST_F(OptionsRoad, ChangedOptionsComeBackAfterARestart) {
  const std::string cfg = test::DemoInstallation() + "/ko.cfg";
  const test::FilePutBack putBack(cfg);
  ASSERT_TRUE(putBack.existed());
  // A reference into putBack, which therefore has to outlive every step that compares against it.
  const std::vector<uint8_t>& original = putBack.bytes();
  int32_t volumeChosen = -1, colourChosen = -1, footstepsChosen = -1;
  bool restored = false;
  for (int run = 0; run < 2; ++run) {
    StartShard(DemoOptions(shard::RelayPath::NewConnection));
    RoadPlayer player(shard_->loginPort(), "");
    player.HideMenubar();
    // Shared by the steps through reference captures: the release of the volume slider relies on
    // the point its press stored here.
    int32_t px = 0, py = 0;
    std::vector<Step> steps;
    if (run == 0) {
      steps.push_back({"open-paperdoll",
                       [&] {
                         if (!WorldPointOf(WorldLists::player, &px, &py)) return false;
                         // Two clicks on the same spot make the double click that opens the
                         // paperdoll.
                         Click(px, py);
                         Click(px, py);
                         return true;
                       },
                       [&] { return FindPaperdoll(WorldLists::player) != nullptr; }});
      steps.push_back({"open-options",
                       [&] {
                         CPaperdollGump* d = FindPaperdoll(WorldLists::player);
                         Click(d->x + kOptionsButtonX + 10, d->y + kOptionsButtonY + 6);
                         return true;
                       },
                       [&] { return Options() != nullptr; }});
      // Every tab with an art, in turn; the last stays on the first tab.
      for (int32_t tab : {1, 3, 4, 5, 6, 7, 8, 9, 0}) {
        // The tab is captured by value because the step runs long after this loop has ended. Tabs
        // five apart share a top: tab 7 takes entry 2 of kTabTops.
        steps.push_back({"tab-" + std::to_string(tab),
                         [tab] {
                           OptionsGump* g = Options();
                           const int32_t art = OptionsGump::kTabArts[tab][0];
                           Click(g->x + g->TabX(tab) + GumpArtWidth(art) / 2,
                                 g->y + OptionsGump::kTabTops[tab % 5] + GumpArtHeight(art) / 2);
                           return true;
                         },
                         // Chosen, the tab shows its rows.
                         [tab] { return Options()->currentTab == tab && !Options()->RowsOf(tab).empty(); }});
      }
      // Footsteps is looked up on tab 0, which is why the tour of the tabs ends there.
      steps.push_back({"footsteps-off",
                       [&] {
                         OptionsGump* g = Options();
                         if (!RowPoint(g, u"Footsteps", 3, 0, &px, &py)) return false;
                         Click(px, py);
                         return true;
                       },
                       [] { return true; }});
      steps.push_back({"volume-moved",
                       [&] {
                         OptionsGump* g = Options();
                         if (!RowPoint(g, u"SoundVol", 40, 10, &px, &py)) return false;
                         // The button stays down at the end of this step. The release is a step of
                         // its own, so that frames pass with the pointer 20 pixels further on and
                         // the slider sees a drag.
                         Button(plat::EventType::MouseDown, px, py);
                         plat::SetMousePosition(px + 20, py);
                         return true;
                       },
                       [&] { return true; }});
      steps.push_back({"volume-let-go",
                       [&] {
                         Button(plat::EventType::MouseUp, px + 20, py);
                         return true;
                       },
                       [] { return true; }});
      // The tooltip colour's row is on tab 3, and RowPoint finds it only while that tab is
      // current.
      steps.push_back({"interface-tab",
                       [] {
                         OptionsGump* g = Options();
                         Click(g->x + g->TabX(3) + 20, g->y + OptionsGump::kTabTops[3] + 30);
                         return true;
                       },
                       [] { return Options()->currentTab == 3; }});
      steps.push_back({"colour-picker",
                       [&] {
                         OptionsGump* g = Options();
                         if (!RowPoint(g, u"ToolTipTextColor", 3, 0, &px, &py)) return false;
                         Click(px, py);
                         return true;
                       },
                       [] { return Picker() != nullptr; }});
      steps.push_back({"colour-chosen",
                       [] {
                         CHueGump* h = Picker();
                         Click(h->x + CHueGump::kGridLeft + 40, h->y + CHueGump::kGridTop + 20);
                         return true;
                       },
                       [] { return true; }});
      steps.push_back({"colour-ok",
                       [] {
                         CHueGump* h = Picker();
                         CGump* ok = nullptr;
                         // The OK button is found by elimination, as the child button that is
                         // neither of the two arrows.
                         for (CGump* c = h->firstChild; c; c = c->next)
                           if (c->IsButton() && c != h->leftArrow && c != h->rightArrow) ok = c;
                         if (!ok) return false;
                         ClickOn(ok);
                         return true;
                       },
                       [] { return Picker() == nullptr; }});
      steps.push_back({"apply",
                       [] {
                         OptionsGump* g = Options();
                         Click(g->x + 258 + 20, g->y + OptionsGump::kButtonsY + 8);
                         return true;
                       },
                       [&] {
                         // Saving shows as a file that differs from the bytes read before the
                         // first run; a failed read just counts as not saved yet.
                         std::vector<uint8_t> now;
                         return plat::ReadWholeFile(cfg, &now) && now != original;
                       }});
    }
    size_t at = 0;
    bool acted = false;
    int waited = 0, settled = 0, pictureIn = 0;
    std::vector<std::string> reached;
    test::DriveFrames([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      MouseManager::Update();
      const RoadScreen screen = player.Frame();
      // Seen on the frame after the last step's picture, since the step index moves on further
      // down.
      bool finished = run == 0 && at >= steps.size();
      if (screen == RoadScreen::World && player.framesOnScreen() > RoadPlayer::kLookFrames && at < steps.size()) {
        Step& s = steps[at];
        if (!acted) {
          if (++settled > kSettle) acted = s.act();
        } else if (pictureIn > 0) {
          // Counts 3, 2, 1, 0, so the picture is taken on the third frame after done held, when
          // the result has been drawn. The first step's picture is options-01-open-paperdoll.
          if (--pictureIn > 0) return;
          char number[24];
          snprintf(number, sizeof number, "%02zu", at + 1);
          KeepShownFrame(std::string("options-") + number + "-" + s.name);
          ++at;
          acted = false;
          settled = waited = 0;
        } else if (s.done()) {
          // Noted as soon as done holds, so the size of this list is the index of the first step
          // that failed.
          reached.push_back(s.name);
          pictureIn = 3;
        } else if (++waited > 2000) {
          finished = true;
        }
      }
      if (run == 1 && screen == RoadScreen::World && player.framesOnScreen() > RoadPlayer::kLookFrames) {
        // Compares the live configuration, which the second start-up has filled, with what the
        // first run left.
        restored = g_Config.footsteps == footstepsChosen && g_Config.soundVol == volumeChosen &&
                   g_Config.toolTipTextColor == colourChosen;
        KeepShownFrame("options-again-world");
        finished = true;
      }
      // Taken from the configuration after Apply, while the options window is still open.
      if (run == 0 && finished && Options()) {
        footstepsChosen = g_Config.footsteps;
        volumeChosen = g_Config.soundVol;
        colourChosen = g_Config.toolTipTextColor;
      }
      if (finished || player.frames() > kFrameLimit) {
        plat::Event e;
        e.type = plat::EventType::Close;
        plat::InjectEvent(e);
      }
    });
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
    if (run == 0) {
      // The message is built only on failure, when fewer steps were reached than exist, so the
      // index is in range.
      ASSERT_EQ(reached.size(), steps.size()) << "stopped before: " << steps[reached.size()].name;
      EXPECT_EQ(footstepsChosen, 0);
      EXPECT_NE(volumeChosen, 255);
      EXPECT_NE(colourChosen, 0x7FFF);
      std::vector<uint8_t> bytes;
      ASSERT_TRUE(plat::ReadWholeFile(cfg, &bytes));
      const std::string text(bytes.begin(), bytes.end());
      // The line breaks on both sides make this match a whole line, so a longer key or another
      // value is not counted.
      EXPECT_EQ(Count(text, "\nFootsteps=off\r\n"), 1u) << text;
      EXPECT_EQ(Count(text, "SoundVol="), 1u);
      EXPECT_EQ(Count(text, "ToolTipTextColor="), 1u);
      EXPECT_EQ(Count(text, ";------------------------------\r\n"), 1u);
    }
    // Clears the program's state between the runs; otherwise the second could find the values
    // still in memory and prove nothing about the file.
    Restart();
    ResetOptionTablesForTests();
  }
  EXPECT_TRUE(restored) << "footsteps " << g_Config.footsteps << " volume " << g_Config.soundVol;
}

}  // namespace
