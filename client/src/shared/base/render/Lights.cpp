#include "render/Lights.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "app/App.h"
#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/Presentation.h"
#include "data/MMF.h"
#include "render/CellItems.h"
#include "render/DrawItem.h"
#include "render/DrawManager.h"
#include "render/DrawView.h"
#include "render/GraphicManager.h"
#include "render/RunCopy.h"
#include "render/Spans.h"
#include "src/ByteReader.h"
#include "world/Mobile.h"
#include "world/TileData.h"
#include "world/Walking.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

const uint8_t kLightCurveA[32] = {0,  1,  2,  4,  6,  8,  11, 14, 17, 20, 23, 26, 29, 30, 31, 31,
                                  31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31};
const uint8_t kLightCurveB[32] = {0, 0, 0, 0, 0, 0, 0,  0,  1,  1,  2,  2,  3,  3,  4,  4,
                                  5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 17, 19, 21, 23, 25, 27};
const uint8_t kLightCurveC[32] = {0, 0, 0, 0, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
                                  1, 2, 3, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28};
const uint8_t kLightCurveD[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};

namespace {

constexpr int32_t kNoLight = kLightIdCount;
// The lowering of the one-channel pass: the shape's intensities.
constexpr int32_t kMonoCode = -1;
// LowerPlane works in whole groups of kGroup bytes and may read amounts and
// rewrite levels up to kGroup - 1 bytes past a row's part: the light maps
// and the lowering planes end in that many spare bytes.
constexpr int32_t kGroup = 32;
constexpr size_t kPlanePadding = kGroup;
// The candle and lantern graphics that the coloured pass lights with id 2.
constexpr int32_t kColouredId = 2;
// How far below a light's base its rectangle's centre sits.
constexpr int32_t kLightRaise = 22;

bool InRange(int32_t g, int32_t low, int32_t high) { return g >= low && g <= high; }

// The shape of a light id read from the mapped files; false (reported
// once when `report`) when its record is bad.
bool ReadShape(int32_t lightId, LightShape* shape, bool report = true);

// Shape bytes above 31 light as 31, so that every level stays in 0..31.
inline uint32_t Intensity(uint8_t v) { return v > kMaxLightLevel ? uint32_t(kMaxLightLevel) : v; }

// The amount each channel is lowered by, per colour code, for every
// intensity: the code's curves with their halves worked out once.
struct ChannelCurves {
  uint8_t red[32], green[32], blue[32];
};

enum class Curve { None, Full, Half, A, HalfA, B, C, HalfC, D };

uint8_t CurveValue(Curve c, uint32_t v) {
  switch (c) {
    case Curve::None: return 0;
    case Curve::Full: return uint8_t(v);
    case Curve::Half: return uint8_t(v / 2);
    case Curve::A: return kLightCurveA[v];
    case Curve::HalfA: return uint8_t(kLightCurveA[v] / 2);
    case Curve::B: return kLightCurveB[v];
    case Curve::C: return kLightCurveC[v];
    case Curve::HalfC: return uint8_t(kLightCurveC[v] / 2);
    case Curve::D: return kLightCurveD[v];
  }
  return 0;
}

struct ColourRule {
  int32_t code;
  Curve red, green, blue;
};

const ColourRule kColourRules[] = {
    {1, Curve::None, Curve::C, Curve::None},     {2, Curve::Half, Curve::Half, Curve::Full},
    {6, Curve::D, Curve::None, Curve::C},        {30, Curve::A, Curve::HalfA, Curve::None},
    {31, Curve::C, Curve::HalfC, Curve::None},   {40, Curve::Full, Curve::None, Curve::None},
    {60, Curve::C, Curve::C, Curve::None},       {61, Curve::B, Curve::B, Curve::None},
    {62, Curve::B, Curve::B, Curve::B},          {666, Curve::Full, Curve::Full, Curve::Full},
};
constexpr size_t kColourRuleCount = sizeof kColourRules / sizeof kColourRules[0];

// Which channels of a code's light lower nothing at any intensity and
// which lower alike: a block whose lights all leave a channel alone keeps
// it at the ambient level without a plane, and channels that every light
// over a block lowers alike share one plane.
enum ChannelLikeness : uint8_t {
  kRedUnlit = 1,
  kGreenUnlit = 2,
  kBlueUnlit = 4,
  kGreenAsRed = 8,
  kBlueAsRed = 16,
  kBlueAsGreen = 32,
};

struct ColourTables {
  ChannelCurves curves[kColourRuleCount];
  uint8_t likeness[kColourRuleCount] = {};
  ColourTables() {
    for (size_t i = 0; i < kColourRuleCount; ++i) {
      ChannelCurves& c = curves[i];
      for (uint32_t v = 0; v < 32; ++v) {
        c.red[v] = CurveValue(kColourRules[i].red, v);
        c.green[v] = CurveValue(kColourRules[i].green, v);
        c.blue[v] = CurveValue(kColourRules[i].blue, v);
      }
      auto unlit = [](const uint8_t(&curve)[32]) {
        return std::all_of(std::begin(curve), std::end(curve), [](uint8_t a) { return a == 0; });
      };
      auto alike = [](const uint8_t(&a)[32], const uint8_t(&b)[32]) { return std::memcmp(a, b, sizeof a) == 0; };
      likeness[i] = uint8_t((unlit(c.red) ? kRedUnlit : 0) | (unlit(c.green) ? kGreenUnlit : 0) |
                            (unlit(c.blue) ? kBlueUnlit : 0) | (alike(c.green, c.red) ? kGreenAsRed : 0) |
                            (alike(c.blue, c.red) ? kBlueAsRed : 0) | (alike(c.blue, c.green) ? kBlueAsGreen : 0));
    }
  }
  // Any code without a rule of its own lights white.
  size_t RuleOf(int32_t code) const {
    for (size_t i = 0; i < kColourRuleCount; ++i)
      if (kColourRules[i].code == code) return i;
    return kColourRuleCount - 1;
  }
  const ChannelCurves& For(int32_t code) const { return curves[RuleOf(code)]; }
  uint8_t LikenessOf(int32_t code) const { return likeness[RuleOf(code)]; }
};
const ColourTables g_colourTables;

struct LightFiles {
  std::unique_ptr<CMMF> index;
  std::unique_ptr<CMMF> shapes;
  // Ids whose bad record was already reported.
  bool reported[kLightIdCount] = {};
  // The amounts each shape lowers the channels by, per colour code and
  // number of sources stacked in one place: three planes of the shape's
  // size (red, green, blue), or one for the one-channel pass (kMonoCode),
  // worked out at first use and kept while the files stay mapped.
  std::map<std::tuple<const uint8_t*, int32_t, int32_t, int32_t, int32_t>, std::vector<uint8_t>> lowering;
  // Each id's record read once while the files stay mapped: a frame asks
  // the shape of every light in view.
  enum class Read : uint8_t { kNotYet, kNone, kShape };
  Read read[kLightIdCount] = {};
  LightShape shape[kLightIdCount];
  // The widest and tallest shape any record of the index gives: a
  // holder's light rectangle made with these holds that of every light it
  // may have, so that a light whose bound misses a walking step's strips is
  // passed over before its id and shape are looked up.
  int32_t widest = 0;
  int32_t tallest = 0;
  // `lowering`'s planes of one source per light id and colour rule (the
  // last for the one-channel pass), found once: the map's key is dear to
  // compare for every light over a frame.
  const uint8_t* single[kLightIdCount][kColourRuleCount + 1] = {};
};
LightFiles g_lights;

// A record of lightidx.mul: offset and length in light.mul, then the width
// and height that form the record's extra value.
struct LightIndexRecord {
  uint32_t offset = 0;
  uint32_t length = 0;
  uint16_t width = 0;
  uint16_t height = 0;
};

void ReportBadRecord(int32_t id, const char* what, uint64_t found, uint64_t limit) {
  if (g_lights.reported[id]) return;
  g_lights.reported[id] = true;
  KOReport::warning("thelightthingie: light %d in '%s': %s %llu is beyond %llu; the light is not drawn.\n", id,
                    kLightIndexFileName, what, static_cast<unsigned long long>(found),
                    static_cast<unsigned long long>(limit));
}

// A light whose holder stands right behind a tile higher than it sees
// nothing of it: anything in the cell one down-right that rises more than 4
// above the holder blocks it, except mobiles, creature parts, hidden items
// and objects of the see-through flag.
bool IsOccluded(CDrawItem* holder) {
  const int32_t column = (holder->x + 1) & kDrawTableMask, row = (holder->y + 1) & kDrawTableMask;
  for (CDrawItem* item = DrawMapThingie::table[row][column]; item; item = item->nextDraw) {
    if (holder->z + 4 >= item->z) continue;
    if (item->IsMobile() || item->IsBigMobComponent() || item->IsHidden()) continue;
    if (!item->IsLand() && (item->GetTileFlags() & 0x4)) continue;
    return true;
  }
  return false;
}

// A pixel darkened channel by channel: each channel c at level l becomes
// c * (32 - l) / 32 (the rule of `LevelTable`), written in the back
// buffer's format. Each channel is the high half of a 16-bit product: the
// pixel moved up one bit (red then fills the top bits) times keep << 10
// (at most 32768) is channel * keep / 32, in place for red and green and
// at the bottom for blue. Red and blue can share one product: blue's part
// stays under red's, whose low bits are 0. Plain 16-bit arithmetic, so that
// the loops below run on whole vectors of pixels.
[[gnu::always_inline]] inline uint16_t MulHigh(uint16_t a, uint16_t b) {
  return uint16_t((uint32_t(a) * uint32_t(b)) >> 16);
}

template <bool k565>
[[gnu::always_inline]] inline uint16_t Packed(uint16_t r, uint16_t g, uint16_t b) {
  return k565 ? uint16_t(r << 1 | g << 1 | b) : uint16_t(r | g | b);
}

template <bool k565>
[[gnu::always_inline]] inline uint16_t Darkened(uint16_t p, uint16_t keepRed, uint16_t keepGreen, uint16_t keepBlue) {
  const uint16_t up = uint16_t(p << 1);
  const uint16_t r = MulHigh(up & 0xF800, uint16_t(keepRed << 10)) & 0x7C00;
  const uint16_t g = MulHigh(up & 0x07C0, uint16_t(keepGreen << 10)) & 0x03E0;
  const uint16_t b = MulHigh(up & 0x003E, uint16_t(keepBlue << 10));
  return Packed<k565>(r, g, b);
}

// The same with one keep for the three channels.
template <bool k565>
[[gnu::always_inline]] inline uint16_t DarkenedEvenly(uint16_t p, uint16_t keep) {
  const uint16_t up = uint16_t(p << 1);
  const uint16_t k = uint16_t(keep << 10);
  const uint16_t rb = MulHigh(up & 0xF83E, k);
  const uint16_t g = MulHigh(up & 0x07C0, k) & 0x03E0;
  return Packed<k565>(rb & 0x7C00, g, rb & 0x001F);
}

[[gnu::always_inline]] inline uint16_t Keep(uint8_t level) { return uint16_t(32 - level); }

// The same for a keep below 32 (a level of 1 or more, as the ambient level
// always is where it darkens), in fewer steps: keep << 11 fits in 16 bits,
// so the pixel is multiplied as it is, red and blue in one product (red's
// part a multiple of 32, blue's under 32) and green in another that is
// exactly green * keep; the two are then merged through one mask each.
template <bool k565>
[[gnu::always_inline]] inline uint16_t DarkenedBelowFull(uint16_t p, uint16_t keep) {
  const uint16_t k = uint16_t(keep << 11);
  const uint16_t rb = MulHigh(p & 0x7C1F, k);
  const uint16_t g = MulHigh(p & 0x03E0, k);
  if (k565) return uint16_t(((rb & 0x7C00) | (g & 0x03E0)) << 1 | (rb & 0x001F));
  return uint16_t((rb & 0x7C1F) | (g & 0x03E0));
}

// The block's pixels, at the drawing base with the back buffer's pitch.
[[gnu::always_inline]] inline uint16_t* BlockRow(const ScreenRect& block, int32_t y) {
  return g_DrawingBase + int64_t(y) * g_Screen.gameAreaWidth + block.left;
}

// Without darkness every level is 0, whatever the lights: the pixels keep
// their colour and only change format.
void ApplyDaylight(const ScreenRect& block, bool to565) {
  if (!to565) return;
  const int32_t w = block.right - block.left;
  for (int32_t y = block.top; y < block.bottom; ++y) {
    uint16_t* row = BlockRow(block, y);
    Convert555To565(row, row, w);
  }
}

// The pixel loops of the pass, each made in the widest vectors the
// processor has (chosen when the program loads) and a plain version. The
// loops they call are inlined into each version; they take the back
// buffer's format as a constant. A 64-byte version was tried: it gained
// nothing measurable on a whole window and made a walking step's thin
// strips about a tenth dearer.
#if defined(__x86_64__)
#define KO_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define KO_VECTOR_CLONES
#endif

// A loop whose stores never reach what it reads, told to GCC, which builds
// the program; clang (the fuzz build, its sanitizers on) is told nothing.
#if defined(__GNUC__) && !defined(__clang__)
#define KO_NO_OVERLAP _Pragma("GCC ivdep")
#else
#define KO_NO_OVERLAP
#endif

// Calls `pixel(x)` for x in [0, w): in pieces of a fixed 16 and 8 pixels,
// each made into whole vectors, then one by one. A walking step's upright
// strip is lit in blocks 8 pixels wide, which a loop over any width would
// leave to its pixel-at-a-time tail. The levels that darken a pixel never
// lie among the pixels: the loops are told so (KO_NO_OVERLAP), or they
// would test it for every piece of a row.
template <class Pixel>
[[gnu::always_inline]] inline void ForEachPixel(int32_t w, Pixel pixel) {
  int32_t x = 0;
  for (; x + 16 <= w; x += 16)
    KO_NO_OVERLAP
    for (int32_t k = 0; k < 16; ++k) pixel(x + k);
  if (x + 8 <= w) {
    KO_NO_OVERLAP
    for (int32_t k = 0; k < 8; ++k) pixel(x + k);
    x += 8;
  }
  for (; x < w; ++x) pixel(x);
}

template <bool k565>
[[gnu::always_inline]] inline void MonoRows(const ScreenRect& block, const uint8_t* map) {
  const int32_t w = block.right - block.left;
  const uint8_t* m = map;
  for (int32_t y = block.top; y < block.bottom; ++y, m += w) {
    uint16_t* __restrict row = BlockRow(block, y);
    const uint8_t* __restrict levels = m;
    ForEachPixel(w, [&](int32_t x) { row[x] = DarkenedEvenly<k565>(row[x], Keep(levels[x])); });
  }
}

KO_VECTOR_CLONES void ApplyMonoPlain(const ScreenRect& block, const uint8_t* map, bool to565) {
  if (to565)
    MonoRows<true>(block, map);
  else
    MonoRows<false>(block, map);
}

// The levels of one channel of a block's coloured map: the channel's first
// row and the step to the next (0 for a row of the ambient level repeated).
struct ChannelRows {
  const uint8_t* first;
  int32_t step;
};

// Calls `each(pixels, red, green, blue, w)` on each row of the block with
// its levels (the one-channel map's rows as all three).
template <class Each>
[[gnu::always_inline]] inline void ForEachColouredRow(const ScreenRect& block, ChannelRows redRows,
                                                      ChannelRows greenRows, ChannelRows blueRows, Each each) {
  const int32_t w = block.right - block.left;
  const uint8_t *red = redRows.first, *green = greenRows.first, *blue = blueRows.first;
  for (int32_t y = block.top; y < block.bottom;
       ++y, red += redRows.step, green += greenRows.step, blue += blueRows.step)
    each(BlockRow(block, y), red, green, blue, w);
}

template <bool k565>
[[gnu::always_inline]] inline void ColouredRows(const ScreenRect& block, ChannelRows redRows, ChannelRows greenRows,
                                                ChannelRows blueRows) {
  ForEachColouredRow(block, redRows, greenRows, blueRows,
                     [](uint16_t* row, const uint8_t* red, const uint8_t* green, const uint8_t* blue, int32_t w) {
                       ForEachPixel(w, [&](int32_t x) {
                         row[x] = Darkened<k565>(row[x], Keep(red[x]), Keep(green[x]), Keep(blue[x]));
                       });
                     });
}

KO_VECTOR_CLONES void ApplyColouredPlain(const ScreenRect& block, ChannelRows red, ChannelRows green,
                                         ChannelRows blue, bool to565) {
  if (to565)
    ColouredRows<true>(block, red, green, blue);
  else
    ColouredRows<false>(block, red, green, blue);
}

#if defined(__x86_64__)
// The keeps of 16 levels, moved up as Darkened moves them.
[[gnu::always_inline]] KO_WIDE_MOVES inline __m256i Keep16(const uint8_t* levels) {
  const __m256i l = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(levels)));
  return _mm256_slli_epi16(_mm256_sub_epi16(_mm256_set1_epi16(32), l), 10);
}

