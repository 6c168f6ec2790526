// A change of what the world shows announces its rectangle, so that the
// next frame draws it: the picture that frame leaves is the one a whole
// redraw gives, whatever changed.
#include <functional>
#include <string>
#include <vector>

#include "net/CombatPackets.h"
#include "net/CombatServices.h"
#include "net/PacketCodec.h"
#include "render/DrawManager.h"
#include "tests/render/WorldPictureSupport.h"
#include "tools/datakit/WorldKit.h"
#include "tools/datakit/WorldPicture.h"
#include "world/Mobile.h"
#include "world/ObjectPools.h"

namespace {

class AnnouncedPictureTest : public picturetest::PictureSuite<true> {};

void Deliver(void (*handler)(const PacketView&), std::vector<uint8_t> packet) {
  handler(PacketView(packet.data(), packet.size()));
}

std::vector<uint8_t> AttackGranted(uint32_t serial) {
  return {0x30, uint8_t(serial >> 24), uint8_t(serial >> 16), uint8_t(serial >> 8), uint8_t(serial)};
}

TEST_F(AnnouncedPictureTest, TheAttackTargetsColourShowsAndGoesAtTheNextFrame) {
  // The attack target as the client's own fighting state answers it.
  InstallCombatServices();
  g_CombatState.attackTarget = 0;
  datakit::DrawWorldPicture(datakit::kWorldScenes[4], 640, 480);
  const datakit::SceneMobiles& mobiles = datakit::LastSceneMobiles();
  ASSERT_TRUE(mobiles.walker && mobiles.beast);
  // Of the notoriety whose colour needs no settings.
  mobiles.walker->notoriety = mobiles.beast->notoriety = 7;
  DrawManager::RequestFullRedraw();
  DrawManager::RedrawDirtyRects();
  const struct {
    const char* step;
    std::vector<uint8_t> packet;
    void (*handler)(const PacketView&);
  } steps[] = {
      {"the walker attacked", AttackGranted(mobiles.walker->serial()), HandleAttackGranted},
      {"the beast attacked instead", AttackGranted(mobiles.beast->serial()), HandleAttackGranted},
      {"the attack ended", {0x31}, HandleAttackEnded},
  };
  for (const auto& s : steps) {
    const std::vector<uint16_t> before = rendertest::RedrawTest::Picture();
    Deliver(s.handler, s.packet);
    DrawManager::RedrawDirtyRects();
    EXPECT_NE(rendertest::RedrawTest::Picture(), before) << s.step;
    EXPECT_EQ(picturetest::DifferenceFromWholeRedraw(), "") << s.step;
  }
  RemoveCombatServices();
}

// Foliage hidden because it stands between the player and the camera is
// still drawn, see-through: leaves put in the world hidden, moved and taken
// out again show at the next frame as a whole redraw shows them.
TEST_F(AnnouncedPictureTest, HiddenFoliageShowsItsChangesAtTheNextFrame) {
  const datakit::WorldScene& scene = datakit::kWorldScenes[0];
  datakit::DrawWorldPicture(scene, 640, 480);
  CObj* leaves = NewStaticObj(datakit::kKitLeaves);
  ASSERT_TRUE(leaves);
  leaves->seeThrough = 1;
  const struct {
    const char* step;
    std::function<void()> change;
  } steps[] = {
      {"put in the world", [&] { leaves->PlaceAt(int16_t(scene.x + 1), int16_t(scene.y + 2), 0); }},
      {"moved", [&] { leaves->PlaceAt(int16_t(scene.x + 3), int16_t(scene.y + 1), 0); }},
      {"taken out", [&] { leaves->RemoveFromDrawList(); }},
  };
  for (const auto& s : steps) {
    const std::vector<uint16_t> before = rendertest::RedrawTest::Picture();
    s.change();
    ASSERT_TRUE(leaves->IsHidden()) << s.step;
    DrawManager::RedrawDirtyRects();
    EXPECT_NE(rendertest::RedrawTest::Picture(), before) << s.step;
    EXPECT_EQ(picturetest::DifferenceFromWholeRedraw(), "") << s.step;
  }
}

// Art taller than the rows of cells below the window are deep, standing
// below them: the frame that puts it in shows its top where it reaches into
// the window, as a whole redraw does, and moving it, hueing it and taking
// it out show at the next frame too.
TEST_F(AnnouncedPictureTest, TallArtStandingBelowTheWindowShowsItsTop) {
  const datakit::WorldScene& scene = datakit::kWorldScenes[0];
  datakit::DrawWorldPicture(scene, 640, 480);
  CObj* spire = NewStaticObj(datakit::kKitSpire);
  ASSERT_TRUE(spire);
  // Thirty-four and thirty-five rows down the screen from the player.
  const int16_t below = int16_t(scene.x + 17), south = int16_t(scene.y + 17);
  const struct {
    const char* step;
    std::function<void()> change;
    bool shows;
  } steps[] = {
      {"put in the world", [&] { spire->PlaceAt(below, south, 0); }, true},
      {"moved a row down", [&] { spire->PlaceAt(below, int16_t(south + 1), 0); }, true},
      {"hued", [&] {
         spire->effectiveHue = 0x21;
         CDrawItem::InvalidateRect(spire);
       }, true},
      {"taken out", [&] { spire->RemoveFromDrawList(); }, false},
  };
  for (const auto& s : steps) {
    const std::vector<uint16_t> before = rendertest::RedrawTest::Picture();
    s.change();
    DrawManager::RedrawDirtyRects();
    if (s.shows) {
      // Standing below every row the window's cells can hold, its top well
      // inside the window.
      ASSERT_GT(spire->bottom - DrawView::offsetY, 480 + 440) << s.step;
      ASSERT_LT(spire->top - DrawView::offsetY, 480 - 60) << s.step;
    }
    EXPECT_TRUE(rendertest::RedrawTest::Picture() != before) << s.step << ": the picture did not change";
    EXPECT_EQ(picturetest::DifferenceFromWholeRedraw(), "") << s.step;
    if (&s == &steps[0])
      datakit::WriteBmp(picturetest::PictureFolder() + "/tall-art-below.bmp", datakit::RedrawWorldPicture(640, 480));
  }
}

}  // namespace
