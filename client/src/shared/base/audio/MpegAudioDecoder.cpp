#include "audio/MpegAudioDecoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kSampleRates[9] = {44100, 48000, 32000, 22050, 24000, 16000, 11025, 12000, 8000};

// Kilobits a second by [low sampling frequency][layer - 1][index]; index 0
// (free format) and 15 (forbidden) are refused before the table is read.
constexpr uint16_t kBitRates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
};

// The decoder delay of each layer, in samples a channel: what the first read
// of a stream drops.
constexpr int32_t kDelaySamples[3] = {545, 481, 1105};

void LibraryOnce() {
  static bool done = (mpg123_init(), true);
  (void)done;
}

}  // namespace

MpegAudioDecoder::MpegAudioDecoder() = default;

MpegAudioDecoder::~MpegAudioDecoder() {
  Close();
  if (frames_) mpg123_delete(frames_);
}

int32_t MpegAudioDecoder::MpegAudioParseHeader(uint32_t h) {
  if ((h >> 20) != 0xFFF) return -1;
  // The reserved layer and sampling frequency name no frame layout: refused
  // before anything is stored, like a header without its sync.
  if (((h >> 17) & 3) == 0 || ((h >> 10) & 3) == 3) return -1;
  identifier_ = (h >> 19) & 1;
  layer_ = uint8_t(4 - ((h >> 17) & 3));
  protection_ = (h >> 16) & 1;
  bitRateIndex_ = (h >> 12) & 15;
  padding_ = (h >> 9) & 1;
  mode_ = (h >> 6) & 3;
  modeExtension_ = (h >> 4) & 3;
  lowSamplingFrequency_ = identifier_ ? 0 : 1;
  sampleRateIndex_ = uint8_t(((h >> 10) & 3) + (lowSamplingFrequency_ ? 3 : 0));
  sampleRate_ = kSampleRates[sampleRateIndex_];
  channels_ = mode_ == 3 ? 1 : 2;
  if (bitRateIndex_ == 0 || bitRateIndex_ == 15) return -1;
  bitRate_ = kBitRates[lowSamplingFrequency_][layer_ - 1][bitRateIndex_];
  if (layer_ == 1) {
    frameLength_ = int32_t((bitRate_ * 12000 / sampleRate_ + padding_) * 4) - 4;
  } else {
    uint32_t bytes = bitRate_ * 144000 / sampleRate_;
    if (layer_ == 3 && lowSamplingFrequency_) bytes /= 2;
    frameLength_ = int32_t(bytes + padding_) - 4;
  }
  return 0;
}

uint32_t MpegAudioDecoder::MemoryBytes::Fetch(uint32_t offset, uint8_t* out, uint32_t count) {
  if (offset >= length) return 0;
  const uint32_t n = std::min(count, length - offset);
  std::memcpy(out, data + offset, n);
  return n;
}

void MpegAudioDecoder::Bytes(uint32_t offset, uint8_t* out, uint32_t count) {
  uint32_t got = 0;
  if (bytes_ && offset < length_) {
    const uint32_t asked = std::min(count, length_ - offset);
    got = std::min(bytes_->Fetch(offset, out, asked), asked);
  }
  std::memset(out + got, 0, count - got);
}

