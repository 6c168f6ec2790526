// The hue table. A hue recolours an image: it is a ramp of 32 RGB555
// colours, darkest first, and a hued pixel takes the ramp colour its own
// intensity selects. The table is loaded once from "hues.mul" at start-up and
// read by every drawer that hues; the patch file may replace whole groups of
// eight entries afterwards.
//
// Hue number h (1 to 3000) designates entry h - 1 and 0 means none. Packets
// carry up to 14 bits and effects a 32-bit value, so every user goes through
// GetHue / GetHueColours, which answer null for anything outside 1..3000
// instead of indexing past the table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "data/CDHDCache.h"

// One entry: the 32 colours, table start, table end and the name, as the
// file and the patch file store them.
using HueEntry = HuePatch::Hue;

constexpr int kHueCount = 3000;
constexpr int kHueRampSize = 32;
constexpr int kHuesPerGroup = HuePatch::kHues;
constexpr int kHueGroups = kHueCount / kHuesPerGroup;   // 375
// "hues.mul": 375 groups, each a 4-byte header (not read) and 8 records.
constexpr size_t kHueGroupSize = HuePatch::kHeaderSize + kHuesPerGroup * HuePatch::kHueSize;
constexpr size_t kHueFileSize = kHueGroups * kHueGroupSize;   // 265,500 bytes

// The seven-entry notoriety table the highlight colours convert into; the
// configuration sets entries 1 to 6.
constexpr int kHighlightEntries = 7;

class HueManager {
 public:
  // Logs, loads the table and converts the configured highlight colours.
  static void startup();

  // The hue number (2 to 1001) whose table end lies nearest to an RGB555
  // colour; 0 when no entry qualifies.
  static uint16_t FindNearestHue(uint16_t colour);

  // Step 4 of the start-up, also usable once the configuration has been
  // read: each non-zero highlight colour becomes the hue number of its
  // notoriety entry (a negative value -n: hue n; a colour: its nearest hue)
  // and is cleared.
  static void ConvertHighlightColors();

  // Reads the table from the bytes of "hues.mul" (a short buffer leaves the
  // rest zero) and applies the fix-up: no ramp colour is 0 or has bit 15 set.
  static void LoadTable(const uint8_t* bytes, size_t size);
  // A patched group replaces its 8 entries as stored; a group outside the
  // table is reported and ignored.
  static void ApplyPatch(const HuePatch& patch);

  // The entry of a hue number, or null outside 1..3000.
  static const HueEntry* GetHue(uint32_t hueNumber);
  // Its 32 ramp colours, or null.
  static const uint16_t* GetHueColours(uint32_t hueNumber);

  // Everything back to zero (tests).
  static void ResetForTests();

  // Moves whenever any ramp may have changed (a load, a patch, a reset):
  // whoever keeps colours converted through the ramps keeps the count
  // beside them and converts again once it moved.
  static uint64_t Changes();
};

// A colour value of the configuration text: "#rrggbb", a decimal 0xRRGGBB,
// or a negative decimal that names a hue number directly. Returns an RGB555
// colour, or the negative value unchanged (-n stands for hue n).
int32_t ParseColorString(const char* text);
