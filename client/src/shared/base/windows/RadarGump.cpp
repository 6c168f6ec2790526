/*
 * Builds and shows the radar picture. Update goes through StepRadar to Rebuild, which sets the top
 * left tile, lets DrawLand fill picture and heights, and then has DrawStatics and DrawObjects add
 * to them through Plot. Rotate copies the result into the window image and restarts the blinking
 * dot; Draw only blits that image or the minimised bitmap. The drawing steps share left, top and
 * heights, so they depend on Rebuild's order.
 */
#include "windows/RadarGump.h"

#include <algorithm>
#include <cstring>

#include "src/ByteReader.h"
#include "app/MemoryManager.h"
#include "app/KOReport.h"
#include "app/MainWindow.h"
#include "app/Presentation.h"
#include "data/DataServices.h"
#include "data/DefTables.h"
#include "data/HueManager.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "platform/platform.h"
#include "render/Spans.h"
#include "world/MapManager.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

namespace {

constexpr int32_t kHueColourBase = 5;
constexpr uint16_t kStaticColourBase = 0x4000;
constexpr int32_t kBandStart = 5120;
constexpr uint16_t kVoidLand = 2;

// Table keys for statics lie above the land ids, so the base is added for the lookup and stripped
// from the answer: graphic 0x0123 is looked up as 0x4123, and an entry of 0x4200 returns 0x0200.
// Without an entry the low 14 bits come back.
uint16_t RemapStatic(uint16_t graphic) {
  ArtTable* art = GetDefTable(kDefArt);
  const uint16_t key = uint16_t((graphic & 0x3FFF) + kStaticColourBase);
  return art && art->contains(key) ? uint16_t(art->resolve(key, 0) & 0x3FFF) : uint16_t(graphic & 0x3FFF);
}

uint16_t RemapLand(uint16_t id) {
  ArtTable* art = GetDefTable(kDefArt);
  // Ids above the land limit would hit the keys used for statics, so they pass through unchanged.
  return art && id <= CRadarGump::kFarLandLimit && art->contains(id) ? art->resolve(id, 0) : id;
}

// A higher level is darker, so personal light is subtracted: global 12 and personal 5 give 7. A
// ghost sees full brightness, and the clamp keeps the result a valid row of LevelTable.
int32_t RadarLightLevel() {
  CPlayerMobile* player = WorldLists::player;
  int32_t level = WorldLists::globalLightLevel;
  if (player) {
    level -= player->personalLight;
    if (player->IsGhost()) level = 0;
  }
  return std::clamp(level, 0, kChannelLevels - 1);
}

}  // namespace

bool RadarColours::Load(const uint8_t* data, size_t size, const char* name) {
  ByteReader r(data, size);
  size_t i = 0;
  // Stops at the last whole colour: 1,001 bytes give 500 colours, and the rest keep the values
  // they had. A file that is too long is reported but still counts as loaded.
  for (; i < kCount && r.remaining() >= 2; ++i) colour[i] = r.ReadU16LE();
  if (size != kFileSize)
    KOReport::warning("CRadarGump: '%s' holds %zu bytes, expected %zu; %zu colours read.\n", name, size, kFileSize, i);
  return i == kCount;
}

uint16_t CRadarGump::MarkerColour() { return g_Screen.displayIs565 ? 0x0841 : 0x0421; }

// Takes a 555 colour and gives one in the display's format. In 565 the five-bit green goes into
// the top of the six-bit field, hence the shift by 6.
uint16_t CRadarGump::Shade(uint16_t colour, int32_t level) {
  if (colour == kWhite555) colour = uint16_t((30 << 10) | (30 << 5) | 30);   // RGB(243, 243, 243) in 555
  level = std::clamp(level, 0, kChannelLevels - 1);
  const int32_t r = LevelTable[level][(colour >> 10) & 31];
  const int32_t g = LevelTable[level][(colour >> 5) & 31];
  const int32_t b = LevelTable[level][colour & 31];
  const uint16_t out = g_Screen.displayIs565 ? uint16_t((r << 11) | (g << 6) | b) : uint16_t((r << 10) | (g << 5) | b);
  // With the lowest bit set no shaded pixel is 0, the value HitTest takes as outside the window.
  return uint16_t(out | 1);
}

