/*
 * Classifies art graphics by inclusive number ranges and picks the span routine that draws an
 * object's pixels. The four graphic queries share one linear range search, and the value they
 * build on is the index of the matching range, or -1.
 */
#include "render/ObjectDraw.h"

#include "world/TileData.h"
#include "world/WorldObject.h"

namespace {

struct GraphicRange {
  int32_t first, last;
};

// The position of a range in this table is the group number SeeThroughGroup returns, so reordering
// rows renumbers the groups: graphic 3430 lies in the fourth range and gives 3.
constexpr GraphicRange kSeeThroughGroups[] = {
    {3397, 3404}, {3405, 3411}, {3420, 3426}, {3427, 3433}, {3443, 3449},
    {3450, 3455}, {3463, 3467}, {3468, 3472}, {4798, 4807},
};
constexpr GraphicRange kCensored[] = {{6941, 6942}, {7389, 7408}, {7583, 7588}, {7597, 7602}};
constexpr GraphicRange kNeverDrawn[] = {{1, 1}, {8600, 8610}, {8612, 8612}, {8636, 8636}};
// Blood splashes and pools: recoloured while `CensorBlood` is on.
constexpr GraphicRange kBlood[] = {{4650, 4655}, {7570, 7575}};

template <size_t N>
int32_t RangeIndex(const GraphicRange (&ranges)[N], int32_t graphic) {
  for (size_t i = 0; i < N; ++i)
    if (graphic >= ranges[i].first && graphic <= ranges[i].last) return int32_t(i);
  return -1;
}

}  // namespace

SpanRoutine SpanForDrawMode(uint32_t mode) {
  // The not-drawn bit wins over every other bit. The switch then matches the whole value, so an
  // unlisted combination such as 0x12 gets SpanCopy.
  if (mode & kDrawModeNotDrawn) return nullptr;
  switch (mode) {
    case 0x2:
    case 0x20002: return SpanHueOpaque;
    case 0x8:
    case 0x40008: return SpanTranslucent75;
    case 0xA: return SpanHueTranslucent75;
    case 0x10: return SpanRecolourBlood;
    case 0x20008:
    case 0x60008: return SpanTranslucent25;
    case 0x40002:
    case 0x60002: return SpanPartialHueOpaque;
    case 0x4000A: return SpanPartialHueTranslucent75;
    default: return SpanCopy;
  }
}

bool IsCensoredGraphic(int32_t graphic) { return RangeIndex(kCensored, graphic) >= 0; }
bool IsBloodGraphic(int32_t graphic) { return RangeIndex(kBlood, graphic) >= 0; }
bool IsNeverDrawnGraphic(int32_t graphic) { return RangeIndex(kNeverDrawn, graphic) >= 0; }
int32_t SeeThroughGroup(int32_t graphic) { return RangeIndex(kSeeThroughGroups, graphic); }

bool IsTranslucentHidden(CDrawItem* item) {
  // IsObj is asked first because the cast to CObj is only valid for objects.
  return item->IsObj() && IsFoliageGraphic(static_cast<CObj*>(item)->graphic);
}
