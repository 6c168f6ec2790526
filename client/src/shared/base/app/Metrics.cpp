/*
 * Fills one shared record, g_Metrics, by running a fixed row of probes over it, then turns that
 * record into a text file and a packet. ScheduleMetricsSurvey only raises a pending flag; the work
 * is done by RunPendingMetricsSurvey, called by the first-frame callback or by whichever reader
 * comes first. HarvestMetrics brackets the probes with stage numbers in the settings store, and
 * some probes use what earlier ones left behind, so their order matters. The small parsers and
 * rounding helpers at the end take plain text or numbers, apart from the state of the machine.
 * StartedMetricsServices hands the results to the rest of the program through a service slot.
 */
#include "app/Metrics.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>

#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/MainLoop.h"
#include "app/ProductKey.h"
#include "app/Verinfo.h"
#include "app/WideText.h"
#include "data/FileManager.h"
#include "data/LanguageManager.h"
#include "net/GameSock.h"
#include "net/NetServices.h"
#include "net/PacketCodec.h"
#include "net/ShardConnections.h"
#include "platform/machine.h"
#include "platform/platform.h"

MetricsRecord g_Metrics;

namespace {

int32_t g_timeZoneHours = 0;
// Raised by ScheduleMetricsSurvey and lowered by RunPendingMetricsSurvey, so one scheduling leads
// to at most one survey.
bool g_surveyPending = false;

// The first data search path must hold the first facet's map.
constexpr const char* kFirstMap = "map0.mul";
// "verinfo" lines are read up to this many characters.
constexpr size_t kEditionLine = 255;
constexpr const char* kUnknownCard = "Unknown";
constexpr uint64_t kMiB = 1024 * 1024;
// The survey's system files are small; these are generous bounds.
constexpr size_t kCpuinfoLimit = 1 << 20;
constexpr size_t kSmallFileLimit = 4096;
constexpr const char* kDrmDevice = "/sys/class/drm/card0/device/";

void SetStage(uint32_t stage) { plat::RegistrySetNumber(kMakerKey, kHarvestStageValue, stage); }

// The value of the first "key : value" line of a /proc text with this key.
std::string_view FieldOf(std::string_view text, std::string_view key) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    // For a last line without a newline this goes one past the end of the text, which ends the
    // loop.
    at = end + 1;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view name = line.substr(0, colon);
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.remove_suffix(1);
    // The whole name must match, not just its beginning: asking for "model" passes over a "model
    // name" line.
    if (name != key) continue;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front()))) value.remove_prefix(1);
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.remove_suffix(1);
    return value;
  }
  return {};
}

// A number at the start of the text in the given base; 0 without one.
uint64_t NumberOf(std::string_view text, int base = 10) {
  // strtoull needs a terminated string, and a view into a larger text has no terminator of its
  // own, so at most 64 characters are copied out first.
  const std::string s(text.substr(0, 64));
  // Leading blanks are skipped and reading stops at the first character that is no digit, so
  // "16384 kB" gives 16384. In base 16 a "0x" prefix is accepted.
  return std::strtoull(s.c_str(), nullptr, base);
}

