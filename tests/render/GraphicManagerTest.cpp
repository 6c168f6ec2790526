// The graphic manager: pixel format, grey table, palette and animation
// information, game-window sizes, art updates and the bitmap comparison.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/Presentation.h"
#include "data/DataTestSupport.h"
#include "render/DrawView.h"
#include "render/GraphicManager.h"
#include "render/ObjectRenderServices.h"
#include "app/KOCfg.h"
#include "render/RenderServices.h"
#include "src/ByteReader.h"
#include "tools/datakit/PaletteWriter.h"
#include "app/WinMain.h"

namespace {

using datatest::Fixture;

// Each step takes one off every non-zero channel: 0x7FFF holds 31, 31, 31 and becomes 30, 30, 30,
// which is 0x7BDE. In 565 mode the green of 0xFFFF goes from 63 to 60, because its upper five bits
// drop by one and its lowest bit is cleared.
TEST(GraphicManagerPixels, DarkenPixels) {
  struct Case {
    bool is565;
    uint16_t pixel;
    int steps;
    uint16_t result;
  } cases[] = {
      {false, 0x7FFF, 1, 0x7BDE}, {false, 0x7FFF, 31, 0},      {false, 0x7FFF, 30, 0x0421},
      {false, 0x7C1F, 1, 0x781E},   // the zero green stays 0
      {false, 0x0000, 5, 0},        {false, 0x0421, 1, 0},
      {true, 0x0020, 1, 0},         // 565: green field 1 (bit 5 only) becomes 0
      {true, 0xFFFF, 1, 0xF79E},    {true, 0xF800, 31, 0},
  };
  // The flag is global and the loop overwrites it, so it is saved here and put back after the last
  // case. The checks are EXPECT, not ASSERT, so a failed case still reaches the restore.
  const int32_t saved = g_Config.use565;
  for (const Case& c : cases) {
    g_Config.use565 = c.is565;
    uint16_t p[3] = {c.pixel, c.pixel, c.pixel};
    // All three pixels start equal and the last one is checked, so a loop that stops short of an
    // odd count would show.
    for (int s = 0; s < c.steps; ++s) DarkenPixels(p, 3);
    EXPECT_EQ(p[2], c.result) << std::hex << c.pixel << " x" << std::dec << c.steps << (c.is565 ? " 565" : "");
  }
  g_Config.use565 = saved;
}

// The table is indexed by a whole 15-bit pixel and gives a pixel with equal channels. Grey 20 is
// 20 << 10 \| 20 << 5 \| 20 = 0x5294.
TEST(GraphicManagerPixels, GreyTableAndMakePixel) {
  GraphicManager::ResetForTests();
  GraphicManager::BuildGreyTable();
  EXPECT_EQ(GraphicManager::GreyTable[0], 0);
  EXPECT_EQ(GraphicManager::GreyTable[0x7FFF], 0x7FFF);
  EXPECT_EQ(GraphicManager::GreyTable[0x7C00], 0x5294);   // pure red: 20 in every channel
  EXPECT_EQ(GraphicManager::GreyTable[0x001F], 0x18C6);   // pure blue: 6
  EXPECT_EQ(MakePixel16(0xFF, 0, 0), 0x7C00);
  // 0x1FF is cut to 0xFF and gives red 31; 0x108 is cut to 0x08 and gives green 1, or 0x20; 0x07
  // loses its three low bits and gives blue 0. Together that is 0x7C20.
  EXPECT_EQ(MakePixel16(0x1FF, 0x108, 0x07), 0x7C20);     // only the low 8 bits count
  EXPECT_EQ(MakePixel16(0xFF, 0xFF, 0xFF), 0x7FFF);
}

// The size is accepted as a pair: 800 x 480 does not keep its width but falls back to 640 x 480,
// as do the larger and the zero size.
TEST(GraphicManagerScreen, GameWindowSizesAndGeometry) {
  struct Case {
    int w, h, gotW, gotH;
  } cases[] = {{800, 600, 800, 600}, {800, 480, 640, 480}, {1024, 768, 640, 480}, {640, 480, 640, 480}, {0, 0, 640, 480}};
  for (const Case& c : cases) {
    SetGameWindowSize(c.w, c.h);
    EXPECT_EQ(GetGameWindowWidth(), c.gotW) << c.w << "x" << c.h;
    EXPECT_EQ(GetGameWindowHeight(), c.gotH) << c.w << "x" << c.h;
    EXPECT_EQ(GetGameWindowHalfWidth(), c.gotW / 2);
    EXPECT_EQ(GetGameWindowHalfHeight(), c.gotH / 2);
  }
  SetGameWindowSize(640, 480);

  DrawView::viewColumn = 100;
  DrawView::offsetX = 50;
  DrawView::offsetY = 70;
  int32_t sx = 0, sy = 0;
  // The view column moves x alone: (100 + 10 - 4) * 22 - 50 = 2282, while y is 14 * 22 - 70 + 20 =
  // 258.
  TileToScreen(10, 4, &sx, &sy);
  EXPECT_EQ(sx, (100 + 10 - 4) * 22 - 50);
  EXPECT_EQ(sy, 14 * 22 - 70 + 20);
  // The view position is static state shared with other tests, so it goes back to zero.
  DrawView::viewColumn = DrawView::offsetX = DrawView::offsetY = 0;
}

class GraphicFilesTest : public datatest::DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    GraphicManager::ResetForTests();
  }
  // The manager is shut down before its state is reset, and both happen while the data fixture is
  // still up.
  void TearDown() override {
    GraphicManager::shutdown();
    GraphicManager::ResetForTests();
    DataFixture::TearDown();
  }
};

