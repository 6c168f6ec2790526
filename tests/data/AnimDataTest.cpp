/*
 * Checks the animation table from two sides: how animdata.mul and group patches fill it, and how
 * animCrap::Update steps its entries and hands frames to objects. File tests lay out bytes with
 * AnimFile, which computes its own offsets, so a wrong offset in the loader shows up. Update tests
 * fill entries with SetEntry and put FakeObjects into a FakeList that records the draw list calls.
 * A step moves an entry's currentFrame, and the frame byte found there becomes the object's art
 * increment. The table and the tick outlive a test, so the fixture reloads and resets them first.
 */
#include <cstring>
#include <string>
#include <vector>

#include "app/KOReport.h"
#include "app/MemoryManager.h"
#include "data/AnimData.h"
#include "data/GameFiles.h"
#include "support/TestSupport.h"
#include "tools/datakit/AnimDataWriter.h"
#include "tools/datakit/TileDataWriter.h"
#include "world/TileData.h"

namespace {

// An animdata.mul built byte by byte from the layout.
struct AnimFile {
  // The size is 2048 groups of 548 bytes, each a 4-byte header and eight 68-byte entries: 2048 *
  // 548 = 1122304, for 16384 entries.
  std::vector<uint8_t> bytes = std::vector<uint8_t>(1122304, 0);
  // Entry 9 is the second entry of group 1, so it starts at 548 + 4 + 68 = 620.
  static size_t At(int e) { return 548 * size_t(e / 8) + 4 + 68 * size_t(e % 8); }
  // Takes at most 64 frames; more would run into the four bytes that follow them. Frames not given
  // keep the bytes already there.
  void Entry(int e, std::vector<uint8_t> frames, uint8_t current, uint8_t count, uint8_t interval, uint8_t delay) {
    size_t at = At(e);
    for (size_t k = 0; k < frames.size(); ++k) bytes[at + k] = frames[k];
    bytes[at + 64] = current;
    bytes[at + 65] = count;
    bytes[at + 66] = interval;
    bytes[at + 67] = delay;
  }
};

// Lives in the registry as the world's objects do.
struct FakeObject {
  FakeObject() { LiveObjects::Add(this); }
  ~FakeObject() { LiveObjects::Remove(this); }
  // A copy would not pass through the constructor that calls Add, yet its destructor would call
  // Remove, so copying is ruled out.
  FakeObject(const FakeObject&) = delete;
  FakeObject& operator=(const FakeObject&) = delete;
  uint32_t checkWord = MemoryManager::VALID_OBJECT_BIT_PATTERN;
  uint16_t graphic = 0;
  bool hidden = false;
  // Lies outside the frame bytes 10 to 73 that SetEntry writes, so an object the update never
  // changed can be told apart.
  uint8_t increment = 0xEE;
  int removals = 0, additions = 0;
  bool inDrawList = true;
};

// The list over plain test objects, recording what the update did.
class FakeList : public AnimatedObjectList {
 public:
  std::vector<FakeObject*> objects;
  void* First() override { return objects.empty() ? nullptr : objects[0]; }
  // Searches for the object and returns its successor, or null after the last one. An object may
  // be in the list only once: the search stops at its first place, so a repeat would make the walk
  // go round forever.
  void* Next(void* o) override {
    for (size_t i = 0; i + 1 < objects.size(); ++i)
      if (objects[i] == o) return objects[i + 1];
    return nullptr;
  }
  uint32_t CheckWord(void* o) override { return As(o)->checkWord; }
  bool IsHidden(void* o) override { return As(o)->hidden; }
  uint16_t Graphic(void* o) override { return As(o)->graphic; }
  void SetArtIncrement(void* o, uint8_t inc) override {
    // Enforces the order remove, change, add. inDrawList starts true, so a change without a
    // removal before it fails here.
    EXPECT_FALSE(As(o)->inDrawList) << "changed while in the draw list";
    As(o)->increment = inc;
  }
  void RemoveFromDrawList(void* o) override {
    As(o)->inDrawList = false;
    ++As(o)->removals;
  }
  void AddToDrawList(void* o) override {
    As(o)->inDrawList = true;
    ++As(o)->additions;
  }

