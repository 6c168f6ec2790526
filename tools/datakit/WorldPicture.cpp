/*
 * Stages small scenes in the client's own world, draws them with its own drawing code and reads
 * the back buffer into a picture that can be checksummed or saved as a bitmap. StartWorldPictures
 * must succeed before a scene is drawn, and StopWorldPictures takes everything down again.
 * DrawWorldPicture clears the last scene, sets up view, map and objects, and ends in
 * RedrawWorldPicture. World, view and screen are global state, so one scene exists at a time, and
 * the mobiles of the last one are kept for callers to change before a redraw.
 */
#include "tools/datakit/WorldPicture.h"

#include <cstdio>

#include "app/Presentation.h"
#include "data/CDHDCache.h"
#include "data/DefTables.h"
#include "data/FileManager.h"
#include "data/HueManager.h"
#include "render/DrawManager.h"
#include "render/DrawView.h"
#include "render/GraphicManager.h"
#include "render/Lights.h"
#include "render/ObjectDraw.h"
#include "world/MapManager.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/ObjectPools.h"
#include "world/Seasons.h"
#include "world/TileData.h"
#include "world/Walking.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"
#include "platform/platform.h"
#include "tools/datakit/MobileAnimWriter.h"
#include "tools/datakit/WorldKit.h"

