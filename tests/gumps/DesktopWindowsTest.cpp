// The desktop's windows on the headless desk: the opening entry's
// singletons and cascade, the radar's picture, key and forms, the quest
// pointer's arrows and clicks, the menu bar's upkeep, the course map's pins
// and the map file, and the strips that move the game area.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/Presentation.h"
#include "comm/CommServices.h"
#include "comm/ContextHelp.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/ToggleControl.h"
#include "net/MapPinPackets.h"
#include "net/NetServices.h"
#include "render/DrawManager.h"
#include "support/GumpHarness.h"
#include "support/ScopedSlot.h"
#include "tools/datakit/DesktopArtWriter.h"
#include "tools/datakit/WorldKit.h"
#include "windows/CharacterWindows.h"
#include "windows/ContainerGump.h"
#include "windows/CourseGump.h"
#include "windows/GameAreaEdgeGump.h"
#include "windows/MenubarGump.h"
#include "windows/PointerGump.h"
#include "windows/RadarGump.h"
#include "world/MapManager.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/WorldLists.h"
#include "support/InGameAnswer.h"
#include "app/MemoryManager.h"

namespace {

// Stands in for the network: each packet is copied into sent and reported as delivered, so a test
// can read the bytes back. The first byte, p[0], is the packet's id.
struct RecordingNet : NetServices {
  bool SendPacket(const ClientPacket& p) override {
    sent.push_back(p);
    return true;
  }
  std::vector<ClientPacket> sent;
};

// Fixture for the windows that live in global state: the gump list, the world lists, the service
// slots and g_Config. SetUp starts the window data before the desk and installs the recorders;
// TearDown undoes all this so that one test's windows or player do not leak into the next. The
// player is optional, and a test that needs one calls MakePlayer first.
class DesktopWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // A failed ASSERT in SetUp makes gtest skip the test body, but TearDown still runs, so
    // TearDown has to cope with a half-built fixture.
    ASSERT_TRUE(gumptest::StartWindowData(&error)) << error;
    desk.Begin();
    NetServicesSlot::Set(&net);
    ResetObjectManagerState();
    game.Install();
  }
  void TearDown() override {
    desk.End();
    CObjectManager::ClearWorld();
    // The global pointer is cleared before the delete, so the world lists never name a freed
    // player. In a test that made no player, the delete acts on null and does nothing.
    WorldLists::player = nullptr;
    delete player;
    // The slot points at a member of this fixture, so it is emptied before the fixture goes away.
    NetServicesSlot::Set(nullptr);
    ResetObjectManagerState();
    g_Config.disableMenubar = 0;
  }
  // Makes the player with serial 0x1000, the value later tests look for in packets. The fixture
  // owns it and deletes it in TearDown, so a second call in one test would lose the first.
  void MakePlayer(int16_t x, int16_t y) {
    player = new CPlayerMobile(0x1000, 400, 0);
    WorldLists::player = player;
    player->PlaceAt(x, y, 0);
  }
  // Takes a pointer to one of CGump's kind tests and asks it of each gump on the manager's list.
  // Only the next links are followed, so gumps held inside another are not counted.
  int32_t CountTopLevel(bool (CGump::*kind)()) {
    int32_t n = 0;
    for (CGump* g = CGumpManager::head; g; g = g->next)
      if ((g->*kind)()) ++n;
    return n;
  }

  gumptest::GumpHarness desk;
  RecordingNet net;
  // Null until MakePlayer is called.
  CPlayerMobile* player = nullptr;
  // Tests flip its inGame flag to say whether the client counts as in the game.
  test::InGameAnswer game;
};

