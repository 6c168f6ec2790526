// The client's process entry: picks the platform backend and runs the
// program. Until the start-up sequence exists, it opens the game window and
// keeps it until the window is closed.
#include "app/KOReport.h"
#include "platform/platform.h"

int main() {
  if (!plat::Init(plat::BackendFromEnvironment())) {
    fprintf(stderr, "Cannot start the display: %s\n", plat::LastError().c_str());
    return 1;
  }
  KOReport::start();
  plat::AtExit(KOReport::stop, "KOReport::stop");
  plat::WindowDesc desc;
  desc.title = "Kestra Online";
  desc.width = 640;
  desc.height = 480;
  if (!plat::CreateMainWindow(desc)) KOReport::fatal("main: cannot create the window: %s\n", plat::LastError().c_str());

  std::vector<uint16_t> frame(640 * 480, 0);
  bool running = true;
  while (running) {
    plat::Event e;
    while (plat::WaitEvent(&e, 50)) {
      if (e.type == plat::EventType::Close || e.type == plat::EventType::Quit) running = false;
    }
    plat::PresentFrame(frame.data(), 640, 480, 640, plat::PixelFormat::RGB555);
  }
  plat::Exit(0);
}
