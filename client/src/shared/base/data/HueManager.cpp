// The hue table and the colour parsing of the configuration.
//
// The table is a program-wide array filled once at start-up; the drawers
// index it per pixel without bounds tests, which is why the fix-up after
// loading guarantees that no ramp colour is 0 (transparent) or has bit 15
// set, and why every hue number from outside (packets, effects, files) goes
// through GetHue first.
#include "data/HueManager.h"

#include <cstdlib>
#include <vector>

#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/Presentation.h"
#include "data/FileBytes.h"
#include "data/FileManager.h"
#include "platform/memory.h"

namespace {

HueEntry g_hues[kHueCount];
uint64_t g_hueChanges = 0;

// The nearest-hue search looks at entries 1 to 1000 only: entry 0 and the
// entries from 1001 on are never the answer.
constexpr int kFirstNearestEntry = 1;
constexpr int kLastNearestEntry = 1000;
constexpr int32_t kNearestStartDistance = 320000;

int32_t Red(uint16_t c) { return (c >> 10) & 0x1F; }
int32_t Green(uint16_t c) { return (c >> 5) & 0x1F; }
int32_t Blue(uint16_t c) { return c & 0x1F; }

// Entry i of the notoriety hue table: entries 1 to 6 are the hue numbers the
// highlight directives keep; entries 0 and 7 are fixed and have no storage.
int32_t* NotorietyEntry(int i) {
  ConfigState& c = g_Config;
  int32_t* entries[kHighlightEntries] = {nullptr,
                                         &c.highlightColorInnocent,
                                         &c.highlightColorFriend,
                                         &c.highlightColorCanAttack,
                                         &c.highlightColorCriminal,
                                         &c.highlightColorEnemy,
                                         &c.highlightColorMurderer};
  return i >= 0 && i < kHighlightEntries ? entries[i] : nullptr;
}

const uint16_t* HueColoursForSpans(uint16_t hue) { return HueManager::GetHueColours(hue); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;   // not a digit: counts as 0
}

// Two hex digits from p; stops at the text's end instead of reading past it,
// so a missing digit counts as 0 ("#FFF" is "#FFF000").
int HexByte(const char*& p) {
  int v = 0;
  for (int i = 0; i < 2; ++i) {
    v = v * 16 + (*p ? HexDigit(*p) : 0);
    if (*p) ++p;
  }
  return v;
}

}  // namespace

void HueManager::startup() {
  KOReport::message("HueManager::startup: begin.\n");
  // The span drawers of the application shell reach the table through this.
  g_HueColours = HueColoursForSpans;
  // The patch file is read later (after the main window exists); its hue
  // groups replace entries of this table.
  SetHuePatchHook(ApplyPatch);
  FileBytes bytes;
  if (KOFile* f = FileManager::open("hues.mul", "rb")) {
    bytes = FileBytes::Of(f, kHueFileSize);
    FileManager::close(f);
  } else {
    // The client still runs: every ramp colour becomes 1 (near black).
    KOReport::error(
        "File:%s, Function:HueManager::CHueManager(): cannot open file ''. in-game colours may no be correct.\n",
        "hue");
  }
  LoadTable(bytes.data(), bytes.size());
  ConvertHighlightColors();
}

void HueManager::LoadTable(const uint8_t* bytes, size_t size) {
  // The table (some 260 KB) is written whole here, the start-up's first
  // touch of it: its pages come in by one call rather than a fault each.
  plat::BringInForWriting(g_hues, sizeof g_hues);
  ++g_hueChanges;
  ByteReader r(bytes, size);
  for (int e = 0; e < kHueCount; ++e) {
    g_hues[e] = HueEntry{};
    if (e % kHuesPerGroup == 0) r.skip(HuePatch::kHeaderSize);
    ReadHueRecord(r, &g_hues[e]);
  }
  // A hued pixel must never turn transparent or carry a flag bit.
  for (HueEntry& h : g_hues)
    for (uint16_t& c : h.colours)
      if (c == 0 || (c & 0x8000)) c = 1;
}

void HueManager::ApplyPatch(const HuePatch& patch) {
  if (patch.group < 0 || patch.group >= kHueGroups) {
    KOReport::warning("verdata.mul: hue group %d: expected a group of 0 to %d; patch ignored.\n", patch.group,
                      kHueGroups - 1);
    return;
  }
  ++g_hueChanges;
  // Patched entries are taken as stored: the loading fix-up does not apply.
  for (int i = 0; i < kHuesPerGroup; ++i) g_hues[patch.group * kHuesPerGroup + i] = patch.hues[i];
}

uint16_t HueManager::FindNearestHue(uint16_t colour) {
  const int32_t r = Red(colour), g = Green(colour), b = Blue(colour);
  int32_t best = kNearestStartDistance;
  int bestEntry = -1;
  for (int e = kFirstNearestEntry; e <= kLastNearestEntry; ++e) {
    const HueEntry& h = g_hues[e];
    if (h.start == 0 && h.end == 0) continue;
    const int32_t dr = r - Red(h.end), dg = g - Green(h.end), db = b - Blue(h.end);
    const int32_t d = dr * dr + dg * dg + db * db;
    // Strictly smaller: on equal distances the lower entry stays.
    if (d < best) {
      best = d;
      bestEntry = e;
    }
  }
  return bestEntry < 0 ? 0 : uint16_t(bestEntry + 1);
}

void HueManager::ConvertHighlightColors() {
  for (int i = 0; i < kHighlightEntries; ++i) {
    int32_t& value = g_Config.highlightColors[i];
    if (value == 0) continue;
    int32_t hue = value < 0 ? int32_t(-int64_t(value)) : FindNearestHue(uint16_t(value & 0x7FFF));
    if (int32_t* entry = NotorietyEntry(i)) *entry = hue;
    value = 0;
  }
}

const HueEntry* HueManager::GetHue(uint32_t hueNumber) {
  if (hueNumber < 1 || hueNumber > uint32_t(kHueCount)) return nullptr;
  return &g_hues[hueNumber - 1];
}

const uint16_t* HueManager::GetHueColours(uint32_t hueNumber) {
  const HueEntry* h = GetHue(hueNumber);
  return h ? h->colours : nullptr;
}

void HueManager::ResetForTests() {
  ++g_hueChanges;
  for (HueEntry& h : g_hues) h = HueEntry{};
}

uint64_t HueManager::Changes() { return g_hueChanges; }

int32_t ParseColorString(const char* text) {
  if (!text) return 0;
  int red, green, blue;
  if (text[0] == '#') {
    const char* p = text + 1;
    red = HexByte(p);
    green = HexByte(p);
    blue = HexByte(p);
  } else if (text[0] == '-') {
    return int32_t(atoi(text));
  } else {
    int32_t n = int32_t(atoi(text));
    red = (n >> 16) & 0xFF;
    green = (n >> 8) & 0xFF;
    blue = n & 0xFF;
  }
  return ((red & 0xF8) << 7) | ((green & 0xF8) << 2) | (blue >> 3);
}