// Darkened for 16 pixels at once, the same 16-bit products in one 32-byte
// vector: the compiler's own vectors of the loop above take a 16-byte
// vector per 8 pixels and widen each channel's levels in halves, some
// three times the instructions, in the pass's dearest loop.
template <bool k565>
[[gnu::always_inline]] KO_WIDE_MOVES inline __m256i Darkened16(__m256i p, const uint8_t* red, const uint8_t* green,
                                                               const uint8_t* blue) {
  const __m256i up = _mm256_slli_epi16(p, 1);
  const __m256i r = _mm256_and_si256(
      _mm256_mulhi_epu16(_mm256_and_si256(up, _mm256_set1_epi16(int16_t(0xF800))), Keep16(red)),
      _mm256_set1_epi16(0x7C00));
  const __m256i g = _mm256_and_si256(_mm256_mulhi_epu16(_mm256_and_si256(up, _mm256_set1_epi16(0x07C0)), Keep16(green)),
                                     _mm256_set1_epi16(0x03E0));
  const __m256i b = _mm256_mulhi_epu16(_mm256_and_si256(up, _mm256_set1_epi16(0x003E)), Keep16(blue));
  const __m256i rg = _mm256_or_si256(r, g);
  return _mm256_or_si256(k565 ? _mm256_slli_epi16(rg, 1) : rg, b);
}

