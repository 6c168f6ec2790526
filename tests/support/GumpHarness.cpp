/*
 * Drives the windows by hand in a test, with no program loop running. Data is started once per
 * process, then each test's Begin rebuilds the window manager, screen state and back buffer, and
 * End takes them down again. Buttons, text and keys are queued as platform events and pumped
 * through the window procedure at once, while pointer moves and frames call the installed mouse
 * step and window list directly. Time is virtual and passes when a method advances it. Results are
 * read from the window tree, the last shown frame or the ring-shaped back buffer.
 */
#include "gumps/GumpServices.h"
#include "support/GumpHarness.h"

#include <filesystem>
#include <sstream>

#include "app/EntryLinks.h"
#include "app/KOCfg.h"
#include "app/MainWindow.h"
#include "app/Presentation.h"
#include "app/ProductKey.h"
#include "data/FontManager.h"
#include "data/LanguageManager.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "gumps/SimpleGumps.h"
#include "gumps/TooltipGump.h"
#include "platform/platform.h"
#include "support/TestSupport.h"
#include "tools/datakit/DemoInstallation.h"
#include "tools/datakit/WorldPicture.h"

namespace gumptest {

namespace {

// Every queued platform event through the window procedure.
void Pump() {
  // Drains the queue until it is empty, so events left waiting by earlier code are handled here
  // too.
  plat::Event e;
  while (plat::PollEvent(&e)) MainWndProc(e);
}

// Pumps before returning, so the caller can check the effect on the very next line.
void Button(plat::EventType type, int32_t x, int32_t y, bool right) {
  plat::Event e;
  e.type = type;
  e.button = right ? plat::MouseButton::Right : plat::MouseButton::Left;
  e.x = x;
  e.y = y;
  plat::InjectEvent(e);
  Pump();
}

std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t u : text) out.push_back(u < 0x80 ? char(u) : '?');
  return out;
}

void DumpTree(std::ostringstream& out, CGump* first, int depth) {
  for (CGump* g = first; g && IsLiveGump(g); g = g->next) {
    const ScreenRect r = g->ScreenRectangle();
    out << std::string(size_t(depth) * 2, ' ') << g->className << " [" << r.left << "," << r.top << "," << r.right
        << "," << r.bottom << "] visible=" << g->visible << " art=" << g->gumpArtId;
    if (g == CGumpManager::focus) out << " focus";
    if (g == CGumpManager::modal) out << " modal";
    // The cast below relies on this check; the box holds its text in one of two strings, and
    // `wide` tells which.
    if (g->IsWaitingGump()) {
      auto* box = static_cast<CWaitingGump*>(g);
      out << " text=\"" << (box->wide ? Narrow(box->wideText) : box->text) << "\"";
    }
    out << "\n";
    DumpTree(out, g->firstChild, depth + 1);
  }
}

}  // namespace

// The first call's outcome is kept: later calls start nothing and repeat its result, so a failed
// start is not tried again.
bool StartWindowData(std::string* error) {
  static bool started = false;
  static std::string failure;
  if (started) {
    if (error) *error = failure;
    return failure.empty();
  }
  started = true;
  // Static because the folder must outlive this call: ExePath below points into it.
  static test::TempFolder folder;
  datakit::KitOptions options;
  options.seed = 1;
  options.smallWorld = true;
  options.testStyle = true;
  if (!datakit::WriteDemoInstallation(options, folder.path(), &failure)) {
    if (error) *error = failure;
    return false;
  }
  plat::RegistryDelete(kProductKey, "InstCDPath");
  plat::RegistrySetString(kProductKey, "ExePath", folder.path() + "/client.exe");
  if (!datakit::StartWorldPictures(&failure)) {
    if (error) *error = failure;
    return false;
  }
  FontManager::startup();
  LanguageManager::startup();
  return true;
}

