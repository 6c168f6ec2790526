// The graphic manager's tables and services. The frame render, the art
// update and the bitmap comparison are in GraphicManager_frame.cpp.
#include "render/GraphicManager.h"

#include "app/KOCfg.h"

#include <new>
#include <string>

#include "app/KOReport.h"
#include "app/MainWindow.h"
#include "app/MemoryManager.h"
#include "app/Presentation.h"
#include "app/ProductKey.h"
#include "data/CDHDCache.h"
#include "data/FileManager.h"
#include "gumps/GumpServices.h"
#include "platform/platform.h"
#include "render/CircleOfTransparency.h"
#include "render/DrawItem.h"
#include "render/DrawView.h"
#include "render/ObjectRenderServices.h"
#include "render/RenderServices.h"

// Starts with the RGB555 values of its member defaults. BuildGreyTable and MakePixel16 read the
// shifts from here.
PixelFormatState g_PixelFormat;

int32_t GraphicManager::DeathScreenCounter = 0;
uint8_t GraphicManager::Palette[kPaletteEntries][3] = {};
uint16_t GraphicManager::GreyTable[kGreyTableSize] = {};
AnimInfoEntry GraphicManager::AnimInfo[kAnimInfoBodies] = {};

namespace {

// The installation has no disc to copy the file from: it is written again
// with the data folder.
std::string AnimInfoWarning() {
  return std::string("Your \"animinfo.mul\" file is corrupted!\n") + kReinstallText +
         "\n\nDefaulting settings temporarily...";
}

bool g_eightBitDesktop = false;
// Owned here and null when there is no logical palette. PaletteHandle hands out this pointer,
// which is dangling for its holders once FreePaletteHandle has run.
LogicalPalette* g_paletteHandle = nullptr;

// What the configuration directives set in the renderer.
class GraphicRenderServices : public RenderServices {
 public:
  void ResetPixelFormat555() override { g_PixelFormat = PixelFormatState{}; }
  void SetCircleTransCentre(int x, int y) override { g_CircleOfTransparency.SetCentre(x, y); }
  void SetCircleTransRadius(int radius) override { g_CircleOfTransparency.SetRadius(radius); }
};
GraphicRenderServices g_renderServices;

void FreePaletteHandle() {
  if (!g_paletteHandle) return;
  // The object was built by placement new in MemoryManager memory, so it needs an explicit
  // destructor call and FreeMem; delete would not match the allocation.
  g_paletteHandle->~LogicalPalette();
  MemoryManager::FreeMem(g_paletteHandle);
  g_paletteHandle = nullptr;
}

void BuildLogicalPalette() {
  // A second start-up would otherwise leak the previous palette.
  FreePaletteHandle();
  void* memory = MemoryManager::GetMem(int(sizeof(LogicalPalette)));   // "Logical Palette"
  g_paletteHandle = new (memory) LogicalPalette;
  // The colours are copied, so Palette must be loaded first and later changes to it do not reach
  // the handle.
  for (int i = 0; i < kPaletteEntries; ++i)
    g_paletteHandle->entries[i] = {GraphicManager::Palette[i][0], GraphicManager::Palette[i][1],
                                   GraphicManager::Palette[i][2], 0};
}

}  // namespace

namespace {
// The frame of each world step is the graphic manager's from its start to
// its shut-down.
class WorldFrameRender : public FrameRenderServices {
 public:
  // The leading :: selects the free function; without it the method would call itself without end.
  // The result is true even when that function returns early for want of a game socket.
  bool RenderFrame() override {
    ::RenderFrame();
    return true;
  }
};
WorldFrameRender g_frameRender;
}  // namespace

// LoadPalette must precede BuildLogicalPalette, which copies its colours, and the grey table uses
// the pixel format in force at this moment. The service slots are filled only after the tables are
// ready.
void GraphicManager::startup() {
  KOReport::message("GraphicManager::startup: begin.\n");
  LoadPalette();
  // Only an 8-bit desktop needs the palette.
  g_eightBitDesktop = plat::Desktop().bitsPerPixel == 8;
  if (g_eightBitDesktop) BuildLogicalPalette();
  BuildGreyTable();
  LoadAnimInfo();
  RenderServicesSlot::Set(&g_renderServices);
  FrameRenderServicesSlot::Set(&g_frameRender);
  // The mobiles' actions and effects leave with the mobiles from here on.
  InstallObjectRender();
}

void GraphicManager::shutdown() {
  FreePaletteHandle();
  // The slot is emptied only if it still holds this file's object, so services installed by
  // someone else in the meantime stay in place.
  if (&RenderServicesSlot::Get() == &g_renderServices)
    RenderServicesSlot::Set(nullptr);
  FrameRenderServicesSlot::Set(nullptr);
  RemoveObjectRender();
}

bool GraphicManager::Is8BitDesktop() { return g_eightBitDesktop; }
const LogicalPalette* GraphicManager::PaletteHandle() { return g_paletteHandle; }

void GraphicManager::LoadPalette() {
  // A missing file leaves the palette black, without a message.
  uint8_t bytes[kPaletteFileSize] = {};
  if (KOFile* f = FileManager::open("palette.mul", "rb")) {
    // The buffer starts zeroed, so entries the read does not reach stay black.
    FileManager::read(bytes, 1, sizeof bytes, f);
    FileManager::close(f);
  }
  // Entries are packed red, green, blue: entry 2 comes from bytes 6 to 8.
  for (int i = 0; i < kPaletteEntries; ++i)
    for (int c = 0; c < 3; ++c) Palette[i][c] = bytes[i * 3 + c];
}

