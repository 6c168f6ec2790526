#include "net/PacketFramer.h"

#include "app/KOReport.h"
#include "net/Huffman.h"
#include "net/PacketCodec.h"

namespace {

// A packet that resumes a paused client: 0x33 with byte 1 zero.
bool IsResume(const uint8_t* packet) { return packet[1] == 0; }

}  // namespace

PacketFramer::PacketFramer(PacketSink& sink) : sink_(sink) {}

// Every byte the framer frames arrives through RawSpace, so nothing reads
// either buffer before this.
void PacketFramer::MakeBuffers() {
  raw_ = std::make_unique_for_overwrite<uint8_t[]>(kRawBufferSize);
  decoded_ = std::make_unique_for_overwrite<uint8_t[]>(kDecodedBufferSize);
}

void PacketFramer::Reset() {
  rawSize_ = 0;
  rawBit_ = 0;
  decodedSize_ = 0;
  skipping_ = false;
  paused_ = false;
  heldBytes_ = 0;
  held_.clear();
  ++generation_;
}

void PacketFramer::CommitRaw(size_t n) { rawSize_ += n < RawRoom() ? n : RawRoom(); }

size_t PacketFramer::Feed(const uint8_t* bytes, size_t n) {
  const size_t taken = n < RawRoom() ? n : RawRoom();
  if (taken) memcpy(RawSpace(), bytes, taken);
  rawSize_ += taken;
  return taken;
}

void PacketFramer::ProcessInput(bool gameMode) {
  if (gameMode != gameMode_ && !held_.empty()) {
    // Held packets lie in the buffer of the mode they were framed in: the
    // switch (on a kept connection) ends the pause first.
    const uint32_t generation = generation_;
    paused_ = false;
    ReleaseHeld();
    if (!Alive(generation)) return;
  }
  gameMode_ = gameMode;
  if (gameMode)
    FrameGameMode();
  else
    FrameLoginMode();
  DropDecodedRawBytes();
}

uint8_t* PacketFramer::HeldRegion() { return gameMode_ ? decoded_.get() : raw_.get() + rawBit_ / 8; }

size_t PacketFramer::HeldRegionSize() const { return gameMode_ ? decodedSize_ : rawSize_ - rawBit_ / 8; }

void PacketFramer::RemoveFromRegion(size_t offset, size_t n) {
  // Nothing held: the buffers may not exist yet.
  if (n == 0) return;
  uint8_t* region = HeldRegion();
  const size_t size = HeldRegionSize();
  if (offset == 0 && !gameMode_) {
    rawBit_ += n * 8;  // the front of the raw buffer: just move past it
    return;
  }
  memmove(region + offset, region + offset + n, size - offset - n);
  if (gameMode_)
    decodedSize_ -= n;
  else
    rawSize_ -= n;
}

void PacketFramer::Dispatch(size_t offset, size_t length) { sink_.OnFramedPacket(HeldRegion() + offset, length); }

void PacketFramer::HandlePacket(size_t offset, size_t length) {
  const uint8_t* packet = HeldRegion() + offset;
  if (!paused_) {
    Dispatch(offset, length);
  } else if (packet[0] != kPausePacket) {
    HoldPacket(offset, length);
  } else if (IsResume(packet)) {
    // The resume packet leaves the buffer together with the held ones.
    heldBytes_ += length;
    paused_ = false;
    ReleaseHeld();
  } else {
    // A second pause while paused is neither dispatched nor held.
    RemoveFromRegion(offset, length);
  }
}

void PacketFramer::HoldPacket(size_t offset, size_t length) {
  held_.push_back({offset, length});
  paused_ = true;
  heldBytes_ += length;
}

void PacketFramer::ReleaseHeld() {
  const uint32_t generation = generation_;
  for (size_t i = 0; i < held_.size(); ++i) {
    Dispatch(held_[i].offset, held_[i].length);
    if (!Alive(generation)) return;
  }
  held_.clear();
  RemoveFromRegion(0, heldBytes_);
  heldBytes_ = 0;
}

