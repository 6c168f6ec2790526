// A thin, defensive layer over the heap, and the live-object registry.
//
// Objects of the checked families (every draw item and so every world
// object, every gump) carry a check word equal to VALID_OBJECT_BIT_PATTERN as
// their first data field, and are entered in the live-object registry
// (`LiveObjects`) as they are built. They leave it as their teardown begins
// (a `delete`, or a pool's release, takes them out before any destructor
// runs), so that whatever a dying object walks to on its way out (its
// windows, its container, its trade) already sees it gone. Code inside an
// object's own teardown may still compare with `this` and reach what the
// object holds; nobody may take a new reference to it.
//
// One rule for every reference kept past the call that got it (a member, a
// static, a list entry) to an object it does not own: it is a `LiveRef` (or
// the object's serial, looked up when used), never a bare pointer. An
// address-only test (`IsLivePointer`, `IsLiveGump`) answers for a pointer
// just received in the same call; for a stored one it is no answer, since a
// new object built at a freed address, even of another class, passes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>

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

// The heap's fills of freed memory (the link fill and the block fill): a
// pointer holding one is never followed.
constexpr uintptr_t kFreedPointer = 0xDDDDDDDD;
constexpr uintptr_t kFreedBlockFill = 0xFEEEFEEE;

// The registry of live checked objects. Main thread only.
namespace LiveObjects {
// Enters an object under construction; returns its generation (never 0).
uint64_t Add(const void* object);
// Takes an object out as its destructor runs; an unknown pointer is ignored.
void Remove(const void* object);
// The generation of the live object at `object`, 0 when none lives there.
uint64_t GenerationOf(const void* object);
// How many objects live now.
size_t Count();

// A 32-bit name for a live object, for the automation library, which cannot
// hold a 64-bit address: never 0, given once per object (with the object's
// kind and, for a block, its byte size) and dropped with the object, and not
// given again until the counter has gone round all 2^32 values. 0 for an
// object not in the registry.
uint32_t TokenOf(const void* object, uint8_t kind, uint32_t size = 0);
struct TokenTarget {
  const void* object = nullptr;
  uint8_t kind = 0;
  uint32_t size = 0;
};
// What a token names while that very object lives; nothing for 0, a dropped
// token or one never given.
std::optional<TokenTarget> FromToken(uint32_t token);
// The token an object has now (0 when none was given or it is gone).
uint32_t ExistingToken(const void* object);
// Places the counter, so that a test can watch it wrap.
void SetNextToken(uint32_t token);
}  // namespace LiveObjects

// True while a checked object lives at `p` (false for null, the freed
// values and any address whose object is gone).
inline bool IsLivePointer(const void* p) { return LiveObjects::GenerationOf(p) != 0; }

// Whether the teardown of a checked object has begun. Only for an object
// named by a link its owner keeps exact (cleared before the object's memory
// goes), so known to be whole: it is no test of a pointer that may dangle.
inline bool TeardownBegun(const void* object) { return !IsLivePointer(object); }

// A non-owning reference to a checked object that may go before its holder:
// `get` is the object while the very object it was set to lives, else null
// (also once its teardown has begun, and when a new object has since been
// built at the same address). Each use looks it up afresh. It never turns
// into a bare pointer on its own: `get()` says where a pointer is taken, so
// that none is kept by accident.
template <class T>
class LiveRef {
 public:
  LiveRef() = default;
  LiveRef(std::nullptr_t) {}   // NOLINT
  LiveRef(T* object) : object_(object), generation_(LiveObjects::GenerationOf(object)) {}   // NOLINT
  // A reference to a derived class is one to its base, generation and all.
  template <class U>
    requires std::is_convertible_v<U*, T*>
  LiveRef(const LiveRef<U>& other) : object_(other.get()), generation_(object_ ? other.generation() : 0) {}   // NOLINT
  LiveRef& operator=(T* object) {
    object_ = object;
    generation_ = LiveObjects::GenerationOf(object);
    return *this;
  }
  LiveRef& operator=(std::nullptr_t) {
    reset();
    return *this;
  }
  T* get() const {
    return generation_ != 0 && LiveObjects::GenerationOf(object_) == generation_ ? object_ : nullptr;
  }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  // Compared by the object it leads to now.
  friend bool operator==(const LiveRef& ref, const T* object) { return ref.get() == object; }
  friend bool operator==(const LiveRef& a, const LiveRef& b) { return a.get() == b.get(); }
  // The address it was set to, live or not: for comparisons, never to follow.
  const void* raw() const { return object_; }
  uint64_t generation() const { return generation_; }
  void reset() {
    object_ = nullptr;
    generation_ = 0;
  }

 private:
  T* object_ = nullptr;
  uint64_t generation_ = 0;
};

// Validates an object that carries the check word as `checkWord`.
#define VALIDATE_OBJECT(p) \
  MemoryManager::validateRawPointer((p), IsLivePointer(p) ? (p)->checkWord : 0u, __FILE__, __LINE__)

// A holder of a singly linked list of nodes, made by the start-up and freed
// with `FreeNodeList` at exit. No node is ever added and nothing reads it:
// liveness is answered by `LiveObjects` above.
struct LiveObjectNode {
  LiveObjectNode* next = nullptr;
  const void* object = nullptr;
};

struct LiveObjectHolder {
  LiveObjectNode* head = nullptr;
};

// Deletes every node of the holder's list and empties it.
void FreeNodeList(LiveObjectHolder* holder);

// The start-up's holder; null before start-up and after exit.
extern LiveObjectHolder* g_LiveObjects;
