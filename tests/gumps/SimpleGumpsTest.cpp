// The message box, the sign and the picture window: a box over the kit's
// world shown once and the world put back exactly (also across the ring's
// wrap point), sizes and buttons, the busy pointer, the owner, the focus,
// Enter, dragging, and clicks that pass through a picture.
#include <gtest/gtest.h>

#include "app/EntryLinks.h"
#include "app/Presentation.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpTestSupport.h"
#include "gumps/MouseManager.h"
#include "gumps/SimpleGumps.h"
#include "platform/platform.h"
#include "render/Spans.h"
#include "tools/datakit/GumpArtWriter.h"
#include "tools/datakit/WorldPicture.h"
#include "support/InGameAnswer.h"
#include "app/MemoryManager.h"

namespace gumptest {
namespace {

using SimpleTest = HarnessTest;

constexpr int32_t kW = 640, kH = 480;

size_t Count(const std::vector<uint16_t>& pixels, const ScreenRect& r, uint16_t colour) {
  size_t n = 0;
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x) n += pixels[size_t(y) * kW + size_t(x)] == colour;
  return n;
}

size_t Differences(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b, const ScreenRect& inside,
                   bool within) {
  size_t n = 0;
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      const bool in = x >= inside.left && x < inside.right && y >= inside.top && y < inside.bottom;
      if (in == within) n += a[size_t(y) * kW + size_t(x)] != b[size_t(y) * kW + size_t(x)];
    }
  return n;
}

TEST_F(SimpleTest, AMessageBoxOverTheWorldIsShownOnceAndTheWorldComesBackExactly) {
  const std::vector<uint16_t> world = datakit::DrawWorldPicture(datakit::kWorldScenes[0], kW, kH).pixels;
  // Straight, then turned so that the wrap point lies inside the box.
  for (const int32_t ringStart : {0, kW * kH - (240 * kW + 320)}) {
    // The pointer away from where the button will be: a hovered button shows
    // its hover art.
    desk.MoveTo(0, 0);
    GumpHarness::LoadBackBuffer(world, ringStart);
    CWaitingGump* box = CGumpManager::OpenMessageBox(
        "The client could not attach to the game server. It must have been taken down, please wait a few "
        "minutes and try again.",
        nullptr, true, false, true);
    const LiveRef<CGump> boxLive = box;
    const ScreenRect r = box->ScreenRectangle();
    const uint32_t before = desk.Presents();
    desk.Frame();
    EXPECT_EQ(desk.Presents(), before + 1);
    const std::vector<uint16_t> shown = GumpHarness::Shown();
    if (ringStart == 0) KeepPicture("message-box-over-town", kW, kH, shown);
    // The frame's corner pixel is transparent: the world shows through;
    // next to it the frame's border, inside its body and the button.
    EXPECT_EQ(desk.Probe(r.left, r.top), world[size_t(r.top) * kW + size_t(r.left)]);
    EXPECT_EQ(desk.Probe(r.left + 1, r.top), datakit::KitGumpBorderColour(2600));
    EXPECT_GT(Count(shown, r, datakit::KitGumpColour(2604)), 20u);
    EXPECT_GT(Count(shown, r, datakit::KitGumpColour(3504)), 100u);   // the inner panel
    EXPECT_GT(Count(shown, r, datakit::KitGumpColour(1153)), 100u);   // the OK button
    EXPECT_GT(Differences(shown, world, r, true), size_t(r.right - r.left) * size_t(r.bottom - r.top) / 2);
    EXPECT_EQ(Differences(shown, world, r, false), 0u);
    // Once shown, the back buffer holds the world alone again.
    EXPECT_EQ(GumpHarness::BackBufferPicture(), world);

    desk.Click(r.left + (r.right - r.left) / 2, r.bottom - 22 - 11);   // the button's middle
    EXPECT_EQ(boxLive.get(), nullptr);
    desk.Frame();
    EXPECT_EQ(GumpHarness::Shown(), world);
    EXPECT_EQ(desk.Presents(), before + 2);
  }
}

struct BoxCase {
  bool large, busy;
  int32_t width, height;
  int32_t upArt;
};

