// The placement preview in the running client: started by the start-up,
// following the pointer frame by frame over the kit's land, leaving nothing
// in the world between frames, and deleted after the loop.
#include "app/EntryTestSupport.h"
#include "gumps/Gump.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "render/DrawItem.h"
#include "render/DrawView.h"
#include "tools/datakit/RecordWriter.h"
#include "world/MapManager.h"
#include "world/Mobile.h"
#include "world/MultiPreview.h"
#include "world/WorldLists.h"
#include "world/WorldServices.h"
#include "support/FrameDriver.h"

namespace {

class PreviewRun : public test::EntryTest {};

// The world-view gump over the whole game area, as the world view's own
// window stands once the game is entered: the redraw asks the window under
// the pointer whether it is the world view.
class WorldViewStandIn : public CGump {
 public:
  WorldViewStandIn() : CGump(0, 0, nullptr, nullptr, 1, 640, 480) {}
  bool IsMapGump() override { return true; }
  bool IsPixelHit() override { return false; }
};

CDrawItem* LandAt(int32_t x, int32_t y) {
  for (CDrawItem* r = DrawMapThingie::table[y & 63][x & 63]; r; r = r->nextDraw)
    if (r->IsLand() && r->x == x && r->y == y) return r;
  return nullptr;
}

// Moves the pointer onto the middle of a land tile; false when the tile is
// not on screen.
bool PointAt(int32_t x, int32_t y) {
  CDrawItem* land = LandAt(x, y);
  if (!land) return false;
  const int px = (land->left + land->right) / 2 - DrawView::offsetX;
  const int py = (land->top + land->bottom) / 2 - DrawView::offsetY;
  if (px < 0 || py < 0 || px >= 640 || py >= 480) return false;
  plat::SetMousePosition(px, py);
  return true;
}

void Close() {
  plat::Event e;
  e.type = plat::EventType::Close;
  plat::InjectEvent(e);
}

TEST_F(PreviewRun, ThePreviewFollowsThePointerAndLeavesNothingBetweenFrames) {
  struct Tile {
    int32_t x, y;
  } aims[] = {{14, 12}, {10, 13}, {12, 9}};
  size_t reached = 0;
  int frames = 0;
  bool leftOver = false, aimed = true;
  test::DriveFrames([&] {
    if (!g_MultiPreview || g_MainWindow.closing) return;
    // The pointer is polled when a frame is presented, by the software
    // cursor, which is not in this program yet: polled here in its place.
    int px = 0, py = 0;
    plat::GetMousePosition(&px, &py);
    MouseManager::SetPosition(px, py);
    MouseManager::Update();
    if (++frames == 1) {
      // The player stands in the kit's town with the view around it; the
      // server's multi target asks for the house's preview.
      ASSERT_TRUE(WorldServicesSlot::Get().CreatePlayerObject(0x00000042u));
      WorldLists::player->PlaceAt(12, 12, 0);
      MapManager::SetCenter(12, 12, 0, 0);
      CDrawItem* centre = LandAt(12, 12);
      ASSERT_NE(centre, nullptr);
      DrawView::offsetX = (centre->left + centre->right) / 2 - 320;
      DrawView::offsetY = (centre->top + centre->bottom) / 2 - 240;
      CGumpManager::AddGump(new WorldViewStandIn, nullptr);
      ASSERT_TRUE(g_MultiPreview->LoadFromMulti(datakit::kKitHouseMulti, 0, 0, 0));
      aimed = PointAt(aims[0].x, aims[0].y);
      return;
    }
    // The redraw took its preview objects out again.
    if (CMultiPreviewObj::previewHead) leftOver = true;
    if (g_MultiPreview->lastX == aims[reached].x && g_MultiPreview->lastY == aims[reached].y) {
      if (++reached == std::size(aims)) return Close();
      aimed = aimed && PointAt(aims[reached].x, aims[reached].y);
    }
    if (frames > 100 || !aimed) Close();
  });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  EXPECT_TRUE(aimed);
  EXPECT_EQ(reached, std::size(aims));
  EXPECT_FALSE(leftOver);
  // The preview goes with the window-bound objects, after the loop.
  EXPECT_EQ(g_MultiPreview, nullptr);
  delete WorldLists::player;
}

}  // namespace
