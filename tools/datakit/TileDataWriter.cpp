/*
 * Builds the tile-data file from one seeded random stream, and can also put the fixed item records
 * straight into the client's tables. The file holds the land records first and the item records
 * after them, in groups that each begin with a random 32-bit word. A fixed record takes the place
 * of filler, and for items a house piece takes the place of both. Both passes draw from the same
 * generator, so adding, dropping or reordering one draw changes the filler of the records behind
 * it.
 */
#include "tools/datakit/TileDataWriter.h"

#include <vector>

#include "src/ByteReader.h"
#include "tools/datakit/HouseKit.h"
#include "tools/datakit/WorldKit.h"
#include "tools/datakit/WriterSeed.h"
#include "world/TileData.h"

namespace datakit {

namespace {
// Article bits for the flags below; "the" sets the whole article mask.
constexpr uint32_t kA = kTileFlagArticleA, kAn = kTileFlagArticleAn, kThe = kTileArticleMask;
}

// Columns: graphic, flags, weight, layer, height, animation, light id, name. Rows are found by
// graphic, so their order is free, but of two rows with one graphic the later wins. Names have a
// fixed field: "enchanted battle axe" fills all 20 characters.
const KitItemTile kKitItemTiles[] = {
    {0x0001, kTileFlagNoDraw, 255, 0, 0, 0, 0, "nodraw"},
    {0x0080, kTileFlagImpassable, 255, 0, 20, 0, 0, "stone wall"},
    {0x0519, kTileFlagSurface, 255, 0, 0, 0, 0, "cobblestones"},
    {0x05A1, kTileFlagRoof | kTileFlagSurface, 255, 0, 3, 0, 0, "slate roof"},
    {0x0721, kTileFlagBridge | kTileFlagSurface, 255, 0, 10, 0, 0, "wooden bridge"},
    {0x0749, kTileFlagBridge | kTileFlagSurface, 255, 0, 5, 0, 0, "stairs"},
    {0x0A0F, kTileFlagLightSource | kA, 1, 1, 2, 0, 1, "candle"},
    {0x0CCA, kTileFlagFoliage | kTileFlagImpassable, 255, 0, 20, 0, 0, "leaves"},
    {0x0E75, kTileFlagContainer | kTileFlagWearable | kA, 3, 21, 2, 0x3C, 0, "backpack"},
    {0x0E76, kTileFlagContainer | kA, 2, 0, 2, 0, 0, "bag"},
    {0x0E77, kTileFlagContainer | kA, 255, 0, 4, 0, 0, "chest"},
    {0x0EED, kTileFlagStackable | kA, 0, 0, 0, 0, 0, "coin%s%"},
    {0x0FAF, kTileFlagImpassable | kTileFlagSurface | kAn, 255, 0, 7, 0, 0, "anvil"},
    {0x0FF0, kA, 1, 0, 1, 0, 0, "book"},
    {0x103B, kTileFlagStackable | kA, 1, 0, 1, 0, 0, "loa%ves/f%"},
    {0x1515, kTileFlagWearable | kTileFlagPartialHue | kA, 5, 20, 0, 0x1A5, 0, "cloak"},
    {0x1517, kTileFlagWearable | kTileFlagPartialHue | kA, 1, 5, 0, 432, 0, "shirt"},
    {0x152E, kTileFlagWearable | kTileFlagPartialHue | kA, 2, 4, 0, 484, 0, "pair of pants"},
    {0x1F03, kTileFlagWearable | kTileFlagPartialHue | kA, 3, 22, 0, 498, 0, "robe"},
    {0x203B, kTileFlagWearable | kTileFlagPartialHue, 0, 11, 0, 47, 0, "hair"},
    {0x14EB, kTileFlagMap | kA, 1, 0, 0, 0, 0, "map"},
    {0x1BF2, kTileFlagStackable | kAn, 6, 0, 0, 0, 0, "ingot%s%"},
    {0x1E00, kTileFlagAnimated | kTileFlagImpassable | kA, 255, 0, 12, 0, 0, "fountain"},
    {0x1E5E, kTileFlagContainer | kA, 255, 0, 12, 0, 0, "bulletin board"},
    {0x1F00, kTileFlagWearable | kAn, 10, 2, 0, 0x13F, 0, "enchanted battle axe"},
    {0x1FD4, kTileFlagAnimated | kTileFlagLightSource | kA, 255, 0, 5, 0, 2, "flame"},
    {0x1FD5, kTileFlagAnimated | kTileFlagLightSource | kA, 255, 0, 5, 0, 2, "flame"},
    {0x2006, kTileFlagWearable | kThe, 2, 6, 0, 0x2A, 0, "Crown of Ashes"},
    {0x2100, kTileFlagAnimated | kTileFlagImpassable | kA, 255, 0, 20, 0, 0, "water wheel"},
    {0x2110, kTileFlagAnimated | kA, 30, 0, 4, 0, 0, "clock"},
    {0x2AF8, kTileFlagContainer, 255, 26, 0, 0, 0, "vendor stock"},
    {0x3E02, kTileFlagImpassable | kA, 255, 0, 18, 0, 0, "lamp post"},
    {0x3F00, kTileFlagNotObstacle | kTileFlagLightSource | kA, 255, 0, 0, 0, 3, "moongate"},
};
const size_t kKitItemTileCount = sizeof kKitItemTiles / sizeof kKitItemTiles[0];

// Columns: id, flags, texture id, name. Water has texture id 0, which means that it has no
// texture.
const KitLandTile kKitLandTiles[] = {
    {0x0000, 0, 0, "nodraw"},
    {0x0003, 0, 0x0003, "grass"},
    {0x0071, 0, 0x0071, "dirt"},
    {0x00A8, kLandFlagImpassable, 0, "water"},
    {0x00DC, kLandFlagImpassable, 0x00DC, "rock"},
    {0x0016, 0, 0x0016, "sand"},
    {kKitOutsideLand, kLandFlagImpassable, kKitOutsideLand, "void"},
};
const size_t kKitLandTileCount = sizeof kKitLandTiles / sizeof kKitLandTiles[0];

namespace {

// The lengths of both word lists bound the random draws, so a word added here changes the filler
// made from a given seed.
const char* const kLandWords[] = {"grass", "dirt", "sand", "forest", "jungle", "swamp", "snow", "cave"};
const char* const kItemWords[] = {"barrel", "crate", "chair", "table", "bottle%s%", "arrow%s%",
                                  "shelf",  "lantern", "rug", "dagger", "torch", "book%s%"};

}  // namespace

// Writes the records in id order and hands the finished bytes to WriteKitFile, whose result it
// returns.
bool WriteTileData(const std::string& folder, uint32_t seed) {
  WriterSeed rng(seed);
  // Indexed by id, with null where filler goes. The table ids are used as indexes unchecked, so
  // they must stay below kTileRecordCount.
  std::vector<const KitLandTile*> land(kTileRecordCount, nullptr);
  for (size_t i = 0; i < kKitLandTileCount; ++i) land[kKitLandTiles[i].id] = &kKitLandTiles[i];
  std::vector<const KitItemTile*> items(kTileRecordCount, nullptr);
  for (size_t i = 0; i < kKitItemTileCount; ++i) items[kKitItemTiles[i].graphic] = &kKitItemTiles[i];

  ByteWriter w;
  for (int id = 0; id < kTileRecordCount; ++id) {
    // The group word is drawn before the record is looked up, so a group that starts with a fixed
    // tile gets one too.
    if (id % kTileRecordsPerGroup == 0) w.U32LE(rng.Next());
    // A fixed tile skips the three filler draws. Making a filler id fixed therefore shifts the
    // stream for every record after it, the items included.
    if (const KitLandTile* t = land[size_t(id)]) {
      w.U32LE(t->flags);
      w.U16LE(t->textureId);
      w.FixedString(t->name, kTileNameLength);
      continue;
    }
    uint32_t word = rng.Below(sizeof kLandWords / sizeof kLandWords[0]);
    w.U32LE(rng.Chance(10) ? kLandFlagImpassable : 0);
    w.U16LE(rng.Chance(60) ? uint16_t(id) : 0);
    w.FixedString(kLandWords[word], kTileNameLength);
  }
  for (int g = 0; g < kTileRecordCount; ++g) {
    if (g % kTileRecordsPerGroup == 0) w.U32LE(rng.Next());
    const KitItemTile* t = items[size_t(g)];
    // Declared outside the branch because t may point at it until the record is written.
    KitItemTile filler{};
    if (!t && rng.Chance(40)) {
      static const uint32_t kFillerFlags[] = {0, kTileFlagImpassable, kTileFlagSurface,
                                              kTileFlagStackable | kTileFlagArticleA, kTileFlagArticleA};
      filler.flags = kFillerFlags[rng.Below(5)];
      // Below(n) stays under n, as the index draws rely on, so weights are 255 or 1 to 50 and
      // heights run from 0 to 20.
      filler.weight = uint8_t(rng.Chance(30) ? 255 : 1 + rng.Below(50));
      filler.height = uint8_t(rng.Below(21));
      filler.name = kItemWords[rng.Below(sizeof kItemWords / sizeof kItemWords[0])];
      t = &filler;
    }
    // The house pieces came after the filler was laid down: they take the
    // place of what it drew, so every other graphic keeps its filler.
    if (const KitItemTile* house = FindKitHouseTile(uint16_t(g))) t = house;
    // A graphic without a record still takes its full size in zeros, which keeps the later records
    // at their places.
    if (!t) {
      w.Zeros(kItemTileRecordSize);
      continue;
    }
    w.U32LE(t->flags);
    w.U8(t->weight);
    w.U8(t->layer);
    w.U32LE(1);   // value: a static's amount
    // A negative animation keeps its 16-bit pattern: -1 is written as 0xFFFF.
    w.U16LE(uint16_t(t->animation));
    w.U16LE(0);   // static hue
    w.U16LE(t->lightId);
    w.U8(t->height);
    w.FixedString(t->name, kTileNameLength);
  }
  return WriteKitFile(folder, kTileDataFileName, w.bytes());
}

// Sets flags, layer and height and leaves the other fields of the client's record as they were. A
// graphic for which the client gives no record is skipped. The house pieces go in last, so they
// win over a fixed row here as they do in the file.
void ApplyKitItemTiles() {
  auto apply = [](const KitItemTile& t) {
    if (ItemTileData* d = MutableItemTileData(t.graphic)) {
      d->flags = t.flags;
      d->layer = t.layer;
      d->height = t.height;
    }
  };
  for (size_t i = 0; i < kKitItemTileCount; ++i) apply(kKitItemTiles[i]);
  for (const KitItemTile& t : KitHouseTiles()) apply(t);
}

}  // namespace datakit
