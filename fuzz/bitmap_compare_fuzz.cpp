// The comparison of a picture with a reference BMP over any file: the first
// bytes give the picture's width (0 to 64), height (0 to 16) and format,
// the rest is the file, whose header may claim any offset, width (0, 2^31,
// ...) and height. Nothing may be read outside the file or the picture.
#include <vector>

#include "render/BitmapCompare.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in{data, size};
  const int32_t width = in.TakeU8() % 65, height = in.TakeU8() % 17;
  const bool use565 = in.TakeU8() & 1;
  std::vector<uint16_t> pixels(size_t(width) * size_t(height));
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint16_t(i * 2654435761u);
  const std::vector<uint8_t> file(in.data, in.data + in.size);
  PictureMatchesBmp(Picture16{pixels.data(), width, height, width, use565}, file);
  return 0;
}
