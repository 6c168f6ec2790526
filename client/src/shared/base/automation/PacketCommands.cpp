// The packet commands (the length table, packets built into a block of
// command 14 and sent from one, encoded commands) and the macro commands.
//
// A packet is sent only when it lies whole within its block, and a built
// one is written only when it fits: the block's size is known from its
// handle, where the library's own buffer would be trusted blindly.
//
// Macros live in a list the options reload at will, so a macro's handle
// does not name the record itself: it names the record's place in the list,
// an object of this file that lives until the list is next replaced, and
// reads the record there while the list holds one. A handle from before a
// reload names nothing: the record now at that place is another macro. A
// macro's ten action slots get handles 20 apart (five 32-bit fields a slot),
// so that the library steps from the first action to the k-th by adding 20 k.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/TokenRuns.h"
#include "automation/CommandTargets.h"
#include "net/ClientPackets.h"
#include "net/ConfigFilePackets.h"
#include "net/EncodedCommandPackets.h"
#include "net/NetServices.h"
#include "net/PacketCodec.h"
#include "options/Macros.h"

namespace automation {
namespace {

constexpr uint32_t kActionSlotBytes = 5 * 4;
// The raw 0xD7 of command 132: id, length, serial, sub-command, the bytes
// and the end byte in a buffer of 8,204 bytes.
constexpr int32_t kMaxRawBytes = 8194;

struct Block {
  uint8_t* bytes = nullptr;
  uint32_t size = 0;
};

std::optional<Block> BlockNamed(uint32_t token) {
  std::optional<LiveObjects::TokenTarget> target = Named(token, {HandleKind::kBlock});
  if (!target) return std::nullopt;
  return Block{static_cast<uint8_t*>(const_cast<void*>(target->object)), target->size};
}

// The length of the packet at the front of a block: the table's for a
// fixed id, the packet's own field for a variable one; 0 for an id the
// table does not hold or a block too short to say.
uint32_t PacketLengthIn(const Block& block) {
  if (block.size < 1) return 0;
  const uint16_t word = GetPacketLengthWord(block.bytes[0]);
  if ((word & kPacketVariable) == 0) return word;
  if (block.size < kVariableHeader) return 0;
  const uint32_t length = uint32_t(block.bytes[1]) << 8 | block.bytes[2];
  return length >= kVariableHeader ? length : 0;
}

void SendPacketFromBlock(XdrStream* s) {
  Head head;
  XdrBlockHandle buffer;
  if (!ReadRequest(*s, head, buffer) || head.handle != 0) return Refuse(*s);
  const std::optional<Block> block = BlockNamed(buffer.Get());
  if (!block) return Refuse(*s);
  const uint32_t length = PacketLengthIn(*block);
  if (length == 0 || length > block->size) return Refuse(*s);
  Accept(*s);
  NetServicesSlot::Get().SendPacket(ClientPacket(block->bytes, block->bytes + length));
}

void PacketLength(XdrStream* s) {
  Head head;
  XdrByte id;
  if (!ReadRequest(*s, head, id) || head.handle != 0) return Refuse(*s);
  AnswerValue(*s, head, Form::kFramed, XdrInt(GetPacketLengthWord(id.Get())));
}

void PacketCount(XdrStream* s) {
  GlobalValue<XdrInt>(s, Form::kFramed, [] { return int32_t(GetPacketTableCount()); });
}

// Writes a built packet into the block when it fits; false when not.
bool WriteInto(const Block& block, const ClientPacket& packet) {
  if (packet.empty() || packet.size() > block.size) return false;
  std::memcpy(block.bytes, packet.data(), packet.size());
  return true;
}

void BuildWarMode(XdrStream* s) {
  Head head;
  XdrBlockHandle buffer;
  XdrByte flag, a, b, c;
  if (!ReadRequest(*s, head, buffer, flag, a, b, c) || head.handle != 0) return Refuse(*s);
  const std::optional<Block> block = BlockNamed(buffer.Get());
  const uint8_t kept[3] = {a.Get(), b.Get(), c.Get()};
  if (!block || !WriteInto(*block, BuildWarModePacket(flag.Get(), kept))) return Refuse(*s);
  Accept(*s);
}

// The value of 117's one pair: an integer for tag 0; for tags 2 and 3 the
// handle of a readable text or block holding a UTF-16 text (host order, up
// to a zero unit) or the triple's u16, u16, u8. Any other tag writes
// nothing, as the builder has it.
std::optional<EncodedArgument> PairArgument(int32_t tag, uint32_t value) {
  if (tag == kEncodedTagText) {
    std::span<const uint8_t> bytes = Readable(value);
    if (bytes.empty()) return std::nullopt;
    std::u16string text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
      const char16_t unit = char16_t(bytes[i] | bytes[i + 1] << 8);
      if (unit == 0) break;
      text.push_back(unit);
    }
    return EncodedArgument::Text(std::move(text));
  }
  if (tag == kEncodedTagTriple) {
    std::span<const uint8_t> bytes = Readable(value);
    if (bytes.size() < 5) return std::nullopt;
    return EncodedArgument::Triple({uint16_t(bytes[0] | bytes[1] << 8), uint16_t(bytes[2] | bytes[3] << 8), bytes[4]});
  }
  EncodedArgument argument = EncodedArgument::Integer(value);
  argument.tag = tag;
  return argument;
}

void BuildEncoded(XdrStream* s) {
  Head head;
  XdrBlockHandle buffer;
  XdrSerial serial;
  XdrShort subCommand;
  XdrInt tag;
  XdrUInt value;
  if (!ReadRequest(*s, head, buffer, serial, subCommand, tag, value) || head.handle != 0) return Refuse(*s);
  const std::optional<Block> block = BlockNamed(buffer.Get());
  if (!block) return Refuse(*s);
  std::vector<EncodedArgument> values;
  if (tag.Get() != kEncodedTagStop) {
    std::optional<EncodedArgument> pair = PairArgument(tag.Get(), value.Get());
    if (!pair) return Refuse(*s);
    values.push_back(std::move(*pair));
  }
  if (!WriteInto(*block, BuildEncodedCommand(serial.Get(), subCommand.Get(), values))) return Refuse(*s);
  Accept(*s);
}

// The raw-block form of an encoded command, sent as the client's own; a
// block too large for one packet sends nothing.
void SendRawD7Packet(uint32_t serial, uint16_t subCommand, const uint8_t* bytes, size_t count) {
  const ClientPacket packet = BuildEncodedCommandRaw(serial, subCommand, bytes, count);
  if (!packet.empty()) NetServicesSlot::Get().SendPacket(packet);
}

void SendRawD7(XdrStream* s) {
  Head head;
  XdrSerial serial;
  XdrInt subCommand;
  XdrText bytes;
  XdrCount count;
  if (!ReadRequest(*s, head, serial, subCommand, bytes, count) || head.handle != 0) return Refuse(*s);
  const int32_t n = count.Get();
  if (n < 0 || n > kMaxRawBytes || uint32_t(n) > bytes.Length()) return Refuse(*s);
  Accept(*s);
  SendRawD7Packet(serial.Get(), uint16_t(subCommand.Get()), reinterpret_cast<const uint8_t*>(bytes.Get()), size_t(n));
}

// A macro's place in the list and its ten action slots, named by handles.
struct MacroPlace {
  struct Slot {
    const MacroPlace* place;
    int32_t action;
  };
  explicit MacroPlace(size_t at) : index(at), listGeneration(MacroListGeneration()) {
    LiveObjects::Add(this);
    for (int32_t k = 0; k < kMacroMaxActions; ++k) {
      slots[size_t(k)] = {this, k};
      LiveObjects::Add(&slots[size_t(k)]);
    }
  }
  ~MacroPlace() {
    for (Slot& slot : slots) LiveObjects::Remove(&slot);
    LiveObjects::Remove(this);
  }
  MacroPlace(const MacroPlace&) = delete;
  MacroPlace& operator=(const MacroPlace&) = delete;

