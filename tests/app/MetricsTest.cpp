// The hardware metrics report: its probes' readings and roundings, the
// survey on this machine and without its sources, the stage kept across a
// crash, the packet's bytes and its hourly sending.
#include <functional>

#include "app/EntryTestSupport.h"
#include "app/MainLoop.h"
#include "app/Metrics.h"
#include "data/FileManager.h"
#include "net/NetServices.h"
#include "platform/machine.h"

namespace {

constexpr uint64_t kMiB = 1024 * 1024;

// Keeps a copy of each packet in order and reports success, so a test can count the sends and read
// their bytes afterwards.
class RecordingNet : public NetServices {
 public:
  bool SendPacket(const ClientPacket& packet) override {
    sent.push_back(packet);
    return true;
  }
  std::vector<ClientPacket> sent;
};

// SetUp clears the last sending time and the instance id, so the hourly limit starts open and the
// id has to be made anew. The harvest stage is deleted in TearDown only; tests that need it absent
// from the start delete it themselves.
class MetricsTest : public test::EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    plat::RegistryDelete(kMakerKey, kLastHarvestValue);
    plat::RegistryDelete(kMakerKey, kInstanceIdValue);
    NetServicesSlot::Set(&net);
    g_Config.collectMetrics = 1;
  }
  void TearDown() override {
    // The tests after these find the file manager as the program loads it.
    if (FileManager::isStarted()) FileManager::shutdown();
    // The slot holds a pointer to this fixture's own member, so it has to be emptied before the
    // fixture is destroyed.
    NetServicesSlot::Set(nullptr);
    plat::SetSystemFileRoot("");
    plat::RegistryDelete(kMakerKey, kHarvestStageValue);
    g_Config.collectMetrics = 1;
    EntryTest::TearDown();
  }
  // An absent value comes back as 0xDEAD, which lets a test tell "not written" from a stored zero.
  uint32_t Stored(const char* name) {
    uint32_t v = 0xDEAD;
    plat::RegistryGetNumber(kMakerKey, name, &v);
    return v;
  }
  RecordingNet net;
};

// Reads four bytes, highest first: 01 02 03 04 give 0x01020304. The casts come before the shifts
// because a byte of 0x80 or more, promoted to int, would be shifted into the sign bit. There is no
// bounds test, so at + 3 must lie inside the packet.
uint32_t U32At(const ClientPacket& p, size_t at) {
  return uint32_t(p[at]) << 24 | uint32_t(p[at + 1]) << 16 | uint32_t(p[at + 2]) << 8 | p[at + 3];
}

// 1048576000 bytes are exactly 1000 MiB, already a multiple of four, and stay 1000. 1001 MiB goes
// up to 1004, and a single byte over 4 MiB gives 8.
TEST(MetricsProbes, MemoryRoundsUpToFourMegabytes) {
  const struct {
    uint64_t bytes;
    uint32_t mb;
  } cases[] = {{1048576000, 1000}, {1001 * kMiB, 1004}, {0, 0}, {1, 4}, {4 * kMiB, 4}, {4 * kMiB + 1, 8}};
  for (const auto& c : cases) EXPECT_EQ(PhysicalMemoryMB(c.bytes), c.mb) << c.bytes;
}

// The screen counts as width * height * depth / 8 bytes on top of the given memory: 1024x768 at 16
// bits adds 1.5 MiB, so 30 becomes 31.5 and rounds to 32. The rounding step grows with the total:
// about 0.6 MiB gives 2, yet one byte over 16 MiB gives 24. An exact 16 MiB stays as it is.
TEST(MetricsProbes, VideoMemoryAddsTheScreenAndRoundsByItsSize) {
  const struct {
    uint64_t bytes;
    uint32_t w, h, depth, mb;
  } cases[] = {
      {30 * kMiB, 1024, 768, 16, 32},   // 31.5 MiB
      {6 * kMiB, 800, 600, 16, 8},      // 6.9 MiB
      {0, 640, 480, 16, 2},
      {0, 0, 0, 0, 0},
      {16 * kMiB, 0, 0, 0, 16},
      {16 * kMiB + 1, 0, 0, 0, 24},
      {14 * kMiB, 1024, 1024, 16, 16},  // exactly 16 MiB
  };
  for (const auto& c : cases) EXPECT_EQ(VideoMemoryMB(c.bytes, c.w, c.h, c.depth), c.mb) << c.bytes;
}

