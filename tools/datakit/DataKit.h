// The data kit writes a small but complete installation folder in the exact
// formats the client reads, deterministic from a seed, so that the client can
// run and be tested without the game's own data. Each reader of a data file
// has its writer here.
//
// An installation is first built in memory (`BuildInstallation`), with a
// record of what it holds that tests compare the client's reading against,
// and then written (`WriteInstallation`).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace datakit {

// A colour of the kit's pictures: 5 bits each of red, green and blue (the
// top bit clear).
constexpr uint16_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
  return uint16_t(((r & 31) << 10) | ((g & 31) << 5) | (b & 31));
}

// The kit's own random numbers (splitmix64), so that a seed always gives the
// same installation whatever the program's random source does.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint32_t Next();
  // 0 to n - 1 (0 when n is 0).
  uint32_t Below(uint32_t n);

 private:
  uint64_t state_;
};

struct KitOptions {
  uint32_t seed = 1;
  // Maps cover only their first few block columns and end there, so every
  // block past them reads as absent; tests use it.
  bool smallWorld = false;
  // The test style: gump art flat (one colour per art, which tests read
  // back to tell the arts apart) instead of drawn widgets, and the fonts'
  // drawn patterns (metrics that do not depend on the machine's outline
  // fonts) instead of real letters.
  bool testStyle = false;
  // The start-up movies; without them each movie window ends at once and the
  // main menu follows (the tests that do not look at the movies).
  bool movies = false;
};

// One item of an index and data pair.
struct KitItem {
  int32_t number = 0;
  int32_t extra = 0;
  std::string bytes;
};

// Builds an index of `recordCount` records (absent unless an item fills
// them) and the data file holding the items in order. An alias {number, of}
// gives record `number` the place of item `of`.
struct KitAlias {
  int32_t number = 0;
  int32_t of = 0;
};
void BuildIndexed(const std::vector<KitItem>& items, int32_t recordCount, std::string* index, std::string* data,
                  const std::vector<KitAlias>& aliases = {});

// One entry of the patch file.
struct KitPatch {
  int32_t fileId = 0;
  int32_t block = 0;
  int32_t extra = 0;
  std::string bytes;   // empty: a length-0 entry, which hides the item
};
// The patch file: count, entries of 20 bytes, then the patch data in order.
std::string BuildVerdata(const std::vector<KitPatch>& patches);
// The patch data of the table kinds (animation data, hues, fonts).
std::string BuildAnimDataPatch(Rng& rng);
std::string BuildHuePatch(Rng& rng, const std::string& namePrefix);
// The font patch is real letters unless `patterns` (or the machine has none).
std::string BuildFontPatch(Rng& rng, bool patterns = false);

// A difference list: the block numbers as int32, in order.
std::string BuildDiffList(const std::vector<uint32_t>& blocks);

// Map blocks: a 4-byte header, then 64 cells {uint16 land id, int8 z},
// cell index (y mod 8) * 8 + (x mod 8).
constexpr int32_t kMapBlockSize = 196;
struct MapCell {
  uint16_t land = 0;
  int8_t z = 0;
};
std::string BuildMapBlock(const MapCell (&cells)[64]);

// Statics: runs of 7-byte records {uint16 graphic, x, y, int8 z, uint16 hue}.
struct StaticEntry {
  uint16_t graphic = 0;
  uint8_t x = 0, y = 0;
  int8_t z = 0;
  uint16_t hue = 0;
};
constexpr int32_t kStaticRecordSize = 7;
std::string BuildStaticsBlock(const std::vector<StaticEntry>& entries);

// Bytes of a sparse file away from its start.
struct KitExtent {
  uint64_t offset = 0;
  std::string bytes;
};

// A file of the installation. `size` may exceed the bytes: the file is then
// written sparse, with `bytes` at its start, the extents at their offsets
// and holes elsewhere up to `size`.
struct KitFile {
  std::string bytes;
  uint64_t size = 0;
  std::vector<KitExtent> extents;
};

struct KitInstallation {
  KitOptions options;
  std::map<std::string, KitFile> files;   // by file name
  // The items of each index and data pair, by data row, before patches,
  // and the records that share an item's place.
  std::map<int32_t, std::vector<KitItem>> items;
  std::map<int32_t, std::vector<KitAlias>> aliases;
  // Block columns of each facet that hold land and statics.
  int32_t populatedColumns[4] = {};
  std::vector<KitPatch> patches;
  std::vector<uint32_t> mapDiffBlocks[4];
  std::vector<uint32_t> staticDiffBlocks[4];
};

KitInstallation BuildInstallation(const KitOptions& options);
// Writes every file into the folder (made when missing); false with a
// message when a file cannot be written.
bool WriteInstallation(const KitInstallation& kit, const std::string& folder, std::string* error);

// The land cell and statics the kit puts in a block of a facet, so that
// tests and the kit agree on the world without sharing the file bytes.
MapCell KitLandCell(uint32_t seed, int32_t facet, uint32_t block, int32_t cell);
std::vector<StaticEntry> KitStatics(uint32_t seed, int32_t facet, uint32_t block);

}  // namespace datakit
