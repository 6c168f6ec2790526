// Framing of a connection's input: turns the bytes received into whole
// packets and hands each, in order, to the connection, or holds it while the
// server has paused the client (packet 0x33 with a non-zero byte, until 0x33
// with byte 0).
//
// In login mode the received bytes are the packets themselves. In game mode
// they are Huffman-coded (after the input XOR, which the connection applies
// as bytes arrive): the framer decodes them into a 65,536-byte buffer, and a
// packet is complete at its END code. Packet lengths come from the length
// table. Decoding resumes across reads: the decoder's position only moves
// past complete codes, so a packet may arrive split at any bit.
//
// Held packets stay where they were framed (decoded buffer in game mode, raw
// buffer in login mode) and are remembered by offset, so moving a buffer never
// leaves a stale pointer. Consumed raw bytes are removed once per pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// What the framer hands its packets to: the connection.
class PacketSink {
 public:
  virtual ~PacketSink() = default;
  // One framed packet for the dispatcher; its bytes stay valid until the call
  // returns. The dispatcher pauses the framer when it dispatches 0x33 with a
  // non-zero byte.
  virtual void OnFramedPacket(const uint8_t* packet, size_t length) = 0;
  // False once the connection has been closed (a handler may close it); the
  // framer stops at once.
  virtual bool IsOpen() const = 0;
};

class PacketFramer {
 public:
  static constexpr size_t kRawBufferSize = 524288;
  static constexpr size_t kDecodedBufferSize = 65536;
  static constexpr uint8_t kPausePacket = 0x33;

  explicit PacketFramer(PacketSink& sink);

  // Forgets all input, the decoder's position and the hold queue (a new
  // connection). Safe to call from inside OnFramedPacket: framing stops.
  void Reset();

  // Receiving: the connection reads into RawSpace (RawRoom bytes free) and
  // then commits what it read; Feed copies bytes in and returns how many fit.
  uint8_t* RawSpace() {
    if (!raw_) MakeBuffers();
    return raw_.get() + rawSize_;
  }
  size_t RawRoom() const { return kRawBufferSize - rawSize_; }
  void CommitRaw(size_t n);
  size_t Feed(const uint8_t* bytes, size_t n);
  // Raw bytes not yet framed (held login-mode packets included).
  size_t RawPending() const { return rawSize_ - rawBit_ / 8; }

  // Frames and hands on every whole packet received so far. gameMode: the
  // input is Huffman-coded. Packets still held when the mode changes (a kept
  // connection entering game mode) are released first.
  void ProcessInput(bool gameMode);

  // The hold queue. Pause is the dispatcher's answer to 0x33 with a non-zero
  // byte; ReleaseHeld dispatches the held packets in order and forgets them.
  void Pause() { paused_ = true; }
  bool paused() const { return paused_; }
  size_t heldBytes() const { return heldBytes_; }
  size_t heldCount() const { return held_.size(); }
  void ReleaseHeld();

  // Packets framed but not handed on: an id without a row, a length below 3,
  // a length that disagrees with the bytes decoded, or a packet longer than
  // the decoded buffer.
  uint64_t droppedPackets() const { return dropped_; }

 private:
  struct HeldPacket {
    size_t offset;  // from the start of the held region
    size_t length;
  };

  // The buffers come with the first bytes received: a connection made at the
  // start of the program may wait long for its first server (or never have
  // one), and until then holds no memory but its state.
  void MakeBuffers();
  void FrameLoginMode();
  void FrameGameMode();
  // One framed packet at offset (from the start of the held region): hands it
  // on, holds it, resumes or drops a second pause.
  void HandlePacket(size_t offset, size_t length);
  void HoldPacket(size_t offset, size_t length);
  // Decodes into the decoded buffer up to the next END.
  bool HuffmanDecodeStep();
  // Removes the raw bytes the framer has fully consumed.
  void DropDecodedRawBytes();
  // Counts a malformed packet and writes it to the report log.
  void ReportDropped(const uint8_t* packet, size_t decoded);
  // The buffer that holds the held packets and its framed bytes.
  uint8_t* HeldRegion();
  size_t HeldRegionSize() const;
  // Removes n bytes at offset of the held region.
  void RemoveFromRegion(size_t offset, size_t n);
  void Dispatch(size_t offset, size_t length);
  // True while framing may go on: the connection is open and nothing reset
  // the framer during the last dispatch.
  bool Alive(uint32_t generation) const { return generation == generation_ && sink_.IsOpen(); }

  PacketSink& sink_;
  std::unique_ptr<uint8_t[]> raw_;
  size_t rawSize_ = 0;
  // Read position in the raw buffer, in bits from its start.
  size_t rawBit_ = 0;
  std::unique_ptr<uint8_t[]> decoded_;
  size_t decodedSize_ = 0;
  // Skipping the rest of a packet too long for the decoded buffer.
  bool skipping_ = false;
  bool gameMode_ = false;
  bool paused_ = false;
  size_t heldBytes_ = 0;
  std::vector<HeldPacket> held_;
  uint32_t generation_ = 0;
  uint64_t dropped_ = 0;
};
