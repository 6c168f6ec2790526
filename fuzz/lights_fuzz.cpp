// The light files: "lightidx.mul" (the input's first bytes, their count in
// the first two) and "light.mul" (the rest). Every id's record is read, and
// each shape found is blended whole, in every colour, into light maps the
// size of the shape's first block.
#include <algorithm>
#include <vector>

#include "app/App.h"
#include "render/Lights.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::Input in{data, size};
  const size_t indexSize = std::min<size_t>(in.TakeU16(), in.size);
  fuzz::WriteInstallFile(kLightIndexFileName, in.data, indexSize);
  fuzz::WriteInstallFile(kLightShapeFileName, in.data + indexSize, in.size - indexSize);
  g_App.installFolder = fuzz::InstallFolder();
  fuzz::Run([] {
    thelightthingie::startup();
    for (int32_t id = -1; id <= kLightIdCount; ++id) {
      LightShape shape;
      if (!thelightthingie::GetShape(id, &shape)) continue;
      const ScreenRect whole{0, 0, shape.width, shape.height};
      const ScreenRect block{0, 0, std::min(shape.width, kLightBlockWidth), std::min(shape.height, kLightBlockHeight)};
      std::vector<int8_t> map(3 * size_t(block.right) * size_t(block.bottom), int8_t(kMaxLightLevel));
      for (int32_t code : {1, 2, 6, 30, 31, 40, 60, 61, 62, 666}) {
        BlendLightShape::Apply(code, shape, whole, block, block, map.data());
        for (int8_t level : map)
          if (level < 0 || level > kMaxLightLevel) abort();
      }
    }
    thelightthingie::shutdown();
  });
  return 0;
}