 private:
  static FakeObject* As(void* o) { return static_cast<FakeObject*>(o); }
};

// Frame k holds 10 + k, so a test can read the frame number from an object's increment and notice
// if the index was passed on instead of the byte. The graphic must be below 16384, as the entry
// pointer is used without a null check.
void SetEntry(uint16_t graphic, uint8_t count, uint8_t interval, uint8_t delay) {
  AnimDataEntry* a = GetAnimDataEntry(graphic);
  *a = AnimDataEntry{};
  for (int k = 0; k < 64; ++k) a->frames[k] = uint8_t(10 + k);
  a->frameCount = count;
  a->interval = interval;
  a->startDelay = delay;
}

class AnimDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before LoadAnimData, so that the load looks in the empty temporary folder.
    gamefiles::SetDataFolder(dir.path());
    LoadAnimData();   // no file: a clean table
    // Tests count their ticks from 1, so the tick left by an earlier test has to go.
    animCrap::ResetTick();
    animCrap::SetObjectList(&list);
  }
  void TearDown() override {
    // The list is a member of the fixture and is about to be destroyed, so the update must not
    // keep a pointer to it.
    animCrap::SetObjectList(nullptr);
    gamefiles::SetDataFolder("");
  }
  test::TempFolder dir;
  FakeList list;
};

TEST_F(AnimDataTest, MissingFileLeavesIntervalsEightAndNoFrames) {
  for (uint32_t g : {0u, 100u, 16383u}) {
    EXPECT_EQ(GetAnimDataEntry(g)->interval, 8);
    EXPECT_EQ(GetAnimDataEntry(g)->frameCount, 0);
  }
  // The table ends at 16383; the first number past it gives null.
  EXPECT_EQ(GetAnimDataEntry(16384), nullptr);
}

TEST_F(AnimDataTest, FileIsReadFromTheLayout) {
  AnimFile f;
  for (int g = 0; g < 2048; ++g) f.bytes[548 * size_t(g)] = 0xAB;   // group headers are skipped
  f.Entry(0, {1, 2, 3}, 0, 3, 4, 1);
  f.Entry(9, {5, 6}, 1, 2, 7, 0);
  // The last entry starts at 548 * 2047 + 4 + 68 * 7 = 1122236 and ends exactly with the file.
  f.Entry(16383, {9}, 0, 1, 2, 3);
  f.Entry(20, {}, 200, 90, 1, 0);   // a stored frame past the frames, a count past 64
  // The name has capitals here and is lower case in the other tests; the loader has to find both.
  plat::WriteWholeFile(dir.file("AnimData.mul"), f.bytes.data(), f.bytes.size());
  LoadAnimData();
  EXPECT_EQ(GetAnimDataEntry(0)->frames[2], 3);
  EXPECT_EQ(GetAnimDataEntry(0)->frameCount, 3);
  EXPECT_EQ(GetAnimDataEntry(0)->interval, 4);
  EXPECT_EQ(GetAnimDataEntry(0)->startDelay, 1);
  EXPECT_EQ(GetAnimDataEntry(9)->currentFrame, 1);
  EXPECT_EQ(GetAnimDataEntry(9)->interval, 7);
  EXPECT_EQ(GetAnimDataEntry(16383)->startDelay, 3);
  EXPECT_EQ(GetAnimDataEntry(20)->frameCount, 64);
  // The stored 200 is held to the last frame of the limited count, 64 - 1.
  EXPECT_EQ(GetAnimDataEntry(20)->currentFrame, 63);
  EXPECT_EQ(GetAnimDataEntry(1)->interval, 0);   // the file's value replaces the 8
}

TEST_F(AnimDataTest, ShortFileKeepsWhatItHolds) {
  AnimFile f;
  f.Entry(0, {1}, 0, 1, 4, 0);
  f.Entry(8, {1}, 0, 1, 4, 0);
  // Entry 8 starts at 552, so the file ends 30 bytes into its frames, before its interval.
  plat::WriteWholeFile(dir.file("animdata.mul"), f.bytes.data(), AnimFile::At(8) + 30);
  LoadAnimData();
  EXPECT_NE(std::string(KOReport::lastText()).find("entries from 8 on"), std::string::npos) << KOReport::lastText();
  EXPECT_EQ(GetAnimDataEntry(0)->interval, 4);
  // The cut entry is dropped whole and keeps the default 8, not the 4 written for it.
  EXPECT_EQ(GetAnimDataEntry(8)->interval, 8);
}

