// The per-frame render, the server's art updates and the comparison of the
// back buffer with a bitmap file.
//
// The death screen: while `DeathScreenCounter` runs, the world is not
// redrawn and no dirty rectangle is recorded; each frame darkens the game
// window by one step (31 steps take every channel to 0), the text comes on
// the 15th, and after the 31st the world is redrawn whole and the server is
// told once.
#include <algorithm>

#include "app/App.h"
#include "app/EntryLinks.h"
#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/MainWindow.h"
#include "app/Presentation.h"
#include "data/CDHDCache.h"
#include "gumps/GumpServices.h"
#include "net/ClientPackets.h"
#include "net/NetServices.h"
#include "platform/platform.h"
#include "render/AnimatingMobiles.h"
#include "render/DrawItem.h"
#include "render/DrawManager.h"
#include "render/GraphicManager.h"
#include "src/ByteReader.h"
#include "windows/WindowServices.h"

namespace {

constexpr const char* kDeathText = "You are dead.";
constexpr int kDeathTextFont = 0;
constexpr int kDeathTextHue = 3;
constexpr uint8_t kDeathScreenDone = 2;

// A sent static image: u32 run-data bytes, u16 width, u16 height, then the
// row offsets and the runs.
constexpr size_t kStaticArtHeaderSize = 8;

// One darkening step of the game window, row by row through the ring.
void DarkenGameWindow() {
  uint16_t* buffer = BackBufferPixels();
  if (!buffer) return;
  const int64_t size = int64_t(g_Screen.gameAreaWidth) * g_Screen.gameAreaHeight;
  const int32_t width = std::min(GetGameWindowWidth(), g_Screen.gameAreaWidth);
  const int32_t height = std::min(GetGameWindowHeight(), g_Screen.gameAreaHeight);
  for (int32_t y = 0; y < height; ++y) {
    const int64_t at = DrawManager::RingIndex(0, y);
    // A row that crosses the ring's end goes on at the buffer's start.
    const int32_t first = int32_t(std::min<int64_t>(width, size - at));
    DarkenPixels(buffer + at, first);
    DarkenPixels(buffer, width - first);
  }
}

void DeathScreenStep() {
  DarkenGameWindow();
  int32_t& counter = GraphicManager::DeathScreenCounter;
  ++counter;
  if (counter == kDeathTextStep)
    WindowServicesSlot::Get().OpenCentredBarkText(kDeathText, kDeathTextFont, kDeathTextHue,
                                                  GetGameWindowWidth() / 2, GetGameWindowHeight() / 2);
  if (counter >= kDeathScreenEnd) {
    counter = 0;
    DrawManager::RequestFullRedraw();
    ClientPacket packet = BuildDeathScreenPacket(kDeathScreenDone);
    NetServices& net = NetServicesSlot::Get();
    if (net.HasGameSocket()) net.SendPacket(packet);
  }
}

int32_t U16At(const uint8_t* p) { return p[0] | (p[1] << 8); }

}  // namespace

void RenderFrame() {
  if (!NetServicesSlot::Get().HasGameSocket()) return;
  const bool worldDrawn = GraphicManager::DeathScreenCounter != 0 || DrawManager::HasWorkToDraw();
  if (GraphicManager::DeathScreenCounter == 0) {
    DrawManager::RedrawDirtyRects();
  } else {
    DeathScreenStep();
    DrawManager::ForgetDrawnRects();
  }
  // The actions and missiles step once per drawn frame, before the gumps.
  AnimatingMobiles::UpdateAll();
  WindowListServices& windows = WindowList();
  const bool shown = windows.ComposeFrame(worldDrawn) ||
                     windows.DrawAllGumps(0, 0, g_Screen.gameAreaWidth, g_Screen.gameAreaHeight, 1);
  CApp::DrawSpeechInputLine();
  // The gump manager shows the frame once it has drawn it; until there is
  // one, the frame is shown here.
  if (!shown) PresentBackBuffer();
}

void DarkenPixels(uint16_t* pixels, int32_t count) {
  const bool is565 = Use565();
  for (int32_t i = 0; i < count; ++i) {
    const uint16_t p = pixels[i];
    uint32_t r, g, b;
    if (is565) {
      // Green's lowest bit (bit 5) is dropped: the step works on five bits.
      r = (p >> 11) & 31;
      g = (p >> 6) & 31;
      b = p & 31;
    } else {
      r = (p >> 10) & 31;
      g = (p >> 5) & 31;
      b = p & 31;
    }
    if (r) --r;
    if (g) --g;
    if (b) --b;
    pixels[i] = is565 ? uint16_t((r << 11) | (g << 6) | b) : uint16_t((r << 10) | (g << 5) | b);
  }
}

