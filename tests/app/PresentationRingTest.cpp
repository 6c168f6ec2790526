/*
 * Checks how a back buffer kept as a ring of 16-bit pixels becomes the frame on screen. The plain
 * tests run the copying, offset, conversion and clipping routines on small arrays, with Linear,
 * one modulo per pixel, as the reference for the ring copies. The EntryTest cases set the shared
 * g_Screen and g_Config, present, and read the result from plat::LastFrame or from the buffer
 * itself. A back buffer or primary surface must exist before pixels are written, and the pixel
 * pointer is fetched again after a new one is created.
 */
#include <algorithm>

#include "app/EntryTestSupport.h"
#include "gumps/GumpServices.h"
#include "render/DirtyRect.h"
#include "support/ScopedSlot.h"

namespace {

using test::EntryTest;

// A ring whose pixels name their own index, and the frame it stands for.
std::vector<uint16_t> Ring(int w, int h) {
  std::vector<uint16_t> ring(size_t(w) * h);
  // Counting from 1 keeps 0 free to mark pixels that a copy missed.
  for (size_t i = 0; i < ring.size(); ++i) ring[i] = uint16_t(i + 1);
  return ring;
}

// Frame pixel (x, y) is ring pixel s + y * w + x, wrapped at the ring's size. For 8x6 and s = 45,
// pixel (3, 0) is 48 % 48 = 0, the ring's first. s must not be negative, because it is cast to an
// unsigned type.
std::vector<uint16_t> Linear(const std::vector<uint16_t>& ring, int w, int h, int32_t s) {
  std::vector<uint16_t> frame(ring.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) frame[size_t(y) * w + x] = ring[(size_t(s) + size_t(y) * w + x) % ring.size()];
  return frame;
}

// Trying each start in the ring puts the wrap at row edges and in mid-row alike, and the
// one-pixel-wide and one-row rings cover the cases where a part of the split is empty.
TEST(PresentationRing, EveryRowAndColumnOffsetGivesTheLinearFrame) {
  for (auto [w, h] : {std::pair{8, 6}, std::pair{7, 5}, std::pair{1, 3}, std::pair{5, 1}}) {
    std::vector<uint16_t> ring = Ring(w, h);
    for (int32_t s = 0; s < w * h; ++s) {
      std::vector<uint16_t> expected = Linear(ring, w, h, s);
      std::vector<uint16_t> rects(ring.size(), 0), spans(ring.size(), 0);
      CopyRingRects(Surface16{rects.data(), w, h, w}, ring.data(), w, h, s);
      CopyRingSpans(Surface16{spans.data(), w, h, w}, ring.data(), w, h, s, false);
      EXPECT_EQ(rects, expected) << w << "x" << h << " s=" << s;
      EXPECT_EQ(spans, expected) << w << "x" << h << " s=" << s;
    }
  }
}

TEST(PresentationRing, SpansHonourTheSurfacePitch) {
  // The pitch counts pixels, so three lie unused after each row of five and must keep 0xEEEE. With
  // start 7 in a ring of 15, the wrap falls at frame pixel 8, in the middle of row 1.
  const int w = 5, h = 3, pitch = 8;
  std::vector<uint16_t> ring = Ring(w, h);
  std::vector<uint16_t> surface(size_t(pitch) * h, 0xEEEE);
  CopyRingSpans(Surface16{surface.data(), w, h, pitch}, ring.data(), w, h, 7, false);
  std::vector<uint16_t> expected = Linear(ring, w, h, 7);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) EXPECT_EQ(surface[size_t(y) * pitch + x], expected[size_t(y) * w + x]);
    for (int x = w; x < pitch; ++x) EXPECT_EQ(surface[size_t(y) * pitch + x], 0xEEEE);
  }
}

// The start is ring - viewY * w - viewX, wrapped into 0 to w * h - 1: 15 - 10 - 3 = 2, and 0 - 1 =
// -1 becomes 39.
TEST(PresentationRing, FrameStartFollowsTheViewOffsets) {
  struct Case {
    int32_t ring;
    int viewX, viewY;
    int32_t s;
  };
  const int w = 10, h = 4;
  for (Case c : {Case{0, 0, 0, 0}, Case{15, 0, 0, 15}, Case{15, 3, 1, 2}, Case{0, 1, 0, 39}, Case{0, 0, 1, 30},
                 Case{5, -2, 0, 7}}) {
    EXPECT_EQ(RingFrameStart(w, h, c.ring, c.viewX, c.viewY), c.s);
  }
}

