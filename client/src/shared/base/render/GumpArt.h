// Gump art and the painters that build window backgrounds from it.
//
// Gump art is run-length coded 16-bit pictures in the gump-art data files
// (index row 11, data row 12): the index record's extra value holds the size
// (width in the high 16 bits, height in the low), the data a table of row
// positions (u32, counted in 32-bit units from the data's start) and, per
// row, runs of u32 {low 16 bits RGB555 colour, 0 transparent; high 16 bits
// the run's length}. The art is drawn straight from the data-file cache,
// each row decoded once into a buffer and handed to a span routine.
//
// The data comes from files and the patch file, so the decoder trusts none
// of it: it never writes past its row buffer, a run of length 0 still moves
// it on, and a row that ends early is transparent to its end. Every painter
// clips to its image on all four sides and computes offsets in 32 bits or
// more. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "render/DirtyRect.h"
#include "render/Spans.h"

// A 16-bit picture that the painters draw into: width x height RGB555 pixels
// row by row (the u16 width and height of its stored form are these).
struct Image16 {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint16_t> pixels;

  Image16() = default;
  Image16(int32_t w, int32_t h, uint16_t fill = 0)
      : width(w), height(h), pixels(size_t(w > 0 ? w : 0) * size_t(h > 0 ? h : 0), fill) {}
  uint16_t* data() { return pixels.data(); }
  uint16_t at(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// The size of a gump art, 0 x 0 when absent.
void GetGumpArtSize(int32_t number, int32_t* width, int32_t* height);
int32_t GumpArtWidth(int32_t number);
int32_t GumpArtHeight(int32_t number);

// Draws the art with its top-left at (x, y) of a destination of pitch pixels
// per row and destHeight rows, clipped to it.
void DrawGumpArt(SpanRoutine span, int32_t number, int32_t x, int32_t y, uint16_t* destination, int32_t pitch,
                 int32_t destHeight);
// The same, also clipped to the clip rectangle (right and bottom exclusive).
void DrawGumpArtClipped(SpanRoutine span, int32_t number, const ScreenRect& clip, int32_t x, int32_t y,
                        uint16_t* destination, int32_t pitch, int32_t destHeight);

// Raw pixels (width x height, row by row) at (x, y), clipped to the
// destination on every side.
void BlitPixels(SpanRoutine span, const uint16_t* source, int32_t width, int32_t height, int32_t x, int32_t y,
                uint16_t* destination, int32_t destWidth, int32_t destHeight);
void BlitPixelsClipped(SpanRoutine span, const uint16_t* source, const ScreenRect& clip, int32_t width,
                       int32_t height, int32_t x, int32_t y, uint16_t* destination, int32_t pitch,
                       int32_t destHeight);

// The art's pixel at column x, row y (565-converted in 565 mode); 0 for a
// transparent pixel, a point outside or an absent art.
uint16_t GetGumpArtPixel(int32_t number, int32_t x, int32_t y);

// Painters into an image (transparent copies unless said otherwise).
void TileGumpArt(int32_t number, Image16& image);
// With checkered set the stipple span draws every second pixel.
void TileGumpArtInRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t number, Image16& image,
                       bool checkered);
// Nine-piece frames from gump arts first .. first + 8: corners, edges and
// centre.
void DrawResizePic(int32_t first, Image16& image);
void DrawResizePicInRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t first, Image16& image);
// Left piece, tiled middle, right piece across the image (arts first .. first + 2).
void DrawThreePieceBar(int32_t first, Image16& image);
// Lightens the pixels of a bar shape (arts first and first + 1 with a
// stretch between them) to half way towards 0x7BDE.
void TintBarShape(int32_t x, int32_t y, int32_t length, int32_t first, Image16& image);
// Fills rows y0..y1 in pixel pairs from column x0 rounded down to even.
void FillImageRect16(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colour, Image16& image);
// Lines with both end points included.
void DrawLine16(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colour, Image16& image);
void DrawBlendedLine16(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Image16& image);
void CopyLine16(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Image16& destination, const Image16& source);

// The tint of `TintBarShape` and `DrawBlendedLine16`.
inline uint16_t TintHalfLight(uint16_t p) { return uint16_t(((p >> 1) & 0x3DEF) + 0x3DEF); }