TEST_F(DesktopWindowsTest, TheSingletonsAreRaisedAndTheOwnersOpenersFillTheirIds) {
  CGump* journal = CGumpManager::OpenGump(nullptr, 7, nullptr, false, false);
  ASSERT_NE(journal, nullptr);
  CGump* other = CGumpManager::OpenGump(nullptr, 2070, nullptr, false, false);
  // The journal is now both behind another gump and minimized, so opening it again has two things
  // to put right: its place at the head and its altSize.
  journal->Minimize();
  EXPECT_EQ(CGumpManager::OpenGump(nullptr, 7, nullptr, false, false), journal);
  EXPECT_EQ(CGumpManager::head, journal);
  EXPECT_EQ(journal->altSize, 0);
  EXPECT_EQ(other->gumpArtId, 2070);

  // Ids whose windows belong to other owners open nothing until filled.
  EXPECT_EQ(CGumpManager::OpenGump(nullptr, 8, nullptr, false, false), nullptr);
  // Builds a gump, adds it to the manager itself and remembers it, so the test can check that
  // OpenGump hands back that very gump.
  struct StatusOwner : CharacterWindowOpeners {
    CGump* OpenStatusGump(CObj*) override {
      made = new CGump(0, 0, nullptr, nullptr, 1, 10, 10);
      CGumpManager::AddGump(made, nullptr);
      return made;
    }
    CGump* made = nullptr;
  } statusOwner;
  {
    // The block ends the joined slot's life before statusOwner goes out of scope.
    test::ScopedSlot<CharacterWindowOpeners> joined(&statusOwner);
    CGump* opened = CGumpManager::OpenGump(nullptr, 8, nullptr, false, false);
    EXPECT_NE(opened, nullptr);
    EXPECT_EQ(opened, statusOwner.made);
  }
  // A shop for nothing is refused with the warning.
  EXPECT_EQ(CGumpManager::OpenGump(nullptr, 48, nullptr, false, false), nullptr);
}

TEST_F(DesktopWindowsTest, ContainersCascadeBySixteen) {
  MakePlayer(100, 100);
  g_Config.offsetGumps = 1;
  std::vector<CGump*> opened;
  for (uint32_t i = 0; i < 3; ++i) {
    // Each box gets its own serial, so the three requests are for three different objects and none
    // can be answered with a window already open.
    auto* box = static_cast<CContainerObj*>(NewObjectOfKind(0x40000500 + i, datakit::kKitBag, 0));
    box->PlaceAt(int16_t(100 + i), 100, 0);
    opened.push_back(CGumpManager::OpenGump(box, 61, nullptr, true, false));
  }
  ASSERT_NE(opened[2], nullptr);
  // Steps of 16 from 32 put the three windows at 32, 48 and 64.
  EXPECT_EQ(opened[0]->x, 32);
  EXPECT_EQ(opened[2]->x, 64);
  EXPECT_EQ(opened[2]->y, 64);
}

TEST_F(DesktopWindowsTest, EachRadarRequestSwapsTheFormsInPlace) {
  CGump* large = CGumpManager::OpenGump(nullptr, CRadarGump::kFirstArt, nullptr, false, false);
  ASSERT_NE(large, nullptr);
  // Moved off its opening place, so that x being 50 after the swap shows the new form took over
  // the old one's position.
  large->MoveTo(50, 40, true, nullptr, false);
  // The requested id does not decide: the open radar's width does.
  CGump* small = CGumpManager::OpenGump(nullptr, CRadarGump::kFirstArt, nullptr, false, false);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->gumpArtId, CRadarGump::kSecondArt);
  EXPECT_EQ(small->x, 50);
  // The old form must be gone, not merely covered.
  EXPECT_EQ(CountTopLevel(&CGump::IsRadar), 1);
  CGump* back = CGumpManager::OpenGump(nullptr, CRadarGump::kSecondArt, nullptr, false, false);
  EXPECT_EQ(back->gumpArtId, CRadarGump::kFirstArt);
}

