// The skill-group file "skillgrp.mul" in both forms: whatever the bytes, the
// store keeps 1 to 12 groups, every name ends inside its slot, every skill
// names an existing group, and what is written back reads the same.
#include <cstdlib>
#include <cstring>

#include "windows/SkillGroups.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SkillGroupStore store;
  ReadSkillGroups(data, size, &store);
  if (store.count < 1 || store.count > kMaxSkillGroups) std::abort();
  for (const auto& name : store.names)
    if (strnlen(name, kGroupNameBytes) >= kGroupNameBytes) std::abort();
  for (int32_t index : store.group)
    if (index < 0 || index >= store.count) std::abort();
  const std::vector<uint8_t> written = WriteSkillGroups(store);
  SkillGroupStore again;
  if (ReadSkillGroups(written.data(), written.size(), &again) != SkillGroupRead::kOk) std::abort();
  if (again.count != store.count || memcmp(again.group, store.group, sizeof store.group) != 0) std::abort();
  for (int32_t g = 1; g < store.count; ++g)
    if (strcmp(again.names[g], store.names[g]) != 0) std::abort();
  return 0;
}
