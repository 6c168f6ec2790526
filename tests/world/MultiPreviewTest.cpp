// The placement preview: its lists, its objects at the pointer's tile, and
// their removal after each frame.
#include "house/HouseServices.h"
#include "world/MultiFixture.h"
#include "world/MultiPreview.h"
#include "world/WorldServices.h"

namespace {

// Every test starts with a fresh g_MultiPreview on the kit's multi data. A test may end with
// preview objects still placed, since the tear-down takes them out.
class PreviewTest : public test::MultiTest {
 protected:
  void SetUp() override {
    MultiTest::SetUp();
    StartMultiPreview();
  }
  void TearDown() override {
    // The objects go first, while the manager and the world below still stand. The base tear-down
    // comes last because it shuts down the data they were made from.
    ClearMultiPreviewObjects();
    StopMultiPreview();
    // A test sets this slot to a Designer on its own stack, so the pointer must not outlive the
    // test.
    HouseDesignServicesSlot::Set(nullptr);
    MultiTest::TearDown();
  }

  static std::vector<CMultiPreviewObj*> Objects() {
    std::vector<CMultiPreviewObj*> out;
    // Walks from the newest object to the oldest, so the index here runs backwards against the
    // order of the component list.
    for (CMultiPreviewObj* o = CMultiPreviewObj::previewHead; o; o = o->previewNext) out.push_back(o);
    return out;
  }
};

TEST_F(PreviewTest, AMultiListTakesEveryRecordLessTheBase) {
  MultiPreviewManager& p = *g_MultiPreview;
  // The base is subtracted from each record: one at 0, 0, 0 would be listed at -1, 1, -2.
  ASSERT_TRUE(p.LoadFromMulti(datakit::kKitHouseMulti, 1, -1, 2));
  const std::vector<datakit::MultiRecord> layout = datakit::KitMultiLayout(datakit::kKitHouseMulti);
  ASSERT_EQ(p.List()->components.size(), layout.size()) << "the first record and flags 0 are shown too";
  EXPECT_STREQ(p.List()->kind, "multi");
  for (size_t i = 0; i < layout.size(); ++i) {
    const PreviewComponent& c = p.List()->components[i];
    EXPECT_EQ(c.graphic, layout[i].graphic);
    EXPECT_EQ(c.x, layout[i].x - 1);
    EXPECT_EQ(c.y, layout[i].y + 1);
    EXPECT_EQ(c.z, layout[i].z - 2);
    EXPECT_EQ(c.hue, 0);
  }
  // A load sets lastX to -1, so no tile counts as already placed for the new list.
  EXPECT_EQ(p.lastX, -1);
  EXPECT_TRUE(p.loaded);

  // A multi without a layout leaves the list as it was.
  EXPECT_FALSE(p.LoadFromMulti(999, 0, 0, 0));
  EXPECT_STREQ(p.List()->kind, "multi");

  // A new list replaces the old one at once.
  ASSERT_TRUE(p.LoadFromList({{0x10005, 0x20044, 3, 4, 5}, {7, 8, 0, 0, 0}}, 1, 1, 1));
  ASSERT_EQ(p.List()->components.size(), 2u);
  EXPECT_STREQ(p.List()->kind, "objlist");
  // Only the low 16 bits of graphic and hue are kept: 0x10005 becomes 5 and 0x20044 becomes 0x44.
  // The base comes off here too, so x 3 becomes 2.
  EXPECT_EQ(p.List()->components[0].graphic, 5);
  EXPECT_EQ(p.List()->components[0].hue, 0x44);
  EXPECT_EQ(p.List()->components[0].x, 2);
  EXPECT_EQ(p.List()->components[1].z, -1);
  // The hue given here overrides the one from the list; this component came with hue 8.
  p.SetHue(33);
  EXPECT_EQ(p.List()->components[1].hue, 33);
}

// Outside the designer every object stands at the highest object z of the
// pointer's tile plus its own offset, and is drawn translucent.
TEST_F(PreviewTest, PlacedObjectsStandOnTheHighestZOfThePointersTile) {
  MakePlayer(0x00000042u, 30, 30);   // objects are hidden while there is no player
  // Flags 0 and height 5: placed at z 7 below, the step's top is at 7 + 5 = 12.
  SetTile(datakit::kKitStairs, 0, 5);
  CObj* step = NewStaticObj(datakit::kKitStairs);
  step->PlaceAt(40, 40, 7);   // the pointer's tile: highest z 12
  MultiPreviewManager& p = *g_MultiPreview;
  ASSERT_TRUE(p.LoadFromList({{datakit::kKitFloor, 0, 0, 0, 0}, {datakit::kKitWall, 9, 1, 0, 3}, {datakit::kKitCandle, 0, 0, 1, -2}}, 0, 0, 0));
  p.Place(40, 40);
  std::vector<CMultiPreviewObj*> objects = Objects();
  ASSERT_EQ(objects.size(), 3u);
  // Pushed: the last made is first.
  EXPECT_EQ(objects[0]->graphic, datakit::kKitCandle);
  // The offsets are added to x 40, y 40 and z 12: the candle's 0, 1, -2 gives 40, 41, 10, and the
  // wall's 1, 0, 3 gives 41, 40, 15.
  EXPECT_EQ(std::make_tuple(objects[0]->x, objects[0]->y, objects[0]->z), std::make_tuple(40, 41, 10));
  EXPECT_EQ(std::make_tuple(objects[1]->x, objects[1]->y, objects[1]->z), std::make_tuple(41, 40, 15));
  EXPECT_EQ(objects[1]->effectiveHue, 9);
  EXPECT_EQ(std::make_tuple(objects[2]->x, objects[2]->y, objects[2]->z), std::make_tuple(40, 40, 12));
  for (CMultiPreviewObj* o : objects) {
    EXPECT_TRUE(o->IsMultiPreview());
    EXPECT_FALSE(o->IsDropOnScroll());
    EXPECT_EQ(o->inDrawList, 1);
    EXPECT_EQ(o->previewData, 1);
  }
  EXPECT_EQ(std::make_tuple(p.lastX, p.lastY, p.lastZ), std::make_tuple(40, 40, 12));

  std::vector<ScreenRect> shown;
  // Taken before the clearing, because afterwards the objects are no longer there to ask. The
  // count in "before" then leaves out rectangles that were dirtied by the placing.
  for (CMultiPreviewObj* o : objects) shown.push_back(o->Rect());
  const size_t before = sink.rects.size();
  ClearMultiPreviewObjects();
  EXPECT_EQ(CMultiPreviewObj::previewHead, nullptr);
  // Each removal dirties its rectangle for the next frame.
  for (const ScreenRect& r : shown)
    EXPECT_NE(std::find(sink.rects.begin() + ptrdiff_t(before), sink.rects.end(), r), sink.rects.end());
  // The wall's tile is checked because nothing else stands there; the pointer's own tile still
  // holds the step.
  EXPECT_EQ(Cell(41, 40).size(), 0u);
  ExpectTableConsistent();
}

// Stands in for the house designer: it notes each level it is asked for and answers 7 to 26 for
// level 0 and 27 to 46 for any other, so the z of a placed piece shows which level was used.
struct Designer : HouseDesignServices {
  HouseTool mode = kToolPlace;
  bool onArea = false;
  std::vector<int32_t> levels;
  HouseTool ToolMode() override { return mode; }
  void LevelZRange(int32_t* low, int32_t* high, int32_t level) override {
    levels.push_back(level);
    *low = level == 0 ? 7 : 27;
    *high = *low + 19;
  }
  bool IsOnDesignArea(int32_t, int32_t) override { return onArea; }
};

TEST_F(PreviewTest, TheDesignersToolsPlaceAtTheirLevel) {
  Designer designer;
  HouseDesignServicesSlot::Set(&designer);
  MultiPreviewManager& p = *g_MultiPreview;
  ASSERT_TRUE(p.LoadFromList({{datakit::kKitFloor, 0, 0, 0, 1}}, 0, 0, 0));
  // The floor piece has z offset 1, so level -1 gives 27 + 1 = 28 and level 0 gives 7 + 1 = 8.
  // Only a stair piece on the design area is placed at level 0; the stairs tool keeps to -1 even
  // there.
  struct Case {
    HouseTool mode;
    bool onArea;
    int32_t level, z;
  } cases[] = {{kToolPlace, false, -1, 28}, {kToolStairs, true, -1, 28}, {kToolStairPiece, true, 0, 8},
               {kToolStairPiece, false, -1, 28}};
  for (const Case& c : cases) {
    designer.mode = c.mode;
    designer.onArea = c.onArea;
    designer.levels.clear();
    p.Place(5, 5);
    ASSERT_EQ(Objects().size(), 1u);
    // Comparing the whole vector also shows that the range is asked for once per placement; the
    // clearing above keeps the cases apart.
    EXPECT_EQ(designer.levels, std::vector<int32_t>{c.level});
    EXPECT_EQ(Objects()[0]->z, c.z);
    EXPECT_EQ(Objects()[0]->previewData, 0) << "the designer's pieces are not translucent";
    ClearMultiPreviewObjects();
  }
}

TEST_F(PreviewTest, ResetFreesALoadedListAndTheWorldAsksThroughItsServices) {
  MultiPreviewManager& p = *g_MultiPreview;
  // False means that no list is left, either because there was none or, as below, because a loaded
  // one was freed. True means that a list is still active.
  EXPECT_FALSE(p.Reset());
  ASSERT_TRUE(p.LoadFromMulti(datakit::kKitBoatMulti, 0, 0, 0));
  InstallWorldServices();
  EXPECT_FALSE(WorldServicesSlot::Get().ResetMultiPreview());
  EXPECT_FALSE(p.Active());
  EXPECT_EQ(p.currentZ, 0);
  // A list that was not loaded stays.
  ASSERT_TRUE(p.LoadFromMulti(datakit::kKitBoatMulti, 0, 0, 0));
  // Set by hand, to have a list present that Reset does not regard as loaded.
  p.loaded = false;
  EXPECT_TRUE(p.Reset());
  EXPECT_TRUE(p.Active());
  p.Place(9, 9);
  EXPECT_NE(CMultiPreviewObj::previewHead, nullptr);
  WorldServicesSlot::Get().ClearPlacedPreviewObjects();
  EXPECT_EQ(CMultiPreviewObj::previewHead, nullptr);
  // Takes out the services this test installed; the tear-down of PreviewTest empties only the
  // designer's slot.
  WorldServicesSlot::Set(nullptr);
}

}  // namespace
