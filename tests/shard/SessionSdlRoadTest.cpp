// The whole session of the session road played twice: once on the headless
// backend, once under the SDL backend in a real window on the display (the
// CI runs the tests under a virtual X server), where every key, every line
// of text and every button reaches the program through the window system's
// queue as key, text and button events. Both reach every step with the same
// requests to the shard and the same windows in the same places, the window
// shows the program's frame pixel for pixel, and each step's frame matches
// the headless one but for what moves by time (the SDL backend runs on the
// real clock).
#include <SDL.h>
#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "ClientRoadPackets.h"
#include "RoadInput.h"
#include "RoadPlayer.h"
#include "RoadSteps.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "app/ServerConfigFiles.h"
#include "gumps/GumpManager.h"
#include "SdlRoadHands.h"
#include "support/SdlEvents.h"

namespace {

using namespace test::road;

constexpr int kFrameLimit = 60000;
// What may differ between the two runs' frames of a step: inside the
// player's windows only where they let the world show through (rain, a
// mobile's step), over the whole frame also what the clock moves (overhead
// texts fading, the journal's lines, damage numbers rising).
constexpr size_t kWindowsDifferingPercent = 2, kFrameDifferingPercent = 10;

bool DisplayAvailable() {
  const char* x = getenv("DISPLAY");
  return x && *x;
}

// What one run showed at each step, and what it sent.
struct SessionRun {
  std::vector<std::string> reached;
  std::vector<plat::Frame> frames;
  std::vector<std::vector<ScreenRect>> windows;   // the player's windows at each step
  std::vector<std::vector<uint8_t>> requests;     // what the player's actions asked
  std::vector<size_t> windowDiffering;            // SDL: window pixels unlike the frame
};

// The player's windows on the screen, front first: what the session opens
// (the overhead texts, the journal's lines and the damage numbers move by
// time, and the world shows through the translucent target bar: they are
// left out).
std::vector<ScreenRect> PlayerWindows() {
  std::vector<ScreenRect> out;
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (g->visible && (g->IsPaperdoll() || g->IsContainer() || g->IsShop() || g->IsBill() || g->IsSpellbook() ||
                       g->IsBook()))
      out.push_back(g->ScreenRectangle());
  return out;
}

std::string RectsText(const std::vector<ScreenRect>& rects) {
  std::string out;
  for (const ScreenRect& r : rects)
    out += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ") ";
  return out;
}

std::vector<ScreenRect> InPlaceOrder(std::vector<ScreenRect> rects) {
  std::sort(rects.begin(), rects.end(), [](const ScreenRect& a, const ScreenRect& b) {
    return std::tie(a.left, a.top, a.right, a.bottom) < std::tie(b.left, b.top, b.right, b.bottom);
  });
  return rects;
}

// The requests a person's actions make, with the sub-command of the
// extended ones: what is sent by time (pings, the hardware report, the help
// asked of what the pointer rests on, property lists) is left out.
bool ActionRequest(const shard::Packet& p) {
  switch (p[0]) {
    case 0x06: case 0x07: case 0x08: case 0x09: case 0x3B: case 0x66: case 0x6C: case 0x72: case 0xAD: case 0xD1:
      return true;
    case 0xBF: return p.size() >= 5 && p[4] == 0x1C;
    default: return false;
  }
}

// The pixels of the program's window unlike the frame shown in it.
size_t WindowUnlikeFrame(const plat::Frame& f) {
  int width = 0, height = 0;
  const std::vector<uint32_t> window = test::ReadProgramWindow(&width, &height);
  if (width != f.width || height != f.height) return f.pixels.size();
  const std::vector<uint32_t> shown = test::FrameRgb(f);
  size_t differing = 0;
  for (size_t i = 0; i < shown.size(); ++i) differing += window[i] != shown[i];
  return differing;
}

class SessionSdlRoad : public SdlRoadFixture {
 protected:
  SessionRun Play(const std::string& pictures, bool sdl) {
    // The SDL run keeps real time: on a loaded machine the two presses of
    // a double click can lie further apart than the usual half second and
    // would count as two clicks. Both runs get a long double-click time so
    // that they read the same presses alike.
    plat::SetDoubleClickTime(1500);
    // The shard's notes, shown when it does not see the session end.
    auto notes = std::make_shared<std::vector<std::string>>();
    auto notesLock = std::make_shared<std::mutex>();
    shard::ShardOptions options = StoredConfigOptions(shard::RelayPath::NewConnection);
    options.log = [notes, notesLock](const std::string& text) {
      std::lock_guard<std::mutex> hold(*notesLock);
      notes->push_back(text);
    };
    StartShard(options);
    RoadPlayer player(shard_->loginPort(), pictures);
    player.HideMenubar();
    SessionRun out;
    StepRunner run(SessionSteps(*shard_), pictures);
    run.OnReached([&](size_t) {
      out.frames.push_back(plat::LastFrame());
      out.windows.push_back(PlayerWindows());
      if (sdl) out.windowDiffering.push_back(WindowUnlikeFrame(out.frames.back()));
    });
    PlaySteps(player, run, kFrameLimit);
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    out.reached = run.reached();
    for (const shard::ReceivedPacket& p : shard_->Received())
      if (const shard::Packet bytes(p.bytes.begin(), p.bytes.end()); ActionRequest(bytes))
        out.requests.push_back(std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 5)));
    const bool finished = shard_->WaitUntilFinished(test::kShardPatienceMs);
    std::string lastNotes;
    {
      std::lock_guard<std::mutex> hold(*notesLock);
      for (size_t i = notes->size() > 30 ? notes->size() - 30 : 0; i < notes->size(); ++i) lastNotes += (*notes)[i] + "\n";
    }
    EXPECT_TRUE(finished) << (sdl ? "the SDL run" : "the headless run") << " after " << player.frames()
                          << " frames; the shard's last notes:\n" << lastNotes;
    return out;
  }
};

