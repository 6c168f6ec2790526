/*
 * Writes runs of pixels from a source row to a destination row, recoloured through a hue ramp,
 * mixed with what lies beneath, or thinned to every second pixel. The lookup tables are filled
 * before main runs, and the spans then work from them and from shared state: the hue index, the
 * selected blend table and the stipple phase. A caller sets the hue or blend table first and then
 * hands over runs; a hueing span fetches its ramp once per call and takes a plainer path when
 * there is none. A count of zero or less draws nothing.
 */
#include "render/Spans.h"

#include <cstring>

#include "app/KOCfg.h"
#include "data/HueManager.h"
#include "render/DrawManager.h"
#include "render/GraphicManager.h"

int32_t CurrentSpanHue = 0;
uint32_t SpanStipplePhase = 0;

uint8_t LevelTable[kChannelLevels][kChannelLevels];
int32_t LevelValueTable[kChannelLevels][kChannelLevels];
int32_t LevelGreenTable[kChannelLevels][kChannelLevels];
int32_t LevelRedTable[kChannelLevels][kChannelLevels];
uint16_t BlendTables[kBlendTableCount][kChannelLevels][kChannelLevels];

namespace {

constexpr uint16_t kMaxChannel = 31;

const uint16_t (*g_selectedBlend)[kChannelLevels] = BlendTables[0];

uint16_t Cap(uint32_t v) { return uint16_t(v > kMaxChannel ? kMaxChannel : v); }

// The channels are not masked here, so each must already be at most 31 or it would spill into its
// neighbour. Bit 15 of the result stays clear.
uint16_t Pack(uint32_t r, uint32_t g, uint32_t b) { return uint16_t((r << 10) | (g << 5) | b); }

// The tables exist before the program's own start-up runs.
struct TablesAtLoad {
  TablesAtLoad() {
    BuildSpanBlendTables();
    // The red and green level tables take whatever shifts g_PixelFormat holds at this moment.
    DrawManager::BuildBlendTables();
  }
} g_tablesAtLoad;

// The ramp colour of a source pixel's red or green channel.
inline uint16_t ByRed(const uint16_t* ramp, uint16_t s) { return ramp[RedOf(s)]; }
inline uint16_t ByGreen(const uint16_t* ramp, uint16_t s) { return ramp[GreenOf(s)]; }

}  // namespace

void BuildSpanBlendTables() {
  for (uint32_t d = 0; d < kChannelLevels; ++d)
    for (uint32_t s = 0; s < kChannelLevels; ++s) {
      // The shift divides by 32, not 31, so full times full gives 961 >> 5 = 30: multiplying by
      // white darkens slightly.
      const uint32_t product = (d * s) >> 5;
      BlendTables[0][d][s] = uint16_t(product);
      BlendTables[1][d][s] = Cap(d + s);
      BlendTables[2][d][s] = Cap(d + s + product);
      // Half the sum plus the product can pass 31, hence the cap: 20 and 24 give 22 + 15 = 37,
      // stored as 31.
      BlendTables[3][d][s] = Cap(((d + s) >> 1) + product);
      BlendTables[4][d][s] = Cap(((d + s) >> 2) + product);
      // The values are unsigned, so a difference below zero would wrap to a huge number; it is
      // tested first and becomes 0. With d = 5 and s = 9 this table holds 0 and the next one 4.
      BlendTables[5][d][s] = uint16_t(d > s ? d - s : 0);
      BlendTables[6][d][s] = uint16_t(s > d ? s - d : 0);
    }
}

namespace {

constexpr std::array<uint8_t, kGreyLevelTableSize> BuildGreyLevels() {
  std::array<uint8_t, kGreyLevelTableSize> levels{};
  for (uint32_t p = 0; p < uint32_t(kGreyLevelTableSize); ++p)
    levels[p] = uint8_t((((p >> 5) & 31) + ((p >> 11) & 15) + (p & 31)) / 3);
  return levels;
}

}  // namespace

constinit const std::array<uint8_t, kGreyLevelTableSize> GreyLevelTable = BuildGreyLevels();

