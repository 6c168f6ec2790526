// "regions.mul" in its three record versions.
#include "data/Regions.h"
#include "support/FuzzSupport.h"

// Offers the input as the region file and loads it, shutting the manager down before each read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::ReadAsDataFile("regions.mul", data, size, [&] {
    RegionManager::shutdown();
    RegionManager::readRegionsIntoMemory();
    RegionManager::RegionCount();
  });
  return 0;
}
