// The desktop of a fresh installation on the road a user takes, against the
// loopback shard: in the world the player opens the own paperdoll, the
// status and options windows from it, the skills window and the backpack
// from the menu bar, drags each of them elsewhere, switches Always Run and
// the circle of transparency on by the keys of the user's macros and saves
// the desktop by another, then closes the program. Started again and logged in,
// every window comes back where it was left and both switches are still on.
// Pictures of each screen are kept (desk-restore-*). The same desktop comes
// back after the window was closed by its title bar's button under the SDL
// backend, which hears that close from the window system twice
// (desk-close-*).
#include <SDL.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "ClientRoadPackets.h"
#include "OptionsSteps.h"
#include "RoadInput.h"
#include "RoadPlayer.h"
#include "RoadState.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "app/KOCfg.h"
#include "comm/TextManager.h"
#include "gumps/DesktopFile.h"
#include "gumps/GumpManager.h"
#include "support/SdlEvents.h"
#include "tools/datakit/DemoInstallation.h"
#include "tools/datakit/MacroWriter.h"
#include "tools/shard/ShardItems.h"
#include "windows/MenubarGump.h"
#include "windows/PaperdollGump.h"
#include "windows/SkillGump.h"
#include "windows/StatusGump.h"
#include "world/WorldLists.h"

namespace {

using namespace test::road;

constexpr int kFrameLimit = 40000;
constexpr int32_t kPaperdollStatusArt = 2027;
constexpr int kMenubarBackpack = 2, kMenubarSkills = 4;
constexpr uint16_t kAlwaysRunKey = plat::kKeyF1 + 9, kCircleKey = plat::kKeyF1 + 3, kSaveKey = plat::kKeyF1 + 5;

// The windows of the desktop this road opens, in the order it opens them.
enum Window { kPaperdoll, kStatus, kSkills, kOptions, kBackpack, kWindowCount };
const char* const kWindowNames[kWindowCount] = {"paperdoll", "status", "skills", "options", "backpack"};

CGump* WindowNow(int w) {
  CPlayerMobile* player = WorldLists::player;
  if (!player) return nullptr;
  switch (w) {
    case kPaperdoll: return FindPaperdoll(player);
    case kStatus: return FindStatusGumpBySerial(player->serial());
    case kSkills: return OwnSkillGump();
    case kOptions: return OpenOptions();
    case kBackpack: return WindowOf(shard::kDemoBackpack);
    default: return nullptr;
  }
}

// A click on a button of the menu bar, which stays in front of the windows.
bool ClickMenubarButton(int button) {
  auto* bar = static_cast<CMenubarGump*>(CGumpManager::menubarGump);
  if (!bar || !bar->visible) return false;
  ClickOn(bar->buttons[button]);
  return true;
}

// A point where the window itself (no control of it, no window over it)
// takes the press, from its top down: the paperdoll's figure and a
// container's items lie lower.
bool GrabPoint(CGump* window, int32_t* x, int32_t* y) {
  const ScreenRect r = window->ScreenRectangle();
  for (int32_t py = r.top + 2; py < r.bottom; py += 2)
    for (int32_t px = r.left + 2; px < r.right; px += 2)
      if (CGumpManager::GetGumpAt(px, py, nullptr, false) == window) {
        *x = px;
        *y = py;
        return true;
      }
  return false;
}

void InjectKey(uint16_t key) {
  plat::InjectKey(key, 0, true);
  plat::InjectKey(key, 0, false);
}

// The steps of one drag: the window pressed where it takes the press, the
// pointer moved in two strokes by (dx, dy), kept inside the screen, and let
// go; done once the window stands where the pointer took it.
void AddDragSteps(std::vector<Step>& steps, int w, int32_t dx, int32_t dy) {
  struct Drag {
    int32_t x = 0, y = 0, fromX = 0, fromY = 0, dx = 0, dy = 0;
  };
  auto drag = std::make_shared<Drag>();
  steps.push_back({"press on a window",
                   [w, dx, dy, drag] {
                     CGump* g = WindowNow(w);
                     if (!g || !GrabPoint(g, &drag->x, &drag->y)) return false;
                     drag->fromX = g->x;
                     drag->fromY = g->y;
                     drag->dx = std::clamp(g->x + dx, 0, CGumpManager::ScreenWidth() - g->width) - g->x;
                     drag->dy = std::clamp(g->y + dy, 0, CGumpManager::ScreenHeight() - g->height) - g->y;
                     Button(plat::EventType::MouseDown, drag->x, drag->y);
                     return true;
                   },
                   [] { return true; }});
  steps.push_back({"drag it",
                   [drag] {
                     MovePointer(drag->x + drag->dx / 2, drag->y + drag->dy / 2);
                     return true;
                   },
                   [] { return true; }});
  steps.push_back({"drag it further",
                   [drag] {
                     MovePointer(drag->x + drag->dx, drag->y + drag->dy);
                     return true;
                   },
                   [] { return true; }});
  steps.push_back({"let it go",
                   [drag] {
                     Button(plat::EventType::MouseUp, drag->x + drag->dx, drag->y + drag->dy);
                     return true;
                   },
                   [w, drag] {
                     CGump* g = WindowNow(w);
                     return g && g->x == drag->fromX + drag->dx && g->y == drag->fromY + drag->dy;
                   }});
}

bool JournalSays(const char* text) {
  for (const JournalEntry* e = TextManager::Newest(); e; e = e->previous)
    if (!e->unicode && e->text == text) return true;
  return false;
}

class DesktopRestoreRoad : public RoadFixture {
 protected:
  void TearDown() override {
    test::StopSdlWithoutDisplay();
    unsetenv("SDL_AUDIODRIVER");
    RoadFixture::TearDown();
  }

