/*
 * Draws one line of text into a single picture shared by the whole program and shows it at the
 * left edge, near the bottom of the game area. Both redraws follow the same path: raise the gump,
 * build the shown text, measure it, size and place the gump, clear the picture, then draw the
 * text. Draw afterwards only copies that picture, so a gump shows whichever text was composed
 * last.
 */
#include "windows/InputGump.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/Presentation.h"
#include "data/FontManager.h"
#include "data/HueManager.h"
#include "data/UniFont.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "platform/platform.h"
#include "render/Spans.h"
#include "windows/BarkGump.h"

namespace {

constexpr int32_t kUnicodeRampEntry = 30;
constexpr uint16_t kOutlineColour = 1;
// The Unicode line stands this far above the screen's bottom when the game
// area reaches down to it.
constexpr int32_t kScreenBottomGap = 25;
constexpr int32_t kFullHeightGap = 45;
constexpr int32_t kFullHeightSlack = 20;

// Lives for the program: every redraw composes here. Its pixel buffer grows
// when a line needs more and never shrinks.
struct LinePicture {
  Image16 image;
  uint32_t lastRedraw = 0;
  std::string shown;
};
LinePicture g;

// Bytes of a picture for the report: 16-bit pixels plus the two spare ones Prepare adds. 100 by 20
// gives 2002 pixels, 4004 bytes.
size_t Bytes(int32_t w, int32_t h) { return size_t(w) * size_t(h) * 2 + 4; }

void Prepare(int32_t w, int32_t h, const char* where) {
  const size_t needed = size_t(w) * size_t(h) + 2;
  if (g.image.pixels.size() < needed) {
    g.image.pixels.resize(needed);
    KOReport::message("%s: %d bytes of pixelFrameMemory at address %p\n", where, int(Bytes(w, h)),
                      static_cast<void*>(g.image.pixels.data()));
  }
  g.image.width = w;
  g.image.height = h;
  std::fill(g.image.pixels.begin(), g.image.pixels.end(), uint16_t(0));
}

}  // namespace

const Image16& CInputGump::Picture() { return g.image; }
size_t CInputGump::BufferBytes() { return g.image.pixels.size() * 2; }
const std::string& CInputGump::ShownText() { return g.shown; }

CInputGump::CInputGump(const char* text, const char16_t* wide, uint16_t hue, uint16_t font, bool unicode) {
  className = "input gump";
  x = 0;
  const int32_t screenHeight = plat::Desktop().height;
  // A first place only: the redraw below sets y again from the line's height.
  y = GetGameWindowHeight() >= screenHeight - kFullHeightSlack ? screenHeight - kFullHeightGap
                                                                : GetGameWindowHeight();
  CGumpManager::AddGump(this, nullptr);
  if (unicode)
    RedrawUnicode(wide ? wide : u"", hue, font);
  else
    Redraw(text ? text : "", hue, font);
}

void CInputGump::Draw(const ScreenRect& dirty) {
  if (visible) BlitFrame(g.image, g.image.width, dirty, SpanCopyTransparent);
}

// The line is never a target of the pointer: clicks go through to the world.
bool CInputGump::HitTest(int32_t, int32_t) { return false; }

void CInputGump::OnLButtonDown(int32_t, int32_t) { MouseManager::SetCapture(nullptr); }
void CInputGump::OnLButtonUp(int32_t, int32_t) { MouseManager::SetCapture(nullptr); }
void CInputGump::OnRButtonDown(int32_t, int32_t) { MouseManager::SetCapture(nullptr); }
void CInputGump::OnRButtonUp(int32_t, int32_t) { MouseManager::SetCapture(nullptr); }

void CInputGump::Redraw(const char* text, uint16_t hue, uint16_t font) {
  BringToFront(true);
  std::string shown = text ? text : "";
  if (g_Config.frameCounter) {
    const uint32_t now = plat::Ticks();
    // Unsigned subtraction survives the wrap of the clock. 20 ms since the last redraw gives 50
    // fps; two redraws in one tick give 0 instead of a division by zero.
    const uint32_t passed = now - g.lastRedraw;
    char line[512];
    snprintf(line, sizeof line, "%3d fps %s", passed ? int(1000 / passed) : 0, shown.c_str());
    shown = line;
    g.lastRedraw = now;
    // The count changes at every frame, in a window that stays where it is.
    NoteFrameStep();
  }
  g.shown = shown;
  // Stays in use when the font is missing: nothing is measured then, and the gump keeps its former
  // size, raised to at least 2 by 1.
  ScreenRect clip{0, 0, GetGameWindowWidth() + 1, 1};
  int32_t baseline = 0;
  if (FontManager::HasFont(font)) {
    int32_t tw = 0, th = 0;
    FontManager::CalcInfo(font, shown.c_str(), &tw, &th, &baseline);
    width = std::max(2, tw);
    height = std::max(1, th);
    clip = ScreenRect{0, 0, tw, th};
  }
  width = std::max(width, 2);
  height = std::max(height, 1);
  rowLength = width;
  y = GetGameWindowHeight() - height;
  x = 0;
  Prepare(width, height, "CInputGump::Redraw");
  FontManager::Drawstring(0, baseline, font, hue, shown.c_str(), g.image.data(), g.image.width, clip);
}

void CInputGump::RedrawUnicode(const char16_t* text, uint16_t hue, uint16_t) {
  BringToFront(true);
  // The current Unicode font is shared state, so it is put back at the end. The font argument is
  // ignored.
  const int32_t saved = UnicodeGetFont();
  UnicodeSetFont(g_Config.barkFontNumber);
  const char16_t* shown = text ? text : u"";
  g.shown.clear();
  for (const char16_t* c = shown; *c; ++c) g.shown += *c < 0x80 ? char(*c) : '?';
  int32_t tw = 0, th = 0, baseline = 0;
  UnicodeCalcInfo(shown, &tw, &th, &baseline);
  // One pixel is added on each side for the outline, and the text starts at column 1: 50 by 14
  // makes 52 by 16. The limit test keeps tw + 2 from overflowing.
  width = tw > std::numeric_limits<int32_t>::max() - 2 ? 2 : std::max(tw + 2, 2);
  height = std::max(th + 2, 1);
  rowLength = width;
  const int32_t screenHeight = plat::Desktop().height;
  y = GetGameWindowHeight() - height;
  // On a 1080 screen with a game area as high, a 16 pixel line would get 1064 and goes to 1039
  // instead; a game area of 1000 leaves it at 984.
  if (y >= screenHeight - height) y = screenHeight - height - kScreenBottomGap;
  x = 0;
  Prepare(width, height, "CInputGump::RedrawUnicode");
  const uint16_t* ramp = HueManager::GetHueColours(uint32_t(hue) + 1);
  UnicodeDrawString(g.image.data(), g.image.width, shown, 1, baseline + 1, ramp ? ramp[kUnicodeRampEntry] : 0x7FFF,
                    ScreenRect{0, 0, width, height});
  OutlineBitmap(g.image.data(), width, height, kOutlineColour);
  UnicodeSetFont(saved);
}