// Red and green move up one bit, blue stays, and the new lowest green bit is 0, so white 0x7FFF
// becomes 0xFFDF. Seven pixels make three pairs and a single one left over, 0x4210.
TEST(PresentationRing, Converts555To565TwoPixelsAtATime) {
  const uint16_t in[] = {0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x0021, 0x0000, 0x4210};
  const uint16_t out[] = {0xF800, 0x07C0, 0x001F, 0xFFDF, 0x0041, 0x0000, 0x8410};
  uint16_t got[7] = {};
  Convert555To565(got, in, 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(got[i], out[i]) << i;
}

TEST_F(EntryTest, PresentedFrameIsTheUnwrappedRingInEveryMode) {
  CreateBackBuffer();
  const int w = g_Screen.gameAreaWidth, h = g_Screen.gameAreaHeight;
  uint16_t* pixels = BackBufferPixels();
  ASSERT_NE(pixels, nullptr);
  // The mask keeps the top bit clear, since a 555 pixel uses only 15 bits.
  for (int i = 0; i < w * h; ++i) pixels[i] = uint16_t(i & 0x7FFF);
  std::vector<uint16_t> ring(pixels, pixels + size_t(w) * h);

  struct Offset {
    int32_t ring;
    int viewX, viewY;
  };
  // The starts cover no wrap, a wrap in mid-row, on a row edge, and after the very first pixel.
  // The last one goes below zero before wrapping: in a 640x480 area, 100 - 2 * 640 - 4 = -1184
  // becomes 306016.
  for (Offset o : {Offset{0, 0, 0}, Offset{17, 0, 0}, Offset{w * 3, 0, 0}, Offset{w * 3 + 5, 0, 0},
                   Offset{w * h - 1, 0, 0}, Offset{100, 4, 2}}) {
    g_Screen.ringStart = o.ring;
    g_Screen.viewOffsetX = o.viewX;
    g_Screen.viewOffsetY = o.viewY;
    int32_t s = RingFrameStart(w, h, o.ring, o.viewX, o.viewY);
    PresentBackBuffer();
    const plat::Frame& f = plat::LastFrame();
    EXPECT_EQ(f.format, plat::PixelFormat::RGB555);
    EXPECT_EQ(f.pixels, Linear(ring, w, h, s)) << "window, s=" << s;
  }

  // Full screen, copied into the 565 surface.
  ASSERT_TRUE(CreatePrimarySurface(false));
  // Fetched again, as the earlier pointer need not outlive the creation of the primary surface.
  pixels = BackBufferPixels();
  for (int i = 0; i < w * h; ++i) pixels[i] = 0x7C00;
  g_Screen.ringStart = 33;
  PresentBackBuffer();
  EXPECT_EQ(plat::LastFrame().format, plat::PixelFormat::RGB565);
  EXPECT_EQ(plat::LastFrame().pixels[0], 0xF800);
  EXPECT_EQ(plat::LastFrame().pixels.back(), 0xF800);

  // GDI full screen takes the window's copies, in the back buffer's format.
  g_Config.gdiFullScreen = true;
  PresentBackBuffer();
  EXPECT_EQ(plat::LastFrame().format, plat::PixelFormat::RGB555);
  EXPECT_EQ(plat::LastFrame().pixels[0], 0x7C00);
}

// Full screen keeps its surface between presents: a present of areas takes
// in those areas alone, from anywhere in the ring (one row running past its
// end), converted to 565, and the rest of the frame stays as shown.
TEST_F(EntryTest, FullScreenPresentsOnlyTheAreasComposedAnew) {
  ASSERT_TRUE(CreatePrimarySurface(false));
  const int w = g_Screen.gameAreaWidth, h = g_Screen.gameAreaHeight;
  uint16_t* pixels = BackBufferPixels();
  ASSERT_NE(pixels, nullptr);
  std::fill(pixels, pixels + size_t(w) * h, uint16_t(0x001F));
  // With the view offsets at zero, the ring ends 3 * w + 2 pixels into the frame, at row 3, column
  // 2. Rows 1 and 2 of the area then come from before the end, rows 3 and 4 from after the wrap.
  g_Screen.ringStart = w * h - 3 * w - 2;
  PresentBackBuffer();
  ASSERT_TRUE(PresentedFrameKept()) << "the full-screen frame is kept";
  const int32_t s = RingFrameStart(w, h, g_Screen.ringStart, g_Screen.viewOffsetX, g_Screen.viewOffsetY);
  // The whole ring turns red but only one area is presented, so any red outside it would betray a
  // larger copy. Blue 0x001F is the same value in 555 and 565, so the untouched rest can be
  // compared directly.
  std::fill(pixels, pixels + size_t(w) * h, uint16_t(0x7C00));
  const ScreenRect area{w - 10, 1, w, 5};   // its rows cross the ring's end
  PresentBackBufferAreas({area});
  const plat::Frame& f = plat::LastFrame();
  ASSERT_EQ(f.format, plat::PixelFormat::RGB565);
  size_t inside = 0, outside = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool in = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
      const uint16_t got = f.pixels[size_t(y) * w + x];
      inside += in && got == 0xF800;
      outside += !in && got == 0x001F;
    }
  EXPECT_EQ(inside, size_t(10 * 4)) << "the areas taken in, converted, s=" << s;
  EXPECT_EQ(outside, size_t(w) * h - 10 * 4) << "the rest as shown before";
  ReleaseDirectDraw();
  EXPECT_FALSE(PresentedFrameKept()) << "the window shows a frame of its own next";
}

