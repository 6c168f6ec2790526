// Animation groups of mobiles (one item of the animation files): every frame
// walked, drawn plain, hued, mirrored and as a shadow, and hit-tested.
#include "app/Presentation.h"
#include "render/AnimFrame.h"
#include "render/DrawManager.h"
#include "render/DrawView.h"
#include "render/Spans.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  static fuzz::Canvas canvas;
  static bool tables = (BuildSpanBlendTables(), true);
  (void)tables;
  g_Screen.gameAreaWidth = fuzz::Canvas::kWidth;
  DrawView::offsetX = DrawView::offsetY = 0;
  fuzz::Input in{data, size};
  const int32_t x = int32_t(in.TakeU8()) - 40, y = int32_t(in.TakeU8()) - 40;
  const uint32_t flags = in.TakeU16();

  AnimGroup group;
  if (!group.Read(in.data, in.size)) return 0;
  canvas.Reset();
  g_DrawingBase = canvas.data();
  for (int32_t f = -1; f <= group.frameCount && f < 256; ++f) {
    AnimFrame frame;
    if (!group.Frame(f, &frame)) continue;
    AnimRunWalker walker(frame);
    AnimRun run;
    while (walker.Next(&run)) {
    }
    DrawAnimFrame(false, flags, x, y, canvas.clip, group.palette, frame);
    DrawAnimFrame(true, flags ^ kAnimFlagPartial, x, y, canvas.clip, group.palette, frame);
    DrawAnimFrameShadow(f & 1, x, y, canvas.clip, frame);
    HitTestAnimFrame(x + 1, y - 1, f & 1, x, y, frame);
  }
  g_DrawingBase = nullptr;
  canvas.CheckClip();
  return 0;
}