// Win32_VTM3D is the beginning of Win32_VTM3D_FanEvent, so trying the short tag first would answer
// 7 where 6 is right. Text in which no line begins with a known tag gives 0.
TEST(MetricsProbes, EditionCodesTakeTheLongerTagFirst) {
  const struct {
    const char* text;
    uint8_t code;
  } cases[] = {
      {"Launcher 2.1\nWin32_VTM3D_FanEvent 42\nWin32_KO_Gold 7\n", 6},
      {"Win32_VTM3D 1\n", 7},
      {"Win32_VTM2D_FanEvent 1", 4},
      {"Win32_VTM2D 1", 5},
      {"Win32_QRN3D 1", 9},
      {"Win32_QRN2D 1", 8},
      {"Win32_KOVL 1", 3},
      {"Win32_client_555", 1},
      {"Launcher 2.1\n", 0},
      {"", 0},
      {" Win32_KOVL 1", 0},   // the tag begins the line
  };
  for (const auto& c : cases) EXPECT_EQ(EditionCodeOf(c.text), c.code) << c.text;
}

// Family 23 is 15 + 8; the 8 goes into the upper four bits, giving 8 * 16 + 15 = 143. An unknown
// vendor is manufacturer 1 but keeps its family and model, while a table without those lines falls
// back to 1, 5, 0. The UMC vendor counts as 5 only with family 5: with family 4 the result is
// manufacturer 1 and model 0. The blank after its name must not spoil the match.
TEST(MetricsProbes, ProcessorIdentityFromTheSystemsTable) {
  const struct {
    const char* cpuinfo;
    CpuIdentity expected;
  } cases[] = {
      {"processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 85\nmodel name\t: X\n", {2, 6, 85}},
      // A family above 15 is the extended family added to 15.
      {"vendor_id\t: AuthenticAMD\ncpu family\t: 23\nmodel\t\t: 49\n", {3, 8 * 16 + 15, 49}},
      {"vendor_id : CentaurHauls\ncpu family : 6\nmodel : 15\n", {7, 6, 15}},
      {"vendor_id : UMC UMC UMC \ncpu family : 4\nmodel : 1\n", {1, 4, 0}},
      {"vendor_id : UMC UMC UMC \ncpu family : 5\nmodel : 1\n", {5, 5, 1}},
      {"vendor_id : SomebodyElse\ncpu family : 5\nmodel : 2\n", {1, 5, 2}},
      {"processor : 0\nBogoMIPS : 50.00\nCPU implementer : 0x41\n", {1, 5, 0}},
      {"", {1, 5, 0}},
  };
  for (const auto& c : cases) {
    const CpuIdentity got = ReadCpuIdentity(c.cpuinfo);
    EXPECT_EQ(got.manufacturer, c.expected.manufacturer) << c.cpuinfo;
    EXPECT_EQ(got.family, c.expected.family) << c.cpuinfo;
    EXPECT_EQ(got.model, c.expected.model) << c.cpuinfo;
  }
  // Asked by name alone, UMC gives 5, so the exception for family 4 above depends on the family
  // and not on this lookup. Matching is case-sensitive: genuineintel counts as unknown, 1.
  const std::pair<const char*, uint8_t> vendors[] = {
      {"GenuineIntel", 2}, {"AuthenticAMD", 3}, {"AMD ISBETTER", 3}, {"CyrixInstead", 4}, {"UMC UMC UMC", 5},
      {"NexGenDriven", 6}, {"CentaurHauls", 7}, {"RiseRiseRise", 8}, {"GenuineTMx86", 9}, {"genuineintel", 1},
  };
  for (const auto& [vendor, code] : vendors) EXPECT_EQ(ManufacturerOfVendor(vendor), code) << vendor;
}