// The same with one level for the three channels (DarkenedEvenly).
template <bool k565>
[[gnu::always_inline]] KO_WIDE_MOVES inline __m256i DarkenedEvenly16(__m256i p, const uint8_t* levels) {
  const __m256i up = _mm256_slli_epi16(p, 1);
  const __m256i k = Keep16(levels);
  const __m256i rb = _mm256_mulhi_epu16(_mm256_and_si256(up, _mm256_set1_epi16(int16_t(0xF83E))), k);
  const __m256i g = _mm256_and_si256(_mm256_mulhi_epu16(_mm256_and_si256(up, _mm256_set1_epi16(0x07C0)), k),
                                     _mm256_set1_epi16(0x03E0));
  if (k565)
    return _mm256_or_si256(_mm256_slli_epi16(_mm256_or_si256(_mm256_and_si256(rb, _mm256_set1_epi16(0x7C00)), g), 1),
                           _mm256_and_si256(rb, _mm256_set1_epi16(0x001F)));
  return _mm256_or_si256(_mm256_and_si256(rb, _mm256_set1_epi16(0x7C1F)), g);
}

// A row of w >= 16 pixels through `darken(pixels, x)` in whole vectors of
// 16: the last one ends at the row's end, overlapping the one before, and
// is worked out from the pixels as they were.
template <class Darken>
[[gnu::always_inline]] KO_WIDE_MOVES inline void DarkenRowWide(uint16_t* row, int32_t w, Darken darken) {
  const int32_t last = w - 16;
  const __m256i tail = darken(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + last)), last);
  for (int32_t x = 0; x < last; x += 16) {
    __m256i* at = reinterpret_cast<__m256i*>(row + x);
    _mm256_storeu_si256(at, darken(_mm256_loadu_si256(at), x));
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + last), tail);
}

