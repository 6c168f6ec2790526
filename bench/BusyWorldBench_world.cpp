// The world's loads of the busy world, each at growing sizes and fed through
// the client's own dispatch as the shard's packets:
//  - the resting frame with objects in range but off screen, against the
//    frame with none ("extra_us" within 50 us at 16,384);
//  - a mobile's move on a crowded tile, against the same move on a tile of
//    16 ("vs_16" at most 2 at 1,024);
//  - the frame after the player's own 0x77 that changes nothing, with
//    mobiles in view, against a full redraw of the same scene ("vs_full" at
//    most 0.25 at 1,024);
//  - the frame after the player's step to the next tile, with objects in
//    range off screen that stay in range, against the same step with few
//    ("step_x" at 16,384 against 1,024);
//  - the resting frame with houses in range, against the frame with none
//    ("extra_us" with their components).
// Times are the client thread's CPU time (the shard's thread shares the
// process), medians of many, the two sides of a ratio taken in turn.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/MainLoop.h"
#include "app/Presentation.h"
#include "bench/BenchSupport.h"
#include "bench/BusyWorld.h"
#include "net/GameSock.h"
#include "render/DrawManager.h"
#include "render/Weather.h"
#include "tools/datakit/RecordWriter.h"
#include "tools/shard/ShardItems.h"
#include "tools/shard/ShardPackets.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

