// Colour values of the configuration text ("#rrggbb", decimals, negative
// hue numbers).
#include <string>

#include "data/HueManager.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  std::string text(reinterpret_cast<const char*>(data), size);
  ParseColorString(text.c_str());
  return 0;
}