void DrawManager::BuildBlendTables() {
  // The shifts are baked into the red and green tables, so a change of g_PixelFormat reaches them
  // only when this runs again.
  const int32_t red = g_PixelFormat.redShift, green = g_PixelFormat.greenShift;
  for (int32_t level = 0; level < kChannelLevels; ++level)
    for (int32_t channel = 0; channel < kChannelLevels; ++channel) {
      // Channel 20 at level 8 gives 20 * 24 / 32 = 15. Note the index order below: LevelTable is
      // [level][channel], the three integer tables are [channel][level].
      const int32_t v = channel * (32 - level) / 32;
      LevelTable[level][channel] = uint8_t(v);
      LevelValueTable[channel][level] = v;
      LevelGreenTable[channel][level] = v << green;
      LevelRedTable[channel][level] = v << red;
    }
}

bool IsBlendModeNone(int32_t mode) { return (mode & 15) == 0; }

void SelectBlendTable(int32_t mode) {
  const int32_t m = mode & 15;
  // Only the low four bits count: mode 0x23 picks BlendTables[2]. Mode 0 also lands on the
  // multiply table, so a caller that wants no blending has to test IsBlendModeNone itself.
  g_selectedBlend = BlendTables[m >= 1 && m <= kBlendTableCount ? m - 1 : 0];
}

const uint16_t (*SelectedBlendTable())[kChannelLevels] { return g_selectedBlend; }

const uint16_t* CurrentSpanRamp() {
  // The hue table's one accessor answers null outside hue numbers 1..3000.
  return CurrentSpanHue < 0 ? nullptr : HueManager::GetHueColours(uint32_t(CurrentSpanHue) + 1);
}

// The channel readers mask to 0..31, so no pixel value can index outside the table. Unlike the
// translucent rules, the result may be 0.
uint16_t TableBlend(uint16_t d, uint16_t s) {
  const uint16_t (*t)[kChannelLevels] = g_selectedBlend;
  return Pack(t[RedOf(d)][RedOf(s)], t[GreenOf(d)][GreenOf(s)], t[BlueOf(d)][BlueOf(s)]);
}

void SpanCopy(uint16_t* destination, const uint16_t* source, int32_t count) {
  // A negative count cast to size_t would become an enormous length, so it is stopped here.
  if (count > 0) memmove(destination, source, size_t(count) * 2);
}

void SpanCopyTransparent(uint16_t* destination, const uint16_t* source, int32_t count) {
  // Windows draw their art with this every frame, much of it transparent:
  // eight pixels are looked at together, a transparent eight is not
  // touched, and the rest is a select rather than a skipped store, so that
  // it is copied eight at a time.
  constexpr int32_t kStep = 8;
  int32_t i = 0;
  for (; i + kStep <= count; i += kStep) {
    // Two 64-bit words hold the eight pixels; memcpy reads them without needing 8-byte alignment.
    uint64_t low, high;
    memcpy(&low, source + i, sizeof low);
    memcpy(&high, source + i + 4, sizeof high);
    if ((low | high) == 0) continue;
    for (int32_t k = i; k < i + kStep; ++k) {
      const uint16_t s = source[k];
      destination[k] = s ? s : destination[k];
    }
  }
  // The last pixels, at most seven, that do not fill a step.
  for (; i < count; ++i)
    if (source[i]) destination[i] = source[i];
}

void SpanHue(uint16_t* destination, const uint16_t* source, int32_t count) {
  const uint16_t* ramp = CurrentSpanRamp();
  if (!ramp) return SpanCopyTransparent(destination, source, count);
  // The test is on the source, not on the ramp's colour, so a ramp entry of 0 is still written.
  for (int32_t i = 0; i < count; ++i)
    if (source[i]) destination[i] = ByRed(ramp, source[i]);
}

void SpanHueOpaque(uint16_t* destination, const uint16_t* source, int32_t count) {
  // An index past the table takes hue 1, while a negative one still gets a null ramp and is copied
  // unhued.
  const uint16_t* ramp = CurrentSpanHue > kHueCount - 1 ? HueManager::GetHueColours(1) : CurrentSpanRamp();
  if (!ramp) return SpanCopy(destination, source, count);
  for (int32_t i = 0; i < count; ++i) destination[i] = ByRed(ramp, source[i]);
}

