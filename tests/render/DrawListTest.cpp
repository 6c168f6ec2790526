// The draw-list table: insertion order, step cells, removal, prune and
// recentre.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "app/KOReport.h"
#include "world/TileData.h"
#include "world/Walking.h"
#include "world/WorldObjectFixture.h"

namespace {

using test::WorldTest;

constexpr uint16_t kFlat = 100;        // height 0
constexpr uint16_t kTall = 101;        // height 3
constexpr uint16_t kBackground = 102;  // flag 0x1, height 0
constexpr uint16_t kBackTall = 103;    // flag 0x1, height 3

class DrawListTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    SetTile(kFlat, 0, 0);
    SetTile(kTall, 0, 3);
    SetTile(kBackground, 0x1, 0);
    SetTile(kBackTall, 0x1, 3);
  }

  // One insertion of the order table, at tile (10, 10).
  struct Step {
    char kind;   // L land, S static, M flat multi part, T tall multi part, m mobile, c corpse, B creature part
    int z;
    uint16_t graphic;
    std::string label;
  };

  CDrawItem* Insert(const Step& s) {
    switch (s.kind) {
      case 'L': {
        CLandTile* t = NewLandTile(3, 10, 10, int16_t(s.z));
        t->AddToDrawList();
        return t;
      }
      case 'S':
      case 'M':
      case 'T': {
        CObj* o = NewStaticObj(s.graphic ? s.graphic : (s.kind == 'T' ? kTall : kFlat));
        if (s.kind != 'S') o->SetMultiComponent();
        o->PlaceAt(10, 10, int16_t(s.z));
        return o;
      }
      case 'm': {
        auto* m = new CMobile(0x100 + uint32_t(labels.size()), 400, 0);
        m->PlaceAt(10, 10, int16_t(s.z));
        return m;
      }
      case 'c': {
        auto* c = new CCorpse(0x40000100 + uint32_t(labels.size()), CCorpse::kGraphic);
        c->PlaceAt(10, 10, int16_t(s.z));
        return c;
      }
      case 'B': {
        // A part of a creature two tiles up the screen, with its own draw z.
        owner = new CMobile(0x200, 400, 0);
        owner->drawZ = s.z;
        auto* part = new CBigMobComponent(10, 10, 0, 44, owner);
        part->LinkIntoCell(10, 10);
        return part;
      }
    }
    return nullptr;
  }

  std::string Order() {
    std::string out;
    for (CDrawItem* r : Cell(10, 10)) out += (out.empty() ? "" : " ") + labels[r];
    return out;
  }

  std::map<CDrawItem*, std::string> labels;
  CMobile* owner = nullptr;
};

TEST_F(DrawListTest, InsertionOrderTable) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    const char* order;
  };
  const Case cases[] = {
      {"land goes before a static of the same draw z", {{'S', 5, 0, "s5"}, {'L', 6, 0, "l6"}}, "l6 s5"},
      {"a static goes after land of the same draw z", {{'L', 6, 0, "l6"}, {'S', 5, 0, "s5"}}, "l6 s5"},
      {"statics of one draw z keep their order", {{'S', 5, 0, "a"}, {'S', 5, 0, "b"}, {'S', 5, 0, "c"}}, "a b c"},
      {"land goes after land of the same draw z", {{'L', 6, 0, "l1"}, {'S', 5, 0, "s"}, {'L', 6, 0, "l2"}},
       "l1 l2 s"},
      {"ascending draw z", {{'S', 7, 0, "s7"}, {'S', 3, 0, "s3"}, {'L', 6, 0, "l6"}, {'S', 4, kTall, "t4"}},
       "s3 l6 t4 s7"},
      {"a flat multi part goes before everything of its draw z, land too",
       {{'S', 4, 0, "s4"}, {'S', 5, 0, "s5"}, {'L', 6, 0, "l6"}, {'S', 6, 0, "s6"}, {'M', 5, 0, "m5"}},
       "s4 m5 l6 s5 s6"},
      {"a tall multi part follows the ordinary rule",
       {{'L', 6, 0, "l6"}, {'S', 5, 0, "s5"}, {'T', 4, 0, "t4"}, {'S', 6, 0, "s6"}}, "l6 s5 t4 s6"},
      {"a mobile goes after everything of its draw z and before the next",
       {{'S', 11, 0, "s11"}, {'L', 11, 0, "l10"}, {'S', 10, 0, "s10"}, {'m', 9, 0, "mob"}}, "l10 s10 mob s11"},
      {"a corpse goes after everything of lower or equal draw z",
       {{'L', 6, 0, "l5"}, {'S', 5, 0, "s5"}, {'S', 6, 0, "s6"}, {'c', 4, 0, "corpse"}}, "l5 s5 corpse s6"},
      {"a creature part goes just before the first land item",
       {{'S', 2, 0, "s2"}, {'L', 6, 0, "l6"}, {'S', 7, 0, "s7"}, {'B', 30, 0, "part"}}, "s2 part l6 s7"},
      {"a creature part without land in the cell goes last", {{'S', 2, 0, "s2"}, {'B', -5, 0, "part"}}, "s2 part"},
  };
  for (const Case& c : cases) {
    for (const Step& s : c.steps) labels[Insert(s)] = s.label;
    EXPECT_EQ(Order(), c.order) << c.what;
    ExpectTableConsistent();
    // A part takes the draw z of the land it goes before, else keeps its
    // owner's.
    for (auto& [item, label] : labels) {
      if (label == "part") {
        EXPECT_EQ(item->drawZ, std::string(c.order).find("l6") != std::string::npos ? 5 : -5) << c.what;
      }
    }
    labels.clear();
    ReleaseWorld();   // the part's owner too
    owner = nullptr;
  }
}

