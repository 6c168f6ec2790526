// An MPEG audio stream of any bytes: opened, read in pieces whose sizes the
// first byte picks, rewound and read again.
#include <vector>

#include "audio/MpegAudioDecoder.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::Input in{data, size};
  const int32_t piece = 1 + in.TakeU8() * 37;
  // A copy of exactly the stream's size, so that a read past its end shows.
  std::vector<uint8_t> stream(in.data, in.data + in.size);
  MpegAudioDecoder d;
  if (d.Open(stream.data(), uint32_t(stream.size())) != 0) return 0;
  std::vector<uint8_t> out(static_cast<size_t>(piece));
  for (int pass = 0; pass < 2; ++pass) {
    for (int reads = 0; reads < 64 && d.MpegAudioRead(out.data(), piece) == piece; ++reads) {
    }
    d.Rewind();
  }
  return 0;
}
