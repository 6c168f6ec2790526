/*
 * Builds the animation table in memory, one equal-sized record per graphic in ascending order, and
 * hands it to WriteKitFile in one piece. The sequences listed here and the effect sequences meet
 * in one lookup by graphic, whose gaps become all-zero records.
 */
#include "tools/datakit/AnimDataWriter.h"

#include <vector>

#include "data/AnimData.h"
#include "src/ByteReader.h"
#include "tools/datakit/EffectArtWriter.h"
#include "tools/datakit/WriterSeed.h"

namespace datakit {

// A flame, a water wheel, a clock face, a fountain and a brazier.
const KitAnimation kKitAnimations[] = {
    {0x1FD4, 6, 3, 0}, {0x1FD5, 6, 3, 1}, {0x2100, 8, 5, 2}, {0x2110, 4, 10, 0}, {0x1E00, 12, 2, 0},
};
const size_t kKitAnimationCount = sizeof kKitAnimations / sizeof kKitAnimations[0];

bool WriteAnimData(const std::string& folder, uint32_t seed) {
  WriterSeed rng(seed);
  std::vector<const KitAnimation*> byGraphic(kAnimDataEntryCount, nullptr);
  for (const KitAnimation& a : kKitAnimations) byGraphic[a.graphic] = &a;
  // Entered second, so an effect sequence replaces one listed above for the same graphic.
  for (size_t i = 0; i < kKitEffectAnimationCount; ++i) byGraphic[kKitEffectAnimations[i].graphic] = &kKitEffectAnimations[i];

  ByteWriter w;
  for (int e = 0; e < kAnimDataEntryCount; ++e) {
    if (e % kAnimDataEntriesPerGroup == 0) w.U32LE(rng.Next());
    const KitAnimation* a = byGraphic[size_t(e)];
    uint8_t frames[kAnimDataMaxFrames] = {};
    // Frames are stored as offsets, so a count of 6 gives 0 to 5 and leaves the rest 0.
    if (a)
      for (int k = 0; k < a->frameCount; ++k) frames[k] = uint8_t(k);
    w.Bytes(frames, sizeof frames);
    w.U8(0);   // current frame
    w.U8(a ? a->frameCount : 0);
    w.U8(a ? a->interval : 0);
    w.U8(a ? a->startDelay : 0);
  }
  return WriteKitFile(folder, "animdata.mul", w.bytes());
}

}  // namespace datakit
