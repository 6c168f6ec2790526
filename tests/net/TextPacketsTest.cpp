// The client's requests that carry text or lists, byte by byte as the
// server reads them.
#include <gtest/gtest.h>

#include "net/TextPackets.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Reads a big-endian 16-bit value: bytes 0x01 0x02 give 0x0102, or 258. There is no bounds check,
// so at + 1 must lie inside the packet.
uint16_t At16(const ClientPacket& p, size_t at) { return uint16_t((p[at] << 8) | p[at + 1]); }

TEST(TextPackets, ListsOfPurchasesAndSales) {
  const ClientPacket buy = BuildBuyItemsPacket(0x11, 2, {{0x1A, 0x40000001, 5}, {0x1A, 0x40000002, 1},
                                                         {0x1B, 0x40000003, 20}});
  // Id and length take 3 bytes, the fields before the list 5, and each of the three items 7, which
  // makes 29. The length field counts the whole packet, itself included.
  EXPECT_EQ(buy.size(), 3u + 5u + 3u * 7u);
  EXPECT_EQ(At16(buy, 1), buy.size());
  EXPECT_EQ(Bytes(buy.begin() + 8, buy.begin() + 15), (Bytes{0x1A, 0x40, 0, 0, 1, 0, 5}));
  const ClientPacket sell = BuildSellItemsPacket(0x11, {});
  // An empty sale still carries its 16-bit item count, at offset 7.
  EXPECT_EQ(sell.size(), 9u);
  EXPECT_EQ(At16(sell, 7), 0);
}

TEST(TextPackets, BookPagesAndHeaders) {
  const ClientPacket page = BuildBookPagePacket(0x40000010, 3, {u"ab", u""});
  // Each line ends with a zero byte, so the empty second line is a lone zero. The line count sits
  // at offset 11, just before the text.
  EXPECT_EQ(Bytes(page.end() - 4, page.end()), (Bytes{0x61, 0x62, 0x00, 0x00}));
  EXPECT_EQ(At16(page, 11), 2);
  // A line is cut at 239 bytes of UTF-8 without splitting a character.
  const ClientPacket longPage = BuildBookPagePacket(1, 1, {std::u16string(150, u'\u00e9')});
  // Each of the 150 characters takes two bytes in UTF-8. 119 of them fill 238 bytes and a 120th
  // would end at 240, past the limit, so 238 bytes and a terminator follow the 13-byte head.
  EXPECT_EQ(longPage.size(), 13u + 238u + 1u);
  const ClientPacket request = BuildBookPageRequestPacket(7, 4);
  // A request carries 0xFFFF where a page with text has its line count.
  EXPECT_EQ(request, (Bytes{0x66, 0, 13, 0, 0, 0, 7, 0, 1, 0, 4, 0xFF, 0xFF}));
  const ClientPacket header = BuildBookHeaderPacket(7, "Title", "Me");
  EXPECT_EQ(header.size(), 99u);
  EXPECT_EQ(header[9], 'T');
  // The old header has fixed places: 60 bytes for the title from offset 9 and 30 for the author
  // from 69, 99 in all.
  EXPECT_EQ(header[69], 'M');
  const ClientPacket fresh = BuildBookHeaderNewPacket(7, "T", "");
  // The new header puts a 16-bit count before each text, terminator included: 2 for "T" and 1 for
  // the empty author.
  EXPECT_EQ(Bytes(fresh.begin() + 11, fresh.end()), (Bytes{0, 2, 'T', 0, 0, 1, 0}));
}

TEST(TextPackets, PromptAnswersInBothForms) {
  const ClientPacket plain = BuildPromptResponsePacket(1, 2, 1, "ok");
  EXPECT_EQ(Bytes(plain.begin() + 3, plain.end()), (Bytes{0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 'o', 'k', 0}));
  // Little-endian UTF-16 without a terminator.
  const ClientPacket wide = BuildUnicodePromptResponsePacket(1, 2, 1, "enu", u"ok");
  // The language takes four bytes, its zero included, and the text follows directly. The numbers
  // before it are big-endian, unlike the text.
  EXPECT_EQ(Bytes(wide.begin() + 15, wide.end()), (Bytes{'e', 'n', 'u', 0, 'o', 0, 'k', 0}));
}

TEST(TextPackets, FixedLayouts) {
  const ClientPacket pin = BuildMapEditPacket(0x40000001, 1, 2, 124, 131);
  EXPECT_EQ(pin.size(), 11u);
  // The builder takes 24 from the first coordinate and 31 from the second, so 124 and 131 both
  // become 100.
  EXPECT_EQ(At16(pin, 7), 100);
  EXPECT_EQ(At16(pin, 9), 100);
  const ClientPacket help = BuildHelpRequestPacket(0, "");
  EXPECT_EQ(help.size(), 258u);
  const ClientPacket menu = BuildMenuChoicePacket(5, 6, 7, 8, 9);
  EXPECT_EQ(menu, (Bytes{0x7D, 0, 0, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9}));
  const ClientPacket trade = BuildSecureTradePacket(2, 3, 4, 5);
  EXPECT_EQ(trade.size(), 17u);
  EXPECT_EQ(trade.back(), 0);
  const ClientPacket entry = BuildTextEntryResponsePacket(9, 3, 1, "x");
  // The 16-bit count 2 covers the "x" and its terminator.
  EXPECT_EQ(Bytes(entry.begin() + 3, entry.end()), (Bytes{0, 0, 0, 9, 0, 3, 1, 0, 2, 'x', 0}));
}

TEST(TextPackets, BulletinBoardPostsCountTheirTexts) {
  const ClientPacket post = BuildBulletinBoardPostPacket(5, 0x40000001, 0, u"", {u"hi", u""});
  // After the line count 2, a line's count byte includes its terminator: 3 for "hi", 1 for the
  // empty line.
  EXPECT_EQ(Bytes(post.begin() + 12, post.end()), (Bytes{0, 2, 3, 'h', 'i', 0, 1, 0}));
  // A subject longer than its count byte can say is cut so that the count
  // and the bytes agree.
  const std::vector<uint8_t> counted = CountedUtf8(std::u16string(300, u'a'), true);
  // The count 255 stands for 254 characters and the terminator; with the count byte itself that
  // makes 256.
  EXPECT_EQ(counted[0], 255);
  EXPECT_EQ(counted.size(), 256u);
  EXPECT_EQ(counted.back(), 0);
}

}  // namespace
