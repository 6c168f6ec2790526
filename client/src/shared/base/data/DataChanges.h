// The change counter of the data caches.
//
// Pointers and values the caches hand out (art bytes, tile-data records) stay
// good only until something re-maps a file, evicts a block, loads patches or
// rewrites a record. Whoever keeps such a value past the moment it was looked
// up keeps the count beside it and looks it up again once the count moved.
// Every place that can change what a lookup answers notes a change here; a
// change noted too often costs a lookup, one missed shows stale art.
#pragma once

#include <cstdint>

namespace DataChanges {

// Starts above 0, so that a stamp of 0 never matches.
inline uint64_t count = 1;

inline uint64_t Count() { return count; }
inline void Note() { ++count; }

}  // namespace DataChanges