template <bool k565>
KO_WIDE_MOVES void ColouredRowsWide(const ScreenRect& block, ChannelRows redRows, ChannelRows greenRows,
                                    ChannelRows blueRows) {
  ForEachColouredRow(
      block, redRows, greenRows, blueRows,
      [](uint16_t* row, const uint8_t* red, const uint8_t* green, const uint8_t* blue, int32_t w) KO_WIDE_MOVES {
        DarkenRowWide(row, w, [=](__m256i p, int32_t x) KO_WIDE_MOVES {
          return Darkened16<k565>(p, red + x, green + x, blue + x);
        });
      });
}

template <bool k565>
KO_WIDE_MOVES void MonoRowsWide(const ScreenRect& block, const uint8_t* map) {
  const ChannelRows levels{map, block.right - block.left};
  ForEachColouredRow(block, levels, levels, levels,
                     [](uint16_t* row, const uint8_t* level, const uint8_t*, const uint8_t*, int32_t w) KO_WIDE_MOVES {
                       DarkenRowWide(row, w, [=](__m256i p, int32_t x) KO_WIDE_MOVES {
                         return DarkenedEvenly16<k565>(p, level + x);
                       });
                     });
}
#endif

// A block narrower than 16 pixels (a walking step's upright strip) is
// darkened by the compiler's vectors.
void ApplyColoured(const ScreenRect& block, ChannelRows red, ChannelRows green, ChannelRows blue, bool to565) {
#if defined(__x86_64__)
  if (HasWideMoves() && block.right - block.left >= 16) {
    if (to565)
      ColouredRowsWide<true>(block, red, green, blue);
    else
      ColouredRowsWide<false>(block, red, green, blue);
    return;
  }
#endif
  ApplyColouredPlain(block, red, green, blue, to565);
}

void ApplyMono(const ScreenRect& block, const uint8_t* map, bool to565) {
#if defined(__x86_64__)
  if (HasWideMoves() && block.right - block.left >= 16) {
    if (to565)
      MonoRowsWide<true>(block, map);
    else
      MonoRowsWide<false>(block, map);
    return;
  }
#endif
  ApplyMonoPlain(block, map, to565);
}

// The amounts a shape lowers each channel by for a colour code: three
// planes of the shape's size, or the one plane of its intensities for
// kMonoCode; then the padding, zero.
void BuildLowering(const LightShape& shape, int32_t colourCode, std::vector<uint8_t>* planes) {
  const size_t area = size_t(shape.width) * size_t(shape.height);
  planes->assign((colourCode == kMonoCode ? area : 3 * area) + kPlanePadding, 0);
  if (colourCode == kMonoCode) {
    for (size_t i = 0; i < area; ++i) (*planes)[i] = uint8_t(Intensity(shape.data[i]));
    return;
  }
  const ChannelCurves& c = g_colourTables.For(colourCode);
  for (size_t i = 0; i < area; ++i) {
    const uint32_t v = Intensity(shape.data[i]);
    (*planes)[i] = c.red[v];
    (*planes)[area + i] = c.green[v];
    (*planes)[2 * area + i] = c.blue[v];
  }
}

// The planes of a shape of the mapped files, kept; for `stacked` equal
// sources in one place, each amount times that many, capped at the deepest
// level (a level never goes below 0, so k lowerings by a are one by k * a).
// Past 31 sources every amount above 0 is capped, so at most 31 stacks of a
// shape are kept however many sources pile up.
const uint8_t* ShapeLowering(const LightShape& shape, int32_t colourCode, int32_t stacked = 1) {
  stacked = std::clamp(stacked, 1, kMaxLightLevel);
  std::vector<uint8_t>& planes =
      g_lights.lowering[std::make_tuple(shape.data, shape.width, shape.height, colourCode, stacked)];
  if (planes.empty()) {
    BuildLowering(shape, colourCode, &planes);
    if (stacked > 1)
      for (uint8_t& amount : planes) amount = uint8_t(std::min<int32_t>(kMaxLightLevel, amount * stacked));
  }
  return planes.data();
}

// The planes of one source of a light id (ShapeLowering), kept per id.
const uint8_t* SingleLowering(int32_t lightId, const LightShape& shape, int32_t colourCode) {
  const size_t rule = colourCode == kMonoCode ? kColourRuleCount : g_colourTables.RuleOf(colourCode);
  const uint8_t*& planes = g_lights.single[lightId][rule];
  if (!planes) planes = ShapeLowering(shape, colourCode);
  return planes;
}

// A source that lights part of the rectangle being lit: its shape, the
// shape's rectangle on screen and its colour code.
struct LitSource {
  LightShape shape;
  ScreenRect rect;
  int32_t colourCode = 0;
  const uint8_t* lowering = nullptr;   // the pass's planes (ShapeLowering)
  int32_t lowerCode = 0;               // the code the planes were made for
  uint8_t likeness = 0;                // of the code's channels (ChannelLikeness)
};

// Candles on one table, lanterns on one post: equal sources at one place
// light as one with their amounts summed. Lowering is saturating
// subtraction, which gives the same levels in any order and summed, so the
// merge changes no pixel and the pass lowers each map once per place.
void MergeStackedSources(std::vector<LitSource>* sources) {
  if (sources->size() < 2) return;
  auto key = [](const LitSource& s) {
    return std::make_tuple(s.rect.left, s.rect.top, s.shape.data, s.shape.width, s.shape.height, s.lowerCode);
  };
  std::stable_sort(sources->begin(), sources->end(),
                   [&](const LitSource& a, const LitSource& b) { return key(a) < key(b); });
  size_t kept = 0;
  for (size_t i = 0; i < sources->size();) {
    size_t j = i + 1;
    while (j < sources->size() && key((*sources)[j]) == key((*sources)[i])) ++j;
    LitSource lit = (*sources)[i];
    if (j - i > 1) lit.lowering = ShapeLowering(lit.shape, lit.lowerCode, int32_t(j - i));
    (*sources)[kept++] = lit;
    i = j;
  }
  sources->resize(kept);
}

bool MeetsAnyRect(const ScreenRect& r, const ScreenRect* rects, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (RectsIntersect(r, rects[i])) return true;
  return false;
}

