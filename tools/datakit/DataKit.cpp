// Writers of the data-file table's rows, the patch file and the difference
// lists. The world (WorldKit) covers the first block columns of each facet
// and, on facet 0, the wrap edge; the large maps are written sparse at their
// full size, or (small world) cut after the populated columns.
#include "DataKit.h"

#include <algorithm>

#include "app/Facet.h"
#include "data/CDHDCache.h"
#include "platform/platform.h"
#include "src/ByteReader.h"
#include "tools/datakit/ArtWriter.h"
#include "tools/datakit/EffectArtWriter.h"
#include "tools/datakit/FontWriter.h"
#include "tools/datakit/GumpArtWriter.h"
#include "tools/datakit/HouseKit.h"
#include "tools/datakit/MobileAnimWriter.h"
#include "tools/datakit/RecordWriter.h"
#include "tools/datakit/TexMapWriter.h"
#include "tools/datakit/WorldKit.h"
#include "world/MapManager.h"

namespace datakit {

namespace {

constexpr int32_t kPopulatedColumns = 16;
constexpr int32_t kSmallWorldColumns = 4;
// The art the kit holds: land ids 0-255, static graphics 0-15 and those the
// world and the difference files place (the latter from 0x700).
constexpr int32_t kKitLandArt = 256;
constexpr int32_t kKitFirstStatics = 16;
constexpr uint16_t kKitDiffStatic = 0x700;
constexpr int32_t kStaticArtBase = 0x4000;
constexpr uint32_t kFirstDiffRow = 16;

KitFile WholeFile(const std::string& bytes) { return KitFile{bytes, bytes.size(), {}}; }

void AddItems(KitInstallation* kit, int32_t indexRow, int32_t dataRow, const std::vector<KitItem>& items,
              int32_t recordCount, const std::vector<KitAlias>& aliases = {}) {
  std::string index, data;
  BuildIndexed(items, recordCount, &index, &data, aliases);
  kit->files[kDataFiles[indexRow].name] = WholeFile(index);
  kit->files[kDataFiles[dataRow].name] = WholeFile(data);
  kit->items[dataRow] = items;
  if (!aliases.empty()) kit->aliases[dataRow] = aliases;
}

// The art files: land diamonds for the first land ids (every seventh absent,
// except those the world uses) and for the land beyond the map's edge, and
// skip/draw images for the first static graphics, the world's statics and
// those of the difference files.
void AddArt(KitInstallation* kit) {
  const uint32_t seed = kit->options.seed;
  const uint16_t usedLand[] = {kKitGrass, kKitDirt, kKitSand, kKitWater, kKitRock};
  std::vector<KitItem> items;
  for (int32_t id = 0; id < kKitLandArt; ++id) {
    const bool used = std::find(std::begin(usedLand), std::end(usedLand), id) != std::end(usedLand);
    if (id % 7 != 6 || used) items.push_back(KitItem{id, 0, BuildArtItem(seed, id)});
  }
  // The land beyond the wrapping part, where the view reaches past it.
  items.push_back(KitItem{kKitOutsideLand, 0, BuildArtItem(seed, kKitOutsideLand)});
  std::vector<int32_t> graphics;
  for (int32_t g = 0; g < kKitFirstStatics; ++g) graphics.push_back(g);
  for (int32_t g : {kKitWall, kKitFloor, kKitDiffStatic, uint16_t(kKitDiffStatic + 1), uint16_t(kKitDiffStatic + 2),
                    kKitStairs, kKitCandle, kKitLeaves, kKitCoins, uint16_t(kKitCoins + 1), uint16_t(kKitCoins + 2),
                    kKitIngots, kKitSeasonTree, kKitSpire, kKitDesolateTree, kKitChair, kKitBackpack, kKitBag, kKitChest,
                    kKitSpellbook, kKitBook, kKitBoard})
    graphics.push_back(g);
  for (const KitItemTile& house : KitHouseTiles()) graphics.push_back(house.graphic);
  for (int32_t g : graphics) items.push_back(KitItem{kStaticArtBase + g, 0, BuildArtItem(seed, kStaticArtBase + g)});
  // The pointer arts, read by the mouse manager beside the player file.
  for (int32_t id = kKitFirstCursorArt; id <= kKitLastCursorArt; ++id) items.push_back(KitItem{id, 0, BuildArtItem(seed, id)});
  // The graphical effects' animated art.
  for (KitItem& effect : BuildEffectArtItems()) items.push_back(std::move(effect));
  std::sort(items.begin(), items.end(), [](const KitItem& a, const KitItem& b) { return a.number < b.number; });
  AddItems(kit, kRowArtIndex, kRowArt, items, items.back().number + 1);
}

// An animation row: `count` groups, every `absentEvery`-th absent; the
// first row also holds the creatures' groups.
void AddAnim(KitInstallation* kit, int32_t indexRow, int32_t dataRow, int32_t count, int32_t absentEvery) {
  std::vector<KitItem> items;
  for (int32_t n = 0; n < count; ++n)
    if (absentEvery <= 0 || n % absentEvery != absentEvery - 1)
      items.push_back(KitItem{n, 0, BuildAnimItem(kit->options.seed, dataRow, n)});
  std::vector<KitAlias> aliases;
  if (dataRow == kRowAnim) {
    for (KitItem& item : KitMobileAnimItems(kit->options.seed, &aliases)) items.push_back(std::move(item));
    count = kKitMobileAnimEnd;
  }
  AddItems(kit, indexRow, dataRow, items, count, aliases);
}

// The map, statics index and statics of one facet's own files. On facet 0
// of the large world the wrap-edge blocks are written too, as extents of the
// sparse map and statics index.
void AddFacetWorld(KitInstallation* kit, int32_t facet, int32_t columns) {
  const uint32_t seed = kit->options.seed;
  const FacetRow& row = kFacetTable[facet];
  const int32_t blocksDown = row.height / 8;
  const uint32_t populated = uint32_t(columns) * uint32_t(blocksDown);
  auto mapBlock = [&](uint32_t block) {
    MapCell cells[64];
    for (int32_t c = 0; c < 64; ++c) cells[c] = KitLandCell(seed, facet, block, c);
    return BuildMapBlock(cells);
  };
  ByteWriter map;
  std::vector<KitItem> statics;
  for (uint32_t block = 0; block < populated; ++block) {
    map.Bytes(mapBlock(block).data(), size_t(kMapBlockSize));
    std::vector<StaticEntry> entries = KitStatics(seed, facet, block);
    if (!entries.empty()) statics.push_back(KitItem{int32_t(block), 0, BuildStaticsBlock(entries)});
  }
  const uint64_t fullSize = uint64_t(row.width / 8) * uint64_t(blocksDown) * kMapBlockSize;
  KitFile mapFile{map.bytes(), kit->options.smallWorld ? uint64_t(map.size()) : fullSize, {}};
  std::string index, data;
  BuildIndexed(statics, int32_t(populated), &index, &data);
  KitFile indexFile{index, index.size(), {}};
  if (facet == 0 && !kit->options.smallWorld) {
    for (int32_t column = kKitEdgeFirstColumn; column < kKitEdgeFirstColumn + kKitEdgeColumns; ++column) {
      const uint32_t first = uint32_t(column * blocksDown);
      KitExtent mapPart{uint64_t(first) * kMapBlockSize, std::string()};
      ByteWriter records;
      for (uint32_t block = first; block < first + uint32_t(kKitEdgeRows); ++block) {
        mapPart.bytes += mapBlock(block);
        std::string bytes = BuildStaticsBlock(KitStatics(seed, facet, block));
        IndexRecord rec{bytes.empty() ? -1 : int32_t(data.size()), int32_t(bytes.size()), 0};
        rec.Write(records);
        if (!bytes.empty()) statics.push_back(KitItem{int32_t(block), 0, bytes});
        data += bytes;
      }
      mapFile.extents.push_back(mapPart);
      indexFile.extents.push_back(KitExtent{uint64_t(first) * IndexRecord::kSize, records.bytes()});
    }
    indexFile.size = uint64_t(row.width / 8) * uint64_t(blocksDown) * IndexRecord::kSize;
  }
  kit->files[kDataFiles[row.mapFile].name] = mapFile;
  kit->files[kDataFiles[row.staticsIndexFile].name] = indexFile;
  kit->files[kDataFiles[row.staticsFile].name] = WholeFile(data);
  kit->items[row.staticsFile] = statics;
  kit->populatedColumns[facet] = columns;
}

// The difference files and lists of a facet: a few populated blocks are sent
// to difference records holding other land and statics. They lie south of
// the designed area (block rows 16 and on), so that its land stays as
// designed whether or not the server announces the differences.
void AddFacetDiffs(KitInstallation* kit, Rng& rng, int32_t facet) {
  const FacetRow& row = kFacetTable[facet];
  const uint32_t blocksDown = uint32_t(row.height / 8);
  const uint32_t columns = uint32_t(kit->populatedColumns[facet]);
  auto pick = [&] { return rng.Below(columns) * blocksDown + kFirstDiffRow + rng.Below(blocksDown - kFirstDiffRow); };
  std::vector<uint32_t>& mapBlocks = kit->mapDiffBlocks[facet];
  std::vector<uint32_t>& staticBlocks = kit->staticDiffBlocks[facet];
  for (int i = 0; i < 3; ++i) {
    mapBlocks.push_back(pick());
    staticBlocks.push_back(pick());
  }
  ByteWriter mapDiff;
  for (size_t i = 0; i < mapBlocks.size(); ++i) {
    MapCell cells[64];
    for (int32_t c = 0; c < 64; ++c) cells[c] = MapCell{uint16_t(0x300 + i), int8_t(c % 5)};
    mapDiff.Bytes(BuildMapBlock(cells).data(), size_t(kMapBlockSize));
  }
  std::vector<KitItem> statics;
  for (size_t i = 0; i < staticBlocks.size(); ++i)
    statics.push_back(KitItem{int32_t(i), 0,
                              BuildStaticsBlock({StaticEntry{uint16_t(kKitDiffStatic + i), uint8_t(i), 3, 10, 0}})});
  std::string index, data;
  BuildIndexed(statics, int32_t(statics.size()), &index, &data);
  kit->files[kDataFiles[row.mapDiffFile].name] = WholeFile(mapDiff.bytes());
  kit->files[kDataFiles[row.staticsDiffIndexFile].name] = WholeFile(index);
  kit->files[kDataFiles[row.staticsDiffFile].name] = WholeFile(data);
  kit->items[row.staticsDiffFile] = statics;
  char name[32];
  snprintf(name, sizeof name, "mapdifl%d.mul", facet);
  std::string list = BuildDiffList(mapBlocks);
  kit->files[name] = WholeFile(list);
  snprintf(name, sizeof name, "stadifl%d.mul", facet);
  list = BuildDiffList(staticBlocks);
  kit->files[name] = WholeFile(list);
}

}  // namespace

uint32_t Rng::Next() {
  state_ += 0x9E3779B97F4A7C15ull;
  uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return uint32_t((z ^ (z >> 31)) >> 32);
}

uint32_t Rng::Below(uint32_t n) { return n ? Next() % n : 0; }

void BuildIndexed(const std::vector<KitItem>& items, int32_t recordCount, std::string* index, std::string* data,
                  const std::vector<KitAlias>& aliases) {
  std::vector<IndexRecord> records(size_t(recordCount > 0 ? recordCount : 0));
  ByteWriter d;
  for (const KitItem& item : items) {
    if (item.number < 0) continue;
    if (size_t(item.number) >= records.size()) records.resize(size_t(item.number) + 1);
    records[size_t(item.number)] = IndexRecord{int32_t(d.size()), int32_t(item.bytes.size()), item.extra};
    d.Bytes(item.bytes.data(), item.bytes.size());
  }
  for (const KitAlias& a : aliases) {
    if (a.number < 0 || a.of < 0 || size_t(a.of) >= records.size()) continue;
    if (size_t(a.number) >= records.size()) records.resize(size_t(a.number) + 1);
    records[size_t(a.number)] = records[size_t(a.of)];
  }
  ByteWriter w;
  for (const IndexRecord& r : records) r.Write(w);
  *index = w.bytes();
  *data = d.bytes();
}

std::string BuildVerdata(const std::vector<KitPatch>& patches) {
  ByteWriter w;
  w.U32LE(uint32_t(patches.size()));
  uint32_t offset = uint32_t(VerdataEntry::kCountSize + VerdataEntry::kSize * patches.size());
  for (const KitPatch& p : patches) {
    w.U32LE(uint32_t(p.fileId));
    w.U32LE(uint32_t(p.block));
    w.U32LE(p.bytes.empty() ? 0 : offset);
    w.U32LE(uint32_t(p.bytes.size()));
    w.U32LE(uint32_t(p.extra));
    offset += uint32_t(p.bytes.size());
  }
  for (const KitPatch& p : patches) w.Bytes(p.bytes.data(), p.bytes.size());
  return w.bytes();
}

std::string BuildAnimDataPatch(Rng& rng) {
  ByteWriter w;
  w.U32LE(rng.Next());   // group header, not read
  for (int e = 0; e < 8; ++e) {
    uint8_t count = uint8_t(1 + rng.Below(10));
    for (int f = 0; f < 64; ++f) w.U8(f < count ? uint8_t(f) : 0);
    w.U8(0);
    w.U8(count);
    w.U8(uint8_t(1 + rng.Below(4)));
    w.U8(uint8_t(rng.Below(3)));
  }
  return w.bytes();
}

std::string BuildHuePatch(Rng& rng, const std::string& namePrefix) {
  ByteWriter w;
  w.U32LE(rng.Next());   // group header, not read
  for (int h = 0; h < 8; ++h) {
    for (int c = 0; c < 32; ++c) w.U16LE(uint16_t(rng.Below(0x8000)));
    w.U16LE(0);
    w.U16LE(31);
    w.FixedString(namePrefix + std::to_string(h), 20);
  }
  return w.bytes();
}

std::string BuildFontPatch(Rng& rng, bool patterns) {
  ByteWriter w;
  for (int g = 0; g < 224; ++g) {
    uint8_t width = uint8_t(2 + rng.Below(6)), height = uint8_t(6 + rng.Below(6));
    w.U8(width);
    w.U8(height);
    w.U8(0);
    for (int p = 0; p < width * height; ++p) w.U16LE(rng.Below(2) ? 0x7FFF : 0);
  }
  // The random draws above are made either way, so that what the kit builds
  // after this keeps its values; real letters replace the noise when the
  // machine can rasterise them.
  std::string letters = patterns ? std::string() : BuildPatchFontGlyphs();
  if (!letters.empty()) return letters;
  return w.bytes();
}

std::string BuildDiffList(const std::vector<uint32_t>& blocks) {
  ByteWriter w;
  for (uint32_t b : blocks) w.U32LE(b);
  return w.bytes();
}

std::string BuildMapBlock(const MapCell (&cells)[64]) {
  ByteWriter w;
  w.U32LE(0);   // header, not read
  for (const MapCell& c : cells) {
    w.U16LE(c.land);
    w.U8(uint8_t(c.z));
  }
  return w.bytes();
}

std::string BuildStaticsBlock(const std::vector<StaticEntry>& entries) {
  ByteWriter w;
  for (const StaticEntry& e : entries) {
    w.U16LE(e.graphic);
    w.U8(e.x);
    w.U8(e.y);
    w.U8(uint8_t(e.z));
    w.U16LE(e.hue);
  }
  return w.bytes();
}

KitInstallation BuildInstallation(const KitOptions& options) {
  KitInstallation kit;
  kit.options = options;
  Rng rng(options.seed);
  const int32_t columns = options.smallWorld ? kSmallWorldColumns : kPopulatedColumns;

  AddFacetWorld(&kit, 0, columns);   // facets 0 and 1 share their map and statics
  kit.populatedColumns[1] = columns;
  AddFacetWorld(&kit, 2, columns);
  AddFacetWorld(&kit, 3, columns);
  for (int32_t f = 0; f < kFacetCount; ++f) AddFacetDiffs(&kit, rng, f);

  AddArt(&kit);
  AddAnim(&kit, kRowAnimIndex, kRowAnim, 48, 5);
  AddItems(&kit, kRowSoundIndex, kRowSound, BuildSoundItems(), kKitSoundCount);
  const std::vector<KitItem> textures = BuildTextureItems(options.seed);
  AddItems(&kit, kRowTextureIndex, kRowTextures, textures, textures.back().number + 1);
  const std::vector<KitItem> gumps = BuildGumpArtItems(options.seed, !options.testStyle);
  AddItems(&kit, kRowGumpIndex, kRowGumpArt, gumps, gumps.back().number + 1);
  AddItems(&kit, kRowMultiIndex, kRowMulti, BuildMultiItems(), kKitMultiCount);
  AddItems(&kit, kRowSkillsIndex, kRowSkills, BuildSkillItems(), kKitSkillCount);
  AddAnim(&kit, kRowAnim2Index, kRowAnim2, 16, 0);
  AddAnim(&kit, kRowAnim3Index, kRowAnim3, 16, 0);

  // The patch file: one replaced art item (another land diamond), one hidden
  // gump and one patch of each table kind.
  const KitItem& art = kit.items[kRowArt].at(1);
  kit.patches.push_back(KitPatch{kRowArt, art.number, 77, EncodeLandArt(KitLandPixels(options.seed + 1, art.number))});
  kit.patches.push_back(KitPatch{kRowGumpArt, kit.items[kRowGumpArt].at(0).number, 0, std::string()});
  kit.patches.push_back(KitPatch{kVerdataAnimData, 2, 0, BuildAnimDataPatch(rng)});
  kit.patches.push_back(KitPatch{kVerdataHues, 3, 0, BuildHuePatch(rng, "kit hue ")});
  kit.patches.push_back(KitPatch{kVerdataFonts, 1, 0, BuildFontPatch(rng, options.testStyle)});
  std::string verdata = BuildVerdata(kit.patches);
  kit.files["verdata.mul"] = WholeFile(verdata);
  std::string digests = BuildBlockDigestTable(kit.files.at(kDataFiles[kRowMap0].name));
  kit.files[kBlockDigestFileName] = WholeFile(digests);
  return kit;
}

bool WriteInstallation(const KitInstallation& kit, const std::string& folder, std::string* error) {
  if (!plat::MakeFolders(folder)) {
    if (error) *error = "cannot make the folder '" + folder + "'";
    return false;
  }
  for (const auto& [name, file] : kit.files) {
    std::string path = plat::JoinPath(folder, name);
    std::FILE* f = plat::OpenStream(path, "wb");
    bool ok = f != nullptr;
    if (ok && !file.bytes.empty()) ok = fwrite(file.bytes.data(), 1, file.bytes.size(), f) == file.bytes.size();
    for (const KitExtent& e : file.extents) {
      if (!ok || e.bytes.empty()) continue;
      ok = fseek(f, long(e.offset), SEEK_SET) == 0 && fwrite(e.bytes.data(), 1, e.bytes.size(), f) == e.bytes.size();
    }
    // A larger file ends in a hole: only its last byte is written.
    uint64_t written = file.bytes.size();
    for (const KitExtent& e : file.extents) written = std::max<uint64_t>(written, e.offset + e.bytes.size());
    if (ok && file.size > written) {
      ok = fseek(f, long(file.size - 1), SEEK_SET) == 0 && fputc(0, f) != EOF;
    }
    if (f && fclose(f) != 0) ok = false;
    if (!ok) {
      if (error) *error = "cannot write '" + path + "'";
      return false;
    }
  }
  return true;
}

}  // namespace datakit