// The start-up's step of the graphic manager, which also joins its frame
// render to the world step.
const StartupStep* GraphicManagerStep() {
  // Names are compared as strings, since comparing the char pointers would compare addresses. The
  // result points into the list itself, and is null when no step has the name, so callers assert
  // on it before use.
  for (const StartupStep& step : ManagerStartupSteps())
    if (std::string(step.name) == "GraphicManager::startup") return &step;
  return nullptr;
}

TEST_F(GraphicFilesTest, ConfigurationResetsTheFormat) {
  ASSERT_TRUE(Start());
  const int32_t saved = g_Config.use565;
  const StartupStep* step = GraphicManagerStep();
  ASSERT_TRUE(step && step->shutdown);
  step->start();
  // Two fields are spoiled first, so that the values checked below can only come from the reset.
  g_PixelFormat.redShift = 11;
  g_PixelFormat.maskNoLowBit = 0;
  RenderServicesSlot::Get().ResetPixelFormat555();
  // Set after the reset: the shifts and masks must still be those of 555, while Use565() follows
  // the configuration flag.
  g_Config.use565 = 1;
  EXPECT_EQ(g_PixelFormat.redShift, 10);
  EXPECT_EQ(g_PixelFormat.greenShift, 5);
  // The masks work on three 5-bit channels at once: 30 in each is 0x7BDE, 28 in each is 0x739C and
  // 15 in each is 0x3DEF.
  EXPECT_EQ(g_PixelFormat.maskNoLowBit, 0x7BDE);
  EXPECT_EQ(g_PixelFormat.maskNoLowTwoBits, 0x739C);
  EXPECT_EQ(g_PixelFormat.maskNoHighBit, 0x3DEF);
  EXPECT_TRUE(Use565());
  EXPECT_TRUE(FrameRenderServicesSlot::Installed());
  step->shutdown();
  EXPECT_FALSE(FrameRenderServicesSlot::Installed());
  g_Config.use565 = saved;
}

// The graphic manager's start alone fills the renderer's answers to the
// world objects, the walk, the mobiles' actions and the world's view; its
// shut-down empties them.
TEST_F(GraphicFilesTest, ItsStartAloneFillsTheRenderersAnswersToTheWorld) {
  ASSERT_TRUE(Start());
  const StartupStep* step = GraphicManagerStep();
  ASSERT_TRUE(step && step->shutdown);
  // The slots are held as functions, not as results, so the same table can be asked again after
  // the shut-down.
  const std::pair<const char*, bool (*)()> slots[] = {
      {"ObjectRenderServices", &ObjectRenderServicesSlot::Installed},
      {"RenderWalkServices", &RenderWalkServicesSlot::Installed},
      {"ActionListServices", &ActionListServicesSlot::Installed},
      {"WorldViewServices", &WorldViewServicesSlot::Installed},
  };
  step->start();
  for (const auto& [name, installed] : slots) EXPECT_TRUE(installed()) << name;
  step->shutdown();
  for (const auto& [name, installed] : slots) EXPECT_FALSE(installed()) << name;
}

