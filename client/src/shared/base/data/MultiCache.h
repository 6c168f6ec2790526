// The multi cache: house designs by house serial, kept between runs in
// "Multicache.dat" so that a house whose design has not changed is built
// without asking the server again.
//
// An entry is found only while its house stands where it stood when the
// design was stored. The list is ordered most recently used first and holds
// at most `HouseCacheSize` entries; each find counts a use (up to 50) and
// each save ages every entry by one, so designs not seen for many sessions
// become the eviction candidates. The most recent tenth of the list (at
// least one entry) is never evicted to make room.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "world/MultiComponents.h"

struct MultiCacheEntry {
  int32_t useCount = 1;
  int32_t serial = 0;
  // The design revision the server gave, changed by local edits.
  int32_t revision = 0;
  // The house's position when the design was stored.
  int16_t x = 0, y = 0, z = 0;
  std::vector<MultiDesignComponent> components;   // offsets from the base point
};

class MultiCache {
 public:
  static constexpr int32_t kMaxUseCount = 50;
  static constexpr int32_t kFileVersion = 5;
  static constexpr const char* kFileName = "Multicache.dat";
  // The longest line the reader takes.
  static constexpr int kMaxLineLength = 254;

  // The entry of the house at its current position (a use counted, moved
  // to the front), or null.
  static MultiCacheEntry* find(uint32_t serial);
  // At the front, then trimmed.
  static void insert(std::unique_ptr<MultiCacheEntry> entry);
  // The entry of the house at its current position; -1 makes room instead
  // (see the file's note).
  static void evict(int32_t serial);
  // Evicts until the list fits `HouseCacheSize`.
  static void trim();
  static void trimTo(int32_t size);
  // Rebuilds the house's components from its entry.
  static void apply(uint32_t serial);
  // Local design edits: the revision moves on with each. Removing a
  // component the entry does not hold changes nothing and answers false.
  static bool addComponent(uint32_t serial, const MultiDesignComponent& component);
  static bool removeComponent(uint32_t serial, const MultiDesignComponent& component);

  // "Multicache.dat" in the character's desktop folder, else by plain name
  // on the search paths. Loading empties the cache first; saving ages it.
  static void load();
  static void save();

  // The entries, front first; emptied by clear.
  static const std::vector<std::unique_ptr<MultiCacheEntry>>& entries();
  static void clear();
  // Reads the file's text into the cache as load does (after emptying it).
  static void loadText(const char* text, size_t size);
};

// The server's house-revision notice (general information 0xBF, sub-command
// 0x1D: uint32 serial, uint32 revision): a cached design of that revision is
// applied; otherwise a stale entry goes and the full design is requested
// (0xBF sub-command 0x1E). The house designer hears of it either way.
void HandleHouseRevision(uint32_t serial, int32_t revision);
// The same from the sub-command's bytes (after the sub-command); false when
// they are too short.
bool HandleHouseRevisionPacket(const uint8_t* data, size_t size);
// A decoded house design (the server's 0xD8, house/HouseDesignPacket.h):
// stored for the house at its position in place of an older one, and
// applied.
void StoreHouseDesign(uint32_t serial, int32_t revision, std::vector<MultiDesignComponent> components);
