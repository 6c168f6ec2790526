// The book packets on the headless desk: headers open a book window or
// retitle the open one, page records fill it within the book's pages, and
// the page store never grows beyond what arrived.
#include <gtest/gtest.h>

#include "gumps/GumpManager.h"
#include "menus/BookGump.h"
#include "net/BookPackets.h"
#include "support/BookDesk.h"
#include "tools/datakit/WorldKit.h"
#include "tools/shard/ShardBooks.h"
#include "world/ObjectManager.h"
#include "world/WorldObject.h"

namespace {

// Feeds packets straight to the book handlers and looks at the window they leave behind. Most
// packets come from the shard's builders, a few are written or altered by hand to lie about their
// lengths. The handlers reach a window through the book's serial, so the item has to exist before
// a header is delivered, and a header has to open the window before page records count.
constexpr uint32_t kBook = 0x40002601;

class BookPacketsTest : public gumptest::BookDesk {
 protected:
  void SetUp() override {
    BookDesk::SetUp();
    item = NewObjectOfKind(kBook, datakit::kKitBook, 0);
  }

  // The handler is called directly, with no lookup by packet id, so each call must name the one
  // that matches its packet.
  static void Deliver(const shard::Packet& p, void (*handler)(const PacketView&)) {
    handler(PacketView(p.data(), p.size()));
  }
  static int32_t BookWindows() {
    int32_t n = 0;
    for (CGump* g = CGumpManager::head; g; g = g->next) n += g->IsBook();
    return n;
  }

  CDynamicObj* item = nullptr;
};

TEST_F(BookPacketsTest, AHeaderOpensTheBookAndASecondRetitlesItInPlace) {
  Deliver(shard::BuildBookHeader(kBook, 1, 1, 4, "Tales", "Brenna"), HandleBookHeader);
  CBookGump* b = BookWindowOf(item);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Title(), u"Tales");
  EXPECT_EQ(b->Author(), u"Brenna");
  EXPECT_EQ(b->pageCount, 4);
  EXPECT_EQ(b->headerKind, CBookGump::kFixedHeader);
  EXPECT_EQ(b->gumpArtId, CBookGump::kServerBookArt);
  // The second header is of the other kind, yet it must find the same window: the pointer and the
  // window count both stay as they were.
  Deliver(shard::BuildBookHeaderCounted(kBook, 1, 1, 4, "More tales", "Aldric"), HandleBookHeaderCounted);
  EXPECT_EQ(BookWindows(), 1);
  EXPECT_EQ(BookWindowOf(item), b);
  EXPECT_EQ(b->Title(), u"More tales");
  EXPECT_EQ(b->Author(), u"Aldric");
  // A header for a serial the world does not hold opens nothing.
  Deliver(shard::BuildBookHeader(kBook + 7, 1, 1, 4, "None", "None"), HandleBookHeader);
  EXPECT_EQ(BookWindows(), 1);
}

TEST_F(BookPacketsTest, CountedHeaderTextsAreBoundedByThePacket) {
  struct Case {
    const char* name;
    shard::Packet packet;
    std::u16string title, author;
  };
  shard::Packet empty = {0xD4, 0, 17, 0x40, 0x00, 0x26, 0x01, 1, 1, 0, 2, 0, 0, 0, 0};
  // Writes the packet's real size, 15 bytes, into the low byte of its length field; the high byte
  // stays 0.
  empty[2] = uint8_t(empty.size());
  // The title claims 0x4000 units but two bytes follow, so it reads as "ab" and nothing is left
  // for the author.
  shard::Packet cut = {0xD4, 0, 0, 0x40, 0x00, 0x26, 0x01, 1, 1, 0, 2, 0x40, 0x00, 'a', 'b'};
  cut[2] = uint8_t(cut.size());
  const Case cases[] = {
      {"lengths of 0", empty, u"", u""},
      {"a title longer than the packet", cut, u"ab", u""},
      {"a title past 59 characters", shard::BuildBookHeaderCounted(kBook, 1, 1, 2, std::string(70, 't'), "a"),
       std::u16string(59, u't'), u"a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Deliver(c.packet, HandleBookHeaderCounted);
    CBookGump* b = BookWindowOf(item);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Title(), c.title);
    EXPECT_EQ(b->Author(), c.author);
    // A window left open would be retitled by the next case's header instead of a new one being
    // opened.
    delete b;
  }
}

