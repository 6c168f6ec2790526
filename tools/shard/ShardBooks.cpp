/*
 * Runs the demo's books and notice board: builds the packets the shard sends, reads and checks
 * those the client sends, and keeps what the player writes. AddBooksDemo queues the two ground
 * items and registers answers for 0x06, 0x66 and 0x71, which share one DemoLibrary. Using the
 * almanac sets the flag that later puts the journal into the opened backpack. A page written in
 * the journal is stored and shown at its next use, and a post joins the list in which summaries
 * and bodies are looked up.
 */
#include "tools/shard/ShardBooks.h"

#include <map>
#include <memory>

#include "tools/datakit/WorldKit.h"
#include "tools/shard/ShardItems.h"

namespace shard {

namespace {

constexpr uint8_t kOpenBoard = 0, kSummary = 1, kBody = 2, kRequestMessage = 3, kRequestSummary = 4, kPost = 5;
constexpr uint16_t kPageRequestMark = 0xFFFF;
constexpr uint16_t kMessageGraphic = 0x0EB0;

// A counted text: u8 count (its NUL included), the bytes.
void Counted(PacketWriter& w, const std::string& text) {
  // The count has one byte, so a text may hold at most 254 characters; "Day 1" goes out as count 6
  // and six bytes.
  w.U8(uint8_t(text.size() + 1)).Text(text, text.size() + 1);
}

// Reads a counted text at `at`; false when its bytes pass the end.
bool ReadCounted(const Packet& p, size_t& at, std::string* text) {
  // The count byte itself must lie inside the packet. It is consumed before the bytes are
  // measured, so after a false return `at` may already have moved and the caller has to give up on
  // the packet.
  if (at >= p.size()) return false;
  const size_t n = p[at++];
  if (at + n > p.size()) return false;
  text->assign(p.begin() + long(at), p.begin() + long(at + n));
  while (!text->empty() && text->back() == '\0') text->pop_back();
  at += n;
  return true;
}

WorldItem Ground(uint32_t serial, uint16_t graphic, uint16_t x, uint16_t y) {
  WorldItem i{};
  i.serial = serial;
  i.graphic = graphic;
  i.x = x;
  i.y = y;
  // The height comes from the kit's land at that spot, so the item rests on the ground the client
  // draws there.
  i.z = datakit::KitLandAt(x, y).z;
  return i;
}

// What the demo's books and board hold, as the shard keeps them.
struct DemoLibrary {
  uint32_t player = 0;
  bool journalGiven = false;
  // Keyed by page number: writing a page again replaces its lines, and the pages go out in
  // ascending order whatever order they were written in.
  std::map<uint16_t, std::vector<std::string>> journal;
  std::vector<BoardPost> posts;
  // The three first posts use offsets 0 to 2, so the player's first post gets 0x40002623.
  // FirstPosts and this offset must change together, or two messages share a serial.
  uint32_t nextMessage = kDemoFirstMessage + 3;
};

const std::vector<BookText>& AlmanacPages() {
  static const std::vector<BookText> pages = {
      {1, {"Of the loopback", "shard and its", "folk: Brenna keeps", "the well, Aldric", "walks the roads."}},
      {2, {"The chest by the", "square holds what", "travellers leave."}},
      {3, {"Write your own", "tale in the book", "in your pack."}},
  };
  return pages;
}

std::vector<BoardPost> FirstPosts() {
  return {
      {kDemoFirstMessage, 0, "Brenna", "Welcome to town", "Day 1", {"Be welcome, traveller.", "Mind the slope."}},
      {kDemoFirstMessage + 1, kDemoFirstMessage, "Aldric", "RE: Welcome to town", "Day 2", {"Thank you kindly!"}},
      {kDemoFirstMessage + 2, 0, "Brenna", "Lost ingots", "Day 3", {"Four ingots went", "missing. Seen them?"}},
  };
}

// The pointer leads into d.posts and holds only until a post is added, so callers build their
// packet from it at once.
const BoardPost* PostOf(const DemoLibrary& d, uint32_t serial) {
  for (const BoardPost& p : d.posts)
    if (p.serial == serial) return &p;
  return nullptr;
}

Packet InBoard(uint32_t serial) {
  return BuildAddToContainer(ContainedItem{serial, kMessageGraphic, 1, 20, 20, kDemoBoard, 0});
}

std::vector<Packet> Use(DemoLibrary& d, const Packet& p) {
  const uint32_t serial = PacketU32(p, 1);
  if (serial == kDemoAlmanac) {
    // Reading the almanac earns the player a book of its own.
    d.journalGiven = true;
    // Only the header goes out here; the text follows page by page as the client asks and Pages
    // answers.
    return {BuildBookHeader(kDemoAlmanac, 0, 0, kDemoAlmanacPages, "A Loopback Almanac", "Brenna")};
  }
  if (serial == kDemoJournalBook) {
    // The journal's written pages are sent along with its header, because Pages gives no answer to
    // a page request for this book.
    std::vector<BookText> pages;
    for (const auto& [number, lines] : d.journal) pages.push_back(BookText{number, lines});
    std::vector<Packet> out{BuildBookHeaderCounted(kDemoJournalBook, 1, 1, kDemoJournalPages, "My Journal", "Aldric")};
    // With nothing written yet the header stands alone, rather than being followed by a page
    // packet of zero records.
    if (!pages.empty()) out.push_back(BuildBookPages(kDemoJournalBook, pages));
    return out;
  }
  if (serial == kDemoBoard) {
    std::vector<ContainedItem> messages;
    for (const BoardPost& post : d.posts) messages.push_back(ContainedItem{post.serial, kMessageGraphic, 1, 20, 20, kDemoBoard, 0});
    // The name packet comes first and the message items second, one item per post. The items carry
    // only serials; poster, subject and time travel in the summaries the client asks for.
    return {BuildBoardOpen(kDemoBoard, "Town Notices"), BuildContainerContents(messages)};
  }
  return {};
}

std::vector<Packet> Pages(DemoLibrary& d, const Packet& p) {
  const uint32_t serial = PacketU32(p, 3);
  if (serial != kDemoAlmanac && serial != kDemoJournalBook) return {};
  const uint16_t page = PacketU16(p, 9);
  // A request and a written page share the packet id. A request has 0xFFFF where the line count
  // would be and ends there: 3 bytes of id and length, 4 of serial, then 2 each for record count,
  // page and mark make 13.
  if (PacketU16(p, 11) == kPageRequestMark && p.size() == 13) {
    if (serial != kDemoAlmanac) return {};
    for (const BookText& text : AlmanacPages())
      if (text.number == page) return {BuildBookPages(kDemoAlmanac, {text})};
    // A page the almanac lacks, such as 4, is still answered, with a record of that number and no
    // lines.
    return {BuildBookPages(kDemoAlmanac, {BookText{page, {}}})};
  }
  const ClientBookPage written = ReadClientBookPage(p);
  // Only the journal takes writing; a page sent for the almanac is read and dropped. The shard
  // sends nothing back in either case.
  if (written.valid && serial == kDemoJournalBook) d.journal[written.page] = written.lines;
  return {};
}

std::vector<Packet> Board(DemoLibrary& d, const Packet& p) {
  if (p.size() < 4 || PacketU32(p, 4) != kDemoBoard) return {};
  switch (p[3]) {
    case kRequestSummary:
      // A serial that no post has gets no answer, here and for the body.
      if (const BoardPost* post = PostOf(d, PacketU32(p, 8))) return {BuildBoardSummary(kDemoBoard, *post)};
      return {};
    case kRequestMessage:
      if (const BoardPost* post = PostOf(d, PacketU32(p, 8))) return {BuildBoardBody(kDemoBoard, *post)};
      return {};
    case kPost: {
      const ClientBoardPost posted = ReadClientBoardPost(p);
      if (!posted.valid) return {};
      // The shard fills in poster and time itself and takes parent, subject and lines from the
      // client. A parent of 0 marks a message that starts a thread, as in the first posts.
      BoardPost post{d.nextMessage++, posted.parent, "Aldric", posted.subject, "Today", posted.lines};
      d.posts.push_back(post);
      // The new message goes into the board; the client asks its summary.
      return {InBoard(post.serial)};
    }
    default:
      return {};
  }
}

}  // namespace

Packet BuildBookHeader(uint32_t serial, uint8_t held, uint8_t editable, uint16_t pages, const std::string& title,
                       const std::string& author) {
  // Title and author have fixed widths here, so the layout comes to 99 bytes with the id, whatever
  // the texts are.
  return PacketWriter(0x93, false).U32(serial).U8(held).U8(editable).U16(pages).Text(title, 60).Text(author, 30).Finish();
}

Packet BuildBookHeaderCounted(uint32_t serial, uint8_t held, uint8_t editable, uint16_t pages,
                              const std::string& title, const std::string& author) {
  PacketWriter w(0xD4, true);
  w.U32(serial).U8(held).U8(editable).U16(pages);
  // The count includes the closing NUL, so "My Journal" is written as 11.
  // CheckClientBookHeaderCounted expects the same form from the client.
  w.U16(uint16_t(title.size() + 1)).Text(title, title.size() + 1);
  w.U16(uint16_t(author.size() + 1)).Text(author, author.size() + 1);
  return w.Finish();
}

Packet BuildBookPages(uint32_t serial, const std::vector<BookText>& pages) {
  PacketWriter w(0x66, true);
  w.U32(serial).U16(uint16_t(pages.size()));
  for (const BookText& page : pages) {
    w.U16(page.number).U16(uint16_t(page.lines.size()));
    // Lines carry no length of their own; the extra byte writes the NUL by which a reader finds
    // where each one ends.
    for (const std::string& line : page.lines) w.Text(line, line.size() + 1);
  }
  return w.Finish();
}

Packet BuildBoardOpen(uint32_t board, const std::string& name) {
  return PacketWriter(0x71, true).U8(kOpenBoard).U32(board).Text(name, 30).Finish();
}

Packet BuildBoardSummary(uint32_t board, const BoardPost& post) {
  PacketWriter w(0x71, true);
  w.U8(kSummary).U32(board).U32(post.serial).U32(post.parent);
  Counted(w, post.poster);
  Counted(w, post.subject);
  Counted(w, post.time);
  return w.Finish();
}

Packet BuildBoardBody(uint32_t board, const BoardPost& post) {
  PacketWriter w(0x71, true);
  // Unlike the summary, the body does not name the parent; the fields after the serial therefore
  // start 4 bytes earlier.
  w.U8(kBody).U32(board).U32(post.serial);
  Counted(w, post.poster);
  Counted(w, post.subject);
  Counted(w, post.time);
  // Two values and one appearance pair, which the client reads past.
  w.U16(0x0190).U16(0).U8(1).U16(0x1517).U16(0x0021);
  w.U8(uint8_t(post.lines.size()));
  for (const std::string& line : post.lines) Counted(w, line);
  return w.Finish();
}

ClientBookPage ReadClientBookPage(const Packet& p) {
  ClientBookPage page;
  // 13 bytes are the fixed fields up to the line count. Exactly one page record is accepted, since
  // the lines are read from a fixed offset.
  if (p.size() < 13 || p[0] != 0x66 || PacketU16(p, 7) != 1) return page;
  page.serial = PacketU32(p, 3);
  page.page = PacketU16(p, 9);
  const uint16_t count = PacketU16(p, 11);
  // A request leaves with serial and page filled in but valid still false, so callers must
  // recognise requests on their own.
  if (count == kPageRequestMark && p.size() == 13) return page;
  size_t at = 13;
  for (uint16_t k = 0; k < count; ++k) {
    size_t end = at;
    while (end < p.size() && p[end] != 0) ++end;
    // A line whose NUL is missing ends the reading with valid false; the lines gathered so far
    // stay in the result and must not be used.
    if (end >= p.size()) return page;
    page.lines.emplace_back(p.begin() + long(at), p.begin() + long(end));
    at = end + 1;
  }
  // The announced lines must use up the packet exactly. A count of 0 in a 13-byte packet passes,
  // and Pages then stores an empty page.
  page.valid = at == p.size();
  return page;
}

ClientBoardPost ReadClientBoardPost(const Packet& p) {
  ClientBoardPost post;
  // The 12 bytes are id, length, sub-command, board and parent; the counted subject begins right
  // after them.
  if (p.size() < 12 || p[0] != 0x71 || p[3] != kPost) return post;
  post.board = PacketU32(p, 4);
  post.parent = PacketU32(p, 8);
  size_t at = 12;
  // The second test makes sure the line count's byte exists before it is read below.
  if (!ReadCounted(p, at, &post.subject) || at >= p.size()) return post;
  const uint8_t lines = p[at++];
  for (uint8_t k = 0; k < lines; ++k) {
    std::string line;
    if (!ReadCounted(p, at, &line)) return post;
    post.lines.push_back(line);
  }
  // Bytes left over after the last line make the post invalid, just as a text that runs past the
  // end does.
  post.valid = at == p.size();
  return post;
}

std::string CheckClientBookPages(const Packet& p) {
  if (p.size() < 13) return "shorter than one page record";
  if (PacketU16(p, 7) != 1) return "a record count other than 1";
  // Requests are passed before the reader is asked, because it reports them as not valid.
  if (PacketU16(p, 11) == kPageRequestMark && p.size() == 13) return std::string();
  if (!ReadClientBookPage(p).valid) return "its lines do not end where the packet ends";
  return std::string();
}

std::string CheckClientBoardPacket(const Packet& p) {
  if (p.size() < 4) return "no sub-command";
  switch (p[3]) {
    case kRequestMessage:
    case kRequestSummary:
      return p.size() == 12 ? std::string() : "a request is 12 bytes long";
    case kPost:
      return ReadClientBoardPost(p).valid ? std::string() : "its counted texts do not end where the packet ends";
    default:
      return "sub-command " + std::to_string(p[3]) + " is not the client's";
  }
}

std::string CheckClientBookHeaderCounted(const Packet& p) {
  // 15 is the 11 bytes through the page count plus the two 2-byte text lengths; the loop starts at
  // 11, on the title's length.
  if (p.size() < 15) return "shorter than its fixed fields";
  size_t at = 11;
  for (const char* field : {"title", "author"}) {
    if (!PacketHas(p, at, 2)) return std::string(field) + " without its NUL";
    const size_t n = PacketU16(p, at);
    at += 2;
    // A length of 0 fails because even an empty text counts its NUL. The test also keeps p[at + n
    // - 1] on the text's own last byte.
    if (n == 0 || at + n > p.size() || p[at + n - 1] != 0) return std::string(field) + " without its NUL";
    at += n;
  }
  return at == p.size() ? std::string() : "bytes after the author";
}

void AddBooksDemo(Script& script, const DemoWorld& world) {
  // The responders below each hold a share of this state, which keeps it alive after this function
  // returns.
  auto d = std::make_shared<DemoLibrary>();
  d->player = world.player.serial;
  d->posts = FirstPosts();
  const uint16_t x = world.player.x, y = world.player.y;
  script.steps.push_back(Send(BuildWorldItem(Ground(kDemoAlmanac, datakit::kKitBook, uint16_t(x + 3), uint16_t(y - 1)))));
  script.steps.push_back(Send(BuildWorldItem(Ground(kDemoBoard, datakit::kKitBoard, uint16_t(x - 1), uint16_t(y + 4)))));
  AddResponder(script, 0x06, [d](const Packet& p) { return Use(*d, p); });
  // The backpack opens as the items part answers; the given book follows
  // its contents, which would otherwise replace it.
  Responder& use = script.responders[0x06];
  // The copy in `earlier` is taken before the slot is overwritten, so the new function runs what
  // was registered for 0x06 until now and then adds to it. The demo part that opens the backpack
  // must therefore be added before this one.
  use = [d, earlier = use](const Packet& p) {
    std::vector<Packet> out = earlier(p);
    const uint32_t serial = PacketU32(p, 1);
    if (d->journalGiven && !out.empty() && (serial == kDemoBackpack || serial == d->player))
      out.push_back(BuildAddToContainer(
          ContainedItem{kDemoJournalBook, datakit::kKitBook, 1, 90, 120, kDemoBackpack, 0x0481}));
    return out;
  };
  AddResponder(script, 0x66, [d](const Packet& p) { return Pages(*d, p); });
  AddResponder(script, 0x71, [d](const Packet& p) { return Board(*d, p); });
}

}  // namespace shard