TEST_F(DesktopWindowsTest, TheRadarShowsTheMapInsideTheMarkerAndRebuildsOnlyOnAChange) {
  MakePlayer(40, 40);
  MapManager::SetCenter(40, 40, 0, 18);
  auto* radar = static_cast<CRadarGump*>(CGumpManager::OpenGump(nullptr, CRadarGump::kSecondArt, nullptr, false, false));
  ASSERT_NE(radar, nullptr);
  // Opening may already have built the picture, so later checks count from this number and not
  // from zero.
  const int32_t builds = radar->rebuildCount;
  // No pixel of the marker is left where the map has land, and the rim is
  // the art's.
  const int32_t c = radar->width / 2;
  // This point lies halfway between the centre and the top edge, clear of the player's dot in the
  // middle.
  EXPECT_NE(radar->rotated.at(c, c / 2), CRadarGump::MarkerColour());
  EXPECT_EQ(radar->rotated.at(0, 0), 0);
  // 600 ms is more than the 500 ms limit, so if no rebuild follows, the reason is the unchanged
  // centre and not the limit.
  desk.Advance(600);
  radar->Update();
  EXPECT_EQ(radar->rebuildCount, builds);   // nothing changed
  MapManager::SetCenter(41, 40, 0, 18);
  radar->Update();
  EXPECT_EQ(radar->rebuildCount, builds + 1);
  // The centre changes again right after a rebuild. At 100 ms the change is held back, and at 100
  // + 400 = 500 ms it is drawn, so a delayed change is not lost and exactly 500 ms is enough.
  MapManager::SetCenter(42, 40, 0, 18);
  desk.Advance(100);
  radar->Update();
  EXPECT_EQ(radar->rebuildCount, builds + 1);   // within 500 ms of the last
  desk.Advance(400);
  radar->Update();
  EXPECT_EQ(radar->rebuildCount, builds + 2);
  gumptest::KeepPicture("desktop-radar", radar->rotated.width, radar->rotated.height, radar->rotated.pixels);
}

TEST_F(DesktopWindowsTest, TheRadarColoursLiftWhiteAndTheDotBlinksEveryFifthCall) {
  // White has 31 in each of its three five-bit fields. Each drops to 30 and the lowest bit is then
  // set again, which gives 0x7BDF.
  EXPECT_EQ(CRadarGump::Shade(0x7FFF, 0), uint16_t((30 << 10) | (30 << 5) | 30 | 1));
  auto* radar = static_cast<CRadarGump*>(CGumpManager::OpenGump(nullptr, CRadarGump::kSecondArt, nullptr, false, false));
  const int32_t cx = radar->rotated.width / 2, cy = radar->rotated.height / 2;
  const uint16_t lit = radar->rotated.at(cx, cy);
  EXPECT_EQ(lit, 0x7FFF);
  // Four calls leave the centre pixel as it was; the fifth changes it.
  for (int i = 0; i < 4; ++i) radar->BlinkPlayerDot();
  EXPECT_EQ(radar->rotated.at(cx, cy), lit);
  radar->BlinkPlayerDot();
  EXPECT_NE(radar->rotated.at(cx, cy), lit);
}

TEST_F(DesktopWindowsTest, ARadarColourFileOfTheWrongSizeIsReported) {
  RadarColours colours;
  // The low byte comes first, so 0x34, 0x12 reads as 0x1234. The odd third byte fills no entry and
  // colour[1] stays 0. Load returns false, yet the whole entry before it is kept.
  const uint8_t bytes[] = {0x34, 0x12, 0x78};
  EXPECT_FALSE(colours.Load(bytes, sizeof bytes, "radarcol.mul"));
  EXPECT_EQ(colours.colour[0], 0x1234);
  EXPECT_EQ(colours.colour[1], 0);
}

TEST_F(DesktopWindowsTest, ThePointerTurnsToTheSectorAroundEachDirection) {
  // The angles run round a circle of 256 steps with eight arrows, so a sector is 32 steps wide.
  // The pairs 15 and 16, and 239 and 240, test both edges of the north sector, including the wrap
  // past 0.
  struct Case {
    int32_t angle, arrow;
  };
  // North 0 is arrow 1, east 64 arrow 3, south 128 arrow 5, west 192 arrow
  // 7; each sector reaches 16 steps either way.
  const Case cases[] = {{0, 1}, {15, 1}, {16, 2}, {240, 1}, {239, 0}, {64, 3}, {128, 5}, {192, 7}, {224, 0}, {32, 2}};
  for (const Case& c : cases) EXPECT_EQ(CPointerGump::ArrowForAngle(c.angle), c.arrow) << c.angle;
}