TEST_F(DrawListTest, DrawZOfObjects) {
  struct Case {
    uint16_t graphic;
    int z;
    int drawZ;
  };
  const Case cases[] = {{kFlat, 0, 0}, {kTall, 0, 1}, {kBackground, 0, -1}, {kBackTall, 0, 0}, {kBackTall, 7, 7}};
  for (const Case& c : cases) {
    CObj* o = NewStaticObj(c.graphic);
    o->PlaceAt(3, 4, int16_t(c.z));
    EXPECT_EQ(o->drawZ, c.drawZ) << c.graphic;
    EXPECT_EQ(o->isoRow, 7);
    EXPECT_EQ(o->isoColumn, 3 - 4 + 64);
    o->Release();
  }
  CLandTile* land = NewLandTile(3, 1, 1, 10);
  land->AddToDrawList();
  EXPECT_EQ(land->drawZ, 9);
  const int8_t corners[4] = {10, 20, 12, 0};
  CStretchedLandTile* stretched = NewStretchedLandTile(3, 2, 2, 10, corners);
  stretched->AddToDrawList();
  EXPECT_EQ(stretched->GetTopZ(), 11);   // |10 - 12| <= |20 - 0|: (10 + 12) / 2
  EXPECT_EQ(stretched->drawZ, 10);
}

TEST_F(DrawListTest, AnObjectNotInTheWorldIsNotLinked) {
  CObj* o = NewStaticObj(kFlat);
  o->AddToDrawList();
  EXPECT_EQ(o->inDrawList, 0);
  o->PlaceAt(5, 5, 0);
  EXPECT_EQ(o->inDrawList, 1);
  o->notInWorld = 1;
  o->AddToDrawList();   // a linked one is removed
  EXPECT_EQ(o->inDrawList, 0);
  EXPECT_TRUE(Cell(5, 5).empty());
  o->notInWorld = 0;
  o->Release();
}

TEST_F(DrawListTest, StepCells) {
  struct Case {
    bool player;
    int direction;
    int column, row;   // offsets from (20, 30)
  };
  const Case cases[] = {
      {false, 0, 0, 1}, {false, 1, 0, 1}, {false, 2, 0, 0}, {false, 3, 0, 0}, {false, 4, 0, 0},
      {false, 5, 1, 0}, {false, 6, 1, 0}, {false, 7, 1, 1}, {false, 9, 0, 0},
      {true, 0, 0, 0},  {true, 1, 1, 0},  {true, 2, 1, 0},  {true, 3, 1, 1},  {true, 4, 0, 1},
      {true, 5, 0, 1},  {true, 6, 0, 0},  {true, 7, 0, 0},
  };
  for (const Case& c : cases) {
    CMobile* m = c.player ? new CPlayerMobile(1, 400, 0) : new CMobile(2, 400, 0);
    m->direction = uint8_t(c.direction);
    if (c.player)
      static_cast<CPlayerMobile*>(m)->walkStepFrame = 3;
    else
      m->stepping = 1;
    m->PlaceAt(20, 30, 0);
    EXPECT_EQ(Cell(20 + c.column, 30 + c.row), std::vector<CDrawItem*>{m})
        << (c.player ? "player" : "mobile") << " direction " << c.direction;
    delete m;
    ExpectTableConsistent();
  }
  // Not stepping: the own tile whatever the direction.
  auto* m = new CMobile(3, 400, 0);
  m->direction = 1;
  m->PlaceAt(20, 30, 0);
  EXPECT_EQ(Cell(20, 30), std::vector<CDrawItem*>{m});
  delete m;
}