TEST_F(GraphicFilesTest, PaletteAndAnimInfoFromTheKit) {
  // The same 9 goes to the writers and to the Kit functions below, which lets the test work out
  // the expected values without reading the files.
  ASSERT_TRUE(datakit::WritePalette(hd(), 9));
  ASSERT_TRUE(datakit::WriteAnimInfo(hd(), 9));
  ASSERT_TRUE(Start());
  // The 8-bit depth has to be in place before the start. It is changed to 32 straight afterwards,
  // so Is8BitDesktop() below must answer from what the start recorded.
  plat::SetDesktopInfo({1024, 768, 8});
  GraphicManager::startup();
  plat::SetDesktopInfo({1024, 768, 32});
  for (int i : {0, 100, 255}) {
    uint8_t rgb[3];
    datakit::KitPaletteEntry(9, i, rgb);
    EXPECT_EQ(GraphicManager::Palette[i][1], rgb[1]) << i;
  }
  ASSERT_TRUE(GraphicManager::Is8BitDesktop());
  ASSERT_NE(GraphicManager::PaletteHandle(), nullptr);
  EXPECT_EQ(GraphicManager::PaletteHandle()->version, 0x300);
  EXPECT_EQ(GraphicManager::PaletteHandle()->entries[255].red, GraphicManager::Palette[255][0]);
  for (int body : {0, 500, 999}) {
    EXPECT_EQ(GraphicManager::GetAnimInfo(body).first, datakit::KitAnimInfo(9, body).first) << body;
    EXPECT_EQ(GraphicManager::GetAnimInfo(body).second, datakit::KitAnimInfo(9, body).second) << body;
  }
  // Bodies run from 0 to 999; a number on either side gets the default pair 4 and 2.
  EXPECT_EQ(GraphicManager::GetAnimInfo(1000).first, 4);
  EXPECT_EQ(GraphicManager::GetAnimInfo(-1).second, 2);
  EXPECT_TRUE(plat::RecordedBoxes().empty());
  // TearDown shuts the manager down again, so a second shut-down must do no harm.
  GraphicManager::shutdown();
  EXPECT_EQ(GraphicManager::PaletteHandle(), nullptr);
}

TEST_F(GraphicFilesTest, DamagedOrMissingAnimInfo) {
  // 1999 bytes, with a zero byte at body 10: both take the defaults, one box.
  Fixture f;
  // Two bytes per body make 2000, and dropping the last one leaves body 999 with half a pair.
  for (int body = 0; body < 1000; ++body) f.u8(body == 10 ? 0 : 3).u8(body == 999 ? 0 : 5);
  f.bytes.pop_back();
  Write("animinfo.mul", f.bytes);
  ASSERT_TRUE(Start());
  GraphicManager::startup();
  EXPECT_EQ(GraphicManager::GetAnimInfo(9).first, 3);
  EXPECT_EQ(GraphicManager::GetAnimInfo(10).first, 4);
  // Body 10 has a good second byte, 5, yet gets 2: one bad byte replaces the whole pair. Body 9
  // next to it keeps its own values.
  EXPECT_EQ(GraphicManager::GetAnimInfo(10).second, 2);
  EXPECT_EQ(GraphicManager::GetAnimInfo(999).first, 4);
  EXPECT_EQ(GraphicManager::GetAnimInfo(999).second, 2);
  ASSERT_EQ(plat::RecordedBoxes().size(), 1u);
  EXPECT_EQ(plat::RecordedBoxes()[0].caption, "File Error");
  EXPECT_EQ(plat::RecordedBoxes()[0].text,
            "Your \"animinfo.mul\" file is corrupted!\nPlease reinstall its data folder, or write one with the data "
            "kit (datakit --out <folder> --register) and start the game again.\n\nDefaulting settings temporarily...");

}

// An absent file differs from a damaged one: the defaults are the same, but no box is shown.
TEST_F(GraphicFilesTest, MissingFilesGiveSilentDefaults) {
  ASSERT_TRUE(Start());
  GraphicManager::startup();
  EXPECT_EQ(GraphicManager::GetAnimInfo(9).first, 4);
  EXPECT_EQ(GraphicManager::GetAnimInfo(9).second, 2);
  EXPECT_TRUE(plat::RecordedBoxes().empty());
  EXPECT_EQ(GraphicManager::Palette[200][2], 0);   // a black palette
  EXPECT_FALSE(GraphicManager::Is8BitDesktop());
  EXPECT_EQ(GraphicManager::PaletteHandle(), nullptr);
}

