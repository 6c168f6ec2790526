// The patch file "verdata.mul": its entry table, and the table kinds it
// patches in place (animation data, hues, fonts), then a look at the items
// and records its entries replace.
#include "data/AnimData.h"
#include "data/FontManager.h"
#include "data/HueManager.h"
#include "render/SkipDraw.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  static bool hooks = [] {
    SetHuePatchHook([](const HuePatch& p) { HueManager::ApplyPatch(p); });
    SetFontPatchHook([](const FontPatch& p) { FontManager::ApplyPatch(p); });
    return true;
  }();
  (void)hooks;
  fuzz::StartKitInstallation();
  fuzz::LoadPatchFile(data, size);

  // The first entries, as the file names them.
  ByteReader r(data, size);
  const int32_t count = r.ReadS32LE();
  for (int32_t i = 0; i < count && i < 16 && r.ok(); ++i) {
    const int32_t row = r.ReadS32LE(), block = r.ReadS32LE();
    r.skip(12);
    if (row < 0 || row >= kDataFileRows) continue;
    fuzz::Run([&] {
      if (kDataFiles[row].recordSize > 0) {
        CDHDCache::GetRecord(row, block);
      } else {
        int32_t length = 0, extra = 0;
        CDHDCache::GetCacheItem(row - 1, row, block, &length, &extra);
        if (row == kRowArt) GetSkipImagePixel(GetArtImage(block), 1, 1);
      }
    });
  }
  return 0;
}
