// The program's memory at start-up. Most of what a start costs on a virtual
// machine is page faults: every fresh 4 KB page of the heap is one, and the
// start touches tens of megabytes (fonts, tables, frames). The heap is made
// large at once and asked for huge pages where the system grants them on
// request, so most of it arrives in a few 2 MB faults; and what is freed stays
// with the heap for the next allocation instead of going back to the system
// only to be faulted in again.
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "platform/memory.h"

namespace plat {

namespace {
constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kHeapReserve = size_t(32) << 20;
}  // namespace

void PrepareProgramMemory() {
  // Blocks up to 32 MB from the heap (not a mapping of their own each), and
  // the heap keeps up to 64 MB of freed memory.
  mallopt(M_MMAP_THRESHOLD, int(kHeapReserve));
  mallopt(M_TRIM_THRESHOLD, int(2 * kHeapReserve));
  // The heap grows by the whole reserve at once: one region for the advice.
  const uintptr_t before = reinterpret_cast<uintptr_t>(sbrk(0));
  mallopt(M_TOP_PAD, int(kHeapReserve));
  // Through a volatile pointer: a compiler may drop a free of a malloc.
  void* volatile block = malloc(kHugePage);
  free(block);
  mallopt(M_TOP_PAD, 0);
  const uintptr_t after = reinterpret_cast<uintptr_t>(sbrk(0));
  // Whole huge pages only; the advice is a wish the system may ignore.
  const uintptr_t from = (before + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t to = after & ~(kHugePage - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

void* MapZeroedMemory(size_t bytes) {
  if (bytes == 0) return nullptr;
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

void UnmapZeroedMemory(void* memory, size_t bytes) {
  if (memory && bytes) munmap(memory, bytes);
}

}  // namespace plat
