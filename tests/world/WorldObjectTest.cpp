// World objects: placing, moving and removing keep every list right; the
// small rules of names, hues, art, barks and pins.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/KOReport.h"
#include "data/AnimData.h"
#include "platform/platform.h"
#include "world/WorldObjectFixture.h"

namespace {

using test::WorldTest;

// Puts statics, dynamic objects, containers and mobiles into a small world and checks that the
// linked lists, draw table and serial lookup agree after each kind of change. SetUp gives a few
// graphics known tile flags, and ExpectListsConsistent derives from an object's state which lists
// it belongs in and compares that with the real ones. One test applies thousands of random
// operations under that check, and the others cover single rules of light, art, hue, barks, pins
// and range. The fixture's TearDown frees what it can reach through the global lists, so a static
// that is in none of them has to be released by its test.
constexpr uint16_t kPlain = 200;
constexpr uint16_t kLight = 201;      // tile flag 0x800000
constexpr uint16_t kAnimated = 202;   // tile flag 0x1000000
constexpr uint16_t kFoliage = 203;    // tile flag 0x20000
constexpr uint16_t kStack = 204;      // tile flag 0x800
constexpr uint16_t kBox = 205;        // a container graphic

class WorldObjectTest : public WorldTest {
 protected:
  // The base SetUp comes first because it reallocates the tile data, which would wipe these
  // entries. The heights matter too: 0 for kStack lowers its draw z, and 20 for kFoliage is used
  // by the height test.
  void SetUp() override {
    WorldTest::SetUp();
    SetTile(kPlain, 0, 1);
    SetTile(kLight, kTileFlagLightSource, 1);
    SetTile(kAnimated, kTileFlagAnimated, 1);
    SetTile(kFoliage, kTileFlagFoliage, 20);
    SetTile(kStack, kTileFlagStackable, 0);
    SetTile(kBox, kTileFlagContainer, 2);
  }

  template <class T, class F>
  static std::vector<T*> Walk(T* head, F next) {
    std::vector<T*> out;
    // The limit ends the walk if a broken link has closed the list into a ring. The comparison
    // then fails instead of hanging.
    for (T* o = head; o && out.size() < 100000; o = next(o)) out.push_back(o);
    return out;
  }

  static std::vector<CObj*> WorldList() {
    return Walk<CObj>(WorldLists::world.head, [](CObj* o) { return o->next; });
  }

