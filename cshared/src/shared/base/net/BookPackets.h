// The server packets that fill books and bulletin boards: the book headers
// 0x93 (fixed texts) and 0xD4 (counted texts), the book pages 0x66, and the
// board packet 0x71 with its open-board, message-summary and message-body
// sub-commands. The handlers read every field through the bounded packet
// reader (a read past the end gives 0 and empty texts), find the objects by
// serial and hand the decoded values to the windows through
// BookPacketServices, so that they run and are tested without them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/ServiceSlot.h"
#include "net/PacketCodec.h"

class CDynamicObj;

constexpr size_t kBookHeaderTitleBytes = 60, kBookHeaderAuthorBytes = 30;
// A page holds 20 lines; further lines of a record are read and dropped.
constexpr size_t kBookPageLines = 20;
constexpr size_t kBoardNameBytes = 30;
constexpr size_t kBoardNameUnits = 31, kBoardPosterUnits = 29, kBoardSubjectUnits = 79, kBoardTimeUnits = 79;
// A body shows its first 80 lines, each at most 80 units.
constexpr size_t kBoardBodyLines = 80, kBoardBodyLineUnits = 80;

struct BookHeaderFields {
  uint8_t locallyHeld = 0;
  uint8_t editable = 0;
  uint16_t pageCount = 0;
  std::string title, author;   // UTF-8
  int32_t kind = 1;            // 1 for 0x93, 2 for 0xD4
};

struct BoardMessageFields {
  std::u16string poster, subject, time;
  std::vector<std::u16string> lines;
};

class BookPacketServices {
 public:
  virtual ~BookPacketServices() = default;
  // The book's open window takes the new title and author, or a window is
  // made for it.
  virtual void BookHeader(CDynamicObj* /*book*/, const BookHeaderFields&) {}
  // Whether the book has an open window: its pages are read only then.
  virtual bool HasBookWindow(CDynamicObj*) { return false; }
  // One page record for the book's open window (UTF-8 lines).
  virtual void BookPage(CDynamicObj* /*book*/, uint16_t /*number*/, const std::vector<std::string>& /*lines*/) {}
  // The board's windows come to the front, or one is made with the name.
  virtual void OpenBoard(CDynamicObj* /*board*/, const std::u16string& /*name*/) {}
  virtual bool HasBoardWindow(CDynamicObj*) { return false; }
  // A message summary for the board's open window; parent null for a post.
  virtual void AddBoardMessage(CDynamicObj* /*board*/, CDynamicObj* /*message*/, CDynamicObj* /*parent*/,
                               const BoardMessageFields&) {}
  // A message body: its read window opens.
  virtual void OpenBoardMessage(CDynamicObj* /*message*/, const BoardMessageFields&) {}
};
using BookPacketServicesSlot = ServiceSlot<BookPacketServices>;

// 0x93 (99 bytes): u32 book serial, u8 locally held, u8 editable, u16 page
// count, title (60 bytes UTF-8), author (30 bytes UTF-8).
void HandleBookHeader(const PacketView& packet);
// 0xD4 (variable): u32 book serial, u8 locally held, u8 editable, u16 page
// count, u16 title length, title, u16 author length, author.
void HandleBookHeaderCounted(const PacketView& packet);
// 0x66 (variable): u32 book serial, u16 record count, per record u16 page
// number, u16 line count, the NUL-terminated UTF-8 lines.
void HandleBookPages(const PacketView& packet);
// 0x71 (variable): u8 sub-command; 0 open board {u32 board, name (30 bytes
// UTF-8)}; 1 summary {u32 board, u32 message, u32 parent, poster, subject,
// time}; 2 body {u32 board, u32 message, poster, subject, time, u16, u16, u8
// pair count, pairs of u16 graphic and hue, u8 line count, lines}. Texts of
// 1 and 2 are counted: a u8 byte count (the NUL included), then the bytes.
void HandleBulletinBoard(const PacketView& packet);