TEST_F(EntryTest, PresentationDrawsAndRestoresTheSoftwareCursor) {
  std::vector<std::string> calls;
  struct Pointer : MouseServices {
    void DrawSoftwareCursor() override { calls->push_back("draw"); }
    void RestoreSoftwareCursor() override { calls->push_back("restore"); }
    std::vector<std::string>* calls = nullptr;
  } pointer;
  pointer.calls = &calls;
  // Declared after the pointer object, so it is destroyed first and the slot lets go before the
  // object does.
  test::ScopedSlot<MouseServices> mouse(&pointer);
  CreateBackBuffer();
  PresentBackBuffer();
  EXPECT_EQ(calls, (std::vector<std::string>{"draw", "restore"}));
}

// Only the game takes the configured size; a size the desktop cannot hold or text that is no size
// falls back to 640x480. A desktop smaller than that makes the call fail and must leave fullScreen
// false.
TEST_F(EntryTest, PrimarySurfaceSizeFollowsFullScreenResInTheGame) {
  struct Case {
    bool inGame;
    const char* res;
    int w, h;
  };
  for (Case c : {Case{true, "800x600", 800, 600}, Case{true, "4000x3000", 640, 480}, Case{true, "junk", 640, 480},
                 Case{false, "800x600", 640, 480}}) {
    test::ResetEntryState();
    snprintf(g_Config.fullScreenRes, sizeof g_Config.fullScreenRes, "%s", c.res);
    ASSERT_TRUE(CreatePrimarySurface(c.inGame));
    EXPECT_EQ(g_Screen.gameAreaWidth, c.w);
    EXPECT_EQ(g_Screen.gameAreaHeight, c.h);
    EXPECT_TRUE(g_Screen.fullScreen);
    ReleaseDirectDraw();
    EXPECT_FALSE(g_Screen.fullScreen);
  }
  test::ResetEntryState();
  plat::SetDesktopInfo(plat::DesktopInfo{600, 400, 16});
  EXPECT_FALSE(CreatePrimarySurface(false));
  EXPECT_FALSE(g_Screen.fullScreen);
}

