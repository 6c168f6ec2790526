// Gump art: the run-length pictures of window backgrounds, decoded row by
// row, read by pixel, drawn clipped and tiled into images. The first four
// bytes are the index record's size value (width << 16 | height), the rest
// the item, put in place through the patch file.
#include "app/KOCfg.h"
#include "render/GumpArt.h"
#include "render/Spans.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::StartKitInstallation();
  static fuzz::Canvas canvas;
  static bool tables = (BuildSpanBlendTables(), true);
  (void)tables;
  fuzz::Input in{data, size};
  const uint32_t extra = uint32_t(in.TakeU16()) | uint32_t(in.TakeU16()) << 16;
  // Bit 0 of the extra value's low byte also picks the 565 pixel mode.
  g_Config.use565 = extra & 1;
  constexpr int32_t kNumber = 0x100;
  fuzz::PatchOneItem(kRowGumpArt, kNumber, int32_t(extra), in.data, in.size);

  canvas.Reset();
  int32_t width = 0, height = 0;
  GetGumpArtSize(kNumber, &width, &height);
  DrawGumpArtClipped(SpanCopyTransparent, kNumber, canvas.clip, -7, -9, canvas.data(), fuzz::Canvas::kWidth,
                     fuzz::Canvas::kHeight);
  DrawGumpArtClipped(SpanCopy, kNumber, canvas.clip, 150, 110, canvas.data(), fuzz::Canvas::kWidth,
                     fuzz::Canvas::kHeight);
  canvas.CheckClip();
  for (int32_t i = -1; i < 8; ++i) GetGumpArtPixel(kNumber, i * 7, i * 5);
  GetGumpArtPixel(kNumber, width - 1, height - 1);
  Image16 image(37, 29);
  TileGumpArt(kNumber, image);
  TileGumpArtInRect(3, 2, 30, 20, kNumber, image, true);
  DrawResizePicInRect(1, 1, 35, 27, kNumber - 4, image);
  DrawThreePieceBar(kNumber - 1, image);
  TintBarShape(2, 3, 30, kNumber, image);
  return 0;
}
