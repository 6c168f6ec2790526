/*
 * Decodes book and bulletin-board packets and passes the results to the windows. Each handler
 * walks the payload with one position that the field readers advance, so fields must be read in
 * wire order, even those that are not used. Serials are then turned into live objects, and a
 * packet whose book, board or message is not found is dropped without a call to the windows. Page
 * records and message summaries also need an open window.
 */
#include "net/BookPackets.h"

#include <algorithm>

#include "app/MemoryManager.h"
#include "app/WideText.h"
#include "net/PacketFields.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

namespace {

constexpr uint8_t kOpenBoard = 0, kMessageSummary = 1, kMessageBody = 2;

BookPacketServices& Windows() { return BookPacketServicesSlot::Get(); }

// Null for an unknown serial as well as for an object that is no longer live, so callers need just
// one null check.
CDynamicObj* ObjectOf(uint32_t serial) {
  CDynamicObj* obj = FindObjectBySerial(serial);
  return IsLivePointer(obj) ? obj : nullptr;
}

std::u16string Wide(const std::string& utf8, size_t most) {
  // The extra zeroed unit keeps the buffer terminated when the text fills all the units allowed.
  // The string is then built up to the first zero, so unused units do not become part of it.
  std::vector<char16_t> wide(most + 1, 0);
  Utf8ToWide(wide.data(), utf8.c_str(), int(most));
  return std::u16string(wide.data());
}

// A counted text: u8 byte count (its NUL included), then the bytes.
std::u16string CountedText(const PacketView& packet, int32_t& pos, size_t most) {
  // The count must be read in its own statement first: it moves pos from the count byte to the
  // text that FieldText then takes.
  const size_t count = FieldU8(packet, pos);
  return Wide(FieldText(packet, pos, count), most);
}

// Reads the fields both header packets share and leaves pos at the title, where their layouts
// part. The kind is the caller's, not read from the packet.
BookHeaderFields ReadHeaderStart(const PacketView& packet, int32_t& pos, uint32_t* serial, int32_t kind) {
  BookHeaderFields h;
  *serial = FieldU32(packet, pos);
  h.locallyHeld = FieldU8(packet, pos);
  h.editable = FieldU8(packet, pos);
  h.pageCount = FieldU16(packet, pos);
  h.kind = kind;
  return h;
}

void DeliverHeader(uint32_t serial, const BookHeaderFields& header) {
  if (CDynamicObj* book = ObjectOf(serial)) Windows().BookHeader(book, header);
}

BoardMessageFields ReadMessageTexts(const PacketView& packet, int32_t& pos) {
  BoardMessageFields m;
  m.poster = CountedText(packet, pos, kBoardPosterUnits);
  m.subject = CountedText(packet, pos, kBoardSubjectUnits);
  m.time = CountedText(packet, pos, kBoardTimeUnits);
  return m;
}

void OpenBoard(const PacketView& packet, int32_t& pos) {
  const uint32_t serial = FieldU32(packet, pos);
  const std::u16string name = Wide(FieldText(packet, pos, kBoardNameBytes), kBoardNameUnits);
  if (CDynamicObj* board = ObjectOf(serial)) Windows().OpenBoard(board, name);
}

void MessageSummary(const PacketView& packet, int32_t& pos) {
  const uint32_t boardSerial = FieldU32(packet, pos);
  const uint32_t messageSerial = FieldU32(packet, pos);
  const uint32_t parentSerial = FieldU32(packet, pos);
  // The texts are read before any check below can return, so pos passes the whole summary even
  // when it is dropped.
  const BoardMessageFields m = ReadMessageTexts(packet, pos);
  CDynamicObj* board = ObjectOf(boardSerial);
  if (!board || !board->IsContainer() || !Windows().HasBoardWindow(board)) return;
  CDynamicObj* message = ObjectOf(messageSerial);
  if (!message) return;
  // Serial 0 marks a post without a parent and is not looked up. A reply whose parent cannot be
  // found also gets null and is still added, as a post.
  CDynamicObj* parent = parentSerial ? ObjectOf(parentSerial) : nullptr;
  Windows().AddBoardMessage(board, message, parent, m);
}

void MessageBody(const PacketView& packet, int32_t& pos) {
  // The board serial is skipped; the message is found by its own serial alone.
  FieldU32(packet, pos);
  const uint32_t messageSerial = FieldU32(packet, pos);
  BoardMessageFields m = ReadMessageTexts(packet, pos);
  // Two values and the appearance pairs are read and not used.
  FieldU16(packet, pos);
  FieldU16(packet, pos);
  // The pairs must be stepped over one by one, since the line count follows them: with 3 pairs it
  // lies 12 bytes further on.
  const uint8_t pairs = FieldU8(packet, pos);
  for (uint8_t k = 0; k < pairs; ++k) {
    FieldU16(packet, pos);
    FieldU16(packet, pos);
  }
  const uint8_t lines = FieldU8(packet, pos);
  for (uint8_t k = 0; k < lines; ++k) {
    std::u16string line = CountedText(packet, pos, kBoardBodyLineUnits);
    // Lines past the limit are still read but not stored: of 100 lines, the first 80 are kept.
    if (m.lines.size() < kBoardBodyLines) m.lines.push_back(std::move(line));
  }
  if (CDynamicObj* message = ObjectOf(messageSerial)) Windows().OpenBoardMessage(message, m);
}

}  // namespace