  // An installation no client has run in yet, with the user's own macros:
  // F10 Always Run (the demo's F3 opens the mail), F4 the circle of
  // transparency, F6 the desktop saved. It stays across the restart (and
  // goes with the test program's folder).
  void MakeFreshInstallation() {
    folder_ = test::WorkFolder() + "/fresh-desktop";
    RemoveFreshInstallation();
    datakit::KitOptions options;
    options.smallWorld = true;
    std::string error;
    ASSERT_TRUE(datakit::WriteDemoInstallation(options, folder_, &error)) << error;
    std::vector<datakit::KitMacro> macros = datakit::DemoMacros();
    macros.push_back({"F10", 0, 0, 0, {u"AlwaysRun "}, false});
    macros.push_back({"F4", 0, 0, 0, {u"CircleTrans "}, false});
    macros.push_back({"F6", 0, 0, 0, {u"SaveDesktop "}, false});
    const std::vector<uint8_t> bytes = datakit::KitMacroFile(macros);
    ASSERT_TRUE(plat::WriteWholeFile(folder_ + "/macros.txt", bytes.data(), bytes.size()));
    ASSERT_FALSE(plat::ResolvePath(folder_ + "/Desktop").has_value());
    UseFreshInstallation();
  }
  void RemoveFreshInstallation() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  void UseFreshInstallation() {
    plat::RegistrySetString(kProductKey, "ExePath", folder_ + "/client.exe");
  }

  std::string folder_;
};

TEST_F(DesktopRestoreRoad, AFreshInstallationsWindowsComeBackWhereTheyWereLeft) {
  struct Place {
    bool open = false;
    int32_t x = 0, y = 0;
  };
  Place left[kWindowCount], back[kWindowCount];
  std::string desktopFile;
  MakeFreshInstallation();

  // The first session: the windows opened, moved and saved.
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  {
    RoadPlayer player(shard_->loginPort(), "desk-restore-");
    std::vector<Step> steps = {
        OpenOwnPaperdollStep(),
        {"open the status", [] { return ClickPaperdollButton(kPaperdollStatusArt); },
         [] { return WindowNow(kStatus) != nullptr; }},
        OpenOptionsStep(),
        {"open the skills", [] { return ClickMenubarButton(kMenubarSkills); },
         [] { return WindowNow(kSkills) != nullptr; }},
        {"open the backpack", [] { return ClickMenubarButton(kMenubarBackpack); },
         [] { return WindowNow(kBackpack) != nullptr; }},
    };
    // Each window to another place of the screen; the last dragged stays on
    // top.
    const int32_t moves[kWindowCount][2] = {{-150, 40}, {60, 140}, {-40, 90}, {-60, -50}, {-200, 200}};
    for (int w = 0; w < kWindowCount; ++w) AddDragSteps(steps, w, moves[w][0], moves[w][1]);
    steps.push_back({"switch always run on", [] {
                       InjectKey(kAlwaysRunKey);
                       return true;
                     },
                     [] { return g_Config.alwaysRun != 0; }});
    steps.push_back({"switch the circle on", [] {
                       InjectKey(kCircleKey);
                       return true;
                     },
                     [] { return g_Config.useCircleTrans != 0; }});
    steps.push_back({"save the desktop", [] {
                       InjectKey(kSaveKey);
                       return true;
                     },
                     [&] {
                       if (!JournalSays("Done saving desktop.")) return false;
                       for (int w = 0; w < kWindowCount; ++w)
                         if (CGump* g = WindowNow(w)) left[w] = {true, g->x, g->y};
                       desktopFile = folder_ + "/" + DesktopCharacterFile();
                       return true;
                     }});
    StepRunner run(std::move(steps), "desk-restore-");
    PlaySteps(player, run, kFrameLimit);
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
    ASSERT_TRUE(run.Finished()) << "stopped before: " << run.NameAt(run.reached().size());
  }
  for (int w = 0; w < kWindowCount; ++w) EXPECT_TRUE(left[w].open) << kWindowNames[w];
  // Closing the program saved the desktop again, into the folder the
  // installation did not have; the switches went into the configuration.
  std::vector<uint8_t> saved;
  ASSERT_TRUE(plat::ReadWholeFile(desktopFile, &saved)) << desktopFile;
  std::vector<uint8_t> config;
  ASSERT_TRUE(plat::ReadWholeFile(folder_ + "/ko.cfg", &config));
  const std::string configText(config.begin(), config.end());
  EXPECT_NE(configText.find("AlwaysRun=on"), std::string::npos);
  EXPECT_NE(configText.find("UseCircleTrans=on"), std::string::npos);

  // The second session, in a program started anew.
  Restart();
  UseFreshInstallation();
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  {
    RoadPlayer player(shard_->loginPort(), "desk-restore-again-");
    bool allBack = false;
    std::vector<Step> steps = {
        {"wait for the desktop", [] { return true; },
         [&] {
           // The backpack is asked for three seconds after the world is
           // entered; its place is applied when the shard opens it.
           allBack = true;
           for (int w = 0; w < kWindowCount; ++w) allBack = allBack && WindowNow(w) != nullptr;
           if (!allBack || !CGumpManager::StatusRequestsDone()) return false;
           for (int w = 0; w < kWindowCount; ++w)
             if (CGump* g = WindowNow(w)) back[w] = {true, g->x, g->y};
           return true;
         }},
    };
    StepRunner run(std::move(steps), "desk-restore-again-");
    PlaySteps(player, run, kFrameLimit);
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
    EXPECT_TRUE(run.Finished()) << "the windows back: " << allBack;
  }
  for (int w = 0; w < kWindowCount; ++w) {
    EXPECT_TRUE(back[w].open) << kWindowNames[w];
    EXPECT_EQ(back[w].x, left[w].x) << kWindowNames[w];
    EXPECT_EQ(back[w].y, left[w].y) << kWindowNames[w];
  }
  EXPECT_NE(g_Config.alwaysRun, 0) << "read back at the start";
  EXPECT_NE(g_Config.useCircleTrans, 0);
}

// A click on the title bar's close button, as the window system reports it
// for a program's last window: the window's close, then SDL's quit.
void CloseByTheTitleBar() {
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  if (SDL_Window* w = test::ProgramWindow()) close.window.windowID = SDL_GetWindowID(w);
  ASSERT_EQ(SDL_PushEvent(&close), 1) << SDL_GetError();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1) << SDL_GetError();
}

