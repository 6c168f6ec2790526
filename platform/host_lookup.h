// Host names looked up on a worker thread, so that a slow name service never
// holds up the caller, who asks at each pass whether the answer has come.
// The answer is ResolveHostIPv4's (platform.h): the system's resolver, or the
// one a test set, taken at the start. A dotted address is answered at once,
// without a thread, unless a test's resolver is set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct HostLookup;   // opaque
HostLookup* StartHostLookup(const std::string& host);
// True once the answer has come, with the addresses (empty: unknown).
bool HostLookupAnswered(HostLookup* lookup, std::vector<uint32_t>* addresses);
// Forgets the lookup (null: nothing); a worker still asking drops its answer.
void EndHostLookup(HostLookup* lookup);

}  // namespace plat