  // Every list is doubly linked right, its tail is its last element, and
  // membership follows the rules: the world list holds exactly the placed
  // top-level objects, a contents list exactly the objects inside, the
  // light list the placed or worn light sources, the animated and flagged
  // lists the placed objects of their flags.
  static void ExpectListsConsistent(const std::vector<CObj*>& everything) {
    // Walks one list from its head, comparing each back link with the object just left, and
    // returns the objects found. The caller then tests membership against that set, not against
    // the flags the objects carry.
    auto check = [](auto head, auto tail, auto next, auto prev, const char* name) {
      std::set<const void*> seen;
      decltype(head) last = nullptr;
      for (auto o = head; o; o = next(o)) {
        EXPECT_EQ(o->checkWord, 0xFEEDBEEFu) << name;
        EXPECT_EQ(prev(o), last) << name;
        EXPECT_TRUE(seen.insert(o).second) << name << ": an object twice";
        last = o;
      }
      if (tail != reinterpret_cast<decltype(head)>(-1)) {
        EXPECT_EQ(tail, last) << name;
      }
      return seen;
    };
    using L = WorldLists;
    auto world = check(L::world.head, L::world.tail, [](CObj* o) { return o->next; },
                       [](CObj* o) { return o->prev; }, "world");
    auto all = check(L::all.head, L::all.tail, [](CDynamicObj* o) { return o->allNext; },
                     [](CDynamicObj* o) { return o->allPrev; }, "all");
    auto lights = check(L::lights.head, L::lights.tail, [](CObj* o) { return o->lightNext; },
                        [](CObj* o) { return o->lightPrev; }, "lights");
    auto animated = check(L::animated.head, L::animated.tail, [](CObj* o) { return o->animNext; },
                          [](CObj* o) { return o->animPrev; }, "animated");
    auto flagged = check(L::flagged.head, L::flagged.tail, [](CObj* o) { return o->flaggedNext; },
                         [](CObj* o) { return o->flaggedPrev; }, "flagged");
    check(L::mobiles.head, L::mobiles.tail, [](CMobile* o) { return o->mobileNext; },
          [](CMobile* o) { return o->mobilePrev; }, "mobiles");
    for (CObj* o : everything) {
      // IsDropOnScroll is true for dynamic objects and false for statics, so it decides whether
      // the cast is allowed.
      auto* dyn = o->IsDropOnScroll() ? static_cast<CDynamicObj*>(o) : nullptr;
      // An object can be out of the world list for two reasons: it was not placed, or it is inside
      // or worn by something.
      const bool topLevel = !o->notInWorld && !(dyn && dyn->container);
      EXPECT_EQ(world.count(o), topLevel ? 1u : 0u);
      if (dyn) {
        EXPECT_EQ(all.count(o), 1u);
        // Holds only if no other live object shares the serial, so callers must pass objects with
        // distinct serials.
        EXPECT_EQ(FindObjectBySerial(dyn->serial()), dyn);
        if (dyn->container) {
          EXPECT_FALSE(dyn->notInWorld);
          if (dyn->IsEquipped()) {
            EXPECT_EQ(static_cast<CMobile*>(dyn->container)->layers[dyn->layer], dyn);
          } else {
            auto* box = static_cast<CContainerObj*>(dyn->container);
            bool found = false;
            // Contents are chained through the same next field as the world list, so an object
            // must leave one before it enters the other.
            for (CObj* c = box->contents; c; c = c->next) found |= c == o;
            EXPECT_TRUE(found);
          }
        }
      }
      // Worn on layer 0 does not count as worn for light.
      const bool worn = dyn && dyn->container && dyn->IsEquipped() && dyn->layer != 0;
      EXPECT_EQ(lights.count(o), (topLevel || worn) && o->IsLightSource() ? 1u : 0u);
      EXPECT_EQ(o->inLightList != 0, lights.count(o) == 1);
      EXPECT_EQ(animated.count(o), topLevel && ItemTileHasFlag(o->graphic, kTileFlagAnimated) ? 1u : 0u);
      // Asks the object and not the item table: a mobile reports no tile flags, so a body number
      // that equals a foliage graphic does not put it in this list.
      EXPECT_EQ(flagged.count(o), topLevel && (o->GetTileFlags() & kTileFlagFoliage) ? 1u : 0u);
      // True only while tree canopies are shown. With canopies off a placed tree may be out of the
      // draw table, so the winter test does not use this check.
      EXPECT_EQ(o->inDrawList != 0, topLevel);
    }
    ExpectTableConsistent();
  }
};

TEST_F(WorldObjectTest, MoveToLeavesTheObjectOnceAtTheEndOfTheWorldList) {
  CObj* a = NewStaticObj(kPlain);
  CObj* b = NewStaticObj(kPlain);
  a->PlaceAt(1, 1, 0);
  b->PlaceAt(2, 2, 0);
  a->MoveTo(3, 3, 0);
  // The move takes the object out and appends it again, so b now comes first even though a was
  // placed earlier.
  EXPECT_EQ(WorldList(), (std::vector<CObj*>{b, a}));
  EXPECT_EQ(Cell(1, 1).size(), 0u);
  EXPECT_EQ(Cell(3, 3), std::vector<CDrawItem*>{a});
  // Placing an object that is already placed moves it too.
  b->PlaceAt(4, 4, 0);
  EXPECT_EQ(WorldList(), (std::vector<CObj*>{a, b}));
  ExpectListsConsistent({a, b});
  a->RemoveFromWorld();
  EXPECT_EQ(a->notInWorld, 1);
  EXPECT_EQ(WorldList(), std::vector<CObj*>{b});
  ExpectListsConsistent({a, b});
  // A removed static is in no list, so TearDown would not find it.
  a->Release();
}

TEST_F(WorldObjectTest, LightsAnimatedAndFlaggedLists) {
  CObj* lamp = NewStaticObj(kLight);
  lamp->PlaceAt(1, 1, 0);
  EXPECT_EQ(WorldLists::lights.head, lamp);
  // Placing a light marks its area as dirty exactly once.
  EXPECT_EQ(services.lightDirtied, std::vector<CObj*>{lamp});
  // The fixed light ranges are lights without the flag.
  CObj* torch = NewStaticObj(15874);
  torch->PlaceAt(2, 2, 0);
  EXPECT_TRUE(torch->inLightList);
  CObj* water = NewStaticObj(kAnimated);
  water->PlaceAt(3, 3, 0);
  EXPECT_EQ(WorldLists::animated.head, water);
  CObj* tree = NewStaticObj(kFoliage);
  tree->PlaceAt(4, 4, 0);
  EXPECT_EQ(WorldLists::flagged.head, tree);
  EXPECT_EQ(tree->inDrawList, 1);
  ExpectListsConsistent({lamp, torch, water, tree});

  lamp->RemoveFromWorld();
  EXPECT_FALSE(lamp->inLightList);
  // The area has to be redrawn on removal too, or the glow would stay on the screen.
  EXPECT_EQ(services.lightDirtied.back(), lamp);
  water->RemoveFromWorld();
  EXPECT_EQ(WorldLists::animated.head, nullptr);
  ExpectListsConsistent({lamp, torch, water, tree});
  lamp->Release();
  water->Release();
}

TEST_F(WorldObjectTest, CanopiesLeaveTheDrawListInWinter) {
  services.season = 4;
  services.canopies = false;
  CObj* tree = NewStaticObj(kFoliage);
  tree->PlaceAt(4, 4, 0);
  // The tree stays in the flagged list although it is not drawn, so it can still be found when the
  // canopies come back.
  EXPECT_EQ(WorldLists::flagged.head, tree);
  EXPECT_EQ(tree->inDrawList, 0);
  // This graphic has the same foliage flag but is drawn even without canopies.
  SetTile(15935, kTileFlagFoliage, 20);
  CObj* kept = NewStaticObj(15935);
  kept->PlaceAt(5, 5, 0);
  EXPECT_EQ(kept->inDrawList, 1);
  // The setting is read when an object is placed: this tree is drawn although the season is still
  // 4.
  services.canopies = true;
  CObj* shown = NewStaticObj(kFoliage);
  shown->PlaceAt(6, 6, 0);
  EXPECT_EQ(shown->inDrawList, 1);
}

TEST_F(WorldObjectTest, AChangeOfLookReinsertsTheDrawItem) {
  (new CPlayerMobile(7, 400, 0))->PlaceAt(40, 40, 0);   // objects are hidden while there is no player
  CDynamicObj* item = NewDynamicObj(0x40000001, kPlain, 0);
  item->PlaceAt(5, 5, 0);
  const int32_t plainDrawZ = item->drawZ;
  sink.rects.clear();
  item->SetGraphic(kLight, 0);   // height 1, a light now
  // The draw order depends on the look, so the item is unlinked and linked again, and both the old
  // and the new area are marked.
  EXPECT_EQ(sink.rects.size(), 2u);   // out, then in
  EXPECT_EQ(item->inDrawList, 1);
  EXPECT_EQ(item->drawZ, plainDrawZ);
  EXPECT_TRUE(item->inLightList);
  item->SetGraphic(kStack, 0);   // height 0: a lower draw z, no light
  // Both earlier graphics have height 1 and share a draw z; height 0 puts the item one lower,
  // behind things of some height on the same tile.
  EXPECT_EQ(item->drawZ, plainDrawZ - 1);
  EXPECT_FALSE(item->inLightList);
  item->SetHue(0x4BB8, 7);
  // 0x4BB8 is the 0x4000 bit plus 3000. As 3000 is one past the last hue it becomes 1, and the bit
  // is kept. The second argument goes into effectiveHue unchanged.
  EXPECT_EQ(item->hue, 0x4001);
  EXPECT_EQ(item->effectiveHue, 7);
  item->SetDirection(3);
  item->SetPosition(6, 6, 0);
  // The item has to change cells with its position; the old cell must not keep a link to it.
  EXPECT_EQ(Cell(6, 6), std::vector<CDrawItem*>{item});
  EXPECT_TRUE(Cell(5, 5).empty());
  auto* m = new CMobile(5, 400, 0);
  m->PlaceAt(8, 8, 0);
  sink.rects.clear();
  m->SetIdle(1);
  EXPECT_EQ(sink.rects.size(), 2u);
  EXPECT_EQ(m->idle, 1);
  ExpectListsConsistent({item, m});
}

TEST_F(WorldObjectTest, ContainersAndEquipment) {
  auto* box = new CContainerObj(0x40000010, kBox, 0, true);
  box->PlaceAt(5, 5, 0);
  CDynamicObj* a = NewDynamicObj(0x40000011, kPlain, 0);
  CDynamicObj* b = NewDynamicObj(0x40000012, kLight, 0);
  a->AddToContainer(box, 10, 20, 0);
  b->AddToContainer(box, 30, 40, 0);
  // A plain box does not sort, so the item added last comes first.
  EXPECT_EQ(box->contents, b);   // pushed at the head
  EXPECT_EQ(box->CountContents(), 2);
  EXPECT_FALSE(b->inLightList);   // a light inside a container gives no light
  auto* m = new CMobile(0x00000020, 400, 0);
  m->PlaceAt(7, 7, 0);
  CDynamicObj* lantern = NewDynamicObj(0x40000013, kLight, 0);
  lantern->EquipOn(m, 2);
  EXPECT_TRUE(lantern->IsEquipped());
  EXPECT_TRUE(lantern->inLightList);
  CDynamicObj* hair = NewDynamicObj(0x40000014, kLight, 0);
  hair->EquipOn(m, 0);   // layer 0: recorded, no light
  EXPECT_EQ(m->GetLayer(0), hair);
  EXPECT_FALSE(hair->inLightList);
  EXPECT_TRUE(a->IsInside(box));
  ExpectListsConsistent({box, a, b, m, lantern, hair});

  // Out of the container and into the world.
  a->MoveTo(9, 9, 0);
  // MoveTo on a contained object unlinks it from the box before placing it, and b closes up to the
  // head.
  EXPECT_EQ(box->contents, b);
  EXPECT_EQ(a->container, nullptr);
  ExpectListsConsistent({box, a, b, m, lantern, hair});
  lantern->RemoveFromWorld();
  // The mobile's layer slot must be cleared as well, or it would point to a freed lantern after
  // the release below.
  EXPECT_EQ(m->GetLayer(2), nullptr);
  EXPECT_FALSE(lantern->inLightList);
  lantern->Release();

  // Releasing the owner releases what is inside or worn.
  delete box;
  EXPECT_EQ(FindObjectBySerial(0x40000012), nullptr);
  delete m;
  EXPECT_EQ(FindObjectBySerial(0x40000014), nullptr);
  EXPECT_EQ(WorldLists::mobileCount, 0);
  // Only a is still alive: b went with the box and hair with the mobile, so their pointers may not
  // be passed here. a had left the box and survives it.
  ExpectListsConsistent({a});
}

TEST_F(WorldObjectTest, OrderedContainers) {
  struct Case {
    uint16_t graphic;
    int field;   // 0 x, 1 y, 2 amount
    std::vector<int> order;
  };
  MutableItemTileData(11000)->flags = kTileFlagContainer;
  MutableItemTileData(4006)->flags = kTileFlagContainer;
  // The items go in as 5, 3, 9. Graphic 11000 sorts by rising x, 4006 by falling y and 3834 by
  // rising amount. The plain box keeps the reverse order of adding: 9, 3, 5.
  const Case cases[] = {{11000, 0, {3, 5, 9}}, {4006, 1, {9, 5, 3}}, {3834, 2, {3, 5, 9}}, {kBox, 0, {9, 3, 5}}};
  for (const Case& c : cases) {
    auto* box = new CContainerObj(0x40000100, c.graphic, 0, true);
    uint32_t serial = 0x40000101;
    for (int v : {5, 3, 9}) {
      CDynamicObj* item = NewDynamicObj(serial++, kPlain, 0);
      item->amount = uint16_t(v);
      item->AddToContainer(box, int16_t(c.field == 0 ? v : 0), int16_t(c.field == 1 ? v : 0), 0);
    }
    std::vector<int> got;
    for (CObj* o = box->contents; o; o = o->next) got.push_back(c.field == 0 ? o->x : c.field == 1 ? o->y : o->amount);
    EXPECT_EQ(got, c.order) << c.graphic;
    // Deleting the box frees its items too, so the next case can use the same serials.
    delete box;
  }
}

TEST_F(WorldObjectTest, RandomOperationsKeepEveryListConsistent) {
  // The fixed seed repeats the same run, so a reported step can be reached again.
  plat::SeedRandom(20240611);
  auto pick = [](int n) { return plat::Random() % n; };
  std::vector<CObj*> objects;
  std::vector<CContainerObj*> boxes;
  std::vector<CMobile*> mobiles;
  std::set<CObj*> statics;
  uint32_t nextSerial = 0x40001000;
  const uint16_t graphics[] = {kPlain, kLight, kAnimated, kFoliage, kStack, 15880};
  // Compares addresses without looking into the object, because it is called after the object has
  // been freed.
  auto forget = [&](CObj* o) {
    std::erase(objects, o);
    statics.erase(o);
    std::erase_if(boxes, [o](CContainerObj* b) { return static_cast<CObj*>(b) == o; });
    std::erase_if(mobiles, [o](CMobile* m) { return static_cast<CObj*>(m) == o; });
  };
  // Objects that a release takes along (contents, worn items).
  auto releaseWithInsides = [&](CObj* o) {
    // Must run before the release, while the container fields can still be read. The list grows as
    // it is walked, so things in a box within a box are found as well.
    std::vector<CObj*> gone{o};
    for (size_t i = 0; i < gone.size(); ++i) {
      for (CObj* other : objects) {
        if (!other->IsDropOnScroll()) continue;
        auto* d = static_cast<CDynamicObj*>(other);
        if (d->container == gone[i]) gone.push_back(d);
      }
    }
    o->Release();
    for (CObj* g : gone) forget(g);
  };
  for (int step = 0; step < 3000; ++step) {
    const int op = pick(10);
    const auto g = graphics[pick(6)];
    const auto tx = int16_t(pick(12)), ty = int16_t(pick(12)), tz = int16_t(pick(3) * 5);
    // Creating while there are fewer than four objects keeps the list from being empty when an
    // object is picked below.
    if (op == 0 || objects.size() < 4) {
      CObj* o = pick(2) ? static_cast<CObj*>(NewStaticObj(g)) : NewDynamicObj(nextSerial++, g, 0);
      // Statics are noted apart because the list of all objects holds dynamic ones only, and the
      // prune step needs to know which objects are left.
      if (!o->IsDropOnScroll()) statics.insert(o);
      objects.push_back(o);
      if (pick(2)) o->PlaceAt(tx, ty, tz);
    } else if (op == 1) {
      auto* box = pick(3) ? new CContainerObj(nextSerial++, kBox, 0, true) : new CCorpse(nextSerial++, 8198);
      boxes.push_back(box);
      objects.push_back(box);
      box->PlaceAt(tx, ty, tz);
    } else if (op == 2) {
      // Masking clears the 0x40000000 bit, which the item serials here carry: 0x40001000 becomes
      // 0x1000. The counter still goes up, so the serials stay distinct.
      auto* m = new CMobile(nextSerial++ & 0x3FFFFFFF, uint16_t(pick(2) ? 200 : 400), 0);
      mobiles.push_back(m);
      objects.push_back(m);
      m->PlaceAt(tx, ty, tz);
    } else {
      CObj* o = objects[size_t(pick(int(objects.size())))];
      auto* d = o->IsDropOnScroll() ? static_cast<CDynamicObj*>(o) : nullptr;
      switch (op) {
        // The object may be placed, contained, worn or not in the world at all; MoveTo has to work
        // from each of these.
        case 3: o->MoveTo(tx, ty, tz); break;
        case 4:
          if (!o->notInWorld) o->RemoveFromWorld();
          break;
        case 5:
          // Nothing here excludes the object itself or a box inside it as the target, so the lists
          // have to stay sound for such requests too.
          if (d && !boxes.empty()) d->AddToContainer(boxes[size_t(pick(int(boxes.size())))], tx, ty, 0);
          break;
        case 6:
          if (d && !mobiles.empty() && !d->IsMobile())
            d->EquipOn(mobiles[size_t(pick(int(mobiles.size())))], uint8_t(pick(kMobileLayerCount)));
          break;
        // A mobile keeps its own body number; the picked graphics are for items.
        case 7: o->SetGraphic(o->IsMobile() ? o->graphic : g, 0); break;
        case 8: releaseWithInsides(o); break;
        case 9:
          if (pick(4) == 0) {
            // Frees objects without telling the test, so the survivors are worked out again below
            // and the other pointers are forgotten.
            DrawMapThingie::PruneCell(tx, ty);
            // A prune releases the dynamic objects of the cell.
            std::set<CObj*> live(statics.begin(), statics.end());
            for (CDynamicObj* a = WorldLists::all.head; a; a = a->allNext) live.insert(a);
            // Runs over a copy, because forget erases from objects.
            for (CObj* s : std::vector<CObj*>(objects))
              if (!live.count(s)) forget(s);
          } else {
            o->SetHue(uint16_t(pick(4000)), 0);
          }
          break;
      }
    }
    if (step % 100 == 0 || step == 2999) {
      ExpectListsConsistent(objects);
      // Stops at the first bad check. Going on with broken links would bury the step that caused
      // it.
      if (HasFailure()) {
        ADD_FAILURE() << "at step " << step;
        return;
      }
    }
  }
  // Statics out of the world are freed here; placed ones are left to TearDown, which reaches them
  // through the world list.
  for (CObj* o : std::vector<CObj*>(objects))
    if (!o->IsDropOnScroll() && o->notInWorld) o->Release();
}

TEST_F(WorldObjectTest, FindObjectBySerialFollowsSerialChangesAndDuplicates) {
  CDynamicObj* a = NewDynamicObj(0x40000001, kPlain, 0);
  EXPECT_EQ(FindObjectBySerial(0x40000001), a);
  // The lookup must follow the change: the old serial finds nothing from now on.
  a->SetSerial(0x40000002);
  EXPECT_EQ(FindObjectBySerial(0x40000001), nullptr);
  EXPECT_EQ(FindObjectBySerial(0x40000002), a);
  // Two objects of one serial: the most recently made is found, then the
  // other once it is gone.
  CDynamicObj* b = NewDynamicObj(0x40000002, kPlain, 0);
  EXPECT_EQ(FindObjectBySerial(0x40000002), b);
  // Removing the newer object must uncover the older one, not drop the serial altogether.
  b->Release();
  EXPECT_EQ(FindObjectBySerial(0x40000002), a);
  // An object made outside the list is not found.
  auto* hidden = new CContainerObj(0x40000003, kBox, 0, false);
  EXPECT_EQ(FindObjectBySerial(0x40000003), nullptr);
  delete hidden;
  auto* player = new CPlayerMobile(0x00000005, 400, 0);
  EXPECT_EQ(FindObjectBySerial(5), player);
  EXPECT_EQ(WorldLists::player, player);
  delete player;
  EXPECT_EQ(WorldLists::player, nullptr);
}

TEST_F(WorldObjectTest, TileDataRewritesRelinkAndRebuildTheLists) {
  WorldLists::InstallHooks();
  (new CPlayerMobile(7, 400, 0))->PlaceAt(40, 40, 0);   // objects are hidden while there is no player
  CObj* lamp = NewStaticObj(kPlain);
  lamp->PlaceAt(1, 1, 0);
  EXPECT_FALSE(lamp->inLightList);
  CObj* fixedLight = NewStaticObj(14612);
  fixedLight->PlaceAt(2, 2, 0);
  auto* m = new CMobile(0x20, 400, 0);
  CDynamicObj* worn = NewDynamicObj(0x40000030, kPlain, 0);
  // The mobile is not placed, yet what it wears still belongs in the light list after the rebuild.
  worn->EquipOn(m, 3);

  // Writing the flags changes no list by itself. The objects were sorted into lists under the old
  // data and stay there until the rebuild.
  MutableItemTileData(kPlain)->flags = kTileFlagLightSource | kTileFlagAnimated;
  MutableItemTileData(14612)->flags = 0;
  TileDataRewritesSlot::Get().RebuildLightAndAnimatedLists();
  EXPECT_TRUE(lamp->inLightList);
  EXPECT_TRUE(fixedLight->inLightList);   // the fixed ranges stay lights
  EXPECT_TRUE(worn->inLightList);
  EXPECT_EQ(WorldLists::animated.head, lamp);
  ExpectListsConsistent({lamp, fixedLight, m, worn});

  MutableItemTileData(kPlain)->height = 9;
  TileDataRewritesSlot::Get().RelinkByGraphic(kPlain);
  // The lamp lies at z 0 and now has height 9, but its draw z is 1: the height is not simply
  // added.
  EXPECT_EQ(lamp->drawZ, 1);
  ExpectListsConsistent({lamp, fixedLight, m, worn});

  // The animation update steps the objects of the animated list.
  AnimDataEntry* entry = GetAnimDataEntry(kPlain);
  *entry = AnimDataEntry{};
  // Two frames with offsets 0 and 2 and an interval of 1, so a single update after the tick reset
  // moves the lamp to the second frame and adds 2 to its graphic.
  entry->frames[0] = 0;
  entry->frames[1] = 2;
  entry->frameCount = 2;
  entry->interval = 1;
  animCrap::ResetTick();
  animCrap::Update();
  EXPECT_EQ(lamp->graphicIncrement, 2);
  EXPECT_EQ(lamp->inDrawList, 1);
  *entry = AnimDataEntry{};
  delete m;
  // The hooks are global, so they are taken out again before the next test.
  TileDataRewritesSlot::Set(nullptr);
  animCrap::SetObjectList(nullptr);
}

TEST_F(WorldObjectTest, StatusPersonalLightAndNotoriety) {
  struct Windows : test::RecordingServices {
    std::vector<CDynamicObj*> closedFor;
    void CloseWindowsOf(CDynamicObj* o) override { closedFor.push_back(o); }
  } windows;
  // Replaces the fixture's services with a local object. The fixture's own must be put back before
  // this one goes out of scope.
  test::InstallObjectServices(&windows);
  auto* m = new CMobile(0x30, 400, 0);
  CDynamicObj::SetStatusFlags(m, 0x40);
  EXPECT_EQ(m->warMode, 1);
  CDynamicObj::SetStatusFlags(m, 0xC0);
  // 0x80 was set by the call before, so this one must not close the windows again; closing follows
  // the change of the bit, not its value.
  CDynamicObj::SetStatusFlags(m, 0xC0);   // not newly set: once
  EXPECT_EQ(windows.closedFor, std::vector<CDynamicObj*>{m});
  m->dead = 1;
  CDynamicObj::SetStatusFlags(m, 0x40);
  EXPECT_EQ(m->warMode, 0);   // ghosts are never at war
  m->SetNotoriety(104);
  // 104 reads back as 4: the hundred is dropped. 4 lies within 4 to 6 and is not 1, which gives
  // the two answers below.
  EXPECT_EQ(m->GetNotoriety(), 4);
  EXPECT_FALSE(m->IsNotNotoriety4To6());
  EXPECT_TRUE(m->IsNotNotoriety1());

  auto* player = new CPlayerMobile(0x31, 400, 0);
  WorldLists::globalLightLevel = 10;
  player->SetPersonalLight(5);   // not placed: counted when placed
  EXPECT_EQ(WorldLists::globalLightLevel, 10);
  player->PlaceAt(1, 1, 0);
  EXPECT_EQ(WorldLists::globalLightLevel, 15);
  player->SetPersonalLight(30);
  // 10 + 30 would be 40, and the level stops at 31.
  EXPECT_EQ(WorldLists::globalLightLevel, 31);   // clamped
  player->RemoveFromWorld();
  // Removal takes the full 30 off the clamped level: 31 - 30 = 1, not the 10 from before.
  EXPECT_EQ(WorldLists::globalLightLevel, 1);
  EXPECT_TRUE(player->IsNotNotoriety1());
  delete player;
  delete m;
  test::InstallObjectServices(&services);
}

TEST_F(WorldObjectTest, HuesNamesArtAndPredicates) {
  EXPECT_EQ(NormalizeHue(0x8000), 0x8000);
  EXPECT_EQ(NormalizeHue(3000), 1);
  EXPECT_EQ(NormalizeHue(0x4BB8), 0x4001);
  // The 0x4000 bit is dropped when 0x8000 is set, while above it stays with an ordinary hue.
  EXPECT_EQ(NormalizeHue(0xC000), 0x8000);
  EXPECT_EQ(NormalizeHue(2999), 2999);

  CDynamicObj* coin = NewDynamicObj(0x40000040, 3821, 0);
  struct Case {
    uint16_t amount;
    int32_t art;
  };
  // Coins have three pictures: the graphic itself for 0 or 1, the next for 2 to 5, and the one
  // after that from 6. Item art starts at 0x4000.
  for (const Case& c : {Case{0, 3821 + 0x4000}, Case{1, 3821 + 0x4000}, Case{2, 3821 + 0x4001},
                        Case{5, 3821 + 0x4001}, Case{6, 3821 + 0x4002}}) {
    coin->amount = c.amount;
    EXPECT_EQ(coin->GetArt(), c.art) << c.amount;
  }
  CDynamicObj* pile = NewDynamicObj(0x40000041, kStack, 2);
  // The pile has graphic 204 and increment 2, so its flags are read from 206, which needs the
  // stackable flag as well.
  SetTile(kStack + 2, kTileFlagStackable, 0);
  pile->amount = 1;
  EXPECT_FALSE(pile->IsPile());
  pile->amount = 3;
  EXPECT_TRUE(pile->IsPile());
  // For an ordinary stack the amount does not change the picture as it does for coins; only the
  // increment of 2 counts.
  EXPECT_EQ(pile->GetArt(), kStack + 2 + 0x4000);
  coin->amount = 3;
  EXPECT_FALSE(coin->IsPile());

  auto* mob = new CMobile(0x42, 201, 0);
  EXPECT_EQ(mob->GetArt(), 24859);
  EXPECT_EQ(mob->GetHeight(), 15);
  EXPECT_EQ(mob->GetLightId(), 1);
  // Body 201 has the same number as kLight, whose item entry has a flag set. A mobile must not
  // pick up flags from the item table.
  EXPECT_EQ(mob->GetTileFlags(), 0u);
  auto* corpse = new CCorpse(0x40000043, 8198);
  EXPECT_EQ(corpse->GetHeight(), 6);
  EXPECT_TRUE(corpse->IsCorpse());
  EXPECT_TRUE(corpse->IsContainer());
  EXPECT_TRUE(corpse->IsDropOnScroll());
  CObj* s = NewStaticObj(kPlain);
  EXPECT_FALSE(s->IsDropOnScroll());
  EXPECT_FALSE(s->IsMovable());

  // The values sit at the edges: 3616 and 3618 are filtered but 3617 between them is not, and 7367
  // to 7442 is bounded by 7366 and 7443 in the next line.
  for (int g : {3616, 3618, 4379, 4731, 7367, 7442, 7582}) EXPECT_TRUE(IsFilteredGraphicId(g)) << g;
  for (int g : {3615, 3617, 4732, 5000, 7366, 7443, 7583}) EXPECT_FALSE(IsFilteredGraphicId(g)) << g;
  // Written directly instead of through SetGraphic, which is enough because s is not placed and
  // has no links to update.
  s->graphic = 7389;
  EXPECT_TRUE(s->HasSubstituteArt());
  s->graphic = 7409;
  EXPECT_FALSE(s->HasSubstituteArt());

  coin->status = 0x20;
  EXPECT_TRUE(coin->IsMovable());
  MutableItemTileData(3821)->weight = 91;
  // With the status bit cleared the weight decides, and at 91 the item cannot be moved.
  coin->status = 0;
  EXPECT_FALSE(coin->IsMovable());
  delete mob;
  delete corpse;
  s->Release();
}

TEST_F(WorldObjectTest, BarksKeepAtMostTwoUnkeptOnes) {
  CObj* s = NewStaticObj(kPlain);
  services.nextBarkKept = true;
  s->AddBark(u"kept", 3, 0);       // 1, the oldest
  services.nextBarkKept = false;
  s->AddBark(u"older", 3, 0);      // 2
  s->AddBark(u"newer", 3, 0);      // 3
  s->AddBark(u"new", 3, 0);        // 4: deletes 2
  // The limit counts unkept barks only. Adding the fourth would make three of them, so the oldest
  // unkept one goes, although bark 1 is older.
  EXPECT_EQ(services.deletedBarks, std::vector<int>{2});
  std::vector<int> left;
  for (CBarkGump* b = s->barks; b; b = services.NextBark(b)) left.push_back(reinterpret_cast<test::FakeBark*>(b)->id);
  EXPECT_EQ(left, (std::vector<int>{4, 3, 1}));
  s->ReplaceBark(u"only", 3, 0);   // every unkept one goes
  left.clear();
  for (CBarkGump* b = s->barks; b; b = services.NextBark(b)) left.push_back(reinterpret_cast<test::FakeBark*>(b)->id);
  // Barks 4 and 3 are deleted and 5 is added; the kept bark 1 stays.
  EXPECT_EQ(left, (std::vector<int>{5, 1}));
  s->Release();   // takes the barks with it
  // Three were deleted before (2, 4 and 3), and the release deletes 5 and 1.
  EXPECT_EQ(services.deletedBarks.size(), 5u);
}

TEST_F(WorldObjectTest, MapPins) {
  auto* map = new CMapObj(0x40000050, 5355, 0, true);
  // The first argument selects the action: 1 appends, 2 inserts, 3 moves, 4 deletes and 5 clears.
  // Adding and deleting return the number of pins, moving returns the pin's index.
  EXPECT_EQ(map->EditPins(1, 0, 10, 10), 1);
  EXPECT_EQ(map->EditPins(1, 0, 20, 20), 2);
  EXPECT_EQ(map->EditPins(2, 0, 5, 5), 3);    // at the head
  // Pins are numbered from 0. With 5, 10, 20 in the list, inserting at 2 puts 15 before 20.
  EXPECT_EQ(map->EditPins(2, 2, 15, 15), 4);  // becomes number 2
  std::vector<int> xs;
  for (MapPin* p = map->pins; p; p = p->next) xs.push_back(p->x);
  EXPECT_EQ(xs, (std::vector<int>{5, 10, 15, 20}));
  MapPin* moved = nullptr;
  EXPECT_EQ(map->EditPins(3, 1, 11, 12, &moved), 1);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->y, 12);
  // There is no pin 9, so moving reports -1 and not a count.
  EXPECT_EQ(map->EditPins(3, 9, 0, 0), -1);
  EXPECT_EQ(map->EditPins(4, 0, 0, 0), 3);
  // Deleting a pin that does not exist changes nothing and still returns the count, 3.
  EXPECT_EQ(map->EditPins(4, 7, 0, 0), 3);
  EXPECT_EQ(map->EditPins(9, 0, 0, 0), 8);
  EXPECT_EQ(map->EditPins(5, 0, 0, 0), 0);
  EXPECT_EQ(map->pins, nullptr);
  // Leaves one pin in the list so that the delete has something to free.
  map->EditPins(1, 0, 1, 1);
  delete map;   // frees its pins
}