// A sent static image: run-data byte count, width, height, row offsets,
// then per row the runs {skip, count, pixels} and a closing {0, 0}.
std::string StaticImage(uint16_t width, const std::vector<std::vector<uint16_t>>& rows, int32_t claimedRunBytes = -1,
                        uint16_t badOffset = 0) {
  // The runs are built first because the byte count and the row offsets, which come before them in
  // the image, depend on their sizes.
  Fixture runs;
  std::vector<uint16_t> offsets;
  for (const auto& row : rows) {
    // Offsets count 16-bit words from the start of the run data. A first row of two pixels takes 2
    // + 2 + 2 = 6 words, so the second row starts at 6.
    offsets.push_back(uint16_t(runs.bytes.size() / 2));
    runs.u16(1).u16(uint16_t(row.size()));
    for (uint16_t p : row) runs.u16(p);
    runs.u16(0).u16(0);
  }
  Fixture f;
  f.i32(claimedRunBytes < 0 ? int32_t(runs.bytes.size()) : claimedRunBytes).u16(width).u16(uint16_t(rows.size()));
  // Zero stands for "use the real offsets"; any other value replaces the offset of every row.
  for (uint16_t o : offsets) f.u16(badOffset ? badOffset : o);
  return f.raw(runs.bytes).bytes;
}

std::string ArtItem(int32_t id) {
  int32_t length = 0;
  const uint8_t* p = GetArtCacheItem(id, &length);
  // The bytes are copied with their length, since images contain zero bytes. The marker text keeps
  // an absent item apart from an empty one.
  return p ? std::string(reinterpret_cast<const char*>(p), size_t(length)) : std::string("<absent>");
}

TEST_F(GraphicFilesTest, UpdateArtStoresOnlyWhatWasReceivedAndIsWellFormed) {
  ASSERT_TRUE(Start());
  auto update = [](const std::string& bytes, int32_t id, int32_t length) {
    UpdateArt(reinterpret_cast<const uint8_t*>(bytes.data()), id, length, 0);
  };
  const std::string good = StaticImage(4, {{0x7FFF, 0x1234}, {0x4321}});
  // The image is 8 header bytes, 4 of offsets and 22 of runs, 34 in all; the call passes 42 and 34
  // must be kept.
  update(good + "trailing", 0x4000 + 200, int32_t(good.size() + 8));
  EXPECT_EQ(ArtItem(0x4000 + 200), good);   // the computed size, not the trailing bytes

  // A length of -2 means the real size of the bytes. In the width case a skip of 1 and a count of
  // 3 reach column 4 of an image 2 wide. Ids from 0x4000 up are static images, and 300 is a land
  // image.
  struct Refused {
    const char* why;
    std::string bytes;
    int32_t id;
    int32_t length;
    const char* report;
  } refused[] = {
      {"run count beyond the bytes", StaticImage(4, {{1, 2}}, 5000), 0x4000 + 201, -2, "were received"},
      {"header cut", std::string("\x10\x00\x00", 3), 0x4000 + 202, 3, "at least 8 bytes"},
      {"row offset outside", StaticImage(4, {{1, 2}}, -1, 900), 0x4000 + 203, -2, "outside its"},
      {"run past the width", StaticImage(2, {{1, 2, 3}}), 0x4000 + 204, -2, "outside its"},
      {"short land image", std::string(100, '\x11'), 300, 100, "the land image needs 2048 bytes, 100"},
  };
  for (Refused& r : refused) {
    const int32_t length = r.length == -2 ? int32_t(r.bytes.size()) : r.length;
    update(r.bytes, r.id, length);
    EXPECT_EQ(ArtItem(r.id), "<absent>") << r.why;
    EXPECT_TRUE(datatest::LogContains(r.report)) << r.why;
  }

  const std::string land(2048, '\x22');
  update(land, 301, 2048);
  EXPECT_EQ(ArtItem(301), land);
  UpdateArt(nullptr, 301, -1, 0);   // removed
  EXPECT_EQ(ArtItem(301), "<absent>");

  // Ids outside 0 to 65535 raise a message box each, unlike the malformed images above, which are
  // reported in the log.
  update(land, 70000, 2048);
  update(land, -1, 2048);
  ASSERT_EQ(plat::RecordedBoxes().size(), 2u);
  EXPECT_EQ(plat::RecordedBoxes()[0].text, "Tried to update art less than 0 or greater then 65535.");
  EXPECT_EQ(plat::RecordedBoxes()[0].caption, "damn art bug");
}

TEST_F(GraphicFilesTest, ArtItemFallsBackToGraphicZero) {
  ASSERT_TRUE(Start());
  // The kit leaves every seventh art item out: 6 is absent.
  int32_t length = 0, zeroLength = 0;
  const uint8_t* zero = GetArtCacheItem(0, &zeroLength);
  ASSERT_NE(zero, nullptr);
  ASSERT_EQ(GetArtCacheItem(6, &length), nullptr);
  // Pointers are compared, so the fallback must hand out the cached item 0 itself and not a copy.
  EXPECT_EQ(GetArtItem(6, &length), zero);
  EXPECT_EQ(GetArtItem(0x8000 | 1, &length), GetArtCacheItem(1, &length));   // bit 15 ignored
}

class BitmapCompareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_Screen;
    // The size must be set before CreateBackBuffer(), which is given none. 642 rounds up to 644,
    // leaving two extra columns in each file row.
    g_Screen.gameAreaWidth = 642;   // not a multiple of 4: the file's rows are 644 wide
    g_Screen.gameAreaHeight = 481;
    CreateBackBuffer();
    auto& pixels = const_cast<DibSection16*>(BackBufferBitmap())->pixels;
    // The pattern is the same on each run and changes from pixel to pixel, so a shifted row or
    // column would not match. Index 1 gives 0x4F1B; bit 15 stays clear, as 555 needs.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint16_t((i * 2654435761u) >> 17) & 0x7FFF;
  }
  void TearDown() override {
    DeleteBackBufferBitmap();
    g_Screen = saved_;
  }

  // A 24-bit bottom-up bitmap of the back buffer, as a screenshot tool
  // writes it.
  static std::string WriteBmp(int32_t width, int32_t height) {
    const int32_t bufferWidth = g_Screen.gameAreaWidth;
    ByteWriter w;
    // The pixels follow a 14-byte file header and a 40-byte information header.
    const uint32_t dataOffset = 54;
    w.U8('B');
    w.U8('M');
    // Rows are written without padding. That fits the format at width 644, where a row is 1932
    // bytes, a multiple of 4.
    w.U32LE(dataOffset + uint32_t(width * height * 3));
    w.U32LE(0);
    w.U32LE(dataOffset);
    w.U32LE(40);
    w.U32LE(uint32_t(width));
    w.U32LE(uint32_t(height));
    w.U16LE(1);
    w.U16LE(24);
    for (int i = 0; i < 6; ++i) w.U32LE(0);
    // A positive height means the bottom row comes first.
    for (int32_t row = height - 1; row >= 0; --row)
      for (int32_t x = 0; x < width; ++x) {
        // Columns 642 and 643 lie outside the buffer and are written black.
        const uint16_t p = row < g_Screen.gameAreaHeight && x < bufferWidth
                               ? BackBufferPixels()[int64_t(row) * bufferWidth + x]
                               : 0;
        // The bytes go blue, green, red, each 5-bit channel moved to the top of its byte: 31
        // becomes 248.
        w.U8(uint8_t((p & 31) << 3));
        w.U8(uint8_t(((p >> 5) & 31) << 3));
        w.U8(uint8_t(((p >> 10) & 31) << 3));
      }
    return w.bytes();
  }

  bool Compare(const std::string& bytes) {
    test::WriteText(folder_.file("shot.bmp"), bytes);
    return CompareBackBufferWithBmp(folder_.file("shot.bmp").c_str());
  }

  test::TempFolder folder_;
  ScreenState saved_;
};

TEST_F(BitmapCompareTest, WrittenFromTheBackBufferComparesEqual) {
  const std::string bmp = WriteBmp(644, 481);
  EXPECT_TRUE(Compare(bmp));

  // A black file pixel is not compared.
  std::string blackened = bmp;
  blackened[54] = blackened[55] = blackened[56] = 0;
  EXPECT_TRUE(Compare(blackened));

  std::string changed = bmp;
  // Flipping 0x08 changes blue by the smallest step that a 5-bit channel can hold.
  changed[54 + 3 * 700] = char(changed[54 + 3 * 700] ^ 0x08);
  // If the flip left the pixel black it would be skipped and the files would compare equal, so
  // green is set instead.
  if (changed.substr(54 + 3 * 700, 3) == std::string(3, '\0')) changed[54 + 3 * 700 + 1] = 0x08;
  EXPECT_FALSE(Compare(changed));

  EXPECT_FALSE(Compare(WriteBmp(642, 481)));   // the width must be rounded up to 4
  EXPECT_FALSE(Compare(WriteBmp(644, 480)));
  EXPECT_FALSE(CompareBackBufferWithBmp(folder_.file("missing.bmp").c_str()));
}

TEST_F(BitmapCompareTest, ATruncatedFileComparesUnequal) {
  const std::string bmp = WriteBmp(644, 481);
  // The cuts fall one byte short of the end, halfway, two pixels after the headers, just after the
  // height field, inside the width field, and at an empty file.
  for (size_t keep : {bmp.size() - 1, bmp.size() / 2, size_t(60), size_t(26), size_t(20), size_t(0)})
    EXPECT_FALSE(Compare(bmp.substr(0, keep))) << keep;
}

}  // namespace
