// A client at rest: frames that change nothing are not shown, changed ones
// only by their changed tiles; the headless clock is the real one unless a
// test asks; the termination signals end the loop as a quit does; the SDL
// backend's waits on sockets share one watcher thread.
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/LoopbackPeer.h"
#include "support/SdlEvents.h"
#include "support/TestSupport.h"

namespace {

constexpr int kW = 640, kH = 480;

bool operator==(const plat::PresentRect& a, const plat::PresentRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

struct Shown {
  int x, y, width, height;
};

TEST(PresentChanges, OnlyChangedTilesAreShownAndEqualFramesNotAtAll) {
  plat::Init(plat::Backend::Headless);
  std::vector<uint16_t> frame(size_t(kW) * kH, 0x1234);
  plat::PresentFrame(frame.data(), kW, kH, kW, plat::PixelFormat::RGB555);
  ASSERT_EQ(plat::LastFrame().presents, 1u);
  ASSERT_EQ(plat::LastFrame().shown.size(), 1u);
  EXPECT_TRUE(plat::LastFrame().shown[0] == (plat::PresentRect{0, 0, kW, kH}));

  const struct {
    std::vector<std::pair<int, int>> pixels;   // changed (x, y)
    std::vector<Shown> shown;
  } cases[] = {
      {{}, {}},
      {{{0, 0}}, {{0, 0, 64, 32}}},
      {{{639, 479}}, {{576, 448, 64, 32}}},
      // Two tiles side by side in a band are one rectangle; a gap splits.
      {{{63, 40}, {64, 40}}, {{0, 32, 128, 32}}},
      {{{10, 40}, {200, 40}}, {{0, 32, 64, 32}, {192, 32, 64, 32}}},
      {{{70, 5}, {70, 33}}, {{64, 0, 64, 32}, {64, 32, 64, 32}}},
  };
  for (const auto& c : cases) {
    const uint32_t presents = plat::LastFrame().presents, unchanged = plat::LastFrame().unchanged;
    for (auto [x, y] : c.pixels) frame[size_t(y) * kW + x] ^= 0x7FFF;
    plat::PresentFrame(frame.data(), kW, kH, kW, plat::PixelFormat::RGB555);
    const plat::Frame& f = plat::LastFrame();
    EXPECT_EQ(f.pixels, frame);
    if (c.shown.empty()) {
      EXPECT_EQ(f.presents, presents);
      EXPECT_EQ(f.unchanged, unchanged + 1);
      continue;
    }
    EXPECT_EQ(f.presents, presents + 1);
    ASSERT_EQ(f.shown.size(), c.shown.size());
    for (size_t i = 0; i < c.shown.size(); ++i)
      EXPECT_TRUE(f.shown[i] == (plat::PresentRect{c.shown[i].x, c.shown[i].y, c.shown[i].width, c.shown[i].height}))
          << i << ": " << f.shown[i].x << "," << f.shown[i].y << " " << f.shown[i].width << "x" << f.shown[i].height;
  }
  // Another format or size is shown whole, even with the same pixels.
  plat::PresentFrame(frame.data(), kW, kH, kW, plat::PixelFormat::RGB565);
  EXPECT_TRUE(plat::LastFrame().shown[0] == (plat::PresentRect{0, 0, kW, kH}));
  plat::PresentFrame(frame.data(), 600, 400, kW, plat::PixelFormat::RGB565);
  EXPECT_TRUE(plat::LastFrame().shown[0] == (plat::PresentRect{0, 0, 600, 400}));
  EXPECT_EQ(plat::LastFrame().pixels[size_t(399) * 600 + 599], frame[size_t(399) * kW + 599]);
}

TEST(HeadlessClock, RealUnlessATestAsksForTheVirtualOne) {
  const int code = test::RunInChild([] {
    plat::UseVirtualClockWhenHeadless(false);
    plat::Init(plat::Backend::Headless);
    if (plat::VirtualClockOn()) return 1;
    // A wait takes real time.
    const uint32_t before = plat::Ticks();
    plat::Event e;
    plat::WaitEvent(&e, 30);
    if (plat::Ticks() - before < 25) return 2;
    plat::UseVirtualClockWhenHeadless(true);
    plat::Init(plat::Backend::Headless);
    return plat::VirtualClockOn() ? 0 : 3;
  });
  EXPECT_EQ(code, 0);
}

TEST(TerminationSignals, EndTheLoopAsAQuitOfCodeZero) {
  for (int signal : {SIGTERM, SIGINT}) {
    const int code = test::RunInChild([signal] {
      plat::QuitOnTerminationSignals();
      plat::Event e;
      while (plat::PollEvent(&e)) {
      }
      raise(signal);
      if (!plat::WaitEvent(&e, 10)) return 1;
      return e.type == plat::EventType::Quit && e.quitCode == 0 ? 0 : 2;
    });
    EXPECT_EQ(code, 0) << signal;
  }
}

// The threads of this process, as the system lists them.
std::vector<std::string> Threads() {
  std::vector<std::string> ids = plat::ListFolder("/proc/self/task");
  std::sort(ids.begin(), ids.end());
  return ids;
}

// How often a thread of this process has given up its processor to wait.
long Waits(const std::string& thread) {
  std::vector<uint8_t> status;
  if (!plat::ReadWholeFile("/proc/self/task/" + thread + "/status", &status)) return -1;
  const std::string text(status.begin(), status.end());
  const std::string field = "voluntary_ctxt_switches:";
  const size_t at = text.find(field);
  return at == std::string::npos ? -1 : std::stol(text.substr(at + field.size()));
}

// Waits until the thread sleeps (it may not have run yet since it was
// handed something to do).
void AwaitSleep(const std::string& thread) {
  for (int i = 0; i < 2000; ++i) {
    std::vector<uint8_t> stat;
    if (!plat::ReadWholeFile("/proc/self/task/" + thread + "/stat", &stat)) return;
    const std::string text(stat.begin(), stat.end());
    const size_t end = text.rfind(')');
    if (end != std::string::npos && end + 2 < text.size() && text[end + 2] == 'S') return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// A UDP socket on the loopback address, and its port.
struct LoopbackSocket {
  static constexpr uint32_t kLoopback = 0x7F000001;
  plat::SocketHandle socket = plat::OpenUdpSocket();
  uint16_t port = plat::BindSocket(socket, kLoopback, 0) ? plat::SocketLocalPort(socket) : 0;
};

// Sends one byte to the port a little later, from another thread.
std::thread SendLater(plat::SocketHandle sender, uint16_t port) {
  return std::thread([sender, port] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const uint8_t byte = 1;
    plat::SendDatagram(sender, &byte, 1, LoopbackSocket::kLoopback, port);
  });
}

// A client in the world waits on its socket every frame: the waits end when
// data arrives, and one watcher thread serves them all, its watch going on
// from wait to wait while the socket stays the same; a socket closed and
// another opened (perhaps under the same number) is watched anew. The
// backend's stop ends the thread.
TEST(SdlSocketWait, EndsOnDataAndOneWatchServesTheWaitsOnASocket) {
  if (!test::StartSdlWithoutDisplay()) GTEST_SKIP() << "no SDL video: " << plat::LastError();
  LoopbackSocket first;
  const plat::SocketHandle sender = plat::OpenUdpSocket();
  ASSERT_NE(first.port, 0);
  const std::vector<std::string> before = Threads();
  plat::SocketWatch watch{first.socket, false};
  plat::Event e;
  EXPECT_FALSE(plat::WaitEvent(&e, 2, {&watch, 1}));
  const std::vector<std::string> watching = Threads();
  ASSERT_EQ(watching.size(), before.size() + 1);
  std::string watcher;
  for (const std::string& id : watching)
    if (std::find(before.begin(), before.end(), id) == before.end()) watcher = id;
  AwaitSleep(watcher);
  const long waits = Waits(watcher);
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(plat::WaitEvent(&e, 2, {&watch, 1}));
  EXPECT_EQ(Threads(), watching);
  EXPECT_EQ(Waits(watcher), waits);   // not woken by the waits

  // Without the watcher this would wait the whole ten seconds.
  std::thread later = SendLater(sender, first.port);
  EXPECT_FALSE(plat::WaitEvent(&e, 10000, {&watch, 1}));
  later.join();
  uint8_t byte = 0;
  EXPECT_EQ(plat::ReceiveDatagram(first.socket, &byte, 1, nullptr, nullptr), 1);
  EXPECT_FALSE(plat::WaitEvent(&e, 2, {&watch, 1}));

  AwaitSleep(watcher);
  const long watchingFirst = Waits(watcher);
  plat::CloseSocket(first.socket);
  LoopbackSocket second;
  ASSERT_NE(second.port, 0);
  watch.socket = second.socket;
  EXPECT_FALSE(plat::WaitEvent(&e, 2, {&watch, 1}));
  AwaitSleep(watcher);
  EXPECT_GT(Waits(watcher), watchingFirst);   // called off and handed the new socket
  later = SendLater(sender, second.port);
  EXPECT_FALSE(plat::WaitEvent(&e, 10000, {&watch, 1}));
  later.join();
  plat::SocketReady ready;
  EXPECT_EQ(plat::SelectSocket(second.socket, false, &ready, 0), 1);
  EXPECT_EQ(Threads(), watching);

  plat::CloseSocket(second.socket);
  plat::CloseSocket(sender);
  test::StopSdlWithoutDisplay();
  EXPECT_EQ(Threads(), before);
}

// A connection closed while the watcher waits on it ends at once for its
// peer, whether closed or reset: a thread asleep on a socket keeps it alive
// past its close, and the peer would hear nothing until that wait ended,
// which nothing else brings once the program has stopped waiting.
TEST(SdlSocketWait, AConnectionClosedDuringTheWatchEndsAtOnceForItsPeer) {
  if (!test::StartSdlWithoutDisplay()) GTEST_SKIP() << "no SDL video: " << plat::LastError();
  const struct {
    const char* name;
    void (*close)(plat::SocketHandle);
    int received;   // what the peer's receive returns then
    int error;      // and the error of a failed receive
  } closes[] = {
      {"close", plat::CloseSocket, 0, plat::kSockNoError},
      {"reset", plat::ResetAndCloseSocket, -1, plat::kSockConnectionReset},
  };
  const std::vector<std::string> before = Threads();
  for (const auto& c : closes) {
    SCOPED_TRACE(c.name);
    test::LoopbackPeer peer;
    const plat::SocketHandle client = plat::OpenTcpSocket();
    ASSERT_TRUE(plat::ConnectSocket(client, test::kLoopback, peer.port()) && peer.Accept());
    plat::SocketWatch watch{client, false};
    plat::Event e;
    EXPECT_FALSE(plat::WaitEvent(&e, 2, {&watch, 1}));
    for (const std::string& id : Threads())
      if (std::find(before.begin(), before.end(), id) == before.end()) AwaitSleep(id);
    c.close(client);
    plat::SocketReady ready;
    const bool ended = plat::SelectSocket(peer.connection(), false, &ready, test::kPeerWaitMs) == 1;
    EXPECT_TRUE(ended) << "the peer hears nothing of the close";
    if (!ended) continue;
    uint8_t byte = 0;
    EXPECT_EQ(plat::ReceiveOnSocket(peer.connection(), &byte, 1), c.received);
    if (c.received < 0) {
      EXPECT_EQ(plat::SocketLastError(), c.error);
    }
  }
  test::StopSdlWithoutDisplay();
  EXPECT_EQ(Threads(), before);
}

// Under SDL the wait itself takes in what the window system sent: an event
// already in SDL's queue ends the wait at once, and the events after it wait
// in SDL's queue for the next poll.
TEST(SdlSocketWait, AnEventInSdlsQueueEndsTheWait) {
  if (!test::StartSdlWithoutDisplay()) GTEST_SKIP() << "no SDL video: " << plat::LastError();
  for (SDL_Keycode key : {SDLK_a, SDLK_b}) test::PushSdlKey(key, true);
  plat::Event e;
  ASSERT_TRUE(plat::WaitEvent(&e, 10000));
  EXPECT_EQ(e.type, plat::EventType::KeyDown);
  EXPECT_EQ(e.key, plat::kKeyA);
  ASSERT_TRUE(plat::PollEvent(&e));
  EXPECT_EQ(e.type, plat::EventType::KeyDown);
  EXPECT_EQ(e.key, plat::kKeyA + 1);
  EXPECT_FALSE(plat::PollEvent(&e));
  test::StopSdlWithoutDisplay();
}

// The SDL backend on the X server of DISPLAY. A virtual display on a loaded
// machine may refuse a connection for a moment, and SDL then starts on
// another video driver, where the waits are not the X server's: the start
// is made again.
bool StartSdlOnXServer() {
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (plat::Init(plat::Backend::Sdl)) {
      const char* driver = SDL_GetCurrentVideoDriver();
      if (driver && std::string(driver) == "x11") return true;
      plat::Init(plat::Backend::Headless);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// With an X server behind the window the wait sleeps on the server's socket
// and the program's sockets together, with no thread of its own: events
// already in SDL's queue end it at once, and so do data on a socket and what
// the server sends (here its notice of the title just changed, a request the
// wait sends on if SDL has not).
TEST(SdlServerWait, EndsOnQueuedEventsSocketDataAndWhatTheServerSends) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display (DISPLAY is not set): run the tests under xvfb-run";
  if (!StartSdlOnXServer()) GTEST_SKIP() << "the SDL backend does not start on the X server here: " << plat::LastError();
  plat::WindowDesc desc;
  desc.title = "rest";
  desc.width = kW;
  desc.height = kH;
  ASSERT_TRUE(plat::CreateMainWindow(desc));
  plat::Event e;
  // The window's first events (exposure, focus) come and go.
  for (int i = 0; i < 20; ++i) {
    while (plat::WaitEvent(&e, 10)) {
    }
  }
  const std::vector<std::string> before = Threads();
  using Clock = std::chrono::steady_clock;
  constexpr auto kLongWait = std::chrono::milliseconds(5000);

  for (SDL_Keycode key : {SDLK_a, SDLK_b}) test::PushSdlKey(key, true);
  ASSERT_TRUE(plat::WaitEvent(&e, 10000));
  EXPECT_EQ(e.key, plat::kKeyA);
  ASSERT_TRUE(plat::PollEvent(&e));
  EXPECT_EQ(e.key, plat::kKeyA + 1);

  LoopbackSocket socket;
  const plat::SocketHandle sender = plat::OpenUdpSocket();
  ASSERT_NE(socket.port, 0);
  plat::SocketWatch watch{socket.socket, false};
  Clock::time_point start = Clock::now();
  std::thread later = SendLater(sender, socket.port);
  while (plat::WaitEvent(&e, 10000, {&watch, 1})) {
  }
  later.join();
  EXPECT_LT(Clock::now() - start, kLongWait);
  uint8_t byte = 0;
  EXPECT_EQ(plat::ReceiveDatagram(socket.socket, &byte, 1, nullptr, nullptr), 1);
  EXPECT_EQ(Threads(), before);

  start = Clock::now();
  plat::SetWindowTitle("rest again");
  plat::WaitEvent(&e, 10000);
  EXPECT_LT(Clock::now() - start, kLongWait);

  plat::CloseSocket(socket.socket);
  plat::CloseSocket(sender);
  plat::DestroyMainWindow();
  plat::Init(plat::Backend::Headless);
}

// The network step after the wait takes what the wait saw of a socket it
// watched instead of asking the socket again (a call a pass at rest), once:
// a byte that came after the wait looked is found by the next look or the
// next wait, which ends at once. A look for other readiness than the wait
// watched, or at a socket closed since, asks the socket; so does every look
// without an X server's wait before it.
TEST(SdlServerWait, TheNetworkStepTakesWhatTheWaitSawOfItsSockets) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display (DISPLAY is not set): run the tests under xvfb-run";
  if (!StartSdlOnXServer()) GTEST_SKIP() << "the SDL backend does not start on the X server here: " << plat::LastError();
  plat::WindowDesc desc;
  desc.title = "network step";
  desc.width = kW;
  desc.height = kH;
  ASSERT_TRUE(plat::CreateMainWindow(desc));
  plat::Event e;
  LoopbackSocket socket;
  const plat::SocketHandle sender = plat::OpenUdpSocket();
  ASSERT_NE(socket.port, 0);
  plat::SocketWatch watch{socket.socket, false};
  uint8_t byte = 1;
  auto quietWait = [&] {
    // The window's own events (exposure, focus) come and go first: a wait
    // that takes one never looks at the sockets.
    for (int i = 0; i < 50; ++i)
      if (!plat::WaitEvent(&e, 5, {&watch, 1})) return true;
    return false;
  };

  ASSERT_TRUE(quietWait());
  ASSERT_EQ(plat::SendDatagram(sender, &byte, 1, LoopbackSocket::kLoopback, socket.port), 1);
  plat::SocketReady ready;
  ready.read = true;
  EXPECT_EQ(plat::SocketReadyAfterWait(socket.socket, false, &ready), 0);
  EXPECT_FALSE(ready.read);
  EXPECT_EQ(plat::SocketReadyAfterWait(socket.socket, false, &ready), 1);
  EXPECT_TRUE(ready.read);
  // The next wait sees the byte at once, and says so.
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  while (plat::WaitEvent(&e, 10000, {&watch, 1})) {
  }
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(5000));
  ready = plat::SocketReady{};
  EXPECT_EQ(plat::SocketReadyAfterWait(socket.socket, false, &ready), 1);
  EXPECT_TRUE(ready.read);
  EXPECT_EQ(plat::ReceiveDatagram(socket.socket, &byte, 1, nullptr, nullptr), 1);

  // Write readiness the wait did not watch: the socket is asked.
  ASSERT_TRUE(quietWait());
  EXPECT_EQ(plat::SocketReadyAfterWait(socket.socket, true, &ready), 1);
  EXPECT_TRUE(ready.write);

  // A socket closed after the wait, and another under its number.
  ASSERT_TRUE(quietWait());
  plat::CloseSocket(socket.socket);
  LoopbackSocket again;
  ASSERT_NE(again.port, 0);
  ASSERT_EQ(plat::SendDatagram(sender, &byte, 1, LoopbackSocket::kLoopback, again.port), 1);
  EXPECT_EQ(plat::SocketReadyAfterWait(again.socket, false, &ready), 1);
  EXPECT_TRUE(ready.read);

  plat::CloseSocket(again.socket);
  plat::DestroyMainWindow();
  plat::Init(plat::Backend::Headless);

  // Headless, each look asks the socket.
  LoopbackSocket headless;
  ASSERT_NE(headless.port, 0);
  plat::SocketWatch headlessWatch{headless.socket, false};
  EXPECT_FALSE(plat::WaitEvent(&e, 5, {&headlessWatch, 1}));
  ASSERT_EQ(plat::SendDatagram(sender, &byte, 1, LoopbackSocket::kLoopback, headless.port), 1);
  EXPECT_EQ(plat::SocketReadyAfterWait(headless.socket, false, &ready), 1);
  EXPECT_TRUE(ready.read);
  plat::CloseSocket(headless.socket);
  plat::CloseSocket(sender);
}

}  // namespace
