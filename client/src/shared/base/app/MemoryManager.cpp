#include "app/MemoryManager.h"
#include "app/TokenRuns.h"

#include "app/KOReport.h"

#include <unordered_map>
#include <vector>

LiveObjectHolder* g_LiveObjects = nullptr;

namespace {

// An open-addressed table from address to generation, probed linearly and
// kept at most half full; a removal shifts the entries of its run back, so
// no tombstones pile up under the constant making and freeing of world
// objects. It is made on first use and never freed: objects with static
// storage may still be taken out while the program exits.
class LiveTable {
 public:
  uint64_t Add(const void* object) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    const uint64_t generation = ++lastGeneration_;
    size_t i = Home(object);
    while (slots_[i].object != nullptr && slots_[i].object != object) i = (i + 1) & mask_;
    if (slots_[i].object == nullptr) ++count_;
    slots_[i] = Slot{object, generation};
    return generation;
  }

  void Remove(const void* object) {
    if (slots_.empty() || object == nullptr) return;
    size_t i = Home(object);
    while (slots_[i].object != object) {
      if (slots_[i].object == nullptr) return;
      i = (i + 1) & mask_;
    }
    // Backward shift: every later entry of the run whose home does not lie
    // cyclically in (i, j] moves into the hole.
    size_t hole = i;
    for (size_t j = (i + 1) & mask_; slots_[j].object != nullptr; j = (j + 1) & mask_) {
      const size_t home = Home(slots_[j].object);
      const bool homeBetween = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
      if (homeBetween) continue;
      slots_[hole] = slots_[j];
      hole = j;
    }
    slots_[hole] = Slot{};
    --count_;
  }

  uint64_t GenerationOf(const void* object) const {
    if (slots_.empty() || object == nullptr) return 0;
    for (size_t i = Home(object);; i = (i + 1) & mask_) {
      if (slots_[i].object == object) return slots_[i].generation;
      if (slots_[i].object == nullptr) return 0;
    }
  }

  size_t Count() const { return count_; }

 private:
  struct Slot {
    const void* object = nullptr;
    uint64_t generation = 0;
  };

  size_t Home(const void* object) const {
    // Objects are at least 8-byte aligned; Fibonacci hashing spreads the rest.
    const uint64_t key = uint64_t(reinterpret_cast<uintptr_t>(object)) >> 3;
    return size_t((key * 0x9E3779B97F4A7C15ull) >> shift_);
  }

  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    const size_t size = old.empty() ? 1024 : old.size() * 2;
    slots_.assign(size, Slot{});
    mask_ = size - 1;
    shift_ = 64;
    for (size_t s = size; s > 1; s >>= 1) --shift_;
    for (const Slot& slot : old) {
      if (slot.object == nullptr) continue;
      size_t i = Home(slot.object);
      while (slots_[i].object != nullptr) i = (i + 1) & mask_;
      slots_[i] = slot;
    }
  }

  std::vector<Slot> slots_;
  size_t mask_ = 0;
  int shift_ = 64;
  size_t count_ = 0;
  uint64_t lastGeneration_ = 0;
};

LiveTable& Table() {
  static LiveTable* table = new LiveTable;
  return *table;
}

// Tokens beside the table, for the few objects the automation library is
// told of: each names an address with the generation it had, so a token of a
// gone object names nothing even if its drop were missed.
class TokenTable {
 public:
  uint32_t TokenOf(const void* object, uint8_t kind, uint32_t size) {
    const uint64_t generation = Table().GenerationOf(object);
    if (generation == 0) return 0;
    if (auto it = byObject_.find(object); it != byObject_.end()) {
      const Entry& entry = byToken_.at(it->second);
      if (entry.generation == generation) return it->second;
      Drop(object);
    }
    // Counting on rather than taking the lowest free value keeps a dropped
    // token from naming a new object until the counter has gone all round.
    uint32_t token = next_;
    while (token == 0 || byToken_.count(token) != 0) ++token;
    next_ = token + 1;
    byToken_[token] = Entry{object, generation, kind, size};
    byObject_[object] = token;
    return token;
  }

  std::optional<LiveObjects::TokenTarget> FromToken(uint32_t token) const {
    auto it = byToken_.find(token);
    if (it == byToken_.end() || Table().GenerationOf(it->second.object) != it->second.generation)
      return std::nullopt;
    return LiveObjects::TokenTarget{it->second.object, it->second.kind, it->second.size};
  }

  uint32_t ExistingToken(const void* object) const {
    auto it = byObject_.find(object);
    if (it == byObject_.end()) return 0;
    return FromToken(it->second) ? it->second : 0;
  }

  void Drop(const void* object) {
    if (byObject_.empty()) return;
    auto it = byObject_.find(object);
    if (it == byObject_.end()) return;
    byToken_.erase(it->second);
    byObject_.erase(it);
  }

