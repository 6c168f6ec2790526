// A track list of any bytes, read as the digital music player reads
// "CONFIG.TXT": every entry it keeps is then split and checked the way a
// play request would take it.
#include <string>

#include "audio/DigitalMusicPlayer.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  MusicTrackTable table;
  ParseMusicTrackList(std::span<const uint8_t>(data, size), &table);
  for (const auto& [track, entries] : table) {
    if (entries.empty()) __builtin_trap();
    for (const std::string& e : entries)
      if (e.empty() || e.find(' ') != std::string::npos) __builtin_trap();
  }
  return 0;
}