CRadarGump::CRadarGump(int32_t px, int32_t py, int32_t art) {
  className = "CRadarGump";
  x = px;
  y = py;
  int32_t w = 0, h = 0;
  GetGumpArtSize(art, &w, &h);
  width = w;
  height = h;
  rowLength = RowLengthFor(w);
  // The turned map needs twice its side in pixels, so art 200 wide covers 100 tiles.
  tilesWide = int16_t(w / 2);
  tilesHigh = int16_t(h / 2);
  gumpArtId = art;
  heights.assign(size_t(tilesWide) * size_t(tilesHigh), 0);
  picture = Image16(tilesWide, tilesHigh);
  rotated = Image16(w, h);
  // Only frame 1, the minimised form, gets a bitmap; the open form lives in rotated.
  AllocateFrames(2);
  MakeFrameBitmap(1, kMinimisedWidth, kMinimisedHeight);
  std::fill(FrameBitmap(1)->pixels.begin(), FrameBitmap(1)->pixels.end(), kMinimisedFill);
  DrawGumpArt(SpanCopyTransparent, art, 0, 0, rotated.data(), rotated.width, rotated.height);
  left = int16_t(MapManager::view.centreX - tilesWide / 2);
  top = int16_t(MapManager::view.centreY - tilesHigh / 2);
  std::vector<uint8_t> bytes;
  const std::string path = DataServicesSlot::Get().FindFile(kRadarColourFileName);
  // Without the file the colours stay 0, and the radar still opens.
  if (path.empty() || !plat::ReadWholeFile(path, &bytes))
    KOReport::warning("CRadarGump::CRadarGump: cannot open file '%s'.\n", kRadarColourFileName);
  else
    colours.Load(bytes.data(), bytes.size(), kRadarColourFileName);
  CGumpManager::radarGump = this;
  // Forced, so the first picture is drawn whatever the key holds.
  Rebuild(true);
}

CRadarGump::~CRadarGump() {
  // Another radar may have registered itself by now, and its pointer must not be cleared.
  if (CGumpManager::radarGump == this) CGumpManager::radarGump = nullptr;
}

void CRadarGump::Draw(const ScreenRect& dirty) {
  if (!visible) return;
  if (altSize) {
    if (Image16* m = FrameBitmap(1)) BlitFrame(*m, m->width, dirty, SpanCopyTransparent);
    return;
  }
  BlitFrame(rotated, rotated.width, dirty, SpanCopyTransparent);
}

bool CRadarGump::HitTest(int32_t px, int32_t py) {
  if (disabled) return false;
  // Tests the same image that Draw shows, so clicks on its zero pixels miss the window.
  const Image16* img = altSize ? FrameBitmap(1) : &rotated;
  if (!img || px < 0 || py < 0 || px >= img->width || py >= img->height) return false;
  return img->at(px, py) != 0;
}

void CRadarGump::Update() {
  StepRadar(this);
}

void StepRadar(CRadarGump* radar) {
  // lastRebuild moves only when a picture is really built. After a quiet spell the key is
  // therefore tested on each update, and a change shows at the next one.
  if (plat::Ticks() - radar->lastRebuild >= CRadarGump::kRebuildMs) radar->Rebuild();
  radar->BlinkPlayerDot();
}

void RebuildOpenRadar() {
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (g->IsRadar()) {
      // Skips the wait between rebuilds, but the key test in Rebuild still applies.
      static_cast<CRadarGump*>(g)->Rebuild();
      return;
    }
}

