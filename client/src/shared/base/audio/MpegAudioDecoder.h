// The MPEG audio decoder of the digital music: a stream becomes 16-bit PCM on
// demand. The stream lies in memory, or is fetched a frame at a time from
// wherever its owner keeps it (a file that is read, not mapped, so that one
// cut short while it plays only ends the stream early).
//
// The frames are found by this class alone: each header is checked here, and
// the next frame is taken where the computed length of the current one says
// it starts; the decoder never searches for a sync word. The decoding of a
// frame's samples is the library's (libmpg123), fed one whole frame at a
// time, and it keeps its state (the synthesis history, the overlap and the
// Layer III bit reservoir) across a rewind, so that a stream looped back to
// its start goes on without a gap.
#pragma once

#include <cstdint>
#include <vector>

struct mpg123_handle_struct;

// Where the decoder takes a stream's bytes from: up to `count` bytes from
// `offset` into `out`, answering how many there were; fewer at the end, or
// when the stream has become shorter than it was when opened (the rest is
// then read as zeros, which ends the stream at the next frame header).
class MpegStreamBytes {
 public:
  virtual ~MpegStreamBytes() = default;
  virtual uint32_t Fetch(uint32_t offset, uint8_t* out, uint32_t count) = 0;
};

class MpegAudioDecoder {
 public:
  static constexpr int32_t kMaxOutputBytes = 1152 * 2 * 2;

  MpegAudioDecoder();
  virtual ~MpegAudioDecoder();
  MpegAudioDecoder(const MpegAudioDecoder&) = delete;
  MpegAudioDecoder& operator=(const MpegAudioDecoder&) = delete;

  // 0, or -1 when the data does not begin with a frame header this decoder
  // takes. The data stays the caller's and must outlive the decoder's use.
  int32_t Open(const uint8_t* data, uint32_t length);
  // The same over bytes fetched as they are needed; `bytes` stays the
  // caller's and must outlive the decoder's use.
  int32_t Open(MpegStreamBytes* bytes, uint32_t length);
  void Close();
  // Back to the first frame; the decoder's state and the delay skip stay.
  void Rewind();
  // Fills `buffer` with up to `count` bytes of interleaved 16-bit PCM in
  // native byte order; fewer only when decoding stops at a bad header.
  int32_t MpegAudioRead(uint8_t* buffer, int32_t count);

  // A frame header as a big-endian value: 0 when taken (its fields stored),
  // -1 when refused.
  int32_t MpegAudioParseHeader(uint32_t header);
  virtual int32_t ReadNextHeader();
  virtual int32_t ReadFirstHeader();

  bool IsOpen() const { return open_; }
  uint32_t SampleRate() const { return sampleRate_; }
  uint8_t Channels() const { return channels_; }
  uint8_t Layer() const { return layer_; }
  uint32_t BitRate() const { return bitRate_; }
  int32_t FrameLength() const { return frameLength_; }
  int32_t OutputBytesPerFrame() const { return outputBytesPerFrame_; }
  // In bits from the start of the data; the caller compares it with the
  // data's length to notice the end.
  int32_t BitPosition() const { return bitPosition_; }

 private:
  // Bytes in memory, as the bytes of a stream.
  class MemoryBytes : public MpegStreamBytes {
   public:
    uint32_t Fetch(uint32_t offset, uint8_t* out, uint32_t count) override;
    const uint8_t* data = nullptr;
    uint32_t length = 0;
  };

  // One frame into the output buffer; false at a bad header.
  bool DecodeFrame();
  // `count` bytes from `offset` of the stream; those beyond its end (or
  // beyond what the source still has) are zero.
  void Bytes(uint32_t offset, uint8_t* out, uint32_t count);
  uint32_t WordAt(uint32_t offset);

  uint8_t output_[kMaxOutputBytes] = {};
  uint32_t sampleRate_ = 0;
  int32_t pcmBytesPerFrame_ = 0;
  int32_t frameLength_ = 0;
  int32_t outputBytesPerFrame_ = 0;
  uint32_t bitRate_ = 0;
  MemoryBytes memory_;
  MpegStreamBytes* bytes_ = nullptr;
  uint32_t length_ = 0;
  int32_t bitPosition_ = 0;
  int32_t nextFramePosition_ = 0;
  bool open_ = false;
  uint8_t lowSamplingFrequency_ = 0, granules_ = 0, layer_ = 0, identifier_ = 0, protection_ = 0;
  uint8_t bitRateIndex_ = 0, sampleRateIndex_ = 0, padding_ = 0, mode_ = 0, modeExtension_ = 0;
  bool delaySkipped_ = false;
  uint8_t channels_ = 0;
  int32_t outputReadPosition_ = 0;
  mpg123_handle_struct* frames_ = nullptr;
  std::vector<uint8_t> frame_;   // the bytes of the frame being fed
};
