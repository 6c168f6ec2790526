// The configuration file "ko.cfg": every directive read and applied, then a
// directive looked up in it.
#include "app/App.h"
#include "app/KOCfg.h"
#include "data/FileManager.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::StartFileManager();
  // Search paths a directive added belong to that input alone.
  static const int startPaths = FileManager::getSearchPathCount();
  if (FileManager::getSearchPathCount() != startPaths) {
    FileManager::shutdown();
    FileManager::startup();
  }
  fuzz::Run([&] {
    ResetConfigForTests();
    fuzz::WriteInstallFile("ko.cfg", data, size);
    CApp::readConfig("ko.cfg", false);
    char value[64];
    getKOCfgDirective(kCfgUseVerData, value, sizeof value);
  });
  return 0;
}
