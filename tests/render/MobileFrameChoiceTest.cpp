// The frame choice of mobiles and corpses, by table: state actions, action
// folding, layouts and the small tables beside it.
#include <gtest/gtest.h>

#include <map>

#include "app/KOCfg.h"
#include "data/BodyTypes.h"
#include "render/MobileDraw_local.h"
#include "render/MobileFrames.h"
#include "world/Mobile.h"
#include "world/TileData.h"
#include "world/WorldObjectFixture.h"

namespace {

using test::WorldTest;

// Builds people and worn items in a small world and checks which animation group and frame the
// drawing code picks for them, mostly from tables of cases. A test makes a person, sets its state
// fields, optionally dresses it through Wear, and asks through Choose. The corpse, mount and layer
// order functions are asked directly. Both helpers draw serials from one counter and Wear writes
// into the shared item tile data, so rows are told apart by making a fresh person for each.
class FrameChoiceTest : public WorldTest {
 protected:
  // The configuration goes back to its start values after the base set-up, so settings changed
  // elsewhere do not steer the frame choice.
  void SetUp() override {
    WorldTest::SetUp();
    ResetConfigToStartValues();
  }

  CMobile* Person(uint16_t body = 400) {
    auto* m = new CMobile(0x100 + uint32_t(++made_), body, 0);
    m->PlaceAt(20, 20, 0);
    return m;
  }

  // An item worn on a layer whose tile data names an animation.
  CDynamicObj* Wear(CMobile* m, uint8_t layer, uint16_t graphic, int16_t anim, uint32_t flags = 0) {
    // The tile data entry belongs to the graphic, not to one item: a later call with the same
    // graphic replaces the animation and flags. It is filled before the item is equipped, so the
    // values are there for whatever reads them from then on.
    ItemTileData* t = MutableItemTileData(graphic);
    t->animation = anim;
    t->flags = flags | kTileFlagWearable;
    auto* item = new CDynamicObj();
    // Items set bit 30 on the shared counter while people add it to 0x100, so the two never share
    // a serial.
    item->SetIdentity(0x40000000u | uint32_t(++made_), graphic, 0);
    item->EquipOn(m, layer);
    return item;
  }

  // Takes the same inputs from the mobile each time: its drawn body, direction and state. The
  // action is passed by pointer and comes back as the one the state calls for.
  static FrameChoice Choose(CMobile* m, int32_t* action) {
    return MobileFrameChoice(DrawnBody(m), m->direction, StateOf(m), action);
  }