namespace datakit {

namespace {

constexpr uint32_t kPlayerSerial = 0x77;
constexpr uint16_t kPlayerBody = 400;
// Showcase graphics (the kit has art for each).
constexpr uint16_t kHuedStatic = kKitUrn;
constexpr uint16_t kTranslucentStatic = 7;
constexpr uint16_t kShowcaseHue = 38;

// Returns null when no object could be made. Coordinates are cut to 16 bits.
CObj* PlaceStatic(uint16_t graphic, int32_t x, int32_t y, int32_t z) {
  CObj* obj = NewStaticObj(graphic);
  if (!obj) return nullptr;
  obj->PlaceAt(int16_t(x), int16_t(y), int16_t(z));
  return obj;
}

// Every 0x20000 object's see-through state computed again, as the roof
// cut-off's refresh does.
void RefreshSeeThrough() {
  // IsHidden is called here for its effect while the flag is up, and its answer is dropped. The
  // flag must come down afterwards, or later calls would go on refreshing.
  RoofCut::refreshSeeThrough = true;
  for (CObj* o = WorldLists::flagged.head; o; o = o->flaggedNext) o->IsHidden();
  RoofCut::refreshSeeThrough = false;
}

SceneMobiles g_sceneMobiles;

void ClearScene() {
  // Forgets the scene's pointers before the world they point into is reset.
  g_sceneMobiles = SceneMobiles{};
  // The world's reset puts out its light; a picture keeps the level its
  // caller chose.
  const int32_t light = WorldLists::globalLightLevel;
  ResetWorld();
  WorldLists::globalLightLevel = light;
  // The player is deleted apart from the reset; before the first scene there may be none, and
  // deleting null does nothing.
  delete WorldLists::player;
  DrawMapThingie::Clear();
}

}  // namespace

// Gives the item its identity and hue before it is equipped. A mobile that was not in a draw list
// is not put into one here.
CDynamicObj* Wear(CMobile* m, uint32_t serial, uint16_t graphic, uint8_t layer, uint16_t hue) {
  auto* item = new CDynamicObj();
  item->SetIdentity(serial, graphic, 0);
  item->hue = item->effectiveHue = hue;
  // As the client equips from the network: a wearer in the world is placed
  // again, so its rectangle holds what it now wears (a mount, a cloak).
  const bool linked = m->inDrawList != 0;
  if (linked) m->RemoveFromDrawList();
  item->EquipOn(m, layer);
  if (linked) m->AddToDrawList();
  return item;
}

CMobile* NewMobile(uint32_t serial, uint16_t body, uint8_t direction, int32_t x, int32_t y) {
  auto* m = new CMobile(serial, body, 0);
  m->direction = direction;
  m->PlaceAt(int16_t(x), int16_t(y), 0);
  return m;
}

// Adds a step that already counts as acknowledged, so it waits for no answer. The facing before
// equals the direction, so it includes no turn. The count is used as index unchecked: the caller
// must leave room in the queue.
void QueueAgreedStep(uint8_t direction) {
  WalkStep& e = g_Walk.queue[g_Walk.count++];
  e = WalkStep{};
  e.direction = direction;
  e.facingBefore = direction;
  e.sequence = g_Walk.sequence++;
  e.acknowledged = 1;
}

CMobile* NewCloakedPerson(uint32_t serial, uint32_t cloakSerial, uint8_t direction, int32_t x, int32_t y) {
  constexpr uint16_t kCloak = 0x1515, kCloakHue = 38;
  constexpr uint8_t kCloakLayer = 20;
  CMobile* person = NewMobile(serial, uint16_t(kKitPersonBody), direction, x, y);
  Wear(person, cloakSerial, kCloak, kCloakLayer, kCloakHue);
  return person;
}

// Columns begin with name, x, y, z and season; the flags for showcase and mobiles come last. Of
// the ledge scenes, (29, 39) is flat ground just north of kKitLedge25, while (29, 40) lies within
// it, so there the player at z 0 is below land at 25.
const WorldScene kWorldScenes[5] = {
    {"town", 18, 20, 0, 1, true},
    {"ledge", 29, 39, 0, 1, false},
    {"ledge-cut-off", 29, 40, 0, 1, false},
    {"town-season-4", 18, 20, 0, 4, true},
    {"town-mobiles", 18, 20, 0, 1, true, true},
};

// 32-bit FNV-1a over the pixels, low byte first, so the sum does not depend on the machine's byte
// order. Width and height are not part of it: the same pixels in another shape give the same sum.
uint32_t WorldPicture::Checksum() const {
  uint32_t h = 2166136261u;
  for (uint16_t p : pixels)
    for (uint8_t b : {uint8_t(p), uint8_t(p >> 8)}) h = (h ^ b) * 16777619u;
  return h;
}

// Fills in error, if given, when the tile data cannot be read. The file manager and cache are then
// already started and stay so.
bool StartWorldPictures(std::string* error) {
  FileManager::startup();
  CDHDCache::startup();
  CDHDCache::Init();
  if (!CObjectManager::LoadTileData()) {
    if (error) *error = "cannot read the tile data";
    return false;
  }
  LoadDefTables();
  HueManager::startup();
  GraphicManager::BuildGreyTable();
  thelightthingie::startup();
  return true;
}

// Clears the scene first, while the tables its objects may use are still loaded, and ends by
// putting the season back, so that a later start does not inherit the last scene's.
void StopWorldPictures() {
  ClearScene();
  thelightthingie::shutdown();
  FreeDefTables();
  FreeTileData();
  CDHDCache::shutdown();
  FileManager::shutdown();
  DeleteBackBufferBitmap();
  Seasons::Set(Seasons::kStartSeason);
}

// Hue, draw flags and amounts are set before PlaceAt, so each object enters the world with its
// final look. An object that cannot be made is left out and the others are still placed.
void PlaceShowcase(int32_t x, int32_t y) {
  if (CObj* hued = NewStaticObj(kHuedStatic)) {
    hued->effectiveHue = kShowcaseHue;
    hued->PlaceAt(int16_t(x - 1), int16_t(y + 2), 0);
  }
  if (CObj* glass = NewStaticObj(kTranslucentStatic)) {
    glass->drawFlags = int32_t(kDrawModeTranslucent);
    glass->PlaceAt(int16_t(x + 2), int16_t(y - 1), 0);
  }
  // In front of the player, so that it is seen through.
  PlaceStatic(kKitLeaves, x + 1, y, 0);
  if (CObj* pile = NewStaticObj(kKitIngots)) {
    pile->amount = 5;
    pile->PlaceAt(int16_t(x - 3), int16_t(y + 1), 0);
  }
  if (CObj* coins = NewStaticObj(kKitCoins)) {
    coins->amount = 3;
    coins->PlaceAt(int16_t(x + 1), int16_t(y - 3), 0);
  }
  PlaceStatic(kKitSeasonTree, x - 2, y - 2, 0);
}

// Places each figure at a fixed offset from the given tile with a fixed serial, so it must run on
// a cleared world: a second call would use the same serials again.
SceneMobiles PlaceMobiles(int32_t x, int32_t y) {
  SceneMobiles s;
  s.walker = NewCloakedPerson(0x1001, 0x40001001, 2, x + 2, y + 1);
  s.walker->frameCounter = 3;
  s.rider = NewMobile(0x1002, uint16_t(kKitPersonBody), 4, x - 2, y + 2);
  Wear(s.rider, 0x40001002, kKitMountItem, kMountLayer, 0);
  s.rider->SetIdle(1);
  s.beast = NewMobile(0x1003, uint16_t(kKitCreatureBody), 6, x + 3, y - 3);
  s.corpse = new CCorpse(0x40001004, CCorpse::kGraphic);
  // A corpse carries the body of the dead in its amount.
  s.corpse->amount = uint16_t(kKitPersonBody);
  s.corpse->direction = 1;
  s.corpse->PlaceAt(int16_t(x - 1), int16_t(y - 3), 0);
  // The chair shares the sitter's tile and is there before the sitter is placed and set idle.
  s.chair = PlaceStatic(kKitChair, x + 4, y + 3, 0);
  s.sitter = NewMobile(0x1005, uint16_t(kKitPersonBody), 3, x + 4, y + 3);
  s.sitter->SetIdle(1);
  return s;
}

const SceneMobiles& LastSceneMobiles() { return g_sceneMobiles; }

// Screen size, back buffer and map manager are set up before the player is placed, and the view
// offset before the map is centred. The global light level is not touched, so the caller may
// choose it beforehand.
WorldPicture DrawWorldPicture(const WorldScene& scene, int32_t width, int32_t height) {
  ClearScene();
  Seasons::Set(scene.season);
  g_Screen.gameAreaWidth = width;
  g_Screen.gameAreaHeight = height;
  SetGameWindowSize(width, height);
  CreateBackBuffer();
  DrawManager::ResetForTests();
  MapManager::startup();

  auto* player = new CPlayerMobile(kPlayerSerial, kPlayerBody, 0);
  player->PlaceAt(int16_t(scene.x), int16_t(scene.y), int16_t(scene.z));
  // A tile step moves 22 pixels across and 22 down, and a unit of z 4 up. At (18, 20, 0) sy is 38
  // * 22 = 836, so a picture 400 high starts at 636 and has the player's point in its middle.
  const int32_t sx = (scene.x - scene.y + DrawView::viewColumn) * 22;
  const int32_t sy = (scene.x + scene.y) * 22 - scene.z * 4;
  DrawView::offsetX = sx - width / 2;
  DrawView::offsetY = sy - height / 2;
  MapManager::SetCenter(scene.x, scene.y, scene.z, 0);
  if (scene.showcase) PlaceShowcase(scene.x, scene.y);
  g_sceneMobiles = scene.mobiles ? PlaceMobiles(scene.x, scene.y) : SceneMobiles{};
  // Comes after the last object is placed, so that the see-through state of each is worked out
  // against the finished scene.
  RefreshSeeThrough();
  return RedrawWorldPicture(width, height);
}

// Draws the current scene again without rebuilding it, so a caller can change objects in between.
// Width and height should be those the scene was drawn with, since the back buffer was made then.
WorldPicture RedrawWorldPicture(int32_t width, int32_t height) {
  DrawManager::RequestFullRedraw();
  DrawManager::RedrawDirtyRects();
  WorldPicture picture;
  picture.width = width;
  picture.height = height;
  // The buffer is a ring, so a window position must go through RingIndex; the picture itself is
  // plain rows from the top.
  const uint16_t* buffer = BackBufferPixels();
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) picture.pixels.push_back(buffer[DrawManager::RingIndex(x, y)]);
  return picture;
}

