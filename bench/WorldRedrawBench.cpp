// The world redraw of a dense scene at 640 x 480 and at 800 x 600: the kit's
// land (flat and stretched) with 2 to 4 statics on every tile in view, lit
// by 0 to 200 candles at ambient levels 0 and 20, in one channel and in
// colour, with or without mobiles on one tile in ten (people in a hued
// cloak, every other one riding the kit's mount), drawn by the client's own
// redraw pass (the lighting pass included).
//
// Counters, each the median of windows interleaved with the work in the
// same run: "vs_memcpy" is a frame's time over one copy of the back buffer
// (timed hot, in batches); "vs_floor" is a frame's time over its floor, the
// pixel runs the frame writes (a census taken item by item over the
// rectangles the frame draws, overdraw and the lighting pass included)
// replayed as plain copies; "vs_full_redraw" is the time of a frame over
// that of a hot full redraw of the same scene (the median of a batch of
// full redraws in a row), and "vs_full_redraw_after_work" over that of one
// full redraw timed right after a frame of the work, which finds the caches
// as the work left them and costs some 1.2-1.3 times the hot one (both are
// printed; the goals are judged by the hot one). A row with a goal prints it
// beside the ratio it bounds ("..._goal"). The frames: 256 dirty rectangles
// on a grid; 200 people (every other one mounted) each looping an action on
// its own schedule, about half of them stepping in a frame; the frames of
// the player walking there and back, diagonally or straight down and up the
// screen (his figure relinked at every frame of a step by the movement
// code, the view following him, its strips drawn or copied from what was
// drawn ahead beyond the window's edges).
// "cells" and "items" are the draw-table cells walked (of the 1,977 that can
// be on screen) and the draw items that meet the window, per redraw;
// "floor_runs" and "floor_pixels" the census (per frame, over the frames
// of a census that takes several).
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>

#include "app/KOCfg.h"
#include "app/Presentation.h"
#include "app/ProductKey.h"
#include "data/DataChanges.h"
#include "gumps/GumpManager.h"
#include "bench/BenchSupport.h"
#include "platform/platform.h"
#include "render/DrawAhead.h"
#include "render/DrawItem.h"
#include "render/DrawManager.h"
#include "render/DrawView.h"
#include "render/Effects.h"
#include "render/KeptLayer.h"
#include "render/Weather.h"
#include "tools/datakit/DemoInstallation.h"
#include "tools/datakit/EffectArtWriter.h"
#include "tools/datakit/MobileAnimWriter.h"
#include "tools/datakit/WorldKit.h"
#include "tools/datakit/WorldPicture.h"
#include "render/AnimatingMobiles.h"
#include "world/Mobile.h"
#include "render/ObjectRenderServices.h"
#include "world/Walking.h"
#include "world/ObjectPools.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

