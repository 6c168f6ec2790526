// "animdata.mul" and the patch file's animation-data groups.
#include "data/AnimData.h"
#include "support/FuzzSupport.h"

// Loads the input as the file, then patches one group from the same bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::ReadAsDataFile("animdata.mul", data, size, [&] {
    LoadAnimData();
    fuzz::Input in{data, size};
    // Runs from -8 to 65527, so negative groups are tried too.
    const int32_t group = int32_t(in.TakeU16()) - 8;
    PatchAnimDataGroup(group, in.data, in.size);
  });
  return 0;
}
