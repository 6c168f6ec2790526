// Skip/draw art images (statics, items, effects): walked, read by pixel,
// drawn plain and turned, never outside the clip.
#include "render/DrawManager.h"
#include "render/RotatedSprite.h"
#include "render/SkipDraw.h"
#include "render/Spans.h"
#include "support/FuzzSupport.h"

// Takes three bytes for position and angle and treats the rest as one image, which is walked,
// sampled and drawn six times onto one canvas before its clip is checked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  static fuzz::Canvas canvas;
  static bool tables = (BuildSpanBlendTables(), true);
  (void)tables;
  fuzz::Input in{data, size};
  // A byte less 64 spans -64 to 191, so drawing can also start at negative coordinates.
  const int32_t x = int32_t(in.TakeU8()) - 64, y = int32_t(in.TakeU8()) - 64;
  const int32_t angle = in.TakeU8();
  const SkipImage image(in.data, in.size);

  canvas.Reset();
  SetDrawTarget(canvas.data(), fuzz::Canvas::kWidth);
  // Rows run from -1 to height, one beyond each end, but stop at 511 however tall the image says
  // it is.
  for (int32_t row = -1; row <= image.height && row < 512; ++row) {
    SkipRowWalker walker(image, row);
    SkipRun run;
    while (walker.Next(&run)) RunPixels(run.pixels, run.count);
    GetSkipImagePixel(image, row, row);
  }
  DrawSkipImageClipped(SpanCopy, image, canvas.clip, x, y);
  DrawSkipImageClipped(SpanBlend50, image, canvas.clip, x + 100, y + 60);
  DrawRotated(image, canvas.clip, x, y, angle);
  ScreenRect box{0, 0, image.width, image.height};
  RotateRectBounds(angle, &box);
  DrawRotatedInBox(image, box, x, y, angle, canvas.clip);
  DrawRotatedGreyHue(image, canvas.clip, x + 60, y, angle, 3);
  DrawRotatedHueBlend(image, canvas.clip, x, y + 60, angle, 4000);
  SetDrawTarget(nullptr, 0);
  canvas.CheckClip();
  return 0;
}
