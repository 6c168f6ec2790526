// The shard's reading of the client's book and board packets: what the
// client's builders write is read back whole and passes the checks, and
// packets whose lines or counted texts do not end where the packet ends,
// or that carry a sub-command the client never sends, are reported.
#include <gtest/gtest.h>

#include "net/ClientPackets.h"
#include "net/TextPackets.h"
#include "tools/shard/ShardBooks.h"

namespace {

// Copies the builder's bytes into the shard's own packet type, which its readers and checks take.
shard::Packet P(const ClientPacket& c) { return shard::Packet(c.begin(), c.end()); }

TEST(ShardBooks, TheClientsPagesAndPostsAreReadBack) {
  // The middle line is empty and the last holds a letter outside ASCII, so a reader that drops
  // empty lines or cuts units to bytes fails here.
  const shard::ClientBookPage page =
      shard::ReadClientBookPage(P(BuildBookPagePacket(0x40002602, 2, {u"one", u"", u"th\u00E9"})));
  ASSERT_TRUE(page.valid);
  EXPECT_EQ(page.serial, 0x40002602u);
  EXPECT_EQ(page.page, 2);
  // The reader hands lines back as UTF-8: the one unit 00E9 becomes the two bytes C3 A9.
  EXPECT_EQ(page.lines, (std::vector<std::string>{"one", "", "th\xC3\xA9"}));
  // A page request carries no lines, so it does not read as a page, though CheckClientBookPages
  // accepts it in the test below.
  EXPECT_FALSE(shard::ReadClientBookPage(P(BuildBookPageRequestPacket(0x40002602, 3))).valid);

  const shard::ClientBoardPost post =
      shard::ReadClientBoardPost(P(BuildBulletinBoardPostPacket(5, 0x40002610, 0x40002620, u"RE: Hi", {u"a", u""})));
  ASSERT_TRUE(post.valid);
  EXPECT_EQ(post.board, 0x40002610u);
  EXPECT_EQ(post.parent, 0x40002620u);
  EXPECT_EQ(post.subject, "RE: Hi");
  EXPECT_EQ(post.lines, (std::vector<std::string>{"a", ""}));
}

TEST(ShardBooks, MalformedBookAndBoardPacketsAreReported) {
  shard::Packet unended = P(BuildBookPagePacket(0x40002602, 1, {u"abc"}));
  // Overwrites the 0 that ends the last line and keeps the packet's size, so the missing end is
  // the only thing wrong.
  unended.back() = 'x';
  shard::Packet shortPost = P(BuildBulletinBoardPostPacket(5, 1, 0, u"Subject", {u"line"}));
  shortPost.pop_back();
  // The stated length follows the cut, leaving the unfinished text as the fault. Setting the low
  // byte alone is enough because the packet is shorter than 256 bytes.
  shortPost[2] = uint8_t(shortPost.size());
  shard::Packet badHeader = P(BuildBookHeaderNewPacket(0x40002602, "Title", "Author"));
  // Byte 12 is the low byte of the title's count: 0x40 claims 64 bytes, more than the whole packet
  // holds.
  badHeader[12] = 0x40;
  struct Case {
    const char* name;
    // Returns an empty text for a sound packet and otherwise the complaint, which the loop prints
    // when a case fails.
    std::string (*check)(const shard::Packet&);
    shard::Packet packet;
    bool sound;
  };
  const Case cases[] = {
      {"a page request", shard::CheckClientBookPages, P(BuildBookPageRequestPacket(1, 1)), true},
      {"a page", shard::CheckClientBookPages, P(BuildBookPagePacket(1, 1, {u"a", u"b"})), true},
      {"a page whose last line has no end", shard::CheckClientBookPages, unended, false},
      {"a message request", shard::CheckClientBoardPacket, P(BuildBulletinBoardRequestPacket(3, 1, 2)), true},
      {"a summary request", shard::CheckClientBoardPacket, P(BuildBulletinBoardRequestPacket(4, 1, 2)), true},
      {"a post", shard::CheckClientBoardPacket, P(BuildBulletinBoardPostPacket(5, 1, 0, u"", {})), true},
      {"a post cut short", shard::CheckClientBoardPacket, shortPost, false},
      {"a server's sub-command", shard::CheckClientBoardPacket, P(BuildBulletinBoardRequestPacket(1, 1, 2)), false},
      {"a counted header", shard::CheckClientBookHeaderCounted, P(BuildBookHeaderNewPacket(1, "T", "A")), true},
      {"a header whose title runs past the packet", shard::CheckClientBookHeaderCounted, badHeader, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.check(c.packet).empty(), c.sound) << c.name << ": " << c.check(c.packet);
}

}  // namespace
