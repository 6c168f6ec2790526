#include "data/DefTables.h"

#include "data/CDHDCache.h"
#include "src/ByteReader.h"

#include <cctype>
#include <cstdlib>
#include <memory>
#include <new>

#include "app/KOReport.h"
#include "data/BodyTypes.h"
#include "data/CDHDCache.h"
#include "data/DataChanges.h"
#include "data/GameFiles.h"
#include "platform/platform.h"
#include "src/ByteReader.h"
#include "world/TileData.h"

const char* const kDefTableFiles[kDefTableCount] = {
    "sound.def", "gump.def", "anim1.def", "anim2.def", "anim3.def",
    "anim4.def", "art.def", "texterr.def", "body.def", "corpse.def"};

namespace {

DefTableLookups g_lookups;
ArtTable* g_tables[kDefTableCount] = {};

// Art ids of items are their graphic plus this.
constexpr uint32_t kItemArtBase = 0x4000;
// A sound index record of this length or less holds no sound.
constexpr int32_t kMaxEmptySoundLength = 40;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }

// Reads a decimal number at p (a sign allowed when `sign`) and moves p past
// it; false when no digit is there. Very long numbers stop growing (the
// callers cut or clamp them to their field).
bool ReadNumber(const char*& p, bool sign, int64_t* out) {
  const char* q = p;
  bool negative = false;
  if (sign && (*q == '-' || *q == '+')) negative = *q++ == '-';
  if (!IsDigit(*q)) return false;
  int64_t v = 0;
  while (IsDigit(*q)) {
    if (v < int64_t(1) << 40) v = v * 10 + (*q - '0');
    ++q;
  }
  *out = negative ? -v : v;
  p = q;
  return true;
}

// Ids and alternatives are 16-bit fields: a longer number keeps its low
// 16 bits, as a 16-bit conversion of the runtime does.
uint16_t Low16(int64_t v) { return uint16_t(uint64_t(v) & 0xFFFF); }

int32_t ClampToInt32(int64_t v) { return int32_t(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v)); }

}  // namespace

// The grammar, one line at a time:
//   blanks, then "#..." or nothing: a comment;
//   a signed 16-bit id; anything up to "{";
//   "{}" or "{" n ("," n)* [","] "}" with unsigned alternatives;
//   anything up to a digit or "-", then the hue (signed);
//   then only blanks, or a "#" comment.
bool ArtTable::ParseLine(const std::string& line, DefLine* out) {
  const char* p = line.c_str();
  while (IsSpace(*p)) ++p;
  if (*p == 0 || *p == '#') return false;

  int64_t id = 0;
  if (!ReadNumber(p, true, &id)) return false;
  DefLine result;
  result.id = Low16(id);

  while (*p && *p != '{') ++p;
  if (*p != '{') return false;
  ++p;
  if (*p == '}') {
    ++p;
  } else {
    for (;;) {
      while (*p && !IsDigit(*p)) ++p;
      int64_t alt = 0;
      if (!ReadNumber(p, false, &alt)) return false;
      result.entry.alternatives.push_back(Low16(alt));
      while (*p && *p != ',' && *p != '}' && !IsDigit(*p)) ++p;
      if (*p == ',') {
        ++p;
        if (*p == '}') {
          ++p;
          break;
        }
        continue;
      }
      if (*p == '}') {
        ++p;
        break;
      }
      return false;
    }
  }

  while (*p && !IsDigit(*p) && *p != '-') ++p;
  int64_t hue = 0;
  if (!ReadNumber(p, true, &hue)) return false;
  result.entry.hue = ClampToInt32(hue);

  while (IsSpace(*p)) ++p;
  if (*p != 0 && *p != '#') return false;
  *out = std::move(result);
  return true;
}

void ArtTable::ReadFile(const std::string& path) {
  fileName_ = path;
  std::vector<uint8_t> bytes;
  if (!gamefiles::ReadFile(path, &bytes)) {
    KOReport::error("ArtTable::InitTable: File not found: %s", path.c_str());
    return;
  }
  for (const std::string& text : gamefiles::SplitLines(bytes, kMaxLineLength)) {
    DefLine line;
    if (!ParseLine(text, &line)) continue;
    ++lineCount_;
    // The first accepted line of an id wins. The map is asked directly: the
    // body-conversion refusal of contains() depends on what the server
    // enables later and must not let a later line replace an earlier one.
    if (!present_.test(line.id)) insert(line.id, line.entry);
  }
}