namespace {

using busyworld::CpuNs;
using busyworld::Deliver;
using busyworld::Frame;

constexpr uint32_t kFirstMobile = 0x00200000, kFirstItem = 0x40200000;
constexpr uint16_t kPersonBody = 400, kItemGraphic = 0x0EED;

// Dry and settled: no rain, a few frames so that what the entry started
// (effects, the first draw) is over.
void Settle() {
  WeatherManager::DeleteParticles();
  for (int i = 0; i < 8; ++i) Frame();
}

// Past the 2 s after which a mobile that got no move rests.
void LetRest() {
  plat::AdvanceVirtualClock(2500);
  for (int i = 0; i < 4; ++i) Frame();
}

shard::Mobile PersonAt(uint32_t serial, int32_t x, int32_t y, uint8_t direction = 2) {
  const CPlayerMobile* p = WorldLists::player;
  return shard::Mobile{serial, kPersonBody, uint16_t(x), uint16_t(y), int8_t(p->z), direction, 0x83EA, 0, 1, {}};
}

// The dynamic objects the world holds, to show that a load is there.
double ObjectCount() {
  double n = 0;
  for (CDynamicObj* o = WorldLists::all.head; o; o = o->allNext) ++n;
  return n;
}

void Remove(uint32_t first, int32_t count) {
  for (int32_t i = 0; i < count; ++i) Deliver(shard::BuildDeleteObject(first + uint32_t(i)));
}

// --- 1: the resting frame with objects off screen

// The tiles of the four corners of the square `outer` tiles about the
// player, five tiles deep.
std::vector<std::pair<int32_t, int32_t>> CornerTiles(int32_t outer) {
  const CPlayerMobile* p = WorldLists::player;
  const int32_t inner = outer - 4;
  std::vector<std::pair<int32_t, int32_t>> tiles;
  for (int sx = -1; sx <= 1; sx += 2)
    for (int sy = -1; sy <= 1; sy += 2)
      for (int32_t a = inner; a <= outer; ++a)
        for (int32_t b = inner; b <= outer; ++b) tiles.emplace_back(p->x + sx * a, p->y + sy * b);
  return tiles;
}

// The four corners of the update range: in range, off the screen in every
// direction (the screen spans about 13 tiles of x + y and of x - y either
// way).
void PlaceOffScreen(int32_t count) {
  const CPlayerMobile* p = WorldLists::player;
  const std::vector<std::pair<int32_t, int32_t>> tiles = CornerTiles(PlayerUpdateRange());
  // A quarter are people, the rest items.
  for (int32_t i = 0; i < count; ++i) {
    const auto& [x, y] = tiles[size_t(i) % tiles.size()];
    if (i % 4 == 0)
      Deliver(shard::BuildMobile(PersonAt(kFirstMobile + uint32_t(i), x, y)));
    else
      Deliver(shard::BuildWorldItem({kFirstItem + uint32_t(i), kItemGraphic, 1, uint16_t(x), uint16_t(y), int8_t(p->z)}));
  }
}

void RemoveOffScreen(int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    Deliver(shard::BuildDeleteObject((i % 4 == 0 ? kFirstMobile : kFirstItem) + uint32_t(i)));
}

double RestingFrameNs() {
  std::vector<double> t;
  for (int i = 0; i < 41; ++i) t.push_back(CpuNs(Frame));
  return bench::Interleaved::Median(t);
}

// The resting frame with what `place` puts in range at each size, against
// the frame with none; `count` tells how much of it the world holds, under
// the counter `what`.
template <class Place, class Take, class Count>
void RestingFrames(benchmark::State& state, std::initializer_list<int32_t> sizes, Place place, Take take,
                   const std::string& what, Count count) {
  Settle();
  LetRest();
  for (auto _ : state) {
    const double none = RestingFrameNs();
    state.counters["none_us"] = none / 1000;
    for (int32_t n : sizes) {
      place(n);
      LetRest();
      state.counters[what + "_" + std::to_string(n)] = count();
      const double with = RestingFrameNs();
      state.counters["at_" + std::to_string(n) + "_us"] = with / 1000;
      state.counters["extra_us_" + std::to_string(n)] = (with - none) / 1000;
      take(n);
      LetRest();
    }
  }
}

void BM_RestingFrameOffScreen(benchmark::State& state) {
  RestingFrames(state, {1024, 16384}, PlaceOffScreen, RemoveOffScreen, "objects", ObjectCount);
  state.counters["bound_us"] = 50;
}
BENCHMARK(BM_RestingFrameOffScreen)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- 2: a move on a crowded tile

// `count` people on one tile in range and off screen, and one of them
// moved to the next tile and back, each move played to its end.
double CrowdedTileMoveNs(int32_t count) {
  const CPlayerMobile* p = WorldLists::player;
  const int32_t x = p->x + PlayerUpdateRange() - 3, y = p->y + PlayerUpdateRange() - 3;
  for (int32_t i = 0; i < count; ++i) Deliver(shard::BuildMobile(PersonAt(kFirstMobile + uint32_t(i), x, y)));
  LetRest();
  const CDynamicObj* first = CObjectManager::FindObjectBySerial(kFirstMobile);
  if (!first || first->x != x) return 0;
  const uint32_t mover = kFirstMobile + uint32_t(count / 2);
  auto play = [&](int32_t tx, uint8_t direction) {
    Deliver(shard::BuildMobileMoving(PersonAt(mover, tx, y, direction)));
    auto* m = static_cast<CMobile*>(CObjectManager::FindObjectBySerial(mover));
    for (int i = 0; i < 16 && m && (m->stepCountdown != 0 || m->stepCount > 0); ++i)
      CObjectManager::UpdateMovement();
  };
  std::vector<double> t;
  for (int i = 0; i < 61; ++i)
    t.push_back(CpuNs([&] {
      play(x + 1, 1);
      play(x, 5);
    }));
  Remove(kFirstMobile, count);
  LetRest();
  return bench::Interleaved::Median(t);
}

void BM_MoveOnCrowdedTile(benchmark::State& state) {
  Settle();
  for (auto _ : state) {
    const double small = CrowdedTileMoveNs(16);
    state.counters["at_16_us"] = small / 1000;
    for (int32_t n : {256, 1024}) {
      const double crowded = CrowdedTileMoveNs(n);
      state.counters["at_" + std::to_string(n) + "_us"] = crowded / 1000;
      state.counters["vs_16_at_" + std::to_string(n)] = crowded / small;
    }
  }
  state.counters["bound"] = 2;
}
BENCHMARK(BM_MoveOnCrowdedTile)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- 3: the player's own 0x77 that changes nothing

// `count` people on the tiles in view around the player, up to 8 a tile.
void PlaceInView(int32_t count) {
  const CPlayerMobile* p = WorldLists::player;
  int32_t placed = 0;
  for (int32_t ring = 1; placed < count && ring <= 6; ++ring)
    for (int32_t dy = -ring; dy <= ring && placed < count; ++dy)
      for (int32_t dx = -ring; dx <= ring && placed < count; ++dx) {
        if (std::max(std::abs(dx), std::abs(dy)) != ring) continue;
        for (int k = 0; k < 8 && placed < count; ++k, ++placed)
          Deliver(shard::BuildMobile(PersonAt(kFirstMobile + uint32_t(placed), p->x + dx, p->y + dy, uint8_t(k))));
      }
}

void BM_UnchangedPlayerMove(benchmark::State& state) {
  Settle();
  for (auto _ : state) {
    for (int32_t n : {64, 1024}) {
      PlaceInView(n);
      LetRest();
      state.counters["mobiles_" + std::to_string(n)] = WorldLists::mobileCount;
      const CPlayerMobile* p = WorldLists::player;
      const shard::Mobile self{p->serial(),        uint16_t(p->graphic), uint16_t(p->x), uint16_t(p->y),
                               int8_t(p->z),       uint8_t(p->direction), p->hue,        p->status,
                               uint8_t(p->notoriety), {}};
      const shard::Packet same = shard::BuildMobileMoving(self);
      std::vector<double> after, full;
      for (int i = 0; i < 21; ++i) {
        after.push_back(CpuNs([&] {
          Deliver(same);
          Frame();
        }));
        full.push_back(CpuNs([] {
          DrawManager::RequestFullRedraw();
          Frame();
        }));
      }
      const double a = bench::Interleaved::Median(after), f = bench::Interleaved::Median(full);
      state.counters["after_us_" + std::to_string(n)] = a / 1000;
      state.counters["full_us_" + std::to_string(n)] = f / 1000;
      state.counters["vs_full_at_" + std::to_string(n)] = a / f;
      Remove(kFirstMobile, n);
      LetRest();
    }
  }
  state.counters["bound"] = 0.25;
}
BENCHMARK(BM_UnchangedPlayerMove)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- the player's step to the next tile among objects that stay in range

// The four corners of the range less two tiles, so that a step either way
// leaves every object in range.
void PlaceInRangeCorners(int32_t count) {
  const CPlayerMobile* p = WorldLists::player;
  const std::vector<std::pair<int32_t, int32_t>> tiles = CornerTiles(PlayerUpdateRange() - 2);
  for (int32_t i = 0; i < count; ++i) {
    const auto& [x, y] = tiles[size_t(i) % tiles.size()];
    Deliver(shard::BuildWorldItem({kFirstItem + uint32_t(i), kItemGraphic, 1, uint16_t(x), uint16_t(y), int8_t(p->z)}));
  }
}

// The frame after the server puts the player on the next tile and back.
double StepFrameNs() {
  const CPlayerMobile* p = WorldLists::player;
  const int32_t x = p->x, y = p->y;
  std::vector<double> t;
  for (int i = 0; i < 21; ++i)
    for (int32_t to : {x + 1, x}) {
      const shard::Mobile self{p->serial(), uint16_t(p->graphic), uint16_t(to),         uint16_t(y),
                               int8_t(p->z), uint8_t(p->direction), p->hue, p->status, uint8_t(p->notoriety), {}};
      const shard::Packet step = shard::BuildPlayerUpdate(self, 0);
      t.push_back(CpuNs([&] {
        Deliver(step);
        Frame();
      }));
    }
  return bench::Interleaved::Median(t);
}

void BM_PlayerStepAmongObjects(benchmark::State& state) {
  Settle();
  LetRest();
  for (auto _ : state) {
    std::vector<double> at;
    for (int32_t n : {1024, 16384}) {
      PlaceInRangeCorners(n);
      LetRest();
      state.counters["objects_" + std::to_string(n)] = ObjectCount();
      at.push_back(StepFrameNs());
      state.counters["step_us_" + std::to_string(n)] = at.back() / 1000;
      state.counters["objects_after_" + std::to_string(n)] = ObjectCount();
      Remove(kFirstItem, n);
      LetRest();
    }
    state.counters["step_x"] = at[1] / at[0];
  }
}
BENCHMARK(BM_PlayerStepAmongObjects)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- the resting frame with houses in range, off screen

constexpr uint32_t kFirstHouse = 0x40400000;

void PlaceHouses(int32_t count) {
  const CPlayerMobile* p = WorldLists::player;
  const int32_t range = PlayerUpdateRange() - 6;
  for (int32_t i = 0; i < count; ++i) {
    // The four corners, spread over a few tiles each.
    const int32_t dx = range - i / 4 % 8, dy = range - i / 32 % 8;
    const int32_t x = p->x + (i % 2 ? dx : -dx), y = p->y + (i / 2 % 2 ? dy : -dy);
    Deliver(shard::BuildWorldItem({kFirstHouse + uint32_t(i), uint16_t(0x4000 + datakit::kKitHouseMulti), 1,
                                   uint16_t(x), uint16_t(y), int8_t(p->z)}));
  }
}

double ComponentCount() {
  double n = 0;
  for (CObj* o = WorldLists::multi.head; o; o = o->multiNext) ++n;
  return n;
}

void BM_RestingFrameWithHouses(benchmark::State& state) {
  RestingFrames(
      state, {16, 256}, PlaceHouses, [](int32_t n) { Remove(kFirstHouse, n); }, "components", ComponentCount);
}
BENCHMARK(BM_RestingFrameWithHouses)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
