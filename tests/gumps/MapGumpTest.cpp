// The world view as a window: one instance, made hidden at its place behind
// the start-up's windows, shown and hidden by the login road, taking the
// right button over the game area only, passed over by the bulk closing of
// the world's windows, and forgotten when deleted.
#include <gtest/gtest.h>

#include <string>

#include "app/App.h"
#include "app/EntryLinks.h"
#include "app/KOReport.h"
#include "app/Presentation.h"
#include "gumps/GumpManager.h"
#include "gumps/GumpServices.h"
#include "gumps/GumpTestSupport.h"
#include "gumps/MouseManager.h"
#include "login/GumpLoginRoad.h"
#include "render/GraphicManager.h"
#include "windows/MapGump.h"
#include "support/InGameAnswer.h"

namespace gumptest {
namespace {

using MapGumpTest = HarnessTest;

TEST_F(MapGumpTest, OneHiddenWorldViewThatTheRoadShowsAndBulkClosingPassesOver) {
  GumpServices& services = GumpServicesSlot::Get();
  services.CreateWorldViewGump();
  EXPECT_STREQ(KOReport::lastText(), "CMapGump::CMapGump(): begin.\n");
  CMapGump* view = GraphicManager::pMapGump;
  const LiveRef<CGump> viewLive = view;
  ASSERT_NE(view, nullptr);
  services.CreateWorldViewGump();
  EXPECT_EQ(GraphicManager::pMapGump, view) << "exactly one";
  EXPECT_EQ(CGumpManager::head, view);
  EXPECT_EQ(view->next, nullptr);
  EXPECT_STREQ(view->className, "map gump");
  EXPECT_EQ(view->x, 0);
  EXPECT_EQ(view->y, 0);
  EXPECT_EQ(view->width, 0);
  EXPECT_EQ(view->gumpArtId, -1);
  ASSERT_EQ(view->frameCount, 1);
  EXPECT_EQ(view->FrameBitmap(0), nullptr);
  EXPECT_FALSE(view->visible) << "hidden before the world";

  // The hit test covers the game area and nothing beyond it.
  struct Point {
    int32_t x, y;
    bool inside;
  } points[] = {{0, 0, true}, {639, 479, true}, {640, 0, false}, {0, 480, false}, {-1, 5, false}, {5, -1, false}};
  for (const Point& p : points) EXPECT_EQ(view->HitTest(p.x, p.y), p.inside) << p.x << "," << p.y;

  // Hidden, it takes no right press; shown by world entry, it does.
  EXPECT_EQ(CGumpManager::GetRightButtonTarget(100, 100), nullptr);
  GumpLoginRoad road;
  road.ShowWorldView();
  EXPECT_TRUE(view->visible);
  EXPECT_EQ(CGumpManager::GetRightButtonTarget(100, 100), view);

  // In the world the pointer over it shows the walking arrows, or the
  // target cursor while a target is asked for.
  test::InGameAnswer game;
  game.Install();
  desk.MoveTo(100, 100);
  EXPECT_EQ(MouseManager::CursorType(), CMapGump::kCursorWalk);
  g_App.targeting = true;
  g_App.targetCallback = [](CDrawItem*) {};
  desk.MoveTo(101, 100);
  EXPECT_EQ(MouseManager::CursorType(), CMapGump::kCursorTarget);
  g_App.targeting = false;
  g_App.targetCallback = nullptr;

  CGumpManager::CloseWorldGumps();
  EXPECT_NE(viewLive.get(), nullptr);
  EXPECT_EQ(GraphicManager::pMapGump, view);

  // A press held while the player logs out walks on no more.
  desk.MoveTo(100, 100);
  desk.Press(100, 100, true);
  EXPECT_TRUE(view->rightHeld);
  road.HideWorldView();
  EXPECT_FALSE(view->visible);
  EXPECT_FALSE(view->rightHeld);
  EXPECT_FALSE(view->rightWalkPending);
  EXPECT_EQ(MouseManager::GetCapture(), nullptr);

  delete view;
  EXPECT_STREQ(KOReport::lastText(), "CMapGump::~CMapGump()\n");
  EXPECT_EQ(GraphicManager::pMapGump, nullptr);
}

}  // namespace
}  // namespace gumptest
