#include "net/ObjectPropertyPackets.h"

#include <string>

#include "app/KOCfg.h"
#include "app/UniString.h"
#include "comm/TextManager.h"
#include "data/LanguageManager.h"
#include "net/GeneralInfoPackets.h"
#include "net/PacketFields.h"
#include "windows/ItemPropManager.h"

namespace {

constexpr uint16_t kLastVersion = 1;

// The argument bytes of one record: little-endian units, stopping at a zero
// unit, at most kPropertyArgumentUnits - 1 of them. An odd last byte is
// ignored. Moves pos past all `bytes` bytes (or to the end of the packet).
std::u16string ReadArguments(const PacketView& packet, int32_t& pos, uint16_t bytes) {
  const uint8_t* data = nullptr;
  const size_t got = PacketReadBytes(packet, pos, data, bytes);
  std::u16string text;
  if (!got) {
    // A record longer than the packet: take what is there and end.
    const ByteReader rest = PacketRestAt(packet, pos);
    data = rest.data() + rest.position();
    bytes = uint16_t(rest.remaining());
    pos += int32_t(rest.remaining());
  }
  const size_t units = std::min<size_t>(bytes / 2, kPropertyArgumentUnits - 1);
  for (size_t i = 0; i < units; ++i) {
    const char16_t unit = char16_t(data[2 * i] | (data[2 * i + 1] << 8));
    if (!unit) break;
    text += unit;
  }
  return text;
}

void ShowDebugLine(uint32_t number, const std::u16string& args) {
  UniString text;
  GetClilocString(text, int32_t(number), 0);
  if (!args.empty()) ClilocFormatTabArgs(text, args.c_str(), int32_t(number));
  SystemMessageUnicode(33, 3, text.c_str() ? text.c_str() : u"", "ENU");
}

}  // namespace

void HandleObjectPropertyList(const PacketView& packet) {
  int32_t pos = 0;
  const uint16_t version = FieldU16(packet, pos);
  if (version > kLastVersion) return;
  const uint32_t serial = FieldU32(packet, pos);
  FieldU16(packet, pos);
  const int32_t revision = int32_t(FieldU32(packet, pos));
  CItemPropManager::DropEntry(serial);
  for (;;) {
    const uint32_t number = FieldU32(packet, pos);
    if (!number) break;   // also a read past the end
    const uint16_t bytes = FieldU16(packet, pos);
    const std::u16string args = bytes ? ReadArguments(packet, pos, bytes) : std::u16string();
    if (g_Config.runtimeDebugMsg) ShowDebugLine(number, args);
    CItemPropManager::AddProperty(serial, revision, number, args.c_str());
  }
  CItemPropManager::OnPropertyList(serial);
}

PacketBuilder BuildObjectPropertyRequest(uint32_t serial) {
  PacketBuilder p = BuildGeneralInfoPacket(kInfoOutObjectProperties);
  PacketWriteInt(p, serial);
  return p;
}

bool SendObjectPropertyRequest(uint32_t serial) { return SendPacket(BuildObjectPropertyRequest(serial)); }
