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
  // One heap for every thread: a thread's first block would otherwise open
  // a heap of its own, mapped apart and brought in 4 KB at a time (the
  // music's refill thread fills its first buffers before the first frame),
  // while the program's heap has huge pages with room to spare.
  mallopt(M_ARENA_MAX, 1);
  // A huge page comes only into a 2 MB span of which no page was touched
  // yet, and the heap's first blocks (the loader's, the constructors') lie in
  // the span where the heap begins: left so, the heap's first 2 MB would
  // arrive 4 KB at a time. So a block kept for the program's life and never
  // written (it costs address space, no memory) takes the rest of that span,
  // sized so that the heap's free top starts 16 bytes short of the next
  // span: the allocator writes a block's size just below the block, so even
  // its own bookkeeping leaves the next span untouched until the advice.
  // The same call grows the heap by the whole reserve: one region for it.
  // The block's request is 8 bytes short of the room it takes (the size
  // word), every block on 16 bytes; with another allocator, the heap only
  // starts on a huge page later.
  const uintptr_t brk = reinterpret_cast<uintptr_t>(sbrk(0));
  const uintptr_t top = brk - uintptr_t(mallinfo2().keepcost);
  uintptr_t boundary = (top + kHugePage - 1) & ~(kHugePage - 1);
  // Small blocks come from lists of freed ones, not from the top.
  constexpr uintptr_t kLeast = 4096;
  if (boundary - top < kLeast + 16) boundary += kHugePage;
  mallopt(M_TOP_PAD, int(kHeapReserve));
  // Kept for the program's life: freed, it would join the top again.
  static void* volatile kept = nullptr;
  kept = malloc(size_t(boundary - 16 - top - 8));
  mallopt(M_TOP_PAD, 0);
  const uintptr_t after = reinterpret_cast<uintptr_t>(sbrk(0));
  // Whole huge pages only; the advice is a wish the system may ignore.
  const uintptr_t to = after & ~(kHugePage - 1);
  if (kept && to > boundary) madvise(reinterpret_cast<void*>(boundary), to - boundary, MADV_HUGEPAGE);
}

namespace {
// Maps the pages from the one where the memory starts to the end of the one
// where it ends with one call: every page of it belongs to the same block
// (or mapping), so all may be mapped.
void BringIn(const void* memory, size_t bytes, int advice) {
  if (!memory || bytes == 0) return;
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  const uintptr_t from = reinterpret_cast<uintptr_t>(memory) & ~(page - 1);
  const uintptr_t to = reinterpret_cast<uintptr_t>(memory) + bytes;
  madvise(reinterpret_cast<void*>(from), to - from, advice);
}
}  // namespace

void BringInForWriting(void* memory, size_t bytes) { BringIn(memory, bytes, MADV_POPULATE_WRITE); }

void BringInForReading(const void* memory, size_t bytes) { BringIn(memory, bytes, MADV_POPULATE_READ); }

void* MapZeroedMemory(size_t bytes) {
  if (bytes == 0) return nullptr;
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

void UnmapZeroedMemory(void* memory, size_t bytes) {
  if (memory && bytes) munmap(memory, bytes);
}

}  // namespace plat
