// Component lists of houses and boats, built from the kit's multi layouts or
// from a design, and kept at the multi's position.
#include <algorithm>

#include "render/DrawView.h"
#include "world/MultiFixture.h"
#include "world/ObjectManager.h"

namespace {

using test::MultiTest;

// The kit layout's records that the world builds: all but the first (the
// multi itself) and those whose flags are not 1.
std::vector<datakit::MultiRecord> BuiltRecords(int32_t multi) {
  std::vector<datakit::MultiRecord> all = datakit::KitMultiLayout(multi), out;
  for (size_t i = 1; i < all.size(); ++i)
    if (all[i].flags == 1) out.push_back(all[i]);
  return out;
}

TEST_F(MultiTest, LayoutsBuildOnlyTheirFlaggedComponents) {
  for (int32_t multi : {datakit::kKitHouseMulti, datakit::kKitBoatMulti}) {
    SCOPED_TRACE(multi);
    CDynamicObj* house = NewDynamicObj(0x40000010u + uint32_t(multi), 77, 0);
    ASSERT_TRUE(house->LoadMultiComponents(multi));
    MultiComponentList* list = house->multiComponents;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->multiNumber, multi);
    EXPECT_FALSE(list->placed);
    EXPECT_EQ(list->owner, house);
    EXPECT_FALSE(house->CanRelease());
    // The first record is the multi itself.
    EXPECT_EQ(house->graphic, datakit::KitMultiLayout(multi)[0].graphic);

    const std::vector<datakit::MultiRecord> want = BuiltRecords(multi);
    std::vector<CObj*> parts = Components(house);
    ASSERT_EQ(parts.size(), want.size());
    int32_t extent = 0;
    MultiComponentNode* node = list->head;
    for (size_t i = 0; i < want.size(); ++i, node = node->next) {
      EXPECT_EQ(node->object->graphic, want[i].graphic);
      EXPECT_EQ(node->x, want[i].x);
      EXPECT_EQ(node->y, want[i].y);
      EXPECT_EQ(node->z, want[i].z);
      EXPECT_TRUE(node->object->IsMultiComponent());
      EXPECT_TRUE(node->object->multiPrev != nullptr || WorldLists::multi.head == node->object);
      extent = std::max({extent, std::abs(int32_t(want[i].x)), std::abs(int32_t(want[i].y))});
    }
    EXPECT_EQ(list->extent, extent);
    house->Release();
    EXPECT_EQ(WorldLists::multi.head, nullptr) << "the components go with their multi";
  }
}

// A component released by another (the world list, once a list is kept)
// gives its pool element back; the static taken from the pool next gets the
// same address and is none of the list's business.
TEST_F(MultiTest, AStaticTakenAgainAtAGoneComponentsAddressIsNoComponent) {
  CDynamicObj* house = NewDynamicObj(0x40000040u, 1, 0);
  UpdateMultiPosition(house, MapPoint{100, 100, 0}, datakit::kKitHouseMulti);
  ASSERT_NE(house->multiComponents, nullptr);
  MultiComponentNode* node = house->multiComponents->head;
  ASSERT_NE(node, nullptr);
  CObj* gone = node->object.get();
  ASSERT_NE(gone, nullptr);
  const uint16_t graphic = gone->graphic;
  gone->Release();
  CObj* newcomer = NewStaticObj(graphic);
  ASSERT_EQ(newcomer, gone) << "the free list hands the element out again at once";
  EXPECT_EQ(house->multiComponents->find(node->x, node->y, node->z, graphic), nullptr);
  house->Release();
  EXPECT_TRUE(IsLivePointer(newcomer)) << "the multi's list released a static it did not make";
  newcomer->Release();
}

TEST_F(MultiTest, AMultiWithoutLayoutKeepsItsListAndGetsNone) {
  CDynamicObj* house = NewDynamicObj(0x40000020u, 1, 0);
  EXPECT_FALSE(house->LoadMultiComponents(999));
  EXPECT_EQ(house->multiComponents, nullptr);
  // Without a layout the object alone moves.
  UpdateMultiPosition(house, MapPoint{50, 60, 5}, 999);
  EXPECT_EQ(house->multiComponents, nullptr);
  EXPECT_FALSE(house->notInWorld);
  EXPECT_EQ(house->x, 50);
  EXPECT_EQ(house->z, 5);
}

