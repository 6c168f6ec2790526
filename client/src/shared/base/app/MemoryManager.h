// A thin, defensive layer over the heap. Objects of the checked families
// (every draw item and so every world object, every gump) carry a check word
// equal to VALID_OBJECT_BIT_PATTERN as their first data field; a pointer
// equal to the freed-memory fill is taken for a freed object. The checks
// report and carry on instead of stopping.
//
// On this platform the heap never fills freed blocks with 0xDDDDDDDD or
// 0xFEEEFEEE, so these tests are kept only as cheap comparisons; use after
// free is caught by the sanitizers of the test build instead.
#pragma once

#include <cstdint>

class MemoryManager {
 public:
  static constexpr uint32_t VALID_OBJECT_BIT_PATTERN = 0xFEEDBEEF;

  static void start();
  static void shutdown();
  static bool started();

  // A size of 0 or less is reported and still passed to the heap; a failed
  // allocation is fatal.
  static void* GetMem(int size);
  // Ignores null and the freed-pointer value.
  static void FreeMem(void* p);

  // Tests, in order: null, the freed-pointer value, the check word.
  static bool validateRawPointer(const void* p, uint32_t checkWord, const char* file, int line);
};

// The heap's fills of freed memory (the link fill and the block fill).
constexpr uintptr_t kFreedPointer = 0xDDDDDDDD;
constexpr uintptr_t kFreedBlockFill = 0xFEEEFEEE;

// Not null and not the freed-pointer value.
inline bool IsLivePointer(const void* p) {
  return p != nullptr && reinterpret_cast<uintptr_t>(p) != kFreedPointer;
}

// Validates an object that carries the check word as `checkWord`.
#define VALIDATE_OBJECT(p) \
  MemoryManager::validateRawPointer((p), IsLivePointer(p) ? (p)->checkWord : 0u, __FILE__, __LINE__)

// The live-object registry: a holder of a singly linked list of nodes,
// created at start-up and freed at exit.
struct LiveObjectNode {
  LiveObjectNode* next = nullptr;
  const void* object = nullptr;
};

struct LiveObjectHolder {
  LiveObjectNode* head = nullptr;
};

// Deletes every node of the holder's list and empties it.
void FreeNodeList(LiveObjectHolder* holder);

// The program's registry; null before start-up and after exit.
extern LiveObjectHolder* g_LiveObjects;