void CRadarGump::Rebuild(bool force) {
  const std::array<int32_t, 4> now = {MapManager::view.centreX, MapManager::view.centreY,
                                      WorldLists::globalLightLevel, MapManager::geometry.facet};
  if (!force && now == key) {
    KeptLook();
    return;
  }
  key = now;
  ++rebuildCount;
  // The view centre goes to the middle of the picture: centre 1000 with 100 tiles gives a left of
  // 950.
  left = int16_t(now[0] - tilesWide / 2);
  top = int16_t(now[1] - tilesHigh / 2);
  std::fill(heights.begin(), heights.end(), uint8_t(0));
  std::fill(picture.pixels.begin(), picture.pixels.end(), uint16_t(0));
  const bool farRegion = MapManager::IsInBand(now[0]);
  const int32_t level = RadarLightLevel();
  // Land must come first: it writes heights without comparing them and would otherwise erase
  // statics and objects already plotted.
  DrawLand(level, farRegion);
  DrawStatics(level, farRegion);
  DrawObjects(level);
  lastRebuild = plat::Ticks();
  Rotate();
}

void CRadarGump::DrawLand(int32_t level, bool farRegion) {
  const MapManager::Geometry& g = MapManager::geometry;
  RadarLandCell cell;
  for (int32_t row = 0; row < tilesHigh; ++row) {
    for (int32_t col = 0; col < tilesWide; ++col) {
      int32_t tx = left + col, ty = top + row;
      bool outside = false;
      // Far region tiles beyond its bounds count as outside, while elsewhere coordinates wrap. The
      // second addition and modulo handle negatives: with a wrap width of 5120, tile -3 becomes
      // 5117.
      if (farRegion) {
        outside = tx < g.wrapWidth || tx >= g.width || ty < 0 || ty >= g.height;
      } else {
        tx = ((tx % g.wrapWidth) + g.wrapWidth) % g.wrapWidth;
        ty = ((ty % g.wrapHeight) + g.wrapHeight) % g.wrapHeight;
      }
      // cell outlives the loops, so where GetMapBlock gives null the tile repeats the last cell
      // read, or id 0 at height 0 before the first.
      uint16_t id = cell.id;
      int8_t z = cell.z;
      if (outside) {
        id = kFarLandLimit + 1;
        z = 0;
      } else {
        // Blocks are numbered down each column, cells along each row. With 512 blocks down, tile
        // (20, 9) is in block 2 * 512 + 1 = 1025, at cell 1 * 8 + 4 = 12.
        const int32_t block = (tx / 8) * g.blocksDown + ty / 8;
        if (const uint8_t* bytes = MapManager::GetMapBlock(block)) {
          ByteReader r(bytes, size_t(MapBlock::kSize));
          r.seek(size_t(MapBlock::kHeaderSize + ((ty % 8) * 8 + (tx % 8)) * MapBlock::kCellSize));
          cell.id = r.ReadU16LE();
          cell.z = r.ReadS8();
          id = cell.id;
          z = cell.z;
        }
        id = RemapLand(id);
      }
      const uint16_t colour = (id > kFarLandLimit || id == kVoidLand) ? MarkerColour() : colours.colour[id];
      // The marker colour is left unshaded, so outside and void tiles look like the bare art after
      // Rotate.
      const uint16_t shaded = colour == MarkerColour() ? colour : Shade(colour, level);
      picture.pixels[size_t(row) * size_t(tilesWide) + size_t(col)] = shaded;
      // Moves -128..127 to 0..255 to fit a byte; Plot compares on the same scale.
      heights[size_t(row) * size_t(tilesWide) + size_t(col)] = uint8_t(z + 128);
    }
  }
}

