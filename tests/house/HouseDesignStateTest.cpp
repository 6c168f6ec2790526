// The design state: budgets and floors, the server's actions and the
// window's close, component updates with their counters and placeholders,
// view modes, the requests and the drawing hooks.
#include <algorithm>

#include "house/HouseDesignPacket.h"
#include "HouseFixture.h"

namespace housetest {
namespace {

using HouseDesign = HouseTest;

TEST(HouseBudget, FloorsAndComponentsFromTheBounds) {
  struct Case {
    const char* name;
    HouseBounds bounds;   // the maximum y raised
    int32_t floors, components, fixtures;
  } cases[] = {
      {"x -3..4, y -3..4", {-3, -3, 4, 5}, 3, 302, 15},
      {"14 columns", {-7, -3, 6, 5}, 4, 4 * (13 * 7 + 2 * 22 - 4) + 4 * 13 * 7 / 4 + 16 + 42 - 5, 0},
      {"14 rows", {0, 0, 2, 14}, 4, 4 * (2 * 13 + 2 * 17 - 4) + 4 * 2 * 13 / 4 + 28 + 9 - 5, 0},
      {"13 by 13", {0, 0, 12, 13}, 3, 3 * (144 + 52 - 4) + 3 * 144 / 4 + 26 + 39 - 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HouseDesignManager::FloorCountOf(c.bounds), c.floors);
    EXPECT_EQ(HouseDesignManager::MaxComponentsOf(c.bounds), c.components);
    if (c.fixtures) {
      EXPECT_EQ(HouseDesignManager::MaxFixtures(c.components), c.fixtures);
    }
  }
}

TEST_F(HouseDesign, TheKitHousesBudgets) {
  BeginInside();
  HouseDesignManager& m = *g_HouseDesign;
  HouseBounds b;
  ASSERT_TRUE(m.GetHouseBounds(&b));
  EXPECT_EQ(b.minX, 97);
  EXPECT_EQ(b.maxX, 104);
  EXPECT_EQ(b.minY, 197);
  EXPECT_EQ(b.maxY, 205);
  EXPECT_EQ(m.FloorCount(), 3);
  EXPECT_EQ(m.MaxComponents(), 302);
  EXPECT_EQ(m.MaxFixtures(), 15);
  // The foundation's 64 tiles.
  EXPECT_EQ(m.componentCount, 64);
  EXPECT_EQ(m.DesignCost(), 64 * 500);
  CDynamicObj* wide = MakeCustomHouse(datakit::kKitWideHouseMulti, kHouse + 1);
  ASSERT_TRUE(m.GetHouseBounds(&b, wide->serial()));
  EXPECT_EQ(HouseDesignManager::FloorCountOf(b), 4);
}

TEST_F(HouseDesign, TheFloorFollowsThePlayersHeight) {
  BeginInside();
  HouseDesignManager& m = *g_HouseDesign;
  const int32_t above[] = {0, 6, 7, 26, 27, 46, 47, 66, 67, 90};
  const int32_t floors[] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
  for (size_t i = 0; i < std::size(above); ++i) {
    WorldLists::player->z = int16_t(kZ + above[i]);
    EXPECT_EQ(m.CurrentFloor(), floors[i]) << above[i];
  }
  struct Range {
    int32_t floor, low, high;
  } ranges[] = {{0, 10, 16}, {1, 17, 36}, {2, 37, 56}, {3, 57, 76}, {4, 77, 96}};
  for (const Range& r : ranges) {
    int32_t low = 0, high = 0;
    m.FloorZRange(r.floor, &low, &high);
    EXPECT_EQ(low, r.low) << r.floor;
    EXPECT_EQ(high, r.high) << r.floor;
  }
  int32_t low = -1, high = -1;
  m.FloorZRange(-1, &low, &high);
  EXPECT_EQ(low, 77);
  // The pointer is lifted by the height a piece is placed at, the floor's
  // lowest wherever on the floor the player stands; a single stair piece
  // goes on the ground.
  WorldLists::player->z = kZ + 8;
  EXPECT_EQ(m.PointerLift(), 28);
  WorldLists::player->z = kZ + 27;
  EXPECT_EQ(m.PointerLift(), 108);
  m.tool = kToolStairPiece;
  EXPECT_EQ(m.PointerLift(), 0);
  m.tool = kToolIdle;
  // Outside the house the design is not active: floor 0.
  WorldLists::player->z = kZ + 30;
  WorldLists::player->x = 96;
  EXPECT_FALSE(m.IsDesignActive());
  EXPECT_EQ(m.CurrentFloor(), 0);
}

TEST_F(HouseDesign, NoDesignNoRanges) {
  int32_t low = -1, high = -1;
  g_HouseDesign->FloorZRange(2, &low, &high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 0);
  EXPECT_EQ(g_HouseDesign->MaxComponents(), 0);
  EXPECT_FALSE(g_HouseDesign->IsDesignActive());
}

TEST_F(HouseDesign, TheServerBeginsAndTheWindowOrTheServerEnds) {
  CDynamicObj* house = BeginInside();
  HouseDesignManager& m = *g_HouseDesign;
  EXPECT_EQ(window.opened, 1);
  EXPECT_EQ(m.houseSerial, kHouse);
  EXPECT_EQ(m.tool, kToolIdle);
  EXPECT_NE(m.grid, nullptr);
  EXPECT_TRUE(m.IsDesignActive());

  // A second start keeps the window and tells the server nothing.
  m.HandleDesignAction(kHouse, 4, 0, 0, 0, 0);
  EXPECT_EQ(window.opened, 1);
  EXPECT_EQ(window.deleted, 0);
  EXPECT_TRUE(SubCommands().empty());
  EXPECT_TRUE(m.IsDesignActive());

  // Closing the window: sub-command 12 once.
  window.DeleteWindow();
  EXPECT_EQ(SubCommands(), std::vector<int>{12});
  EXPECT_EQ(m.houseSerial, 0u);
  EXPECT_EQ(m.grid, nullptr);
  EXPECT_TRUE(m.placeholders.empty());
  EXPECT_FALSE(m.IsDesignActive());

  // The server's end with the window open: once too.
  net.sent.clear();
  m.HandleDesignAction(kHouse, 4, 0, 0, 0, 0);
  m.HandleDesignAction(kHouse, 5, 0, 0, 0, 0);
  EXPECT_EQ(SubCommands(), std::vector<int>{12});
  EXPECT_FALSE(window.open);
  EXPECT_EQ(m.tool, kToolNone);

  // An end without a design only resets.
  net.sent.clear();
  m.HandleDesignAction(kHouse, 5, 0, 0, 0, 0);
  EXPECT_TRUE(net.sent.empty());
  EXPECT_EQ(house->multiComponents->count(), 64);
}

TEST_F(HouseDesign, ActionsForUnknownHousesChangeNothing) {
  MakeCustomHouse();
  MakePlayer(kPlayer, kX, kY, kZ);
  HouseDesignManager& m = *g_HouseDesign;
  m.HandleDesignAction(0x4DEAD, 1, datakit::kKitFloorPiece, 1, 1, 27);
  m.HandleDesignAction(0x4DEAD, 2, datakit::kKitFloorPiece, 1, 1, 27);
  m.HandleDesignAction(0x4DEAD, 3, 0, 0, 0, 0);
  EXPECT_EQ(m.houseSerial, 0u);
  // A house without a component list.
  NewDynamicObj(0x4BEEF, 1, 0)->PlaceAt(50, 50, 0);
  m.HandleDesignAction(0x4BEEF, 1, datakit::kKitFloorPiece, 1, 1, 27);
  // A start for an unknown serial makes no grid, so Commit is refused.
  m.HandleDesignAction(0x4DEAD, 4, 0, 0, 0, 0);
  EXPECT_EQ(m.grid, nullptr);
  EXPECT_EQ(m.MaxComponents(), 0);
  m.RequestCommit();
  EXPECT_TRUE(net.sent.empty());
}

TEST_F(HouseDesign, ComponentUpdatesCountAndMoveThePlaceholders) {
  CDynamicObj* house = BeginInside();
  HouseDesignManager& m = *g_HouseDesign;
  // Floors 2 and 3: x 98..104 by y 198..204.
  ASSERT_EQ(m.placeholders.size(), 98u);
  auto placeholderAt = [&](int32_t x, int32_t y, int32_t z) {
    return std::count_if(m.placeholders.begin(), m.placeholders.end(), [&](CDesignPreviewObj* p) {
      return p->worldX == x && p->worldY == y && p->worldZ == z;
    });
  };
  EXPECT_EQ(placeholderAt(101, 201, 37), 1);
  EXPECT_TRUE(m.CountsChanged());
  EXPECT_FALSE(m.CountsChanged());

  // A floor tile on floor 2 takes its cell's placeholder.
  m.HandleDesignAction(kHouse, 1, datakit::kKitFloorPiece, 1, 1, 27);
  EXPECT_EQ(m.componentCount, 65);
  EXPECT_EQ(placeholderAt(101, 201, 37), 0);
  EXPECT_NE(house->multiComponents->find(1, 1, 27, datakit::kKitFloorPiece), nullptr);
  EXPECT_TRUE(m.CountsChanged());
  EXPECT_FALSE(m.CountsChanged());
  // The same piece again changes nothing.
  m.HandleDesignAction(kHouse, 1, datakit::kKitFloorPiece, 1, 1, 27);
  EXPECT_EQ(m.componentCount, 65);
  EXPECT_FALSE(m.CountsChanged());

  // A door counts as a fixture; offsets west and north of the base point
  // come as 16-bit words.
  m.HandleDesignAction(kHouse, 1, datakit::kKitDoorPiece, 0xFFFE, 0xFFFF, 7);
  EXPECT_EQ(m.fixtureCount, 1);
  EXPECT_NE(house->multiComponents->find(-2, -1, 7, datakit::kKitDoorPiece), nullptr);

  m.HandleDesignAction(kHouse, 2, datakit::kKitFloorPiece, 1, 1, 27);
  EXPECT_EQ(m.componentCount, 65);
  EXPECT_EQ(placeholderAt(101, 201, 37), 1);
  m.HandleDesignAction(kHouse, 2, datakit::kKitDoorPiece, 0xFFFE, 0xFFFF, 7);
  EXPECT_EQ(m.componentCount, 64);
  EXPECT_EQ(m.fixtureCount, 0);
  // Removing what is not there changes nothing.
  m.HandleDesignAction(kHouse, 2, datakit::kKitDoorPiece, 0xFFFE, 0xFFFF, 7);
  EXPECT_EQ(m.componentCount, 64);
  // The first storey has no markers, so an erased floor there leaves none;
  // a cell keeps one marker however many of its pieces go.
  m.HandleDesignAction(kHouse, 1, datakit::kKitFloorPiece, 1, 1, 7);
  m.HandleDesignAction(kHouse, 2, datakit::kKitFloorPiece, 1, 1, 7);
  m.HandleDesignAction(kHouse, 1, datakit::kKitFloorPiece, 2, 2, 27);
  m.HandleDesignAction(kHouse, 1, datakit::kKitFloorPiece + 1, 2, 2, 27);
  m.HandleDesignAction(kHouse, 2, datakit::kKitFloorPiece, 2, 2, 27);
  EXPECT_EQ(placeholderAt(102, 202, 37), 0);
  m.HandleDesignAction(kHouse, 2, datakit::kKitFloorPiece + 1, 2, 2, 27);
  EXPECT_EQ(placeholderAt(102, 202, 37), 1);
  EXPECT_EQ(m.placeholders.size(), 98u);
}

TEST_F(HouseDesign, PlaceholdersShowFromThePlayersHeightAndTakeTheirFloorsHue) {
  BeginInside();
  HouseDesignManager& m = *g_HouseDesign;
  auto at = [&](int32_t z) {
    return *std::find_if(m.placeholders.begin(), m.placeholders.end(),
                         [&](CDesignPreviewObj* p) { return p->worldZ == z; });
  };
  EXPECT_EQ(at(37)->hue, 81);
  EXPECT_EQ(at(57)->hue, 86);
  EXPECT_TRUE(at(37)->notInWorld);
  EXPECT_TRUE(at(57)->notInWorld);
  WorldLists::player->z = 40;
  m.HideUpperFloors();
  EXPECT_FALSE(at(37)->notInWorld);
  EXPECT_TRUE(at(57)->notInWorld);
  WorldLists::player->z = 57;
  m.HideUpperFloors();
  EXPECT_FALSE(at(57)->notInWorld);
  WorldLists::player->z = 20;
  m.HideUpperFloors();
  EXPECT_TRUE(at(37)->notInWorld);
  // The marker draws only while its graphic is see-through.
  EXPECT_TRUE(GetItemTileFlags(CDesignPreviewObj::kGraphic) & 0x8);
}

TEST_F(HouseDesign, ViewModesShowHideOrThinOutEachKindOfPiece) {
  CDynamicObj* house = BeginInside(kZ + 10);
  HouseDesignManager& m = *g_HouseDesign;
  m.HandleDesignAction(kHouse, 1, datakit::kKitFloorPiece, 1, 1, 7);
  m.HandleDesignAction(kHouse, 1, datakit::kKitWallPiece + 4, 2, 1, 7);
  CObj* flat = house->multiComponents->find(1, 1, 7, datakit::kKitFloorPiece)->object.get();
  CObj* tall = house->multiComponents->find(2, 1, 7, datakit::kKitWallPiece + 4)->object.get();
  // Translucent 8, hidden 4: flat, then other, by mode.
  const int32_t flags[7][2] = {{0, 0}, {0, 8}, {0, 4}, {8, 0}, {4, 0}, {8, 8}, {4, 4}};
  for (int32_t mode = 1; mode <= 7; ++mode) {
    m.CycleFloorView(1);
    const int32_t expected = mode % 7;
    EXPECT_EQ(m.GetFloorView(1), expected);
    EXPECT_EQ(flat->drawFlags, flags[expected][0]) << mode;
    EXPECT_EQ(tall->drawFlags, flags[expected][1]) << mode;
  }
  m.CycleFloorView(1);
  m.CycleFloorView(2);
  m.SelectFloor(5);
  EXPECT_TRUE(net.sent.empty());
  m.SelectFloor(2);
  ASSERT_EQ(net.sent.size(), 1u);
  EXPECT_EQ(net.sent[0], (ClientPacket{0xD7, 0x00, 0x0F, 0x00, 0x00, 0x07, 0x77, 0x00, 0x12, 0x00, 0x00, 0x00,
                                       0x00, 0x02, 0x07}));
  EXPECT_EQ(m.GetFloorView(1), 0);
  EXPECT_EQ(m.GetFloorView(2), 0);
  EXPECT_EQ(flat->drawFlags, 0);
  // Leaving shows everything again.
  m.CycleFloorView(1);
  m.CycleFloorView(1);
  m.SetTool(kToolNone);
  EXPECT_EQ(tall->drawFlags, 0);
}

TEST_F(HouseDesign, RequestsAndCommitAfterTheRules) {
  BeginInside();
  HouseDesignManager& m = *g_HouseDesign;
  m.RequestBackup();
  m.RequestRestore();
  m.RequestSynch();
  m.RequestClear();
  m.RequestRevert();
  EXPECT_EQ(SubCommands(), (std::vector<int>{2, 3, 14, 16, 26}));
  net.sent.clear();
  // A wall standing on nothing on the first storey breaks the rules.
  m.HandleDesignAction(kHouse, 1, datakit::kKitWallPiece + 4, 1, 1, 27);
  m.RequestCommit();
  EXPECT_TRUE(net.sent.empty());
  m.HandleDesignAction(kHouse, 2, datakit::kKitWallPiece + 4, 1, 1, 27);
  m.RequestCommit();
  EXPECT_EQ(SubCommands(), std::vector<int>{4});
}

TEST_F(HouseDesign, TheDrawingHooks) {
  CDynamicObj* house = BeginInside(kZ + 7);
  HouseDesignManager& m = *g_HouseDesign;
  m.HandleDesignAction(kHouse, 1, datakit::kKitWallPiece + 4, 1, 1, 27);
  m.HandleDesignAction(kHouse, 1, datakit::kKitFloorPiece, 2, 2, 7);
  CObj* loose = house->multiComponents->find(1, 1, 27, datakit::kKitWallPiece + 4)->object.get();
  CObj* floor = house->multiComponents->find(2, 2, 7, datakit::kKitFloorPiece)->object.get();
  EXPECT_EQ(m.GetComponentHue(loose), HouseDesignManager::kIllegalHue);
  EXPECT_EQ(m.GetComponentHue(floor), -1);
  m.highlights.push_back(MultiDesignComponent{floor->graphic, 52, floor->x, floor->y, floor->z});
  EXPECT_EQ(m.GetComponentHue(floor), 52);

  // Above the player by more than 5: hidden unless part of the house.
  CObj* high = NewStaticObj(datakit::kKitFloorPiece);
  high->PlaceAt(kX + 1, kY, int16_t(WorldLists::player->z + 6));
  CObj* low = NewStaticObj(datakit::kKitFloorPiece);
  low->PlaceAt(kX + 1, kY + 1, int16_t(WorldLists::player->z + 5));
  EXPECT_TRUE(m.HidesObject(high));
  EXPECT_FALSE(m.HidesObject(low));
  EXPECT_FALSE(m.HidesObject(loose));

  m.SetTool(kToolNone);
  EXPECT_EQ(m.GetComponentHue(loose), -1);
  EXPECT_FALSE(m.HidesObject(high));
  EXPECT_TRUE(m.highlights.empty());
  EXPECT_EQ(m.houseSerial, 0u);
}

// A new design of the house being designed (0xD8) brings the counters, the
// grid and the placeholders up to date.
TEST_F(HouseDesign, ANewDesignIsFollowed) {
  BeginInside();
  HouseDesignManager& m = *g_HouseDesign;
  EXPECT_TRUE(m.CountsChanged());
  // Two records: a floor tile on floor 2 that nothing holds and a wall on
  // floor 1.
  const uint16_t f = datakit::kKitFloorPiece, w = datakit::kKitWallPiece + 4;
  const uint8_t payload[] = {0, 0, 0x40, 0x00, 0x01, 0x00, 0, 0, 0, 9, 0, 2, 0, 10,
                             uint8_t(f >> 8), uint8_t(f), 1, 1, 27, uint8_t(w >> 8), uint8_t(w), 2, 2, 7};
  ASSERT_TRUE(HandleHouseDesign(payload, sizeof payload));
  // HandleHouseDesign tells the state through its seam; the start-up's
  // forwards it here.
  m.DesignChanged(kHouse);
  EXPECT_EQ(m.componentCount, 2);
  EXPECT_TRUE(m.CountsChanged());
  EXPECT_EQ(m.placeholders.size(), 97u);
  EXPECT_FALSE(m.grid->Validate());
}

// A design that arrives while the player stands outside the house is taken
// in at once: the counters and the rules grid Commit is checked against are
// the server's newest.
TEST_F(HouseDesign, ADesignArrivingWhileThePlayerIsOutsideIsTakenIn) {
  BeginInside();
  HouseDesignManager& m = *g_HouseDesign;
  WorldLists::player->x = kX - 10;
  ASSERT_FALSE(m.IsDesignActive());
  // A floor tile on floor 2 that nothing holds.
  const uint16_t f = datakit::kKitFloorPiece;
  const uint8_t payload[] = {0, 0, 0x40, 0x00, 0x01, 0x00, 0, 0, 0, 9, 0, 1, 0, 5,
                             uint8_t(f >> 8), uint8_t(f), 1, 1, 27};
  ASSERT_TRUE(HandleHouseDesign(payload, sizeof payload));
  m.DesignChanged(kHouse);
  EXPECT_EQ(m.componentCount, 1);
  ASSERT_NE(m.grid, nullptr);
  EXPECT_FALSE(m.grid->Validate());
}

// The server deleting the designed house (0x1D) takes its floor markers and
// ends the design; another object's deletion changes nothing.
TEST_F(HouseDesign, TheDeletedHouseTakesItsMarkersAndEndsTheDesign) {
  BeginInside();
  HouseDesignManager& m = *g_HouseDesign;
  ASSERT_FALSE(m.placeholders.empty());
  m.HouseDeleted(kHouse + 1);
  EXPECT_EQ(m.houseSerial, kHouse);
  EXPECT_EQ(window.deleted, 0);
  m.HouseDeleted(kHouse);
  EXPECT_TRUE(m.placeholders.empty());
  EXPECT_EQ(m.houseSerial, 0u);
  EXPECT_EQ(m.tool, kToolNone);
  EXPECT_EQ(window.deleted, 1);
}

}  // namespace
}  // namespace housetest
