// The hardware metrics report. Once at start-up the client surveys the
// computer it runs on (system, processor, memory, screen, graphics renderer,
// the installation's files and the user's language), keeps the result in one
// program-wide record, writes it to "metrics.txt" and later sends it to the
// login server (0xD9) at most once an hour, each time a server list arrives.
//
// The survey notes the stage it is in in the settings store before each
// step: a survey that brought the client down leaves its stage behind, and
// every later start reports that stage as the instance id instead of
// surveying again.
//
// What the login road and world entry ask of the report goes through
// `MetricsServices`: the report is sent when due, and world entry asks the
// player the metrics question when the survey found the map missing.
//
// Beside it, the local time zone in whole hours, read once at start-up
// through the platform layer; the server list measures each shard's
// time-zone distance from it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/ServiceSlot.h"
#include "net/ClientPackets.h"

class MetricsServices {
 public:
  virtual ~MetricsServices() = default;
  virtual void SendMetricsIfDue() {}
  // Bit 0 of the partial-install flags; the other bits are cleared.
  virtual bool TakeMetricsFlag() { return false; }
  // The hardware report 0xD9 of this machine.
  virtual ClientPacket BuildMetricsPacket() { return {}; }
};

using MetricsServicesSlot = ServiceSlot<MetricsServices>;

// The bias of the local time zone (minutes to add to local time to get UTC)
// divided by 60, truncated toward 0.
void StoreTimeZoneOffset();
int32_t GetLocalTimeZoneHours();

constexpr uint8_t kPacketMetrics = 0xD9;
// The packet as the length table has it: the language field's four units
// (the code's three letters and a terminator) end it.
constexpr size_t kMetricsPacketBytes = 204;
constexpr size_t kMetricsVideoCardUnits = 64;
constexpr size_t kMetricsLanguageUnits = 4;

// The settings the survey and the report keep, under the maker's key.
constexpr const char* kMakerKey = "SOFTWARE\\Corvid";
constexpr const char* kHarvestStageValue = "HarvestStage";
constexpr const char* kInstanceIdValue = "UniqueInstanceId";
constexpr const char* kLastHarvestValue = "LastHarvestTime";
constexpr const char* kMetricsFile = "metrics.txt";
// The report goes out at most once in this many seconds.
constexpr int64_t kMetricsIntervalSeconds = 3600;

// The survey's stages, each written before its step.
enum HarvestStage : uint32_t {
  kStageDone = 0, kStageStarted = 1, kStageInstance = 2, kStageSystem = 3, kStageProcessor = 4,
  kStageMemory = 5, kStageScreen = 6, kStageGraphicsVersion = 7, kStageVideoCard = 8,
  kStageInstallation = 9, kStageLanguage = 10,
};

// Manufacturer codes of the processor's vendor string.
enum CpuManufacturer : uint8_t { kCpuUnknown = 0, kCpuOther = 1 };

// Partial-install flags.
enum PartialInstall : uint8_t {
  kMissingMap = 0x01, kMissingClient = 0x02, kMissingPatcher = 0x04, kMissingPatchLibrary = 0x08,
};
// Clients-installed flags.
enum ClientsInstalled : uint8_t { kProductInstalled = 0x02, kEditionInstalled = 0x04 };

// The installation's programs whose presence and size the survey checks.
struct InstalledProgram {
  const char* name;
  uint64_t size;
  uint8_t flag;
};
inline constexpr InstalledProgram kInstalledPrograms[] = {
    {"ko.exe", 53248, kMissingClient},
    {"kopatch.exe", 266240, kMissingPatcher},
    {"kopatch.dll", 202240, kMissingPatchLibrary},
};

struct MetricsRecord {
  uint32_t instanceId = 0;
  uint32_t osMajor = 0, osMinor = 0, osBuild = 0;
  uint8_t cpuManufacturer = 0;
  uint32_t cpuFamily = 0, cpuModel = 0, cpuClock = 0;
  uint8_t cpuQuantity = 0;
  uint32_t physicalMemory = 0;   // MB
  uint32_t screenWidth = 0, screenHeight = 0, colourDepth = 0;
  // The graphics interface's version: the GL version of the renderer.
  uint16_t graphicsMajor = 0, graphicsMinor = 0;
  char16_t videoCard[kMetricsVideoCardUnits] = {};   // NUL-terminated
  uint32_t videoVendor = 0, videoDevice = 0;
  uint32_t videoMemory = 0;      // MB
  uint8_t distribution = 0;
  uint8_t clientRunning = 0;
  uint8_t clientsInstalled = 0;
  uint8_t partialInstall = 0;
  char16_t language[kMetricsLanguageUnits] = {};
};

// The record of this start (all zero before the survey).
extern MetricsRecord g_Metrics;

// Stores the time-zone offset and, when `CollectMetrics` is on, surveys
// the machine into g_Metrics and writes "metrics.txt".
void MetricsStartup();
// The start-up's survey, put off until the first frame is shown: asking for
// the graphics renderer opens a graphics context, which costs a desktop
// client more than all else it does before its first frame. The time zone
// is stored at once. Whatever reads the record runs a survey still waiting
// first (RunPendingMetricsSurvey), so nothing sees it unsurveyed.
void ScheduleMetricsSurvey();
void RunPendingMetricsSurvey();
void HarvestMetrics(MetricsRecord* record);
// The report of the record, kMetricsPacketBytes long.
ClientPacket BuildMetricsPacket(const MetricsRecord& record);
// The lines of "metrics.txt".
std::string FormatMetricsText(const MetricsRecord& record);
// Sends the report when none went out in the last hour.
void SendMetricsIfDue();
bool TakeMetricsFlag();
// Installs the report's answers to the login road and world entry.
void InstallMetricsServices();
void RemoveMetricsServices();

// The probes.
struct CpuIdentity {
  uint8_t manufacturer = kCpuUnknown;
  uint32_t family = 0, model = 0;
};
// From the text of /proc/cpuinfo: the vendor string's code, family and
// model as the processor's signature gives them (extended family x 16 +
// family, extended model x 16 + model); a processor that names no vendor
// counts as one without identification (family 5, model 0, other vendor).
CpuIdentity ReadCpuIdentity(std::string_view cpuinfo);
uint8_t ManufacturerOfVendor(std::string_view vendor);
// The nominal clock in MHz, else the current one; else measured, when
// `measure` is set.
uint32_t GetCpuClockMHz(bool measure);
// The edition code of the first "verinfo" line that begins with an edition
// tag; 0 without one.
uint8_t ReadEditionCode();
uint8_t EditionCodeOf(std::string_view verinfo);

// MB, rounded up to 4 MB.
uint32_t PhysicalMemoryMB(uint64_t bytes);
// MB of video memory with the screen's own surface added: below 16 MiB
// rounded up to 2 MB, from 16 MiB to 8 MB.
uint32_t VideoMemoryMB(uint64_t bytes, uint32_t width, uint32_t height, uint32_t depth);
// Major, minor and build numbers of a kernel release text ("6.1.0-18").
void ParseKernelRelease(std::string_view release, uint32_t* major, uint32_t* minor, uint32_t* build);