// The list of lights as a frame's gathering walks it, kept while neither
// the list nor any cell of the draw table changes but by a mobile's or a
// band's link or removal: a light on the ground is its own holder, placed
// when it was linked into its cell, so its widest light rectangle (in the
// world's pixels, the view's offset added) holds until then, and a light
// not linked stays out until a link. A walking step that scrolls by a few
// pixels passes over the lights its strips do not meet without reading
// them. A light carried or worn, or a mobile's own, moves with its
// holder's step and is read at every gathering; the player's step, which
// relinks him at every frame, made the list again for each rectangle lit.
struct KeptLights {
  enum Kind : uint8_t { kUnlinked, kPlaced, kMoving };
  struct Light {
    CObj* source;
    ScreenRect bound;   // kPlaced: world pixels
    Kind kind;
  };
  bool made = false;
  uint64_t lightChanges = 0;
  uint64_t cellChanges = 0;
  std::vector<Light> lights;
};
KeptLights g_keptLights;

const std::vector<KeptLights::Light>& KeptLightList() {
  KeptLights& k = g_keptLights;
  const uint64_t cellChanges = CellItems::ChangeCountApartFromBandsAndMobiles();
  if (k.made && k.lightChanges == WorldLists::lightChanges && k.cellChanges == cellChanges) return k.lights;
  k.lights.clear();
  for (CObj* source = WorldLists::lights.head; source; source = source->lightNext) {
    CObj* holder = LightHolder(source);
    KeptLights::Light light{source, {}, KeptLights::kMoving};
    if (holder == source && !holder->IsMobile()) {
      light.kind = holder->inDrawList ? KeptLights::kPlaced : KeptLights::kUnlinked;
      const ScreenRect r = LightRectOf(holder, g_lights.widest, g_lights.tallest);
      light.bound = {r.left + DrawView::offsetX, r.top + DrawView::offsetY, r.right + DrawView::offsetX,
                     r.bottom + DrawView::offsetY};
    }
    k.lights.push_back(light);
  }
  k.made = true;
  k.lightChanges = WorldLists::lightChanges;
  k.cellChanges = cellChanges;
  return k.lights;
}

// The visible, unblocked sources whose shapes meet one of `rects`, in list
// order; worked out once per rectangle (or frame), not once per block. The
// shape's place is tested before the holder's hidden and blocked tests,
// which read the holder and walk the cell in front of it: a walking step's
// thin strips meet few of the lights in view.
std::vector<LitSource>& SourcesOver(const ScreenRect* rects, size_t count, bool coloured) {
  static std::vector<LitSource> sources;
  sources.clear();
  for (const KeptLights::Light& kept : KeptLightList()) {
    if (kept.kind == KeptLights::kUnlinked) continue;
    if (kept.kind == KeptLights::kPlaced) {
      const ScreenRect& b = kept.bound;
      const ScreenRect bound{b.left - DrawView::offsetX, b.top - DrawView::offsetY, b.right - DrawView::offsetX,
                             b.bottom - DrawView::offsetY};
      if (!MeetsAnyRect(bound, rects, count)) continue;
    }
    CObj* source = kept.source;
    CObj* holder = LightHolder(source);
    if (!holder->inDrawList) continue;
    // A placed light's bound was tested above, as kept.
    if (kept.kind == KeptLights::kMoving &&
        !MeetsAnyRect(LightRectOf(holder, g_lights.widest, g_lights.tallest), rects, count))
      continue;
    int32_t id = LightIdOf(source, holder);
    if (coloured && (InRange(source->graphic, 15874, 15883) || InRange(source->graphic, 14612, 14633)))
      id = kColouredId;
    LitSource lit;
    if (id < 0 || id >= kNoLight || !thelightthingie::GetShape(id, &lit.shape)) continue;
    lit.rect = LightRectOf(holder, lit.shape.width, lit.shape.height);
    if (!MeetsAnyRect(lit.rect, rects, count)) continue;
    if (holder->IsHidden() || IsOccluded(holder)) continue;
    lit.colourCode = coloured ? LightColourCode(source->graphic) : 666;
    lit.lowerCode = coloured ? lit.colourCode : kMonoCode;
    lit.lowering = SingleLowering(id, lit.shape, lit.lowerCode);
    lit.likeness = coloured ? g_colourTables.LikenessOf(lit.colourCode) : 0;
    sources.push_back(lit);
  }
  MergeStackedSources(&sources);
  return sources;
}

// The sources over the whole game window, gathered once for a frame of
// many rectangles (GatherFrameLights), and the pass they were gathered for.
struct FrameLights {
  bool active = false;
  bool coloured = false;
  std::vector<ScreenRect> rects;   // gathered over
  std::vector<LitSource> sources;
};
FrameLights g_frameLights;

bool InsideGathered(const ScreenRect& rect) {
  for (const ScreenRect& g : g_frameLights.rects)
    if (rect.left >= g.left && rect.top >= g.top && rect.right <= g.right && rect.bottom <= g.bottom) return true;
  return false;
}

// The sources over a rectangle: from the frame's list when one was
// gathered for this pass over a rectangle that holds it, in the same order.
const std::vector<LitSource>& SourcesFor(const ScreenRect& rect, bool coloured) {
  if (!g_frameLights.active || g_frameLights.coloured != coloured || !InsideGathered(rect))
    return SourcesOver(&rect, 1, coloured);
  static std::vector<LitSource> sources;
  sources.clear();
  for (const LitSource& lit : g_frameLights.sources)
    if (RectsIntersect(lit.rect, rect)) sources.push_back(lit);
  return sources;
}

const std::vector<LitSource>& NoSources() {
  static const std::vector<LitSource> none;
  return none;
}

// The part of the block a source lights, and the index in the shape of the
// part's corner; false when it lights nothing of the block.
bool SourceOverBlock(const LitSource& lit, const ScreenRect& block, ScreenRect* part, size_t* corner) {
  const ScreenRect& r = lit.rect;
  part->left = std::max(r.left, block.left);
  part->top = std::max(r.top, block.top);
  part->right = std::min(r.right, block.right);
  part->bottom = std::min(r.bottom, block.bottom);
  if (part->left >= part->right || part->top >= part->bottom) return false;
  *corner = size_t(part->top - r.top) * size_t(lit.shape.width) + size_t(part->left - r.left);
  return true;
}

