// The spell table and its getters, the spellbook content record, and the
// cast and open requests under both protocols.
#include <gtest/gtest.h>

#include "app/KOCfg.h"
#include "world/ManagerFixture.h"
#include "world/Spells.h"

namespace {

// The protocol choice and g_LastSpell are globals that outlive a test, so SetUp puts both in a
// known state and TearDown goes back to the old protocol.
class SpellsTest : public test::ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    SpellTable::startup();
    SetNewSpellbookProtocol(false);
    g_LastSpell = 0;
  }
  void TearDown() override {
    SpellTable::shutdown();
    SetNewSpellbookProtocol(false);
    ManagerTest::TearDown();
  }
  // Builds a content record with its numbers high byte first: serial in bytes 2 to 5, first spell
  // id in bytes 8 and 9, then the bitmap. Eight bitmap bytes make it 18 bytes long.
  static std::vector<uint8_t> Content(uint32_t serial, uint16_t first, std::initializer_list<uint8_t> bits) {
    std::vector<uint8_t> out = {0x00, 0x01, uint8_t(serial >> 24), uint8_t(serial >> 16), uint8_t(serial >> 8),
                                uint8_t(serial), 0x0E, 0xFA, uint8_t(first >> 8), uint8_t(first)};
    out.insert(out.end(), bits);
    return out;
  }
  // The text commands sent: {type, text}.
  std::vector<std::pair<int, std::string>> Texts() const {
    std::vector<std::pair<int, std::string>> out;
    // Byte 3 holds the command type and the text starts at byte 4; the packet's last byte is not
    // part of the text.
    for (const ClientPacket& p : net.sent)
      if (p[0] == 0x12) out.push_back({p[3], std::string(p.begin() + 4, p.end() - 1)});
    return out;
  }
};

TEST_F(SpellsTest, TheTableHoldsNinetySpellsInOrder) {
  ASSERT_EQ(GetSpellCount(), 90);
  EXPECT_EQ(GetSpellIdByIndex(0), 1);
  EXPECT_EQ(GetSpellIdByIndex(63), 64);
  // The ids jump twice: index 63 gives 64 but index 64 gives 101, and index 80 starts again at
  // 201. Code that walks the table must go by index.
  EXPECT_EQ(GetSpellIdByIndex(64), 101);
  EXPECT_EQ(GetSpellIdByIndex(80), 201);
  EXPECT_EQ(GetSpellIdByIndex(89), 210);
  EXPECT_EQ(GetSpellIdByIndex(90), 0);
  EXPECT_STREQ(GetSpellName(65), "Bad Spell");
  EXPECT_STREQ(GetSpellWords(0), "Bad Spell");
  EXPECT_TRUE(SetSpellStrings(201, SpellInfo{"Name", "", "Words"}));
  EXPECT_STREQ(GetSpellName(201), "Name");
  EXPECT_FALSE(SetSpellStrings(300, SpellInfo{}));
}

