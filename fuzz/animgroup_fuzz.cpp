// Animation groups of mobiles (one item of the animation files): every frame
// walked, drawn plain, hued, mirrored and as a shadow, and hit-tested; each
// drawn twice, from its kept form and from its bytes, which must agree.
#include <cstdio>
#include <cstdlib>

#include "app/Presentation.h"
#include "data/DataChanges.h"
#include "render/AnimFrame.h"
#include "render/DrawManager.h"
#include "render/DrawView.h"
#include "render/Spans.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  static fuzz::Canvas canvas, runs;
  static bool tables = (BuildSpanBlendTables(), true);
  (void)tables;
  g_Screen.gameAreaWidth = fuzz::Canvas::kWidth;
  DrawView::offsetX = DrawView::offsetY = 0;
  fuzz::Input in{data, size};
  const int32_t x = int32_t(in.TakeU8()) - 40, y = int32_t(in.TakeU8()) - 40;
  const uint32_t flags = in.TakeU16();

  AnimGroup group;
  if (!group.Read(in.data, in.size)) return 0;
  // The input's memory is reused by the next input: what was kept of the
  // last one must not be taken for this one.
  DataChanges::Note();
  group.stamp = DataChanges::Count();
  canvas.Reset();
  runs.Reset();
  for (int32_t f = -1; f <= group.frameCount && f < 256; ++f) {
    AnimFrame frame;
    if (!group.Frame(f, &frame)) continue;
    AnimRunWalker walker(frame);
    AnimRun run;
    while (walker.Next(&run)) {
    }
    g_DrawingBase = canvas.data();
    DrawAnimFrame(false, flags, x, y, canvas.clip, group.palette, frame);
    DrawAnimFrame(true, flags ^ kAnimFlagPartial, x, y, canvas.clip, group.palette, frame);
    DrawAnimFrameShadow(f & 1, x, y, canvas.clip, frame);
    g_DrawingBase = runs.data();
    DrawAnimFrameRuns(false, flags, x, y, runs.clip, group.palette, frame);
    DrawAnimFrameRuns(true, flags ^ kAnimFlagPartial, x, y, runs.clip, group.palette, frame);
    DrawAnimFrameShadowRuns(f & 1, x, y, runs.clip, frame);
    HitTestAnimFrame(x + 1, y - 1, f & 1, x, y, frame);
  }
  g_DrawingBase = nullptr;
  canvas.CheckClip();
  if (canvas.pixels != runs.pixels) {
    fprintf(stderr, "the kept frame draws other pixels than its runs\n");
    abort();
  }
  return 0;
}
