// The house designer over the data kit: its multis (the customisable house
// and the staircases), its part lists and suppinfo.txt in the installation,
// its tiles in the tile-data tables, the design state made as the start-up
// makes it, and a components window that only records what it is asked.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "house/HouseDesignManager.h"
#include "tools/datakit/HouseKit.h"
#include "world/Mobile.h"
#include "world/MultiFixture.h"
#include "world/ObjectPools.h"
#include "world/WorldLists.h"

namespace housetest {

// The window as the state sees it: opened, deleted (its
// destructor resets the tool and leaves the design, as the real one's
// does), rebuilt.
struct RecordingWindow : HouseWindowServices {
  bool open = false;
  int opened = 0, deleted = 0, rebuilt = 0;
  void OpenWindow() override {
    open = true;
    ++opened;
    g_HouseDesign->SetTool(kToolIdle);
  }
  bool WindowOpen() override { return open; }
  void DeleteWindow() override {
    open = false;
    ++deleted;
    g_HouseDesign->SetTool(kToolNone);
    g_HouseDesign->LeaveDesign();
  }
  void RebuildWindow() override { ++rebuilt; }
};

class HouseTest : public test::MultiTest {
 protected:
  static constexpr uint32_t kHouse = 0x40000100u, kPlayer = 0x00000777u;
  // The house's base point; its bounds are x 97..104, y 197..205 (the last
  // row the raised one), z 10.
  static constexpr int16_t kX = 100, kY = 200, kZ = 10;

  void SetUp() override {
    MultiTest::SetUp();
    ASSERT_TRUE(datakit::WriteHouseFiles(folder.path()));
    datakit::ApplyKitItemTiles();
    StartHouseDesign();
    HouseWindowServicesSlot::Set(&window);
  }
  void TearDown() override {
    HouseWindowServicesSlot::Set(nullptr);
    StopHouseDesign();
    MultiTest::TearDown();
  }

  CDynamicObj* MakeCustomHouse(int32_t multi = datakit::kKitCustomHouseMulti, uint32_t serial = kHouse) {
    CDynamicObj* house = NewDynamicObj(serial, 1, 0);
    UpdateMultiPosition(house, MapPoint{kX, kY, kZ}, multi);
    return house;
  }

  // The house with the player inside and design mode begun by the server.
  CDynamicObj* BeginInside(int32_t playerZ = kZ) {
    CDynamicObj* house = MakeCustomHouse();
    MakePlayer(kPlayer, kX, kY, int16_t(playerZ));
    g_HouseDesign->HandleDesignAction(kHouse, 4, 0, 0, 0, 0);
    return house;
  }

  // The encoded commands sent, by sub-command.
  std::vector<int> SubCommands() const {
    std::vector<int> out;
    for (const ClientPacket& p : net.sent)
      if (p.size() >= 9 && p[0] == 0xD7) out.push_back(p[7] << 8 | p[8]);
    return out;
  }

  RecordingWindow window;
};

}  // namespace housetest