TEST_F(DesktopWindowsTest, ThePointerFlashesOnceInElevenUpdatesAndOutlivesTheWorldsWindows) {
  MakePlayer(100, 100);
  CGump* g = CGumpManager::ShowQuestPointer(110, 100, true);
  auto* pointer = static_cast<CPointerGump*>(g);
  ASSERT_TRUE(pointer->IsPointer());
  // A second request aims the same gump at a new target and does not open another.
  EXPECT_EQ(CGumpManager::ShowQuestPointer(120, 90, true), g);
  int32_t flashes = 0;
  // 22 updates are two full rounds of eleven, so two flashes are due wherever in its round the
  // pointer starts.
  for (int i = 0; i < 22; ++i) {
    pointer->Update();
    if (pointer->flashed) ++flashes;
  }
  EXPECT_EQ(flashes, 2);
  // Passing false hides the pointer but keeps the gump, which is why it can still be checked
  // below.
  CGumpManager::ShowQuestPointer(0, 0, false);
  EXPECT_EQ(pointer->visible, 0);
  // Closing the world's windows leaves it.
  CGumpManager::CloseWorldGumps();
  EXPECT_EQ(CGumpManager::pointerGump, g);
}

TEST_F(DesktopWindowsTest, TheMenuBarStaysInFrontCollapsesAndGoesWithTheOption) {
  // The bar is made and removed during a frame, so each change of the flag or the option needs a
  // desk.Frame() before it shows.
  game.inGame = false;
  desk.Frame();
  EXPECT_EQ(CGumpManager::menubarGump, nullptr);
  game.inGame = true;
  desk.Frame();
  auto* bar = static_cast<CMenubarGump*>(CGumpManager::menubarGump);
  ASSERT_NE(bar, nullptr);
  // The new gump is put in front; the next frame must bring the bar back to the head.
  CGumpManager::OpenGump(nullptr, 2070, nullptr, false, false);
  desk.Frame();
  EXPECT_EQ(CGumpManager::head, bar);
  gumptest::KeepPicture("desktop-menubar", 640, 480, gumptest::GumpHarness::Shown());
  // The toggle collapses it to the stub.
  desk.Click(bar->toggle->x + 3, bar->toggle->y + 3);
  desk.Frame();
  EXPECT_FALSE(bar->Expanded());
  // The point (200, 10) is on the full bar but beyond the stub, so a hit test there must no longer
  // find the bar.
  EXPECT_EQ(CGumpManager::GetGumpAt(200, 10, nullptr, false) == bar, false);
  desk.Click(bar->toggle->x + 3, bar->toggle->y + 3);
  desk.Frame();
  EXPECT_TRUE(bar->Expanded());
  // The journal button opens the journal.
  CGump* journalButton = bar->buttons[3];
  desk.Click(journalButton->x + 2, journalButton->y + 2);
  EXPECT_EQ(CountTopLevel(&CGump::IsTextGump), 1);
  g_Config.disableMenubar = 1;
  desk.Frame();
  EXPECT_EQ(CGumpManager::menubarGump, nullptr);
}

