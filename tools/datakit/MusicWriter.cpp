/*
 * Composes short MIDI files byte by byte and saves them beside a digital track list and a
 * ready-made tune. BuildMidiSong fills the track before it writes any header, because the track's
 * header needs its length. WriteMusic creates the deepest folder, then writes the songs, the list
 * and the tune in that order, and gives up at the first failure.
 */
#include "tools/datakit/MusicWriter.h"

#include "audio/MusicManager.h"
#include "platform/platform.h"
#include "tools/datakit/MusicTune.h"

namespace datakit {

namespace {

void PutU32BE(std::vector<uint8_t>* out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(uint8_t(v >> shift));
}

// A MIDI delta time: seven bits a byte, the high bit set on all but the last.
void PutDelta(std::vector<uint8_t>* out, uint32_t v) {
  // Seven bits a byte need five bytes for 32 bits. The lowest group is stored first and written
  // last: 200 goes out as 0x81 0x48, and 0 still gives one byte.
  uint8_t bytes[5];
  int n = 0;
  do {
    bytes[n++] = uint8_t(v & 0x7F);
    v >>= 7;
  } while (v);
  while (n > 1) out->push_back(uint8_t(bytes[--n] | 0x80));
  out->push_back(bytes[0]);
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  return plat::WriteWholeFile(path, bytes.data(), bytes.size());
}

}  // namespace

std::vector<uint8_t> BuildMidiSong(uint32_t song) {
  constexpr uint16_t kDivision = 96;
  constexpr uint8_t kSteps[8] = {0, 4, 7, 12, 7, 4, 2, 0};
  // Stays within 0 to 79: song 17 gives 85 % 80 = 5. The root below stays within 48 to 59, so the
  // highest note is 71.
  const uint8_t program = uint8_t((song * 5) % 80);
  const uint8_t root = uint8_t(48 + song % 12);
  std::vector<uint8_t> track;
  // Tempo: 500000 microseconds a quarter note.
  for (uint8_t b : {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}) track.push_back(b);
  for (uint8_t b : {uint8_t(0x00), uint8_t(0xC0), program}) track.push_back(b);
  for (uint8_t step : kSteps) {
    const uint8_t note = uint8_t(root + step);
    PutDelta(&track, 0);
    for (uint8_t b : {uint8_t(0x90), note, uint8_t(100)}) track.push_back(b);
    // 48 ticks, an eighth note; the next note starts at delta 0, just as this one ends.
    PutDelta(&track, kDivision / 2);
    for (uint8_t b : {uint8_t(0x80), note, uint8_t(64)}) track.push_back(b);
  }
  for (uint8_t b : {0x00, 0xFF, 0x2F, 0x00}) track.push_back(b);

  std::vector<uint8_t> out = {'M', 'T', 'h', 'd'};
  PutU32BE(&out, 6);
  for (uint8_t b : {0, 0, 0, 1, kDivision >> 8, kDivision & 0xFF}) out.push_back(uint8_t(b));
  for (char c : {'M', 'T', 'r', 'k'}) out.push_back(uint8_t(c));
  PutU32BE(&out, uint32_t(track.size()));
  out.insert(out.end(), track.begin(), track.end());
  return out;
}

std::string DemoMusicTrackList() {
  return "# The digital songs: a song number, then its files (one is picked at\n"
         "# random; \",loop\" plays a file without end).\n"
         "0 menu,loop\n";
}

bool WriteMusic(const std::string& folder) {
  const std::string music = plat::JoinPath(folder, "music");
  const std::string digital = plat::JoinPath(music, "DIGITAL");
  if (!plat::MakeFolders(digital)) return false;
  for (uint32_t song = 0; song <= MusicManager::kHighestSong; ++song)
    if (!WriteBytes(plat::JoinPath(music, MusicManager::SongFileName(song)), BuildMidiSong(song))) return false;
  const std::string list = DemoMusicTrackList();
  return plat::WriteWholeFile(plat::JoinPath(digital, "CONFIG.TXT"), list.data(), list.size()) &&
         plat::WriteWholeFile(plat::JoinPath(digital, "menu.mp3"), kMenuTune, sizeof kMenuTune);
}

}  // namespace datakit
