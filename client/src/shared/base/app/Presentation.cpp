#include "app/Presentation.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/MainLoop.h"
#include "gumps/GumpServices.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "platform/present_areas.h"
#include "render/DirtyRect.h"
#include "render/DrawManager.h"

ScreenState g_Screen;
const uint16_t* (*g_HueColours)(uint16_t hue) = nullptr;

namespace {

int g_gameWindowWidth = 640;
int g_gameWindowHeight = 480;

std::unique_ptr<DibSection16> g_backBuffer;
uint16_t* g_backPixels = nullptr;
// The last back buffer deleted, kept for the next one of the same size and
// format: the start-up and each screen change delete and create the buffer
// several times, and fresh memory costs its page faults besides the clear.
std::unique_ptr<DibSection16> g_spareBackBuffer;
UnclearedVector<uint16_t> g_secondBuffer;
// The size the second buffer has when next asked for: it grows then, not with
// each back buffer, so a program that never asks for it holds no room for it.
size_t g_secondBufferWanted = 0;

// Full screen, the primary surface.
std::vector<uint16_t> g_primarySurface;
// The platform's shown frame is the one last presented from the back buffer
// (in full screen through the primary surface, which keeps it): areas
// composed anew are shown by comparing only them with it.
bool g_frameKept = false;

uint64_t g_frameChanges = 0;
uint64_t g_presents = 0;
uint64_t g_frameSteps = 0;
uint64_t g_frameMotions = 0;

plat::PixelFormat BackFormat() {
  return g_Config.use565 ? plat::PixelFormat::RGB565 : plat::PixelFormat::RGB555;
}

// Full screen through the full-screen surface (not the GDI copies), which
// holds the frame in the display's format.
bool SurfaceFullScreen() { return g_Screen.fullScreen && !g_Config.gdiFullScreen; }
bool SurfaceTo565() { return g_Screen.displayIs565 && !g_Config.use565; }

// The format of the frame the platform shows.
plat::PixelFormat ShownFormat() {
  return SurfaceFullScreen() && g_Screen.displayIs565 ? plat::PixelFormat::RGB565 : BackFormat();
}

void CopyRect(const Surface16& dest, int dx, int dy, int w, int h, const uint16_t* ring, int pitch,
              int sx, int sy) {
  if (w <= 0 || h <= 0) return;
  for (int row = 0; row < h; ++row)
    memcpy(dest.pixels + size_t(dy + row) * size_t(dest.pitch) + size_t(dx),
           ring + size_t(sy + row) * size_t(pitch) + size_t(sx), size_t(w) * sizeof(uint16_t));
}

bool ParseSize(const char* text, int* w, int* h) {
  return sscanf(text, "%dx%d", w, h) == 2;
}

// A display mode the screen can take: 16 bits at no more than the desktop's
// size. The window is scaled to the display, so any such size shows.
bool ModeAvailable(int w, int h) {
  plat::DesktopInfo d = plat::Desktop();
  return w >= 640 && h >= 480 && w <= d.width && h <= d.height;
}

// `count` pixels of the ring from index `from` on (going on at its start
// past its end), copied or converted to 565; the index after them.
size_t CopyRingRun(uint16_t* out, const uint16_t* ring, size_t size, size_t from, int count, bool to565) {
  while (count > 0) {
    int n = int(std::min<size_t>(size_t(count), size - from));
    if (to565)
      Convert555To565(out, ring + from, n);
    else
      memcpy(out, ring + from, size_t(n) * sizeof(uint16_t));
    out += n;
    count -= n;
    from += size_t(n);
    if (from == size) from = 0;
  }
  return from;
}

}  // namespace

int GetGameWindowWidth() { return g_gameWindowWidth; }
int GetGameWindowHeight() { return g_gameWindowHeight; }

void SetGameWindowSize(int width, int height) {
  if (width == 800 && height == 600) {
    g_gameWindowWidth = 800;
    g_gameWindowHeight = 600;
  } else {
    g_gameWindowWidth = 640;
    g_gameWindowHeight = 480;
  }
  // The gumps draw into a surface of at least the game window's size.
  ResetDrawSurface();
}

std::recursive_mutex& DisplayLock() {
  static std::recursive_mutex lock;
  return lock;
}

