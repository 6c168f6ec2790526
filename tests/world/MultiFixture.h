// The manager fixture over a kit installation: the file manager and the
// data-file table started on it, so that multi layouts are read from the
// kit's "multi.idx" / "multi.mul".
#pragma once

#include "app/KOCfg.h"
#include "data/CDHDCache.h"
#include "data/DataTestSupport.h"
#include "data/FileManager.h"
#include "data/MultiCache.h"
#include "tools/datakit/RecordWriter.h"
#include "tools/datakit/WorldKit.h"
#include "world/ManagerFixture.h"
#include "world/MultiComponents.h"

namespace test {

class MultiTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    datakit::KitOptions options;
    options.smallWorld = true;
    std::string error;
    ASSERT_TRUE(datakit::WriteInstallation(datakit::BuildInstallation(options), folder.path(), &error)) << error;
    datatest::RegisterFolders(folder.path(), "");
    FileManager::startup();
    CDHDCache::startup();
    CDHDCache::Init();
    g_Config.houseCacheSize = 300;
    MultiCache::clear();
  }
  void TearDown() override {
    MultiCache::clear();
    ManagerTest::TearDown();
    CDHDCache::shutdown();
    FileManager::shutdown();
    datatest::ForgetFolders();
  }

  // A multi object (as the movement code makes one) at a tile.
  static CDynamicObj* MakeHouse(uint32_t serial, int16_t x, int16_t y, int16_t z = 0) {
    CDynamicObj* house = NewDynamicObj(serial, 1, 0);
    house->PlaceAt(x, y, z);
    return house;
  }

  static std::vector<CObj*> Components(const CDynamicObj* house) {
    std::vector<CObj*> out;
    if (house->multiComponents)
      for (MultiComponentNode* n = house->multiComponents->head; n; n = n->next) out.push_back(n->object.get());
    return out;
  }

  TempFolder folder;
};

}  // namespace test