// A manager left running by an earlier test is shut down before the services and screen state it
// worked with are replaced. The area size is set before startup.
void GumpHarness::Begin(int32_t width, int32_t height, uint16_t background) {
  plat::UseVirtualClock(true);
  if (CGumpManager::started()) CGumpManager::shutdown();
  ResetEntryServices();
  g_Screen = ScreenState{};
  g_Screen.gameAreaWidth = width;
  g_Screen.gameAreaHeight = height;
  g_Config.useToolTips = 0;
  g_Config.toolTipPreDelay = 1000;
  g_Config.toolTipTextColor = 0x7FFF;
  CGumpManager::ResetForTests();
  CGumpManager::startup();
  // Exactly 800 by 600 gets a window of that size; any other request, 1024 by 768 for example,
  // gets 640 by 480.
  SetGameWindowSize(width == 800 && height == 600 ? 800 : 640, width == 800 && height == 600 ? 600 : 480);
  g_Screen.ringStart = 0;
  if (const DibSection16* b = BackBufferBitmap())
    std::fill(BackBufferPixels(), BackBufferPixels() + b->pixels.size(), background);
}

// Works also when the test has already shut the manager down itself.
void GumpHarness::End() {
  if (CGumpManager::started()) CGumpManager::shutdown();
  CGumpManager::ResetForTests();
  ResetEntryServices();
  g_Screen = ScreenState{};
  SetGameWindowSize(640, 480);
}

void GumpHarness::Press(int32_t x, int32_t y, bool right) { Button(plat::EventType::MouseDown, x, y, right); }
void GumpHarness::Release(int32_t x, int32_t y, bool right) { Button(plat::EventType::MouseUp, x, y, right); }

// Time passes between press and release, but no frame is run, so the windows are not updated in
// between.
void GumpHarness::Click(int32_t x, int32_t y, bool right) {
  Press(x, y, right);
  Advance(50);
  Release(x, y, right);
}

CButtonGump* GumpHarness::ButtonWithArt(CGump* window, int32_t art) {
  // Looks at direct children alone and returns the first match; a null window gives null.
  for (CGump* c = window ? window->firstChild : nullptr; c; c = c->next)
    if (c->IsButton() && c->gumpArtId == art) return static_cast<CButtonGump*>(c);
  return nullptr;
}

// A point counts where the hit test returns the target itself, so pixels where another window
// answers are passed over. The outputs are written on success alone.
bool GumpHarness::PointOn(CGump* target, int32_t* x, int32_t* y) {
  if (!IsLiveGump(target)) return false;
  const ScreenRect r = target->ScreenRectangle();
  // From the middle row outwards: a button's picture is fullest there.
  const int32_t middle = (r.top + r.bottom) / 2;
  // With top 10 and bottom 20 the rows tried are 15, 14, 16, 13, 17 and so on; rows past either
  // edge are skipped below.
  for (int32_t step = 0; step <= (r.bottom - r.top) / 2 + 1; ++step)
    for (int32_t py : {middle - step, middle + step}) {
      if (py < r.top || py >= r.bottom) continue;
      for (int32_t px = r.left; px < r.right; ++px)
        if (CGumpManager::GetGumpAt(px, py, nullptr, false) == target) {
          *x = px;
          *y = py;
          return true;
        }
    }
  return false;
}

// True means the click was sent, not that the target reacted to it.
bool GumpHarness::ClickOn(CGump* target) {
  int32_t px = 0, py = 0;
  if (!PointOn(target, &px, &py)) return false;
  Click(px, py);
  return true;
}

// The second press is a double-click event, 100 ms after the first press; the last release follows
// 50 ms later.
void GumpHarness::DoubleClick(int32_t x, int32_t y) {
  Click(x, y);
  Advance(50);
  SecondPress(x, y);
  Advance(50);
  Release(x, y);
}

void GumpHarness::SecondPress(int32_t x, int32_t y) { Button(plat::EventType::MouseDoubleClick, x, y, false); }

