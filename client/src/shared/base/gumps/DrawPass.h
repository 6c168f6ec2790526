// The drawing pass: while the windows are drawn for a composition (or for a
// whole drawing asked alone), its number, never 0; else 0. What a window
// works out for its drawing from the window list (an overhead text's cover)
// may be kept for the pass: nothing moves a window while windows are drawn.
#pragma once

#include <cstdint>

uint64_t CurrentDrawPass();

// Numbers a drawing pass for its scope; one inside another keeps the outer
// number.
class DrawPassScope {
 public:
  DrawPassScope();
  ~DrawPassScope();
  DrawPassScope(const DrawPassScope&) = delete;
  DrawPassScope& operator=(const DrawPassScope&) = delete;

 private:
  uint64_t saved_;
};