std::unique_ptr<DibSection16> CreateDibSection16(int width, int height, uint16_t** pixels) {
  auto bitmap = std::make_unique<DibSection16>();
  bitmap->width = width > 0 ? width : 0;
  bitmap->height = height > 0 ? height : 0;
  if (g_Config.use565) {
    bitmap->masks[0] = 0xF800;
    bitmap->masks[1] = 0x07E0;
  } else {
    bitmap->masks[0] = 0x7C00;
    bitmap->masks[1] = 0x03E0;
  }
  bitmap->masks[2] = 0x001F;
  bitmap->pixels.assign(size_t(bitmap->width) * size_t(bitmap->height), 0);
  if (pixels) *pixels = bitmap->pixels.data();
  return bitmap;
}

void BlitBitmap(const Surface16& dest, int x, int y, int width, int height, const DibSection16& bitmap,
                int sourceX, int sourceY) {
  // Clipped on both sides, as the block transfer is.
  if (x < 0) { width += x; sourceX -= x; x = 0; }
  if (y < 0) { height += y; sourceY -= y; y = 0; }
  if (sourceX < 0) { width += sourceX; x -= sourceX; sourceX = 0; }
  if (sourceY < 0) { height += sourceY; y -= sourceY; sourceY = 0; }
  if (x + width > dest.width) width = dest.width - x;
  if (y + height > dest.height) height = dest.height - y;
  if (sourceX + width > bitmap.width) width = bitmap.width - sourceX;
  if (sourceY + height > bitmap.height) height = bitmap.height - sourceY;
  CopyRect(dest, x, y, width, height, bitmap.pixels.data(), bitmap.width, sourceX, sourceY);
}

uint16_t* BackBufferPixels() { return g_backPixels; }
const DibSection16* BackBufferBitmap() { return g_backBuffer.get(); }
UnclearedVector<uint16_t>& SecondPixelBuffer() {
  if (g_secondBuffer.size() < g_secondBufferWanted) g_secondBuffer.resize(g_secondBufferWanted);
  return g_secondBuffer;
}

void CreateBackBuffer() {
  DeleteBackBufferBitmap();
  if (g_Screen.gameAreaWidth < g_gameWindowWidth) g_Screen.gameAreaWidth = g_gameWindowWidth;
  if (g_Screen.gameAreaHeight < g_gameWindowHeight) g_Screen.gameAreaHeight = g_gameWindowHeight;
  const DibSection16* spare = g_spareBackBuffer.get();
  if (spare && spare->width == g_Screen.gameAreaWidth && spare->height == g_Screen.gameAreaHeight &&
      spare->masks[0] == (g_Config.use565 ? 0xF800u : 0x7C00u)) {
    // As new: cleared.
    g_backBuffer = std::move(g_spareBackBuffer);
    std::fill(g_backBuffer->pixels.begin(), g_backBuffer->pixels.end(), uint16_t(0));
    g_backPixels = g_backBuffer->pixels.data();
  } else {
    g_spareBackBuffer.reset();
    g_backBuffer = CreateDibSection16(g_Screen.gameAreaWidth, g_Screen.gameAreaHeight, &g_backPixels);
  }
  size_t pixels = size_t(g_Screen.gameAreaWidth) * size_t(g_Screen.gameAreaHeight);
  g_secondBufferWanted = std::max(g_secondBufferWanted, pixels);
  // The ring restarts with the new buffer; the renderer redraws it whole.
  g_Screen.ringStart = 0;
  DrawManager::RequestFullRedraw();
}

void DeleteBackBufferBitmap() {
  if (g_backBuffer) g_spareBackBuffer = std::move(g_backBuffer);
  g_backPixels = nullptr;
  g_frameKept = false;
}

void ResetDrawSurface() {
  if (!WindowList().ResetDrawSurface()) CreateBackBuffer();
}

bool CreatePrimarySurface(bool inGame) {
  int w = 640, h = 480;
  if (inGame) {
    int rw = 0, rh = 0;
    if (ParseSize(g_Config.fullScreenRes, &rw, &rh) && ModeAvailable(rw, rh)) {
      w = rw;
      h = rh;
    }
  }
  if (!ModeAvailable(w, h)) return false;
  g_Screen.gameAreaWidth = w;
  g_Screen.gameAreaHeight = h;
  g_Screen.viewOffsetX = 0;
  g_Screen.viewOffsetY = 0;
  ResetDrawSurface();
  g_Screen.flipping = g_Config.pageFlip != 0;
  // A 16-bit display mode is 565 on every display this runs on.
  g_Screen.displayIs565 = true;
  g_Screen.fullScreen = true;
  plat::SetFullScreen(true);
  return true;
}

