// "hues.mul" and the patch file's hue groups.
#include "data/HueManager.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::Run([&] {
    HueManager::LoadTable(data, size);
    // The same bytes are read again from the start as a patch, applied over the loaded table only
    // if it parses.
    ByteReader r(data, size);
    HuePatch patch;
    if (ReadHuePatch(r, &patch)) HueManager::ApplyPatch(patch);
    // Spreads neighbouring sizes over the 16-bit range: size 1 asks for 0x79B1, size 2 for 0xF362.
    HueManager::FindNearestHue(uint16_t(size * 2654435761u));
    for (uint32_t n : {0u, 1u, 3000u, 3001u, uint32_t(size)}) HueManager::GetHueColours(n);
  });
  return 0;
}
