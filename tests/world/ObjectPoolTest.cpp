// Object pools: blocks, free lists and re-use without carry-over.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "app/KOReport.h"
#include "world/WorldObjectFixture.h"

namespace {

using test::WorldTest;

// Checks the program-wide object pools through the addresses they hand out and the counts they
// report. A released element heads its pool's free list and is the next one taken, so each test
// can release an object, take another, and know it is looking at the same memory. With that
// identity established, the tests check that the old object has left its lists and that none of
// its state shows in the new one. Counts are compared with a snapshot taken at the start, and what
// a test takes it gives back.
class ObjectPoolTest : public WorldTest {};

TEST_F(ObjectPoolTest, TheFirstTakeMakesABlockAndHandsOutElementZero) {
  // The pools are program-wide; measure from where they stand.
  const PoolStats before = GetPoolStats(PoolKind::kStatics);
  std::vector<CObj*> taken;
  // Empty the free list first, so that the next take makes a block.
  const int32_t freeBefore = before.allocated - before.inUse;
  // These takes use up the free elements without needing a new block. They are kept in a list
  // because releasing one would refill the free list.
  for (int32_t i = 0; i < freeBefore; ++i) taken.push_back(NewStaticObj(300));
  CObj* first = NewStaticObj(300);
  const PoolStats after = GetPoolStats(PoolKind::kStatics);
  EXPECT_EQ(after.allocated, before.allocated + kStaticsPerBlock);
  EXPECT_EQ(after.blocks, before.blocks + 1);
  // With 100 allocated and 90 in use, ten takes drain the list and the eleventh makes the block:
  // 90 + 10 + 1 = 101.
  EXPECT_EQ(after.inUse, before.inUse + freeBefore + 1);
  // Element 1 heads the free list and is the next one handed out.
  EXPECT_EQ(after.freeHead, first + 1);
  CObj* second = NewStaticObj(300);
  // Comparing with pointer arithmetic works because a block's elements lie side by side in memory.
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(GetPoolStats(PoolKind::kStatics).freeHead, first + 2);
  // A released element is the next one handed out.
  second->Release();
  EXPECT_EQ(GetPoolStats(PoolKind::kStatics).freeHead, second);
  EXPECT_EQ(NewStaticObj(300), second);
  second->Release();
  first->Release();
  for (CObj* o : taken) o->Release();
  EXPECT_EQ(GetPoolStats(PoolKind::kStatics).inUse, before.inUse);
}

TEST_F(ObjectPoolTest, AStaticTakesItsTileData) {
  ItemTileData* t = MutableItemTileData(301);
  // Only the low part reaches the amount: 0x12340007 gives 7.
  t->value = 0x12340007;
  t->staticHue = 33;
  CObj* s = NewStaticObj(301 | 0x4000);   // stored masked
  EXPECT_EQ(s->graphic, 301);
  EXPECT_EQ(s->remappedGraphic, 301);
  EXPECT_EQ(s->amount, 7);
  EXPECT_EQ(s->hue, 33);
  EXPECT_EQ(s->effectiveHue, 33);
  EXPECT_EQ(s->notInWorld, 1);
  EXPECT_EQ(s->x, -1);
  EXPECT_FALSE(s->IsDropOnScroll());
  s->Release();
}

TEST_F(ObjectPoolTest, AReusedDynamicObjectCarriesNothingOver) {
  auto* box = new CContainerObj(0x40000001, 302, 0, true);
  box->PlaceAt(3, 3, 0);
  CDynamicObj* item = NewDynamicObj(0x40000002, 303, 1);
  item->name = static_cast<char*>(std::malloc(8));
  std::memcpy(item->name, "dagger", 7);
  item->status = 0x20;
  item->personalLight = 4;
  item->hue = 5;
  item->SetMultiComponent();
  // The item now has state in its own fields, the multi list, the container and the serial lookup.
  // Its release has to undo all of these.
  AddMultiComp(item);
  item->AddToContainer(box, 10, 10, 0);
  item->Release();
  EXPECT_EQ(box->contents, nullptr);
  EXPECT_EQ(FindObjectBySerial(0x40000002), nullptr);

  CDynamicObj* again = NewDynamicObj(0x40000003, 304, 0);
  // The checks below prove a reset only because this is the item's old memory; a fresh element
  // would pass them anyway.
  EXPECT_EQ(again, item);   // the same element
  EXPECT_EQ(again->name, nullptr);
  EXPECT_EQ(again->container, nullptr);
  EXPECT_EQ(again->status, 0);
  EXPECT_EQ(again->personalLight, 0);
  EXPECT_EQ(again->hue, 0);
  EXPECT_EQ(again->objectFlags, 0);
  EXPECT_EQ(again->notInWorld, 1);
  EXPECT_EQ(again->next, nullptr);
  EXPECT_EQ(again->prev, nullptr);
  EXPECT_EQ(again->multiNext, nullptr);
  EXPECT_EQ(WorldLists::multi.head, nullptr);
  EXPECT_EQ(again->graphic, 304);
  EXPECT_EQ(again->serial(), 0x40000003u);
  EXPECT_EQ(WorldLists::all.head, again);   // pushed at the head
  EXPECT_EQ(FindObjectBySerial(0x40000003), again);
  EXPECT_TRUE(again->IsDropOnScroll());
  again->Release();
  // Released twice: reported, the free list stays sound.
  again->Release();
  EXPECT_NE(std::string(KOReport::lastText()).find("already free"), std::string::npos);
  // Had the second release put the element on the free list again, these two takes would return
  // the same address.
  CDynamicObj* a = NewDynamicObj(0x40000004, 304, 0);
  CDynamicObj* b = NewDynamicObj(0x40000005, 304, 0);
  EXPECT_NE(a, b);
  a->Release();
  b->Release();
  // The box was made with new, so it goes by delete, after the item's release has emptied it.
  delete box;
}

TEST_F(ObjectPoolTest, ReleasingAPlacedStaticTakesItOutFirst) {
  CObj* s = NewStaticObj(305);
  s->PlaceAt(4, 4, 0);
  ASSERT_EQ(Cell(4, 4), std::vector<CDrawItem*>{s});
  s->Release();
  EXPECT_TRUE(Cell(4, 4).empty());
  EXPECT_EQ(WorldLists::world.head, nullptr);
  CObj* again = NewStaticObj(306);
  EXPECT_EQ(again, s);
  EXPECT_EQ(again->inDrawList, 0);
  EXPECT_EQ(again->nextDraw, nullptr);
  again->Release();
}

TEST_F(ObjectPoolTest, LandTilesComeAndGoThroughTheirPools) {
  const PoolStats flatBefore = GetPoolStats(PoolKind::kLandTiles);
  CLandTile* flat = NewLandTile(7, 2, 3, 4);
  EXPECT_EQ(flat->landId, 7);
  EXPECT_EQ(flat->z, 4);
  flat->AddToDrawList();
  const int8_t corners[4] = {0, 12, 0, 0};
  CStretchedLandTile* stretched = NewStretchedLandTile(8, 2, 3, 0, corners);
  EXPECT_TRUE(stretched->IsStretchedLand());
  EXPECT_EQ(stretched->GetBaseZ(), 0);
  EXPECT_EQ(stretched->GetZAt(1), 12);
  // Index 2 lies midway between a corner at 12 and one at 0, hence 6.
  EXPECT_EQ(stretched->GetZAt(2), 6);
  EXPECT_EQ(stretched->facesAway, 0);
  stretched->AddToDrawList();
  // Two tiles are live but this count rises by one, since stretched tiles are counted in another
  // pool.
  EXPECT_EQ(GetPoolStats(PoolKind::kLandTiles).inUse, flatBefore.inUse + 1);
  flat->Release();   // out of the draw list, onto the free list
  EXPECT_EQ(Cell(2, 3), std::vector<CDrawItem*>{stretched});
  EXPECT_EQ(GetPoolStats(PoolKind::kLandTiles).freeHead, flat);
  EXPECT_EQ(NewLandTile(9, 0, 0, 0), flat);
  EXPECT_EQ(flat->inDrawList, 0);
  // The pointer now stands for the tile taken two lines up, so this is not a second release of the
  // first.
  flat->Release();
  stretched->Release();
  EXPECT_EQ(GetPoolStats(PoolKind::kLandTiles).inUse, flatBefore.inUse);
}

}  // namespace