void ReleaseDirectDraw() {
  g_Screen.flipping = false;
  g_Screen.fullScreen = false;
  g_primarySurface.clear();
  g_frameKept = false;
  plat::SetFullScreen(false);
}

int32_t RingFrameStart(int width, int height, int32_t ringStart, int viewX, int viewY) {
  int64_t size = int64_t(width) * height;
  if (size <= 0) return 0;
  int64_t s = int64_t(ringStart) - int64_t(width) * viewY - viewX;
  if (s < 0) s += size;
  // Offsets beyond one turn of the ring are folded in as well.
  s %= size;
  if (s < 0) s += size;
  return int32_t(s);
}

void CopyRingRects(const Surface16& dest, const uint16_t* ring, int w, int h, int32_t s) {
  int row = s / w, col = s % w;
  CopyRect(dest, 0, 0, w - col, h - row, ring, w, col, row);
  if (col > 0) CopyRect(dest, w - col, 0, col, h - row - 1, ring, w, 0, row + 1);
  if (row > 0) CopyRect(dest, 0, h - row, w - col, row, ring, w, col, 0);
  // The right strip's last rows come from the ring's top-left corner. This
  // is needed whenever the ring has a column offset, also with row 0 (then
  // it is the strip's bottom row alone).
  if (col > 0) CopyRect(dest, w - col, h - row - 1, col, row + 1, ring, w, 0, 0);
}

void Convert555To565(uint16_t* dest, const uint16_t* source, int count) {
  int i = 0;
  // Two pixels per 32-bit step: blue kept, red and green up one bit.
  for (; i + 1 < count; i += 2) {
    uint32_t v;
    memcpy(&v, source + i, 4);
    v = ((v & 0x7FE07FE0u) << 1) | (v & 0x001F001Fu);
    memcpy(dest + i, &v, 4);
  }
  for (; i < count; ++i) dest[i] = uint16_t(((source[i] & 0x7FE0) << 1) | (source[i] & 0x1F));
}

void CopyRingSpans(const Surface16& dest, const uint16_t* ring, int w, int h, int32_t s, bool to565) {
  // Ring indices s .. w*h-1 go to frame positions 0 onward, then 0 .. s-1;
  // row by row, honouring the surface's pitch.
  size_t size = size_t(w) * size_t(h);
  size_t from = size_t(s);
  for (int y = 0; y < h; ++y)
    from = CopyRingRun(dest.pixels + size_t(y) * size_t(dest.pitch), ring, size, from, w, to565);
}

void PresentBackBuffer() {
  std::lock_guard<std::recursive_mutex> lock(DisplayLock());
  if (!g_backPixels) return;
  MouseServicesSlot::Get().DrawSoftwareCursor();
  int w = g_Screen.gameAreaWidth, h = g_Screen.gameAreaHeight;
  int32_t s = RingFrameStart(w, h, g_Screen.ringStart, g_Screen.viewOffsetX, g_Screen.viewOffsetY);
  size_t size = size_t(w) * size_t(h);
  if (SurfaceFullScreen()) {
    g_primarySurface.resize(size);
    CopyRingSpans(Surface16{g_primarySurface.data(), w, h, w}, g_backPixels, w, h, s, SurfaceTo565());
    plat::PresentFrame(g_primarySurface.data(), w, h, w, ShownFormat());
  } else {
    // Taken from the ring by the platform, which keeps the frame shown.
    plat::PresentRing(g_backPixels, w, h, s, BackFormat(), nullptr);
  }
  g_frameKept = true;
  MouseServicesSlot::Get().RestoreSoftwareCursor();
  // The end of the start-up as a user sees it (tools/footprint.sh times it,
  // with the processor time taken to here: read later from outside, the
  // figure would take in work done after the frame).
  if (g_presents++ == 0)
    KOReport::print("PresentBackBuffer: first frame presented (CPU %.1f ms) after %llu page faults.\n",
                    plat::ProcessCpuMilliseconds(), static_cast<unsigned long long>(plat::ProcessPageFaults()));
}

