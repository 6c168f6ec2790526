// fuzz_seeds KIT OUT: cuts a data kit installation into the first corpora of
// the fuzz targets, OUT/<target>/<file>. Whole files go to the readers of
// whole files; the items of the index and data pairs go one by one to the
// decoders of single items, each behind the steering bytes its target
// takes first. Hand-written seeds live in fuzz/seeds/<target>/.
#include <cstdio>
#include <string>
#include <vector>

#include "data/CDHDCache.h"
#include "platform/platform.h"
#include "src/ByteReader.h"

namespace {

std::string g_kit, g_out;
int g_written = 0;

std::vector<uint8_t> Read(const std::string& name) {
  std::vector<uint8_t> bytes;
  plat::ReadWholeFile(g_kit + "/" + name, &bytes);
  return bytes;
}

void Put(const std::string& target, const std::string& name, const std::vector<uint8_t>& prefix,
         const uint8_t* data, size_t size) {
  const std::string folder = g_out + "/" + target;
  plat::MakeFolders(folder);
  std::vector<uint8_t> bytes = prefix;
  bytes.insert(bytes.end(), data, data + size);
  plat::WriteWholeFile(folder + "/" + name, bytes.data(), bytes.size());
  ++g_written;
}

// Seeds are cut to this size: a fuzzer works on small inputs many times
// faster, and the readers meet a short file as often as a whole one.
constexpr size_t kMaxSeed = 64 * 1024;

// A whole file of the kit (its first kMaxSeed bytes), behind an optional
// prefix.
void File(const std::string& target, const std::string& name, const std::vector<uint8_t>& prefix = {}) {
  std::vector<uint8_t> bytes = Read(name);
  if (bytes.empty()) return;
  if (bytes.size() > kMaxSeed) bytes.resize(kMaxSeed);
  std::string flat = name;
  for (char& c : flat)
    if (c == '/') c = '_';
  Put(target, flat, prefix, bytes.data(), bytes.size());
}

std::vector<uint8_t> U32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

// Up to `limit` items of an index and data pair from item `first` on; the
// prefix is built from the item's number and its index record's extra.
template <class Prefix>
void Items(const std::string& target, const char* index, const char* data, int32_t first, int limit, Prefix prefix) {
  const std::vector<uint8_t> idx = Read(index), bytes = Read(data);
  int taken = 0;
  for (size_t at = size_t(first) * IndexRecord::kSize; at + IndexRecord::kSize <= idx.size() && taken < limit;
       at += IndexRecord::kSize) {
    ByteReader r(idx.data() + at, IndexRecord::kSize);
    const IndexRecord rec = IndexRecord::Read(r);
    if (rec.offset < 0 || rec.length <= 0 || size_t(rec.offset) + size_t(rec.length) > bytes.size()) continue;
    const int32_t number = int32_t(at / IndexRecord::kSize);
    Put(target, std::string(data) + "-" + std::to_string(number), prefix(number, rec.extra),
        bytes.data() + rec.offset, size_t(rec.length));
    ++taken;
  }
}

// A Unicode font cut to the glyphs of its first 256 units: their offsets,
// then the glyphs moved to follow them.
void UnicodeFont(const char* name) {
  const std::vector<uint8_t> bytes = Read(name);
  constexpr uint32_t kUnits = 256, kTable = 4 * kUnits;
  if (bytes.size() < kTable) return;
  ByteWriter table, glyphs;
  for (uint32_t unit = 0; unit < kUnits; ++unit) {
    ByteReader r(bytes.data() + 4 * unit, 4);
    const uint32_t offset = r.ReadU32LE();
    if (offset == 0 || offset + 4 > bytes.size()) {
      table.U32LE(0);
      continue;
    }
    const uint8_t* glyph = bytes.data() + offset;
    const size_t rows = size_t(int8_t(glyph[3]) > 0 ? glyph[3] : 0);
    const size_t width = size_t(int8_t(glyph[2]) > 0 ? glyph[2] : 0);
    const size_t length = 4 + rows * ((width + 7) / 8);
    if (offset + length > bytes.size()) {
      table.U32LE(0);
      continue;
    }
    table.U32LE(uint32_t(kTable + glyphs.size()));
    glyphs.Bytes(glyph, length);
  }
  const std::string file = table.bytes() + glyphs.bytes();
  Put("unifont", name, {}, reinterpret_cast<const uint8_t*>(file.data()), file.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: fuzz_seeds KIT OUT\n");
    return 2;
  }
  g_kit = argv[1];
  g_out = argv[2];

  File("hues", "hues.mul");
  File("animdata", "animdata.mul");
  File("bodyconv", "bodyconv.def");
  for (const char* def : {"sound.def", "gump.def", "anim1.def", "anim2.def", "anim3.def", "anim4.def", "art.def",
                          "texterr.def", "body.def", "corpse.def"}) {
    const std::string name = def;
    File("deftable", def, {uint8_t(name == "art.def" ? 1 : name == "sound.def" ? 2 : 0)});
  }
  File("regions", "regions.mul");
  File("tiledata", "tiledata.mul");
  File("fonts", "fonts.mul");
  UnicodeFont("unifont.mul");
  UnicodeFont("unifont1.mul");
  File("namerule", "namerule.dat");
  File("spelldata", "spells.dat");
  File("kocfg", "ko.cfg");
  File("kocfg", "login.cfg");
  File("macros", "macros.txt");
  File("macros", "keynames.txt");
  {
    const char* const houseFiles[] = {"walls.txt", "floors.txt", "doors.txt", "stairs.txt",
                                      "misc.txt",  "teleprts.txt", "suppinfo.txt"};
    for (uint8_t i = 0; i < 7; ++i) File("houseparts", houseFiles[i], {i});
  }
  File("verdata", "verdata.mul");
  File("tables", "palette.mul", {0});
  File("tables", "animinfo.mul", {1});
  File("tables", "mapdifl0.mul", {2});
  File("tables", "stadifl0.mul", {3});
  File("cliloc", "cliloc.enu");
  File("cliloc", "cliloc.deu");
  File("langcodes", "language/langcode.iff");
  File("iff", "language/langcode.iff");
  for (const char* section : {"intro", "chat", "optnkovl", "tooltips", "gt_2310", "gt_1010"}) {
    for (const char* code : {"enu", "deu"}) {
      const std::string name = std::string("language/") + section + "." + code;
      File("langsection", name);
      File("iff", name);
    }
  }

  // Items of the numbered data files.
  Items("skipdraw", "artidx.mul", "art.mul", 0x4000, 40,
        [](int32_t number, int32_t) { return std::vector<uint8_t>{64, 64, uint8_t(number)}; });
  Items("animgroup", "anim.idx", "anim.mul", 0, 30,
        [](int32_t, int32_t) { return std::vector<uint8_t>{60, 80, 0, 0}; });
  Items("soundrecord", "soundidx.mul", "sound.mul", 0, 8,
        [](int32_t n, int32_t) { return std::vector<uint8_t>{uint8_t(n)}; });
  Items("gumpart", "gumpidx.mul", "gumpart.mul", 0, 40, [](int32_t, int32_t extra) { return U32(uint32_t(extra)); });
  Items("landart", "artidx.mul", "art.mul", 0, 20, [](int32_t, int32_t extra) {
    std::vector<uint8_t> p{0};
    for (uint8_t b : U32(uint32_t(extra))) p.push_back(b);
    return p;
  });
  Items("landart", "texidx.mul", "texmaps.mul", 0, 20, [](int32_t, int32_t extra) {
    std::vector<uint8_t> p{1};
    for (uint8_t b : U32(uint32_t(extra))) p.push_back(b);
    return p;
  });
  {
    // A few map blocks of 196 bytes, and statics blocks.
    const std::vector<uint8_t> map = Read("map0.mul");
    for (size_t block : {0, 1, 2, 514, 1027})
      if ((block + 1) * 196 <= map.size()) Put("mapblock", "map0-" + std::to_string(block), {0}, map.data() + block * 196, 196);
    Items("mapblock", "staidx0.mul", "statics0.mul", 0, 10, [](int32_t, int32_t) { return std::vector<uint8_t>{1}; });
  }
  {
    // The two light files as one input: the index's length, the index, the
    // shapes.
    const std::vector<uint8_t> index = Read("lightidx.mul"), shapes = Read("light.mul");
    if (!index.empty() && index.size() <= 0xFFFF && index.size() + shapes.size() <= kMaxSeed) {
      std::vector<uint8_t> both = index;
      both.insert(both.end(), shapes.begin(), shapes.end());
      Put("lights", "lightidx-light", {uint8_t(index.size()), uint8_t(index.size() >> 8)}, both.data(), both.size());
    }
  }
  printf("fuzz_seeds: %d seeds written into '%s'\n", g_written, g_out.c_str());
  return 0;
}
