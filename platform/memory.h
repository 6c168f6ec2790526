// The program's memory (platform/memory.cpp).
#pragma once

#include <cstddef>

namespace plat {

// Readies the heap for the program's start: called first thing by the
// program, before it allocates much.
void PrepareProgramMemory();

}  // namespace plat

namespace plat {

// Zeroed memory of its own mapping, outside the heap: the system brings in
// each page when it is first touched, so a large table of which a program
// touches a little costs only what it touches. Null when the system refuses.
void* MapZeroedMemory(size_t bytes);
void UnmapZeroedMemory(void* memory, size_t bytes);

// Brings in at once, in one call to the system, the pages of memory about to
// be written whole: a page faulted in on its first write costs an exception
// each, some tens of microseconds on a virtual machine, where one call walks
// them all. Only a wish: where the system cannot, the writes fault as before.
void BringInForWriting(void* memory, size_t bytes);
// The same for a mapped file about to be read through: its pages (already in
// the system's cache) are mapped by one call instead of a fault every few.
void BringInForReading(const void* memory, size_t bytes);

}  // namespace plat