TEST_F(DrawListTest, RemovalFromAWrongCellFindsTheItemAndWarns) {
  CObj* a = NewStaticObj(kFlat);
  CObj* b = NewStaticObj(kFlat);
  a->PlaceAt(10, 10, 0);
  b->PlaceAt(10, 10, 0);
  CObj* other = NewStaticObj(kFlat);
  other->PlaceAt(11, 10, 0);
  // The position changes behind the table's back: the head check fails.
  a->x = 11;
  a->RemoveFromDrawList();
  EXPECT_NE(std::string(KOReport::lastText())
                .find("CDrawItem::RemoveFromDrawList(): code would have asserted because "
                      "'DrawMapThingie::table[locY][locX] == this' evaluates to 0."),
            std::string::npos);
  EXPECT_EQ(a->inDrawList, 0);
  EXPECT_EQ(Cell(10, 10), std::vector<CDrawItem*>{b});
  EXPECT_EQ(Cell(11, 10), std::vector<CDrawItem*>{other});
  ExpectTableConsistent();
  a->x = 10;

  // A mobile whose stepping state changed since its insertion.
  auto* m = new CMobile(7, 400, 0);
  m->direction = 0;
  m->stepping = 1;
  m->PlaceAt(30, 30, 0);
  EXPECT_EQ(Cell(30, 31), std::vector<CDrawItem*>{m});
  m->stepping = 0;
  m->RemoveFromDrawList();
  EXPECT_STREQ(KOReport::lastText(),
               "CMobile::RemoveFromDrawList(): code would have asserted because "
               "'DrawMapThingie::table[locY][locX] == this' evaluates to 0\n");
  EXPECT_TRUE(Cell(30, 31).empty());
  ExpectTableConsistent();
  delete m;
}

TEST_F(DrawListTest, InsertionAndRemovalDirtyTheRectangleMinusTheViewOffset) {
  DrawView::offsetX = 100;
  DrawView::offsetY = 50;
  (new CPlayerMobile(7, 400, 0))->PlaceAt(40, 40, 0);   // objects are hidden while there is no player
  sink.rects.clear();
  CObj* o = NewStaticObj(kFlat);
  o->PlaceAt(4, 2, 1);
  ASSERT_EQ(sink.rects.size(), 1u);
  const ScreenRect r = sink.rects[0];
  EXPECT_EQ(r.left, o->left - 100);
  EXPECT_EQ(r.top, o->top - 50);
  EXPECT_EQ(r.right - r.left, 44);
  o->RemoveFromDrawList();
  ASSERT_EQ(sink.rects.size(), 2u);
  EXPECT_EQ(sink.rects[1].left, r.left);
  CDrawItem::InvalidateRect(o);   // unlinked: nothing
  CDrawItem::InvalidateRect(nullptr);
  CDrawItem::InvalidateRect(reinterpret_cast<CDrawItem*>(uintptr_t(0xFEEEFEEE)));
  EXPECT_EQ(sink.rects.size(), 2u);
  o->Release();
}

TEST_F(DrawListTest, PruneKeepsStaticsAndThePlayer) {
  CObj* s = NewStaticObj(kFlat);
  s->PlaceAt(10, 10, 0);
  CLandTile* land = NewLandTile(3, 10, 10, 0);
  land->AddToDrawList();
  CDynamicObj* item = NewDynamicObj(0x40000001, kFlat, 0);
  item->PlaceAt(10, 10, 0);
  auto* player = new CPlayerMobile(1, 400, 0);
  player->PlaceAt(10, 10, 0);
  const PoolStats landBefore = GetPoolStats(PoolKind::kLandTiles);

  DrawMapThingie::PruneCell(10, 10);
  EXPECT_EQ(Cell(10, 10), (std::vector<CDrawItem*>{s, player}));
  EXPECT_EQ(player->inDrawList, 1);
  EXPECT_EQ(sink.fullRedraws, 1);
  EXPECT_EQ(GetPoolStats(PoolKind::kLandTiles).inUse, landBefore.inUse - 1);
  EXPECT_EQ(FindObjectBySerial(0x40000001), nullptr);   // released
  ExpectTableConsistent();
}

