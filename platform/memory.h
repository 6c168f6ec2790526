// The program's memory (platform/memory.cpp).
#pragma once

namespace plat {

// Readies the heap for the program's start: called first thing by the
// program, before it allocates much.
void PrepareProgramMemory();

}  // namespace plat
