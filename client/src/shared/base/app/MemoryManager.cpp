#include "app/MemoryManager.h"

#include "app/KOReport.h"

LiveObjectHolder* g_LiveObjects = nullptr;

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
  if (!IsLivePointer(p)) return;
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
