#include "gumps/TooltipGump.h"

#include <algorithm>

#include "app/KOCfg.h"
#include "gumps/GumpManager.h"
#include "gumps/HTMLBox.h"
#include "gumps/HTMLDocument.h"

namespace {

// Far beyond any screen: the search stops there whatever the text.
constexpr int32_t kWidestSearch = 4096;
constexpr int32_t kTextInset = 2;
constexpr size_t kMarkupLimit = 1000;
// Glyph outline, no frame and background fill, no scroll bar, read-only.
constexpr uint32_t kBoxFlags = kHtmlOutline | kHtmlBoxNoFrame | kHtmlBoxNoScrollBar | kHtmlReadOnly;

struct KeptLayout {
  bool valid = false;
  std::u16string text;
  int32_t width = 0, height = 0;
};
KeptLayout g_kept;
int32_t g_layoutCount = 0;

// The size search: widths 65, 81, 97, ... until the width divided by the
// laid-out height, in whole numbers, exceeds 1. A height of 0 (no fonts, or
// a text with nothing to lay out) ends it with no size.
void LayOut(const std::u16string& text, int32_t* width, int32_t* height) {
  ++g_layoutCount;
  *width = *height = 0;
  if (text.empty()) return;
  HTMLDocument scratch(text.c_str(), 0, 1);
  for (int32_t w = TooltipGump::kFirstWidth; w <= kWidestSearch; w += TooltipGump::kWidthStep) {
    int32_t widest = 0, h = 0;
    scratch.Measure(w, &widest, &h, 0, 0, false);
    if (h <= 0) return;
    *width = widest + 6;
    *height = h + 2;
    if (w / h > 1) return;
  }
}

}  // namespace

int32_t TooltipGump::LayoutCount() { return g_layoutCount; }
void TooltipGump::ForgetLayout() { g_kept = KeptLayout{}; }

std::u16string TooltipGump::MarkedUp(const std::u16string& text) {
  if (text.empty() || text.size() >= kMarkupLimit) return text;
  static const char16_t* const kPrefixes[] = {u"<CENTER><BASEFONT SIZE 7>", u"<CENTER><BASEFONT SIZE 4>",
                                              u"<CENTER><BASEFONT SIZE 1>"};
  return kPrefixes[std::clamp(g_Config.toolTipFont, 0, 2)] + text + u"</CENTER>";
}

TooltipGump::TooltipGump(int32_t x0, int32_t y0, const std::u16string& tip) {
  className = "TooltipGump";
  x = x0;
  y = y0;
  const std::u16string text = MarkedUp(tip);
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
  // The bitmap's rows are the row length the base draw steps by. The
  // background is whole: through a checkered one, half its pixels, the
  // labels beneath a tooltip showed between its lines and read into them.
  Image16& frame = MakeFrameBitmap(0, rowLength, height);
  TileGumpArtInRect(0, 0, width, height, kBackgroundArt, frame, false);
  // Sized before the text is set, so that the text is laid out and drawn
  // once, at its width: a shown tooltip is made anew every frame.
  textBox = new HTMLBox(this, 0, kBoxFlags, false, true);
  textBox->SetRect(kTextInset, kTextInset, width - 2 * kTextInset, height - 2 * kTextInset);
  textBox->SetText(text.c_str(), int32_t(g_Config.toolTipTextColor));
}

void TooltipGump::OnLButtonDown(int32_t, int32_t) { BringToFront(false); }
void TooltipGump::OnRButtonUp(int32_t, int32_t) { delete this; }
void TooltipGump::OnMouseLeave() { delete this; }