// Each number ends at the first character that is not a digit, and missing parts are 0. A release
// that does not begin with a digit gives three zeros, even for the readable 1 in "x.1". A number
// too large for 32 bits is held at UINT32_MAX and the parts after it are still read.
TEST(MetricsProbes, KernelReleaseNumbers) {
  const struct {
    const char* release;
    uint32_t major, minor, build;
  } cases[] = {{"6.1.0-18-amd64", 6, 1, 0}, {"5.15.153.1-microsoft", 5, 15, 153}, {"4.9", 4, 9, 0},
               {"", 0, 0, 0},               {"x.1", 0, 0, 0},                    {"99999999999.2.3", UINT32_MAX, 2, 3}};
  for (const auto& c : cases) {
    // Starting from 1 shows that the parser writes its zeros itself instead of leaving the outputs
    // alone.
    uint32_t a = 1, b = 1, d = 1;
    ParseKernelRelease(c.release, &a, &b, &d);
    EXPECT_EQ(a, c.major) << c.release;
    EXPECT_EQ(b, c.minor) << c.release;
    EXPECT_EQ(d, c.build) << c.release;
  }
}

// The fields are packed without padding: the single manufacturer byte at 18 puts the family at 19,
// the model at 23 and the clock at 27, and the quantity byte at 31 brings the next number back to
// 32. Moving or resizing one field shifts those behind it.
TEST(MetricsPacket, FieldsAtTheirOffsetsNumbersBigEndianTextLittleEndian) {
  MetricsRecord r;
  r.instanceId = 0x01020304;
  r.osMajor = 6, r.osMinor = 1, r.osBuild = 0x0A0B0C0D;
  r.cpuManufacturer = 2, r.cpuFamily = 6, r.cpuModel = 85, r.cpuClock = 3000, r.cpuQuantity = 8;
  r.physicalMemory = 16384, r.screenWidth = 1024, r.screenHeight = 768, r.colourDepth = 32;
  r.graphicsMajor = 4, r.graphicsMinor = 5;
  // The description has 64 units of two bytes, from 52 up to 180. Unit 62 is the last one for
  // text, and unit 63 must stay zero as the terminator.
  r.videoCard[0] = u'G', r.videoCard[1] = u'\u00e9', r.videoCard[62] = u'Z';
  r.videoVendor = 0x8086, r.videoDevice = 0x1234, r.videoMemory = 64;
  r.distribution = 6, r.clientRunning = 2, r.clientsInstalled = 2, r.partialInstall = 0x0E;
  r.language[0] = u'e', r.language[1] = u'n', r.language[2] = u'u';
  const ClientPacket p = BuildMetricsPacket(r);
  ASSERT_EQ(p.size(), kMetricsPacketBytes);
  EXPECT_EQ(p[0], 0xD9);
  EXPECT_EQ(p[1], 1);
  const std::pair<size_t, uint32_t> numbers[] = {
      {2, 0x01020304}, {6, 6},     {10, 1},       {14, 0x0A0B0C0D}, {19, 6},      {23, 85},
      {27, 3000},      {32, 16384}, {36, 1024},   {40, 768},        {44, 32},     {180, 0x8086},
      {184, 0x1234},   {188, 64},
  };
  for (const auto& [at, value] : numbers) EXPECT_EQ(U32At(p, at), value) << at;
  EXPECT_EQ(p[18], 2);
  EXPECT_EQ(p[31], 8);
  // The two graphics version numbers take 16 bits each, high byte first, unlike the text that
  // follows them.
  EXPECT_EQ((std::vector<uint8_t>(p.begin() + 48, p.begin() + 52)), (std::vector<uint8_t>{0, 4, 0, 5}));
  EXPECT_EQ((std::vector<uint8_t>(p.begin() + 52, p.begin() + 56)), (std::vector<uint8_t>{'G', 0, 0xE9, 0}));
  EXPECT_EQ(p[52 + 62 * 2], 'Z');
  EXPECT_EQ(p[52 + 63 * 2], 0) << "the description keeps its terminator";
  EXPECT_EQ((std::vector<uint8_t>(p.begin() + 192, p.begin() + 196)), (std::vector<uint8_t>{6, 2, 2, 0x0E}));
  EXPECT_EQ((std::vector<uint8_t>(p.begin() + 196, p.end())), (std::vector<uint8_t>{'e', 0, 'n', 0, 'u', 0, 0, 0}));
}

