// The transparent copy looks at eight pixels together: runs of transparent
// and opaque pixels that start, end and cross those groups anywhere, in
// spans of every length, give what the pixel-by-pixel rule gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/Spans.h"

namespace {

TEST(SpanGroups, TransparentCopyMatchesThePixelRuleAcrossGroups) {
  struct Case {
    const char* name;
    int opaqueRun, transparentRun;   // the source repeats opaque then transparent pixels
  } cases[] = {
      {"all opaque", 1, 0},         {"all transparent", 0, 1},     {"alternating", 1, 1},
      {"one in eight", 1, 7},       {"seven in eight", 7, 1},      {"groups of eight", 8, 8},
      {"crossing groups", 5, 11},   {"long runs", 19, 23},         {"odd lengths", 3, 9},
  };
  for (const Case& c : cases) {
    const int period = c.opaqueRun + c.transparentRun;
    for (int start = 0; start < 9; ++start) {
      for (int count : {0, 1, 7, 8, 9, 15, 16, 17, 40, 643}) {
        std::vector<uint16_t> source(size_t(start + count + 1));
        for (size_t i = 0; i < source.size(); ++i)
          source[i] = int(i) % period < c.opaqueRun ? uint16_t(0x4000 | i) : 0;
        std::vector<uint16_t> out(source.size()), expected(source.size());
        for (size_t i = 0; i < out.size(); ++i) out[i] = expected[i] = uint16_t(0x1000 + 3 * i);
        for (int i = start; i < start + count; ++i)
          if (source[size_t(i)]) expected[size_t(i)] = source[size_t(i)];
        SpanCopyTransparent(out.data() + start, source.data() + start, count);
        ASSERT_EQ(out, expected) << c.name << ", from " << start << ", " << count << " pixels";
      }
    }
  }
}

}  // namespace
