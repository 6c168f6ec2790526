// The system files the hardware survey reads (the processor table, the
// memory table, the video device's numbers): the input stands for each of
// them in a folder the survey takes for the system's root.
#include "app/Metrics.h"
#include "platform/machine.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Once([] {
    fuzz::StartFileManager();
    plat::SetSystemFileRoot(fuzz::folders().root + "/system");
    std::filesystem::create_directories(fuzz::folders().root + "/system/proc");
    std::filesystem::create_directories(fuzz::folders().root + "/system/sys/class/drm/card0/device");
  });
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ReadCpuIdentity(text);
  uint32_t major = 0, minor = 0, build = 0;
  ParseKernelRelease(text, &major, &minor, &build);
  const std::string root = fuzz::folders().root + "/system";
  for (const char* name : {"/proc/cpuinfo", "/proc/meminfo", "/sys/class/drm/card0/device/vendor",
                           "/sys/class/drm/card0/device/mem_info_vram_total"})
    plat::WriteWholeFile(root + name, data, size);
  plat::RegistryDelete(kMakerKey, kHarvestStageValue);
  MetricsRecord record;
  fuzz::Run([&] { HarvestMetrics(&record); });
  BuildMetricsPacket(record);
  FormatMetricsText(record);
  return 0;
}
