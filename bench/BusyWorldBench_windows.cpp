// The windows' side of a busy world, each load at a small and a large size
// in the same run, fed through the program's own dispatch as the shard's
// packet builders write it, and timed as the client thread's CPU time (the
// shard's thread runs beside it in the same process):
// - a container refilled (0x3C again) with 256 and with 3,276 items (the
//   most one packet holds): the cost per item ("per_item_x", at most 1.5);
//   and one item lifted out of each ("lift_x", at most 2);
// - a line of overhead text with 256 and with 4,096 speakers' texts up
//   ("line_x", at most 2); and the first frame after 1,024 speak at once
//   ("first_frame_ms", under 5; "quiet_frame_ms" the frame before they
//   speak);
// - a journal line with the journal window open and closed ("open_x", at
//   most 3);
// - the frame after a pointer move over the world with 256 container
//   windows open, against the same frame composed whole ("move_x", at most
//   0.25).
#include <benchmark/benchmark.h>

#include <time.h>

#include <string>
#include <vector>

#include "app/App.h"
#include "app/MainLoop.h"
#include "app/Presentation.h"
#include "bench/BenchSupport.h"
#include "bench/BusyWorld.h"
#include "gumps/DragGump.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "net/GameSock.h"
#include "platform/platform.h"
#include "tools/datakit/WorldKit.h"
#include "tools/shard/ShardItems.h"
#include "tools/shard/ShardPackets.h"
#include "tools/shard/ShardSpeech.h"
#include "windows/ContainerGump.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

