// Substitution tables: ten small text files that let the installed data
// stand in for art, sounds, gump art, animation actions, textures, bodies
// and corpse bodies the data files lack. Each maps an id to a list of
// alternative ids and a hue:
//
//   100 {200, 201} 33   # a comment
//
// They are read once at start-up (LoadDefTables) and never change after.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

struct DefEntry {
  std::vector<uint16_t> alternatives;
  int32_t hue = 0;
};

// One accepted line of a table file.
struct DefLine {
  uint16_t id = 0;   // read as a signed 16-bit number
  DefEntry entry;
};

class ArtTable {
 public:
  // Longest line the reader takes; the rest of a longer line is dropped.
  static constexpr size_t kMaxLineLength = 254;

  virtual ~ArtTable() = default;

  // Reads a file into the table: for each accepted line whose id has no
  // entry yet, insert (so the first line of an id wins). A missing file is
  // reported and leaves the table empty.
  virtual void InitTable(const std::string& path);
  // False for an id below 2048 that the body-conversion table redirects to
  // an enabled animation set (in every table); else whether the id has an
  // entry.
  virtual bool contains(uint16_t id) const;
  // Stores an entry, replacing one of the same id.
  virtual void insert(uint16_t id, const DefEntry& entry);

  // The alternative to use: the id itself when the table does not contain
  // it or its list is empty; else alternative Random() mod n after seeding
  // the program's random source with `seed` (every caller passes 0).
  uint16_t resolve(uint16_t id, uint32_t seed) const;
  // The entry of an id the table contains, else null.
  const DefEntry* find(uint16_t id) const;

  const std::string& fileName() const { return fileName_; }
  int lineCount() const { return lineCount_; }
  size_t size() const { return entries_.size(); }

  // Parses one line (without its line end). True for an accepted line.
  static bool ParseLine(const std::string& line, DefLine* out);

 protected:
  void ReadFile(const std::string& path);

  std::unordered_map<uint16_t, DefEntry> entries_;
  // The ids of entries_, asked first: the drawing asks a table for every
  // body, mount and worn item it draws, and most ids have no entry.
  std::bitset<65536> present_;
  std::string fileName_;
  int lineCount_ = 0;
};

// art.def: takes only ids whose art is missing from the art files, and
// after reading clears tile flag 0x40000 on item graphics whose substitute
// lacks it.
class ArtDefTable : public ArtTable {
 public:
  void InitTable(const std::string& path) override;
  void insert(uint16_t id, const DefEntry& entry) override;
};

// sound.def: takes only ids whose sound is missing (index record with
// offset -1, or 40 bytes or fewer).
class SoundDefTable : public ArtTable {
 public:
  void insert(uint16_t id, const DefEntry& entry) override;
};

// What the art and sound tables ask of the data files before they take a
// line. Unset, every art and sound counts as missing.
struct DefTableLookups {
  // GetArtCacheItem(id) is not null: the art files hold art id `id`.
  std::function<bool(uint16_t artId)> artExists;
  // The index record of a sound (row 7, CDHDCache::GetRecord): false when
  // there is none.
  std::function<bool(uint16_t soundId, int32_t* offset, int32_t* length)> soundIndexRecord;
};
void SetDefTableLookups(const DefTableLookups& lookups);

// The ten tables, in the order they are read.
enum DefTableId {
  kDefSound,     // sound.def: sound ids
  kDefGump,      // gump.def: gump art ids
  kDefAnim1,     // anim1.def: actions of bodies of animation type 2
  kDefAnim2,     // anim2.def: actions of types 3 and 4
  kDefAnim3,     // anim3.def: actions of type 0
  kDefAnim4,     // anim4.def: actions of type 1
  kDefArt,       // art.def: art ids (items as graphic + 0x4000)
  kDefTexture,   // texterr.def: texture ids
  kDefBody,      // body.def: body ids
  kDefCorpse,    // corpse.def: corpse body ids
  kDefTableCount
};

extern const char* const kDefTableFiles[kDefTableCount];

// Creates and reads the ten tables from the installation folder; stops
// creating at the first allocation that fails (those tables stay null).
void LoadDefTables();
void FreeDefTables();
// Null when not created; every user tests for null.
ArtTable* GetDefTable(DefTableId which);
// An item graphic through art.def (looked up as graphic + 0x4000): true,
// with the substitute graphic and the entry's hue, when the table holds it;
// false, outputs untouched, otherwise.
bool ResolveItemArt(uint16_t graphic, uint16_t* substitute, int32_t* hue);