TEST_F(SimpleTest, BoxesAreSizedByKindCentredAndCarryTheirButton) {
  const BoxCase cases[] = {
      {false, false, 88 + 115, 88 + 33, 1153},
      {true, false, 88 + 268, 88 + 124, 1153},
      {false, true, 88 + 115, 88 + 33, 1150},
      {true, true, 88 + 268, 88 + 124, 1150},
  };
  for (const BoxCase& c : cases) {
    auto* box = new CWaitingGump(-1, -1, "Connecting...", nullptr, c.busy, c.large, false, false);
    CGumpManager::AddGump(box, nullptr);
    EXPECT_EQ(box->width, c.width);
    EXPECT_EQ(box->height, c.height);
    EXPECT_EQ(box->x, 320 - c.width / 2);
    EXPECT_EQ(box->y, 240 - c.height / 2);
    auto* button = static_cast<CButtonGump*>(box->firstChild);
    ASSERT_TRUE(button && button->IsButton());
    EXPECT_EQ(button->gumpArtId, c.upArt);
    EXPECT_EQ(button->x, (c.width - 60) / 2);
    EXPECT_EQ(button->y, c.height - 44);
    // Only a large box with the busy request holds the busy pointer.
    const bool busy = c.large && c.busy;
    EXPECT_EQ(MouseManager::BusyCount(), busy ? 1 : 0);
    EXPECT_EQ(MouseManager::ShownCursor(), busy ? MouseManager::kCursorBusy : MouseManager::kCursorNormal);
    delete box;
    EXPECT_EQ(MouseManager::BusyCount(), 0);
    EXPECT_EQ(MouseManager::ShownCursor(), MouseManager::kCursorNormal);
  }
  // In the world the box is centred in the game area, which is offset.
  test::InGameAnswer game;
  game.Install();
  g_Screen.viewOffsetX = 30;
  g_Screen.viewOffsetY = 20;
  auto* box = new CWaitingGump(-1, -1, "x", nullptr, false, false, false, false);
  EXPECT_EQ(box->ScreenRectangle().left, 30 + 320 - box->width / 2);
  EXPECT_EQ(box->ScreenRectangle().top, 20 + 240 - box->height / 2);
  delete box;
  g_Screen.viewOffsetX = g_Screen.viewOffsetY = 0;
}

TEST_F(SimpleTest, TheBoxKeepsItsTextWithinItsBounds) {
  // A reason text from the server may be far longer than the box.
  const std::string longText(2000, 'a');
  auto* box = new CWaitingGump(-1, -1, longText.c_str(), nullptr, false, true, false, false);
  EXPECT_EQ(box->text.size(), CWaitingGump::kTextLimit);
  delete box;
  const std::u16string longWide(300, u'b');
  box = new CWaitingGump(-1, -1, longWide.c_str(), nullptr, false, true, false, false);
  EXPECT_EQ(box->wideText.size(), CWaitingGump::kWideTextLimit);
  EXPECT_EQ(box->composeCount, 1);
  desk.Frame();
  desk.Frame();
  EXPECT_EQ(box->composeCount, 1);   // drawing does not compose it again
  delete box;
}

TEST_F(SimpleTest, TheButtonShowsTheOwnerAgainAndTheFocusGoesBack) {
  auto* owner = Add<PlainGump>(nullptr, "owner", 0, 0, 200, 100, 1, &log);
  auto* field = Add<KindGump>(owner, std::vector<std::string>{"IsInputControl"}, 0, 0, 10, 10, 1, &log);
  CGumpManager::SetFocus(field);
  owner->visible = 0;   // the caller hides it while the box is up
  CWaitingGump* box = CGumpManager::OpenMessageBox("Wrong password.", owner, false, false, false);
  const LiveRef<CGump> boxLive = box;
  EXPECT_EQ(CGumpManager::focus, box);
  EXPECT_NE(desk.Dump().find("waiting gump [219,180,422,301] visible=1 art=2600 focus modal text=\"Wrong password.\""),
            std::string::npos)
      << desk.Dump();
  const ScreenRect b = box->firstChild->ScreenRectangle();
  desk.Click((b.left + b.right) / 2, (b.top + b.bottom) / 2);
  EXPECT_EQ(boxLive.get(), nullptr);
  EXPECT_EQ(owner->visible, 1);
  EXPECT_EQ(CGumpManager::focus, field);
  EXPECT_EQ(CGumpManager::modal, nullptr);
}

TEST_F(SimpleTest, EnterInTheBoxActsAsItsButton) {
  CWaitingGump* box = CGumpManager::OpenMessageBox("Connecting...", nullptr, false, false, false);
  const LiveRef<CGump> boxLive = box;
  CGumpManager::loginWaitingGump = box;
  desk.Key(plat::kKeyEnter);
  EXPECT_EQ(boxLive.get(), nullptr);
  EXPECT_EQ(CGumpManager::loginWaitingGump, nullptr);
  EXPECT_EQ(CGumpManager::focus, nullptr);
  // With the disconnect flag the button leads back to the main menu.
  static int logouts;
  logouts = 0;
  g_LogoutToMainMenu = [] { ++logouts; };
  box = CGumpManager::OpenMessageBox("Lost", nullptr, false, true, false);
  desk.Key(plat::kKeyEnter);
  EXPECT_EQ(logouts, 1);
  g_LogoutToMainMenu = nullptr;
  delete box;
}

