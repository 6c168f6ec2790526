// The speech keyword file "speech.mul" as the application reads it, and the
// keyword matching of a spoken line against what was read, with its 12-bit
// packing. The first byte says how many of the following bytes are the
// spoken line; the rest is the file.
#include <string>
#include <vector>

#include "app/SpeechKeywordFile.h"
#include "comm/Speech.h"
#include "net/SpeechPackets.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::Input in{data, size};
  const size_t lineBytes = std::min<size_t>(in.TakeU8(), in.size);
  const std::string line(reinterpret_cast<const char*>(in.data), lineBytes);
  in.data += lineBytes;
  in.size -= lineBytes;
  SpeechKeywordTable keywords;
  ParseSpeechKeywords(in.data, in.size, &keywords, nullptr, nullptr, nullptr);
  const std::vector<uint16_t> numbers = MatchSpeechKeywords(LowerAscii(line), keywords);
  for (size_t i = 1; i < numbers.size(); ++i)
    if (numbers[i - 1] >= numbers[i] || numbers[i] > kMaxKeywordNumber) std::abort();
  const std::vector<uint8_t> block = PackKeywordBlock(numbers);
  // ceil(12 x (n + 1) / 8) bytes: the count and the numbers, 12 bits each.
  if (block.size() != (12 * (numbers.size() + 1) + 7) / 8) std::abort();
  return 0;
}