void SpanPartialHue(uint16_t* destination, const uint16_t* source, int32_t count) {
  const uint16_t* ramp = CurrentSpanRamp();
  if (!ramp) return SpanCopyTransparent(destination, source, count);
  for (int32_t i = 0; i < count; ++i) {
    const uint16_t s = source[i];
    // Only grey pixels take the ramp; coloured ones are copied as they are. For a grey pixel red
    // equals the other channels, so it serves as the brightness.
    if (s) destination[i] = IsGreyPixel(s) ? ByRed(ramp, s) : s;
  }
}

void SpanPartialHueOpaque(uint16_t* destination, const uint16_t* source, int32_t count) {
  const uint16_t* ramp = CurrentSpanRamp();
  if (!ramp) return SpanCopy(destination, source, count);
  for (int32_t i = 0; i < count; ++i) {
    const uint16_t s = source[i];
    // A source of 0 counts as grey and so becomes the ramp's first colour.
    destination[i] = IsGreyPixel(s) ? ByRed(ramp, s) : s;
  }
}

void SpanHueByGreen(uint16_t* destination, const uint16_t* source, int32_t count) {
  const uint16_t* ramp = CurrentSpanRamp();
  if (!ramp) return SpanCopy(destination, source, count);
  for (int32_t i = 0; i < count; ++i) destination[i] = ByGreen(ramp, source[i]);
}

void SpanBlendTable(uint16_t* destination, const uint16_t* source, int32_t count) {
  // Source 0 is blended like any other: multiply turns the destination black, add leaves its
  // channels as they were.
  for (int32_t i = 0; i < count; ++i) destination[i] = TableBlend(destination[i], source[i]);
}

void SpanHueByGreenBlend(uint16_t* destination, const uint16_t* source, int32_t count) {
  const uint16_t* ramp = CurrentSpanRamp();
  if (!ramp) return SpanBlendTable(destination, source, count);
  for (int32_t i = 0; i < count; ++i) destination[i] = TableBlend(destination[i], ByGreen(ramp, source[i]));
}

// The half blends choose by a mask instead of a branch: overhead texts
// that overlap are blended whole, hundreds of rows a frame, and the loop
// without a branch is vectorised. A source never overlaps its destination.
// Each is made in the widest vectors the processor has (chosen when the
// program loads) and a plain version: a crowd's texts, many deep, are
// millions of pixels in the frame after they speak. The versions are this
// file's own; the names the others call forward to them, so that every
// compiler links them alike.
#if defined(__x86_64__)
#define KO_BLEND_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define KO_BLEND_CLONES
#endif
namespace {

KO_BLEND_CLONES void Blend50Rows(uint16_t* __restrict destination, const uint16_t* __restrict source, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const uint16_t under = destination[i], over = source[i];
    // All ones where the source is 0, which keeps the destination; all zeros elsewhere, which lets
    // the blend through.
    const uint16_t keep = uint16_t(over == 0 ? 0xFFFF : 0);
    destination[i] = uint16_t((under & keep) | (Blend50(under, over) & ~keep));
  }
}

KO_BLEND_CLONES void HalfBlend565Rows(uint16_t* __restrict destination, const uint16_t* __restrict source,
                                      int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const uint16_t under = destination[i], over = source[i];
    const uint16_t keep = uint16_t(over == 0 ? 0xFFFF : 0);
    // A 565 pixel uses all 16 bits, so HalfBlend565 halves both sides before adding, and the sum
    // still fits.
    destination[i] = uint16_t((under & keep) | (HalfBlend565(under, over) & ~keep));
  }
}

}  // namespace

void SpanBlend50(uint16_t* destination, const uint16_t* source, int32_t count) {
  Blend50Rows(destination, source, count);
}

void SpanHalfBlend565(uint16_t* destination, const uint16_t* source, int32_t count) {
  HalfBlend565Rows(destination, source, count);
}

void SpanTranslucent75(uint16_t* destination, const uint16_t* source, int32_t count) {
  // Three parts source to one part destination. Source 0 is not skipped but darkens: a destination
  // blue of 28 becomes 7.
  for (int32_t i = 0; i < count; ++i) destination[i] = Translucent75(destination[i], source[i]);
}

