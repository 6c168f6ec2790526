// Span routines and the pixel-arithmetic tables they share.
//
// A span routine writes one horizontal run of pixels: count destination
// pixels from count source pixels. Every image, glyph and gump-art drawer
// walks its own format and hands whole runs to a span, clipped once per run,
// so the per-pixel work is the span's inner loop alone. What a span does
// beyond the pixels (the hue, the blend table, the stipple phase) is
// program-wide state that the caller sets just before drawing.
//
// Pixels are RGB555 (red bits 10-14, green 5-9, blue 0-4). Transparent spans
// leave the destination alone where the source pixel is 0; opaque spans
// write every pixel. The three translucent rules are never 0, so a
// translucent pixel never turns transparent in a later pass.
//
// The tables are built by static initialisers before the program starts;
// nothing here depends on the data files. Main thread only.
#pragma once

#include <array>
#include <cstdint>

using SpanRoutine = void (*)(uint16_t* destination, const uint16_t* source, int32_t count);

// The 0-based hue table index the hueing spans use (hue number - 1). An index
// outside the table draws the source unhued; `SpanHueOpaque` reads an index
// above 2999 as 0.
extern int32_t CurrentSpanHue;
// Inverted by every `SpanStipple` call; the run starts at its first pixel
// when the word was all ones before the call, else at its second.
extern uint32_t SpanStipplePhase;

constexpr int kChannelLevels = 32;
constexpr int kBlendTableCount = 7;
constexpr int kGreyLevelTableSize = 65536;

// [level][channel] = channel * (32 - level) / 32: level 0 keeps the
// channel, level 31 leaves 1/32.
extern uint8_t LevelTable[kChannelLevels][kChannelLevels];
// The same values as integers indexed [channel][level]: as they are, moved to
// the green position and moved to the red position.
extern int32_t LevelValueTable[kChannelLevels][kChannelLevels];
extern int32_t LevelGreenTable[kChannelLevels][kChannelLevels];
extern int32_t LevelRedTable[kChannelLevels][kChannelLevels];
// Seven channel blends indexed [destination channel][source channel]:
// multiply, add, screen-like, half add, quarter add, subtract, reverse
// subtract (numbered 1 to 7 by the blend modes).
extern uint16_t BlendTables[kBlendTableCount][kChannelLevels][kChannelLevels];
// For each 16-bit value p: (green + red / 2 + blue) / 3, 0..25; the intensity
// by which the grey-hue rotated blitters pick a ramp colour. Built by the
// compiler: its 64 KB are read only where such a blitter runs.
extern const std::array<uint8_t, kGreyLevelTableSize> GreyLevelTable;

// Fills the seven blend tables.
void BuildSpanBlendTables();
// `LevelTable` and its integer forms are filled by DrawManager::BuildBlendTables
// (render/DrawManager.h).

// Blend modes: the low 4 bits of an effect's render mode. 0 is no blending,
// 1 to 7 select tables 1 to 7, 8 to 15 the multiply table.
bool IsBlendModeNone(int32_t mode);
void SelectBlendTable(int32_t mode);
// The selected table; the multiply table while none was selected.
const uint16_t (*SelectedBlendTable())[kChannelLevels];

// The hue table ramp that `CurrentSpanHue` designates, or null.
const uint16_t* CurrentSpanRamp();

// A grey pixel has equal red, green and blue.
inline bool IsGreyPixel(uint16_t p) { return (p >> 5) == (p & 0x3FF); }
inline uint32_t RedOf(uint16_t p) { return (p >> 10) & 31; }
inline uint32_t GreenOf(uint16_t p) { return (p >> 5) & 31; }
inline uint32_t BlueOf(uint16_t p) { return p & 31; }

// The translucent rules, c the (possibly hued) source and d the destination.
inline uint16_t Translucent75(uint16_t d, uint16_t c) {
  return uint16_t((((((d & 0x739C) + (c & 0x739C)) >> 1) + (c & 0x7BDE)) >> 1) | 1);
}
inline uint16_t Translucent25(uint16_t d, uint16_t c) { return Translucent75(c, d); }
inline uint16_t Blend50(uint16_t d, uint16_t c) { return uint16_t((((d & 0x7BDE) + (c & 0x7BDE)) >> 1) | 1); }
// The same half and half of two 565 pixels.
inline uint16_t HalfBlend565(uint16_t d, uint16_t c) {
  return uint16_t((((d >> 1) & 0x7BEF) + ((c >> 1) & 0x7BEF)) | 1);
}
// Each channel through the selected blend table at [destination][source].
uint16_t TableBlend(uint16_t d, uint16_t s);

void SpanCopy(uint16_t* destination, const uint16_t* source, int32_t count);
void SpanCopyTransparent(uint16_t* destination, const uint16_t* source, int32_t count);
void SpanHue(uint16_t* destination, const uint16_t* source, int32_t count);
void SpanHueOpaque(uint16_t* destination, const uint16_t* source, int32_t count);
void SpanPartialHue(uint16_t* destination, const uint16_t* source, int32_t count);
void SpanPartialHueOpaque(uint16_t* destination, const uint16_t* source, int32_t count);
void SpanHueByGreen(uint16_t* destination, const uint16_t* source, int32_t count);
void SpanBlendTable(uint16_t* destination, const uint16_t* source, int32_t count);
void SpanHueByGreenBlend(uint16_t* destination, const uint16_t* source, int32_t count);
void SpanBlend50(uint16_t* destination, const uint16_t* source, int32_t count);
void SpanHalfBlend565(uint16_t* destination, const uint16_t* source, int32_t count);
void SpanTranslucent75(uint16_t* destination, const uint16_t* source, int32_t count);
void SpanTranslucent25(uint16_t* destination, const uint16_t* source, int32_t count);
void SpanHueTranslucent75(uint16_t* destination, const uint16_t* source, int32_t count);
void SpanPartialHueTranslucent75(uint16_t* destination, const uint16_t* source, int32_t count);
void SpanTranslucent75Transparent(uint16_t* destination, const uint16_t* source, int32_t count);
void SpanHueTranslucent75Transparent(uint16_t* destination, const uint16_t* source, int32_t count);
void SpanPartialHueTranslucent75Transparent(uint16_t* destination, const uint16_t* source, int32_t count);
void SpanRecolourBlood(uint16_t* destination, const uint16_t* source, int32_t count);
void SpanStipple(uint16_t* destination, const uint16_t* source, int32_t count);
// The first pixel (0 or 1) the next SpanStipple call draws.
int32_t SpanStippleFirstPixel();

// Whether the span is one known to write exactly the pixels whose source is
// not 0 (the plain transparent copy and the hueing transparent spans): a
// drawer may then tell which pixels an image wrote from the image alone.
// False for every other span (the blood recolouring writes each pixel of a
// run, 0 included).
bool SpanLeavesTransparent(SpanRoutine span);

// The spans as the window drawers name them: the translucent copy of a
// window's picture, the censored-blood recolouring of a held item, and the
// opaque hue that sends every pixel of an art image through the ramp (a held
// item; the server windows' item pictures).
inline constexpr SpanRoutine SpanTranslucent = SpanTranslucent75Transparent;
inline constexpr SpanRoutine SpanCensorBlood = SpanRecolourBlood;
inline constexpr SpanRoutine SpanHueRamp = SpanHueOpaque;
inline constexpr SpanRoutine SpanHueRun = SpanHueOpaque;

// The span state back to its start (tests).
void ResetSpanStateForTests();