// Login mode never stalls: a short length word counts as 3 and a byte whose
// id has no row is passed on as a one-byte packet (the dispatcher ignores it).
// Nor does a pause: held packets that leave no room for the next packet, or
// even for its id or length word, go out at once.
void PacketFramer::FrameLoginMode() {
  const uint32_t generation = generation_;
  rawBit_ = (rawBit_ + 7) & ~size_t(7);
  while (sink_.IsOpen()) {
    const size_t start = rawBit_ / 8;
    const size_t available = rawSize_ - start;
    // What must lie behind the held packets before the next one is known:
    // its id, then its length word, then all of it.
    size_t needed = 1;
    size_t length = 0;
    if (available >= heldBytes_ + 1) {
      const uint8_t* packet = raw_.get() + start + heldBytes_;
      if (PacketIsVariable(packet[0])) {
        needed = kVariableHeader;
        if (available >= heldBytes_ + kVariableHeader) {
          length = PacketGetLength(packet, kVariableHeader);
          if (length < kVariableHeader) length = kVariableHeader;
        }
      } else if (PacketHasRow(packet[0])) {
        length = PacketTableLengthWord(packet[0]);
        if (length == 0) length = 1;
      } else {
        length = 1;
      }
      if (length) needed = length;
    }
    if (heldBytes_ + needed > kRawBufferSize) {
      // The packet cannot fit behind the held ones: end the pause early.
      paused_ = false;
      ReleaseHeld();
      if (!Alive(generation)) return;
      continue;
    }
    if (start + heldBytes_ + needed > kRawBufferSize) {
      // It fits once the consumed bytes are gone; make room for the rest.
      DropDecodedRawBytes();
      continue;
    }
    if (length == 0 || available < heldBytes_ + length) return;
    const bool wasPaused = paused_;
    HandlePacket(heldBytes_, length);
    if (!Alive(generation)) return;
    if (!wasPaused) rawBit_ += length * 8;
  }
}

bool PacketFramer::HuffmanDecodeStep() {
  for (;;) {
    const HuffmanResult result =
        HuffmanDecode(raw_.get(), rawSize_, rawBit_, decoded_.get(), decodedSize_, kDecodedBufferSize);
    if (result == HuffmanResult::kNeedInput) return false;
    if (result == HuffmanResult::kEnd) {
      if (!skipping_) return true;
      // The end of a packet too long to keep: drop it and go on.
      skipping_ = false;
      decodedSize_ = heldBytes_;
      continue;
    }
    // The decoded buffer is full without an END.
    if (heldBytes_ > 0 && !skipping_) {
      // The packet does not fit behind the held ones: end the pause early;
      // its bytes move down to the front.
      const uint32_t generation = generation_;
      paused_ = false;
      ReleaseHeld();
      if (!Alive(generation)) return false;
      continue;
    }
    // Longer than any length word can say: skip it up to its END.
    if (!skipping_) ReportDropped(decoded_.get() + heldBytes_, decodedSize_ - heldBytes_);
    skipping_ = true;
    decodedSize_ = heldBytes_;
  }
}

// Game mode drops a malformed packet (an id without a row, a length below 3,
// or a length that disagrees with the bytes decoded) and goes on with the
// next one.
void PacketFramer::FrameGameMode() {
  const uint32_t generation = generation_;
  while (sink_.IsOpen()) {
    if (!HuffmanDecodeStep()) return;
    if (!Alive(generation)) return;
    // END with no bytes before it is an empty packet: nothing to hand on.
    if (decodedSize_ < heldBytes_ + 1) continue;
    const uint8_t* packet = decoded_.get() + heldBytes_;
    const size_t decoded = decodedSize_ - heldBytes_;
    size_t length = 0;
    if (PacketIsVariable(packet[0])) {
      if (decoded >= kVariableHeader) length = PacketGetLength(packet, decoded);
      if (length < kVariableHeader) length = 0;
    } else {
      length = PacketTableLengthWord(packet[0]);
    }
    if (length == 0 || length != decoded) {
      ReportDropped(packet, decoded);
      decodedSize_ = heldBytes_;
      continue;
    }
    const bool wasPaused = paused_;
    HandlePacket(heldBytes_, length);
    if (!Alive(generation)) return;
    if (!wasPaused) decodedSize_ = 0;
  }
}

void PacketFramer::ReportDropped(const uint8_t* packet, size_t decoded) {
  ++dropped_;
  KOReport::warning("PacketFramer: malformed packet 0x%02X (%zu bytes decoded) dropped\n", decoded ? packet[0] : 0,
                    decoded);
}

void PacketFramer::DropDecodedRawBytes() {
  const size_t consumed = rawBit_ / 8;
  if (consumed == 0) return;
  memmove(raw_.get(), raw_.get() + consumed, rawSize_ - consumed);
  rawSize_ -= consumed;
  rawBit_ -= consumed * 8;
}