TEST_F(DrawListTest, PruneSkipsItemsDestroyedByAnEarlierRelease) {
  // A mobile and, right after it in the same cell, the draw item of an
  // effect aimed at it: releasing the mobile destroys the effect.
  auto* m = new CMobile(5, 400, 0);
  m->PlaceAt(10, 10, 0);
  auto* missile = new test::TestMissile;
  missile->x = missile->y = 10;
  missile->z = 20;
  missile->AddToDrawList();
  auto* later = new test::TestMissile;
  later->x = later->y = 10;
  later->z = 30;
  later->AddToDrawList();
  ASSERT_EQ(Cell(10, 10), (std::vector<CDrawItem*>{m, missile, later}));
  services.aimedAt.emplace(m, missile);

  DrawMapThingie::PruneCell(10, 10);   // must not touch the destroyed missile
  EXPECT_TRUE(Cell(10, 10).empty());
  EXPECT_EQ(services.aimedAtDeleted, std::vector<CMobile*>{m});
  EXPECT_EQ(WorldLists::mobiles.head, nullptr);
  ExpectTableConsistent();
}

TEST_F(DrawListTest, RecentrePrunesWhatLeftTheWindow) {
  g_CurrentFacetId = 0;
  const int32_t width = GetMapWidthByFacet(0);
  DrawView::centreX = 1000;
  DrawView::centreY = 1000;
  DrawMapThingie::Recentre();   // after Clear: every cell
  EXPECT_EQ(DrawMapThingie::prunedCellCount, 4096);
  EXPECT_EQ(DrawMapThingie::cornerX, 968);
  EXPECT_EQ(DrawMapThingie::maskedCornerX, 968 & 63);

  DrawMapThingie::prunedCellCount = 0;
  DrawMapThingie::Recentre();   // unchanged: nothing
  EXPECT_EQ(DrawMapThingie::prunedCellCount, 0);

  // One tile east: exactly the column that left, in all 64 rows.
  CLandTile* leaving = NewLandTile(3, 968, 1000, 0);
  leaving->AddToDrawList();
  CLandTile* staying = NewLandTile(3, 969, 1000, 0);
  staying->AddToDrawList();
  DrawView::centreX = 1001;
  DrawMapThingie::Recentre();
  EXPECT_EQ(DrawMapThingie::prunedCellCount, 64);
  EXPECT_TRUE(Cell(968, 1000).empty());
  EXPECT_EQ(Cell(969, 1000), std::vector<CDrawItem*>{staying});

  // One tile south and one west together: a column and a row.
  DrawMapThingie::prunedCellCount = 0;
  DrawView::centreX = 1000;
  DrawView::centreY = 1001;
  DrawMapThingie::Recentre();
  EXPECT_EQ(DrawMapThingie::prunedCellCount, 128);

  // Across the east edge of the facet: corner W - 40 to -8 is 32 columns.
  DrawView::centreX = width - 40 + 32;
  DrawView::centreY = 1001;
  DrawMapThingie::Recentre();
  DrawMapThingie::prunedCellCount = 0;
  DrawView::centreX = -8 + 32;
  DrawMapThingie::Recentre();
  EXPECT_EQ(DrawMapThingie::prunedCellCount, 32 * 64);
  EXPECT_EQ(DrawMapThingie::cornerX, -8);
  // And back west across it.
  DrawMapThingie::prunedCellCount = 0;
  DrawView::centreX = width - 40 + 32;
  DrawMapThingie::Recentre();
  EXPECT_EQ(DrawMapThingie::prunedCellCount, 32 * 64);

  // A jump of 64 tiles or more prunes everything.
  DrawMapThingie::prunedCellCount = 0;
  DrawView::centreY = 1001 + 64;
  DrawMapThingie::Recentre();
  EXPECT_EQ(DrawMapThingie::prunedCellCount, 4096);
}