// Bypasses the event queue and runs one mouse step, with no window update or drawing.
void GumpHarness::MoveTo(int32_t x, int32_t y) {
  MouseManager::SetPosition(x, y);
  MouseStepServicesSlot::Get().MouseUpdate();
}

void GumpHarness::Type(const std::u16string& text) {
  plat::InjectText(text);
  Pump();
}

void GumpHarness::Key(uint16_t key, uint8_t mods) {
  plat::InjectKey(key, mods, true);
  plat::InjectKey(key, mods, false);
  Pump();
}

void GumpHarness::Advance(uint32_t ms) { plat::AdvanceVirtualClock(ms); }

// The mouse step comes first, so the windows update and draw with this frame's input.
void GumpHarness::Frame() {
  MouseStepServicesSlot::Get().MouseUpdate();
  WindowList().GumpUpdate();
  WindowList().DrawAllGumps(0, 0, g_Screen.gameAreaWidth, g_Screen.gameAreaHeight, 1);
}

std::string GumpHarness::Dump() {
  std::ostringstream out;
  DumpTree(out, CGumpManager::head, 0);
  return out.str();
}

// Outside the frame the answer is 0, which a real pixel can also hold.
uint16_t GumpHarness::Probe(int32_t x, int32_t y) {
  const plat::Frame& f = plat::LastFrame();
  if (x < 0 || y < 0 || x >= f.width || y >= f.height) return 0;
  return f.pixels[size_t(y) * size_t(f.width) + size_t(x)];
}

std::vector<uint16_t> GumpHarness::Shown() { return plat::LastFrame().pixels; }
// Frames handed to the screen: the platform shows only what changed, so a
// frame equal to the last one counts as presented though nothing was copied.
uint32_t GumpHarness::Presents() { return plat::LastFrame().presents + plat::LastFrame().unchanged; }

// Unrolls the ring so that the top left pixel comes first. With 8 pixels and a start of 6, out[0]
// is buffer[6] and out[2] wraps to buffer[0]. Without a buffer the picture is all zeros.
std::vector<uint16_t> GumpHarness::BackBufferPicture() {
  const int32_t w = g_Screen.gameAreaWidth, h = g_Screen.gameAreaHeight;
  const int64_t size = int64_t(w) * h;
  const int64_t s = RingFrameStart(w, h, g_Screen.ringStart, g_Screen.viewOffsetX, g_Screen.viewOffsetY);
  std::vector<uint16_t> out(static_cast<size_t>(size));
  const uint16_t* buffer = BackBufferPixels();
  for (int64_t i = 0; i < size && buffer; ++i) out[size_t(i)] = buffer[(s + i) % size];
  return out;
}

// The inverse of BackBufferPicture, at a ring start the test chooses. A shorter picture leaves the
// remaining pixels as they were, and surplus pixels are ignored.
void GumpHarness::LoadBackBuffer(const std::vector<uint16_t>& picture, int32_t ringStart) {
  const int32_t w = g_Screen.gameAreaWidth, h = g_Screen.gameAreaHeight;
  const int64_t size = int64_t(w) * h;
  g_Screen.ringStart = ringStart;
  const int64_t s = RingFrameStart(w, h, ringStart, g_Screen.viewOffsetX, g_Screen.viewOffsetY);
  uint16_t* buffer = BackBufferPixels();
  for (int64_t i = 0; i < size && buffer && i < int64_t(picture.size()); ++i) buffer[(s + i) % size] = picture[size_t(i)];
}

// Writes beside the running test program, or to the work folder when its path cannot be read. An
// error in making the folder is not checked here; the result is that of the write.
bool KeepPicture(const std::string& name, int32_t width, int32_t height, const std::vector<uint16_t>& pixels) {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::filesystem::path folder = ec ? std::filesystem::path(test::WorkFolder()) : exe.parent_path() / "pictures";
  std::filesystem::create_directories(folder, ec);
  datakit::WorldPicture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels = pixels;
  return datakit::WriteBmp((folder / (name + ".bmp")).string(), picture);
}

}  // namespace gumptest
