#include "app/MemoryManager.h"

#include "app/KOReport.h"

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

}  // namespace

uint64_t LiveObjects::Add(const void* object) { return Table().Add(object); }
void LiveObjects::Remove(const void* object) { Table().Remove(object); }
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