// Rounds up: CeilDiv(5, 4) is (5 + 3) / 4 = 2. b must not be 0, and a + b - 1 must fit 64 bits.
uint64_t CeilDiv(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

void ProbeSystem(MetricsRecord* r) {
  ParseKernelRelease(plat::KernelRelease(), &r->osMajor, &r->osMinor, &r->osBuild);
}

void ProbeProcessor(MetricsRecord* r) {
  const CpuIdentity cpu = ReadCpuIdentity(plat::ReadSystemFile("/proc/cpuinfo", kCpuinfoLimit));
  r->cpuManufacturer = cpu.manufacturer;
  r->cpuFamily = cpu.family;
  r->cpuModel = cpu.model;
  // Families below 5 are not measured. ReadCpuIdentity gives family 5 to a processor it can't
  // identify, so that one may be.
  r->cpuClock = GetCpuClockMHz(cpu.family >= 5);
  // The record has one byte for the count; without the cap 256 processors would be stored as 0.
  r->cpuQuantity = uint8_t(std::min<uint32_t>(plat::ProcessorCount(), 255));
}

void ProbeMemory(MetricsRecord* r) {
  const std::string meminfo = plat::ReadSystemFile("/proc/meminfo", kSmallFileLimit * 4);
  // MemTotal is given in units of 1024 bytes, hence the factor before PhysicalMemoryMB, which
  // takes bytes.
  r->physicalMemory = PhysicalMemoryMB(NumberOf(FieldOf(meminfo, "MemTotal")) * 1024);
}

void ProbeScreen(MetricsRecord* r) {
  const plat::DesktopInfo d = plat::Desktop();
  // A negative size would become a huge unsigned number, so it is held at 0 first.
  r->screenWidth = uint32_t(std::max(d.width, 0));
  r->screenHeight = uint32_t(std::max(d.height, 0));
  r->colourDepth = uint32_t(std::max(d.bitsPerPixel, 0));
}

// The renderer is asked once; its version and its name fill two stages.
std::optional<plat::GraphicsRenderer> g_renderer;

void ProbeGraphicsVersion(MetricsRecord* r) {
  g_renderer = plat::QueryGraphicsRenderer();
  // Without a renderer the version stays 0.0, and ProbeVideoCard falls back to the unknown card's
  // name.
  if (!g_renderer) return;
  r->graphicsMajor = uint16_t(std::clamp(g_renderer->major, 0, 0xFFFF));
  r->graphicsMinor = uint16_t(std::clamp(g_renderer->minor, 0, 0xFFFF));
}

void ProbeVideoCard(MetricsRecord* r) {
  const std::string name = g_renderer && !g_renderer->name.empty() ? g_renderer->name : kUnknownCard;
  Utf8ToWide(r->videoCard, name.c_str(), int(kMetricsVideoCardUnits - 1));
  const std::string device = kDrmDevice;
  r->videoVendor = uint32_t(NumberOf(plat::ReadSystemFile(device + "vendor", kSmallFileLimit), 16));
  r->videoDevice = uint32_t(NumberOf(plat::ReadSystemFile(device + "device", kSmallFileLimit), 16));
  const uint64_t vram = NumberOf(plat::ReadSystemFile(device + "mem_info_vram_total", kSmallFileLimit));
  // Uses the screen size and depth, so ProbeScreen must have run before this step.
  r->videoMemory = VideoMemoryMB(vram, r->screenWidth, r->screenHeight, r->colourDepth);
}

void ProbeInstallation(MetricsRecord* r) {
  r->distribution = ReadEditionCode();
  r->clientRunning = 2;
  r->clientsInstalled = 0;
  if (plat::RegistryKeyExists(kProductKey)) r->clientsInstalled |= kProductInstalled;
  if (plat::RegistryKeyExists(kEditionKey)) r->clientsInstalled |= kEditionInstalled;
  r->partialInstall = 0;
  // The map is looked for in the installation's own folder: the player's
  // folder of a read-only installation, searched before it, holds only what
  // the client wrote for him, and he would be asked the metrics question at
  // every start.
  const char* installation = FileManager::getHDPath();
  // An installation folder that is not known counts as a missing map.
  if (!installation || !FileManager::exists(installation, kFirstMap)) r->partialInstall |= kMissingMap;
  for (const InstalledProgram& p : kInstalledPrograms) {
    plat::FileInfo info;
    const std::optional<std::string> path = plat::ResolvePath(p.name);
    // A program passes only when it is found and has exactly the listed size. A wrong size sets
    // the same flag as a missing file, but only a name that can't be resolved is logged.
    if (path && plat::StatPath(*path, &info) && info.size == p.size) continue;
    r->partialInstall |= p.flag;
    if (!path) KOReport::message("Couldn't find %s\n", p.name);
  }
}

void ProbeLanguage(MetricsRecord* r) {
  std::fill(std::begin(r->language), std::end(r->language), u'\0');
  const char* code = LanguageManager::getUserLanguageCodeString();
  // The last unit is never written and stays the terminator: "ENU" becomes "enu" and NUL, and a
  // longer code is cut to three letters.
  for (size_t i = 0; code && code[i] && i + 1 < kMetricsLanguageUnits; ++i)
    r->language[i] = char16_t(std::tolower(static_cast<unsigned char>(code[i])));
}

std::string Narrow(const char16_t* text, size_t units) {
  const std::u16string wide(text, std::find(text, text + units, u'\0'));
  // One UTF-16 unit needs at most three bytes in UTF-8 (a surrogate pair takes four for its two
  // units), and one more byte is for the terminator.
  std::string out(wide.size() * 3 + 1, '\0');
  // Drops the terminator from the count; a result of 0 would give -1, which is held at 0 before it
  // becomes a size.
  out.resize(size_t(std::max(WideToUtf8(out.data(), wide.c_str(), int(out.size())) - 1, 0)));
  return out;
}

void WriteMetricsFile(const MetricsRecord& record) {
  KOFile* file = FileManager::open(kMetricsFile, "w");
  if (!file) return;
  const std::string text = FormatMetricsText(record);
  FileManager::write(text.data(), 1, text.size(), file);
  FileManager::close(file);
}

// The leading :: in these methods is needed: without it SendMetricsIfDue and TakeMetricsFlag would
// call themselves without end.
class StartedMetricsServices : public MetricsServices {
 public:
  void SendMetricsIfDue() override { ::SendMetricsIfDue(); }
  bool TakeMetricsFlag() override { return ::TakeMetricsFlag(); }
  ClientPacket BuildMetricsPacket() override {
    // The free BuildMetricsPacket formats whatever record it is given and starts no survey, so one
    // still waiting is run here.
    RunPendingMetricsSurvey();
    return ::BuildMetricsPacket(g_Metrics);
  }
};
StartedMetricsServices g_services;

}  // namespace

