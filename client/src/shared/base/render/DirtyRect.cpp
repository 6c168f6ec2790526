#include "render/DirtyRect.h"

namespace {
DirtyRectSink* g_sink = nullptr;
}

void SetDirtyRectSink(DirtyRectSink* sink) { g_sink = sink; }
DirtyRectSink* GetDirtyRectSink() { return g_sink; }

void DirtyRect(const ScreenRect& rect) {
  if (g_sink) g_sink->DirtyRect(rect);
}

void RequestFullRedraw() {
  if (g_sink) g_sink->RequestFullRedraw();
}
