// The launcher's "verinfo" file: the patch number of its first tag line.
#include "login/AcctLoginGump.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  ParseVerinfoPatchNumber(std::string_view(reinterpret_cast<const char*>(data), size));
  fuzz::ReadAsDataFile("verinfo", data, size, [] { ReadVerinfoPatchNumber(); });
  return 0;
}