void HandleBookHeader(const PacketView& packet) {
  int32_t pos = 0;
  uint32_t serial = 0;
  BookHeaderFields h = ReadHeaderStart(packet, pos, &serial, 1);
  h.title = FieldText(packet, pos, kBookHeaderTitleBytes);
  h.author = FieldText(packet, pos, kBookHeaderAuthorBytes);
  ReportReadPastEnd(packet, "HandleBookHeader");
  DeliverHeader(serial, h);
}

void HandleBookHeaderCounted(const PacketView& packet) {
  int32_t pos = 0;
  uint32_t serial = 0;
  BookHeaderFields h = ReadHeaderStart(packet, pos, &serial, 2);
  // A length of 0 gives an empty text; a length past the packet's end gives
  // what is there.
  h.title = FieldText(packet, pos, FieldU16(packet, pos));
  h.author = FieldText(packet, pos, FieldU16(packet, pos));
  ReportReadPastEnd(packet, "HandleBookHeaderCounted");
  DeliverHeader(serial, h);
}

void HandleBookPages(const PacketView& packet) {
  int32_t pos = 0;
  const uint32_t serial = FieldU32(packet, pos);
  const uint16_t records = FieldU16(packet, pos);
  CDynamicObj* book = ObjectOf(serial);
  // Checked before any record is decoded, so pages for a closed book cost no parsing.
  if (!book || !Windows().HasBookWindow(book)) return;
  const size_t end = packet.Payload().size();
  // The end test stops the loop when the record count promises more than the payload holds;
  // otherwise reads past the end would deliver empty pages.
  for (uint16_t r = 0; r < records && size_t(pos) < end; ++r) {
    const uint16_t number = FieldU16(packet, pos);
    const uint16_t count = FieldU16(packet, pos);
    std::vector<std::string> lines;
    for (uint16_t k = 0; k < count && size_t(pos) < end; ++k) {
      std::string_view line;
      PacketReadString(packet, pos, line);
      // A record of 25 lines keeps the first 20, but the other five must be read too, or the next
      // record would start in the middle of this one's text.
      if (lines.size() < kBookPageLines) lines.emplace_back(line);
    }
    // The window may have closed with an earlier record's redraw.
    if (!Windows().HasBookWindow(book)) return;
    Windows().BookPage(book, number, lines);
  }
}

void HandleBulletinBoard(const PacketView& packet) {
  int32_t pos = 0;
  switch (FieldU8(packet, pos)) {
    case kOpenBoard:
      OpenBoard(packet, pos);
      break;
    case kMessageSummary:
      MessageSummary(packet, pos);
      break;
    case kMessageBody:
      MessageBody(packet, pos);
      break;
    // An unknown sub-command is ignored with just its own byte read.
    default:
      break;
  }
  ReportReadPastEnd(packet, "HandleBulletinBoard");
}
