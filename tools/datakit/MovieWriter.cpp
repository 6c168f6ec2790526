/*
 * Builds small AVI movies in memory and saves three of them. Everything is appended to one byte
 * vector: Open writes a tag and an empty size, the contents follow, and Close fills the size in,
 * so nested chunks have to be closed innermost first. BuildMovie writes the headers, then
 * alternates picture and sound chunks while noting where each one starts, and ends with the index
 * made from those notes. WriteMovies creates the folder first and stops at the first failure.
 */
#include "tools/datakit/MovieWriter.h"

#include <cmath>

#include "platform/platform.h"

namespace datakit {

namespace {

constexpr uint32_t kSoundBlock = 4;   // bytes of one stereo 16-bit frame
// The first two are flags of the main header, the last a flag of an index entry, so the two uses
// of 0x10 are unrelated.
constexpr uint32_t kHasIndex = 0x10, kInterleaved = 0x100, kKeyFrame = 0x10;

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// A chunk or list whose size is filled in when it ends.
size_t Open(std::vector<uint8_t>& out, const char* tag, const char* listType = nullptr) {
  PutTag(out, tag);
  // An offset and not a pointer, since the vector may move its storage as it grows.
  const size_t at = out.size();
  Put32(out, 0);
  if (listType) PutTag(out, listType);
  return at;
}

// The size runs from just after its own field to the end of the buffer, so nothing that belongs
// outside the chunk may be appended before this call.
void Close(std::vector<uint8_t>& out, size_t at) {
  if (out.size() % 2) out.push_back(0);
  const uint32_t size = uint32_t(out.size() - at - 4);
  for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(size >> (8 * i));
}

// rate / scale is the number of units a second: 10 / 1 pictures for video, 88200 / 4 = 22050
// frames for sound. length counts in those same units.
void PutStreamHeader(std::vector<uint8_t>& out, const char* type, const char* handler, uint32_t scale, uint32_t rate,
                     uint32_t length, uint32_t bufferSize, uint32_t sampleSize, uint32_t width, uint32_t height) {
  const size_t strh = Open(out, "strh");
  PutTag(out, type);
  if (handler)
    PutTag(out, handler);
  else
    Put32(out, 0);
  Put32(out, 0);            // flags
  Put32(out, 0);            // priority and language
  Put32(out, 0);            // initial frames
  Put32(out, scale);
  Put32(out, rate);
  Put32(out, 0);            // start
  Put32(out, length);
  Put32(out, bufferSize);
  Put32(out, 0xFFFFFFFFu);  // quality: the default
  Put32(out, sampleSize);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, width);
  Put16(out, height);
  Close(out, strh);
}

}  // namespace

