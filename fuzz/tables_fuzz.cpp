// The small fixed-record files: "palette.mul", "animinfo.mul" and the
// per-facet difference lists ("mapdifl0.mul", "stadifl0.mul"); the first
// byte picks the file.
#include "data/CDHDCache.h"
#include "render/GraphicManager.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::StartFileManager();
  fuzz::Input in{data, size};
  const int which = in.TakeU8() % 4;
  static const char* const kFiles[] = {"palette.mul", "animinfo.mul", "mapdifl0.mul", "stadifl0.mul"};
  fuzz::WriteInstallFile(kFiles[which], in.data, in.size);
  fuzz::Run([&] {
    if (which == 0) {
      GraphicManager::LoadPalette();
    } else if (which == 1) {
      GraphicManager::LoadAnimInfo();
      GraphicManager::GetAnimInfo(5);
    } else {
      CDHDCache::SetDiffPatchCounts(0, 1000, 1000);
      CDHDCache::LoadDiffLists();
      CDHDCache::ChunkUsesMapDiff(7, 0);
      CDHDCache::ChunkUsesStaticDiff(7, 0);
    }
  });
  return 0;
}
