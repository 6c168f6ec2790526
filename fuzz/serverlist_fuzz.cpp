// The game queue's server list ("servers.txt", or the queue server's answer
// kept in "servers.tmp"): the shard names of its lines.
#include <string_view>

#include "login/GameQueue.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  for (const std::string& name : ParseServerListLines(std::string_view(reinterpret_cast<const char*>(data), size)))
    if (name.empty() || name.size() > kServerListLineMax || name.front() == '#') __builtin_trap();
  return 0;
}
