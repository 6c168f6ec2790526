#include "automation/CommandForm.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/MainWindow.h"
#include "automation/AutomationCommands.h"
#include "gumps/Gump.h"
#include "render/DrawItem.h"

namespace automation {

namespace {

// Whatever is left of the request (the rest of one that ran short, bytes
// beyond one the command read whole) goes before the answer, so that the
// answer always stands at the front of the stream.
void Answer(XdrStream& s, int32_t status) {
  s.ClearFailure();
  s.Read(nullptr, s.Size());
  s.WriteInt(1).WriteInt(1).WriteInt(status);
}

// Only a value that holds a text or a block names bytes: any other value
// whose number happens to be a live token names nothing.
bool HoldsAddress(const XDRType& value) {
  return dynamic_cast<const XdrTextHandle*>(&value) || dynamic_cast<const XdrBlockHandle*>(&value);
}


// The value's first 32 bits, as the integer answer and the address of
// modes 1 and 2 take them: narrower values widened without sign.
uint32_t FirstWord(const XDRType& value) {
  uint32_t word = 0;
  std::memcpy(&word, value.GetData(), std::min<uint32_t>(value.GetSize(), 4));
  return word;
}

}  // namespace

// The bytes a token lets the library read: a text up to its terminator, a
// block of command 14 whole; nothing of any other object.
std::span<const uint8_t> Readable(uint32_t token) {
  std::optional<LiveObjects::TokenTarget> target = Named(token, {HandleKind::kText, HandleKind::kBlock});
  if (!target) return {};
  const auto* bytes = static_cast<const uint8_t*>(target->object);
  if (target->kind == uint8_t(HandleKind::kText))
    return {bytes, std::strlen(static_cast<const char*>(target->object)) + 1};
  return {bytes, target->size};
}

void Refuse(XdrStream& s) { Answer(s, 1); }
void Accept(XdrStream& s) { Answer(s, 0); }

std::optional<LiveObjects::TokenTarget> Named(uint32_t token, std::initializer_list<HandleKind> kinds) {
  std::optional<LiveObjects::TokenTarget> target = LiveObjects::FromToken(token);
  if (!target) return std::nullopt;
  for (HandleKind kind : kinds)
    if (target->kind == uint8_t(kind)) return target;
  return std::nullopt;
}

// The library reads through a value only what a token lets it: a value
// that names no text reads as the absent text, and bytes past what it names
// (all of them, for a value that names nothing readable) as zeros. A length
// below 0 or beyond the largest block is refused rather than written.
bool Answerable(const Head& head, const XDRType&) {
  if (head.mode == kModeBytes && head.length != 0) return head.length > 0 && head.length <= kMaxBlockBytes;
  return true;
}

void WriteValue(XdrStream& s, const Head& head, Form form, const XDRType& value) {
  s.WriteInt(head.mode);
  switch (head.mode) {
    case kModeInteger:
      s.WriteInt(int32_t(FirstWord(value)));
      return;
    case kModeText: {
      std::optional<LiveObjects::TokenTarget> text =
          HoldsAddress(value) ? Named(FirstWord(value), {HandleKind::kText}) : std::nullopt;
      s.WriteString(text ? static_cast<const char*>(text->object) : nullptr);
      return;
    }
    case kModeBytes:
      if (head.length == 0) {
        if (form == Form::kFramed) s.WriteInt(int32_t(value.GetSize()));
        s.WriteBlob(value);
      } else {
        if (form == Form::kFramed) s.WriteInt(head.length);
        std::vector<uint8_t> bytes(size_t(head.length), 0);
        std::span<const uint8_t> readable = HoldsAddress(value) ? Readable(FirstWord(value)) : std::span<const uint8_t>();
        std::copy_n(readable.begin(), std::min(readable.size(), bytes.size()), bytes.begin());
        s.WriteOpaque(bytes.data(), uint32_t(bytes.size()));
      }
      return;
    default:
      return;
  }
}

CDrawItem* DrawItemOf(uint32_t token) {
  std::optional<LiveObjects::TokenTarget> target = Named(token, {HandleKind::kWorldObject});
  return target ? static_cast<CDrawItem*>(const_cast<void*>(target->object)) : nullptr;
}

// The main window is named as a window too, but it is no gump.
CGump* WindowOf(uint32_t token) {
  std::optional<LiveObjects::TokenTarget> target = Named(token, {HandleKind::kWindow});
  if (!target) return nullptr;
  if (target->object == static_cast<const void*>(&g_MainWindow)) return nullptr;
  return static_cast<CGump*>(const_cast<void*>(target->object));
}

uint32_t TextToken(const void* owner, int purpose, const char* text) {
  if (!text) return 0;
  static auto* copies = new std::map<std::pair<const void*, int>, std::unique_ptr<std::string>>;
  constexpr size_t kPruneAbove = 256;
  if (copies->size() > kPruneAbove) {
    for (auto it = copies->begin(); it != copies->end();) {
      if (it->first.first != nullptr && LiveObjects::GenerationOf(it->first.first) == 0) {
        LiveObjects::Remove(it->second->c_str());
        it = copies->erase(it);
      } else {
        ++it;
      }
    }
  }
  std::unique_ptr<std::string>& copy = (*copies)[{owner, purpose}];
  if (copy && *copy == text && LiveObjects::GenerationOf(copy->c_str()) != 0)
    return LiveObjects::TokenOf(copy->c_str(), uint8_t(HandleKind::kText));
  if (copy) LiveObjects::Remove(copy->c_str());
  copy = std::make_unique<std::string>(text);
  LiveObjects::Add(copy->c_str());
  return LiveObjects::TokenOf(copy->c_str(), uint8_t(HandleKind::kText));
}

void AnswerValue(XdrStream& s, const Head& head, Form form, const XDRType& value) {
  if (!Answerable(head, value)) return Refuse(s);
  Accept(s);
  WriteValue(s, head, form, value);
}

}  // namespace automation
