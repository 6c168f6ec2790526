// Runs of automation tokens: beside the live-object registry's tokens
// (app/MemoryManager.h), for the objects the library reaches from one
// another by arithmetic on their handles.
#pragma once

#include <cstdint>
#include <span>

namespace LiveObjects {
// Tokens a fixed step apart, one per object in order, so that the library
// can reach each object from the first by adding the step (the action slots
// of a macro); a run the objects already hold is kept. 0 when an object is
// not in the registry.
uint32_t TokenRun(std::span<const void* const> objects, uint8_t kind, uint32_t step, uint32_t size = 0);
}  // namespace LiveObjects