TEST_F(WorldObjectTest, HighestObjZAndRanges) {
  struct Land : test::RecordingServices {
    bool LandCornerHeights(int32_t, int32_t, int8_t c[4]) override {
      c[0] = 0, c[1] = 4, c[2] = 0, c[3] = 8;
      return true;
    }
  } land;
  test::InstallObjectServices(&land);
  (new CPlayerMobile(7, 400, 0))->PlaceAt(40, 40, 0);   // objects are hidden while there is no player
  // With corners 0, 4, 0 and 8 the land counts as 6, the mean of 4 and 8. The highest corner would
  // give 8, and the mean of the four 3.
  EXPECT_EQ(GetHighestObjZ(3, 3), 6);
  CObj* s = NewStaticObj(kFoliage);   // height 20
  s->PlaceAt(3, 3, 2);
  // The object's top, 2 + 20, is above the land's 6 and wins.
  EXPECT_EQ(GetHighestObjZ(3, 3), 22);
  test::InstallObjectServices(&services);

  DrawView::centreX = 10;
  DrawView::centreY = 10;
  CDynamicObj* item = NewDynamicObj(0x40000060, kPlain, 0);
  // 28 is 18 tiles from the centre at 10 and still in range; 29 is 19 away and out.
  item->PlaceAt(28, 10, 0);
  EXPECT_TRUE(item->IsInUpdateRange());
  item->MoveTo(29, 10, 0);
  EXPECT_FALSE(item->IsInUpdateRange());
  auto* box = new CContainerObj(0x40000061, kBox, 0, true);
  box->PlaceAt(10, 12, 0);
  // The 100, 100 is a place inside the box window and not a tile. The distance is taken from the
  // box at 10, 12, two tiles from the centre.
  item->AddToContainer(box, 100, 100, 0);   // measured from the box
  EXPECT_TRUE(item->IsInRangeOfPlayer(2));
  EXPECT_FALSE(item->IsInRangeOfPlayer(1));
  auto* m = new CMobile(0x62, 400, 0);
  m->PlaceAt(10, 10, 0);
  m->steps[0].x = 40;
  m->steps[0].y = 10;
  m->stepCount = 1;
  // The mobile stands on the centre tile, but its queued step ends at x 40, which is 30 tiles
  // away.
  EXPECT_FALSE(m->IsInRangeOfPlayer(18));   // the last queued step counts
  delete m;
  delete box;
}

}  // namespace