// Each button of the menu bar, clicked where it is drawn, reaches its
// window, its packet or its hook.
TEST_F(DesktopWindowsTest, EachMenuBarButtonReachesItsWindowPacketOrHook) {
  // The paperdoll and skills cases look for this player's serial, 0x1000.
  MakePlayer(100, 100);
  // The backpack button needs a container worn by the player; its serial is what that case expects
  // in the packet.
  auto* pack = new CContainerObj(0x40003910, datakit::kKitBackpack, 0, true);
  pack->EquipOn(player, 21);
  struct Requests : SpeechLineServices {
    void SendHelpRequest() override { ++sent; }
    int sent = 0;
  } requests;
  SpeechLineServicesSlot::Set(&requests);
  const int& helpRequests = requests.sent;
  struct Help : ContextHelpServices {
    void ContextHelp() override { ++windows; }
    int windows = 0;
  } help;
  ContextHelpServicesSlot::Set(&help);
  desk.Frame();
  auto* bar = static_cast<CMenubarGump*>(CGumpManager::menubarGump);
  ASSERT_NE(bar, nullptr);
  // Gives the first recorded packet with this id, or an empty one if there is none.
  auto packetOf = [this](uint8_t id) -> ClientPacket {
    for (const ClientPacket& p : net.sent)
      if (p[0] == id) return p;
    return {};
  };
  // Reads four bytes, highest first. A packet too short gives 0, so a missing packet fails its
  // case and is not read past its end.
  auto serialAt = [](const ClientPacket& p, size_t at) {
    return p.size() < at + 4 ? 0u : uint32_t(p[at] << 24 | p[at + 1] << 16 | p[at + 2] << 8 | p[at + 3]);
  };
  // The table is indexed together with bar->buttons, so its rows must stay in the order of the
  // buttons. The paperdoll row expects the player's serial with the top bit set, 0x80001000, which
  // tells it from a plain use of the player.
  struct Case {
    const char* what;
    std::function<bool()> reached;
  } cases[] = {
      {"radar", [&] { return CountTopLevel(&CGump::IsRadar) == 1; }},
      {"own paperdoll", [&] { return serialAt(packetOf(0x06), 1) == (0x1000u | 0x80000000u); }},
      {"backpack", [&] { return serialAt(packetOf(0x06), 1) == 0x40003910u; }},
      {"journal", [&] { return CountTopLevel(&CGump::IsTextGump) == 1; }},
      {"skills", [&] { return packetOf(0x34).size() > 5 && serialAt(packetOf(0x34), 6) == 0x1000u; }},
      {"help", [&] { return helpRequests == 1; }},
      {"context help", [&] { return help.windows == 1; }},
  };
  for (int32_t i = 0; i < CMenubarGump::kButtons; ++i) {
    // Cleared for each button, because packetOf returns the first match: the paperdoll and the
    // backpack both send 0x06, and the older packet would hide the newer.
    net.sent.clear();
    desk.Advance(1000);
    desk.Frame();
    ASSERT_TRUE(desk.ClickOn(bar->buttons[i])) << cases[i].what;
    EXPECT_TRUE(cases[i].reached()) << cases[i].what;
  }
  // Both slots point at locals of this test, so they are emptied before those locals end.
  SpeechLineServicesSlot::Set(nullptr);
  ContextHelpServicesSlot::Set(nullptr);
  pack->Release();
}

