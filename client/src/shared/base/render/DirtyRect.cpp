/*
 * Passes each announcement to the current sink, or the default list when none is set; a
 * DirtyRectUnion installs itself as that sink and remembers the one before.
 */
#include "render/DirtyRect.h"

#include <algorithm>

// The dirty-rectangle list of the world redraw (render/DrawManager.cpp).
DirtyRectSink* DefaultDirtyRectSink();

namespace {
DirtyRectSink* g_sink = nullptr;
}

void SetDirtyRectSink(DirtyRectSink* sink) { g_sink = sink; }
DirtyRectSink* GetDirtyRectSink() { return g_sink ? g_sink : DefaultDirtyRectSink(); }

void DirtyRect(const ScreenRect& rect) { GetDirtyRectSink()->DirtyRect(rect); }

void RequestFullRedraw() { GetDirtyRectSink()->RequestFullRedraw(); }

bool WholeViewDirty() { return GetDirtyRectSink()->WholeViewDirty(); }

DirtyRectUnion::DirtyRectUnion() : outer_(g_sink) { g_sink = this; }

DirtyRectUnion::~DirtyRectUnion() {
  // Put back first, or the union would be announced to this ending object and lost; nested unions
  // must end in reverse order.
  g_sink = outer_;
  if (any_) ::DirtyRect(union_);
}

void DirtyRectUnion::DirtyRect(const ScreenRect& rect) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  if (!any_) {
    union_ = rect;
    any_ = true;
    return;
  }
  // {0, 0, 10, 10} and {20, 5, 30, 15} give {0, 0, 30, 15}, the gap included.
  union_.left = std::min(union_.left, rect.left);
  union_.top = std::min(union_.top, rect.top);
  union_.right = std::max(union_.right, rect.right);
  union_.bottom = std::max(union_.bottom, rect.bottom);
}

// Asks outer_ directly: GetDirtyRectSink could return this union and recurse.
void DirtyRectUnion::RequestFullRedraw() { (outer_ ? outer_ : DefaultDirtyRectSink())->RequestFullRedraw(); }

bool DirtyRectUnion::WholeViewDirty() const { return (outer_ ? outer_ : DefaultDirtyRectSink())->WholeViewDirty(); }
