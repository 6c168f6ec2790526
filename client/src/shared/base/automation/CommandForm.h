// The request and answer form every automation command shares, for the
// files that hold the command families: read the whole request, answer 1, 1
// and a status, then the value by mode. A handle is a token of the
// live-object registry; one that names nothing live, or an object of a kind
// the command cannot take, is refused like a broken handle rule.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <span>

#include "app/MemoryManager.h"
#include "automation/AutomationHost.h"
#include "automation/AutomationServices.h"
#include "automation/xdr/XdrStream.h"
#include "automation/xdr/XdrValues.h"

namespace automation::command {

// How a value command answers: a stored value plainly, one obtained by
// calling an operation framed (its width or length first).
enum class Form : uint8_t { kPlain, kFramed };

// The head of every request.
struct Head {
  int32_t mode = 0;
  int32_t length = 0;
  uint32_t handle = 0;
};

constexpr int32_t kModeInteger = 0;
constexpr int32_t kModeText = 1;
constexpr int32_t kModeBytes = 2;

// Reads the head and the arguments; false when the request is refused
// before any handle is looked at.
template <class... Args>
bool ReadRequest(XdrStream& s, Head& head, Args&... args) {
  s.ReadInt(head.mode);
  if (head.mode == kModeBytes) s.ReadInt(head.length);
  s.ReadIntAlias(head.handle);
  (s.ReadInto(args), ...);
  return !s.Failed() && OnMainThread();
}

// Whatever is left of the request (the rest of one that ran short, bytes
// beyond one the command read whole) goes before the answer, so that the
// answer always stands at the front of the stream.
inline void Answer(XdrStream& s, int32_t status) {
  s.ClearFailure();
  s.Read(nullptr, s.Size());
  s.WriteInt(1).WriteInt(1).WriteInt(status);
}

inline void Refuse(XdrStream& s) { Answer(s, 1); }
inline void Accept(XdrStream& s) { Answer(s, 0); }

// The live object a token names, of one of the kinds asked for.
inline std::optional<LiveObjects::TokenTarget> Named(uint32_t token, std::initializer_list<HandleKind> kinds) {
  std::optional<LiveObjects::TokenTarget> target = LiveObjects::FromToken(token);
  if (!target) return std::nullopt;
  for (HandleKind kind : kinds)
    if (target->kind == uint8_t(kind)) return target;
  return std::nullopt;
}

// The bytes a token lets the library read: a text up to its terminator, a
// block of command 14 whole; nothing of any other object.
inline std::span<const uint8_t> Readable(uint32_t token) {
  std::optional<LiveObjects::TokenTarget> target = Named(token, {HandleKind::kText, HandleKind::kBlock});
  if (!target) return {};
  const auto* bytes = static_cast<const uint8_t*>(target->object);
  if (target->kind == uint8_t(HandleKind::kText))
    return {bytes, std::strlen(static_cast<const char*>(target->object)) + 1};
  return {bytes, target->size};
}

// The value's first 32 bits, as the integer answer and the address of
// modes 1 and 2 take them: narrower values widened without sign.
inline uint32_t FirstWord(const XDRType& value) {
  uint32_t word = 0;
  std::memcpy(&word, value.GetData(), std::min<uint32_t>(value.GetSize(), 4));
  return word;
}

// Whether the value can be written in the mode asked: a text or bytes at a
// value that names nothing readable are refused rather than read.
inline bool Answerable(const Head& head, const XDRType& value) {
  if (head.mode == kModeText) {
    const uint32_t token = FirstWord(value);
    if (token == 0) return true;
    std::span<const uint8_t> bytes = Readable(token);
    return !bytes.empty() && std::memchr(bytes.data(), 0, bytes.size()) != nullptr;
  }
  if (head.mode == kModeBytes && head.length != 0)
    return head.length > 0 && Readable(FirstWord(value)).size() >= size_t(head.length);
  return true;
}

inline void WriteValue(XdrStream& s, const Head& head, Form form, const XDRType& value) {
  s.WriteInt(head.mode);
  switch (head.mode) {
    case kModeInteger:
      s.WriteInt(int32_t(FirstWord(value)));
      return;
    case kModeText: {
      const uint32_t token = FirstWord(value);
      s.WriteString(token == 0 ? nullptr : reinterpret_cast<const char*>(Readable(token).data()));
      return;
    }
    case kModeBytes:
      if (head.length == 0) {
        if (form == Form::kFramed) s.WriteInt(int32_t(value.GetSize()));
        s.WriteBlob(value);
      } else {
        if (form == Form::kFramed) s.WriteInt(head.length);
        s.WriteOpaque(Readable(FirstWord(value)).data(), uint32_t(head.length));
      }
      return;
    default:
      return;
  }
}

// A global command that answers a value obtained by `get`.
template <class Value, class Get>
void GlobalValue(XdrStream* s, Form form, Get get) {
  Head head;
  if (!ReadRequest(*s, head) || head.handle != 0) return Refuse(*s);
  const Value value(get());
  if (!Answerable(head, value)) return Refuse(*s);
  Accept(*s);
  WriteValue(*s, head, form, value);
}

// A command built in a family's own file, by its number in the table.
struct BuiltCommand {
  int number;
  void (*handler)(XdrStream*);
};
// The families beside the client-state commands.
std::span<const BuiltCommand> WindowCommands();
std::span<const BuiltCommand> PacketCommands();

// The handle of the macro at a place of the list, 0 past its end. No
// command answers the first macro; the library starts from a handle given
// to it (the road test's).
uint32_t MacroHandleAt(size_t index);

}  // namespace automation::command
