// The desktop on the road a user takes, against the loopback shard: in the
// world the menu bar stands at the top; its buttons open the radar and the
// journal, the player drags the radar aside and walks (the radar follows),
// asks for the course map ("course"), turns editing on and adds a pin (the
// shard checks each 0x56), then closes the window. On the next login the
// desktop comes back as it was left. Pictures of each screen are kept.
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "ClientRoadPackets.h"
#include "RoadPlayer.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "data/DataServices.h"
#include "gumps/ButtonGump.h"
#include "gumps/DesktopFile.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "tools/shard/ShardDesktop.h"
#include "windows/CourseGump.h"
#include "windows/MenubarGump.h"
#include "windows/RadarGump.h"
#include "world/MapManager.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"
#include "support/FrameDriver.h"

namespace {

using namespace test::road;

constexpr uint8_t kMapEdit = 0x56;
constexpr uint8_t kWalkRequest = 0x02;

CGump* FirstOf(bool (CGump::*kind)()) {
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if ((g->*kind)()) return g;
  return nullptr;
}

// A point of the radar's picture that is drawn (not transparent).
bool PointOnRadar(CRadarGump* radar, int32_t* x, int32_t* y) {
  *x = radar->width / 2 + 3;
  *y = radar->height / 2;
  if (!radar->HitTest(*x, *y)) return false;
  radar->GumpToScreenCoords(x, y);
  return true;
}

class DesktopRoad : public RoadFixture {};

TEST_F(DesktopRoad, TheMenuBarsWindowsComeBackWhereTheyWereLeft) {
  struct Left {
    int32_t radarX = 0, radarY = 0, radarArt = 0;
    bool journal = false;
  } left;
  int32_t radarStartX = 0, grabX = 0, grabY = 0;
  int32_t radarKeyBefore = 0, radarKeyAfter = 0;
  bool courseOpened = false, editable = false;
  int32_t pinsBefore = 0, pinsAfter = 0;
  // The file the first run saved, kept across the restart (which starts
  // every run without a saved desktop) and put back for the second.
  std::string desktopFile;
  std::vector<uint8_t> saved;
  bool madeFolder = false;

  for (int run = 0; run < 2; ++run) {
    StartShard(DemoOptions(shard::RelayPath::NewConnection));
    RoadPlayer player(shard_->loginPort(), "");
    enum class Step { Arriving, Radar, Journal, Drag, Walk, Course, CourseDrag, Edit, Pin, Done } step = Step::Arriving;
    int stepFrame = 0;
    auto next = [&](Step s) {
      step = s;
      stepFrame = player.frames();
    };
    HeldWalk walk = ArrowWalk(plat::kKeyDown, 3);
    const std::string prefix = run == 0 ? "desktop-" : "desktop-again-";
    test::DriveFrames([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      MouseManager::Update();
      const RoadScreen screen = player.Frame();
      const int since = player.frames() - stepFrame;
      auto* bar = static_cast<CMenubarGump*>(CGumpManager::menubarGump);
      auto* radar = static_cast<CRadarGump*>(CGumpManager::radarGump);
      if (screen == RoadScreen::World && since >= RoadPlayer::kLookFrames) switch (step) {
          case Step::Arriving:
            if (!bar || !bar->visible) break;
            if (run == 1) {
              // The restored desktop: the radar and the journal are back.
              if (since < 4 * RoadPlayer::kLookFrames) break;
              KeepShownFrame(prefix + "1-restored");
              if (radar) {
                left.radarX -= radar->x;
                left.radarY -= radar->y;
                left.radarArt -= radar->gumpArtId;
              }
              left.journal = left.journal && FirstOf(&CGump::IsTextGump) != nullptr;
              next(Step::Done);
              break;
            }
            // A desktop an earlier run of the tests left is put away first.
            if (radar) delete radar;
            if (CGump* journal = FirstOf(&CGump::IsTextGump)) delete journal;
            KeepShownFrame(prefix + "1-menubar");
            ClickOn(bar->buttons[3]);
            next(Step::Radar);
            break;
          case Step::Radar:
            if (!FirstOf(&CGump::IsTextGump)) break;
            KeepShownFrame(prefix + "2-journal");
            ClickOn(bar->buttons[0]);
            next(Step::Journal);
            break;
          case Step::Journal: {
            if (!radar) break;
            radarStartX = radar->x;
            KeepShownFrame(prefix + "3-radar");
            if (!PointOnRadar(radar, &grabX, &grabY)) break;
            // The radar is pressed, the pointer moves on the next frames and
            // is let go there.
            Button(plat::EventType::MouseDown, grabX, grabY);
            next(Step::Drag);
            break;
          }
          case Step::Drag:
            if (since == RoadPlayer::kLookFrames) plat::SetMousePosition(grabX + 100, grabY + 60);
            if (since == 2 * RoadPlayer::kLookFrames) plat::SetMousePosition(grabX + 200, grabY + 120);
            if (since == 3 * RoadPlayer::kLookFrames) Button(plat::EventType::MouseUp, grabX + 200, grabY + 120);
            if (since < 4 * RoadPlayer::kLookFrames || radar->x == radarStartX) break;
            KeepShownFrame(prefix + "4-radar-moved");
            radarKeyBefore = radar->key[0] * 10000 + radar->key[1];
            next(Step::Walk);
            break;
          case Step::Walk:
            if (!walk.Frame(shard_->CountReceived(kWalkRequest))) break;
            // The radar catches up within its half second.
            radarKeyAfter = radar->key[0] * 10000 + radar->key[1];
            if (radarKeyAfter == radarKeyBefore && since < 3000) break;
            KeepShownFrame(prefix + "5-radar-followed");
            plat::InjectText(u"course");
            PressKey(plat::kKeyEnter);
            next(Step::Course);
            break;
          case Step::Course: {
            CGump* course = FirstOf(&CGump::IsCourse);
            if (!course) break;
            courseOpened = true;
            if (since < 3 * RoadPlayer::kLookFrames) break;
            auto* c = static_cast<CCourseGump*>(course);
            pinsBefore = c->map ? c->map->pinCount : 0;
            KeepShownFrame(prefix + "6-course");
            // The map opens under the menu bar: it is dragged down by its
            // frame first.
            grabX = c->x + 8;
            grabY = c->y + 60;
            Button(plat::EventType::MouseDown, grabX, grabY);
            next(Step::CourseDrag);
            break;
          }
          case Step::CourseDrag: {
            auto* c = static_cast<CCourseGump*>(FirstOf(&CGump::IsCourse));
            if (!c) break;
            if (since == RoadPlayer::kLookFrames) plat::SetMousePosition(grabX + 60, grabY + 80);
            if (since == 2 * RoadPlayer::kLookFrames) plat::SetMousePosition(grabX + 120, grabY + 160);
            if (since == 3 * RoadPlayer::kLookFrames) Button(plat::EventType::MouseUp, grabX + 120, grabY + 160);
            if (since < 6 * RoadPlayer::kLookFrames || c->y < 100) break;
            ClickOn(c->editButton.get());
            next(Step::Edit);
            break;
          }
          case Step::Edit: {
            auto* c = static_cast<CCourseGump*>(FirstOf(&CGump::IsCourse));
            if (!c || !c->editable) break;
            editable = true;
            // A click on the map area far from the course: a pin appended.
            int32_t x = CCourseGump::kBorderX + 20, y = CCourseGump::kBorderY + c->mapHeight - 20;
            c->GumpToScreenCoords(&x, &y);
            ClickAt(x, y);
            next(Step::Pin);
            break;
          }
          case Step::Pin: {
            auto* c = static_cast<CCourseGump*>(FirstOf(&CGump::IsCourse));
            if (!c || !c->map || c->map->pinCount == pinsBefore) break;
            // The shard has the toggle and the pin before the window closes.
            if (since < 2 * RoadPlayer::kLookFrames || shard_->CountReceived(kMapEdit) < 2) break;
            pinsAfter = c->map->pinCount;
            KeepShownFrame(prefix + "7-pin-added");
            // The course map is not part of the desktop: closed before
            // leaving, the radar and the journal stay.
            delete c;
            left.radarX = radar->x;
            left.radarY = radar->y;
            left.radarArt = radar->gumpArtId;
            left.journal = FirstOf(&CGump::IsTextGump) != nullptr;
            desktopFile = test::DemoInstallation() + "/" + DesktopCharacterFile();
            // The character's folder of an earlier session, where its
            // desktop is kept.
            madeFolder = !plat::ResolvePath(desktopFile.substr(0, desktopFile.find_last_of('/'))).has_value();
            plat::MakeFolders(desktopFile.substr(0, desktopFile.find_last_of('/')));
            next(Step::Done);
            break;
          }
          case Step::Done: break;
        }
      if (step == Step::Done || player.frames() > 30000) {
        plat::Event e;
        e.type = plat::EventType::Close;
        plat::InjectEvent(e);
      }
    });
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
    ASSERT_EQ(step, Step::Done) << "run " << run;
    if (run == 0) {
      EXPECT_NE(radarKeyAfter, radarKeyBefore) << "the radar follows the walk";
      EXPECT_TRUE(courseOpened);
      EXPECT_TRUE(editable);
      EXPECT_EQ(pinsAfter, pinsBefore + 1);
      // The shard got the edit toggle and the pin, both well formed.
      std::vector<uint8_t> commands;
      for (const shard::ReceivedPacket& r : shard_->Received())
        if (r.bytes[0] == kMapEdit) {
          ASSERT_EQ(r.bytes.size(), 11u);
          commands.push_back(r.bytes[5]);
        }
      ASSERT_GE(commands.size(), 2u);
      EXPECT_EQ(commands[0], 6);
      EXPECT_TRUE(commands[1] == 1 || commands[1] == 2);
    } else {
      EXPECT_EQ(left.radarX, 0);
      EXPECT_EQ(left.radarY, 0);
      EXPECT_EQ(left.radarArt, 0);
      EXPECT_TRUE(left.journal);
    }
    if (run == 0) {
      ASSERT_FALSE(desktopFile.empty());
      ASSERT_TRUE(plat::ReadWholeFile(desktopFile, &saved)) << desktopFile;
    }
    Restart();
    if (run == 0) {
      ASSERT_TRUE(plat::MakeFolders(desktopFile.substr(0, desktopFile.find_last_of('/'))));
      ASSERT_TRUE(plat::WriteWholeFile(desktopFile, saved.data(), saved.size()));
    }
  }
  // The character's folder this test made goes, so that the next tests
  // read the character's settings from where they always did.
  std::error_code ignored;
  if (madeFolder) std::filesystem::remove_all(desktopFile.substr(0, desktopFile.find_last_of('/')), ignored);
}

}  // namespace
