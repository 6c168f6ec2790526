// Skip/draw art turned to any of 256 directions, for moving effects and
// missiles. Rotation is an inverse mapping: each destination pixel of an area
// is mapped back into the unrotated image, and the image's pixel there, if
// any, is drawn. The mapping is stepped incrementally (two additions per
// pixel); the only search is the run walk of one source row.
//
// Two ways of choosing the area: the image-box members take the image's own
// width x height with its top-left at (x, y); the given-box members take a
// box in the image's own coordinates (typically `RotateRectBounds` of the
// image's rectangle) placed at (x, y). Both write into the draw target
// (`SetDrawTarget`), clipped to the clip rectangle. The hue is a 0-based hue
// table index; one outside the table draws nothing hued (the source instead).
#pragma once

#include <cstdint>

#include "render/DirtyRect.h"
#include "render/SkipDraw.h"

constexpr int kAngleSteps = 256;

// 16.16 fixed point sine and cosine of angle index i, i * 2 pi / 256,
// truncated toward zero. An angle index is used modulo 256.
extern int32_t SinTable[kAngleSteps];
extern int32_t CosTable[kAngleSteps];

// Table blend of destination and source (the table of `SelectBlendTable`).
void DrawRotatedBlend(const SkipImage& image, const ScreenRect& clip, int32_t x, int32_t y, int32_t angle);
void DrawRotatedBlendInBox(const SkipImage& image, const ScreenRect& box, int32_t x, int32_t y, int32_t angle,
                           const ScreenRect& clip);
// Table blend of destination and the hue's ramp colour by the source's green.
void DrawRotatedHueBlend(const SkipImage& image, const ScreenRect& clip, int32_t x, int32_t y, int32_t angle,
                         int32_t hue);
void DrawRotatedHueBlendInBox(const SkipImage& image, const ScreenRect& box, int32_t x, int32_t y, int32_t angle,
                              int32_t hue, const ScreenRect& clip);
// The hue's ramp colour by the source's grey level.
void DrawRotatedGreyHue(const SkipImage& image, const ScreenRect& clip, int32_t x, int32_t y, int32_t angle,
                        int32_t hue);
void DrawRotatedGreyHueInBox(const SkipImage& image, const ScreenRect& box, int32_t x, int32_t y, int32_t angle,
                             int32_t hue, const ScreenRect& clip);
// The source pixel.
void DrawRotated(const SkipImage& image, const ScreenRect& clip, int32_t x, int32_t y, int32_t angle);
void DrawRotatedInBox(const SkipImage& image, const ScreenRect& box, int32_t x, int32_t y, int32_t angle,
                      const ScreenRect& clip);

// Replaces rect by the bounding box of its four corners turned about its
// centre.
void RotateRectBounds(int32_t angle, ScreenRect* rect);
