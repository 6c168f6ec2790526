// The mail Date header over arbitrary 8-bit text: the answer is 0 or one of
// -1..-4, and nothing past the text or the zone's 7-character field is read
// (the sanitizers watch). The text ends at its first zero byte, as a
// narrowed header does.
#include <cstdlib>
#include <ctime>
#include <string>

#include "comm/MailStore.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Dates are read in universal time, as the tests read them.
  fuzz::Once([] { setenv("TZ", "UTC", 1), tzset(); });
  const std::string text(reinterpret_cast<const char*>(data), size);
  struct tm out = {};
  const int result = MailParseDate(&out, text.c_str());
  if (result > 0 || result < -4) std::abort();
  return 0;
}
