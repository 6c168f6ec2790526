#include "render/DirtyRect.h"

// The dirty-rectangle list of the world redraw (render/DrawManager.cpp).
DirtyRectSink* DefaultDirtyRectSink();

namespace {
DirtyRectSink* g_sink = nullptr;
}

void SetDirtyRectSink(DirtyRectSink* sink) { g_sink = sink; }
DirtyRectSink* GetDirtyRectSink() { return g_sink ? g_sink : DefaultDirtyRectSink(); }

void DirtyRect(const ScreenRect& rect) { GetDirtyRectSink()->DirtyRect(rect); }

void RequestFullRedraw() { GetDirtyRectSink()->RequestFullRedraw(); }
