// Walking on the data kit's small world: one installation for the suite,
// the map manager built around the player for each test, the walk state
// cleared, and the walk services recorded (sounds, roof heights, windows).
#pragma once

#include <string>
#include <vector>

#include "audio/AudioServices.h"
#include "gumps/GumpServices.h"
#include "house/HouseServices.h"
#include "render/GraphicManager.h"
#include "render/ObjectRenderServices.h"
#include "tools/datakit/WorldKit.h"
#include "world/KitDataFixture.h"
#include "world/ManagerFixture.h"
#include "world/PathManager.h"
#include "world/StepTest.h"
#include "windows/ObjectWindowServices.h"
#include "world/Walking.h"

namespace test {

// What a step asks of the pointer, the windows, the designer, the renderer
// and the sound, recorded in one place.
struct RecordingWalkServices : GumpWalkServices,
                               ContainerWalkServices,
                               HouseWalkServices,
                               RenderWalkServices,
                               AudioServices {
  bool pointerNearCentre = true;
  bool designActive = false;
  std::vector<int32_t> sounds;
  int roofs = 0, bankCloses = 0, containerSweeps = 0, barkMoves = 0, upperFloors = 0, weatherDeletes = 0;
  bool IsPointerNearCentre() override { return pointerNearCentre; }
  bool IsDesignActive() override { return designActive; }
  void HideUpperFloors() override { ++upperFloors; }
  void CloseBankBox() override { ++bankCloses; }
  void DeleteUnreachableContainers() override { ++containerSweeps; }
  void RepositionBarks() override { ++barkMoves; }
  void DeleteWeatherParticles() override { ++weatherDeletes; }
  void ComputeRoofZ() override { ++roofs; }
  void PlaySoundIfEnabled(int32_t id, int32_t, int32_t) override { sounds.push_back(id); }
};

class WalkTest : public ManagerTest {
 protected:
  static void SetUpTestSuite() {
    datakit::KitOptions options;
    options.seed = 5;
    options.smallWorld = true;
    folder = OpenKitData(options);
  }
  static void TearDownTestSuite() { CloseKitData(folder); }

  void SetUp() override {
    ManagerTest::SetUp();
    ASSERT_TRUE(CObjectManager::LoadTileData());
    MapManager::startup();
    GraphicManager::ResetForTests();
    g_Walk = WalkState{};
    PathManager::SetStepTest(nullptr);
    SetWalkSlots(&walk);
  }
  void TearDown() override {
    PathManager::FreeLists();
    g_PathWalker = PathWalker{};
    g_Walk = WalkState{};
    SetWalkSlots(nullptr);
    ManagerTest::TearDown();
  }

  // The player standing at a tile, facing a direction, the view built
  // around it as the player-position packet leaves it.
  CPlayerMobile* Stand(int16_t x, int16_t y, int16_t z = 0, uint8_t facing = 4) {
    CPlayerMobile* p = WorldLists::player ? WorldLists::player : new CPlayerMobile(kPlayerSerial, 400, 0);
    g_App.playerSerial = kPlayerSerial;
    p->direction = facing;
    p->PlaceAt(x, y, z);
    MapManager::SetCenter(x, y, z, 0);
    ResetWalk(-1, -1, -1, -1);
    return p;
  }

  // The walk requests sent: {direction byte, sequence}.
  std::vector<std::pair<int, int>> WalkRequests() const {
    std::vector<std::pair<int, int>> out;
    for (const ClientPacket& p : net.sent)
      if (p.size() == 7 && p[0] == 0x02) out.push_back({p[1], p[2]});
    return out;
  }
  int Resyncs() const {
    int n = 0;
    for (const ClientPacket& p : net.sent) n += p == ClientPacket{0x22, 0x00, 0x00};
    return n;
  }

  // Runs world frames until the queue has been shown, at most `limit`.
  void ShowAll(int limit = 64) {
    for (int i = 0; i < limit && g_Walk.animatedIndex < g_Walk.count; ++i) WalkUpdate();
  }

  static void SetWalkSlots(RecordingWalkServices* services) {
    GumpWalkServicesSlot::Set(services);
    ContainerWalkServicesSlot::Set(services);
    HouseWalkServicesSlot::Set(services);
    RenderWalkServicesSlot::Set(services);
    AudioServicesSlot::Set(services);
  }

  static constexpr uint32_t kPlayerSerial = 0x1234;
  static inline TempFolder* folder = nullptr;
  RecordingWalkServices walk;
};

}  // namespace test