// Where a file ends decides the first entry left empty: inside a record or
// a group's header, the entry there is the first.
TEST_F(AnimDataTest, ShortFilesReportTheFirstEntryTheyLack) {
  struct Case {
    size_t size;
    int firstMissing;
  };
  // 71 bytes stop one short of entry 0's end, and 72 complete it. 551 bytes end inside the header
  // of group 1, so entry 8 is missing; 620 complete entry 8 and leave 9 as the first missing.
  for (const Case& c : {Case{4 + 67, 0}, Case{4 + 68, 1}, Case{548 + 3, 8}, Case{548 + 4 + 68, 9},
                        Case{1122304 - 1, 16383}}) {
    AnimFile f;
    // The entry just before the gap gets interval 5, so that data kept from the file differs from
    // the default 8.
    if (c.firstMissing > 0) f.Entry(c.firstMissing - 1, {1}, 0, 1, 5, 0);
    plat::WriteWholeFile(dir.file("animdata.mul"), f.bytes.data(), c.size);
    LoadAnimData();
    const std::string wanted = "entries from " + std::to_string(c.firstMissing) + " on";
    EXPECT_NE(std::string(KOReport::lastText()).find(wanted), std::string::npos) << c.size << ": " << KOReport::lastText();
    if (c.firstMissing > 0) {
      EXPECT_EQ(GetAnimDataEntry(uint32_t(c.firstMissing - 1))->interval, 5) << c.size;
    }
    EXPECT_EQ(GetAnimDataEntry(uint32_t(c.firstMissing))->interval, 8) << c.size;
  }
}

// An entry keeps its steps between lookups, and a new load starts it afresh
// from the file.
TEST_F(AnimDataTest, EntriesKeepTheirStateUntilTheNextLoad) {
  AnimFile f;
  f.Entry(40, {1, 2, 3}, 0, 3, 1, 0);
  plat::WriteWholeFile(dir.file("animdata.mul"), f.bytes.data(), f.bytes.size());
  LoadAnimData();
  // The pointer leads into the table itself, so a write through it is seen by the next lookup.
  GetAnimDataEntry(40)->currentFrame = 2;
  EXPECT_EQ(GetAnimDataEntry(40)->currentFrame, 2);
  LoadAnimData();
  EXPECT_EQ(GetAnimDataEntry(40)->currentFrame, 0);
  EXPECT_EQ(GetAnimDataEntry(40)->frameCount, 3);
}

// An entry with interval 5 and start delay 2 steps on ticks 3, 8, 13, ...
TEST_F(AnimDataTest, StepsOnTheTicksOfItsIntervalAndDelay) {
  SetEntry(100, 4, 5, 2);
  FakeObject o;
  o.graphic = 100;
  list.objects = {&o};
  std::vector<int> steppedOn;
  for (int t = 1; t <= 14; ++t) {
    int before = o.removals;
    animCrap::Update();
    EXPECT_EQ(animCrap::Tick(), t);
    // A step takes the object out of the draw list, so a higher removal count marks a tick that
    // stepped.
    if (o.removals != before) steppedOn.push_back(t);
  }
  // On these ticks tick plus delay is a multiple of the interval: 3 + 2 = 5, 8 + 2 = 10, 13 + 2 =
  // 15.
  EXPECT_EQ(steppedOn, (std::vector<int>{3, 8, 13}));
  EXPECT_EQ(o.additions, 3);
  EXPECT_EQ(GetAnimDataEntry(100)->currentFrame, 3);
  // This 13 is the frame byte, 10 + 3 after three steps; the 13 below is the tick of the last
  // step.
  EXPECT_EQ(o.increment, 13);
  EXPECT_EQ(GetAnimDataEntry(100)->lastStepTick, 13);
}

