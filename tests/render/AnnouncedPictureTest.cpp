// A change of what the world shows announces its rectangle, so that the
// next frame draws it: the picture that frame leaves is the one a whole
// redraw gives, whatever changed.
#include <functional>
#include <string>
#include <vector>

#include "net/CombatPackets.h"
#include "net/PacketCodec.h"
#include "render/DrawManager.h"
#include "render/ObjectDraw.h"
#include "tests/render/WorldPictureSupport.h"
#include "tools/datakit/WorldKit.h"
#include "tools/datakit/WorldPicture.h"
#include "world/Mobile.h"
#include "world/ObjectPools.h"

namespace {

class AnnouncedPictureTest : public picturetest::PictureSuite<true> {};

// The attack target as the client's own services answer it.
struct CombatDrawServices : ObjectDrawServices {
  uint32_t AttackTargetSerial() override { return g_CombatState.attackTarget; }
};

void Deliver(void (*handler)(const PacketView&), std::vector<uint8_t> packet) {
  handler(PacketView(packet.data(), packet.size()));
}

std::vector<uint8_t> AttackGranted(uint32_t serial) {
  return {0x30, uint8_t(serial >> 24), uint8_t(serial >> 16), uint8_t(serial >> 8), uint8_t(serial)};
}

TEST_F(AnnouncedPictureTest, TheAttackTargetsColourShowsAndGoesAtTheNextFrame) {
  CombatDrawServices services;
  ObjectDrawServicesSlot::Set(&services);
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
  ObjectDrawServicesSlot::Set(nullptr);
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

}  // namespace
