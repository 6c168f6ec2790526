// "namerule.dat": the reserved words of the name check, then names checked
// against them.
#include "app/App.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::StartFileManager();
  fuzz::WriteInstallFile("namerule.dat", data, size);
  fuzz::Run([] {
    CApp::LoadNameRules();
    for (const char* name : {"Lord Bob", "a", "Bob the rudeword", "counselor x", "zzzzzzzzzzzzzzzzzzzzzzzzzzzzz", ""})
      CApp::IsAcceptableName(name);
  });
  return 0;
}
