// "mvizarep.rle" of any bytes counted into map areas whose bounds and size
// the input's first bytes choose: nothing may be counted outside the area.
#include <cstdlib>

#include "support/FuzzSupport.h"
#include "windows/CourseGump.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in{data, size};
  CourseDensity d;
  d.width = 1 + in.TakeU8() % 200;
  d.height = 1 + in.TakeU8() % 200;
  d.counts.assign(size_t(d.width) * size_t(d.height), 0);
  const int32_t x1 = in.TakeU16(), y1 = in.TakeU16(), x2 = in.TakeU16(), y2 = in.TakeU16();
  BuildCourseDensity(in.data, in.size, x1, y1, x2, y2, &d);
  if (d.counts.size() != size_t(d.width) * size_t(d.height) || d.highest < 1 || d.highest > 255) std::abort();
  return 0;
}