void CRadarGump::Plot(int32_t tileX, int32_t tileY, int32_t z, uint16_t graphic, uint16_t hue, int32_t level) {
  const int32_t col = tileX - left, row = tileY - top;
  // Callers may pass tiles outside the picture; they are dropped here, before any index is formed.
  if (col < 0 || row < 0 || col >= tilesWide || row >= tilesHigh) return;
  const size_t at = size_t(row) * size_t(tilesWide) + size_t(col);
  if (z + 128 < heights[at]) return;
  heights[at] = uint8_t(z + 128);
  const uint16_t own = colours.colour[kStaticColourBase + RemapStatic(graphic)];
  uint16_t colour = own;
  if (hue) {
    const uint16_t* ramp = HueManager::GetHueColours(hue);
    // The low four bits of the item's own colour pick one of 16 ramp entries: 0x1234 gives 4, so
    // entry 9. An item without a ramp keeps its own colour.
    if (ramp) colour = ramp[kHueColourBase + (own & 0x0F)];
  }
  picture.pixels[at] = Shade(colour, level);
}

void CRadarGump::DrawStatics(int32_t level, bool farRegion) {
  const MapManager::Geometry& g = MapManager::geometry;
  const int32_t lastX = g.blocksAcross - 1, lastY = g.blocksDown - 1;
  // Rounds down instead of towards zero for negative tiles: left -3 gives block -1, where plain
  // division would give 0. The last block is counted from that value before clamping to the map.
  const int32_t bx0 = std::max(0, left >= 0 ? left / 8 : (left - 7) / 8);
  const int32_t by0 = std::max(0, top >= 0 ? top / 8 : (top - 7) / 8);
  const int32_t bx1 = std::min(lastX, (left >= 0 ? left / 8 : (left - 7) / 8) + tilesWide / 8);
  const int32_t by1 = std::min(lastY, (top >= 0 ? top / 8 : (top - 7) / 8) + tilesHigh / 8);
  for (int32_t bx = bx0; bx <= bx1; ++bx) {
    // Blocks on the other side of column 5120 from the centre belong to the other region and are
    // skipped.
    if (!farRegion && bx * 8 >= kBandStart) continue;
    if (farRegion && bx * 8 < kBandStart) continue;
    for (int32_t by = by0; by <= by1; ++by) {
      int32_t length = 0, extra = 0;
      const uint8_t* p = MapManager::GetStaticsBlock(bx * g.blocksDown + by, &length, &extra);
      if (!p || length <= 0) continue;
      ByteReader r(p, size_t(length));
      // A partial record at the end of the block is ignored.
      while (r.remaining() >= size_t(StaticRecord::kSize)) {
        StaticRecord rec;
        rec.graphic = r.ReadU16LE();
        rec.x = r.ReadU8();
        rec.y = r.ReadU8();
        rec.z = r.ReadS8();
        rec.hue = r.ReadU16LE();
        // Offsets must stay inside the 8 by 8 block, or the item would land in a neighbouring one.
        if (rec.x > 7 || rec.y > 7) continue;
        Plot(bx * 8 + rec.x, by * 8 + rec.y, rec.z, rec.graphic, rec.hue, level);
      }
    }
  }
}

void CRadarGump::DrawObjects(int32_t level) {
  int32_t guard = 0;
  // The step limit, about four million, ends the walk even if the list loops back on itself.
  // Objects come after statics, so at equal height the object is seen.
  for (CObj* o = WorldLists::world.head; o && guard < (1 << 22); o = o->next, ++guard)
    Plot(o->x, o->y, o->z, o->remappedGraphic, o->hue, level);
}