TEST_F(BookPacketsTest, PageRecordsFillTheBooksPagesAndNothingElse) {
  // Without a window the records are dropped.
  Deliver(shard::BuildBookPages(kBook, {{1, {"lost"}}}), HandleBookPages);
  Deliver(shard::BuildBookHeader(kBook, 1, 1, 3, "T", "A"), HandleBookHeader);
  CBookGump* b = BookWindowOf(item);
  ASSERT_NE(b, nullptr);
  // The record delivered before the window existed was not kept for later.
  EXPECT_EQ(b->PageAt(1)->LineCount(), 0);
  // Pages 0 and 4 lie outside the book's 3 pages. They are skipped, but the records behind them
  // must still be read, and the records need not come in page order.
  Deliver(shard::BuildBookPages(kBook, {{1, {"one", "two"}},
                                        {0, {"zero"}},
                                        {4, {"four"}},
                                        {3, std::vector<std::string>(25, "x")},
                                        {2, {"héllo"}}}),
          HandleBookPages);
  EXPECT_EQ(b->PageAt(1)->lines, (std::vector<std::u16string>{u"one", u"two"}));
  EXPECT_EQ(b->PageAt(2)->lines, (std::vector<std::u16string>{u"h\u00E9llo"}));
  EXPECT_EQ(b->PageAt(3)->LineCount(), BookPage::kMaxLines);
  EXPECT_EQ(b->StoredPages(), 3u);
  // A record of no lines empties the page.
  Deliver(shard::BuildBookPages(kBook, {{1, {}}}), HandleBookPages);
  EXPECT_EQ(b->PageAt(1)->LineCount(), 0);
}

TEST_F(BookPacketsTest, AHeaderOfManyPagesAllocatesOnlyWhatArrives) {
  Deliver(shard::BuildBookHeader(kBook, 1, 1, 0xFFFF, "Huge", "A"), HandleBookHeader);
  CBookGump* b = BookWindowOf(item);
  ASSERT_NE(b, nullptr);
  EXPECT_LE(b->StoredPages(), 1u);
  Deliver(shard::BuildBookPages(kBook, {{40, {"forty"}}}), HandleBookPages);
  // The store runs without gaps from page 1 to the highest page that arrived, so page 40 alone
  // makes it 40 long.
  EXPECT_EQ(b->StoredPages(), 40u);
  // A record count far past the bytes ends with the bytes.
  shard::Packet lying = shard::BuildBookPages(kBook, {{41, {"a"}}});
  // Bytes 7 and 8 hold the record count. It now claims 65535 records where one follows, and that
  // one is still taken.
  lying[7] = 0xFF;
  lying[8] = 0xFF;
  Deliver(lying, HandleBookPages);
  EXPECT_EQ(b->PageAt(41)->lines, (std::vector<std::u16string>{u"a"}));
  EXPECT_EQ(b->StoredPages(), 41u);
}

TEST_F(BookPacketsTest, AServerPagedBookOpensOnTheTitleSpreadAndAsksForPageOne) {
  Deliver(shard::BuildBookHeader(kBook, 0, 0, 3, "Almanac", "Brenna"), HandleBookHeader);
  ASSERT_EQ(net.sent.size(), 1u);
  // The request in bytes: id, length 13, serial, one record, page 1, and 0xFFFF where a page
  // packet has its line count.
  EXPECT_EQ(net.sent[0], (ClientPacket{0x66, 0, 13, 0x40, 0x00, 0x26, 0x01, 0, 1, 0, 1, 0xFF, 0xFF}));
  Deliver(shard::BuildBookPages(kBook, {{1, {"first page"}}, {2, {"not shown"}}}), HandleBookPages);
  CBookGump* b = BookWindowOf(item);
  EXPECT_EQ(b->RightPage()->lines, (std::vector<std::u16string>{u"first page"}));
  // On the title spread page 1 stands on the right and the left side has no page.
  EXPECT_EQ(b->LeftPage(), nullptr);
}

}  // namespace