TEST(MetricsText, OneLinePerValueInOrder) {
  MetricsRecord r;
  r.instanceId = 7, r.osMajor = 6, r.osMinor = 1, r.osBuild = 2;
  r.cpuManufacturer = 3, r.cpuFamily = 143, r.cpuModel = 49, r.cpuClock = 2400, r.cpuQuantity = 4;
  r.physicalMemory = 1004, r.screenWidth = 800, r.screenHeight = 600, r.colourDepth = 16;
  r.graphicsMajor = 3, r.graphicsMinor = 1;
  const std::u16string card = u"Caf\u00e9 GL";
  // No terminator is copied, so the text ends after the L only because the rest of the array is
  // already zero.
  std::copy(card.begin(), card.end(), r.videoCard);
  r.videoVendor = 4098, r.videoDevice = 5, r.videoMemory = 8;
  r.distribution = 6, r.clientRunning = 2, r.clientsInstalled = 6, r.partialInstall = 1;
  r.language[0] = u'd', r.language[1] = u'e', r.language[2] = u'u';
  EXPECT_EQ(FormatMetricsText(r),
            "Instance Id: 7\n\n"
            "OS Version: 6.1.2\n\n"
            "CPU Manufacturer: 3\nCPU Family: 143\nCPU Model: 49\nCPU Clock Speed: 2400MHz\nCPU Quantity: 4\n\n"
            "Physical Memory: 1004MB\n\n"
            "Desktop Resolution and Color Depth: 800x600x16\n"
            "DirectX Version: 3.1\n"
            "Video Card Description: Caf\xC3\xA9 GL\n"
            "Video Card Vendor Id: 4098\nVideo Card Device Id: 5\nVideo Card Memory: 8MB\n\n"
            "Distribution: 6\nClient Running: 2\nClients Installed: 6\nPartial Install: 1\n\n"
            "Language Preference: deu\n");
}

// Values that depend on the hardware are checked by range or by a single bit; exact values are
// expected only where the headless platform or the demo installation settles them.
TEST_F(MetricsTest, TheSurveyOnThisMachineIsPlausibleAndFinishes) {
  FileManager::startup();
  HarvestMetrics(&g_Metrics);
  const MetricsRecord& r = g_Metrics;
  // The clock is read again after the survey, so this holds only while the test clock stands still
  // during HarvestMetrics.
  EXPECT_EQ(r.instanceId, uint32_t(plat::CalendarSeconds())) << "made from the clock the first time";
  EXPECT_EQ(Stored(kInstanceIdValue), r.instanceId);
  EXPECT_EQ(Stored(kHarvestStageValue), uint32_t(kStageDone));
  EXPECT_GE(r.osMajor, 2u);
  EXPECT_GE(r.cpuManufacturer, 1);
  EXPECT_LE(r.cpuManufacturer, 9);
  EXPECT_GE(r.cpuFamily, 3u);
  EXPECT_GE(r.cpuQuantity, 1);
  EXPECT_GT(r.physicalMemory, 0u);
  EXPECT_EQ(r.physicalMemory % 4, 0u);
  EXPECT_EQ(r.screenWidth, 1024u) << "the headless desktop";
  EXPECT_EQ(r.screenHeight, 768u);
  EXPECT_EQ(r.colourDepth, 32u);
  EXPECT_EQ(std::u16string(r.videoCard), u"Unknown") << "no renderer without a window system";
  EXPECT_EQ(r.videoMemory % 2, 0u);
  EXPECT_EQ(r.distribution, 6) << "the demo installation's verinfo";
  EXPECT_EQ(r.clientRunning, 2);
  EXPECT_EQ(r.clientsInstalled & kProductInstalled, kProductInstalled);
  EXPECT_EQ(r.partialInstall & kMissingMap, 0) << "the demo installation has its map";
  EXPECT_EQ(r.partialInstall & kMissingClient, kMissingClient);

  // A second start keeps the instance id.
  plat::AdvanceVirtualClock(5000);
  // Moving the calendar on by 100 seconds means an id made afresh would differ from the stored
  // one.
  plat::SetVirtualClock(plat::Ticks(), plat::CalendarSeconds() + 100);
  MetricsRecord again;
  HarvestMetrics(&again);
  EXPECT_EQ(again.instanceId, r.instanceId);
}

