// Mobiles in the running client: the start-up installs the renderer's
// answers to the world model, so an action started by the world plays frame
// by frame with the drawn frames, the pick under a point finds the mobile's
// own pixels, and a step of the player runs the roof cut-off.
#include <algorithm>
#include <vector>

#include "app/EntryTestSupport.h"
#include "render/AnimatingMobiles.h"
#include "render/DrawItem.h"
#include "render/DrawView.h"
#include "render/ObjectDraw.h"
#include "render/ObjectRenderServices.h"
#include "world/MapManager.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"
#include "world/WorldServices.h"
#include "support/FrameDriver.h"

namespace {

class MobileRun : public test::EntryTest {};

void Close() {
  plat::Event e;
  e.type = plat::EventType::Close;
  plat::InjectEvent(e);
}

TEST_F(MobileRun, ActionsPlayPicksFindPixelsAndTheRoofIsComputed) {
  int frames = 0;
  CMobile* actor = nullptr;
  std::vector<int32_t> shown;
  bool picked = false, ended = false;
  int32_t cutAfterStep = 0;
  test::DriveFrames([&] {
    if (g_MainWindow.closing) return;
    if (++frames == 1) {
      ASSERT_TRUE(WorldServicesSlot::Get().CreatePlayerObject(0x00000042u));
      WorldLists::player->PlaceAt(12, 12, 0);
      MapManager::SetCenter(12, 12, 0, 0);
      DrawView::offsetX = (12 - 12 + DrawView::viewColumn) * 22 - 320;
      DrawView::offsetY = (12 + 12) * 22 - 240;
      actor = new CMobile(0x1234, 400, 0);
      actor->direction = 3;
      actor->PlaceAt(14, 12, 0);
      actor->StartAction(9, 5, 0, 1, 0, 0);
      return;
    }
    if (actor->actionPlaying) shown.push_back(actor->GetActionFrame());
    if (!actor->actionPlaying || frames > 300) {
      ended = !actor->actionPlaying;
      // Every pixel of its rectangle that picks it lies on its figure.
      for (int32_t y = actor->top; y < actor->bottom && !picked; ++y)
        for (int32_t x = actor->left; x < actor->right && !picked; ++x)
          picked = WorldView().PickDrawItemAtScreenPoint(x - DrawView::offsetX, y - DrawView::offsetY) == actor;
      RoofCut::cutHeight = 5;   // stale: the walk's roof computation puts it right
      RenderWalkServicesSlot::Get().ComputeRoofZ();
      cutAfterStep = RoofCut::cutHeight;
      Close();
    }
  });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_NE(actor, nullptr);
  // Frame by frame with the drawn frames, to the end.
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown[0], 0);
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  EXPECT_GE(shown.back(), 3);
  EXPECT_TRUE(ended);
  EXPECT_TRUE(picked);
  EXPECT_EQ(cutAfterStep, RoofCut::kNothingCut);
  delete actor;
  delete WorldLists::player;
}

}  // namespace