// A bias of -330 minutes gives -5, and one of 210 gives 3.
void StoreTimeZoneOffset() { g_timeZoneHours = plat::TimeZoneBiasMinutes() / 60; }

int32_t GetLocalTimeZoneHours() { return g_timeZoneHours; }

// Surveys at once instead of after the first frame. The callback that scheduling has registered
// finds the flag lowered and does nothing.
void MetricsStartup() {
  ScheduleMetricsSurvey();
  RunPendingMetricsSurvey();
}

void ScheduleMetricsSurvey() {
  StoreTimeZoneOffset();
  g_surveyPending = g_Config.collectMetrics != 0;
  if (g_surveyPending) PutOffUntilFirstFrame(RunPendingMetricsSurvey);
}

void RunPendingMetricsSurvey() {
  if (!g_surveyPending) return;
  // Lowered before the work, so a later call, such as the first-frame callback after a reader has
  // already forced the survey, returns at once.
  g_surveyPending = false;
  HarvestMetrics(&g_Metrics);
  WriteMetricsFile(g_Metrics);
}

void HarvestMetrics(MetricsRecord* record) {
  *record = MetricsRecord{};
  uint32_t stage = kStageDone;
  // The stored stage is left as it is, so the next start comes this way too. Apart from the
  // instance id the record stays all zero.
  if (plat::RegistryGetNumber(kMakerKey, kHarvestStageValue, &stage) && stage != kStageDone) {
    record->instanceId = stage;
    return;
  }
  SetStage(kStageStarted);
  SetStage(kStageInstance);
  uint32_t id = 0;
  // The id is made from the clock the first time only, then stored and reused by later surveys, so
  // it stays the same from start to start.
  if (!plat::RegistryGetNumber(kMakerKey, kInstanceIdValue, &id)) {
    id = uint32_t(plat::CalendarSeconds());
    plat::RegistrySetNumber(kMakerKey, kInstanceIdValue, id);
  }
  record->instanceId = id;
  struct Step {
    uint32_t stage;
    void (*probe)(MetricsRecord*);
  };
  // The order is part of the design: the video card step needs the screen's size and the renderer
  // from the two steps before it.
  static constexpr Step kSteps[] = {
      {kStageSystem, ProbeSystem},       {kStageProcessor, ProbeProcessor},
      {kStageMemory, ProbeMemory},       {kStageScreen, ProbeScreen},
      {kStageGraphicsVersion, ProbeGraphicsVersion}, {kStageVideoCard, ProbeVideoCard},
      {kStageInstallation, ProbeInstallation},       {kStageLanguage, ProbeLanguage},
  };
  for (const Step& s : kSteps) {
    SetStage(s.stage);
    s.probe(record);
  }
  g_renderer.reset();
  // Reached only when every probe has returned; this is what lets the next start survey again.
  SetStage(kStageDone);
}

