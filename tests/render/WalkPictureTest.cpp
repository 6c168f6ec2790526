// The player walks through the kit's town and the picture follows: each
// world frame scrolls the back buffer by the step's pixels and redraws only
// the strips that came into view, which must give the same picture as
// drawing the whole view again. The first and last pictures are written
// beside the test program (pictures/) for a person to look at.
#include <gtest/gtest.h>

#include "net/NetServices.h"
#include "render/DrawManager.h"
#include "render/RenderTestSupport.h"
#include "tests/render/WorldPictureSupport.h"
#include "world/MapManager.h"
#include "world/Mobile.h"
#include "world/Walking.h"
#include "world/WorldLists.h"

namespace {

using picturetest::PictureFolder;

// The server's side of the walk: every request is kept for an answer.
struct AnsweringNet : NetServices {
  bool SendPacket(const ClientPacket& packet) override {
    if (packet.size() == 7 && packet[0] == 0x02) pending.push_back(packet[2]);
    sent.push_back(packet);
    return true;
  }
  void AnswerAll() {
    for (uint8_t sequence : pending) HandleWalkAck(sequence);
    pending.clear();
  }
  std::vector<uint8_t> pending;
  std::vector<ClientPacket> sent;
};

class WalkPictureTest : public picturetest::PictureSuite<true> {
 protected:
  void SetUp() override {
    NetServicesSlot::Set(&net);
    g_Walk = WalkState{};
    // An empty picture first, so that nothing of another test's world is
    // left over; then the view of the walk.
    datakit::DrawWorldPicture(datakit::kWorldScenes[0], 640, 480);
    ResetWorld();
    delete WorldLists::player;
    DrawMapThingie::Clear();
    DrawManager::ResetForTests();
    MapManager::startup();
  }
  void TearDown() override {
    g_Walk = WalkState{};
    NetServicesSlot::Set(nullptr);
  }

  static datakit::WorldPicture Picture() {
    datakit::WorldPicture picture;
    picture.width = GetGameWindowWidth();
    picture.height = GetGameWindowHeight();
    const uint16_t* buffer = BackBufferPixels();
    for (int32_t y = 0; y < picture.height; ++y)
      for (int32_t x = 0; x < picture.width; ++x) picture.pixels.push_back(buffer[DrawManager::RingIndex(x, y)]);
    return picture;
  }
  // The player at (14, 20) facing east, the view centred on him and drawn.
  CPlayerMobile* PlacePlayer() {
    auto* player = new CPlayerMobile(0x77, 400, 0);
    player->direction = 2;
    player->PlaceAt(14, 20, 0);
    MapManager::SetCenter(14, 20, 0, 0);
    ResetWalk(-1, -1, -1, -1);
    DrawManager::RedrawDirtyRects();
    return player;
  }
  // One world frame as the world step runs it: the walk, then the redraw.
  void Frame() {
    net.AnswerAll();
    WalkUpdate();
    DrawManager::RedrawDirtyRects();
  }

  AnsweringNet net;
};

TEST_F(WalkPictureTest, ThePictureScrollsWithEachFrameOfTheWalk) {
  CPlayerMobile* player = PlacePlayer();
  const datakit::WorldPicture start = Picture();
  const int32_t x0 = DrawView::offsetX, y0 = DrawView::offsetY;
  // The player stays in the middle while the world moves under it.
  auto onScreen = [&] {
    return ScreenRect{player->left - DrawView::offsetX, player->top - DrawView::offsetY,
                      player->right - DrawView::offsetX, player->bottom - DrawView::offsetY};
  };
  const ScreenRect playerAtStart = onScreen();
  const std::string out = PictureFolder();
  EXPECT_TRUE(datakit::WriteBmp(out + "/walk-start-640x480.bmp", start));

  // Three steps east, a key press each time the last one has been shown.
  int frames = 0;
  for (int step = 0; step < 3; ++step) {
    RequestWalk(3, 0);
    ASSERT_EQ(g_Walk.count, 1) << step;
    do {
      Frame();
      ++frames;
      // Nothing but the strips that came into view was redrawn: the
      // picture is the one a whole redraw gives.
      const datakit::WorldPicture scrolled = Picture();
      DrawManager::RequestFullRedraw();
      DrawManager::RedrawDirtyRects();
      ASSERT_EQ(scrolled.Checksum(), Picture().Checksum()) << "frame " << frames;
    } while (g_Walk.count > 0 && frames < 40);
  }
  EXPECT_EQ(frames, 12);
  EXPECT_EQ(player->x, 17);
  EXPECT_EQ(MapManager::view.centreX, 17);
  EXPECT_EQ(net.sent.size(), 3u);
  EXPECT_EQ(DrawView::offsetX - x0, 66);
  EXPECT_EQ(DrawView::offsetY - y0, 66);

  // The last picture is the first moved up and left by 66 pixels each way,
  // but for the player.
  const datakit::WorldPicture end = Picture();
  const ScreenRect playerAtEnd = onScreen();
  auto inside = [](const ScreenRect& r, int32_t x, int32_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
  };
  EXPECT_TRUE(datakit::WriteBmp(out + "/walk-end-640x480.bmp", end));
  EXPECT_NE(start.Checksum(), end.Checksum());
  size_t same = 0, compared = 0;
  for (int32_t y = 0; y + 66 < start.height; ++y)
    for (int32_t x = 0; x + 66 < start.width; ++x) {
      if (inside(playerAtEnd, x, y) || inside(playerAtStart, x + 66, y + 66)) continue;
      ++compared;
      same += end.pixels[size_t(y) * size_t(end.width) + size_t(x)] ==
              start.pixels[size_t(y + 66) * size_t(start.width) + size_t(x + 66)];
    }
  EXPECT_EQ(same, compared);
}

// The walk moves the table's window: cells are pruned and filled with the
// tiles that came into view, the player is linked again at every step.
// Every cell's list of rectangles follows, and the town's land and statics
// keep theirs there.
TEST_F(WalkPictureTest, TheCellsListsOfRectanglesFollowTheWalk) {
  PlacePlayer();
  rendertest::ExpectCellListsMirrorTheTable();
  int frames = 0;
  for (const uint8_t direction : {uint8_t(3), uint8_t(3), uint8_t(5), uint8_t(1)}) {
    RequestWalk(direction, 0);
    do {
      Frame();
      ++frames;
      SCOPED_TRACE(frames);
      rendertest::ExpectCellListsMirrorTheTable();
    } while (g_Walk.count > 0 && frames < 60);
  }
  EXPECT_GE(frames, 8);
  size_t kinds[5] = {};
  for (int32_t row = 0; row < kDrawTableSize; ++row)
    for (int32_t column = 0; column < kDrawTableSize; ++column)
      for (const CellItems::Entry& e : CellItems::Of(row, column)) ++kinds[e.KindOf()];
  EXPECT_GT(kinds[CellItems::kObject], 10u);
  EXPECT_GT(kinds[CellItems::kLand], 100u);
  EXPECT_EQ(kinds[CellItems::kMobile], 1u);
}

}  // namespace