TEST_F(MultiTest, ComponentsFollowTheMultiAndAChangedIdRebuildsTheList) {
  CDynamicObj* boat = NewDynamicObj(0x40000030u, 1, 0);
  UpdateMultiPosition(boat, MapPoint{100, 100, 0}, datakit::kKitHouseMulti);
  ASSERT_NE(boat->multiComponents, nullptr);
  EXPECT_TRUE(boat->multiComponents->placed);
  for (MultiComponentNode* n = boat->multiComponents->head; n; n = n->next) {
    EXPECT_FALSE(n->object->notInWorld);
    EXPECT_EQ(n->object->x, 100 + n->x);
    EXPECT_EQ(n->object->y, 100 + n->y);
  }

  // The same position again leaves everything where it is.
  const size_t dirtied = sink.rects.size();
  CObj* first = boat->multiComponents->head->object.get();
  UpdateMultiPosition(boat, MapPoint{100, 100, 0}, datakit::kKitHouseMulti);
  EXPECT_EQ(sink.rects.size(), dirtied);
  EXPECT_EQ(boat->multiComponents->head->object, first);

  UpdateMultiPosition(boat, MapPoint{103, 98, 2}, datakit::kKitHouseMulti);
  for (MultiComponentNode* n = boat->multiComponents->head; n; n = n->next) {
    EXPECT_EQ(n->object->x, 103 + n->x);
    EXPECT_EQ(n->object->y, 98 + n->y);
    EXPECT_EQ(n->object->z, 2 + n->z);
  }

  UpdateMultiPosition(boat, MapPoint{103, 98, 2}, datakit::kKitBoatMulti);
  EXPECT_EQ(boat->multiComponents->multiNumber, datakit::kKitBoatMulti);
  EXPECT_EQ(Components(boat).size(), BuiltRecords(datakit::kKitBoatMulti).size());
  ExpectTableConsistent();
}

TEST_F(MultiTest, FindRemoveAndRemoveAt) {
  CDynamicObj* house = NewDynamicObj(0x40000040u, 1, 0);
  UpdateMultiPosition(house, MapPoint{100, 100, 0}, datakit::kKitHouseMulti);
  MultiComponentList* list = house->multiComponents;
  const int32_t all = list->count();

  EXPECT_NE(list->find(1, 1, 0, datakit::kKitCandle), nullptr);
  EXPECT_EQ(list->find(1, 1, 0, datakit::kKitWall), nullptr);

  // A component that is not there: nothing changes.
  EXPECT_FALSE(list->remove(datakit::kKitCandle, 5, 1, 1, 0));
  EXPECT_FALSE(list->remove(datakit::kKitCandle, 0, 2, 1, 0));
  EXPECT_EQ(list->count(), all);

  EXPECT_TRUE(list->remove(datakit::kKitCandle, 0, 1, 1, 0));
  EXPECT_EQ(list->count(), all - 1);
  EXPECT_EQ(list->find(1, 1, 0, datakit::kKitCandle), nullptr);

  // (1, 1) still holds its floor tile.
  list->removeAt(1, 1, 0);
  EXPECT_EQ(list->count(), all - 2);
  EXPECT_EQ(list->find(1, 1, 0, datakit::kKitFloor), nullptr);
  ExpectTableConsistent();
}

struct GridRecorder : MultiExportTarget {
  void Clear() override { parts.clear(), ++clears; }
  void AddComponent(int16_t x, int16_t y, int16_t z, uint16_t graphic) override {
    parts.push_back(MultiDesignComponent{graphic, 0, x, y, z});
  }
  std::vector<MultiDesignComponent> parts;
  int clears = 0;
};