void ArtTable::InitTable(const std::string& path) { ReadFile(path); }

bool ArtTable::contains(uint16_t id) const {
  if (!present_.test(id)) return false;
  // A body read from another animation set brings its own animations, so no
  // table substitutes for it; the rule holds for every table's ids.
  return !IsBodyRedirected(id);
}

void ArtTable::insert(uint16_t id, const DefEntry& entry) {
  entries_[id] = entry;
  present_.set(id);
}

uint16_t ArtTable::resolve(uint16_t id, uint32_t seed) const {
  const DefEntry* e = find(id);
  if (!e || e->alternatives.empty()) return id;
  plat::SeedRandom(seed);
  return e->alternatives[size_t(plat::Random()) % e->alternatives.size()];
}

const DefEntry* ArtTable::find(uint16_t id) const {
  if (!contains(id)) return nullptr;
  auto it = entries_.find(id);
  return it == entries_.end() ? nullptr : &it->second;
}

void ArtDefTable::InitTable(const std::string& path) {
  ReadFile(path);
  // An item drawn through a substitute keeps the partial-hue bit only when
  // the substitute has it too. An item of no line resolves to itself and
  // keeps its bit, so only the items of lines are looked at, in ascending
  // order as before: the tile data is decoded only where it is asked.
  for (uint32_t i = 0; i < uint32_t(kTileRecordCount); ++i) {
    if (!present_.test(i + kItemArtBase)) continue;
    ItemTileData* t = MutableItemTileData(i);
    if (!t || !(t->flags & kTileFlagPartialHue)) continue;
    uint32_t r = resolve(uint16_t(i + kItemArtBase), 0);
    // A substitute outside the item art has no tile data, so no such bit.
    bool keeps = r >= kItemArtBase && (GetItemTileFlags(r - kItemArtBase) & kTileFlagPartialHue);
    if (!keeps) t->flags &= ~uint32_t(kTileFlagPartialHue);
  }
}

void ArtDefTable::insert(uint16_t id, const DefEntry& entry) {
  if (g_lookups.artExists && g_lookups.artExists(id)) return;
  ArtTable::insert(id, entry);
}

// The sound's index record in the data-file table, unless a lookup of the
// caller's replaces it.
static bool SoundIndexRecord(uint16_t id, int32_t* offset, int32_t* length) {
  if (g_lookups.soundIndexRecord) return g_lookups.soundIndexRecord(id, offset, length);
  const uint8_t* rec = CDHDCache::GetRecord(kRowSoundIndex, id);
  if (!rec) return false;
  ByteReader r(rec, IndexRecord::kSize);
  IndexRecord record = IndexRecord::Read(r);
  *offset = record.offset;
  *length = record.length;
  return r.ok();
}

void SoundDefTable::insert(uint16_t id, const DefEntry& entry) {
  int32_t offset = -1, length = 0;
  if (SoundIndexRecord(id, &offset, &length) && offset != -1 && length > kMaxEmptySoundLength) return;
  ArtTable::insert(id, entry);
}

void SetDefTableLookups(const DefTableLookups& lookups) { g_lookups = lookups; }

void LoadDefTables() {
  FreeDefTables();
  for (int i = 0; i < kDefTableCount; ++i) {
    ArtTable* t = nullptr;
    if (i == kDefSound)
      t = new (std::nothrow) SoundDefTable;
    else if (i == kDefArt)
      t = new (std::nothrow) ArtDefTable;
    else
      t = new (std::nothrow) ArtTable;
    if (!t) return;
    g_tables[i] = t;
    t->InitTable(gamefiles::InstallPath(kDefTableFiles[i]));
  }
  // What the substitutions answer changed with the tables.
  DataChanges::Note();
}

void FreeDefTables() {
  for (ArtTable*& t : g_tables) {
    delete t;
    t = nullptr;
  }
  DataChanges::Note();
}

ArtTable* GetDefTable(DefTableId which) {
  if (which < 0 || which >= kDefTableCount) return nullptr;
  return g_tables[which];
}

bool ResolveItemArt(uint16_t graphic, uint16_t* substitute, int32_t* hue) {
  constexpr uint16_t kItemArtBase = 0x4000;
  const ArtTable* table = GetDefTable(kDefArt);
  const uint16_t key = uint16_t(graphic + kItemArtBase);
  if (!table || !table->contains(key)) return false;
  *substitute = uint16_t(table->resolve(key, 0) - kItemArtBase);
  if (const DefEntry* entry = table->find(key)) *hue = entry->hue;
  return true;
}