// The order and width of the fields are the wire format. Id and leading byte 2, thirteen more
// fields up to the graphics version 50, card name 128, three card numbers 12, four flag bytes 4
// and language 8 make the 204 bytes of kMetricsPacketBytes.
ClientPacket BuildMetricsPacket(const MetricsRecord& r) {
  PacketBuilder p;
  PacketBegin(p, kPacketMetrics);
  PacketWriteByte(p, 1);
  PacketWriteInt(p, r.instanceId);
  PacketWriteInt(p, r.osMajor);
  PacketWriteInt(p, r.osMinor);
  PacketWriteInt(p, r.osBuild);
  PacketWriteByte(p, r.cpuManufacturer);
  PacketWriteInt(p, r.cpuFamily);
  PacketWriteInt(p, r.cpuModel);
  PacketWriteInt(p, r.cpuClock);
  PacketWriteByte(p, r.cpuQuantity);
  PacketWriteInt(p, r.physicalMemory);
  PacketWriteInt(p, r.screenWidth);
  PacketWriteInt(p, r.screenHeight);
  PacketWriteInt(p, r.colourDepth);
  PacketWriteShort(p, r.graphicsMajor);
  PacketWriteShort(p, r.graphicsMinor);
  PacketWriteUnicode(p, r.videoCard, kMetricsVideoCardUnits);
  PacketWriteInt(p, r.videoVendor);
  PacketWriteInt(p, r.videoDevice);
  PacketWriteInt(p, r.videoMemory);
  PacketWriteByte(p, r.distribution);
  PacketWriteByte(p, r.clientRunning);
  PacketWriteByte(p, r.clientsInstalled);
  PacketWriteByte(p, r.partialInstall);
  PacketWriteUnicode(p, r.language, kMetricsLanguageUnits);
  return p.Finish();
}