TEST_F(SpellsTest, CirclesCostsIconsAndStrings) {
  // In these rows icons and string numbers rise with the id inside a block: spell 64 has icon 2240
  // + 63 = 2303 and string 3002011 + 63 = 3002074. The last two rows are ids the table lacks,
  // which answer circle 1 and 0 for the rest.
  struct Row {
    int32_t id, circle, mana, tithing, skill, icon, cliloc;
  } rows[] = {
      {1, 1, 4, 0, 0, 2240, 3002011},       {64, 8, 50, 0, 0, 2303, 3002074},
      {101, 1, 23, 0, 40, 20480, 1060509},  {116, 2, 17, 0, 20, 20495, 1060524},
      {113, 2, 23, 0, 99, 20492, 1060521},  {201, 1, 10, 10, 5, 20736, 1060585},
      {208, 2, 20, 30, 65, 20743, 1060592}, {210, 2, 10, 15, 15, 20745, 1060594},
      {65, 1, 0, 0, 0, 0, 0},               {0, 1, 0, 0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(GetSpellCircle(r.id), r.circle) << r.id;
    EXPECT_EQ(GetSpellManaCost(r.id), r.mana) << r.id;
    EXPECT_EQ(GetSpellTithingCost(r.id), r.tithing) << r.id;
    EXPECT_EQ(GetSpellMinSkill(r.id), r.skill) << r.id;
    EXPECT_EQ(GetSpellIconGump(r.id), r.icon) << r.id;
    EXPECT_EQ(GetSpellClilocId(r.id), r.cliloc) << r.id;
  }
  EXPECT_EQ(GetSpellbookType(3643), 1);
  EXPECT_EQ(GetSpellbookType(8786), 3);
  EXPECT_EQ(GetSpellbookIndexSections(1), 8);
  EXPECT_EQ(GetSpellbookIndexSections(3), 2);
}

TEST_F(SpellsTest, TheContentBitmapGivesTheBooksSpells) {
  SetNewSpellbookProtocol(true);
  auto* book = static_cast<CSpellbookObj*>(NewObjectOfKind(0x40000123, 3643, 0));
  ASSERT_TRUE(book->IsSpellbook());
  // The lowest bit of a byte stands for its lowest id. Counting from first id 1, bit 0 of byte 0
  // is spell 1, bit 7 of byte 1 is 1 + 8 + 7 = 16, and bit 7 of byte 7 is 1 + 56 + 7 = 64.
  const std::vector<uint8_t> record = Content(0x40000123, 1, {0x01, 0x80, 0, 0, 0, 0, 0, 0x80});
  EXPECT_EQ(HandleSpellbookContent(record.data(), record.size()), kSpellbookContentBytes);
  EXPECT_EQ(book->spells, (std::vector<int32_t>{1, 16, 64}));
  EXPECT_EQ(book->GetSpellCount(), 3);
  EXPECT_EQ(book->GetSpellAt(2), 64);
  EXPECT_EQ(book->GetSpellAt(3), -1);
  EXPECT_EQ(book->GetSpellAt(-1), -1);
  EXPECT_EQ(services.spellbookRefreshes.size(), 1u);
  // Short records and unknown books change nothing.
  EXPECT_EQ(HandleSpellbookContent(record.data(), record.size() - 1), 0u);
  // No book has this serial, yet the whole record counts as consumed, while a record one byte
  // short returns 0.
  const std::vector<uint8_t> other = Content(0x40000999, 101, {0xFF, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(HandleSpellbookContent(other.data(), other.size()), kSpellbookContentBytes);
  EXPECT_EQ(book->spells.size(), 3u);
  // The old protocol counts the scrolls inside.
  SetNewSpellbookProtocol(false);
  EXPECT_EQ(book->GetSpellCount(), 0);
  EXPECT_EQ(book->GetSpellAt(-1), -1);
  EXPECT_EQ(book->GetSpellAt(0), -1);
}

TEST_F(SpellsTest, CastAndOpenRequestsUnderBothProtocols) {
  SendCastSpellRequest(5, 0, false);
  SendCastSpellRequest(7, 0x40000123, true);
  RequestOpenSpellbook(2);
  RequestOpenSpellbook(4);
  EXPECT_EQ(Texts(), (std::vector<std::pair<int, std::string>>{{0x56, "5"}, {0x27, "7 1073742115"}, {0x43, "2"}}));
  EXPECT_EQ(g_LastSpell, 7);
  net.sent.clear();
  SetNewSpellbookProtocol(true);
  SendCastSpellRequest(5, 0, false);
  SendCastSpellRequest(7, 0x40000123, false);
  ASSERT_EQ(net.sent.size(), 2u);
  EXPECT_EQ(net.sent[0], Packet({0xBF, 0x00, 0x09, 0x00, 0x1C, 0x00, 0x02, 0x00, 0x05}));
  // With a book serial the packet carries 1 and the serial before the spell, 13 bytes in all;
  // without one it carries 2 and the spell alone, 9 bytes.
  EXPECT_EQ(net.sent[1], Packet({0xBF, 0x00, 0x0D, 0x00, 0x1C, 0x00, 0x01, 0x40, 0x00, 0x01, 0x23, 0x00, 0x07}));
}

}  // namespace