// Lowers the levels of `part` (screen coordinates) of a block's map plane
// by the amounts from `amounts` (the part's corner, rows `stride` apart),
// never below 0. Levels are at most 31, so an amount past 31 lowers as 31.
// Each row goes in groups of kGroup, the last one's amounts past the part
// masked to 0: amounts and levels are read, and levels written back
// unchanged, past the part (kPlanePadding).
KO_VECTOR_CLONES void LowerPlane(const ScreenRect& block, const ScreenRect& part, const uint8_t* amounts,
                                 int32_t stride, uint8_t* plane) {
  // A group of r < kGroup bytes reads its mask at kKeep + kGroup - r: r
  // bytes kept.
  static constexpr uint8_t kKeep[2 * kGroup] = {
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const int32_t w = block.right - block.left, x0 = part.left - block.left, count = part.right - part.left;
  uint8_t* row = plane + int64_t(part.top - block.top) * w + x0;
  for (int32_t y = part.top; y < part.bottom; ++y, amounts += stride, row += w)
    for (int32_t x = 0; x < count; x += kGroup) {
      const uint8_t* keep = kKeep + kGroup - std::min(kGroup, count - x);
      uint8_t* __restrict level = row + x;
      const uint8_t* __restrict by = amounts + x;
      for (int32_t k = 0; k < kGroup; ++k) {
        const uint8_t b = by[k] & keep[k];
        level[k] = uint8_t(level[k] > b ? level[k] - b : 0);
      }
    }
}

// Lowers a block's planar coloured map over `part` by a source's planes,
// from the shape's index `corner` on.
void LowerColoured(const uint8_t* lowering, const LightShape& shape, size_t corner, const ScreenRect& block,
                   const ScreenRect& part, int8_t* map) {
  const size_t shapePlane = size_t(shape.width) * size_t(shape.height);
  const size_t blockPlane = size_t(block.right - block.left) * size_t(block.bottom - block.top);
  for (size_t channel = 0; channel < 3; ++channel)
    LowerPlane(block, part, lowering + channel * shapePlane + corner, shape.width,
               reinterpret_cast<uint8_t*>(map) + channel * blockPlane);
}

// A block that no light reaches is darkened by the ambient level alone,
// which is at least 1 (a level of 0 only converts: ApplyDaylight).
template <bool k565>
[[gnu::always_inline]] inline void LevelRows(const ScreenRect& block, uint16_t keep) {
  const int32_t w = block.right - block.left;
  for (int32_t y = block.top; y < block.bottom; ++y) {
    uint16_t* row = BlockRow(block, y);
    ForEachPixel(w, [&](int32_t x) { row[x] = DarkenedBelowFull<k565>(row[x], keep); });
  }
}

KO_VECTOR_CLONES void ApplyLevel(const ScreenRect& block, int32_t level, bool to565) {
  if (level <= 0) return ApplyDaylight(block, to565);
  const uint16_t keep = Keep(uint8_t(level));
  if (to565)
    LevelRows<true>(block, keep);
  else
    LevelRows<false>(block, keep);
}

// Calls `each(block, band)` on every block of at most 64 x 48 pixels of the
// rectangle, with the sources that reach the block's row of blocks.
template <class Each>
void ForEachBlock(const ScreenRect& rect, const std::vector<LitSource>& sources, Each each) {
  static std::vector<const LitSource*> band;
  for (int32_t top = rect.top; top < rect.bottom; top += kLightBlockHeight) {
    const int32_t bottom = std::min(top + kLightBlockHeight, rect.bottom);
    band.clear();
    for (const LitSource& source : sources)
      if (source.rect.top < bottom && source.rect.bottom > top) band.push_back(&source);
    for (int32_t left = rect.left; left < rect.right; left += kLightBlockWidth)
      each(ScreenRect{left, top, std::min(left + kLightBlockWidth, rect.right), bottom}, band);
  }
}

// Forgets what was read from the files (mapped anew or let go), and finds
// the bound of the shapes they now hold, the bad records left to be
// reported when a light asks for them.
void ForgetShapes() {
  std::fill(std::begin(g_lights.read), std::end(g_lights.read), LightFiles::Read::kNotYet);
  g_lights.lowering.clear();
  for (auto& perId : g_lights.single) std::fill(std::begin(perId), std::end(perId), nullptr);
  g_lights.widest = g_lights.tallest = 0;
  g_keptLights.made = false;
  for (int32_t id = 0; id < kLightIdCount; ++id) {
    LightShape shape;
    if (!ReadShape(id, &shape, false)) continue;
    g_lights.widest = std::max(g_lights.widest, shape.width);
    g_lights.tallest = std::max(g_lights.tallest, shape.height);
  }
}

}  // namespace

void thelightthingie::startup() {
  KOReport::print("thelightthingie::startup:\n");
  g_lights.index = std::make_unique<CMMF>(CApp::get_HDpath(kLightIndexFileName).c_str());
  g_lights.shapes = std::make_unique<CMMF>(CApp::get_HDpath(kLightShapeFileName).c_str());
  g_lights.index->Open(false);
  g_lights.shapes->Open(false);
  std::fill(std::begin(g_lights.reported), std::end(g_lights.reported), false);
  ForgetShapes();
}

void thelightthingie::shutdown() {
  KOReport::print("thelightthingie::shutdown:\n");
  g_lights.index.reset();
  g_lights.shapes.reset();
  ForgetShapes();
}

bool thelightthingie::GetShape(int32_t lightId, LightShape* shape) {
  if (lightId < 0 || lightId >= kLightIdCount) return false;
  LightFiles::Read& read = g_lights.read[lightId];
  if (read == LightFiles::Read::kNotYet)
    read = ReadShape(lightId, &g_lights.shape[lightId]) ? LightFiles::Read::kShape : LightFiles::Read::kNone;
  if (read != LightFiles::Read::kShape) return false;
  *shape = g_lights.shape[lightId];
  return true;
}

namespace {

bool ReadShape(int32_t lightId, LightShape* shape, bool report) {
  if (!g_lights.index || !g_lights.shapes) return false;
  const uint8_t* index = g_lights.index->view();
  const uint8_t* shapes = g_lights.shapes->view();
  if (!index || !shapes) return false;
  const size_t records = g_lights.index->size() / kLightIndexRecordSize;
  if (size_t(lightId) >= records) {
    if (report) ReportBadRecord(lightId, "the id", uint64_t(lightId), records);
    return false;
  }
  ByteReader in(index + size_t(lightId) * kLightIndexRecordSize, kLightIndexRecordSize);
  LightIndexRecord r;
  r.offset = in.ReadU32LE();
  r.length = in.ReadU32LE();
  r.width = in.ReadU16LE();
  r.height = in.ReadU16LE();
  // An offset of -1 is an id without a shape.
  if (r.offset == 0xFFFFFFFFu || r.width == 0 || r.height == 0) return false;
  const uint64_t size = g_lights.shapes->size();
  const uint64_t area = uint64_t(r.width) * r.height;
  if (uint64_t(r.offset) + r.length > size) {
    if (report) ReportBadRecord(lightId, "the record's end", uint64_t(r.offset) + r.length, size);
    return false;
  }
  if (area > r.length) {
    if (report) ReportBadRecord(lightId, "the shape's size", area, r.length);
    return false;
  }
  shape->data = shapes + r.offset;
  shape->width = r.width;
  shape->height = r.height;
  return true;
}

}  // namespace