TEST(CourseDensityTest, TheRunsAreCountedIntoTheAreaAndStopAtTheEndOfTheData) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool ok;
    int32_t marked;
  };
  // Builds a file in memory: width and height as four bytes each, lowest first, then the run
  // bytes.
  auto file = [](uint32_t w, uint32_t h, std::vector<uint8_t> runs) {
    std::vector<uint8_t> b;
    for (uint32_t v : {w, h})
      for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    b.insert(b.end(), runs.begin(), runs.end());
    return b;
  };
  // A run byte with its top bit set marks as many cells as its low seven bits say, so 0x85 marks
  // 5; without that bit it skips, so 0x03 passes over 3. In the 2 by 2 picture 0x84 fills all four
  // cells, and 0x85 after it is ignored.
  const Case cases[] = {
      {"one run of marks", file(16, 16, {0x85}), true, 5},
      {"a skip then marks", file(16, 16, {0x03, 0x82}), true, 2},
      {"runs past the picture's size are not read", file(2, 2, {0x84, 0x85}), true, 4},
      {"no header", {1, 2, 3}, false, 0},
      {"an absurd width", file(0xFFFFFFFF, 2, {0x85}), false, 0},
      {"a zero height", file(4, 0, {0x85}), false, 0},
  };
  for (const Case& c : cases) {
    CourseDensity d;
    d.width = d.height = 16;
    d.counts.assign(256, 0);
    // The file's picture stretched over the whole world.
    EXPECT_EQ(BuildCourseDensity(c.bytes.data(), c.bytes.size(), 0, 0, 5120, 4096, &d), c.ok) << c.what;
    int32_t marked = 0;
    // The counts are added up, so marks that fall on the same cell are still all counted.
    for (uint8_t n : d.counts) marked += n;
    EXPECT_EQ(marked, c.marked) << c.what;
  }
  // Bounds that take in none of the marks leave the area empty.
  CourseDensity d;
  d.width = d.height = 16;
  d.counts.assign(256, 0);
  const std::vector<uint8_t> b = file(16, 16, {0x85});
  // The bounds are the world's lower right quarter. Each of the 16 columns is 5120 / 16 = 320
  // wide, so five marks end at 1600, short of 2560. An empty area is still a success.
  EXPECT_TRUE(BuildCourseDensity(b.data(), b.size(), 2560, 2048, 5120, 4096, &d));
  EXPECT_EQ(std::count(d.counts.begin(), d.counts.end(), 0), 256);
}