// Builds an uncompressed 24-bit bitmap in memory and writes it in one go. Needs width * height
// pixels in the picture.
bool WriteBmp(const std::string& path, const WorldPicture& picture) {
  // Rows are padded to a multiple of 4 bytes: a width of 5 has 15 bytes of colour and takes 16.
  const uint32_t rowBytes = (uint32_t(picture.width) * 3 + 3) & ~3u;
  const uint32_t imageBytes = rowBytes * uint32_t(picture.height);
  std::string out;
  // Numbers go out byte by byte, low byte first, as the format wants on any machine.
  auto u16 = [&](uint32_t v) { out.push_back(char(v & 0xFF)), out.push_back(char((v >> 8) & 0xFF)); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  out += "BM";
  // The pixels start after the 14-byte file header and the 40-byte info header, hence 54.
  u32(54 + imageBytes);
  u32(0);
  u32(54);
  u32(40);
  u32(uint32_t(picture.width));
  u32(uint32_t(picture.height));
  u16(1);
  u16(24);
  u32(0);
  u32(imageBytes);
  u32(2835);
  u32(2835);
  u32(0);
  u32(0);
  // Widens 5 bits to 8 by repeating the top bits below, so that 31 becomes 255 and not 248; 16
  // becomes 132.
  auto channel = [](uint32_t c) { return char((c << 3) | (c >> 2)); };
  // A positive height in the header means that the bottom row comes first; within a pixel the
  // order is blue, green, red.
  for (int32_t y = picture.height - 1; y >= 0; --y) {
    for (int32_t x = 0; x < picture.width; ++x) {
      const uint16_t p = picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)];
      out.push_back(channel(p & 31));
      out.push_back(channel((p >> 5) & 31));
      out.push_back(channel((p >> 10) & 31));
    }
    out.append(rowBytes - uint32_t(picture.width) * 3, '\0');
  }
  std::FILE* f = plat::OpenStream(path, "wb");
  if (!f) return false;
  const bool ok = fwrite(out.data(), 1, out.size(), f) == out.size();
  // The file is closed even after a short write, and a failing close counts as failure because
  // buffered bytes may be written only then.
  return fclose(f) == 0 && ok;
}

}  // namespace datakit