  // A place of the list as it is now: the list not replaced since, and
  // holding a record there.
  bool Current() const { return listGeneration == MacroListGeneration() && index < g_Macros.size(); }

  size_t index;
  uint32_t listGeneration;
  std::array<Slot, kMacroMaxActions> slots;
};

// The places of the list as it is now; those of a replaced list are
// dropped, and their handles with them.
std::vector<std::unique_ptr<MacroPlace>>& Places() {
  static std::vector<std::unique_ptr<MacroPlace>> places;
  if (!places.empty() && places.front()->listGeneration != MacroListGeneration()) places.clear();
  return places;
}

uint32_t MacroHandle(size_t index) {
  if (index >= g_Macros.size()) return 0;
  auto& places = Places();
  while (places.size() <= index) places.push_back(std::make_unique<MacroPlace>(places.size()));
  return LiveObjects::TokenOf(places[index].get(), uint8_t(HandleKind::kMacro));
}

uint32_t FirstActionHandle(const MacroPlace& place) {
  std::array<const void*, kMacroMaxActions> slots;
  for (size_t k = 0; k < slots.size(); ++k) slots[k] = &place.slots[k];
  return LiveObjects::TokenRun(slots, uint8_t(HandleKind::kMacroAction), kActionSlotBytes);
}

const MacroPlace* PlaceNamed(uint32_t token) {
  std::optional<LiveObjects::TokenTarget> target = Named(token, {HandleKind::kMacro});
  if (!target) return nullptr;
  const auto* place = static_cast<const MacroPlace*>(target->object);
  return place->Current() ? place : nullptr;
}
MacroRecord* MacroNamed(uint32_t token) {
  const MacroPlace* place = PlaceNamed(token);
  return place ? &g_Macros[place->index] : nullptr;
}
MacroAction* ActionNamed(uint32_t token) {
  std::optional<LiveObjects::TokenTarget> target = Named(token, {HandleKind::kMacroAction});
  if (!target) return nullptr;
  const auto* slot = static_cast<const MacroPlace::Slot*>(target->object);
  if (!slot->place->Current()) return nullptr;
  return &g_Macros[slot->place->index].actions[size_t(slot->action)];
}

template <int32_t MacroRecord::*Field>
void MacroField(XdrStream* s) {
  TargetValue<XdrInt>(s, Form::kPlain, MacroNamed, [](MacroRecord& m) { return m.*Field; });
}
void MacroFirstAction(XdrStream* s) {
  TargetValue<XdrMacroActionHandle>(s, Form::kPlain, PlaceNamed,
                                    [](const MacroPlace& place) { return FirstActionHandle(place); });
}
void MacroNext(XdrStream* s) {
  TargetValue<XdrMacroHandle>(s, Form::kPlain, PlaceNamed,
                              [](const MacroPlace& place) { return MacroHandle(place.index + 1); });
}

void ActionType(XdrStream* s) {
  TargetValue<XdrInt>(s, Form::kPlain, ActionNamed, [](MacroAction& a) { return a.action; });
}
void ActionNumber(XdrStream* s) {
  TargetValue<XdrInt>(s, Form::kPlain, ActionNamed, [](MacroAction& a) { return a.argument; });
}
// A copy of an action's UTF-16 text the library reads by its handle, kept
// until the next one is asked for: the library reads it within the answer
// or not at all, and a copy never names freed memory.
class HeldText {
 public:
  HeldText() = default;
  HeldText(const HeldText&) = delete;
  HeldText& operator=(const HeldText&) = delete;
  ~HeldText() { Drop(); }