TEST_F(SessionSdlRoad, TheSessionTypedIntoTheSdlWindowShowsTheHeadlessFrames) {
  if (!DisplayAvailable()) GTEST_SKIP() << "no display (DISPLAY is not set): run the tests under xvfb-run";
  const SessionRun headless = Play("", false);
  ASSERT_EQ(headless.reached.size(), SessionSteps(*shard_).size());

  Restart();
  // SDL's silent audio driver: the display is the virtual one, the sound
  // card none.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!plat::Init(plat::Backend::Sdl)) GTEST_SKIP() << "the SDL backend does not start here: " << plat::LastError();
  Hands() = SdlHands();
  const SessionRun sdl = Play("session-sdl-", true);
  Hands() = InjectingHands();
  // The program's exit list stops the music's refill thread before the
  // audio device of the SDL backend goes.
  plat::RunExitList();
  plat::Init(plat::Backend::Headless);

  ASSERT_EQ(sdl.reached, headless.reached);
  EXPECT_EQ(sdl.requests, headless.requests) << "the same requests, in the same order";
  ASSERT_EQ(sdl.frames.size(), headless.frames.size());
  for (size_t i = 0; i < sdl.frames.size(); ++i) {
    SCOPED_TRACE(sdl.reached[i]);
    EXPECT_EQ(sdl.windowDiffering[i], 0u) << "the window shows the frame";
    const plat::Frame& a = headless.frames[i];
    const plat::Frame& b = sdl.frames[i];
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    // Which of the shop and its bill ends up in front after a double click
    // on a row can differ between the runs (the click's timing), so the
    // windows are compared as places, and the pixels where windows overlap
    // are left out of the windows' share.
    EXPECT_TRUE(InPlaceOrder(sdl.windows[i]) == InPlaceOrder(headless.windows[i]))
        << "the same windows in the same places: " << RectsText(sdl.windows[i]) << " under SDL, "
        << RectsText(headless.windows[i]) << " headless";
    size_t differing = 0, inWindows = 0, area = 0;
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) {
        const size_t p = size_t(y) * size_t(a.width) + size_t(x);
        const bool d = a.pixels[p] != b.pixels[p];
        differing += d;
        const auto covering = std::count_if(sdl.windows[i].begin(), sdl.windows[i].end(), [&](const ScreenRect& r) {
          return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        });
        const bool in = covering == 1;
        area += in;
        inWindows += in && d;
      }
    EXPECT_LE(inWindows * 100, area * kWindowsDifferingPercent) << inWindows << " of " << area;
    EXPECT_LE(differing * 100, a.pixels.size() * kFrameDifferingPercent) << differing << " of " << a.pixels.size();
  }
}

}  // namespace
