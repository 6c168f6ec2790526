// "chardata.mul": the speech and emote hues of the character slots.
#include "app/App.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::StartFileManager();
  fuzz::WriteInstallFile("chardata.mul", data, size);
  fuzz::Run([] { CApp::LoadCharData(); });
  return 0;
}