  // Counted up before use, so a test's first person gets serial 0x101. Each test has its own
  // fixture and starts again from 0.
  int made_ = 0;
};

TEST_F(FrameChoiceTest, NotorietyHues) {
  // Indexed by notoriety code. Codes 3 and 4 share a hue, and 0, 8 and 9 have none.
  const int32_t expected[] = {0, 89, 63, 946, 946, 144, 34, 53, 0, 0};
  CMobile* m = Person();
  for (int32_t code = 0; code < 10; ++code) {
    m->notoriety = code;
    EXPECT_EQ(GetNotorietyHue(m), expected[code]) << code;
  }
  // 105 leaves 5, so the hue is that of code 5.
  m->notoriety = 105;   // kept modulo 100
  EXPECT_EQ(GetNotorietyHue(m), 144);
  EXPECT_EQ(GetNotorietyHue(nullptr), 0);
}

TEST_F(FrameChoiceTest, StateActionsOfPeople) {
  struct Case {
    const char* what;
    bool idle, war, running;
    uint8_t layer;
    int16_t anim;
    int32_t action;
  };
  // The animation number of the worn item decides, not merely that a hand is filled: 577 on layer
  // 2 still walks as unarmed, while 600 walks as armed. In war mode 611 and 651 give the
  // two-handed stance, but 600 gives the plain one. Layer 0 means nothing is worn.
  const Case cases[] = {
      {"standing", true, false, false, 0, 0, 4},
      {"standing in war mode", true, true, false, 0, 0, 7},
      {"two-handed stance in hand 1", true, true, false, 1, 611, 8},
      {"two-handed stance in hand 2", true, true, false, 2, 651, 8},
      {"one-handed in war mode", true, true, false, 1, 600, 7},
      {"walking unarmed", false, false, false, 2, 577, 0},
      {"walking armed", false, false, false, 2, 600, 1},
      {"walking in war mode", false, true, false, 0, 0, 15},
      {"running unarmed", false, false, true, 0, 0, 2},
      {"running armed", false, false, true, 2, 600, 3},
  };
  for (const Case& c : cases) {
    // A new person for each row, so that nothing worn in an earlier row counts.
    CMobile* m = Person();
    m->idle = c.idle;
    m->warMode = c.war;
    m->running = c.running;
    if (c.layer) Wear(m, c.layer, uint16_t(0x1100 + c.layer), c.anim);
    m->direction = 3;   // file direction 0
    // No row expects -1, so a choice that failed to write the action would show.
    int32_t action = -1;
    const FrameChoice f = Choose(m, &action);
    EXPECT_EQ(action, c.action) << c.what;
    // Each action takes five groups, one per file direction. Action 8 at file direction 0 is 35000
    // + 40 = 35040.
    EXPECT_EQ(f.group, 35000 + 5 * c.action) << c.what;
  }
}

TEST_F(FrameChoiceTest, MountedAndTorchActions) {
  CMobile* m = Person();
  Wear(m, kMountLayer, 16056, 0);
  m->idle = 1;
  int32_t action = -1;
  Choose(m, &action);
  EXPECT_EQ(action, 25);
  // Idle has to be cleared first, as the running and walking answers are for a moving rider.
  m->idle = 0;
  m->running = 1;
  Choose(m, &action);
  EXPECT_EQ(action, 24);
  m->running = 0;
  Choose(m, &action);
  EXPECT_EQ(action, 23);

  // A torch: the layer-2 item's animation is the body itself and it lights.
  CMobile* t = Person();
  Wear(t, 2, 0x0A15, 400, kTileFlagLightSource);
  t->idle = 1;
  Choose(t, &action);
  EXPECT_EQ(action, 0);
  // Still idle: the torch turns the usual standing actions 4 and 7 into 0 and 2.
  t->warMode = 1;
  Choose(t, &action);
  EXPECT_EQ(action, 2);
}

TEST_F(FrameChoiceTest, WalkingFrameCyclesOverNineFrames) {
  CMobile* m = Person();
  int32_t action = -1;
  // Twenty counts pass the wrap twice: 9 and 18 both give frame 0, and 19 gives 1.
  for (int32_t counter = 0; counter < 20; ++counter) {
    m->frameCounter = counter;
    EXPECT_EQ(Choose(m, &action).frame, counter % 9) << counter;
  }
  m->idle = 1;   // one frame
  m->frameCounter = 7;
  EXPECT_EQ(Choose(m, &action).frame, 0);
}

TEST_F(FrameChoiceTest, LayoutsAndDirections) {
  struct Case {
    int32_t body;
    bool idle, running;
    int32_t direction;
    int32_t group;
  };
  // A body's block is its action count times five directions: 175 for people, 65 for type 2 and
  // 110 for types 0 and 1. Body 401 standing in direction 4 is 35000 + 175 + 4 * 5 + 1 = 35196.
  // Body 188 lies below 200, so its offset is negative: 22000 - 780 + 10 = 21230.
  const Case cases[] = {
      {400, false, false, 3, 35000},                  // walking, file direction 0
      {400, false, false, 0, 35000 + 3},              // direction 0 shows file direction 3 mirrored
      {400, false, false, 7, 35000 + 4},
      {401, true, false, 4, 35000 + 175 + 20 + 1},    // standing (action 4)
      {9, true, false, 3, 990 + 5},                   // type 0: standing is action 1
      {9, false, true, 3, 990 + 5 * 19},              // body 9 runs with action 19
      {188, true, false, 3, 22000 + 65 * (188 - 200) + 10},   // type 2: standing 2
      {188, false, true, 5, 22000 + 65 * (188 - 200) + 5 + 2},
      {150, true, false, 3, 110 * 150 + 10},          // type 1: standing 2
      {206, false, false, 3, 22000 + 65 * 6},         // the small layout
  };
  for (const Case& c : cases) {
    CMobile* m = Person(uint16_t(c.body));
    m->idle = c.idle;
    m->running = c.running;
    m->direction = uint8_t(c.direction);
    int32_t action = -1;
    EXPECT_EQ(Choose(m, &action).group, c.group) << c.body << " dir " << c.direction;
  }
  int32_t action = 0;
  // Body 0 has no group and answers 0.
  EXPECT_EQ(MobileFrameChoice(0, 3, MobileFrameState{}, &action).group, 0);
  EXPECT_TRUE(IsMirroredDirection(2));
  EXPECT_FALSE(IsMirroredDirection(3));
}

TEST_F(FrameChoiceTest, ActionsFoldIntoWhatTheBodyHas) {
  struct Case {
    int32_t body, action, repeat;
    int32_t shown;   // the action in the group number
  };
  // The limits follow from the size of each block: 22 actions for types 0 and 1, 13 for type 2 and
  // 35 for people. An action past the end would otherwise land in the next body's groups.
  const Case cases[] = {
      {400, 9, 0, 9},     {400, 9, 1, 10},    // the repeat counter adds to the action
      {9, 25, 0, 1},      // type 0: above 21 becomes 1
      {150, 9, 0, 2},     // type 1: above 8 becomes 2
      {188, 13, 0, 2},    // type 2: above 12 becomes 2
      {9, 12, 0, 12},     // body 9 has action 12
      {17, 12, 0, 4},     // type 0 without it: 4
      {188, 12, 0, 5},    // type 2 without it: 5
      {782, 4, 0, 5},     // action 4 shown as 5
      {22, 9, 0, 4},      // 7-16 fold to 4
      {22, 19, 0, 0},     {22, 20, 0, 1},
      {8, 11, 0, 17},     {8, 15, 0, 1},     // 11 to 17; 10, 15 and 16 to 1
      {12, 21, 0, 10},    // 21 to 10
      {400, 40, 0, 0},    // beyond 34: action 0, frame 0
  };
  for (const Case& c : cases) {
    MobileFrameState s;
    // A frame other than 0, so that the reset to frame 0 beyond action 34 can be told from a frame
    // passed through.
    s.actionFrame = 2;
    s.repeatCounter = c.repeat;
    int32_t action = c.action;
    const FrameChoice f = MobileFrameChoice(c.body, 3, s, &action);
    // The base is worked out here from the body's type, so the table need only name the action
    // shown.
    const int32_t type = GetBodyAnimType(c.body);
    const int32_t base = type == 3 || type == 4 ? 35000 + 175 * (c.body - 400)
                         : type == 2            ? 22000 + 65 * (c.body - 200)
                                                : 110 * c.body;
    EXPECT_EQ(f.group, base + 5 * c.shown) << c.body << " action " << c.action;
    EXPECT_EQ(f.frame, c.action > 34 ? 0 : 2) << c.body;
    // Folding and the repeat counter change only the group: action 9 with repeat 1 draws group
    // action 10, yet 9 is still stored.
    EXPECT_EQ(action, c.action) << "the asked action stays stored";
  }
}

TEST_F(FrameChoiceTest, CorpseFrames) {
  // People lie in their death actions 21 and 22, frame 5; monsters in 2 and
  // 3 of their groups, frame 3; direction bit 7 picks the second death.
  FrameChoice f = CorpseFrameChoice(400, 3);
  EXPECT_EQ(f.group, 35000 + 5 * 21);
  EXPECT_EQ(f.frame, 5);
  f = CorpseFrameChoice(400, 0x80 | 1);
  EXPECT_EQ(f.group, 35000 + 5 * 22 + 2);   // direction 1: file direction 2
  f = CorpseFrameChoice(9, 3);
  EXPECT_EQ(f.group, 990 + 10);
  EXPECT_EQ(f.frame, 3);
  f = CorpseFrameChoice(9, 0x80 | 3);
  EXPECT_EQ(f.group, 990 + 15);
  // Type 2 dies in action 8: its block starts at 65 * 188 + 9000 = 21220, and 8 * 5 makes 21260.
  f = CorpseFrameChoice(188, 3);
  EXPECT_EQ(f.group, 65 * 188 + 9040);
  EXPECT_EQ(f.frame, 5);
  // Type 1 also uses action 8, and direction 4 is file direction 1.
  f = CorpseFrameChoice(150, 4);
  EXPECT_EQ(f.group, 110 * 150 + 40 + 1);
}

// Every graphic against the mount lists: the 14 records and the 36 mount
// bodies, each found for its own item and nothing for any other graphic.
TEST_F(FrameChoiceTest, MountListsAnswerEveryGraphic) {
  const std::map<uint16_t, int32_t> bodies = {
      {16023, 195}, {16024, 194}, {16026, 193}, {16027, 192}, {16028, 191}, {16029, 192}, {16030, 190},
      {16032, 226}, {16033, 228}, {16034, 204}, {16035, 210}, {16036, 218}, {16037, 219}, {16038, 220},
      {16039, 116}, {16040, 117}, {16041, 114}, {16042, 115}, {16043, 170}, {16044, 171}, {16045, 132},
      {16047, 120}, {16048, 121}, {16049, 119}, {16050, 118}, {16051, 144}, {16052, 122}, {16053, 177},
      {16054, 178}, {16055, 179}, {16056, 188}, {16058, 187}, {16059, 793}, {16060, 791}, {16061, 794},
      {16062, 799}};
  // A subset of the list above, with the same bodies. Graphics such as 16030 have a body but no
  // record.
  const std::map<uint16_t, int32_t> recordBodies = {{16045, 132}, {16052, 122}, {16056, 188}, {16058, 187},
                                                    {16059, 793}, {16060, 791}, {16061, 794}, {16062, 799},
                                                    {16028, 191}, {16027, 192}, {16029, 192}, {16026, 193},
                                                    {16023, 195}, {16024, 194}};
  // The counter is wider than the graphic, since a 16-bit one would wrap at 0xFFFF and never end
  // the loop.
  for (uint32_t g = 0; g <= 0xFFFF; ++g) {
    const auto body = bodies.find(uint16_t(g));
    EXPECT_EQ(MountItemToBody(uint16_t(g)), body == bodies.end() ? 200 : body->second) << g;
    const MountRecord* r = FindMountRecord(uint16_t(g));
    const auto record = recordBodies.find(uint16_t(g));
    ASSERT_EQ(r != nullptr, record != recordBodies.end()) << g;
    if (r) {
      EXPECT_EQ(r->item, g);
      EXPECT_EQ(r->body, record->second) << g;
    }
  }
}

TEST_F(FrameChoiceTest, MountsAndLayerOrders) {
  EXPECT_EQ(MountItemToBody(16060), 791);
  // 16031 is not in the mount list, so it gets the fallback body 200.
  EXPECT_EQ(MountItemToBody(16031), 200);
  const MountRecord* r = FindMountRecord(16060);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->raise, -5);
  const ScreenRect box = MountBox(16060, 100, 100);
  EXPECT_EQ(box.right - box.left, 160);
  EXPECT_EQ(box.bottom - box.top, 180);
  // The box is centred across: 100 - 160 / 2 = 20.
  EXPECT_EQ(box.left, 20);
  EXPECT_EQ(MountBox(1, 0, 0).right - MountBox(1, 0, 0).left, 160);   // record 0
  // Mount actions of a type-2 mount follow the rider.
  EXPECT_EQ(MountAction(188, 25), 2);
  EXPECT_EQ(MountAction(188, 23), 0);
  EXPECT_EQ(MountAction(188, 24), 1);
  EXPECT_EQ(MountAction(188, 27), 9);
  // The same rider action gives another answer for another mount body: 9 for 188, 5 for 132.
  EXPECT_EQ(MountAction(132, 27), 5);
  EXPECT_EQ(MountAction(188, 30), 13);
  // -1 is answered like action 30, while 9 passes through unchanged.
  EXPECT_EQ(MountAction(188, -1), 13);
  EXPECT_EQ(MountAction(188, 9), 9);
  EXPECT_EQ(SubstitutedMountItem(204), 16034);
  // An unlisted body gets item 16031, which in turn leads back to body 200.
  EXPECT_EQ(SubstitutedMountItem(1), 16031);

  const uint8_t* order = LayerDrawOrder(3, false);
  EXPECT_EQ(order[1], 20);
  EXPECT_EQ(order[24], 21);
  EXPECT_EQ(LayerDrawOrder(3, true)[2], 13);
  EXPECT_EQ(LayerDrawOrder(0, false)[22], 2);
  EXPECT_EQ(LayerDrawOrder(1, false)[24], 2);
  EXPECT_EQ(LayerDrawOrder(1, true)[1], 13);
  for (int32_t d = 0; d < 8; ++d)
    for (bool alt : {false, true}) {
      // One bit per layer: 0x3FFFFFE has bits 1 to 25 set. A layer left out leaves its bit clear,
      // and a layer 0 would set bit 0.
      int32_t seen = 0;
      for (int32_t i = 0; i < kMobileLayerOrderLength; ++i) seen |= 1 << LayerDrawOrder(d, alt)[i];
      EXPECT_EQ(seen, 0x3FFFFFE) << "every layer 1-25 once, direction " << d;
    }
}

}  // namespace