// An empty folder stands in for the system's files, so the processor falls back to the 1, 5, 0 of
// an empty table. The stage still has to reach kStageDone, or the next start would take this
// survey for one that broke off.
TEST_F(MetricsTest, MissingSourcesLeaveZerosAndNeverStopTheSurvey) {
  test::TempFolder empty;
  plat::SetSystemFileRoot(empty.path());
  FileManager::startup();
  MetricsRecord r;
  HarvestMetrics(&r);
  EXPECT_EQ(r.cpuManufacturer, 1);
  EXPECT_EQ(r.cpuFamily, 5u);
  EXPECT_EQ(r.cpuModel, 0u);
  EXPECT_EQ(r.physicalMemory, 0u);
  EXPECT_EQ(r.videoVendor, 0u);
  EXPECT_EQ(r.videoDevice, 0u);
  EXPECT_EQ(Stored(kHarvestStageValue), uint32_t(kStageDone));
}

// Setting the stage by hand imitates a survey that died at the video card. The stage then takes
// the place of the instance id, as 8 at offset 2 of the packet, and the bytes from 6 on must be
// zero. SetUp deleted the stored id, so 0xDEAD proves that no new one was made.
TEST_F(MetricsTest, AStageLeftBehindIsReportedInsteadOfSurveyed) {
  plat::RegistrySetNumber(kMakerKey, kHarvestStageValue, kStageVideoCard);
  MetricsStartup();
  EXPECT_EQ(g_Metrics.instanceId, uint32_t(kStageVideoCard));
  EXPECT_EQ(Stored(kHarvestStageValue), uint32_t(kStageVideoCard)) << "never cleared by the client";
  EXPECT_EQ(Stored(kInstanceIdValue), 0xDEADu) << "nothing else probed";
  const ClientPacket p = BuildMetricsPacket(g_Metrics);
  EXPECT_EQ(U32At(p, 2), 8u);
  for (size_t i = 6; i < p.size(); ++i) ASSERT_EQ(p[i], 0) << "byte " << i;
}

TEST_F(MetricsTest, SwitchedOffNothingIsWrittenOrSent) {
  g_Config.collectMetrics = 0;
  // Stage and file are removed first, so finding either one later could only mean that this run
  // wrote it.
  plat::RegistryDelete(kMakerKey, kHarvestStageValue);
  const std::string file = test::DemoInstallation() + "/metrics.txt";
  plat::RemoveFile(file);
  FileManager::startup();
  MetricsStartup();
  uint32_t stage = 0;
  EXPECT_FALSE(plat::RegistryGetNumber(kMakerKey, kHarvestStageValue, &stage));
  plat::FileInfo info;
  EXPECT_FALSE(plat::StatPath(file, &info));
  SendMetricsIfDue();
  EXPECT_TRUE(net.sent.empty());

  // The same call with the switch on does write the file, which shows that the switch held it back
  // before.
  g_Config.collectMetrics = 1;
  MetricsStartup();
  EXPECT_TRUE(plat::StatPath(file, &info));
  EXPECT_NE(test::ReadText(file).find("Client Running: 2\n"), std::string::npos);
}