  uint32_t TokenRun(std::span<const void* const> objects, uint8_t kind, uint32_t step, uint32_t size) {
    if (objects.empty()) return 0;
    bool held = true;
    const uint32_t first = ExistingToken(objects[0]);
    for (size_t i = 0; i < objects.size(); ++i) {
      if (Table().GenerationOf(objects[i]) == 0) return 0;
      held = held && first != 0 && ExistingToken(objects[i]) == first + uint32_t(i) * step;
    }
    if (held) return first;
    for (const void* object : objects) Drop(object);
    uint32_t base = next_;
    while (!RunFree(base, objects.size(), step)) ++base;
    for (size_t i = 0; i < objects.size(); ++i) {
      const uint32_t token = base + uint32_t(i) * step;
      byToken_[token] = Entry{objects[i], Table().GenerationOf(objects[i]), kind, size};
      byObject_[objects[i]] = token;
    }
    next_ = base + 1;
    return base;
  }

  void SetNext(uint32_t token) { next_ = token; }

 private:
  struct Entry {
    const void* object = nullptr;
    uint64_t generation = 0;
    uint8_t kind = 0;
    uint32_t size = 0;
  };
  bool RunFree(uint32_t base, size_t count, uint32_t step) const {
    for (size_t i = 0; i < count; ++i) {
      const uint32_t token = base + uint32_t(i) * step;
      if (token == 0 || byToken_.count(token) != 0) return false;
    }
    return true;
  }

  std::unordered_map<uint32_t, Entry> byToken_;
  std::unordered_map<const void*, uint32_t> byObject_;
  uint32_t next_ = 1;
};

TokenTable& Tokens() {
  static TokenTable* tokens = new TokenTable;
  return *tokens;
}

}  // namespace

uint64_t LiveObjects::Add(const void* object) {
  Tokens().Drop(object);
  return Table().Add(object);
}
void LiveObjects::Remove(const void* object) {
  Tokens().Drop(object);
  Table().Remove(object);
}
uint32_t LiveObjects::TokenOf(const void* object, uint8_t kind, uint32_t size) {
  return Tokens().TokenOf(object, kind, size);
}
std::optional<LiveObjects::TokenTarget> LiveObjects::FromToken(uint32_t token) { return Tokens().FromToken(token); }
uint32_t LiveObjects::ExistingToken(const void* object) { return Tokens().ExistingToken(object); }
uint32_t LiveObjects::TokenRun(std::span<const void* const> objects, uint8_t kind, uint32_t step, uint32_t size) {
  return Tokens().TokenRun(objects, kind, step, size);
}
void LiveObjects::SetNextToken(uint32_t token) { Tokens().SetNext(token); }
uint64_t LiveObjects::GenerationOf(const void* object) { return Table().GenerationOf(object); }
size_t LiveObjects::Count() { return Table().Count(); }

namespace {
bool g_started = false;
}

void MemoryManager::start() {
  KOReport::print("MemoryManager::start\n");
  if (!g_started) {
    g_started = true;
    KOReport::print("MemoryManager::started\n");
  }
}

void MemoryManager::shutdown() {
  KOReport::print("MemoryManager::shutdown: stopping...\n");
  if (!g_started) return;
  KOReport::print("MemoryManager::report:\n");
  KOReport::print(" MemoryManager__OVERLOAD_GLOBAL_NEW_AND_DELETE not defined. nothing to report.\n");
  g_started = false;
  KOReport::print("MemoryManager::stopped.\n");
}

bool MemoryManager::started() { return g_started; }

void* MemoryManager::GetMem(int size) {
  if (size <= 0) KOReport::error("MemoryManager::GetMem: size <= 0\n");
  // A negative size is not handed to the heap as a huge number: it asks for
  // nothing, as a size of 0 does.
  void* m = malloc(size > 0 ? size_t(size) : 0);
  if (m == nullptr && size > 0) KOReport::fatal("MemoryManager::GetMem: m == 0\n");
  return m;
}

void MemoryManager::FreeMem(void* p) {
  if (p == nullptr || reinterpret_cast<uintptr_t>(p) == kFreedPointer) return;
  free(p);
}

bool MemoryManager::validateRawPointer(const void* p, uint32_t checkWord, const char* file, int line) {
  if (p == nullptr) {
    KOReport::warning("MemoryManager::validateRawPointer: p == 0, from file '%s', line '%d'\n", file, line);
    return false;
  }
  if (reinterpret_cast<uintptr_t>(p) == kFreedPointer) {
    KOReport::warning("MemoryManager::validateRawPointer: p == 0xdddddddd, from file '%s', line '%d'\n",
                      file, line);
    return false;
  }
  if (checkWord != VALID_OBJECT_BIT_PATTERN) {
    KOReport::warning(
        "MemoryManager::validateRawPointer: validation_code != MemoryManager::VALID_OBJECT_BIT_PATTERN, "
        "from file '%s', line '%d'\n",
        file, line);
    return false;
  }
  return true;
}

void FreeNodeList(LiveObjectHolder* holder) {
  if (!holder) return;
  LiveObjectNode* n = holder->head;
  while (n) {
    LiveObjectNode* next = n->next;
    delete n;
    n = next;
  }
  holder->head = nullptr;
}