void CRadarGump::Rotate() {
  const int32_t w = rotated.width, h = rotated.height;
  if (w <= 0 || h <= 0) return;
  // Redraws the art because the previous picture replaced its marker pixels, and those decide
  // where the map may go.
  DrawGumpArt(SpanCopy, gumpArtId, 0, 0, rotated.data(), w, h);
  const uint16_t marker = MarkerColour();
  int32_t sx = w / 2 - 1, sy = 0;
  int32_t diagonal = 0;
  // Copies each picture row onto two neighbouring diagonals, stepping down after the first and
  // left after the second. In a 200 wide image row 0 starts at (100, 1) and again at (100, 2),
  // then row 1 at (99, 2). Each step lowers sx - sy by one, so no diagonal between them is left
  // out.
  for (int32_t b = 0; b < tilesHigh;) {
    for (int32_t i = 1; i < tilesWide; ++i) {
      const int32_t px = sx + i, py = sy + i;
      if (px < 0 || py < 0 || px >= w || py >= h) break;
      uint16_t& dest = rotated.pixels[size_t(py) * size_t(w) + size_t(px)];
      if (dest == marker) dest = picture.pixels[size_t(b) * size_t(tilesWide) + size_t(i)];
    }
    if (diagonal % 2 == 0) {
      ++sy;
    } else {
      --sx;
      ++b;
    }
    ++diagonal;
  }
  // The saved pixel belonged to the old picture and must not be put back. A counter of 100 is past
  // kBlinkCalls, so the call below draws the dot at once.
  dotSaved = false;
  blinkCounter = 100;
  BlinkPlayerDot();
}

void CRadarGump::BlinkPlayerDot() {
  ++blinkCounter;
  // Four calls pass and the fifth toggles the centre pixel between white and the map colour saved
  // from it.
  if (blinkCounter < kBlinkCalls) {
    KeptLook();
    return;
  }
  blinkCounter = 0;
  if (rotated.width <= 0 || rotated.height <= 0) return;
  uint16_t& dot = rotated.pixels[size_t(rotated.height / 2) * size_t(rotated.width) + size_t(rotated.width / 2)];
  if (!dotSaved) {
    savedDot = dot;
    dotSaved = true;
    dot = g_Screen.displayIs565 ? 0xFFFF : kWhite555;
  } else {
    dot = savedDot;
    dotSaved = false;
  }
}

void CRadarGump::OnLButtonDown(int32_t px, int32_t py) {
  BringToFront(false);
  click.Press(px, py, plat::Ticks());
}

void CRadarGump::CheckClick() {
  // Holding the button past the double click time starts a drag even without movement.
  if (click.Expire(plat::Ticks(), GetDoubleClickTime()) && click.held) click.dragging = true;
}

void CRadarGump::OnMouseMove(int32_t px, int32_t py) {
  if (!click.held) return;
  MouseManager::SetCursorType(MouseManager::kCursorNormal);
  if (!click.dragging && click.MovedBeyondSlop(px, py)) click.dragging = true;
  if (!click.dragging) return;
  int32_t nx = x + px - click.pressX, ny = y + py - click.pressY;
  const int32_t sw = CGumpManager::ScreenWidth(), sh = CGumpManager::ScreenHeight();
  // Keeps a strip in reach on all sides: a window 200 wide on a screen 800 wide may have x from
  // -40 to 640.
  nx = std::clamp(nx, kKeepOnScreen - width, sw - kKeepOnScreen);
  ny = std::clamp(ny, kKeepOnScreen - height, sh - kKeepOnScreen);
  MoveTo(nx, ny, true, nullptr, false);
}

void CRadarGump::OnLButtonUp(int32_t, int32_t) {
  // Read before the flags are cleared below. A double click that turned into a drag does not
  // change the radar's form.
  const bool wasDouble = click.state == ClickState::kDouble && !click.dragging;
  click.held = false;
  click.dragging = false;
  if (click.state == ClickState::kDouble) click.state = ClickState::kIdle;
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
  // Deletes this radar: nothing of it is touched after.
  if (wasDouble) CGumpManager::OpenGump(nullptr, kSecondArt, nullptr, false, false);
}

void CRadarGump::OnRButtonUp(int32_t, int32_t) {
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
  // The destructor clears CGumpManager::radarGump; no member may be used after this.
  delete this;
}