bool PresentedFrameKept() {
  const plat::Frame& shown = plat::LastFrame();
  const size_t size = size_t(g_Screen.gameAreaWidth) * size_t(g_Screen.gameAreaHeight);
  return g_frameKept && g_backPixels && shown.width == g_Screen.gameAreaWidth &&
         shown.height == g_Screen.gameAreaHeight && shown.format == ShownFormat() &&
         (!SurfaceFullScreen() || g_primarySurface.size() == size);
}

void PresentBackBufferAreas(const std::vector<ScreenRect>& areas) {
  std::lock_guard<std::recursive_mutex> lock(DisplayLock());
  if (!PresentedFrameKept()) return PresentBackBuffer();
  MouseServicesSlot::Get().DrawSoftwareCursor();
  const int w = g_Screen.gameAreaWidth, h = g_Screen.gameAreaHeight;
  const int32_t s = RingFrameStart(w, h, g_Screen.ringStart, g_Screen.viewOffsetX, g_Screen.viewOffsetY);
  // The frame shown is the one presented last: only these areas need
  // comparing with it.
  static std::vector<plat::PresentRect> changed;
  changed.clear();
  for (const ScreenRect& a : areas) {
    const int left = std::max(a.left, 0), right = std::min(a.right, w);
    const int top = std::max(a.top, 0), bottom = std::min(a.bottom, h);
    if (right > left && bottom > top) changed.push_back(plat::PresentRect{left, top, right - left, bottom - top});
  }
  if (SurfaceFullScreen()) {
    // The full-screen surface, kept from the last present, takes in these
    // areas alone, converted as the whole copy converts them: a full
    // screen at rest costs what a window does, not a copy and comparison
    // of the whole frame at every present.
    const size_t size = size_t(w) * size_t(h);
    const bool to565 = SurfaceTo565();
    for (const plat::PresentRect& r : changed)
      for (int y = r.y; y < r.y + r.height; ++y)
        CopyRingRun(g_primarySurface.data() + size_t(y) * size_t(w) + size_t(r.x), g_backPixels, size,
                    (size_t(s) + size_t(y) * size_t(w) + size_t(r.x)) % size, r.width, to565);
    plat::PresentRing(g_primarySurface.data(), w, h, 0, ShownFormat(), &changed);
  } else {
    plat::PresentRing(g_backPixels, w, h, s, BackFormat(), &changed);
  }
  MouseServicesSlot::Get().RestoreSoftwareCursor();
  ++g_presents;
}

uint64_t PresentCount() { return g_presents; }

void NoteFrameChange() { ++g_frameChanges; }
uint64_t FrameChangeCount() { return g_frameChanges; }
void NoteFrameStep() { ++g_frameSteps; }
uint64_t FrameStepCount() { return g_frameSteps; }
void NoteFrameMotion() { ++g_frameMotions; }
uint64_t FrameMotionCount() { return g_frameMotions; }

void ClearBackBuffer() {
  if (g_backBuffer) std::fill(g_backBuffer->pixels.begin(), g_backBuffer->pixels.end(), 0);
}

void ClearBackBufferRows() {
  if (!g_backPixels) return;
  size_t size = size_t(g_Screen.gameAreaWidth) * size_t(g_Screen.gameAreaHeight);
  size_t rowLength = size_t(std::min(g_gameWindowWidth, g_Screen.gameAreaWidth));
  size_t at = size_t(RingFrameStart(g_Screen.gameAreaWidth, g_Screen.gameAreaHeight, g_Screen.ringStart, 0, 0));
  for (int y = 0; y < g_gameWindowHeight && y < g_Screen.gameAreaHeight; ++y) {
    // A row that runs past the end of the ring goes on at its start.
    size_t first = std::min(rowLength, size - at);
    memset(g_backPixels + at, 0, first * sizeof(uint16_t));
    memset(g_backPixels, 0, (rowLength - first) * sizeof(uint16_t));
    at = (at + size_t(g_Screen.gameAreaWidth)) % size;
  }
}

void CopyPartialHueSpan(uint16_t* dest, const uint16_t* source, int count, uint16_t hue) {
  const uint16_t* colours = g_HueColours ? g_HueColours(hue) : nullptr;
  for (int i = 0; i < count; ++i) {
    uint16_t p = source[i];
    if (p == 0) continue;
    unsigned r = (p >> 10) & 0x1F, g = (p >> 5) & 0x1F, b = p & 0x1F;
    dest[i] = (colours && r == g && g == b) ? colours[r] : p;
  }
}
