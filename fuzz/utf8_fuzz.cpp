// UTF-8 to wide text and back, with the wide routines that walk what a peer
// or a file sent: folding searches, numbers and the line-break rule.
#include <string>
#include <vector>

#include "app/WideText.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::Input in{data, size};
  const int limit = in.TakeU8();
  std::string text(reinterpret_cast<const char*>(in.data), in.size);   // stops at the first 0 for the reader

  std::vector<char16_t> wide(text.size() + 1);
  Utf8ToWide(wide.data(), text.c_str(), int(text.size()));
  std::vector<char16_t> cut(size_t(limit) + 1);
  Utf8ToWide(cut.data(), text.c_str(), limit);

  // Every unit takes at most three bytes.
  std::vector<char> back(3 * wide.size() + 1);
  WideToUtf8(back.data(), wide.data(), int(back.size()));
  WideToUtf8(back.data(), wide.data(), limit);

  WideToInt(wide.data());
  WideHexToInt(wide.data());
  const int length = WideLength(wide.data());
  if (length > 1) {
    std::u16string pattern(wide.data(), size_t(length / 2));
    WideFindNoCase(pattern.c_str(), wide.data() + length / 2);
    CanBreakBetween(wide[0], wide[1]);
  }
  AnsiFindNoCase(text.c_str() + text.size() / 2, text.c_str());
  std::vector<char> ansi(wide.size());
  AnsiFromWide(ansi.data(), wide.data());
  WideToAnsiLossy(ansi.data(), wide.data());
  return 0;
}