// The start-up's survey waits for the first frame shown (the main loop then
// runs what was put off), unless something reads the record before; either
// way it runs once.
TEST_F(MetricsTest, TheStartUpSurveyWaitsForTheFirstFrameOrItsFirstReader) {
  plat::RegistryDelete(kMakerKey, kHarvestStageValue);
  const std::string file = test::DemoInstallation() + "/metrics.txt";
  FileManager::startup();
  plat::FileInfo info;
  const struct {
    const char* what;
    std::function<void()> first;
  } cases[] = {
      {"the first frame", [] { RunPutOffSteps(); }},
      {"the metrics question", [] { TakeMetricsFlag(); }},
      {"the report sent", [] { SendMetricsIfDue(); }},
      {"the report built", [] { MetricsServicesSlot::Get().BuildMetricsPacket(); }},
  };
  // The last case reaches the report through the services slot, so they must be installed before
  // the loop runs it.
  InstallMetricsServices();
  for (const auto& c : cases) {
    plat::RemoveFile(file);
    ScheduleMetricsSurvey();
    EXPECT_FALSE(plat::StatPath(file, &info)) << c.what;
    c.first();
    EXPECT_TRUE(plat::StatPath(file, &info)) << c.what;
    EXPECT_NE(test::ReadText(file).find("Client Running: 2\n"), std::string::npos) << c.what;
    plat::RemoveFile(file);
    // The file is the sign that a survey ran. With it removed, running the put-off steps again
    // must not bring it back: whoever came first has also used up the waiting step.
    RunPutOffSteps();
    EXPECT_FALSE(plat::StatPath(file, &info)) << c.what << ": surveyed again";
  }
  RemoveMetricsServices();
}

// The hour counts from the last sending, and 3600 seconds are enough: nothing goes out at 3599,
// the second packet goes at 3600, and the third at 7200. The first goes at once because SetUp
// deleted the stored time.
TEST_F(MetricsTest, SentAtMostOnceAnHour) {
  g_Metrics.instanceId = 99;
  plat::RegistrySetNumber(kMakerKey, kHarvestStageValue, 0);
  const int64_t start = plat::CalendarSeconds();
  const struct {
    int64_t at;
    size_t sentSoFar;
  } steps[] = {{0, 1}, {1, 1}, {3599, 1}, {3600, 2}, {3601, 2}, {7200, 3}};
  for (const auto& s : steps) {
    plat::SetVirtualClock(plat::Ticks(), start + s.at);
    SendMetricsIfDue();
    ASSERT_EQ(net.sent.size(), s.sentSoFar) << "at " << s.at;
  }
  EXPECT_EQ(net.sent.back().size(), kMetricsPacketBytes);
  EXPECT_EQ(U32At(net.sent.back(), 2), 99u);
  EXPECT_EQ(Stored(kLastHarvestValue), uint32_t(start + 7200));
}

// The answer follows bit 0 alone, and the call clears the other bits: 0x0F answers true and leaves
// 0x01, 0x0E answers false and leaves 0.
TEST_F(MetricsTest, TheFlagAsksOnceForTheMissingMap) {
  const struct {
    uint8_t flags;
    bool asked;
  } cases[] = {{0x0F, true}, {0x0E, false}, {0x01, true}, {0x00, false}};
  for (const auto& c : cases) {
    g_Metrics.partialInstall = c.flags;
    EXPECT_EQ(TakeMetricsFlag(), c.asked);
    EXPECT_EQ(g_Metrics.partialInstall, c.flags & 0x01);
  }
}

}  // namespace