TEST_F(DrawListTest, RelinkByGraphicFollowsANewHeight) {
  CObj* s = NewStaticObj(kFlat);
  s->PlaceAt(10, 10, 0);
  CObj* other = NewStaticObj(kTall);
  other->PlaceAt(10, 10, 0);
  CDynamicObj* item = NewDynamicObj(0x40000009, kFlat, 0);
  item->PlaceAt(12, 12, 0);
  ASSERT_EQ(Cell(10, 10), (std::vector<CDrawItem*>{s, other}));
  SetTile(kFlat, 0, 5);
  DrawMapThingie::RelinkByGraphic(kFlat);
  EXPECT_EQ(s->drawZ, 1);
  EXPECT_EQ(item->drawZ, 1);
  EXPECT_EQ(Cell(10, 10), (std::vector<CDrawItem*>{other, s}));
  ExpectTableConsistent();
}

// A crowd on one tile, its members taken out and linked again at other
// heights in a mixed order, with statics, a flat multi part and a corpse
// linked and taken out among them: each link puts the mobile or corpse
// after every item of lower or equal draw z up to the first above it, as a
// walk from the cell's head finds, and the cell stays ordered.
TEST_F(DrawListTest, ACrowdLinksWhereAWalkFromTheCellsHeadPutsIt) {
  Insert({'L', 0, 0, "land"});
  Insert({'S', 0, 0, "low"});
  Insert({'S', 10, kTall, "tall"});
  Insert({'M', 5, 0, "floor"});
  std::vector<CDynamicObj*> linked;
  for (int i = 0; i < 40; ++i) linked.push_back(static_cast<CDynamicObj*>(Insert({'m', (i % 4) * 5, 0, "m"})));
  linked.push_back(static_cast<CDynamicObj*>(Insert({'c', 5, 0, "corpse"})));
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  std::vector<CObj*> statics;
  for (int round = 0; round < 600; ++round) {
    if (round % 50 == 25) {
      CObj* o = NewStaticObj(round % 100 == 25 ? kFlat : kTall);
      o->PlaceAt(10, 10, int16_t(next(4) * 5));
      statics.push_back(o);
    } else if (round % 50 == 49 && !statics.empty()) {
      statics.back()->Release();
      statics.pop_back();
    }
    CDynamicObj* m = linked[next(uint32_t(linked.size()))];
    m->RemoveFromWorld();
    const int16_t z = int16_t(next(5) * 5);
    // Where a walk from the head puts it: after the last item up to the
    // first drawn above it (mobiles and corpses are drawn 1 above their z).
    CDrawItem* expected = nullptr;
    for (CDrawItem* r = DrawMapThingie::table[10][10]; r && z + 1 >= r->drawZ; r = r->nextDraw) expected = r;
    m->PlaceAt(10, 10, z);
    ASSERT_EQ(m->prevDraw, expected) << "round " << round;
    int32_t last = INT32_MIN;
    for (CDrawItem* r : Cell(10, 10)) {
      ASSERT_LE(last, r->drawZ) << "round " << round;
      last = r->drawZ;
    }
  }
  ExpectTableConsistent();
}

// A stepping mobile's drawn height walks its cell only where a bridge was
// ever linked: a crowd's cell without one gives the height itself, a cell
// with stairs the height up the step as before.
TEST_F(DrawListTest, StairsAreLookedForOnlyWhereABridgeWasLinked) {
  constexpr uint16_t kStairs = 104;
  SetTile(kStairs, kTileFlagBridge, 10);
  for (int i = 0; i < 30; ++i) {
    auto* m = new CMobile(0x300 + uint32_t(i), 400, 0);
    m->PlaceAt(10, 10, 0);
  }
  EXPECT_FALSE(DrawMapThingie::bridgeLinked[10][10]);
  EXPECT_EQ(StairsDrawZ(10, 10, 0, 0, 1, 0), 0);
  EXPECT_EQ(StairsDrawZ(11, 10, 5, 0, 1, 3), 3);
  CObj* stairs = NewStaticObj(kStairs);
  stairs->PlaceAt(11, 10, 0);
  EXPECT_TRUE(DrawMapThingie::bridgeLinked[10][11]);
  // Its top is half its height; walking up (facing north, the rise's
  // direction), the first frame is three quarters up the step.
  EXPECT_EQ(StairsDrawZ(11, 10, 5, 0, 1, 3), 8);
  stairs->Release();
  EXPECT_EQ(StairsDrawZ(11, 10, 5, 0, 1, 3), 3);
}

}  // namespace