TEST_F(SimpleTest, ASmallBoxCanBeDraggedALargeOneStays) {
  for (const bool large : {false, true}) {
    auto* box = new CWaitingGump(-1, -1, "drag me", nullptr, false, large, false, false);
    CGumpManager::AddGump(box, nullptr);
    const int32_t x0 = box->x, y0 = box->y;
    const ScreenRect r = box->ScreenRectangle();
    desk.Press(r.left + 8, r.top + 8);
    desk.MoveTo(r.left + 38, r.top + 28);
    desk.Release(r.left + 38, r.top + 28);
    EXPECT_EQ(box->x, large ? x0 : x0 + 30);
    EXPECT_EQ(box->y, large ? y0 : y0 + 20);
    EXPECT_EQ(MouseManager::GetCapture(), nullptr);
    delete box;
  }
}

TEST_F(SimpleTest, APictureWindowIsDrawnButClicksPassThroughIt) {
  Add<PlainGump>(nullptr, "back", 0, 0, 200, 200, 1, &log);
  std::vector<uint16_t> pixels(20 * 10, 0x0123);
  pixels[0] = 0;
  auto* dumb = Add<CDumbGump>(nullptr, 10, 10, 0, 20, 10, 0, pixels.data(), -1);
  EXPECT_FALSE(dumb->IsClosable());
  desk.Click(15, 15);
  EXPECT_EQ(log, (std::vector<std::string>{"back:down 15,15", "back:up 15,15"}));
  desk.Frame();
  EXPECT_EQ(desk.Probe(11, 10), 0x0123);
  EXPECT_EQ(desk.Probe(10, 10), 1);   // its transparent pixel
  // Drawn from gump art: the art's pixels, plainly copied.
  auto* art = Add<CDumbGump>(nullptr, 100, 100, 0, 60, 22, 0, nullptr, 1153);
  desk.Frame();
  EXPECT_EQ(desk.Probe(101, 100), 1);   // the art's cut corner
  EXPECT_EQ(desk.Probe(103, 100), datakit::KitGumpBorderColour(1153));
  EXPECT_EQ(desk.Probe(110, 110), datakit::KitGumpColour(1153));
  EXPECT_EQ(art->gumpArtId, 0);
}

TEST_F(SimpleTest, APictureWindowCanShowAStaticArtOrBlendItsFrame) {
  std::vector<uint16_t> pixels(8 * 8, 0x7C00);
  auto* glass = Add<CDumbGump>(nullptr, 10, 10, 0, 8, 8, 0, pixels.data(), -1);
  glass->translucent = true;
  auto* statue = Add<CDumbGump>(nullptr, 100, 100, 0, 44, 60, 0x4000 + 5, nullptr, -1);
  statue->staticArtMode = true;
  desk.Frame();
  EXPECT_EQ(desk.Probe(12, 12), Translucent75(0, 0x7C00));
  size_t drawn = 0;
  for (int32_t y = 100; y < 160; ++y)
    for (int32_t x = 100; x < 144; ++x) drawn += desk.Probe(x, y) != 0;
  EXPECT_GT(drawn, 50u);
  // Once shown, the world (here black) is back in the buffer.
  for (uint16_t p : GumpHarness::BackBufferPicture()) ASSERT_EQ(p, 0);
}

TEST_F(SimpleTest, ASignShowsItsTextTakesItsPixelsAndClosesOnARightClick) {
  auto* plain = new CSignGump(50, 50, 2620, 0, "", nullptr);
  auto* sign = Add<CSignGump>(nullptr, 50, 50, 2620, 0, "Welcome to the ford", nullptr);
  const LiveRef<CGump> signLive = sign;
  EXPECT_TRUE(sign->IsSign());
  EXPECT_EQ(sign->width, plain->width);
  EXPECT_NE(sign->FrameBitmap(0)->pixels, plain->FrameBitmap(0)->pixels);   // the text is written in
  delete plain;
  EXPECT_FALSE(sign->HitTest(0, 0));   // the art's cut corner
  EXPECT_TRUE(sign->HitTest(5, 5));
  desk.Press(55, 55);
  desk.MoveTo(65, 60);
  desk.Release(65, 60);
  EXPECT_EQ(sign->x, 60);
  EXPECT_EQ(sign->y, 55);
  desk.Click(66, 61, true);
  EXPECT_EQ(signLive.get(), nullptr);
  EXPECT_EQ(MouseManager::GetCapture(), nullptr);
}

}  // namespace
}  // namespace gumptest
