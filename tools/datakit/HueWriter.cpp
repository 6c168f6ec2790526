#include "tools/datakit/HueWriter.h"

#include <algorithm>
#include <cstdio>

#include "src/ByteReader.h"
#include "tools/datakit/WriterSeed.h"

namespace datakit {

namespace {

// The hues the login and message windows write their texts in get colours
// that read on their windows: hue number, brightest colour.
struct TextHue {
  int number;
  uint32_t top[3];
};
constexpr TextHue kTextHues[] = {
    {847, {31, 27, 12}},   // titles and labels: gold
    {902, {30, 29, 25}},   // rows and messages: parchment white
    {696, {31, 31, 18}},   // a row under the pointer: light yellow
    {35, {16, 4, 2}},      // the chosen row: dark red ink on its parchment slot
    {1153, {31, 31, 31}},  // white
    {88, {20, 28, 31}},    // the shard list's headings: light blue,
    {14, {31, 24, 12}},    // amber
    {995, {22, 31, 20}},   // and light green
    {543, {3, 5, 17}},     // the shop's and the bill's quantities: dark blue on their parchment
    // The house designer's: a piece that breaks the rules and a refused
    // piece or a blocking one are red, a piece the pointer's would replace
    // yellow, the upper floors' markers green, blue and violet by floor,
    // and its messages grey.
    {43, {31, 3, 3}},
    {38, {31, 8, 4}},
    {52, {31, 28, 4}},
    {81, {8, 31, 8}},
    {86, {8, 16, 31}},
    {91, {24, 8, 31}},
    {946, {26, 26, 26}},
};
// The hues above that are written on light windows and stay dark.
constexpr int kDarkTextHues[] = {543, 35};
// Of those, the ones whose letters carry an outline (the fonts a hue
// recolours whole give the outline colour 0) on the parchment slots: colour
// 0 is the parchment's own light tone, so that the outline melts into the
// slot and leaves the letters' shapes (a 'c' stays open) instead of
// thickening them.
constexpr int kParchmentInkHues[] = {35};
constexpr uint16_t kParchmentTone = 27 << 10 | 24 << 5 | 17;

}  // namespace

HueEntry KitHue(uint32_t seed, int index) {
  WriterSeed rng(seed * 3001u + uint32_t(index));
  uint32_t top[3] = {8 + rng.Below(24), 8 + rng.Below(24), 8 + rng.Below(24)};
  for (const TextHue& t : kTextHues)
    if (t.number == index + 1) std::copy(std::begin(t.top), std::end(t.top), top);
  // The brightest channel reaches at least 26, so that text in any hue
  // reads on a dark window.
  const uint32_t peak = std::max({top[0], top[1], top[2]});
  const bool dark = std::find(std::begin(kDarkTextHues), std::end(kDarkTextHues), index + 1) != std::end(kDarkTextHues);
  if (peak < 26 && !dark)
    for (uint32_t& c : top) c = std::min(31u, c * 26 / peak);
  HueEntry h{};
  for (uint32_t i = 0; i < kHueRampSize; ++i) {
    // Colour 0 is dark (the outlines of letters and shapes take it); the
    // rest climb from 60% to the full colour, so that even colour 1, which
    // Unicode text takes, is bright.
    const uint32_t scale = i == 0 ? 20 : 60 + 40 * i / (kHueRampSize - 1);
    uint32_t c[3];
    for (int k = 0; k < 3; ++k) c[k] = top[k] * scale / 100;
    // Never 0: a ramp colour of 0 would be transparent.
    const uint16_t colour = uint16_t(c[0] << 10 | c[1] << 5 | c[2]);
    h.colours[i] = colour ? colour : 1;
  }
  if (std::find(std::begin(kParchmentInkHues), std::end(kParchmentInkHues), index + 1) != std::end(kParchmentInkHues))
    h.colours[0] = kParchmentTone;
  if (index % 97 != 0) {
    h.start = h.colours[0];
    h.end = h.colours[kHueRampSize - 1];
  }
  snprintf(h.name, sizeof h.name, "kit hue %d", index + 1);
  return h;
}

std::string BuildHues(uint32_t seed) {
  WriterSeed headers(seed);
  ByteWriter w;
  for (int e = 0; e < kHueCount; ++e) {
    if (e % kHuesPerGroup == 0) w.U32LE(headers.Next());   // group header, not read
    const HueEntry h = KitHue(seed, e);
    for (uint16_t c : h.colours) w.U16LE(c);
    w.U16LE(h.start);
    w.U16LE(h.end);
    w.FixedString(h.name, sizeof h.name);
  }
  return w.bytes();
}

bool WriteHues(const std::string& folder, uint32_t seed) { return WriteKitFile(folder, "hues.mul", BuildHues(seed)); }

}  // namespace datakit
