// The mouse manager through the headless desk: the walking octants and the
// near ellipse, the pointer kinds of war and peace, the busy and pre-world
// pointers, the pointer pictures the platform is handed (hotspots from the
// kit's green marks, the war tint, the grey set), and the popup help asked
// once after a second of hovering on the virtual clock.
#include <gtest/gtest.h>

#include "app/EntryLinks.h"
#include "app/Facet.h"
#include "app/KOCfg.h"
#include "app/Presentation.h"
#include "gumps/GumpTestSupport.h"
#include "gumps/MouseManager.h"
#include "net/NetServices.h"
#include "platform/platform.h"
#include "render/GraphicManager.h"
#include "tools/datakit/ArtWriter.h"

namespace gumptest {
namespace {

class MouseTest : public HarnessTest {
 protected:
  void SetUp() override {
    HarnessTest::SetUp();
    MouseManager::SetSoftwareCursor(true);
    MouseManager::LoadCursors();
    g_ManagerHooks.inGame = [] { return true; };
    g_ManagerHooks.playerInWarMode = [this] { return war; };
  }
  void TearDown() override {
    MouseManager::objectAtPoint = nullptr;
    g_CurrentFacetId = 0;
    g_Config.combatHueColor = 0;
    HarnessTest::TearDown();
  }
  bool war = true;
};

struct PointCase {
  int32_t x, y;
  int32_t direction;
  bool near;
};

TEST_F(MouseTest, TheDirectionAndTheNearEllipseFollowThePointer) {
  // The game area is 640 x 480 at (0, 0): its centre is (320, 240).
  const PointCase cases[] = {
      {520, 240, 2, true},    // 9 * 200^2 = 360000
      {534, 240, 2, false},   // 9 * 214^2 > 409600
      {320, 190, 0, true},  {320, 290, 4, true},  {270, 240, 6, true},
      {420, 100, 1, true},  {420, 380, 3, true},  {220, 380, 5, true},
      {220, 100, 7, true},  {320, 239, 0, true},  {320, 80, 0, true},
      {320, 79, 0, false},    // 16 * 161^2 > 409600
      {320, 479, 4, false},   // 16 * 239^2 > 409600
  };
  for (const PointCase& c : cases) {
    MouseManager::SetPosition(c.x, c.y);
    EXPECT_EQ(MouseManager::GetWalkDirection(false), c.direction) << c.x << "," << c.y;
    EXPECT_EQ(MouseManager::IsPointerNearCentre(), c.near) << c.x << "," << c.y;
    // The war kinds: far arrows 0-7, near arrows 8-15.
    EXPECT_EQ(MouseManager::DisplayedKind(), c.near ? c.direction + 8 : c.direction) << c.x << "," << c.y;
  }
  // Outside the game area there is no direction unless asked for anywhere.
  g_Screen.viewOffsetX = 100;
  MouseManager::SetPosition(50, 240);
  EXPECT_EQ(MouseManager::GetWalkDirection(false), -1);
  EXPECT_EQ(MouseManager::GetWalkDirection(true), 6);
  EXPECT_EQ(MouseManager::DisplayedKind(), MouseManager::kCursorNormal);
  war = false;
  MouseManager::SetPosition(51, 240);
  EXPECT_EQ(MouseManager::DisplayedKind(), MouseManager::kCursorNormal + MouseManager::kPeaceOffset);
  g_Screen.viewOffsetX = 0;
  MouseManager::SetPosition(534, 240);
  EXPECT_EQ(MouseManager::DisplayedKind(), 2 + MouseManager::kPeaceOffset);
}

TEST_F(MouseTest, TheBusyPointerHoldsUntilTheCountIsBackToZeroAndTheWorldWaitsWithTheNormalOne) {
  MouseManager::BeginBusy();
  MouseManager::BeginBusy();
  MouseManager::SetCursorType(19);
  EXPECT_EQ(MouseManager::CursorType(), MouseManager::kCursorBusy);
  MouseManager::EndBusy();
  MouseManager::SetCursorType(19);
  EXPECT_EQ(MouseManager::CursorType(), MouseManager::kCursorBusy);
  MouseManager::SetPosition(10, 10);
  EXPECT_EQ(MouseManager::DisplayedKind(), MouseManager::kCursorBusy);
  MouseManager::EndBusy();
  MouseManager::SetCursorType(19);
  EXPECT_EQ(MouseManager::CursorType(), 19);
  // Asking for the busy pointer itself counts once.
  MouseManager::SetCursorType(MouseManager::kCursorBusy);
  EXPECT_EQ(MouseManager::BusyCount(), 1);
  MouseManager::EndBusy();
  // Before the world every request gives the normal pointer.
  g_ManagerHooks.inGame = nullptr;
  for (const int32_t type : {0, 16, 19, 21}) {
    MouseManager::SetCursorType(type);
    EXPECT_EQ(MouseManager::CursorType(), MouseManager::kCursorNormal);
  }
}

TEST_F(MouseTest, HotspotsComeFromTheGreenMarksAndThePlatformShowsThePointer) {
  for (int32_t k = 0; k < MouseManager::kKindCount; ++k) {
    const MouseManager::CursorKind& kind = MouseManager::Kind(k);
    ASSERT_TRUE(kind.loaded) << k;
    int32_t hx = 0, hy = 0;
    datakit::KitCursorHotspot(kind.lastArt, &hx, &hy);
    EXPECT_EQ(kind.hotX, hx) << k;
    EXPECT_EQ(kind.hotY, hy) << k;
  }
  EXPECT_EQ(MouseManager::Kind(22).hotX, 0);   // an art without green
  MouseManager::SetCursorType(MouseManager::kCursorNormal);
  MouseManager::SetPosition(100, 120);
  const MouseManager::CursorKind& normal = MouseManager::Kind(MouseManager::kCursorNormal);
  int32_t x = 0, y = 0;
  MouseManager::GetHotspotPosition(&x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 120);
  const plat::CursorImage& shown = plat::ColourCursor();
  const datakit::KitPicture art = datakit::KitCursorPicture(normal.firstArt);
  EXPECT_EQ(shown.width, art.width & ~1);
  EXPECT_EQ(shown.height, art.height);
  EXPECT_EQ(shown.hotX, normal.hotX);
  EXPECT_EQ(shown.hotY, normal.hotY);
  EXPECT_EQ(shown.pixels[size_t(3 * shown.width + 2)], art.at(2, 3));
  // The same kind again hands nothing new to the platform.
  const uint32_t changes = shown.changes;
  MouseManager::SetPosition(101, 120);
  EXPECT_EQ(plat::ColourCursor().changes, changes);
}

TEST_F(MouseTest, WarPointersTakeTheCombatTintAndPeaceOnOtherFacetsIsGrey) {
  const uint16_t tint = uint16_t(31 << 10 | 16 << 5 | 8);
  g_Config.combatHueColor = tint;
  MouseManager::LoadCursors();
  int32_t w = 0, h = 0;
  const int32_t warArt = MouseManager::Kind(2).firstArt, peaceArt = MouseManager::Kind(25).firstArt;
  const datakit::KitPicture war2 = datakit::KitCursorPicture(warArt);
  const std::vector<uint16_t>& tinted = MouseManager::CursorBitmap(warArt, false, &w, &h);
  const uint16_t source = war2.at(0, 5);
  const uint32_t r = (source >> 10) & 31;
  EXPECT_EQ(tinted[size_t(5 * w)], uint16_t((r * 31 / 32) << 10 | (r * 16 / 32) << 5 | (r * 8 / 32)));
  const datakit::KitPicture peace = datakit::KitCursorPicture(peaceArt);
  EXPECT_EQ(MouseManager::CursorBitmap(peaceArt, false, &w, &h)[size_t(5 * w)], peace.at(0, 5));

  // Peace on facet 1: the grey set goes to the platform.
  war = false;
  g_CurrentFacetId = 1;
  MouseManager::SetPosition(534, 240);
  ASSERT_EQ(MouseManager::DisplayedKind(), 25);
  const uint16_t p = peace.at(0, 5);
  ASSERT_NE(GraphicManager::GreyTable[p], p);
  EXPECT_EQ(plat::ColourCursor().pixels[size_t(5 * plat::ColourCursor().width)], GraphicManager::GreyTable[p]);
  // Back on facet 0 the same kind shows its normal picture again.
  g_CurrentFacetId = 0;
  MouseManager::SetPosition(535, 240);
  EXPECT_EQ(plat::ColourCursor().pixels[size_t(5 * plat::ColourCursor().width)], p);
}

TEST_F(MouseTest, HelpIsAskedOnceAfterASecondOfHovering) {
  CapturingNet net;
  NetServicesSlot::Set(&net);
  g_Config.popupHelpEnabled = 1;
  g_Config.popupHelpPreDelay = 1000;
  g_Config.popupHelpPersistant = 1;
  MouseManager::objectAtPoint = [](int32_t x, int32_t) -> uint32_t { return x < 300 ? 0x40000005u : 0u; };
  desk.MoveTo(200, 200);
  for (int32_t step = 0; step < 9; ++step) {
    desk.Advance(100);
    desk.Frame();
  }
  EXPECT_TRUE(net.sent.empty());
  for (int32_t step = 0; step < 30; ++step) {
    desk.Advance(100);
    desk.Frame();
  }
  ASSERT_EQ(net.sent.size(), 1u);
  const ClientPacket& b6 = net.sent[0];
  ASSERT_EQ(b6.size(), 9u);
  EXPECT_EQ(b6[0], MouseManager::kHelpRequestId);
  EXPECT_EQ((ClientPacket{b6.begin() + 1, b6.begin() + 5}), (ClientPacket{0x40, 0x00, 0x00, 0x05}));
  // A moving pointer asks nothing.
  MouseManager::objectAtPoint = [](int32_t, int32_t) -> uint32_t { return 0x40000006u; };
  for (int32_t step = 0; step < 30; ++step) {
    desk.Advance(100);
    desk.MoveTo(100 + step, 200);
  }
  EXPECT_EQ(net.sent.size(), 1u);
  NetServicesSlot::Set(nullptr);
}

}  // namespace
}  // namespace gumptest