std::string FormatMetricsText(const MetricsRecord& r) {
  char buf[2048];
  // The strings made by Narrow live until this whole statement ends, so their c_str pointers hold
  // during the call.
  const int n = std::snprintf(
      buf, sizeof buf,
      "Instance Id: %" PRIu32 "\n\n"
      "OS Version: %" PRIu32 ".%" PRIu32 ".%" PRIu32 "\n\n"
      "CPU Manufacturer: %d\n"
      "CPU Family: %" PRIu32 "\n"
      "CPU Model: %" PRIu32 "\n"
      "CPU Clock Speed: %" PRIu32 "MHz\n"
      "CPU Quantity: %d\n\n"
      "Physical Memory: %" PRIu32 "MB\n\n"
      "Desktop Resolution and Color Depth: %" PRIu32 "x%" PRIu32 "x%" PRIu32 "\n"
      "DirectX Version: %u.%u\n"
      "Video Card Description: %s\n"
      "Video Card Vendor Id: %" PRIu32 "\n"
      "Video Card Device Id: %" PRIu32 "\n"
      "Video Card Memory: %" PRIu32 "MB\n\n"
      "Distribution: %d\n"
      "Client Running: %d\n"
      "Clients Installed: %d\n"
      "Partial Install: %d\n\n"
      "Language Preference: %s\n",
      r.instanceId, r.osMajor, r.osMinor, r.osBuild, r.cpuManufacturer, r.cpuFamily, r.cpuModel, r.cpuClock,
      r.cpuQuantity, r.physicalMemory, r.screenWidth, r.screenHeight, r.colourDepth, unsigned(r.graphicsMajor),
      unsigned(r.graphicsMinor), Narrow(r.videoCard, kMetricsVideoCardUnits).c_str(), r.videoVendor,
      r.videoDevice, r.videoMemory, r.distribution, r.clientRunning, r.clientsInstalled, r.partialInstall,
      Narrow(r.language, kMetricsLanguageUnits).c_str());
  // snprintf returns the length the full text would have had, or a negative value on failure. The
  // clamp keeps the length within what the buffer holds, at most 2047.
  return std::string(buf, size_t(std::clamp(n, 0, int(sizeof buf) - 1)));
}

void SendMetricsIfDue() {
  RunPendingMetricsSurvey();
  if (!g_Config.collectMetrics || !plat::RegistryKeyExists(kMakerKey)) return;
  const int64_t now = plat::CalendarSeconds();
  uint32_t last = 0;
  // With a last time of 10000 nothing goes out before 13600. The sum is taken in 64 bits so that
  // it can't wrap, and without a stored time the report is due.
  if (plat::RegistryGetNumber(kMakerKey, kLastHarvestValue, &last) && now < int64_t(last) + kMetricsIntervalSeconds)
    return;
  const ClientPacket packet = BuildMetricsPacket(g_Metrics);
  // An open game connection takes the report; otherwise it goes through the network services.
  if (gCurrentConnection && gCurrentConnection->socket) {
    gCurrentConnection->socket->QueuePacket(packet.data(), packet.size());
  } else {
    NetServicesSlot::Get().SendPacket(packet);
  }
  // The hour counts from this hand-over, whatever becomes of the packet afterwards.
  plat::RegistrySetNumber(kMakerKey, kLastHarvestValue, uint32_t(now));
}

bool TakeMetricsFlag() {
  RunPendingMetricsSurvey();
  const bool flag = (g_Metrics.partialInstall & kMissingMap) != 0;
  // The map flag stays, so asking again gives the same answer: 0x0B returns true and leaves 0x01.
  // A report built after this call carries the reduced flags.
  g_Metrics.partialInstall &= uint8_t(~(kMissingClient | kMissingPatcher | kMissingPatchLibrary));
  return flag;
}

void InstallMetricsServices() { MetricsServicesSlot::Set(&g_services); }
void RemoveMetricsServices() { MetricsServicesSlot::Set(nullptr); }

CpuIdentity ReadCpuIdentity(std::string_view cpuinfo) {
  CpuIdentity cpu;
  const std::string_view vendor = FieldOf(cpuinfo, "vendor_id");
  const std::string_view family = FieldOf(cpuinfo, "cpu family");
  if (vendor.empty() || family.empty()) return CpuIdentity{kCpuOther, 5, 0};
  // The system adds the extended family to a family of 15; the signature's
  // reading puts it above the four family bits instead.
  const uint32_t f = uint32_t(NumberOf(family));
  // These two families are reported without a vendor or model, whatever the text says.
  if (f == 3 || f == 4) return CpuIdentity{kCpuOther, f, 0};
  cpu.manufacturer = ManufacturerOfVendor(vendor);
  // Family 6 stays 6, while 25 becomes (25 - 15) * 16 + 15 = 175.
  cpu.family = f >= 15 ? (f - 15) * 16 + 15 : f;
  cpu.model = uint32_t(NumberOf(FieldOf(cpuinfo, "model")));
  return cpu;
}

