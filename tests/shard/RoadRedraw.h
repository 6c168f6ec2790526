// The world the program shows against a whole redraw of the same world,
// asked through the program's own means (a full redraw requested and
// drawn): the ring's pixels outside the rectangles waiting for the next
// frame must be the same.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "render/DrawManager.h"
#include "render/RenderTestSupport.h"

namespace test::road {

struct RedrawComparison {
  int32_t differing = 0;   // pixels that differ
  int32_t compared = 0;    // pixels compared: none while the whole window waits
};

inline RedrawComparison WorldAgainstWholeRedraw() {
  const int32_t width = GetGameWindowWidth(), height = GetGameWindowHeight();
  const std::vector<uint16_t> shown = rendertest::RedrawTest::Picture();
  const std::vector<ScreenRect> waiting = rendertest::RedrawTest::Rects();
  const bool whole = DrawManager::wholeScreenDirty || DrawManager::CheaperAsFullRedraw();
  DrawManager::RequestFullRedraw();
  DrawManager::RedrawDirtyRects();
  RedrawComparison c;
  if (whole) return c;
  const std::vector<uint16_t> drawn = rendertest::RedrawTest::Picture();
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const bool wait = std::any_of(waiting.begin(), waiting.end(), [&](const ScreenRect& r) {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      });
      if (wait) continue;
      ++c.compared;
      c.differing += shown[size_t(y) * size_t(width) + size_t(x)] != drawn[size_t(y) * size_t(width) + size_t(x)];
    }
  return c;
}

}  // namespace test::road