TEST_F(EntryTest, BackBufferKeepsItsSizesAndMasks) {
  g_Screen.gameAreaWidth = 100;   // raised to the game window
  CreateBackBuffer();
  EXPECT_EQ(BackBufferBitmap()->width, 640);
  EXPECT_EQ(BackBufferBitmap()->masks[0], 0x7C00);
  EXPECT_GE(SecondPixelBuffer().size(), size_t(640) * 480);
  g_Config.use565 = true;
  SetGameWindowSize(800, 600);
  CreateBackBuffer();
  EXPECT_EQ(BackBufferBitmap()->width, 800);
  EXPECT_EQ(BackBufferBitmap()->masks[0], 0xF800);
  EXPECT_EQ(BackBufferBitmap()->masks[1], 0x07E0);
  size_t grown = SecondPixelBuffer().size();
  SetGameWindowSize(640, 480);
  // The area is lowered by hand as well, because CreateBackBuffer was seen above only to raise it
  // to the window.
  g_Screen.gameAreaWidth = 640;
  g_Screen.gameAreaHeight = 480;
  CreateBackBuffer();
  EXPECT_EQ(SecondPixelBuffer().size(), grown);   // never shrunk
  DeleteBackBufferBitmap();
  EXPECT_EQ(BackBufferPixels(), nullptr);
  PresentBackBuffer();   // nothing to show, nothing breaks
}

TEST_F(EntryTest, ClearRowsWrapsAtTheEndOfTheRing) {
  g_Screen.gameAreaWidth = 644;
  CreateBackBuffer();
  const int w = 644, h = 480;
  uint16_t* pixels = BackBufferPixels();
  std::fill(pixels, pixels + w * h, 0x1234);
  // The ring is 644 wide but 640 pixels are cleared per row, so four per row keep 0x1234. The
  // first row starts at column 10 of the last ring row, clears 634 pixels up to the end and the
  // remaining 6 from the ring's beginning. Column 9 is the last of a gap of four.
  g_Screen.ringStart = w * (h - 1) + 10;   // the first row runs past the end
  ClearBackBufferRows();
  // Each of the 480 rows clears 640 pixels from its ring position on.
  size_t cleared = 0;
  for (int i = 0; i < w * h; ++i) cleared += pixels[i] == 0;
  EXPECT_EQ(cleared, size_t(640) * 480);
  EXPECT_EQ(pixels[w * (h - 1) + 10], 0);
  EXPECT_EQ(pixels[w * (h - 1) + 9], 0x1234);
  EXPECT_EQ(pixels[0], 0);   // the wrapped part of the first row
  ClearBackBuffer();
  EXPECT_TRUE(std::all_of(pixels, pixels + w * h, [](uint16_t p) { return p == 0; }));
}

// A source of 0 leaves the destination alone, and a colour whose channels differ is copied
// unchanged. A grey picks the hue's entry by its channel value: 7 gives 0x4007, and white, 31,
// gives 0x401F.
TEST_F(EntryTest, PartialHueSpanTintsGreysOnly) {
  // Static storage lets the lambda below use the table without a capture.
  static uint16_t colours[32];
  for (int i = 0; i < 32; ++i) colours[i] = uint16_t(0x4000 + i);
  g_HueColours = [](uint16_t hue) -> const uint16_t* { return hue == 5 ? colours : nullptr; };
  const uint16_t grey = (7 << 10) | (7 << 5) | 7;
  const uint16_t source[] = {0, grey, 0x7C00, 0x7FFF};
  uint16_t dest[] = {0x1111, 0x1111, 0x1111, 0x1111};
  CopyPartialHueSpan(dest, source, 4, 5);
  EXPECT_EQ(dest[0], 0x1111);
  EXPECT_EQ(dest[1], 0x4007);
  EXPECT_EQ(dest[2], 0x7C00);
  EXPECT_EQ(dest[3], 0x401F);
  g_HueColours = nullptr;
}

TEST(PresentationRing, BlitBitmapClipsBothSides) {
  uint16_t* bits = nullptr;
  auto bitmap = CreateDibSection16(4, 4, &bits);
  for (int i = 0; i < 16; ++i) bits[i] = uint16_t(i + 1);
  std::vector<uint16_t> dest(6 * 6, 0);
  Surface16 surface{dest.data(), 6, 6, 6};
  // Source column 0 falls off the left and source rows 2 and 3 off the bottom. Destination (0, 4)
  // therefore shows source (1, 0), value 2, and (2, 5) shows source (3, 1), value 8.
  BlitBitmap(surface, -1, 4, 4, 4, *bitmap, 0, 0);   // off the left and the bottom
  EXPECT_EQ(dest[4 * 6 + 0], 2);
  EXPECT_EQ(dest[5 * 6 + 2], 8);
  EXPECT_EQ(dest[5 * 6 + 3], 0);
  EXPECT_EQ(dest[3 * 6 + 0], 0);
}

}  // namespace
