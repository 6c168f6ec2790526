#include "gumps/TooltipGump.h"

#include <algorithm>

#include "app/KOCfg.h"
#include "data/UniFont.h"
#include "gumps/GumpManager.h"

namespace {

// Far beyond any screen: the search stops there whatever the text.
constexpr int32_t kWidestSearch = 4096;
constexpr int32_t kTextInset = 2;

struct KeptLayout {
  bool valid = false;
  std::u16string text;
  int32_t width = 0, height = 0;
};
KeptLayout g_kept;
int32_t g_layoutCount = 0;

// The size search: the first width whose quotient by the laid-out height,
// in whole numbers, exceeds 1. A height of 0 (no fonts, or a text with
// nothing to lay out) ends it with no size.
void LayOut(const std::u16string& text, int32_t* width, int32_t* height) {
  ++g_layoutCount;
  *width = *height = 0;
  if (text.empty()) return;
  for (int32_t w = TooltipGump::kFirstWidth; w <= kWidestSearch; w += TooltipGump::kWidthStep) {
    int32_t widest = 0, h = 0;
    UnicodeCalcInfoWrap(text.c_str(), w, &widest, &h, nullptr);
    if (h <= 0) return;
    *width = widest + 6;
    *height = h + 2;
    if (w / h > 1) return;
  }
}

}  // namespace

int32_t TooltipGump::LayoutCount() { return g_layoutCount; }
void TooltipGump::ForgetLayout() { g_kept = KeptLayout{}; }

TooltipGump::TooltipGump(int32_t x0, int32_t y0, const std::u16string& text) {
  className = "TooltipGump";
  x = x0;
  y = y0;
  if (!g_kept.valid || g_kept.text != text) {
    g_kept.valid = true;
    g_kept.text = text;
    LayOut(text, &g_kept.width, &g_kept.height);
  }
  width = g_kept.width;
  height = g_kept.height;
  rowLength = RowLengthFor(width);
  CGumpManager::AddGump(this, nullptr);
  if (!HasLayout()) return;
  // The bitmap's rows are the row length the base draw steps by.
  Image16& frame = MakeFrameBitmap(0, rowLength, height);
  TileGumpArtInRect(0, 0, width, height, kBackgroundArt, frame, true);
  const ScreenRect clip{kTextInset, kTextInset, width - kTextInset, height - kTextInset};
  UnicodeDrawStringWrap(frame.data(), width - 2 * kTextInset, frame.width, text.c_str(), kTextInset, kTextInset,
                        uint16_t(g_Config.toolTipTextColor), clip, true);
}

void TooltipGump::OnLButtonDown(int32_t, int32_t) { BringToFront(false); }
void TooltipGump::OnRButtonUp(int32_t, int32_t) { delete this; }
void TooltipGump::OnMouseLeave() { delete this; }