TEST_F(AnimDataTest, FrameCountsWrapAndStayInsideTheFrames) {
  struct Case {
    uint8_t count;
    uint8_t startFrame;
    std::vector<uint8_t> frames;   // current frame after each step
  };
  const Case cases[] = {
      {0, 0, {0, 0, 0}},
      {1, 0, {0, 0, 0}},
      {3, 0, {1, 2, 0, 1}},
      {64, 62, {63, 0, 1}},
      {3, 63, {0, 1, 2, 0}},   // a stored frame past the count wraps at once
      {0, 63, {0, 0}},
  };
  for (const Case& c : cases) {
    // Interval 1 with no delay steps on every tick, so the cases do not depend on the tick the
    // previous one ended on.
    SetEntry(200, c.count, 1, 0);
    GetAnimDataEntry(200)->currentFrame = c.startFrame;
    FakeObject o;
    o.graphic = 200;
    // The object lives for one pass of the loop, so the list must be refilled before the next
    // Update.
    list.objects = {&o};
    std::vector<uint8_t> seen;
    for (size_t i = 0; i < c.frames.size(); ++i) {
      animCrap::Update();
      seen.push_back(GetAnimDataEntry(200)->currentFrame);
      EXPECT_EQ(o.increment, 10 + seen.back());
    }
    EXPECT_EQ(seen, c.frames) << "count " << int(c.count) << " from " << int(c.startFrame);
  }
}

// An interval of 0 is ordinary data: it is what a loaded file gives to entries left blank in it.
TEST_F(AnimDataTest, IntervalZeroIsNeverTouched) {
  SetEntry(300, 4, 0, 0);
  FakeObject o;
  o.graphic = 300;
  list.objects = {&o};
  for (int i = 0; i < 10; ++i) animCrap::Update();
  EXPECT_EQ(o.removals, 0);
  EXPECT_EQ(o.increment, 0xEE);
}

// Objects of one graphic share the entry: it steps once per tick, the
// second object only copies the frame.
TEST_F(AnimDataTest, ObjectsOfOneGraphicAdvanceTogether) {
  SetEntry(400, 5, 2, 0);
  FakeObject a, b, other;
  a.graphic = b.graphic = 400;
  other.graphic = 401;
  SetEntry(401, 5, 2, 0);
  // The object with the other graphic stands between a and b, so the shared entry must be
  // recognised as already stepped even when its objects are not neighbours.
  list.objects = {&a, &other, &b};
  for (int t = 1; t <= 6; ++t) {
    animCrap::Update();
    EXPECT_EQ(a.increment, b.increment) << t;
    EXPECT_EQ(a.increment, other.increment) << t;
  }
  // Interval 2 steps on ticks 2, 4 and 6. Had each of the two objects stepped the entry, six steps
  // over five frames would end on frame 1.
  EXPECT_EQ(GetAnimDataEntry(400)->currentFrame, 3);
  EXPECT_EQ(a.removals, 3);
  EXPECT_EQ(b.removals, 3);
}

TEST_F(AnimDataTest, HiddenObjectCatchesUpWhenShown) {
  SetEntry(500, 8, 1, 0);
  FakeObject shown, hidden;
  shown.graphic = hidden.graphic = 500;
  list.objects = {&shown, &hidden};
  animCrap::Update();
  hidden.hidden = true;
  for (int i = 0; i < 3; ++i) animCrap::Update();
  // The first update gave both objects frame 1, byte 11. Three more steps bring the entry to frame
  // 4, while the hidden object keeps its old byte and stays in the draw list.
  EXPECT_EQ(hidden.increment, 11);
  EXPECT_EQ(hidden.removals, 1);
  EXPECT_EQ(shown.increment, 14);
  hidden.hidden = false;
  animCrap::Update();
  // The object takes the entry's present frame, 5, at once instead of stepping on from the frame
  // it last showed.
  EXPECT_EQ(hidden.increment, 15);
  EXPECT_EQ(shown.increment, 15);
}

