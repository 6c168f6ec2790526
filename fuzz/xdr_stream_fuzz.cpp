// The automation stream and its value classes under a sequence of
// operations that the input chooses, each mirrored on a plain model (a byte
// vector, a failure flag and the capacity rule): after every step the
// stream must hold exactly the model's bytes, agree on the failure and on
// its capacity, and every read must yield what the model yields.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "automation/xdr/XdrStream.h"
#include "automation/xdr/XdrValues.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool more() const { return at < size; }
  uint8_t U8() { return at < size ? data[at++] : 0; }
  uint32_t U32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | U8();
    return v;
  }
  Bytes Take(size_t n) {
    Bytes out;
    while (n-- && more()) out.push_back(U8());
    return out;
  }
};

struct Model {
  Bytes held;
  bool failed = false;
  uint64_t capacity = XdrStream::kInitialCapacity;

  void Write(const Bytes& b) {
    if (b.empty()) return;
    while (capacity < held.size() + b.size()) capacity += capacity / 4;
    held.insert(held.end(), b.begin(), b.end());
  }
  void Pad(size_t n) { Write(Bytes((4 - n % 4) % 4, 0)); }
  void Int(uint32_t v) { Write({uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}); }
  // What a read of n bytes yields.
  Bytes Read(size_t n) {
    if (failed || n > held.size()) {
      if (!failed) held.clear();
      failed = true;
      return Bytes(n, 0);
    }
    Bytes out(held.begin(), held.begin() + long(n));
    held.erase(held.begin(), held.begin() + long(n));
    return out;
  }
  int32_t ReadInt() {
    const Bytes b = Read(4);
    return int32_t(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]);
  }
};

void Same(const XdrStream& s, const Model& m) {
  Check(s.Size() == m.held.size());
  Check(s.Failed() == m.failed);
  Check(s.Capacity() == m.capacity);
  Check(s.Capacity() >= s.Size() && s.Capacity() >= XdrStream::kInitialCapacity);
  Check(m.held.empty() || std::memcmp(s.Data(), m.held.data(), m.held.size()) == 0);
}

std::unique_ptr<XDRType> MakeFixed(uint8_t which) {
  switch (which % 6) {
    case 0: return std::make_unique<XdrByte>();
    case 1: return std::make_unique<XdrShort>();
    case 2: return std::make_unique<XdrInt>();
    case 3: return std::make_unique<XdrPosition>();
    case 4: return std::make_unique<XdrRect>();
    default: return std::make_unique<XdrBool>();
  }
}

Bytes ValueBytes(const XDRType& v) {
  const uint8_t* p = static_cast<const uint8_t*>(v.GetData());
  return Bytes(p, p + v.GetSize());
}

// A fixed-width value read from the stream and from the model: the kind,
// then by kind what the value takes (no fault handler: a text fails).
void ReadFixed(XdrStream& s, Model& m, uint8_t which) {
  std::unique_ptr<XDRType> value = MakeFixed(which);
  Bytes expected = ValueBytes(*value);
  const uint32_t width = value->GetSize();
  s.ReadInto(*value);
  const bool wasFailed = m.failed;
  const int32_t kind = m.ReadInt();
  if (!m.failed) {
    if (kind == kXdrKindInteger) {
      const int32_t v = m.ReadInt();
      if (!m.failed) std::memcpy(expected.data(), &v, width < 4 ? width : 4);
    } else if (kind == kXdrKindRaw) {
      const Bytes raw = m.Read(width);
      m.Read((4 - width % 4) % 4);
      if (!m.failed) expected = raw;
    } else {
      m.failed = true;
    }
  }
  (void)wasFailed;
  Check(ValueBytes(*value) == expected);
}

void ReadText(XdrStream& s, Model& m) {
  XdrText text;
  s.ReadInto(text);
  m.ReadInt();   // the kind, not looked at
  if (m.failed) {
    Check(text.Get() == nullptr);
    return;
  }
  const int32_t length = m.ReadInt();
  if (m.failed) {
    Check(text.Get() == nullptr);
    return;
  }
  if (length < 0 || size_t(length) > m.held.size()) {
    m.failed = true;
    Check(text.Get() == nullptr);
    return;
  }
  const Bytes bytes = m.Read(size_t(length));
  m.Read((4 - size_t(length) % 4) % 4);
  Check(text.Get() != nullptr && text.Get()[length] == 0);
  Check(bytes.empty() || std::memcmp(text.Get(), bytes.data(), bytes.size()) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetXdrTypeFaultHandler(nullptr);
  Input in{data, size};
  XdrStream s;
  Model m;
  while (in.more()) {
    const uint8_t op = in.U8();
    switch (op % 12) {
      case 0: {
        const uint32_t v = in.U32();
        s.WriteInt(int32_t(v));
        m.Int(v);
        break;
      }
      case 1: {
        int32_t v = 1;
        s.ReadInt(v);
        Check(v == m.ReadInt());
        break;
      }
      case 2: {
        Bytes text = in.Take(op >> 4);
        for (uint8_t& c : text) c = c ? c : 'z';
        if (op & 8) {
          s.WriteString(nullptr);
          m.Int(0xFFFFFFFF);
          break;
        }
        text.push_back(0);
        s.WriteString(reinterpret_cast<const char*>(text.data()));
        text.pop_back();
        m.Int(uint32_t(text.size()));
        m.Write(text);
        m.Pad(text.size());
        break;
      }
      case 3: {
        const Bytes block = in.Take(op >> 4);
        s.WriteOpaque(block.data(), uint32_t(block.size()));
        m.Int(uint32_t(block.size()));
        m.Write(block);
        m.Pad(block.size());
        break;
      }
      case 4: {
        // Large writes, to pass the capacity steps.
        const size_t n = size_t(in.U8()) * 37;
        const Bytes block(n, uint8_t(op));
        s.Write(block.data(), uint32_t(n));
        m.Write(block);
        break;
      }
      case 5: {
        const size_t n = in.U8() % 24;
        Bytes got(n, 0xCC);
        const uint32_t left = s.Read(n ? got.data() : nullptr, uint32_t(n));
        Check(got == m.Read(n));
        Check(left == m.held.size());
        break;
      }
      case 6: ReadFixed(s, m, in.U8()); break;
      case 7: ReadText(s, m); break;
      case 8: {
        std::unique_ptr<XDRType> value = MakeFixed(in.U8());
        const Bytes raw = in.Take(value->GetSize());
        if (!raw.empty()) std::memcpy(value->GetData(), raw.data(), raw.size());
        s.WriteBlob(*value);
        m.Write(ValueBytes(*value));
        m.Pad(value->GetSize());
        break;
      }
      case 9:
        s.ClearFailure();
        m.failed = false;
        break;
      case 10: {
        XdrStream copy(s);
        Same(copy, m);
        XdrStream moved(std::move(copy));
        Same(moved, m);
        s = moved;
        break;
      }
      default: {
        const uint32_t n = in.U8();
        s.Read(nullptr, n);
        m.Read(n);
        break;
      }
    }
    Same(s, m);
  }
  return 0;
}
