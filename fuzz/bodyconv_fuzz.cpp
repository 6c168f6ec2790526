// "bodyconv.def": the body-conversion table.
#include "data/BodyTypes.h"
#include "support/FuzzSupport.h"

// Loads the input as the table, then resolves six fixed bodies against it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::ReadAsDataFile("bodyconv.def", data, size, [&] {
    // The table is static, so the previous input's rows go first.
    BodyConvTable::Clear();
    LoadBodyConvTable();
    for (int body : {0, 1, 400, 2047, 2048, 16383})
      ResolveBodyAnimSource(body);
  });
  return 0;
}