namespace {

using busyworld::CpuNs;
using busyworld::Deliver;
using busyworld::Frame;

constexpr uint16_t kBagGump = 0x3C;
constexpr int32_t kJournalWindow = 7;

double Median(const std::vector<double>& v) { return bench::Interleaved::Median(v); }

// Frames untimed: the scene settles, or what a load left is stepped away.
void Frames(int n) {
  for (int i = 0; i < n; ++i) Frame();
}

CContainerGump* WindowOf(uint32_t serial) {
  CDynamicObj* obj = FindObjectBySerial(serial);
  if (!obj || !obj->IsContainer()) return nullptr;
  CGump* g = static_cast<CContainerObj*>(obj)->containerGump.get();
  return g && g->IsContainer() ? static_cast<CContainerGump*>(g) : nullptr;
}

// A bag in the player's backpack, its window open at (x, y) and filled
// with `items`.
void OpenBag(uint32_t bag, const std::vector<shard::ContainedItem>& items, int32_t x, int32_t y) {
  Deliver(shard::BuildAddToContainer({bag, datakit::kKitBag, 1, 60, 80, shard::kDemoBackpack, 0}));
  Deliver(shard::BuildOpenContainer(bag, kBagGump));
  if (!items.empty()) Deliver(shard::BuildContainerContents(items));
  if (CContainerGump* g = WindowOf(bag)) {
    g->x = x;
    g->y = y;
  }
}

void CloseBag(uint32_t bag) {
  if (CContainerGump* g = WindowOf(bag)) delete g;
  Deliver(shard::BuildDeleteObject(bag));
}

// Each item at a place of its own, rows of 90 across the bag's item area.
std::vector<shard::ContainedItem> BagContents(uint32_t bag, uint32_t firstSerial, int count) {
  std::vector<shard::ContainedItem> items;
  for (int i = 0; i < count; ++i)
    items.push_back({firstSerial + uint32_t(i), datakit::kKitCandle, 1, uint16_t(50 + i % 90), uint16_t(70 + i / 90),
                     bag, 0});
  return items;
}

// (4) A refill's cost per item, and a lift of one item, at 256 and 3,276.
struct FilledBag {
  uint32_t serial;
  std::vector<shard::ContainedItem> items;
  shard::Packet refill;
};

void BM_ContainerRefill(benchmark::State& state) {
  FilledBag small{0x40007001, BagContents(0x40007001, 0x40100000, 256), {}};
  FilledBag large{0x40007002, BagContents(0x40007002, 0x40200000, 3276), {}};
  small.refill = shard::BuildContainerContents(small.items);
  large.refill = shard::BuildContainerContents(large.items);
  OpenBag(small.serial, small.items, 300, 30);
  OpenBag(large.serial, large.items, 320, 60);
  std::vector<double> smallNs, largeNs, smallLift, largeLift;
  auto lift = [](const FilledBag& bag, size_t n) {
    const shard::ContainedItem& item = bag.items[n % bag.items.size()];
    CDynamicObj* obj = FindObjectBySerial(item.serial);
    const double ns = obj ? CpuNs([&] { CObjectManager::GetObject(obj, 0); }) : 0;
    // Back where it was, as the shard would put it when the drop lands.
    if (CGump* drag = CObjectManager::held.dragGump) CloseDragGump(drag);
    CObjectManager::held = HeldObject{};
    Deliver(shard::BuildAddToContainer(item));
    return ns;
  };
  size_t n = 0;
  for (auto _ : state) {
    smallNs.push_back(CpuNs([&] { Deliver(small.refill); }) / double(small.items.size()));
    largeNs.push_back(CpuNs([&] { Deliver(large.refill); }) / double(large.items.size()));
    smallLift.push_back(lift(small, n * 7));
    largeLift.push_back(lift(large, n * 97));
    ++n;
  }
  state.counters["per_item_us_256"] = Median(smallNs) / 1000;
  state.counters["per_item_us_3276"] = Median(largeNs) / 1000;
  state.counters["per_item_x"] = Median(largeNs) / Median(smallNs);
  state.counters["lift_us_256"] = Median(smallLift) / 1000;
  state.counters["lift_us_3276"] = Median(largeLift) / 1000;
  state.counters["lift_x"] = Median(largeLift) / Median(smallLift);
  CloseBag(small.serial);
  CloseBag(large.serial);
  Frames(5);
}
BENCHMARK(BM_ContainerRefill)->Unit(benchmark::kMicrosecond)->Iterations(40);

// (5) Speakers about the player, several on a tile.
constexpr uint32_t kFirstSpeaker = 0x00008000;

void AddSpeakers(int from, int to) {
  const CPlayerMobile* player = WorldLists::player;
  for (int i = from; i < to; ++i) {
    const int dx = i % 25 - 12, dy = i / 25 % 25 - 12;
    Deliver(shard::BuildMobile({kFirstSpeaker + uint32_t(i), 400, uint16_t(player->x + dx),
                                uint16_t(player->y + dy), int8_t(player->z), 2, 0, 0, 1, {}}));
  }
}

void RemoveSpeakers(int count) {
  for (int i = 0; i < count; ++i) Deliver(shard::BuildDeleteObject(kFirstSpeaker + uint32_t(i)));
}

shard::Packet Line(int speaker, const std::u16string& text) {
  shard::SpeechLine line;
  line.serial = kFirstSpeaker + uint32_t(speaker);
  line.graphic = 400;
  line.name = "someone";
  return shard::BuildUnicodeSpeech(line, "ENU", text);
}

void SpeakAll(int from, int to) {
  for (int i = from; i < to; ++i) Deliver(Line(i, u"Hail, traveller! Fine bread at the bank."));
}

// A line over a speaker whose text is up, among `speakers` texts up.
std::vector<double> LinesAmong(int speakers, int lines) {
  std::vector<double> ns;
  for (int i = 0; i < lines; ++i) {
    const shard::Packet p = Line(i * 31 % speakers, u"And a word more.");
    ns.push_back(CpuNs([&] { Deliver(p); }));
  }
  return ns;
}

void BM_OverheadLine(benchmark::State& state) {
  constexpr int kFew = 256, kMany = 4096, kLines = 60;
  std::vector<double> few, many;
  for (auto _ : state) {
    AddSpeakers(0, kFew);
    SpeakAll(0, kFew);
    for (double ns : LinesAmong(kFew, kLines)) few.push_back(ns);
    AddSpeakers(kFew, kMany);
    SpeakAll(kFew, kMany);
    for (double ns : LinesAmong(kMany, kLines)) many.push_back(ns);
    RemoveSpeakers(kMany);
    Frames(5);
  }
  state.counters["line_us_256"] = Median(few) / 1000;
  state.counters["line_us_4096"] = Median(many) / 1000;
  state.counters["line_x"] = Median(many) / Median(few);
}
BENCHMARK(BM_OverheadLine)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FirstFrameAfterCrowdSpeaks(benchmark::State& state) {
  constexpr int kCrowd = 1024;
  std::vector<double> ns, quiet;
  for (auto _ : state) {
    AddSpeakers(0, kCrowd);
    Frames(5);
    quiet.push_back(CpuNs(Frame));
    SpeakAll(0, kCrowd);
    ns.push_back(CpuNs(Frame));
    RemoveSpeakers(kCrowd);
    Frames(5);
  }
  state.counters["first_frame_ms"] = Median(ns) / 1e6;
  // The same crowd's frame before it speaks: what the texts add.
  state.counters["quiet_frame_ms"] = Median(quiet) / 1e6;
}
BENCHMARK(BM_FirstFrameAfterCrowdSpeaks)->Unit(benchmark::kMillisecond)->Iterations(3);

// (6) A journal line, with the journal window open and closed; the journal
// full, so that every line also drops the oldest.
void BM_JournalLine(benchmark::State& state) {
  AddSpeakers(0, 1);
  for (int i = 0; i < 120; ++i) Deliver(Line(0, u"An older line of the journal."));
  const shard::Packet p = Line(0, u"A line for the journal.");
  std::vector<double> closed, open;
  for (auto _ : state) {
    closed.push_back(CpuNs([&] { Deliver(p); }));
    CGump* journal = CGumpManager::OpenGump(nullptr, kJournalWindow, nullptr, false, false);
    open.push_back(CpuNs([&] { Deliver(p); }));
    if (journal) delete journal;
  }
  RemoveSpeakers(1);
  Frames(5);
  state.counters["closed_us"] = Median(closed) / 1000;
  state.counters["open_us"] = Median(open) / 1000;
  state.counters["open_x"] = Median(open) / Median(closed);
}
BENCHMARK(BM_JournalLine)->Unit(benchmark::kMicrosecond)->Iterations(200);

// (7) 256 container windows over the left of the game area, and the pointer
// moved between two places over the world to their right.
void BM_PointerOverWorld(benchmark::State& state) {
  constexpr int kWindows = 256;
  constexpr uint32_t kFirstBag = 0x40300000, kFirstItem = 0x40310000;
  for (int i = 0; i < kWindows; ++i) {
    const uint32_t bag = kFirstBag + uint32_t(i);
    OpenBag(bag, BagContents(bag, kFirstItem + uint32_t(i) * 4, 4), (i % 16) * 6, 10 + (i / 16) * 6);
  }
  // The windows' own settling passes.
  Frames(15);
  const int32_t w = g_Screen.gameAreaWidth, h = g_Screen.gameAreaHeight;
  const uint64_t inPlaces = CGumpManager::areaCompositions;
  std::vector<double> moved, whole;
  bool there = false;
  auto move = [&] {
    there = !there;
    plat::SetMousePosition(there ? w - 60 : w - 90, there ? h - 50 : h - 30);
    MouseManager::Update();
  };
  for (auto _ : state) {
    move();
    moved.push_back(CpuNs(Frame));
    move();
    CGumpManager::composeWhole = true;
    whole.push_back(CpuNs(Frame));
    CGumpManager::composeWhole = false;
  }
  state.counters["moved_us"] = Median(moved) / 1000;
  state.counters["whole_us"] = Median(whole) / 1000;
  state.counters["move_x"] = Median(moved) / Median(whole);
  state.counters["in_places"] = double(CGumpManager::areaCompositions - inPlaces) / double(state.iterations());
  for (int i = 0; i < kWindows; ++i) CloseBag(kFirstBag + uint32_t(i));
  Frames(5);
}
BENCHMARK(BM_PointerOverWorld)->Unit(benchmark::kMicrosecond)->Iterations(40);

}  // namespace
