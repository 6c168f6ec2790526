/*
 * Reads the server's packets that ask or tell the player something and hands the values to the
 * window that shows them, or, for the two prompts, to g_PendingPrompt. ReadCounted refuses a text
 * that runs past the packet's end. A caption, description, tip or layout cut short means no window
 * at all, while a list of menu entries or text lines cut short is reported and the window opens
 * with what arrived.
 */
#include "net/MenuPackets.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/KOReport.h"
#include "automation/AutomationServices.h"
#include "comm/InputWindow.h"
#include "data/HueGump.h"
#include "gumps/GumpManager.h"
#include "gumps/WindowPosition.h"
#include "menus/GenericGump.h"
#include "menus/ServerPickers.h"
#include "menus/TipsGump.h"
#include "net/PacketCodec.h"
#include "net/PacketFields.h"

namespace {

constexpr int kMenuEvent = 21;

// n counted bytes as a text that ends at its first zero; false (and a
// report naming the packet and field) when the packet ends before them.
bool ReadCounted(const PacketView& packet, int32_t& pos, size_t n, std::string* out, const char* where,
                 const char* field) {
  const uint8_t* bytes = nullptr;
  // Zero length is a valid empty text and has to be settled before the read, since a null pointer
  // counts as a failure below.
  if (n == 0) {
    out->clear();
    return true;
  }
  if (PacketReadBytes(packet, pos, bytes, n) != n || !bytes) {
    KOReport::message("%s: the %s of %zu bytes runs past the packet\n", where, field, n);
    return false;
  }
  const char* text = reinterpret_cast<const char*>(bytes);
  out->assign(text, strnlen(text, n));
  return true;
}

void ReadPrompt(const PacketView& packet, bool unicode) {
  int32_t pos = 0;
  const uint32_t serial = FieldU32(packet, pos);
  const uint32_t id = FieldU32(packet, pos);
  // The whole record is replaced, so a new prompt takes the place of an unanswered one. The fields
  // after the id are left unread.
  g_PendingPrompt = PendingPrompt{true, unicode, serial, id};
}

}  // namespace

void HandleMenu(const PacketView& packet) {
  constexpr const char* kWhere = "HandleMenu";
  int32_t pos = 0;
  const uint32_t serial = FieldU32(packet, pos);
  const uint16_t menuId = FieldU16(packet, pos);
  std::string caption;
  // The length argument is read before the call is entered, and pos is passed by reference, so the
  // text starts right behind its length.
  if (!ReadCounted(packet, pos, FieldU8(packet, pos), &caption, kWhere, "caption")) return;
  const uint8_t count = FieldU8(packet, pos);
  std::vector<uint16_t> graphics, hues;
  std::vector<std::string> names;
  for (uint8_t i = 0; i < count; ++i) {
    uint16_t graphic = 0, hue = 0;
    uint8_t length = 0;
    std::string name;
    // The tests run in wire order and stop at the first failure. An entry is stored only when all
    // four parts arrived, which keeps the three vectors equally long.
    if (!PacketReadShort(packet, pos, graphic) || !PacketReadShort(packet, pos, hue) ||
        !PacketReadByte(packet, pos, length) || !ReadCounted(packet, pos, length, &name, kWhere, "entry name")) {
      KOReport::message("%s: %u entries announced, %zu in the packet\n", kWhere, unsigned(count), names.size());
      break;
    }
    graphics.push_back(graphic);
    hues.push_back(hue);
    names.push_back(name);
  }
  const int32_t n = int32_t(names.size());
  CGump* window = nullptr;
  // The first entry's graphic chooses the window: non-zero opens the object picker, zero or an
  // empty list the text picker, and only the latter is made modal.
  if (!graphics.empty() && graphics[0] != 0) {
    window = new ObjPickerGump(0, 0, caption, serial, menuId, n, graphics, hues, names);
    CGumpManager::AddGump(window, nullptr);
  } else {
    window = new StringPickerGump(caption, serial, menuId, n, graphics, names);
    CGumpManager::AddGump(window, nullptr);
    CGumpManager::modal = window;
  }
  std::vector<AutomationServices::Value> values;
  // The values match the letters of "isiis" in order: window handle, caption, serial, entry count
  // and the table of names.
  values.push_back({WindowHandle(window), {}});
  values.push_back({0, caption});
  values.push_back({int64_t(serial), {}});
  values.push_back({n, {}});
  values.push_back({0, {}, AutomationServices::Form::kTextTable, names});
  AutomationServicesSlot::Get().NotifyEventValues(kMenuEvent, "isiis", values);
}