// The index is itself an RGB555 pixel, so a drawer gets the grey of a pixel with a single lookup.
void GraphicManager::BuildGreyTable() {
  // 67 %, 13 % and 20 % of red, green and blue, scaled to 8 bits and back.
  GreyTable[0] = 0;
  for (int32_t i = 1; i < kGreyTableSize; ++i) {
    // Red needs no mask: i stays below 32768, so a shift by 10 leaves at most 31.
    const int32_t r = i >> g_PixelFormat.redShift;
    const int32_t g = (i >> g_PixelFormat.greenShift) & 31;
    const int32_t b = i & 31;
    // The weights are the percentages times 8, which widens a channel from 5 to 8 bits. Pure red
    // gives 536 * 31 / 100 = 166, and 166 >> 3 = 20, stored as 0x5294. The weights add up to 800,
    // so white gives 248 and then 31, and stays white.
    const int32_t v = ((536 * r + 104 * g + 160 * b) / 100) >> 3;
    GreyTable[i] = uint16_t((v << 10) | (v << 5) | v);
  }
}

void GraphicManager::LoadAnimInfo() {
  // The defaults go in first, so a missing file also clears what an earlier load left.
  for (AnimInfoEntry& e : AnimInfo) e = AnimInfoEntry{};
  KOFile* f = FileManager::open("animinfo.mul", "rb");
  if (!f) return;   // silently the defaults
  bool defaulted = false;
  for (AnimInfoEntry& e : AnimInfo) {
    // Both bytes start at zero in every round, so an entry past the end of a short file counts as
    // bad and takes the defaults.
    uint8_t first = 0, second = 0;
    FileManager::read(&first, 1, 1, f);
    FileManager::read(&second, 1, 1, f);
    // One zero byte discards the whole entry; its good half is not kept.
    if (first == 0 || second == 0) {
      e = AnimInfoEntry{};
      defaulted = true;
    } else {
      // The bytes are taken as signed, so 0xFF becomes -1.
      e = AnimInfoEntry{int8_t(first), int8_t(second)};
    }
  }
  // Once, whatever the number of bad entries.
  if (defaulted) plat::MessageBox(AnimInfoWarning(), "File Error", plat::BoxButtons::Ok, plat::BoxIcon::Warning);
  FileManager::close(f);
}

AnimInfoEntry GraphicManager::GetAnimInfo(int32_t body) {
  return body >= 0 && body < kAnimInfoBodies ? AnimInfo[body] : AnimInfoEntry{};
}

// Returns the palette, animation information, pixel format and death counter to their load-time
// values. GreyTable and the installed service slots are not touched.
void GraphicManager::ResetForTests() {
  FreePaletteHandle();
  g_eightBitDesktop = false;
  DeathScreenCounter = 0;
  g_PixelFormat = PixelFormatState{};
  for (auto& entry : Palette) entry[0] = entry[1] = entry[2] = 0;
  for (AnimInfoEntry& e : AnimInfo) e = AnimInfoEntry{};
}

bool Use565() { return g_Config.use565 != 0; }

// Channels wrap instead of being clamped: 256 counts as 0. With the RGB555 shifts, (255, 128, 8)
// becomes 31, 16 and 1, which is 0x7E01.
uint16_t MakePixel16(int32_t r, int32_t g, int32_t b) {
  return uint16_t((((r & 0xFF) >> 3) << g_PixelFormat.redShift) | (((g & 0xFF) >> 3) << g_PixelFormat.greenShift) |
                  ((b & 0xFF) >> 3));
}

// A step in x goes right and down, a step in y goes left and down. Tile (5, 3) lies 2 steps right
// of the view column and 8 steps down, before the offsets are taken off.
void TileToScreen(int32_t x, int32_t y, int32_t* sx, int32_t* sy) {
  *sx = (DrawView::viewColumn + x - y) * kTileStepPixels - DrawView::offsetX;
  *sy = (x + y) * kTileStepPixels - DrawView::offsetY + 20;
}

int32_t GetGameWindowHalfWidth() { return GetGameWindowWidth() / 2; }
int32_t GetGameWindowHalfHeight() { return GetGameWindowHeight() / 2; }

// The length is written only on success, so a caller must test the pointer before using it.
const uint8_t* GetArtCacheItem(int32_t id, int32_t* length) {
  int32_t size = 0, extra = 0;
  const uint8_t* p = CDHDCache::GetCacheItem(kRowArtIndex, kRowArt, id, &size, &extra);
  if (!p || size <= 0) return nullptr;
  if (length) *length = size;
  return p;
}

// The mask drops the top bit, so 0x8005 finds art 5. After a fallback the length is that of art 0,
// and the result is still null if that is absent too.
const uint8_t* GetArtItem(uint32_t graphic, int32_t* length) {
  if (const uint8_t* p = GetArtCacheItem(int32_t(graphic & 0x7FFF), length)) return p;
  return GetArtCacheItem(0, length);
}

void CreateStartupGumps(bool withMainMenu) {
  GumpServices& gumps = GumpServicesSlot::Get();
  gumps.CreateWorldViewGump();
  // Runs after the world view exists and before any main menu opens, whether or not the menu is
  // wanted.
  ResetDrawSurface();
  if (withMainMenu) gumps.OpenMainMenuGump();
}
