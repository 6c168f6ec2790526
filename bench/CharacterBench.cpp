// The character windows' pure work: the skill-group file read and written
// (as the skills window does after every change), and the worn-layer walk
// of a redraw (which layers a figure in full dress hides, in draw order).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "windows/PaperdollLayers.h"
#include "windows/SkillGroups.h"
#include "world/WorldObject.h"

namespace {

void BM_SkillGroupFileRoundTrip(benchmark::State& state) {
  SkillGroupStore store;
  store.count = kMaxSkillGroups;
  for (int32_t g = 1; g < store.count; ++g) strncpy(store.names[g], "Group name here", kGroupNameBytes - 1);
  for (int32_t s = 0; s < kGroupedSkills; ++s) store.group[s] = s % store.count;
  for (auto _ : state) {
    const std::vector<uint8_t> bytes = WriteSkillGroups(store);
    SkillGroupStore read;
    benchmark::DoNotOptimize(ReadSkillGroups(bytes.data(), bytes.size(), &read));
  }
}
BENCHMARK(BM_SkillGroupFileRoundTrip);

void BM_HiddenLayersOfAFullFigure(benchmark::State& state) {
  std::unique_ptr<CDynamicObj[]> worn(new CDynamicObj[kPaperdollSlotCount]);
  CDynamicObj* slots[kPaperdollSlotCount] = {};
  for (int32_t layer = 1; layer < kPaperdollSlotCount; ++layer) {
    worn[layer].graphic = uint16_t(layer == 22 ? 8270 : 1000 + layer);
    slots[layer] = &worn[layer];
  }
  for (auto _ : state) {
    int32_t hidden = 0;
    for (PaperdollOrder order : {PaperdollOrder::kA, PaperdollOrder::kB, PaperdollOrder::kC})
      for (int32_t layer : OrderTable(order)) hidden += IsLayerHidden(layer, slots);
    benchmark::DoNotOptimize(hidden);
  }
}
BENCHMARK(BM_HiddenLayersOfAFullFigure);

}  // namespace
