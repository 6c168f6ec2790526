// The redraw's cover of opaque art: an art image whose runs were checked,
// placed anywhere about a rectangle of any shape, covers only inside the
// rectangle, and the open rows of any column range are found inside it.
#include "render/CoverMask.h"
#include "render/SkipDraw.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::Input in{data, size};
  const int32_t left = int32_t(in.TakeU8()) - 128, top = int32_t(in.TakeU8()) - 128;
  const ScreenRect rect{left, top, left + 1 + in.TakeU8() * 3, top + 1 + in.TakeU8()};
  const int32_t x = int32_t(in.TakeU16()) - 32768, y = int32_t(in.TakeU16()) - 32768;
  const int32_t x0 = rect.left + in.TakeU8() % (rect.right - rect.left);
  const int32_t x1 = x0 + 1 + in.TakeU8() % (rect.right - x0);
  SkipImage image(in.data, in.size);
  image.CheckRuns();
  CoverMask mask;
  mask.Start(rect);
  mask.CoverArt(image, x, y, rect.top, rect.bottom);
  mask.CoverArt(image, rect.left - image.width / 2, rect.top - image.height / 2, rect.top, rect.bottom);
  int32_t rowTop = rect.top, rowBottom = rect.bottom;
  if (mask.OpenRows(x0, x1, &rowTop, &rowBottom) && (rowTop < rect.top || rowBottom > rect.bottom || rowTop >= rowBottom))
    __builtin_trap();
  return 0;
}