TEST_F(AnimDataTest, InvalidObjectStopsTheUpdate) {
  SetEntry(600, 4, 1, 0);
  FakeObject good, bad, after;
  good.graphic = bad.graphic = after.graphic = 600;
  // The object is still registered by its constructor, so the wrong check word alone makes it
  // invalid.
  bad.checkWord = 0x12345678;
  list.objects = {&good, &bad, &after};
  animCrap::Update();
  EXPECT_STREQ(KOReport::lastText(),
               "animCrap::Update: either pointer 'pObj' is not valid, or the data it points to is not valid. "
               "breaking out of loop.\n");
  // The object ahead of the invalid one was already updated and stays so; the one behind it is not
  // reached.
  EXPECT_EQ(good.removals, 1);
  EXPECT_EQ(after.removals, 0);
  // A graphic past the table is skipped, not read.
  FakeObject far;
  far.graphic = 0xFFFF;
  list.objects = {&far};
  animCrap::Update();
  EXPECT_EQ(far.removals, 0);
}

TEST_F(AnimDataTest, PatchReplacesWholeGroupsOnly) {
  std::vector<uint8_t> group(548, 0);
  // Fills one group as it lies in the file. Patched in as group 3, it covers entries 3 * 8 = 24 to
  // 31.
  for (int i = 0; i < 8; ++i) {
    size_t at = 4 + 68 * size_t(i);
    group[at] = uint8_t(i);
    group[at + 64] = 99;       // current frame, clamped
    group[at + 65] = 200;      // frame count, held to 64
    group[at + 66] = uint8_t(i + 1);
    group[at + 67] = 2;
  }
  ASSERT_TRUE(PatchAnimDataGroup(3, group.data(), group.size()));
  EXPECT_EQ(GetAnimDataEntry(24)->interval, 1);
  EXPECT_EQ(GetAnimDataEntry(31)->frames[0], 7);
  // This 8 is i + 1 for the last entry but also the default, so the frame byte checked above is
  // what proves the patch reached it.
  EXPECT_EQ(GetAnimDataEntry(31)->interval, 8);
  EXPECT_EQ(GetAnimDataEntry(31)->frameCount, 64);
  EXPECT_EQ(GetAnimDataEntry(31)->currentFrame, 63);
  EXPECT_EQ(GetAnimDataEntry(32)->interval, 8);   // the next group is untouched

  // Group numbers run from 0 to 2047, so both neighbours of that range are refused.
  EXPECT_FALSE(PatchAnimDataGroup(2048, group.data(), group.size()));
  EXPECT_FALSE(PatchAnimDataGroup(-1, group.data(), group.size()));
  EXPECT_FALSE(PatchAnimDataGroup(4, group.data(), 547));
  EXPECT_NE(std::string(KOReport::lastText()).find("holds 547 bytes"), std::string::npos);
  // Entry 32 is the first of group 4 and would hold interval 1 had the short patch been applied in
  // part.
  EXPECT_EQ(GetAnimDataEntry(32)->interval, 8);
}

// The kit's sequences load, and the kit's tile data marks exactly them as
// animated.
TEST_F(AnimDataTest, KitSequencesMatchTheKitsTileData) {
  ASSERT_TRUE(datakit::WriteAnimData(dir.path(), 5));
  LoadAnimData();
  for (size_t i = 0; i < datakit::kKitAnimationCount; ++i) {
    const datakit::KitAnimation& k = datakit::kKitAnimations[i];
    const AnimDataEntry* a = GetAnimDataEntry(k.graphic);
    EXPECT_EQ(a->frameCount, k.frameCount);
    EXPECT_EQ(a->interval, k.interval);
    EXPECT_EQ(a->startDelay, k.startDelay);
    // In the kit's sequences the last used frame holds its own index, so this also shows that the
    // frames were read to the end.
    EXPECT_EQ(a->frames[k.frameCount - 1], k.frameCount - 1);
  }
  // A graphic without a sequence reads 0 from the written file, not the default 8; the tile check
  // below relies on that difference.
  EXPECT_EQ(GetAnimDataEntry(0x0E75)->interval, 0);

  size_t animated = 0;
  for (size_t i = 0; i < datakit::kKitItemTileCount; ++i) {
    const datakit::KitItemTile& t = datakit::kKitItemTiles[i];
    if (!(t.flags & kTileFlagAnimated)) continue;
    ++animated;
    EXPECT_NE(GetAnimDataEntry(t.graphic)->interval, 0) << t.name;
  }
  // Each flagged tile has a sequence and the totals agree, so, as long as neither table repeats a
  // graphic, no sequence is left without a flagged tile.
  EXPECT_EQ(animated, datakit::kKitAnimationCount);
}

}  // namespace