uint8_t ManufacturerOfVendor(std::string_view vendor) {
  static constexpr struct {
    std::string_view vendor;
    uint8_t code;
  } kVendors[] = {
      {"GenuineIntel", 2}, {"AuthenticAMD", 3}, {"AMD ISBETTER", 3}, {"CyrixInstead", 4},
      {"UMC UMC UMC", 5}, {"NexGenDriven", 6}, {"CentaurHauls", 7}, {"RiseRiseRise", 8},
      {"GenuineTMx86", 9},
  };
  // The system shows the vendor string without its trailing blanks.
  for (const auto& v : kVendors)
    if (v.vendor == vendor) return v.code;
  // A vendor not in the table gets the code for "other", not kCpuUnknown.
  return kCpuOther;
}

uint32_t GetCpuClockMHz(bool measure) {
  const uint64_t kHz =
      NumberOf(plat::ReadSystemFile("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", kSmallFileLimit));
  // The file counts in kHz: 3600000 gives 3600. A value below 1000 would come out as 0 MHz, so the
  // next source is tried instead.
  if (kHz >= 1000) return uint32_t(kHz / 1000);
  const std::string cpuinfo = plat::ReadSystemFile("/proc/cpuinfo", kCpuinfoLimit);
  // The fraction is cut off: "2893.202" is read as 2893.
  const uint64_t mhz = NumberOf(FieldOf(cpuinfo, "cpu MHz"));
  if (mhz > 0) return uint32_t(mhz);
  return measure ? plat::MeasureProcessorClockMHz(100) : 0;
}

uint8_t EditionCodeOf(std::string_view verinfo) {
  const EditionTag* tag = FindEditionLine(verinfo, kEditionLine, nullptr);
  return tag ? tag->code : 0;
}

uint8_t ReadEditionCode() {
  std::vector<uint8_t> bytes;
  // A load that gives nothing yields 0, the same answer as a file without an edition tag.
  if (FileManager::load(kVerinfoFile, &bytes) <= 0) return 0;
  return EditionCodeOf(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// 4097 MiB becomes 1025 blocks of 4, so 4100.
uint32_t PhysicalMemoryMB(uint64_t bytes) { return uint32_t(CeilDiv(bytes, 4 * kMiB) * 4); }

uint32_t VideoMemoryMB(uint64_t bytes, uint32_t width, uint32_t height, uint32_t depth) {
  // Widened before multiplying, so the product is not cut to 32 bits. A 1024x768 screen at 32 bits
  // adds 3 MiB: with no card memory known the result is 4, with 8192 MiB it is 8200.
  bytes += uint64_t(width) * height * depth / 8;
  if (bytes < 16 * kMiB) return uint32_t(CeilDiv(bytes, 2 * kMiB) * 2);
  return uint32_t(CeilDiv(bytes, 8 * kMiB) * 8);
}

void ParseKernelRelease(std::string_view release, uint32_t* major, uint32_t* minor, uint32_t* build) {
  uint32_t* parts[] = {major, minor, build};
  // All three are cleared first, so that an early return leaves the parts not reached at 0.
  for (uint32_t* p : parts) *p = 0;
  size_t at = 0;
  for (uint32_t* p : parts) {
    size_t end = at;
    while (end < release.size() && std::isdigit(static_cast<unsigned char>(release[end]))) ++end;
    if (end == at) return;
    *p = uint32_t(std::min<uint64_t>(NumberOf(release.substr(at, end - at)), UINT32_MAX));
    // Only a dot leads on to the next number: "6.1-rc2" gives 6, 1 and 0, and in "6.1.0-18" the
    // "-18" is ignored.
    if (end >= release.size() || release[end] != '.') return;
    at = end + 1;
  }
}
