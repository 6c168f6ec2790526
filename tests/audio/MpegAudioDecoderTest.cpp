// The MPEG audio decoder against short encoded tones: which headers it
// takes, the PCM it gives (format, frequency, level), the decoder delay
// dropped once, the stop at a bad header and the rewind that keeps going.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#include "ToneStreams.h"
#include "audio/MpegAudioDecoder.h"

namespace {

// One encoded tone and what its decoding must yield. The bytes per frame are samples a channel
// times channels times two bytes: 1152 * 2 * 2 = 4608 at 44100 Hz, 576 * 2 * 2 = 2304 at 22050 Hz,
// and half of that for mono.
struct Stream {
  std::span<const uint8_t> bytes;
  uint32_t rate;
  uint8_t channels;
  int32_t outputBytesPerFrame;
  double frequency;
};

const Stream kStereo44{tones::kStereo44, 44100, 2, 4608, 1000};
const Stream kProtected44{tones::kProtected44, 44100, 2, 4608, 1000};
const Stream kStereo22{tones::kStereo22, 22050, 2, 2304, 1000};
const Stream kMono22{tones::kMono22, 22050, 1, 1152, 500};

// Counts the frames by walking the headers with a decoder of its own, so the decoder under test
// keeps its position. A header counts only while the position after it is still inside the data.
int32_t CountFrames(std::span<const uint8_t> bytes) {
  MpegAudioDecoder walker;
  EXPECT_EQ(walker.Open(bytes.data(), uint32_t(bytes.size())), 0);
  int32_t frames = 0;
  while (walker.ReadNextHeader() == 0 && walker.BitPosition() / 8 < int32_t(bytes.size())) ++frames;
  return frames;
}

// Reads until a call gives less than `chunk`, which marks the end or a refused header; data that
// ends exactly on a chunk costs one more call, which gives 0. A chunk of 1000 bytes does not
// divide a frame of 4608, so the decoder must carry the rest of a frame over from call to call.
// `chunk` must be even, since samples are two bytes.
std::vector<int16_t> ReadAll(MpegAudioDecoder* d, int32_t chunk = 1000) {
  std::vector<int16_t> out;
  std::vector<uint8_t> buffer(static_cast<size_t>(chunk));
  for (;;) {
    const int32_t got = d->MpegAudioRead(buffer.data(), chunk);
    EXPECT_EQ(got % 2, 0);
    const size_t at = out.size();
    out.resize(at + size_t(got) / 2);
    std::memcpy(out.data() + at, buffer.data(), size_t(got));
    if (got < chunk) return out;
  }
}

// The tone's amplitude and the signal-to-noise ratio in decibels of one
// channel, over the stream's steady middle.
void Measure(const std::vector<int16_t>& pcm, const Stream& s, double* amplitude, double* snr) {
  // Sample frames, not samples: `i * s.channels` below picks the first channel out of the
  // interleaved PCM. The outer quarters are left out because the tone starts and stops there.
  const size_t frames = pcm.size() / s.channels;
  const size_t from = frames / 4, to = frames * 3 / 4;
  double sc = 0, cc = 0, ss = 0;
  for (size_t i = from; i < to; ++i) {
    const double w = 2 * M_PI * s.frequency * double(i) / s.rate;
    const double v = pcm[i * s.channels];
    sc += v * std::sin(w);
    cc += v * std::cos(w);
    ss += v * v;
  }
  // The sums against sine and cosine, times 2 / n, give the two parts of the tone. Together they
  // hold its amplitude whatever its phase, so a delay does not disturb this measure.
  const double n = double(to - from);
  const double a = 2 * sc / n, b = 2 * cc / n;
  *amplitude = std::sqrt(a * a + b * b);
  // What is left after the fitted tone is taken away counts as noise. The floor of 1.0 in the
  // ratio below keeps a perfect fit from dividing by zero.
  double noise = 0;
  for (size_t i = from; i < to; ++i) {
    const double w = 2 * M_PI * s.frequency * double(i) / s.rate;
    const double e = pcm[i * s.channels] - (a * std::sin(w) + b * std::cos(w));
    noise += e * e;
  }
  *snr = 10 * std::log10(ss / std::max(noise, 1.0));
}

TEST(MpegAudioHeader, TakesTheStandardsHeadersAndRefusesTheRest) {
  struct Case {
    uint32_t header;
    bool taken;
    uint8_t layer;
    uint32_t rate, bitRate;
    // The length without the four header bytes: 144 * 128000 / 44100 is 417 whole bytes, so 413
    // remain, and 414 with padding.
    int32_t frameLength;
    const char* what;
  };
  const Case cases[] = {
      {0xFFFB9064, true, 3, 44100, 128, 413, "MPEG-1 Layer III"},
      {0xFFFB9264, true, 3, 44100, 128, 414, "padded"},
      {0xFFFA9064, true, 3, 44100, 128, 413, "with a CRC"},
      {0xFFFD8464, true, 2, 48000, 128, 380, "Layer II at 48000"},
      {0xFFFF9064, true, 1, 44100, 288, 308, "Layer I"},
      {0xFFF38064, true, 3, 22050, 64, 204, "MPEG-2 Layer III: half the frame"},
      {0xFFF58464, true, 2, 24000, 64, 380, "MPEG-2 Layer II"},
      {0xFFE38064, false, 0, 0, 0, 0, "the 2.5 extension (an 11-bit sync)"},
      {0x7FFB9064, false, 0, 0, 0, 0, "no sync"},
      {0xFFFB0064, false, 0, 0, 0, 0, "free format"},
      {0xFFFBF064, false, 0, 0, 0, 0, "forbidden bit rate"},
      {0xFFF99064, false, 0, 0, 0, 0, "reserved layer"},
      {0xFFFB9C64, false, 0, 0, 0, 0, "reserved sampling frequency"},
  };
  for (const Case& c : cases) {
    MpegAudioDecoder d;
    // A good header goes first, so that a refused one can be seen to leave its 128 kbit/s and its
    // length of 413 in place.
    ASSERT_EQ(d.MpegAudioParseHeader(0xFFFB9064), 0);
    const int32_t result = d.MpegAudioParseHeader(c.header);
    EXPECT_EQ(result, c.taken ? 0 : -1) << c.what;
    if (c.taken) {
      EXPECT_EQ(d.Layer(), c.layer) << c.what;
      EXPECT_EQ(d.SampleRate(), c.rate) << c.what;
      EXPECT_EQ(d.BitRate(), c.bitRate) << c.what;
      EXPECT_EQ(d.FrameLength(), c.frameLength) << c.what;
    } else {
      EXPECT_EQ(d.BitRate(), 128u) << c.what << ": the bit rate stays";
      EXPECT_EQ(d.FrameLength(), 413) << c.what << ": the frame length stays";
    }
  }
}

TEST(MpegAudioDecoder, AStreamThatBeginsWithARefusedHeaderDoesNotOpen) {
  std::vector<uint8_t> bytes(tones::kStereo44, tones::kStereo44 + sizeof tones::kStereo44);
  MpegAudioDecoder d;
  bytes[1] = 0xE3;   // the 2.5 extension
  EXPECT_EQ(d.Open(bytes.data(), uint32_t(bytes.size())), -1);
  EXPECT_FALSE(d.IsOpen());
  // Byte 1 is made good again, so that byte 2 alone causes the second refusal.
  bytes[1] = 0xFB;
  bytes[2] = 0x00;   // free format
  EXPECT_EQ(d.Open(bytes.data(), uint32_t(bytes.size())), -1);
  std::vector<uint8_t> out(100);
  // A decoder whose opening failed must answer a read with 0 bytes and not with an error.
  EXPECT_EQ(d.MpegAudioRead(out.data(), 100), 0);
}

TEST(MpegAudioDecoder, DecodesEachToneAfterDroppingTheDecoderDelayOnce) {
  for (const Stream* s : {&kStereo44, &kProtected44, &kStereo22, &kMono22}) {
    SCOPED_TRACE(s->rate * 10 + s->channels);
    MpegAudioDecoder d;
    ASSERT_EQ(d.Open(s->bytes.data(), uint32_t(s->bytes.size())), 0);
    EXPECT_EQ(d.SampleRate(), s->rate);
    EXPECT_EQ(d.Channels(), s->channels);
    EXPECT_EQ(d.OutputBytesPerFrame(), s->outputBytesPerFrame);
    const int32_t frames = CountFrames(s->bytes);
    const std::vector<int16_t> pcm = ReadAll(&d);
    // Layer III drops 1105 samples a channel.
    EXPECT_EQ(int64_t(pcm.size()) * 2, int64_t(frames) * s->outputBytesPerFrame - 2210 * s->channels);
    double amplitude = 0, snr = 0;
    Measure(pcm, *s, &amplitude, &snr);
    // Within about a tenth of the encoded level. The 30 dB below allow the residue a thousandth of
    // the signal's power.
    EXPECT_NEAR(amplitude, 16383, 1600);
    EXPECT_GT(snr, 30);
  }
}

TEST(MpegAudioDecoder, TheDelayDroppedLeavesTheTonesFirstSampleFirst) {
  // The encoder put its own 576 samples before the tone, and the synthesis
  // 529 more: with the 1105 dropped, the sine starts at once.
  for (const Stream* s : {&kStereo44, &kStereo22}) {
    MpegAudioDecoder d;
    ASSERT_EQ(d.Open(s->bytes.data(), uint32_t(s->bytes.size())), 0);
    const std::vector<int16_t> pcm = ReadAll(&d);
    double error = 0, level = 0;
    // A thousand samples near the start, compared with a sine of fixed phase. One sample too many
    // or too few at 44100 Hz shifts the phase by 0.142 radians, which alone brings the ratio down
    // to about 17 dB, so the limit of 20 catches it.
    for (size_t i = 200; i < 1200; ++i) {
      const double expected = 16383 * std::sin(2 * M_PI * s->frequency * double(i) / s->rate);
      error += std::pow(pcm[i * 2] - expected, 2);
      level += expected * expected;
    }
    EXPECT_GT(10 * std::log10(level / error), 20) << s->rate;
  }
}

TEST(MpegAudioDecoder, ARewoundStreamGoesOnWithoutASecondSkip) {
  MpegAudioDecoder d;
  ASSERT_EQ(d.Open(kStereo44.bytes.data(), uint32_t(kStereo44.bytes.size())), 0);
  // The first pass lacks 4420 bytes, which are 1105 samples in each of two channels. The second
  // pass has them, so sample i of the second is sample i - 2210 of the first, and the comparison
  // starts at 2304, the second frame.
  const std::vector<int16_t> once = ReadAll(&d);
  std::vector<uint8_t> out(16);
  EXPECT_EQ(d.MpegAudioRead(out.data(), 16), 0) << "at the end";
  d.Rewind();
  const std::vector<int16_t> again = ReadAll(&d);
  const int32_t frames = CountFrames(kStereo44.bytes);
  ASSERT_EQ(int32_t(again.size()) * 2, frames * 4608) << "the first frame whole";
  // From the second frame on the loop decodes as the first pass did: the
  // decoder's state carried over from the end does not reach that far.
  for (size_t i = 4608 / 2; i < again.size(); ++i) ASSERT_EQ(again[i], once[i - 4420 / 2]) << i;
}

TEST(MpegAudioDecoder, StopsAtABadHeaderAndStaysThereUntilRewound) {
  std::vector<uint8_t> bytes(tones::kStereo44, tones::kStereo44 + sizeof tones::kStereo44);
  // The fifth frame's sync broken.
  MpegAudioDecoder walker;
  ASSERT_EQ(walker.Open(bytes.data(), uint32_t(bytes.size())), 0);
  // Each header read leaves the position just after the header, so after five of them the fifth
  // frame's first byte lies four bytes back.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(walker.ReadNextHeader(), 0);
  bytes[size_t(walker.BitPosition() / 8 - 4)] = 0x12;
  MpegAudioDecoder d;
  ASSERT_EQ(d.Open(bytes.data(), uint32_t(bytes.size())), 0);
  std::vector<uint8_t> out(100000);
  // The buffer is larger than four frames, so the short read comes from the broken header: 4 *
  // 4608 - 4420 = 14012 bytes. After the rewind the same four frames give the full 18432.
  EXPECT_EQ(d.MpegAudioRead(out.data(), 100000), 4 * 4608 - 4420);
  EXPECT_EQ(d.MpegAudioRead(out.data(), 100000), 0);
  d.Rewind();
  EXPECT_EQ(d.MpegAudioRead(out.data(), 100000), 4 * 4608);
}

}  // namespace
