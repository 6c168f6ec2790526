// Land art (the flat 44 x 44 diamonds) and land textures (the stretched
// tiles' texels), drawn flat, grey and as lit triangles. The first byte
// picks land art (even) or a texture (odd), the next four are the index
// record's extra value, the rest the item, put in place through the patch
// file.
#include "render/DrawManager.h"
#include "render/LandRaster.h"
#include "render/Spans.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::StartKitInstallation();
  static fuzz::Canvas canvas;
  fuzz::Input in{data, size};
  const bool texture = in.TakeU8() & 1;
  const uint32_t extra = uint32_t(in.TakeU16()) | uint32_t(in.TakeU16()) << 16;
  constexpr int32_t kNumber = 3;
  fuzz::PatchOneItem(texture ? kRowTextures : kRowArt, kNumber, int32_t(extra), in.data, in.size);

  canvas.Reset();
  SetDrawTarget(canvas.data(), fuzz::Canvas::kWidth);
  if (texture) {
    LandTexture t;
    if (GetLandTexture(kNumber, &t)) {
      const TriangleVertex a{-20, 10, 0}, b{60, -30, 1}, c{200, 150, 2}, d{100, 100, 3};
      DrawTexturedTriangle(canvas.data(), fuzz::Canvas::kWidth, t, a, b, c, 0, 31, 15, canvas.clip);
      DrawTexturedTriangleGrey(canvas.data(), fuzz::Canvas::kWidth, t, b, c, d, 4, -3, 40, canvas.clip);
    }
  } else {
    DrawLandTile(kNumber, -10, -12, canvas.clip);
    DrawLandTile(kNumber, 140, 110, canvas.clip);
    DrawLandTileGrey(kNumber, 60, 50, canvas.clip);
  }
  SetDrawTarget(nullptr, 0);
  canvas.CheckClip();
  return 0;
}
