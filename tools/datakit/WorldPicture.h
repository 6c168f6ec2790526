// Pictures of the kit's world: the world drawn around a point into the back
// buffer, the way the client's redraw draws it, and written as a bitmap.
// The headless tests keep a checksum of each scene and the pictures, so that
// a person can look at them; `datakit --picture` draws one on demand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CCorpse;
class CDynamicObj;
class CMobile;
class CObj;

namespace datakit {

// A scene: the player's tile (the view centre), the season, and whether the
// showcase objects are placed around the centre: a hued, a translucent and
// a see-through static, a pile of ingots, coins and a tree that changes
// with the season.
struct WorldScene {
  const char* name;
  int32_t x, y, z;
  int32_t season;
  bool showcase;
  bool mobiles = false;   // the kit's creatures around the centre (PlaceMobiles)
};

// The scenes the tests keep checksums of: the town (statics, the top of the
// slope's stretched land, the showcase), the ledges beside the slope, the
// same from under the higher ledge (the land cut-off hides both) and the
// town in season 4, and the town with the kit's creatures.
extern const WorldScene kWorldScenes[5];

struct WorldPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint16_t> pixels;   // RGB555, row by row
  // FNV-1a over the pixels' little-endian bytes.
  uint32_t Checksum() const;
};

// Starts what the drawing needs over the installation the settings store
// names (the file manager, the data-file table, tile data, substitution
// tables and hues); false with a message when the data cannot be read.
bool StartWorldPictures(std::string* error);
void StopWorldPictures();
// Builds the world around the scene's centre and draws the whole game
// window of width x height (640 x 480 or 800 x 600).
WorldPicture DrawWorldPicture(const WorldScene& scene, int32_t width, int32_t height);
// Draws the whole game window again over the world as it stands (after a
// test changed something in the scene DrawWorldPicture built).
WorldPicture RedrawWorldPicture(int32_t width, int32_t height);
// A 24-bit bottom-up bitmap file.
bool WriteBmp(const std::string& path, const WorldPicture& picture);

// Places the showcase objects around (x, y).
void PlaceShowcase(int32_t x, int32_t y);

// A new mobile of `body` placed at (x, y, 0) facing `direction`.
CMobile* NewMobile(uint32_t serial, uint16_t body, uint8_t direction, int32_t x, int32_t y);
// A new item of `graphic` and `hue` worn by `m` on `layer`.
CDynamicObj* Wear(CMobile* m, uint32_t serial, uint16_t graphic, uint8_t layer, uint16_t hue);
// A person of the kit's body placed as NewMobile does, in the kit's hued
// cloak (the item `cloakSerial`).
CMobile* NewCloakedPerson(uint32_t serial, uint32_t cloakSerial, uint8_t direction, int32_t x, int32_t y);

// The player's next step towards game direction `direction` queued as the
// server agreed it already: a walk driven a frame at a time by WalkUpdate,
// without the network, that goes where it is sent.
void QueueAgreedStep(uint8_t direction);

// The creatures of a mobiles scene, as PlaceMobiles leaves them.
struct SceneMobiles {
  CMobile* walker = nullptr;    // a person in a hued cloak, walking
  CMobile* rider = nullptr;     // a person on the kit's mount, standing
  CMobile* beast = nullptr;     // the large creature
  CCorpse* corpse = nullptr;    // a person's corpse
  CMobile* sitter = nullptr;    // a person seated on the kit's chair
  CObj* chair = nullptr;
};
// Places them around (x, y).
SceneMobiles PlaceMobiles(int32_t x, int32_t y);
// The scene DrawWorldPicture last built with mobiles.
const SceneMobiles& LastSceneMobiles();

}  // namespace datakit