TEST_F(MultiTest, DesignsBuildTheirComponentsAtTheHouseAndKeepTheLayoutNumber) {
  CDynamicObj* house = MakeHouse(0x40000050u, 200, 200, 10);
  ASSERT_TRUE(house->LoadMultiComponents(datakit::kKitHouseMulti));
  const std::vector<MultiDesignComponent> design = {
      {0x0001, 0, 0, 0, 0},                       // the house itself
      {datakit::kKitFloor, 33, 0, 0, 0},
      {datakit::kKitWall, 0, -1, 0, 0},
      {datakit::kKitCandle, 7, 4, -2, 7},
  };
  SetMultiComponents(house, design.data(), design.size());
  MultiComponentList* list = house->multiComponents;
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->multiNumber, datakit::kKitHouseMulti);
  EXPECT_EQ(list->extent, 4);
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(house->graphic, 1);
  EXPECT_EQ(list->head->object->hue, 33);
  EXPECT_EQ(list->tail->object->x, 204);
  EXPECT_EQ(list->tail->object->y, 198);
  EXPECT_EQ(list->tail->object->z, 17);

  GridRecorder grid;
  grid.parts.push_back({});
  list->exportTo(&grid);
  EXPECT_EQ(grid.clears, 1);
  ASSERT_EQ(grid.parts.size(), 3u);
  EXPECT_EQ(grid.parts[2], (MultiDesignComponent{datakit::kKitCandle, 0, 4, -2, 7}));
}

// The world clearing releases components through the world list: a kept
// list leaves them to it.
TEST_F(MultiTest, AKeptListLeavesItsComponentsToTheWorldList) {
  CDynamicObj* house = NewDynamicObj(0x40000060u, 1, 0);
  UpdateMultiPosition(house, MapPoint{100, 100, 0}, datakit::kKitHouseMulti);
  CObj* part = house->multiComponents->head->object.get();
  house->multiComponents->setKeepComponents(true);
  house->multiComponents->clear();
  EXPECT_EQ(house->multiComponents->head->object, part);
  house->Release();
  EXPECT_FALSE(part->onFreeList);
  EXPECT_FALSE(part->notInWorld);
}

// The components within 18 tiles of the view's centre are in the world and
// the others out of it after every frame's range pass, whatever moved
// since: the view, a component, one taken out by something else, one put
// on the list far away.
TEST_F(MultiTest, AfterEachRangePassTheComponentsNearTheViewAreInTheWorldAndTheOthersOut) {
  constexpr int32_t kComponentRange = 18;
  DrawView::centreX = 100;
  DrawView::centreY = 100;
  CDynamicObj* house = NewDynamicObj(0x40000070u, 1, 0);
  house->PlaceAt(110, 100, 0);
  UpdateMultiPosition(house, MapPoint{110, 100, 0}, datakit::kKitHouseMulti);
  std::vector<CObj*> parts = Components(house);
  ASSERT_GE(parts.size(), 3u);
  CObj* loose = NewStaticObj(datakit::kKitCandle);
  auto expectNear = [&](const char* after) {
    CObjectManager::PruneWhatLeftRange();
    int32_t in = 0;
    for (CObj* c : parts) {
      EXPECT_EQ(c->notInWorld == 0, c->IsInRangeOfPlayer(kComponentRange)) << after;
      in += c->notInWorld ? 0 : 1;
    }
    return in;
  };
  const int32_t all = int32_t(parts.size());
  EXPECT_EQ(expectNear("the first pass"), all);
  EXPECT_EQ(expectNear("a pass with nothing moved"), all);
  // The view a few tiles west: the components east of the house leave.
  DrawView::centreX = 92;
  const int32_t west = expectNear("the view moved");
  EXPECT_LT(west, all);
  EXPECT_GT(west, 0);
  DrawView::centreX = 100;
  EXPECT_EQ(expectNear("the view back"), all);
  // One taken out of the world while near comes back; one placed far
  // leaves.
  parts[0]->RemoveFromWorld();
  EXPECT_EQ(expectNear("one taken out"), all);
  parts[1]->MoveTo(140, 100, 0);
  EXPECT_EQ(expectNear("one placed far"), all - 1);
  parts[1]->MoveTo(111, 100, 0);
  EXPECT_EQ(expectNear("and near again"), all);
  // A component put on the list where it lies far from the view.
  loose->PlaceAt(100, 130, 0);
  AddMultiComp(loose);
  parts.push_back(loose);
  EXPECT_EQ(expectNear("one put on the list far away"), all);
  EXPECT_TRUE(loose->notInWorld);
  RemoveMultiComp(loose);
  loose->Release();
}

}  // namespace