  uint32_t Token(const std::string& bytes) {
    Drop();
    text_ = std::make_unique<char[]>(bytes.size() + 1);
    std::memcpy(text_.get(), bytes.data(), bytes.size());
    text_[bytes.size()] = '\0';
    LiveObjects::Add(text_.get());
    return LiveObjects::TokenOf(text_.get(), uint8_t(HandleKind::kText));
  }

 private:
  void Drop() {
    if (text_) LiveObjects::Remove(text_.get());
    text_.reset();
  }
  std::unique_ptr<char[]> text_;
};

// The text as its UTF-16 units in host order, ended by a zero unit.
void ActionText(XdrStream* s) {
  static HeldText held;
  TargetValue<XdrTextHandle>(s, Form::kPlain, ActionNamed, [](MacroAction& a) -> uint32_t {
    if (!a.hasText) return 0;
    std::string bytes;
    for (char16_t unit : a.text) {
      bytes.push_back(char(unit & 0xFF));
      bytes.push_back(char(unit >> 8));
    }
    bytes.push_back('\0');
    return held.Token(bytes);
  });
}
template <size_t Index>
void ActionField(XdrStream* s) {
  TargetValue<XdrInt>(s, Form::kPlain, ActionNamed, [](MacroAction& a) { return a.spare[Index]; });
}

void ExportMacroList(XdrStream* s) {
  Head head;
  if (!ReadRequest(*s, head) || head.handle != 0) return Refuse(*s);
  Accept(*s);
  ExportMacros();
}

constexpr CommandHandler kPacketCommands[] = {
    {57, SendPacketFromBlock},
    {114, PacketLength},
    {115, PacketCount},
    {116, BuildWarMode},
    {117, BuildEncoded},
    {132, SendRawD7},
    {133, ActionType},
    {134, ActionNumber},
    {135, ActionText},
    {136, ActionField<0>},
    {137, ActionField<1>},
    {138, MacroField<&MacroRecord::virtualKey>},
    {139, MacroField<&MacroRecord::scanValue>},
    {140, MacroField<&MacroRecord::ctrl>},
    {141, MacroField<&MacroRecord::alt>},
    {142, MacroField<&MacroRecord::shift>},
    {143, MacroField<&MacroRecord::actionCount>},
    {144, MacroFirstAction},
    {145, MacroNext},
    {146, ExportMacroList},
};

}  // namespace

uint32_t MacroHandleAt(size_t index) { return MacroHandle(index); }

std::span<const CommandHandler> PacketCommands() { return kPacketCommands; }

}  // namespace automation
