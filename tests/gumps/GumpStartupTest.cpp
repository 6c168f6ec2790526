// The windows in the program a user runs: the start-up installs the gump
// manager where the window procedure, the frame and the renderer reach it,
// and a message box opened during the loop is drawn over the frame.
#include <gtest/gtest.h>

#include <string>

#include "app/EntryTestSupport.h"
#include "gumps/GumpManager.h"
#include "gumps/GumpServices.h"
#include "gumps/MouseManager.h"
#include "gumps/SimpleGumps.h"
#include "login/MainMenuGump.h"
#include "render/GraphicManager.h"
#include "tools/datakit/ArtWriter.h"
#include "tools/datakit/GumpArtWriter.h"
#include "windows/MapGump.h"
#include "world/WorldObject.h"
#include "support/LogoMovieStandIn.h"
#include "support/FrameDriver.h"
#include "app/MemoryManager.h"

namespace {

TEST(GumpStartup, TheStartUpInstallsTheManagerAndFramesDrawItsWindows) {
  const int status = test::RunInChild([] {
    test::ResetEntryState();
    static int frames;
    static CWaitingGump* box;
    static bool servicesInPlace;
    frames = 0;
    box = nullptr;
    // No start-up movies: their windows would still stand over the main menu
    // in the third frame.
    static test::LogoMovieStandIn noMovies;
    test::DriveFrames([] {
      ++frames;
      if (frames == 1) {
        servicesInPlace =
            CGumpManager::started() && WindowListServicesSlot::Installed() && MouseServicesSlot::Installed();
        box = CGumpManager::OpenMessageBox("Verifying Account...", nullptr, false, false, false);
      }
      if (frames == 3) {
        plat::Event e;
        e.type = plat::EventType::Close;
        plat::InjectEvent(e);
      }
    });
    if (WinMain(nullptr, nullptr, "", 1) != 0) return 2;
    if (!servicesInPlace) return 3;
    // The pointer arts were read beside the player file: the normal pointer's
    // hotspot is where the kit marked it.
    int32_t hotX = 0, hotY = 0;
    datakit::KitCursorHotspot(0x605D, &hotX, &hotY);
    const MouseManager::CursorKind& normal = MouseManager::Kind(MouseManager::kCursorNormal);
    if (!normal.loaded || normal.hotX != hotX || normal.hotY != hotY) return 11;
    // A container that goes closes its window.
    auto* chest = new CContainerObj(0x40000009, 0xE75, 0, false);
    auto* window = new CGump;
    CGumpManager::AddGump(window, nullptr);
    const LiveRef<CGump> windowLive = window;
    window->object = chest;
    chest->containerGump = window;
    chest->Release();
    if (windowLive.get()) return 10;
    // The box is still up in the last frame shown: its frame border at the
    // top edge, next to its transparent corner.
    const ScreenRect r = box->ScreenRectangle();
    const plat::Frame& f = plat::LastFrame();
    if (f.width != 640) return 4;
    if (f.pixels[size_t(r.top) * 640 + size_t(r.left + 1)] != datakit::KitGumpBorderColour(2600)) return 5;
    // The window procedure's keys reach the focused box: Enter closes it.
    if (!WindowListServicesSlot::Installed() || !WindowList().HasFocusedGump()) return 6;
    OnChar(u'\r');
    // Only the start-up's windows stay: the main menu, and behind it the
    // world view, hidden before the world.
    CMapGump* view = GraphicManager::pMapGump;
    if (CGumpManager::head != GetMainMenu() || !GetMainMenu() || GetMainMenu()->next != view) return 7;
    if (!view || view->visible || view->next || std::string(view->className) != "map gump") return 12;
    // The application's pointer requests reach the mouse.
    GumpServicesSlot::Get().SetCursorType(19);
    // Before the world every request shows the normal pointer.
    if (MouseManager::CursorType() != MouseManager::kCursorNormal) return 8;
    plat::RunExitList();
    if (CGumpManager::started() || WindowListServicesSlot::Installed() || MouseServicesSlot::Installed()) return 9;
    return 0;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