uint32_t MpegAudioDecoder::WordAt(uint32_t offset) {
  uint8_t b[4];
  Bytes(offset, b, 4);
  return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

int32_t MpegAudioDecoder::ReadFirstHeader() { return MpegAudioParseHeader(WordAt(0)); }

int32_t MpegAudioDecoder::ReadNextHeader() {
  if (MpegAudioParseHeader(WordAt(uint32_t(nextFramePosition_) / 8)) != 0) return -1;
  bitPosition_ = nextFramePosition_ + 32;
  nextFramePosition_ = bitPosition_ + 8 * frameLength_;
  return 0;
}

int32_t MpegAudioDecoder::Open(const uint8_t* data, uint32_t length) {
  memory_.data = data;
  memory_.length = data ? length : 0;
  return Open(&memory_, memory_.length);
}

int32_t MpegAudioDecoder::Open(MpegStreamBytes* bytes, uint32_t length) {
  if (open_) Close();
  open_ = true;
  bytes_ = bytes;
  length_ = bytes ? length : 0;
  if (ReadFirstHeader() != 0) {
    open_ = false;
    return -1;
  }
  delaySkipped_ = false;
  pcmBytesPerFrame_ = channels_ * (layer_ == 1 ? 768 : 2304);
  outputBytesPerFrame_ = layer_ == 3 && lowSamplingFrequency_ ? pcmBytesPerFrame_ / 2 : pcmBytesPerFrame_;
  granules_ = lowSamplingFrequency_ ? 1 : 2;
  // A new stream starts the library afresh: no history, no reservoir. Whole
  // frames are fed, so it need not wait for a second header to trust the
  // first, and it is to treat every frame as audio, tags included.
  LibraryOnce();
  if (frames_) mpg123_delete(frames_);
  frames_ = mpg123_new(nullptr, nullptr);
  if (!frames_) {
    open_ = false;
    return -1;
  }
  mpg123_param(frames_, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_NO_READAHEAD | MPG123_IGNORE_INFOFRAME, 0);
  mpg123_param(frames_, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
  mpg123_format_none(frames_);
  for (uint32_t rate : kSampleRates) mpg123_format(frames_, long(rate), MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  mpg123_open_feed(frames_);
  Rewind();
  return 0;
}

void MpegAudioDecoder::Close() {
  open_ = false;
  bytes_ = nullptr;
  length_ = 0;
}

void MpegAudioDecoder::Rewind() {
  outputReadPosition_ = outputBytesPerFrame_;
  nextFramePosition_ = 0;
  bitPosition_ = 0;
}

bool MpegAudioDecoder::DecodeFrame() {
  if (!open_ || ReadNextHeader() != 0) return false;
  // The whole frame, header included; past the data's end it is zeros.
  const uint32_t start = uint32_t(bitPosition_ - 32) / 8;
  const uint32_t size = 4 + uint32_t(std::max(frameLength_, 0));
  frame_.resize(size);
  Bytes(start, frame_.data(), size);
  mpg123_feed(frames_, frame_.data(), frame_.size());
  std::memset(output_, 0, sizeof output_);
  const int32_t want = std::min(outputBytesPerFrame_, kMaxOutputBytes);
  for (int attempt = 0; attempt < 4; ++attempt) {
    off_t number = 0;
    unsigned char* audio = nullptr;
    size_t bytes = 0;
    const int result = mpg123_decode_frame(frames_, &number, &audio, &bytes);
    if (result == MPG123_NEW_FORMAT) continue;
    // A frame whose reservoir is missing or whose layout the library
    // refuses plays as silence, as long as it takes.
    if (result == MPG123_OK && audio) std::memcpy(output_, audio, std::min<size_t>(bytes, size_t(want)));
    break;
  }
  return true;
}

int32_t MpegAudioDecoder::MpegAudioRead(uint8_t* buffer, int32_t count) {
  int32_t total = 0;
  while (total < count) {
    if (outputReadPosition_ >= outputBytesPerFrame_) {
      if (!DecodeFrame()) break;
      if (delaySkipped_) {
        outputReadPosition_ = 0;
      } else {
        delaySkipped_ = true;
        outputReadPosition_ = channels_ * 2 * kDelaySamples[layer_ - 1];
        bool decoded = true;
        while (decoded && outputReadPosition_ > outputBytesPerFrame_) {
          decoded = DecodeFrame();
          outputReadPosition_ -= outputBytesPerFrame_;
        }
        // The stream ended inside the delay: nothing of it is heard.
        if (!decoded) {
          outputReadPosition_ = outputBytesPerFrame_;
          break;
        }
      }
    }
    const int32_t run = std::min(outputBytesPerFrame_ - outputReadPosition_, count - total);
    std::memcpy(buffer + total, output_ + outputReadPosition_, size_t(run));
    total += run;
    outputReadPosition_ += run;
  }
  return total;
}