namespace {

constexpr int32_t kCentreX = 28, kCentreY = 32;
constexpr int32_t kStaticGraphics = 16;   // the kit has art for statics 0-15

// The kit's installation in a temporary folder, the drawing started over it.
class World {
 public:
  World() {
    // A name of its own: two benchmark runs at once must not share (and
    // delete under each other) the files they map.
    folder_ = (std::filesystem::temp_directory_path() /
               ("ko-bench-world-" + std::to_string(plat::Ticks()) + "-" + std::to_string(std::random_device()())))
                  .string();
    std::filesystem::create_directories(folder_);
    plat::SetRuntimeFolder(folder_);
    plat::SetRegistryFile(folder_ + "/registry");
    plat::Init(plat::Backend::Headless);
    datakit::KitOptions options;
    options.smallWorld = true;
    std::string error;
    if (!datakit::WriteDemoInstallation(options, folder_, &error)) fprintf(stderr, "bench: %s\n", error.c_str());
    plat::RegistrySetString(kProductKey, "ExePath", folder_ + "/client.exe");
    if (!datakit::StartWorldPictures(&error)) fprintf(stderr, "bench: %s\n", error.c_str());
  }
  ~World() {
    datakit::StopWorldPictures();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

 private:
  std::string folder_;
};

World& TheWorld() {
  static World world;
  return world;
}

// A person on a tile, in a hued cloak, riding the kit's mount when asked.
void PlacePerson(uint32_t serial, int32_t x, int32_t y, bool mounted) {
  CMobile* person = datakit::NewCloakedPerson(serial, 0x40000000 | (serial << 1), uint8_t(serial % 8), x, y);
  if (mounted) datakit::Wear(person, 0x40000001 | (serial << 1), datakit::kKitMountItem, uint8_t(kMountLayer), 0);
}

// The scene drawn once (which builds the land), then 2 to 4 statics on
// every tile around the centre, a person on one tile in ten when asked, and
// `lights` candles spread over the view.
// People: none, one tile in ten (60 of 203 in view at 640 x 480), or 200
// all on the tiles in view.
enum class Crowd { kNone, kOneInTen, kAllInView };

void BuildDenseScene(int32_t width, int32_t height, int32_t lights, int32_t ambient, bool coloured,
                     Crowd mobiles = Crowd::kNone) {
  TheWorld();
  WorldLists::globalLightLevel = 0;
  datakit::WorldScene scene{"dense", kCentreX, kCentreY, 0, 1, false};
  datakit::DrawWorldPicture(scene, width, height);
  int32_t n = 0;
  for (int32_t y = kCentreY - 22; y <= kCentreY + 22; ++y)
    for (int32_t x = kCentreX - 22; x <= kCentreX + 22; ++x)
      for (int32_t k = 0; k < 2 + (x * 7 + y * 3) % 3; ++k, ++n)
        if (CObj* obj = NewStaticObj(uint16_t(n % kStaticGraphics))) obj->PlaceAt(int16_t(x), int16_t(y), int16_t(k * 3));
  if (mobiles == Crowd::kAllInView) {
    // The tiles whose people stand inside the window (a tile is 44 pixels
    // across its diamond, its people some 80 tall), nearest first.
    uint32_t serial = 0x2000;
    const int32_t across = width / 44 - 1, down = height / 44 - 2;
    for (int32_t ring = 1; ring <= 22 && serial < 0x2000 + 200; ++ring)
      for (int32_t dy = -ring; dy <= ring && serial < 0x2000 + 200; ++dy)
        for (int32_t dx = -ring; dx <= ring && serial < 0x2000 + 200; ++dx) {
          if (std::max(std::abs(dx), std::abs(dy)) != ring) continue;
          if (std::abs(dx - dy) > across || dx + dy > down || dx + dy < -down + 2) continue;
          PlacePerson(serial, kCentreX + dx, kCentreY + dy, serial % 2 == 1);
          ++serial;
        }
  } else if (mobiles == Crowd::kOneInTen) {
    uint32_t serial = 0x2000;
    for (int32_t y = kCentreY - 22; y <= kCentreY + 22; ++y)
      for (int32_t x = kCentreX - 22; x <= kCentreX + 22; ++x)
        if ((x * 3 + y * 7) % 10 == 0 && (x != kCentreX || y != kCentreY)) {
          PlacePerson(serial, x, y, serial % 2 == 1);
          ++serial;
        }
  }
  for (int32_t i = 0; i < lights; ++i)
    if (CObj* candle = NewStaticObj(datakit::kKitCandle))
      candle->PlaceAt(int16_t(kCentreX - 13 + (i * 7) % 27), int16_t(kCentreY - 13 + (i * 11) % 27), 12);
  WorldLists::globalLightLevel = ambient;
  g_Config.coloredLighting = coloured;
}

void EndScene() {
  WorldLists::globalLightLevel = 0;
  g_Config.coloredLighting = 0;
}

bool Meets(const ScreenRect& a, const ScreenRect& world) {
  return a.top <= world.bottom && a.bottom >= world.top && a.left <= world.right && a.right >= world.left;
}

// The cells a full redraw walks (those whose bounds meet the window, as a
// redraw left them) and the items in them that meet the window.
void CountVisited(int32_t width, int32_t height, int64_t* cells, int64_t* items) {
  const ScreenRect world{DrawView::offsetX, DrawView::offsetY, DrawView::offsetX + width, DrawView::offsetY + height};
  *cells = 0;
  *items = 0;
  const int16_t* visible = DrawManager::VisibleCells();
  for (int32_t i = 0; i < kVisibleCellCount; ++i) {
    const int32_t row = (DrawMapThingie::maskedCornerY + visible[i] / kDrawTableSize) & kDrawTableMask;
    const int32_t column = (DrawMapThingie::maskedCornerX + visible[i] % kDrawTableSize) & kDrawTableMask;
    if (!Meets(DrawMapThingie::cellBounds[row][column], world)) continue;
    ++*cells;
    for (CDrawItem* item = DrawMapThingie::table[row][column]; item; item = item->nextDraw)
      if (Meets(item->Rect(), world)) ++*items;
  }
}

// The census of a frame that draws `rects` (game window, within it): each
// item that meets a rectangle drawn alone into a scratch buffer twice,
// clipped to the rectangle, over two different fills, in draw order; a
// pixel either pass changed is a pixel the frame writes. Then the lighting
// pass over each rectangle, the same way. The rectangles' clears are left
// out, as a full redraw's clear of the buffer is. Each item is taken whole
// over the rectangle: a frame whose rectangles cut the rows that art drawn
// later covers (taller than a walking step's level strip) writes somewhat
// fewer pixels than its census.
void TakeCensus(int32_t width, int32_t height, const std::vector<ScreenRect>& rects, bench::RunCensus* census) {
  const size_t pixels = size_t(width) * size_t(height);
  census->Resize(pixels);
  census->NextFrame();
  std::vector<uint16_t> scratch(pixels), first(pixels);
  constexpr uint16_t kFillA = 0x1234, kFillB = 0x4321;
  uint16_t* const base = g_DrawingBase;
  g_DrawingBase = scratch.data();
  SetDrawTarget(scratch.data(), width);
  // Draws into the scratch over each fill; records what changed.
  auto census1 = [&](const ScreenRect& clip, auto draw) {
    for (uint16_t fill : {kFillA, kFillB}) {
      for (int32_t y = clip.top; y < clip.bottom; ++y)
        std::fill(&scratch[size_t(y) * size_t(width) + size_t(clip.left)],
                  &scratch[size_t(y) * size_t(width) + size_t(clip.right)], fill);
      draw();
      if (fill == kFillA) first = scratch;
    }
    census->AddRuns(clip.left, clip.top, clip.right, clip.bottom, width, [&](int32_t x, int32_t y) {
      const size_t at = size_t(y) * size_t(width) + size_t(x);
      return first[at] != kFillA || scratch[at] != kFillB;
    });
  };
  const int16_t* visible = DrawManager::VisibleCells();
  for (const ScreenRect& rect : rects) {
    const ScreenRect world{rect.left + DrawView::offsetX, rect.top + DrawView::offsetY,
                           rect.right + DrawView::offsetX, rect.bottom + DrawView::offsetY};
    for (int32_t i = 0; i < kVisibleCellCount; ++i) {
      const int32_t row = (DrawMapThingie::maskedCornerY + visible[i] / kDrawTableSize) & kDrawTableMask;
      const int32_t column = (DrawMapThingie::maskedCornerX + visible[i] % kDrawTableSize) & kDrawTableMask;
      for (CDrawItem* item = DrawMapThingie::table[row][column]; item; item = item->nextDraw) {
        if (!Meets(item->Rect(), world) || item->IsHidden()) continue;
        const ScreenRect clip{std::max(item->left - DrawView::offsetX, rect.left),
                              std::max(item->top - DrawView::offsetY, rect.top),
                              std::min(item->right - DrawView::offsetX, rect.right),
                              std::min(item->bottom - DrawView::offsetY, rect.bottom)};
        if (clip.right <= clip.left || clip.bottom <= clip.top) continue;
        census1(clip, [&] { item->DrawClip(&clip); });
      }
    }
  }
  for (const ScreenRect& rect : rects)
    census1(rect, [&] { LightRect(rect, g_Config.coloredLighting != 0); });
  g_DrawingBase = base;
  SetDrawTarget(nullptr, 0);
}

// The rectangles of the game window that the coming redraw draws: the
// whole window when the frame is drawn whole, else its dirty rectangles
// (the list keeps them inside the window and not empty).
std::vector<ScreenRect> FrameRects(int32_t width, int32_t height) {
  if (DrawManager::wholeScreenDirty || DrawManager::CheaperAsFullRedraw()) return {ScreenRect{0, 0, width, height}};
  std::vector<ScreenRect> rects;
  for (int32_t i = 0; i < DrawManager::DirtyRectCount(); ++i) rects.push_back(DrawManager::DirtyRectAt(i));
  return rects;
}

// The census of the frame the coming redraw draws, as one more frame of
// `census`.
void TakeFrameCensus(int32_t width, int32_t height, bench::RunCensus* census) {
  TakeCensus(width, height, FrameRects(width, height), census);
}

void FullRedraw() {
  DrawManager::RequestFullRedraw();
  DrawManager::RedrawDirtyRects();
  benchmark::DoNotOptimize(BackBufferPixels());
}

// 256 disjoint rectangles on a 16 x 16 grid over the window, each a little
// smaller than its grid cell, made dirty; `FrameOf256Rects` draws them.
void Dirty256Rects(int32_t width, int32_t height) {
  const int32_t cw = width / 16, ch = height / 16;
  for (int32_t gy = 0; gy < 16; ++gy)
    for (int32_t gx = 0; gx < 16; ++gx) {
      const ScreenRect r{gx * cw + 3, gy * ch + 2, gx * cw + cw - 3, gy * ch + ch - 2};
      DirtyRect(&r);
    }
}

void FrameOf256Rects(int32_t width, int32_t height) {
  Dirty256Rects(width, height);
  DrawManager::RedrawDirtyRects();
  benchmark::DoNotOptimize(BackBufferPixels());
}

// The goals: a full redraw, plain or lit, within this many times its floor;
// the frames that draw of a crowd all in view within a hot full redraw; a
// walking frame within this share of one.
constexpr double kRedrawFloorGoal = 1.5;
constexpr double kCrowdGoal = 1.0;
constexpr double kWalkGoal = 0.08;

void BM_FullRedraw(benchmark::State& state) {
  const int32_t width = int32_t(state.range(0)), height = int32_t(state.range(1));
  BuildDenseScene(width, height, int32_t(state.range(2)), int32_t(state.range(3)), state.range(4) != 0,
                  state.range(5) != 0 ? Crowd::kOneInTen : Crowd::kNone);
  int64_t cells = 0, items = 0;
  FullRedraw();
  CountVisited(width, height, &cells, &items);
  bench::RunCensus census;
  TakeCensus(width, height, {ScreenRect{0, 0, width, height}}, &census);
  FullRedraw();
  bench::MemcpyReference memcpyBuffer(size_t(width) * size_t(height) * 2);
  bench::Interleaved run(state, FullRedraw, {bench::HotMemcpy(memcpyBuffer), bench::Reference{std::ref(census)}});
  state.counters["vs_memcpy"] = run.Ratio(0);
  state.counters["vs_floor"] = run.Ratio(1);
  state.counters["vs_floor_goal"] = kRedrawFloorGoal;
  state.counters["redraw_us"] = run.WorkNs() / 1000;
  state.counters["cells"] = double(cells);
  state.counters["items"] = double(items);
  state.counters["floor_runs"] = double(census.Runs());
  state.counters["floor_pixels"] = double(census.Pixels());
  EndScene();
}

// The processor time this thread has taken, in nanoseconds: what a mean
// over frames divides. A wall-clock mean counts the time the thread waited
// for the core (another program's turn on a loaded machine), a wait of
// milliseconds against frames of some hundred microseconds; a median passes
// over those frames, a mean does not.
double ThreadNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// The full redraws' processor times: each one timed right after a frame of
// the work, and the median of each hot batch.
struct FullRedrawThreadNs {
  std::vector<double> afterWork, hot;
};

// A hot full redraw: kHotBatch full redraws of the same scene in a row after
// one that finds the caches as the work left them, the median of their
// times; with `threadNs`, the median of their processor times is kept there.
constexpr int32_t kHotBatch = 5;

double HotFullRedrawNs(std::vector<double>* threadNs) {
  FullRedraw();
  std::vector<double> wall, processor;
  for (int32_t i = 0; i < kHotBatch; ++i) {
    const double start = ThreadNs();
    wall.push_back(bench::Interleaved::Time(FullRedraw));
    processor.push_back(ThreadNs() - start);
  }
  if (threadNs) threadNs->push_back(bench::Interleaved::Median(processor));
  return bench::Interleaved::Median(wall);
}

// Times a frame against a hot full redraw of the same scene, one full redraw
// right after the work, the hot memcpy of the back buffer and the frame's
// floor (its census), and counts the ratios; a goal given is printed beside
// the hot ratio. With `fullThreadNs`, the full redraws' processor times are
// kept there too.
template <class Work>
void TimeFrame(benchmark::State& state, int32_t width, int32_t height, bench::RunCensus& census, Work work,
               FullRedrawThreadNs* fullThreadNs = nullptr, int32_t framesPerCall = 1, double goal = 0) {
  bench::MemcpyReference memcpyBuffer(size_t(width) * size_t(height) * 2);
  auto afterWork = [fullThreadNs] {
    const double start = fullThreadNs ? ThreadNs() : 0;
    FullRedraw();
    if (fullThreadNs) fullThreadNs->afterWork.push_back(ThreadNs() - start);
  };
  auto hot = [fullThreadNs] { return HotFullRedrawNs(fullThreadNs ? &fullThreadNs->hot : nullptr); };
  bench::Interleaved run(state, work,
                         {bench::Reference{nullptr, 1, hot}, bench::Reference{afterWork},
                          bench::HotMemcpy(memcpyBuffer), bench::Reference{std::ref(census)}});
  state.counters["vs_full_redraw"] = run.Ratio(0) / framesPerCall;
  state.counters["vs_full_redraw_after_work"] = run.Ratio(1) / framesPerCall;
  if (goal > 0) state.counters["vs_full_redraw_goal"] = goal;
  state.counters["vs_memcpy"] = run.Ratio(2) / framesPerCall;
  state.counters["vs_floor"] = run.Ratio(3) / framesPerCall;
  state.counters["frame_us"] = run.WorkNs() / framesPerCall / 1000;
  state.counters["full_redraw_us"] = run.ReferenceNs(0) / 1000;
  state.counters["floor_runs"] = census.Runs();
  state.counters["floor_pixels"] = census.Pixels();
}

// The mobiles whose draw items meet the window.
int32_t MobilesInView(int32_t width, int32_t height) {
  const ScreenRect world{DrawView::offsetX, DrawView::offsetY, DrawView::offsetX + width, DrawView::offsetY + height};
  int32_t n = 0;
  for (CMobile* m = WorldLists::mobiles.head; m; m = m->mobileNext)
    if (Meets(m->Rect(), world)) ++n;
  return n;
}

void BM_Frame256Rects(benchmark::State& state) {
  const int32_t width = int32_t(state.range(0)), height = int32_t(state.range(1));
  BuildDenseScene(width, height, int32_t(state.range(2)), int32_t(state.range(3)), state.range(4) != 0);
  FullRedraw();
  bench::RunCensus census;
  Dirty256Rects(width, height);
  TakeFrameCensus(width, height, &census);
  DrawManager::RedrawDirtyRects();
  TimeFrame(state, width, height, census, [&] { FrameOf256Rects(width, height); });
  EndScene();
}

// The player's walk, for the walking frames and the crowd he steps among:
// his steps are queued already agreed, as the server answers them; the map
// is not moved under him (the scene is built around its centre, and a move
// would drop what lies beyond the edge it leaves). Diagonally a step
// carries the view 22 x 22 pixels, straight down or up the screen 44 rows.
enum class Walk { kDiagonal, kVertical };

// The kit's person in a hued cloak as the player, standing at the scene's
// centre facing `direction`, the view following him.
CPlayerMobile* PlacePlayer(uint8_t direction) {
  auto* player = new CPlayerMobile(0x1000, uint16_t(datakit::kKitPersonBody), 0);
  datakit::Wear(player, 0x40001000, 0x1515, 20, 38);
  player->direction = direction;
  player->PlaceAt(int16_t(kCentreX), int16_t(kCentreY), 0);
  g_Walk = WalkState{};
  ResetWalk(-1, -1, -1, -1);
  return player;
}

void RemovePlayer() {
  g_Walk = WalkState{};
  delete WorldLists::player;
}

// The game directions of a walk's two legs.
uint8_t LegDirection(Walk walk, int32_t leg) {
  constexpr uint8_t kSouthEast = 2, kNorthWest = 6, kSouth = 3, kNorth = 7;
  if (walk == Walk::kDiagonal) return leg == 0 ? kSouthEast : kNorthWest;
  return leg == 0 ? kSouth : kNorth;
}

// A walk there and back kLegSteps steps each way, kept going: each frame
// the player's step goes on, the next one queued once the last was taken.
constexpr int32_t kLegSteps = 4;
struct WalkBackAndForth {
  Walk walk = Walk::kDiagonal;
  int32_t queued = 0;   // the steps queued, of every leg
  void Frame() {
    if (g_Walk.count == 0) datakit::QueueAgreedStep(LegDirection(walk, queued++ / kLegSteps % 2));
    WalkUpdate();
  }
};

// The actions go to the animation list, as the running client's do.
struct ActionList : ActionListServices {
  void AnimationStart(CMobile* m) override { AnimatingMobiles::Start(m); }
  bool AnimationStop(CMobile* m) override { return AnimatingMobiles::Stop(m, 0) != 0; }
};

// A frame of the crowd as the running client takes it: the server's
// packets first (every mobile whose action ended starts it again), then
// RenderFrame, which draws the world and only then steps the actions, so
// that a step's changes are drawn by the next frame. A frame timed the
// other way round would pair each step with the redraw of its own changes:
// with the actions stepping every other frame, the frames that draw would
// carry every step and the frames that draw nothing none, which no frame
// of the client does. The crowd is asked from an array: a walk of the
// mobiles' list, one wait per link, costs more than the restarts of most
// frames, and the client makes no such walk.
//
// Each person keeps its own schedule: three in four show a frame of their
// action for two world frames, the fourth for three (the server's delay),
// and they start over three frames, so that about half of them step in a
// frame rather than all of them in every other one.
std::vector<CMobile*> g_crowd;

int32_t CrowdDelay(size_t i) { return i % 4 == 3 ? 1 : 0; }

void CrowdRestart() {
  for (size_t i = 0; i < g_crowd.size(); ++i)
    if (!g_crowd[i]->actionPlaying) g_crowd[i]->StartAction(9, 7, CrowdDelay(i), 1, 0, 0);
}

// The crowd started over three frames, a third at each.
void StartCrowd() {
  for (int32_t frame = 0; frame < 3; ++frame) {
    for (size_t i = size_t(frame); i < g_crowd.size(); i += 3) g_crowd[i]->StartAction(9, 7, CrowdDelay(i), 1, 0, 0);
    DrawManager::RedrawDirtyRects();
    AnimatingMobiles::UpdateAll();
  }
}

// What the crowd's frames took. A frame that draws (its world drawn, as
// RenderFrame tells) adds its whole processor time to `drawing`, and its
// restarts and its step (wall clock: a read of the thread's processor time
// costs more than a frame's step) to `drawingRestarts` and `drawingUpdate`;
// every frame adds its restarts and step together to `update`.
// With the player walking among the crowd, his step goes on after the
// restarts, as the world step takes it before the redraw; it adds to
// `drawingWalk` as the restarts do.
struct CrowdTimes {
  std::vector<double> update, drawing, drawingRestarts, drawingUpdate, drawingWalk;
};

void CrowdFrame(int64_t* rects, CrowdTimes* times, WalkBackAndForth* walker) {
  const double start = ThreadNs();
  const double restartNs = bench::Interleaved::Time(CrowdRestart);
  const double walkNs = walker ? bench::Interleaved::Time([walker] { walker->Frame(); }) : 0;
  const bool draws = DrawManager::HasWorkToDraw();
  // A frame bound to a full redraw draws the window as one rectangle, as
  // FrameRects counts it.
  *rects += DrawManager::wholeScreenDirty || DrawManager::CheaperAsFullRedraw() ? 1 : DrawManager::DirtyRectCount();
  DrawManager::RedrawDirtyRects();
  benchmark::DoNotOptimize(BackBufferPixels());
  const double stepNs = bench::Interleaved::Time(AnimatingMobiles::UpdateAll);
  times->update.push_back(restartNs + stepNs);
  if (!draws) return;
  times->drawing.push_back(ThreadNs() - start);
  times->drawingRestarts.push_back(restartNs);
  times->drawingUpdate.push_back(stepNs);
  times->drawingWalk.push_back(walkNs);
}

// Where each of the crowd stands in its action.
std::vector<int32_t> CrowdPlaces() {
  std::vector<int32_t> places;
  for (CMobile* m : g_crowd) places.push_back(m->actionPlaying ? m->actionFrame + 64 * m->actionRepeatLeft : -1);
  return places;
}

double Mean(const std::vector<double>& v) {
  double mean = 0;
  for (double x : v) mean += x / double(v.size());
  return mean;
}

// The frames of two rounds of the crowd's action (a round is 15 walks), a
// census of each.
constexpr int32_t kCrowdCensusFrames = 30;

// {width, height, all in view, player walking}: "mean_vs_full_redraw" is
// the mean of the frames that draw over the hot full redraw's median, both
// in the processor time they take ("mean_vs_full_redraw_after_work" over
// the median of the full redraws right after a frame,
// "mean_vs_full_redraw_goal" the goal of a crowd all in view); "drawing"
// the share of frames that draw; "changing" the share of the crowd that
// stepped in a frame. Of the mean, "restarts_vs_full_redraw" is the
// restarts' part (the frame after the crowd's actions end restarts them
// all), "update_vs_full_redraw" the step's and "draw_vs_full_redraw" the
// rest, the redraw's: a frame whose changes pass the bound is drawn whole,
// so that part stands against 1, the same window drawn hot. "over_layer"
// is the share of the frames that draw drawn over the kept layer of the
// world without its movers (render/KeptLayer.h), "layer_builds" the layers
// built while timed, "data_changes" and "layer_changes" the changes of the
// data caches (DataChanges) and of the layer's items (KeptLayer::Changes)
// per frame that draws: either one sends the frames after it the old way,
// drawn whole, until the layer is built again. With the player walking
// diagonally there and back among the crowd (the view following him),
// "walk_vs_full_redraw" is his step's part of the mean, left out of the
// redraw's.
void BM_CrowdFrame(benchmark::State& state) {
  const int32_t width = int32_t(state.range(0)), height = int32_t(state.range(1));
  ActionList actions;
  ActionListServicesSlot::Set(&actions);
  BuildDenseScene(width, height, 0, 0, false, state.range(2) != 0 ? Crowd::kAllInView : Crowd::kOneInTen);
  int64_t mobiles = 0, rects = 0, frames = 0;
  CrowdTimes times;
  g_crowd.clear();
  for (CMobile* m = WorldLists::mobiles.head; m; m = m->mobileNext) g_crowd.push_back(m);
  mobiles = int64_t(g_crowd.size());
  const bool walking = state.range(3) != 0;
  WalkBackAndForth walker;
  if (walking) PlacePlayer(LegDirection(walker.walk, 0));
  FullRedraw();
  StartCrowd();
  bench::RunCensus census;
  int64_t changed = 0;
  for (int32_t i = 0; i < kCrowdCensusFrames; ++i) {
    CrowdRestart();
    if (walking) walker.Frame();
    TakeFrameCensus(width, height, &census);
    DrawManager::RedrawDirtyRects();
    const std::vector<int32_t> before = CrowdPlaces();
    AnimatingMobiles::UpdateAll();
    const std::vector<int32_t> after = CrowdPlaces();
    for (size_t k = 0; k < before.size(); ++k) changed += before[k] != after[k];
  }
  FullRedrawThreadNs fullThreadNs;
  const int64_t layerFrames = KeptLayer::framesDrawn, layerBuilds = KeptLayer::builds;
  const uint64_t dataChanges = DataChanges::Count(), layerChanges = KeptLayer::Changes();
  TimeFrame(
      state, width, height, census,
      [&] {
        CrowdFrame(&rects, &times, walking ? &walker : nullptr);
        ++frames;
      },
      &fullThreadNs);
  state.counters["over_layer"] =
      double(KeptLayer::framesDrawn - layerFrames) / double(std::max<size_t>(times.drawing.size(), 1));
  state.counters["layer_builds"] = double(KeptLayer::builds - layerBuilds);
  const double drawingFrames = double(std::max<size_t>(times.drawing.size(), 1));
  state.counters["data_changes"] = double(DataChanges::Count() - dataChanges) / drawingFrames;
  state.counters["layer_changes"] = double(KeptLayer::Changes() - layerChanges) / drawingFrames;
  const double full = bench::Interleaved::Median(fullThreadNs.hot);
  const double restarts = Mean(times.drawingRestarts) / full, update = Mean(times.drawingUpdate) / full;
  const double walk = Mean(times.drawingWalk) / full;
  state.counters["mean_vs_full_redraw"] = Mean(times.drawing) / full;
  state.counters["mean_vs_full_redraw_after_work"] =
      Mean(times.drawing) / bench::Interleaved::Median(fullThreadNs.afterWork);
  if (state.range(2) != 0) state.counters["mean_vs_full_redraw_goal"] = kCrowdGoal;
  state.counters["changing"] = double(changed) / double(kCrowdCensusFrames) / double(std::max<int64_t>(mobiles, 1));
  state.counters["restarts_vs_full_redraw"] = restarts;
  state.counters["update_vs_full_redraw"] = update;
  if (walking) state.counters["walk_vs_full_redraw"] = walk;
  state.counters["draw_vs_full_redraw"] = Mean(times.drawing) / full - restarts - update - walk;
  state.counters["drawing"] = double(times.drawing.size()) / double(std::max<int64_t>(frames, 1));
  state.counters["update_us"] = bench::Interleaved::Median(times.update) / 1000;
  state.counters["mobiles"] = double(mobiles);
  state.counters["in_view"] = double(MobilesInView(width, height));
  state.counters["rects"] = double(rects) / double(std::max<int64_t>(frames, 1));
  AnimatingMobiles::Clear();
  g_crowd.clear();
  if (walking) RemovePlayer();
  ActionListServicesSlot::Set(nullptr);
  EndScene();
}

// A walking frame as the world step runs it: the player's step goes on a
// frame (his figure taken out of the draw list, moved and linked again, the
// view following him), then the strips that came into view are drawn, or
// copied from what was drawn ahead beyond the window's edges
// (render/DrawAhead.h).
void WalkingFrame() {
  WalkUpdate();
  DrawManager::RedrawDirtyRects();
  benchmark::DoNotOptimize(BackBufferPixels());
}

// A walk there and back: kLegSteps steps one way, as many back, ending
// where it started, a frame at a time; gives the frames. What is drawn
// ahead pays off over the frames that copy from it, so the time of a
// walking frame is the mean over a walk's frames; the full redraws it
// stands against are timed between walks, at the walk's end. Each walk
// starts with nothing drawn ahead, as after a full redraw: a walk that ends
// where it started would otherwise find the pictures the last one drew
// (a reference follows every other walk, and two of the four are full
// redraws: three walks in four follow none), and pictures deep enough to
// hold a whole leg would be drawn once for many walks.

int32_t WalkThereAndBack(Walk walk) {
  DrawAhead::Forget();
  int32_t frames = 0;
  for (int32_t leg : {0, 1})
    for (int32_t queued = 0; queued < kLegSteps || g_Walk.count > 0; ++frames) {
      if (g_Walk.count == 0) {
        datakit::QueueAgreedStep(LegDirection(walk, leg));
        ++queued;
      }
      WalkingFrame();
    }
  return frames;
}

// {width, height, lights, ambient, mobiles, vertical}: "vs_full_redraw",
// "vs_full_redraw_after_work", "vs_memcpy" and "vs_floor" are a walk's time
// over its frames against the hot full redraw's, the full redraw's right
// after a walk, the hot memcpy's and the floor's (every frame of a walk
// there and back, as a census); "frames_per_step" the frames a step takes,
// "drawn_ahead" the pictures drawn ahead and "copied" the strips copied
// from them, per frame.
void BM_WalkFrame(benchmark::State& state) {
  const int32_t width = int32_t(state.range(0)), height = int32_t(state.range(1));
  const Walk walk = state.range(5) != 0 ? Walk::kVertical : Walk::kDiagonal;
  BuildDenseScene(width, height, int32_t(state.range(2)), int32_t(state.range(3)), false,
                  state.range(4) != 0 ? Crowd::kOneInTen : Crowd::kNone);
  PlacePlayer(LegDirection(walk, 0));
  FullRedraw();
  // Every frame of a walk there and back.
  bench::RunCensus census;
  for (int32_t leg : {0, 1})
    for (int32_t queued = 0; queued < kLegSteps || g_Walk.count > 0;) {
      if (g_Walk.count == 0) {
        datakit::QueueAgreedStep(LegDirection(walk, leg));
        ++queued;
      }
      WalkUpdate();
      TakeFrameCensus(width, height, &census);
      DrawManager::RedrawDirtyRects();
    }
  const int32_t framesPerWalk = WalkThereAndBack(walk);
  const uint64_t drawings = DrawAhead::Drawings(), copies = DrawAhead::Copies();
  int64_t frames = 0;
  TimeFrame(
      state, width, height, census,
      [&] { frames += WalkThereAndBack(walk); }, nullptr, framesPerWalk, kWalkGoal);
  state.counters["frames_per_step"] = double(framesPerWalk) / (2 * kLegSteps);
  state.counters["drawn_ahead"] = double(DrawAhead::Drawings() - drawings) / double(std::max<int64_t>(frames, 1));
  state.counters["copied"] = double(DrawAhead::Copies() - copies) / double(std::max<int64_t>(frames, 1));
  RemovePlayer();
  EndScene();
}

// {width, height, lights, ambient, coloured, mobiles}
void RedrawCases(benchmark::internal::Benchmark* b) {
  for (const auto& size : {std::pair{640, 480}, std::pair{800, 600}}) {
    b->Args({size.first, size.second, 0, 0, 0, 0});
    for (int coloured : {0, 1})
      for (int lights : {50, 200})
        for (int ambient : {0, 20}) b->Args({size.first, size.second, lights, ambient, coloured, 0});
    for (int coloured : {0, 1}) b->Args({size.first, size.second, 100, 20, coloured, 1});
  }
}

BENCHMARK(BM_FullRedraw)->Apply(RedrawCases)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame256Rects)
    ->Args({640, 480, 0, 0, 0})
    ->Args({640, 480, 100, 20, 0})
    ->Args({800, 600, 100, 20, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrowdFrame)
    ->Args({640, 480, 0, 0})
    ->Args({800, 600, 0, 0})
    ->Args({640, 480, 1, 0})
    ->Args({800, 600, 1, 0})
    ->Args({640, 480, 1, 1})
    ->Args({800, 600, 1, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WalkFrame)
    ->Args({640, 480, 0, 0, 0, 0})
    ->Args({640, 480, 100, 20, 1, 0})
    ->Args({640, 480, 0, 0, 0, 1})
    ->Args({640, 480, 100, 20, 1, 1})
    ->Args({800, 600, 0, 0, 0, 0})
    ->Args({800, 600, 100, 20, 1, 0})
    ->Args({800, 600, 0, 0, 0, 1})
    ->Args({800, 600, 100, 20, 1, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

// A game frame with graphical effects and rain against the same frame
// without them, in the dense scene at 640 x 480: the effects' and the
// windows' update, the weather's, a full redraw of the world and the
// windows drawn over it. 100 effects (half flying across the view, half
// playing in place, the kit's animated art) are kept up, made again as they
// end; the rain is the full 70 particles. "vs_no_effects" is the median
// frame with them over the median frame without (measured before and after).
namespace effectsbench {

constexpr int32_t kEffects = 100;

void GameFrame() {
  CGumpManager::Update();
  WeatherManager::Update();
  FullRedraw();
  CGumpManager::DrawAllGumps(ScreenRect{0, 0, 640, 480}, false);
  benchmark::DoNotOptimize(BackBufferPixels());
}

int32_t EffectCount() {
  int32_t n = 0;
  for (CGump* g = CGumpManager::head; g; g = g->next) n += g->IsMissile() ? 1 : 0;
  return n;
}

void KeepEffects() {
  for (int32_t i = EffectCount(); i < kEffects; ++i) {
    EffectArgs a;
    a.graphic = i % 2 ? datakit::kKitMissileArt : datakit::kKitSparkleArt;
    a.kind = i % 2 ? kEffectMoving : kEffectFixedAt;
    a.from = EffectPoint{kCentreX - 10 + i % 20, kCentreY - 10 + (i * 7) % 20, 0};
    a.to = EffectPoint{kCentreX + 10 - (i * 3) % 20, kCentreY + 10 - i % 20, 0};
    a.speed = 1;
    a.duration = 60;
    CreateGraphicalEffectEx(a);
  }
  if (WeatherManager::State() == kWeatherNone) WeatherManager::HandleWeatherPacket(1, 70, 0);
}

void BM_FrameWithEffectsAndRain(benchmark::State& state) {
  BuildDenseScene(640, 480, 0, 0, false);
  if (!CGumpManager::started()) CGumpManager::startup();
  WeatherManager::startup();
  std::vector<double> without;
  for (int i = 0; i < 40; ++i) without.push_back(bench::Interleaved::Time(GameFrame));
  std::vector<double> with;
  for (auto _ : state)
    with.push_back(bench::Interleaved::Time([] {
      KeepEffects();
      GameFrame();
    }));
  // The plain frames once more after, so that both sides see the machine
  // before and after the frames with effects.
  CMissileGump::DeleteAll();
  WeatherManager::DeleteParticles();
  for (int i = 0; i < 40; ++i) without.push_back(bench::Interleaved::Time(GameFrame));
  state.counters["vs_no_effects"] = bench::Interleaved::Median(with) / bench::Interleaved::Median(without);
  state.counters["frame_us"] = bench::Interleaved::Median(with) / 1000;
  state.counters["plain_frame_us"] = bench::Interleaved::Median(without) / 1000;
  WeatherManager::shutdown();
  EndScene();
}

BENCHMARK(BM_FrameWithEffectsAndRain)->Unit(benchmark::kMicrosecond);

}  // namespace effectsbench
