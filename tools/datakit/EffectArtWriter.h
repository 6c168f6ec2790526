// The data kit's effect art: animated item art for missiles, explosions and
// sparkles (with their animation data), the lightning bolts' gump arts
// 20000-20009 and the snow flakes' gump arts 6000 and 6001. The other
// writers ask these tables for what they add.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/datakit/AnimDataWriter.h"
#include "tools/datakit/ArtWriter.h"
#include "tools/datakit/DataKit.h"

namespace datakit {

// The animated effect graphics: frame k shows graphic + k.
constexpr uint16_t kKitMissileArt = 0x36E4;       // a flying bolt, 5 frames
constexpr uint16_t kKitSparkleArt = 0x373A;       // sparkles on a mobile, 10 frames
constexpr uint16_t kKitExplosionArt = 0x36B1;     // 14001, 11 frames
constexpr uint16_t kKitBigExplosionArt = 0x36CB;  // 14027, 9 frames
extern const KitAnimation kKitEffectAnimations[];
extern const size_t kKitEffectAnimationCount;

// Every frame of every effect graphic, as art items (ids 0x4000 + graphic).
std::vector<KitItem> BuildEffectArtItems();

// The gump arts of the weather and the lightning.
bool IsKitEffectGumpArt(int32_t number);
void AddEffectGumpArtNumbers(std::vector<int32_t>* numbers);
KitPicture KitEffectGumpPicture(int32_t number);

}  // namespace datakit
