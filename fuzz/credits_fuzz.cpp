// "credits.dat": directive and text lines read into the roll's lines and
// song list, then the songs cycled.
#include <vector>

#include "login/CreditsRoll.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  std::vector<CreditLine> lines;
  CycleList songs;
  CreditDefaults defaults;
  ParseCredits(reinterpret_cast<const char*>(data), size, &lines, &songs, &defaults);
  for (int i = 0; i < 40; ++i) songs.Next();
  songs.Current();
  return 0;
}
