// A language section file ("<file>.<code>"): its INFO, TEXT, COLR, FONT,
// POSN, TIME and TKEY chunks, then strings looked up by number and frame.
#include "LanguageSection.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::StartFileManager();
  fuzz::WriteInstallFile("fuzzsec.enu", data, size);
  fuzz::Run([] {
    LanguageSection section;
    if (!section.load("fuzzsec", "enu", "fuzz", true)) return;
    for (int32_t n = -1; n <= section.getCount() && n < 64; ++n) section.getStr(n, true);
    int32_t index = 0;
    for (int32_t frame : {-1, 0, 1, 100, 100000}) section.getStrForFrame(frame, &index);
  });
  return 0;
}