void SpanTranslucent25(uint16_t* destination, const uint16_t* source, int32_t count) {
  for (int32_t i = 0; i < count; ++i) destination[i] = Translucent25(destination[i], source[i]);
}

void SpanHueTranslucent75(uint16_t* destination, const uint16_t* source, int32_t count) {
  const uint16_t* ramp = CurrentSpanRamp();
  if (!ramp) return SpanTranslucent75(destination, source, count);
  for (int32_t i = 0; i < count; ++i) destination[i] = Translucent75(destination[i], ByRed(ramp, source[i]));
}

void SpanPartialHueTranslucent75(uint16_t* destination, const uint16_t* source, int32_t count) {
  const uint16_t* ramp = CurrentSpanRamp();
  for (int32_t i = 0; i < count; ++i) {
    const uint16_t s = source[i];
    // Pixels that are not grey, and every pixel when there is no ramp, are written opaque rather
    // than blended.
    destination[i] = ramp && IsGreyPixel(s) ? Translucent75(destination[i], ByRed(ramp, s)) : s;
  }
}

void SpanTranslucent75Transparent(uint16_t* destination, const uint16_t* source, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    if (source[i]) destination[i] = Translucent75(destination[i], source[i]);
}

void SpanHueTranslucent75Transparent(uint16_t* destination, const uint16_t* source, int32_t count) {
  const uint16_t* ramp = CurrentSpanRamp();
  if (!ramp) return SpanTranslucent75Transparent(destination, source, count);
  for (int32_t i = 0; i < count; ++i)
    if (source[i]) destination[i] = Translucent75(destination[i], ByRed(ramp, source[i]));
}

void SpanPartialHueTranslucent75Transparent(uint16_t* destination, const uint16_t* source, int32_t count) {
  const uint16_t* ramp = CurrentSpanRamp();
  for (int32_t i = 0; i < count; ++i) {
    const uint16_t s = source[i];
    if (!s) continue;
    destination[i] = ramp && IsGreyPixel(s) ? Translucent75(destination[i], ByRed(ramp, s)) : s;
  }
}

bool SpanLeavesTransparent(SpanRoutine span) {
  // The two hueing spans qualify even without a ramp, since they then fall back to
  // SpanCopyTransparent. Other spans that skip 0, such as SpanTranslucent75Transparent, still
  // answer false.
  return span == SpanCopyTransparent || span == SpanHue || span == SpanPartialHue;
}

void SpanRecolourBlood(uint16_t* destination, const uint16_t* source, int32_t count) {
  const uint16_t blood = uint16_t(g_Config.censoredBloodColor);
  const uint32_t br = RedOf(blood), bg = GreenOf(blood), bb = BlueOf(blood);
  for (int32_t i = 0; i < count; ++i) {
    const uint16_t s = source[i];
    const uint32_t red = RedOf(s);
    // Red must exceed green and blue together; a tie is copied unchanged.
    if (red > GreenOf(s) + BlueOf(s)) {
      // The source's red sets the brightness of the replacement colour. Red 31 gives level 0, the
      // full colour; red 23 gives level 8, where a channel of 20 becomes 15.
      const uint8_t* level = LevelTable[kMaxChannel - red];
      destination[i] = Pack(level[br], level[bg], level[bb]);
    } else {
      destination[i] = s;
    }
  }
}

int32_t SpanStippleFirstPixel() { return SpanStipplePhase == 0xFFFFFFFFu ? 0 : 1; }

void SpanStipple(uint16_t* destination, const uint16_t* source, int32_t count) {
  // Read before the phase is inverted, since the answer depends on the old value. From phase 0 the
  // first call starts at pixel 1 and the next at pixel 0, so one call per row gives a
  // checkerboard. The phase flips even for an empty run.
  const int32_t first = SpanStippleFirstPixel();
  SpanStipplePhase = ~SpanStipplePhase;
  for (int32_t i = first; i < count; i += 2)
    if (source[i]) destination[i] = source[i];
}

void ResetSpanStateForTests() {
  CurrentSpanHue = 0;
  SpanStipplePhase = 0;
  g_selectedBlend = BlendTables[0];
  BuildSpanBlendTables();
  DrawManager::BuildBlendTables();
}