// Leg n joins pin n - 1 to pin n, and 0 means no leg is near enough.
TEST(CourseLegTest, TheNearestLegWithinTenPixelsWins) {
  const std::vector<CoursePoint> pins = {{50, 50}, {150, 50}, {150, 150}};
  struct Case {
    int32_t x, y, margin, leg;
  };
  // At y 59 the point is 9 pixels from leg 1 and counts; at 61 it is 11 away and does not. (20,
  // 50) is in line with leg 1 but 30 pixels before its start, so the leg's ends matter. (145, 55)
  // is 5 from both legs, and the lower number wins.
  const Case cases[] = {
      {100, 50, 0, 1},  {100, 59, 0, 1}, {100, 61, 0, 0}, {150, 100, 0, 2},
      {20, 50, 0, 0},   {145, 55, 0, 1}, {100, 58, 9, 1}, {170, 100, 9, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(NearestCourseLeg(pins, c.x, c.y, c.margin), c.leg) << c.x << "," << c.y;
  // One pin makes no leg, even when the point is exactly on it.
  EXPECT_EQ(NearestCourseLeg({{10, 10}}, 10, 10, 0), 0);
}

// Adds an editable course window over a map object to the desktop fixture. Tests change pins
// either through the desk, which also sends packets, or directly with EditPins, and then compare
// the map's pins with the commands recorded by net.
class CourseGumpTest : public DesktopWindowsTest {
 protected:
  void SetUp() override {
    DesktopWindowsTest::SetUp();
    map = new CMapObj(0x40002401, 0x14EB, 0, true);
    const uint16_t values[6] = {0, 0, 5120, 4096, 200, 150};
    course = static_cast<CCourseGump*>(OpenCourseGump(map, CCourseGump::kMapArt, values));
    ASSERT_NE(course, nullptr);
    courseLive = course;
    course->SetEditable(true);
  }
  void TearDown() override {
    // The window goes before the map it was opened on. The live reference is used because the
    // plain course pointer would dangle if the window had closed itself.
    delete courseLive.get();
    delete map;
    DesktopWindowsTest::TearDown();
  }
  // Takes a point measured from the window's corner. The second that passes afterwards keeps one
  // click well apart from the next.
  void ClickAt(int32_t x, int32_t y) {
    desk.Click(course->x + x, course->y + y);
    desk.Advance(1000);
    desk.Frame();
  }
  // Lists byte 5, the command, of each 0x56 packet in the order sent; other packets are passed
  // over.
  std::vector<uint8_t> Commands() {
    std::vector<uint8_t> out;
    for (const ClientPacket& p : net.sent)
      if (p[0] == 0x56) out.push_back(p[5]);
    return out;
  }
  CMapObj* map = nullptr;
  CCourseGump* course = nullptr;
  LiveRef<CGump> courseLive;   // the course may close itself in a test
};

TEST_F(CourseGumpTest, ClicksAppendAndInsertPinsAndTheCourseIsDrawn) {
  ClickAt(40, 50);
  ClickAt(140, 50);
  ASSERT_EQ(map->pinCount, 2);
  // Exactly on the leg: the new pin goes to the leg's middle, not the click.
  ClickAt(60, 50);
  ASSERT_EQ(map->pinCount, 3);
  // The middle of the leg from 40 to 140 is 90, while the click was at 60.
  EXPECT_EQ(map->PinAt(1)->x, 90);
  // Two appends, command 1, then one insert, command 2. Byte 6 of the insert is the new pin's
  // index, 1, between the two old pins.
  EXPECT_EQ(Commands(), (std::vector<uint8_t>{1, 1, 2}));
  EXPECT_EQ(net.sent.back()[6], 1);
  gumptest::KeepPicture("desktop-course", 640, 480, gumptest::GumpHarness::Shown());
}

TEST_F(CourseGumpTest, FiftyPinsTakeNoMore) {
  // EditPins works on the map directly and sends nothing, so Commands() is still empty before the
  // click. Of the 60 pins asked for, those past kMaxPins are dropped.
  for (int32_t i = 0; i < 60; ++i) map->EditPins(1, 0, int16_t(30 + i), 40);
  EXPECT_EQ(map->pinCount, CCourseGump::kMaxPins);
  // The pins lie along y 40, so this click is 80 pixels from their legs and would be an append,
  // not an insert.
  ClickAt(100, 120);
  EXPECT_EQ(map->pinCount, CCourseGump::kMaxPins);
  EXPECT_TRUE(Commands().empty());
}

TEST_F(CourseGumpTest, APinDraggedOffTheMapIsRemovedAndOneDraggedInsideMoves) {
  map->EditPins(1, 0, 60, 60);
  map->EditPins(1, 0, 120, 60);
  // The pins were added without going through the window, so it is rendered again before the mouse
  // is used on them.
  course->RenderMap();
  desk.Press(course->x + 60, course->y + 60);
  desk.MoveTo(course->x + 80, course->y + 90);
  desk.Release(course->x + 80, course->y + 90);
  EXPECT_EQ(Commands(), (std::vector<uint8_t>{3}));
  EXPECT_EQ(map->PinAt(0)->y, 90);
  desk.Advance(1000);
  // The pin must be taken hold of where the first drag left it. The point (5, 5) counts as off the
  // map, so letting go there sends command 4, a removal, where the first drag sent 3, a move.
  desk.Press(course->x + 80, course->y + 90);
  desk.MoveTo(course->x + 5, course->y + 5);
  desk.Release(course->x + 5, course->y + 5);
  EXPECT_EQ(Commands(), (std::vector<uint8_t>{3, 4}));
  EXPECT_EQ(map->pinCount, 1);
}

// The two buttons, clicked where they are drawn: the edit toggle flips its
// look each time and asks the server to switch; the clear button empties
// the course here and asks the server to empty it there.
TEST_F(CourseGumpTest, TheEditAndClearButtonsAskTheServer) {
  game.inGame = false;   // no menu bar over the edit button
  map->EditPins(1, 0, 60, 60);
  map->EditPins(1, 0, 120, 60);
  course->RenderMap();
  desk.Frame();
  // The rows run in order on one window: the first click turns the edit art off, the second turns
  // it on again, and clearing leaves it on while the two pins go.
  struct Case {
    LiveRef<CButtonGump> CCourseGump::*button;
    uint8_t command;
    int32_t editArtAfter;
    int32_t pinsAfter;
  } cases[] = {
      {&CCourseGump::editButton, CCourseGump::kToggleEdit, CCourseGump::kEditOffArt, 2},
      {&CCourseGump::editButton, CCourseGump::kToggleEdit, CCourseGump::kEditOnArt, 2},
      {&CCourseGump::clearButton, CCourseGump::kClear, CCourseGump::kEditOnArt, 0},
  };
  for (const Case& c : cases) {
    net.sent.clear();
    desk.Advance(1000);
    desk.Frame();
    ASSERT_TRUE(desk.ClickOn((course->*c.button).get())) << int(c.command);
    EXPECT_EQ(Commands(), std::vector<uint8_t>{c.command});
    ASSERT_FALSE(net.sent.empty());
    const ClientPacket& p = net.sent.back();
    // Bytes 1 to 4 carry the map's serial, highest byte first.
    EXPECT_EQ(uint32_t(p[1] << 24 | p[2] << 16 | p[3] << 8 | p[4]), map->serial());
    EXPECT_EQ(course->editButton->gumpArtId, c.editArtAfter);
    EXPECT_EQ(map->pinCount, c.pinsAfter);
  }
}

TEST_F(CourseGumpTest, TheServersEditsHaveTheirIndexesChecked) {
  struct Case {
    int32_t action, pin, count;
  };
  // The rows build on each other. An insert at 5 with one pin is refused, but at 1, just past the
  // last, it is taken. Moving pin 2 of two and removing pin 9 leave the count alone, as does the
  // unknown action 9. Action 5 empties the course.
  const Case cases[] = {{1, 0, 1}, {2, 5, 1}, {2, 1, 2}, {3, 2, 2}, {4, 9, 2}, {4, 0, 1}, {9, 0, 1}, {5, 0, 0}};
  for (const Case& c : cases) {
    course->ApplyEdit(c.action, c.pin, 50, 60);
    EXPECT_EQ(map->pinCount, c.count) << c.action << " " << c.pin;
  }
  course->SetEditable(false);
  EXPECT_FALSE(course->editable);
  EXPECT_EQ(course->clearButton->visible, 0);
}

TEST_F(DesktopWindowsTest, TheStripsMoveTheGameAreaAndKeepItInsideTheWindow) {
  g_Config.allowWindowResize = 1;
  // The 800 by 600 window is the limit the clamped offsets are measured against below.
  g_Screen.gameAreaWidth = 800;
  g_Screen.gameAreaHeight = 600;
  GameAreaEdgeGump::CreateAll();
  GameAreaEdgeGump* left = GameAreaEdgeGump::strips[GameAreaEdgeGump::kLeft].get();
  ASSERT_NE(left, nullptr);
  left->OnLButtonDown(2, 10);
  // Only the distance from the press counts: from (2, 10) the mouse goes 50 right and 30 down, and
  // the view offset follows by the same amounts.
  left->OnMouseMove(2 + 50, 10 + 30);
  EXPECT_EQ(g_Screen.viewOffsetX, 50);
  EXPECT_EQ(g_Screen.viewOffsetY, 30);
  // Far beyond the window: clamped to its edge.
  left->OnMouseMove(2000, 2000);
  EXPECT_EQ(g_Screen.viewOffsetX, 800 - GetGameWindowWidth());
  EXPECT_EQ(g_Screen.viewOffsetY, 600 - GetGameWindowHeight());
  // A right press stops the drag.
  left->OnRButtonDown(0, 0);
  // If the drag were still on, this move would pull the offset back from the right edge; the
  // unchanged value shows it has ended.
  left->OnMouseMove(-500, -500);
  EXPECT_EQ(g_Screen.viewOffsetX, 800 - GetGameWindowWidth());
  EXPECT_TRUE(left->IsGameAreaEdge());
  GameAreaEdgeGump* top = GameAreaEdgeGump::strips[GameAreaEdgeGump::kTop].get();
  // The top strip also covers the corners, so it is wider than the game window by one side strip
  // at each end.
  EXPECT_EQ(top->width, GetGameWindowWidth() + 2 * left->width);
}

}  // namespace