TEST_F(DesktopRestoreRoad, TheWindowClosedByItsTitleBarInTheWorldLeavesTheDesktopToComeBack) {
  constexpr int kOpened[] = {kPaperdoll, kSkills, kBackpack};
  struct Place {
    bool open = false;
    int32_t x = 0, y = 0;
  };
  Place left[kWindowCount], back[kWindowCount];
  MakeFreshInstallation();

  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!test::StartSdlWithoutDisplay()) GTEST_SKIP() << "the SDL backend does not start here: " << plat::LastError();
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  {
    RoadPlayer player(shard_->loginPort(), "desk-close-");
    std::vector<Step> steps = {
        OpenOwnPaperdollStep(),
        {"open the skills", [] { return ClickMenubarButton(kMenubarSkills); },
         [] { return WindowNow(kSkills) != nullptr; }},
        {"open the backpack", [] { return ClickMenubarButton(kMenubarBackpack); },
         [] { return WindowNow(kBackpack) != nullptr; }},
    };
    AddDragSteps(steps, kPaperdoll, -150, 40);
    AddDragSteps(steps, kBackpack, -200, 200);
    // The program ends on the close: the step is never done.
    steps.push_back({"close the window by its title bar",
                     [&] {
                       for (int w : kOpened)
                         if (CGump* g = WindowNow(w)) left[w] = {true, g->x, g->y};
                       CloseByTheTitleBar();
                       return true;
                     },
                     [] { return false; }});
    StepRunner run(std::move(steps), "desk-close-");
    PlaySteps(player, run, kFrameLimit);
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
    ASSERT_EQ(run.reached().size(), run.size() - 1) << "stopped before: " << run.NameAt(run.reached().size());
  }
  plat::RunExitList();
  test::StopSdlWithoutDisplay();
  for (int w : kOpened) ASSERT_TRUE(left[w].open) << kWindowNames[w];

  Restart();
  UseFreshInstallation();
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  {
    RoadPlayer player(shard_->loginPort(), "desk-close-again-");
    std::vector<Step> steps = {
        {"wait for the desktop", [] { return true; },
         [&] {
           for (int w : kOpened)
             if (!WindowNow(w)) return false;
           if (!CGumpManager::StatusRequestsDone()) return false;
           for (int w : kOpened) back[w] = {true, WindowNow(w)->x, WindowNow(w)->y};
           return true;
         }},
    };
    StepRunner run(std::move(steps), "desk-close-again-");
    PlaySteps(player, run, kFrameLimit);
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
    EXPECT_TRUE(run.Finished()) << "the windows did not come back";
  }
  for (int w : kOpened) {
    EXPECT_TRUE(back[w].open) << kWindowNames[w];
    EXPECT_EQ(back[w].x, left[w].x) << kWindowNames[w];
    EXPECT_EQ(back[w].y, left[w].y) << kWindowNames[w];
  }
}

}  // namespace