void HandleHuePicker(const PacketView& packet) {
  int32_t pos = 0;
  const uint32_t serial = FieldU32(packet, pos);
  const uint16_t graphic = FieldU16(packet, pos);
  const uint16_t second = FieldU16(packet, pos);
  // One window per serial: a repeated request raises the open one, and its new values are not
  // used.
  if (CHueGump* open = CHueGump::FindForSerial(serial)) {
    open->BringToFront(false);
    open->ClampToScreen();
    return;
  }
  new CHueGump(serial, graphic, graphic, second);
}

void HandlePrompt(const PacketView& packet) { ReadPrompt(packet, false); }
void HandleUnicodePrompt(const PacketView& packet) { ReadPrompt(packet, true); }

void HandleTextQuery(const PacketView& packet) {
  constexpr const char* kWhere = "HandleTextQuery";
  int32_t pos = 0;
  const uint32_t serial = FieldU32(packet, pos);
  const uint16_t queryId = FieldU16(packet, pos);
  std::string caption, description;
  if (!ReadCounted(packet, pos, FieldU16(packet, pos), &caption, kWhere, "caption")) return;
  const uint8_t cancellable = FieldU8(packet, pos);
  const uint8_t style = FieldU8(packet, pos);
  const uint32_t limit = FieldU32(packet, pos);
  if (!ReadCounted(packet, pos, FieldU16(packet, pos), &description, kWhere, "description")) return;
  CGumpManager::AddGump(new CStringQueryGump(serial, queryId, caption, cancellable, style, limit, description),
                        nullptr);
}

void HandleTip(const PacketView& packet) {
  int32_t pos = 0;
  const uint8_t type = FieldU8(packet, pos);
  const uint32_t number = FieldU32(packet, pos);
  std::string text;
  if (!ReadCounted(packet, pos, FieldU16(packet, pos), &text, "HandleTip", "text")) return;
  CTipsGump::Show(type, number, text);
}

void HandleGenericGump(const PacketView& packet) {
  int32_t pos = 0;
  const uint32_t serial = FieldU32(packet, pos);
  const uint32_t gumpId = FieldU32(packet, pos);
  // The position is sent as u32 but taken as signed, so 0xFFFFFFFF becomes -1 before
  // SaneWindowPosition sees it.
  const int32_t x = SaneWindowPosition(int32_t(FieldU32(packet, pos)));
  const int32_t y = SaneWindowPosition(int32_t(FieldU32(packet, pos)));
  const uint16_t layoutLength = FieldU16(packet, pos);
  const uint8_t* bytes = nullptr;
  std::string layout;
  if (PacketReadBytes(packet, pos, bytes, layoutLength) == layoutLength && bytes) {
    layout.assign(reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes), layoutLength));
  } else {
    KOReport::message("HandleGenericGump: the layout of %u bytes runs past the packet, window not built\n",
                      unsigned(layoutLength));
    return;
  }
  const uint16_t count = FieldU16(packet, pos);
  std::vector<std::u16string> lines;
  lines.reserve(count);
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t length = 0;
    if (!PacketReadShort(packet, pos, length)) break;
    // The line ends at its first zero unit; the units after it are read.
    std::u16string line;
    // With length 4 and the units H, i, 0, x the line is "Hi", and pos still ends behind the x,
    // where the next length starts.
    bool ended = false;
    for (uint16_t k = 0; k < length; ++k) {
      uint16_t unit = 0;
      // Leaves only the inner loop, so a line cut short is kept with the units that arrived.
      if (!PacketReadShort(packet, pos, unit)) break;
      if (unit == 0) ended = true;
      if (!ended) line += char16_t(unit);
    }
    lines.push_back(std::move(line));
  }
  if (lines.size() < count)
    KOReport::message("HandleGenericGump: %u text lines announced, %zu in the packet\n", unsigned(count),
                      lines.size());
  GenericGump::Open(x, y, layout, lines, serial, gumpId);
}
