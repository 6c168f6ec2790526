// Animation data: the short art sequences of animated scenery (water, fire,
// clocks: items and statics whose tile data marks them animated).
//
// The sequences come from "animdata.mul", read once at start-up, and can be
// replaced group by group from the patch file. Once per world frame
// animCrap::Update steps every animated object on screen; all objects that
// show the same art id share one frame counter in the table, which advances
// at most once per tick at the sequence's own interval.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kAnimDataEntryCount = 16384;   // one per item graphic
constexpr int kAnimDataEntriesPerGroup = 8;
constexpr int kAnimDataGroupCount = kAnimDataEntryCount / kAnimDataEntriesPerGroup;   // 2048
constexpr int kAnimDataMaxFrames = 64;
constexpr int kAnimDataGroupHeaderSize = 4;
constexpr int kAnimDataRecordSize = 68;   // 64 frames, current, count, interval, delay
constexpr int kAnimDataGroupSize = kAnimDataGroupHeaderSize + kAnimDataEntriesPerGroup * kAnimDataRecordSize;
constexpr int kAnimDataFileSize = kAnimDataGroupCount * kAnimDataGroupSize;   // 1,122,304
// The interval every entry has before the file is read.
constexpr uint8_t kAnimDataDefaultInterval = 8;

struct AnimDataEntry {
  uint8_t frames[kAnimDataMaxFrames] = {};   // art-id increments of the sequence
  uint8_t currentFrame = 0;                  // always below 64
  uint8_t frameCount = 0;                    // at most 64
  uint8_t interval = 0;                      // update ticks per frame; 0: not animated
  uint8_t startDelay = 0;                    // phase added to the tick
  int32_t lastStepTick = 0;
};

// The entry of a graphic; null past the table.
AnimDataEntry* GetAnimDataEntry(uint32_t graphic);

// Clears the table, sets every interval to 8 and reads "animdata.mul" over
// it. A missing file leaves it so (nothing animates); a short one fills what
// it holds and is reported.
void LoadAnimData();

// The patch file's animation-data entry (file id 51): group `group` (entries
// 8 * group to 8 * group + 7) is overwritten from the patch bytes (a 4-byte
// header, then 8 records of 68 bytes). A group outside the table, or bytes
// that do not hold the whole group, are reported and change nothing.
bool PatchAnimDataGroup(int32_t group, const uint8_t* data, size_t size);

// The animated-object list as the update walks it. The world object code
// implements it over its list; objects are opaque here.
class AnimatedObjectList {
 public:
  virtual ~AnimatedObjectList() = default;
  // The list in order; null at the end.
  virtual void* First() = 0;
  virtual void* Next(void* object) = 0;
  // The object's check word (read only from a live pointer).
  virtual uint32_t CheckWord(void* object) = 0;
  virtual bool IsHidden(void* object) = 0;
  virtual uint16_t Graphic(void* object) = 0;
  // The art increment the drawing adds to the graphic.
  virtual void SetArtIncrement(void* object, uint8_t increment) = 0;
  virtual void RemoveFromDrawList(void* object) = 0;
  virtual void AddToDrawList(void* object) = 0;
};

class animCrap {
 public:
  // Advances the tick and steps every animated object. Called once per
  // world frame by CObjectManager::UpdateMovement. An invalid object on the
  // list is reported and ends this update.
  static void Update();

  // The list Update walks (null: none).
  static void SetObjectList(AnimatedObjectList* list);
  static int32_t Tick();
  static void ResetTick();
};