int32_t LightColourCode(uint16_t graphic) {
  const int32_t g = graphic;
  int32_t code = 666;
  if (g == 4012) code = 30;
  else if (g == 4017) code = 60;
  else if (g == 5703) code = 61;
  else if (g == 6587 || g == 7979) code = 40;

  if (InRange(g, 2555, 2580)) code = 30;
  else if (InRange(g, 2581, 2601) || InRange(g, 2842, 2856)) code = 666;
  else if (InRange(g, 3553, 3562)) code = 31;
  else if (InRange(g, 6217, 6224) || InRange(g, 6227, 6234)) code = 61;
  else if (InRange(g, 6522, 6569) || InRange(g, 6571, 6582)) code = 60;
  else if (InRange(g, 7885, 7890)) code = 1;

  if (g == 8148 || g == 3948) code = 2;

  if (InRange(g, 3629, 3632)) code = 62;
  else if (InRange(g, 3633, 3635)) code = 40;
  else if (InRange(g, 3676, 3690)) code = 6;
  else if (InRange(g, 4846, 4941) || InRange(g, 12394, 12955) || InRange(g, 13371, 13420) || InRange(g, 13639, 13644))
    code = 31;
  else if (InRange(g, 14612, 14633)) code = 1;
  else if (InRange(g, 14662, 14692) || InRange(g, 14695, 14714)) code = 6;
  else if (InRange(g, 14732, 14751)) code = 31;
  else if (InRange(g, 15874, 15883)) code = 1;
  else if (InRange(g, 15911, 15930)) code = 31;
  return code;
}

int32_t AmbientLightLevel(bool coloured) {
  CPlayerMobile* player = WorldLists::player;
  if (player && player->IsGhost()) return 0;
  const int32_t a = WorldLists::globalLightLevel;
  const int32_t d = a - (player ? player->personalLight : 0);
  if (g_Config.darkNights) {
    if (coloured && a >= 12 && d >= 12) return kDarkNightColouredLevel;
    // d / 2 rounded toward minus infinity.
    const int32_t half = d >= 0 ? d / 2 : -((-d + 1) / 2);
    if (!coloured && a > 12 && d * half > 16) return kDarkNightMonoLevel;
  }
  return std::clamp(d, 0, kMaxLightLevel);
}

CObj* LightHolder(CObj* source) {
  // Only the objects with a serial (CDynamicObj) drop on scroll; asking
  // that is one call, where a checked cast compares type records by name.
  if (!source->IsDropOnScroll()) return source;
  auto* dynamic = static_cast<CDynamicObj*>(source);
  return dynamic->container ? dynamic->container : source;
}

int32_t LightIdOf(CObj* source, CObj* holder) {
  if (holder == source) return source->GetLightId();
  return GetItemTileData(uint32_t(source->graphic + source->graphicIncrement)).lightId;
}

ScreenRect LightRectOf(CDrawItem* holder, int32_t width, int32_t height) {
  int32_t cx = 0, by = 0;
  const int32_t column = holder->x - holder->y + DrawView::viewColumn, row = holder->x + holder->y;
  if (holder->IsMobile()) {
    int32_t dx = 0, dy = 0;
    if (holder->IsPlayer()) {
      // The player's light moves with the step being shown.
      dx = g_Walk.offsetX;
      dy = g_Walk.offsetY;
    } else {
      auto* mobile = static_cast<CMobile*>(holder);
      dx = -mobile->stepOffsetX;
      dy = -mobile->stepOffsetY;
    }
    cx = column * kTileStepPixels + dx - DrawView::offsetX + 1;
    by = row * kTileStepPixels - kZUnitPixels * holder->z + 20 + dy - DrawView::offsetY;
  } else {
    cx = holder->isoColumn * kTileStepPixels - DrawView::offsetX;
    by = holder->isoRow * kTileStepPixels - kZUnitPixels * holder->z - DrawView::offsetY + 43;
  }
  ScreenRect r;
  r.left = cx - width / 2;
  r.top = by - height / 2 - kLightRaise;
  r.right = r.left + width;
  r.bottom = r.top + height;
  return r;
}

void DirtyLightRect(CObj* source) {
  if (!source) return;
  CObj* holder = LightHolder(source);
  const int32_t id = LightIdOf(source, holder);
  if (id < 0 || id >= kNoLight) return;
  LightShape shape;
  if (!thelightthingie::GetShape(id, &shape)) return;
  const ScreenRect r = LightRectOf(holder, shape.width, shape.height);
  DirtyRect(&r);
}

void BlendLightShape::Apply(int32_t colourCode, const LightShape& shape, const ScreenRect& shapeRect,
                            const ScreenRect& block, const ScreenRect& part, int8_t* map) {
  const size_t corner = size_t(part.top - shapeRect.top) * size_t(shape.width) + size_t(part.left - shapeRect.left);
  std::vector<uint8_t> lowering;
  BuildLowering(shape, colourCode, &lowering);
  // The caller's map has no padding.
  const size_t bytes = 3 * size_t(block.right - block.left) * size_t(block.bottom - block.top);
  std::vector<int8_t> padded(bytes + kPlanePadding);
  std::copy(map, map + bytes, padded.begin());
  LowerColoured(lowering.data(), shape, corner, block, part, padded.data());
  std::copy(padded.begin(), padded.begin() + long(bytes), map);
}