bool IsValidSkipDrawImage(const uint8_t* data, size_t size) {
  if (!data || size < kStaticArtHeaderSize) return false;
  const int32_t width = U16At(data + 4);
  const int32_t height = U16At(data + 6);
  const size_t tableEnd = kStaticArtHeaderSize + 2 * size_t(height);
  if (width == 0 || height == 0 || tableEnd > size) return false;
  for (int32_t y = 0; y < height; ++y) {
    const size_t start = tableEnd + 2 * size_t(U16At(data + kStaticArtHeaderSize + 2 * size_t(y)));
    if (start >= size) return false;
    ByteReader row(data + start, size - start);
    int32_t column = 0;
    for (;;) {
      const int32_t skip = row.ReadU16LE();
      const int32_t count = row.ReadU16LE();
      if (!row.ok()) return false;
      if (count == 0) break;   // the end of the row; its skip is ignored
      column += skip + count;
      if (column > width || !row.skip(2 * size_t(count))) return false;
    }
  }
  return true;
}

void UpdateArt(const uint8_t* data, int32_t id, int32_t length, int32_t extra) {
  if (id < 0 || id > 65535) {
    ShowMessageBox("Tried to update art less than 0 or greater then 65535.", "damn art bug", false);
    return;
  }
  int32_t size = 0;
  if (length != -1) {
    if (!data || length < 0) {
      KOReport::warning("UpdateArt: art %d: no image bytes (length %d); nothing stored.\n", id, length);
      return;
    }
    if (id < kStaticArtBase) {
      size = kLandArtSize;
    } else {
      // The first word of a sent static image counts the bytes of its runs.
      if (length < int32_t(kStaticArtHeaderSize)) {
        KOReport::warning("UpdateArt: art %d: expected at least %d bytes of image header, found %d; nothing stored.\n",
                          id, int(kStaticArtHeaderSize), length);
        return;
      }
      ByteReader r(data, size_t(length));
      const uint32_t runBytes = r.ReadU32LE();
      r.skip(2);
      const uint32_t height = r.ReadU16LE();
      const int64_t computed = int64_t(kStaticArtHeaderSize) + 2 * int64_t(height) + int64_t(runBytes);
      if (computed > length) {
        KOReport::warning("UpdateArt: art %d: the image needs %lld bytes, %d were received; nothing stored.\n", id,
                          static_cast<long long>(computed), length);
        return;
      }
      size = int32_t(computed);
      if (!IsValidSkipDrawImage(data, size_t(size))) {
        KOReport::warning("UpdateArt: art %d: the image's rows or runs lie outside its %d bytes or its width; "
                          "nothing stored.\n",
                          id, size);
        return;
      }
    }
    if (size > length) {
      KOReport::warning("UpdateArt: art %d: the land image needs %d bytes, %d were received; nothing stored.\n", id,
                        size, length);
      return;
    }
  }
  CDHDCache::AddVersionedItem(kRowArtIndex, kRowArt, id, extra, length == -1 ? nullptr : data, size);
  if (id < kStaticArtBase)
    DrawMapThingie::InvalidateLandById(uint16_t(id));
  else
    DrawMapThingie::RelinkByGraphic(uint16_t(id - kStaticArtBase));
}

bool CompareBackBufferWithBmp(const char* path) {
  const uint16_t* pixels = BackBufferPixels();
  if (!path || !pixels) return false;
  plat::MappedFile map;
  if (!plat::MapFileReadOnly(path, &map)) return false;
  bool same = false;
  // The headers up to the height, then the pixel rows, must be in the file.
  ByteReader r(map.data, map.size);
  r.seek(10);
  const uint32_t dataOffset = r.ReadU32LE();
  r.seek(18);
  const int32_t fileWidth = r.ReadS32LE();
  const int32_t fileHeight = r.ReadS32LE();
  const int32_t width = g_Screen.gameAreaWidth, height = g_Screen.gameAreaHeight;
  const int64_t rowBytes = int64_t(fileWidth) * 3;
  if (r.ok() && fileHeight == height && fileWidth == (width + 3) / 4 * 4 &&
      int64_t(dataOffset) + rowBytes * fileHeight <= int64_t(map.size)) {
    same = true;
    for (int32_t i = 0; i < height && same; ++i) {
      const uint8_t* fileRow = map.data + dataOffset + rowBytes * (fileHeight - 1 - i);
      for (int32_t j = 0; j < width; ++j) {
        const uint8_t* f = fileRow + 3 * j;
        const uint32_t filePixel = uint32_t(f[2]) << 16 | uint32_t(f[1]) << 8 | f[0];
        if (filePixel == 0) continue;
        const uint16_t p = pixels[int64_t(i) * width + j];
        const uint32_t ours = ((p >> 10) & 31u) << 19 | ((p >> 5) & 31u) << 11 | (p & 31u) << 3;
        if (ours != filePixel) {
          same = false;
          break;
        }
      }
    }
  }
  plat::UnmapFile(&map);
  return same;
}
