// The shard's side of books and bulletin boards: the server's book headers
// (0x93, 0xD4), book pages (0x66) and board packets (0x71), readers and
// checks of the client's book pages, headers, message requests and posts,
// and the demo's content: an almanac on the ground read page by page, a
// writable book the player is given into the backpack once the almanac has
// been read, and a notice board with a thread of messages that takes new
// posts and replies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/shard/ShardScript.h"

namespace shard {

constexpr uint32_t kDemoAlmanac = 0x40002601, kDemoJournalBook = 0x40002602, kDemoBoard = 0x40002610,
                   kDemoFirstMessage = 0x40002620;
constexpr uint16_t kDemoAlmanacPages = 3, kDemoJournalPages = 4;

struct BookText {
  uint16_t number = 0;
  std::vector<std::string> lines;
};

// 0x93: serial, locally held, editable, page count, title (60 bytes),
// author (30 bytes).
Packet BuildBookHeader(uint32_t serial, uint8_t held, uint8_t editable, uint16_t pages, const std::string& title,
                       const std::string& author);
// 0xD4: the same with counted texts (length, then the bytes).
Packet BuildBookHeaderCounted(uint32_t serial, uint8_t held, uint8_t editable, uint16_t pages,
                              const std::string& title, const std::string& author);
// 0x66: serial, record count, per record page number, line count, lines.
Packet BuildBookPages(uint32_t serial, const std::vector<BookText>& pages);

struct BoardPost {
  uint32_t serial = 0;
  uint32_t parent = 0;
  std::string poster, subject, time;
  std::vector<std::string> lines;
};
// 0x71 0: the board opens with its name.
Packet BuildBoardOpen(uint32_t board, const std::string& name);
// 0x71 1: a message's summary; 0x71 2: its body.
Packet BuildBoardSummary(uint32_t board, const BoardPost& post);
Packet BuildBoardBody(uint32_t board, const BoardPost& post);

// A page the client sent (0x66 with one record of lines); valid is false
// for a page request or a malformed packet.
struct ClientBookPage {
  bool valid = false;
  uint32_t serial = 0;
  uint16_t page = 0;
  std::vector<std::string> lines;
};
ClientBookPage ReadClientBookPage(const Packet& packet);
// A post the client sent (0x71 5).
struct ClientBoardPost {
  bool valid = false;
  uint32_t board = 0, parent = 0;
  std::string subject;
  std::vector<std::string> lines;
};
ClientBoardPost ReadClientBoardPost(const Packet& packet);

// "" for a sound client packet of the family, else what is wrong: the
// page packet (a request, or one record whose lines end inside it), the
// board packet (a request of sub-command 3 or 4, or a post whose counted
// texts end where their counts say), the counted header.
std::string CheckClientBookPages(const Packet& packet);
std::string CheckClientBoardPacket(const Packet& packet);
std::string CheckClientBookHeaderCounted(const Packet& packet);

// The demo's books and board: the ground items pushed after world entry and
// the answers to using them, to page requests and written pages, and to the
// board's requests and posts.
void AddBooksDemo(Script& script, const DemoWorld& world);

}  // namespace shard