std::vector<uint8_t> BuildMovie(int32_t width, int32_t height, int32_t frames, int32_t fps, uint8_t hue,
                                uint32_t toneHz) {
  // fps has to be above zero, because it divides several values below.
  const uint32_t w = uint32_t(width), h = uint32_t(height), n = uint32_t(frames), rate = uint32_t(fps);
  // One full-size brightness plane and two colour planes halved both ways: 80 x 60 gives 4800 + 2
  // * 1200 = 7200 bytes.
  const uint32_t pictureBytes = w * h + 2 * ((w / 2) * (h / 2));
  // Whole frames only: 22050 / 20 gives 1102, and all sound chunks of a movie have the same size.
  const uint32_t soundFrames = kMovieSoundRate / rate;   // sound frames a picture
  std::vector<uint8_t> out;
  const size_t riff = Open(out, "RIFF", "AVI ");

  const size_t hdrl = Open(out, "LIST", "hdrl");
  const size_t avih = Open(out, "avih");
  Put32(out, 1000000 / rate);
  Put32(out, (pictureBytes + soundFrames * kSoundBlock) * rate);
  Put32(out, 0);
  Put32(out, kHasIndex | kInterleaved);
  Put32(out, n);
  Put32(out, 0);
  Put32(out, 2);   // streams
  Put32(out, pictureBytes);
  Put32(out, w);
  Put32(out, h);
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  Close(out, avih);

  const size_t video = Open(out, "LIST", "strl");
  PutStreamHeader(out, "vids", "I420", 1, rate, n, pictureBytes, 0, w, h);
  const size_t bitmap = Open(out, "strf");
  Put32(out, 40);
  Put32(out, w);
  Put32(out, h);
  Put16(out, 1);    // planes
  Put16(out, 12);   // bits a pixel
  PutTag(out, "I420");
  Put32(out, pictureBytes);
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  Close(out, bitmap);
  Close(out, video);

  const size_t audio = Open(out, "LIST", "strl");
  PutStreamHeader(out, "auds", nullptr, kSoundBlock, kMovieSoundRate * kSoundBlock, n * soundFrames,
                  soundFrames * kSoundBlock, kSoundBlock, 0, 0);
  const size_t wave = Open(out, "strf");
  Put16(out, 1);   // PCM
  Put16(out, 2);
  Put32(out, kMovieSoundRate);
  Put32(out, kMovieSoundRate * kSoundBlock);
  Put16(out, kSoundBlock);
  Put16(out, 16);
  Put16(out, 0);
  Close(out, wave);
  Close(out, audio);
  Close(out, hdrl);

  // 256 steps make a full turn. Both results stay within 68 to 188 and so fit a byte; hue 20 gives
  // u 180 and v 156.
  const double angle = hue / 256.0 * 2 * M_PI;
  const uint8_t u = uint8_t(128 + 60 * std::cos(angle)), v = uint8_t(128 + 60 * std::sin(angle));
  struct IndexEntry {
    const char* tag;
    uint32_t offset, size;
  };
  std::vector<IndexEntry> index;
  const size_t movi = Open(out, "LIST", "movi");
  // Index offsets count from the list's type tag, while Open returns the place of the size after a
  // chunk's tag. Hence the 4 taken off below, which gives the first chunk offset 4.
  const size_t moviTag = movi + 4;
  for (uint32_t f = 0; f < n; ++f) {
    // The picture, then the sound that plays while it shows.
    size_t chunk = Open(out, "00dc");
    // The bar sweeps across the picture once a second.
    const uint32_t bar = (f % rate) * w / rate;
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) {
        const bool lit = x >= bar && x < bar + w / 8;
        out.push_back(uint8_t(lit ? 235 : 60 + 80 * y / h));
      }
    for (int plane = 0; plane < 2; ++plane) out.insert(out.end(), size_t((w / 2) * (h / 2)), plane == 0 ? u : v);
    Close(out, chunk);
    index.push_back({"00dc", uint32_t(chunk - 4 - moviTag), pictureBytes});

    chunk = Open(out, "01wb");
    for (uint32_t i = 0; i < soundFrames; ++i) {
      // Time counts from the start of the movie, not of the chunk, so the wave runs on unbroken
      // from one chunk to the next.
      const double t = double(f * soundFrames + i) / kMovieSoundRate;
      const int16_t s = int16_t(std::lrint(16000.0 * std::sin(2 * M_PI * toneHz * t)));
      Put16(out, uint16_t(s));
      Put16(out, uint16_t(s));
    }
    Close(out, chunk);
    index.push_back({"01wb", uint32_t(chunk - 4 - moviTag), soundFrames * kSoundBlock});
  }
  Close(out, movi);

  const size_t idx1 = Open(out, "idx1");
  for (const IndexEntry& e : index) {
    PutTag(out, e.tag);
    // Each picture is stored whole, so playback can start at any entry.
    Put32(out, kKeyFrame);
    Put32(out, e.offset);
    Put32(out, e.size);
  }
  Close(out, idx1);
  Close(out, riff);
  return out;
}

bool WriteMovies(const std::string& folder) {
  struct Movie {
    const char* name;
    int32_t width, height, frames, fps;
    uint8_t hue;
    uint32_t toneHz;
  };
  const Movie movies[] = {
      {"hvlogo.bik", 80, 60, 20, 10, 20, 440},
      {"crvlogo.bik", 80, 60, 20, 10, 150, 660},
      {"intro.bik", 80, 40, 160, 20, 90, 330},
  };
  const std::string music = plat::JoinPath(folder, "music");
  if (!plat::MakeFolders(music)) return false;
  for (const Movie& m : movies) {
    const std::vector<uint8_t> bytes = BuildMovie(m.width, m.height, m.frames, m.fps, m.hue, m.toneHz);
    if (!plat::WriteWholeFile(plat::JoinPath(music, m.name), bytes.data(), bytes.size())) return false;
  }
  return true;
}

}  // namespace datakit