namespace {

// The rows of a block above and below `rows` (some of its rows), darkened
// by one level.
void ApplyLevelAround(const ScreenRect& block, const ScreenRect& rows, int32_t level, bool to565) {
  if (rows.top > block.top) ApplyLevel(ScreenRect{block.left, block.top, block.right, rows.top}, level, to565);
  if (rows.bottom < block.bottom) ApplyLevel(ScreenRect{block.left, rows.bottom, block.right, block.bottom}, level, to565);
}

// A source over a block: the part of the block it lights and the index in
// its shape of the part's corner.
struct LitPart {
  const LitSource* source;
  ScreenRect part;
  size_t corner;
};

// Where a block's map keeps each channel's levels (red, green, blue): the
// index of its plane, or kAmbientOnly for a channel that no light over the
// block lowers, which stays at the ambient level and needs no plane. The
// one-channel pass has one plane for all three.
constexpr int8_t kAmbientOnly = -1;
struct PlaneLayout {
  int8_t plane[3];
  int32_t planes;
};

// The coloured map's planes for the lights over a block: a channel that
// every one of them lowers as it lowers an earlier channel shares that
// channel's plane, whose levels are then its own to the last pixel.
PlaneLayout ColouredLayout(const std::vector<LitPart>& parts) {
  uint8_t likeness = 0xFF;
  for (const LitPart& p : parts) likeness &= p.source->likeness;
  PlaneLayout layout{{kAmbientOnly, kAmbientOnly, kAmbientOnly}, 0};
  if (!(likeness & kRedUnlit)) layout.plane[0] = int8_t(layout.planes++);
  if (!(likeness & kGreenUnlit))
    layout.plane[1] = likeness & kGreenAsRed ? layout.plane[0] : int8_t(layout.planes++);
  if (!(likeness & kBlueUnlit)) {
    if ((likeness & kBlueAsRed) && !(likeness & kRedUnlit))
      layout.plane[2] = layout.plane[0];
    else if ((likeness & kBlueAsGreen) && !(likeness & kGreenUnlit))
      layout.plane[2] = layout.plane[1];
    else
      layout.plane[2] = int8_t(layout.planes++);
  }
  return layout;
}

// Lowers a block's coloured map over `part` by a source's planes, from the
// shape's index `corner` on: each plane of the layout once, by the amounts
// of the first channel kept in it.
void LowerLaidOut(const LitSource& source, size_t corner, const ScreenRect& block, const ScreenRect& part,
                  const PlaneLayout& layout, uint8_t* map) {
  const size_t shapePlane = size_t(source.shape.width) * size_t(source.shape.height);
  const size_t blockPlane = size_t(block.right - block.left) * size_t(block.bottom - block.top);
  for (int32_t channel = 0; channel < 3; ++channel) {
    const int8_t plane = layout.plane[channel];
    if (plane == kAmbientOnly || (channel > 0 && layout.plane[channel - 1] == plane) ||
        (channel > 1 && layout.plane[0] == plane))
      continue;
    LowerPlane(block, part, source.lowering + size_t(channel) * shapePlane + corner, source.shape.width,
               map + size_t(plane) * blockPlane);
  }
}

// Darkens a block through its coloured map laid out as `layout`: as the
// one-channel pass does when the three channels share a plane, by the
// ambient level alone when none has one.
void ApplyLaidOut(const ScreenRect& block, const PlaneLayout& layout, int32_t ambient, const uint8_t* map,
                  bool to565) {
  if (layout.planes == 0) return ApplyLevel(block, ambient, to565);
  if (layout.planes == 1 && layout.plane[0] == 0 && layout.plane[1] == 0 && layout.plane[2] == 0)
    return ApplyMono(block, map, to565);
  const int32_t w = block.right - block.left;
  const size_t blockPlane = size_t(w) * size_t(block.bottom - block.top);
  uint8_t ambientRow[kLightBlockWidth];
  std::memset(ambientRow, ambient, sizeof ambientRow);
  auto rows = [&](int8_t plane) {
    return plane == kAmbientOnly ? ChannelRows{ambientRow, 0} : ChannelRows{map + size_t(plane) * blockPlane, w};
  };
  ApplyColoured(block, rows(layout.plane[0]), rows(layout.plane[1]), rows(layout.plane[2]), to565);
}

// Both passes walk a rectangle the same way: in daylight a block is only
// converted, and otherwise the rows of it that the lights over the block
// reach get a map of levels (one plane, or up to three for the coloured
// pass), filled with the ambient level and lowered by every light over it;
// the rest of the block (all of it when no light reaches it) is darkened by
// the ambient level alone, which costs no map.
template <bool kColoured>
void LightPass(const ScreenRect& rect) {
  const bool coloured = kColoured;
  if (!g_DrawingBase) return;
  const bool to565 = Use565();
  const int32_t ambient = AmbientLightLevel(coloured);
  const std::vector<LitSource>& sources = ambient ? SourcesFor(rect, coloured) : NoSources();
  static std::vector<LitPart> parts;
  // Blocks side by side that no light reaches are darkened together, row
  // by row across all of them.
  ScreenRect unlit{};
  auto flushUnlit = [&] {
    if (unlit.left < unlit.right) ApplyLevel(unlit, ambient, to565);
    unlit = ScreenRect{};
  };
  ForEachBlock(rect, sources, [&](const ScreenRect& block, const std::vector<const LitSource*>& band) {
    if (ambient == 0) return ApplyDaylight(block, to565);
    parts.clear();
    // Whole rows: a map row narrower than the block would leave short
    // pieces of rows to the level loop, which costs more than the map.
    ScreenRect box{block.left, block.bottom, block.right, block.top};
    for (const LitSource* source : band) {
      LitPart p{source, {}, 0};
      if (!SourceOverBlock(*source, block, &p.part, &p.corner)) continue;
      box.top = std::min(box.top, p.part.top);
      box.bottom = std::max(box.bottom, p.part.bottom);
      parts.push_back(p);
    }
    if (parts.empty()) {
      if (unlit.left < unlit.right && unlit.right == block.left && unlit.top == block.top) {
        unlit.right = block.right;
      } else {
        flushUnlit();
        unlit = block;
      }
      return;
    }
    uint8_t map[kLightBlockWidth * kLightBlockHeight * 3 + kPlanePadding];
    const int32_t w = box.right - box.left, h = box.bottom - box.top;
    const PlaneLayout layout = kColoured ? ColouredLayout(parts) : PlaneLayout{{0, 0, 0}, 1};
    std::memset(map, ambient, size_t(w) * size_t(h) * size_t(layout.planes) + kPlanePadding);
    for (const LitPart& p : parts) {
      if (kColoured)
        LowerLaidOut(*p.source, p.corner, box, p.part, layout, map);
      else
        LowerPlane(box, p.part, p.source->lowering + p.corner, p.source->shape.width, map);
    }
    if (kColoured)
      ApplyLaidOut(box, layout, ambient, map, to565);
    else
      ApplyMono(box, map, to565);
    ApplyLevelAround(block, box, ambient, to565);
  });
  flushUnlit();
}

}  // namespace

void GatherFrameLights(const std::vector<ScreenRect>& rects, bool coloured) {
  g_frameLights.rects = rects;
  g_frameLights.sources = SourcesOver(rects.data(), rects.size(), coloured);
  g_frameLights.coloured = coloured;
  g_frameLights.active = true;
}

void ForgetFrameLights() {
  g_frameLights.active = false;
  g_frameLights.rects.clear();
  g_frameLights.sources.clear();
}

void LightPassColoured(const ScreenRect& rect) { LightPass<true>(rect); }

void LightPassMono(const ScreenRect& rect) { LightPass<false>(rect); }
