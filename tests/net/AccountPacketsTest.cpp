// The client's packets of the login road and of world entry, byte for byte.
#include <gtest/gtest.h>

#include <cstring>

#include "app/KOCfg.h"
#include "app/Metrics.h"
#include "net/AccountPackets.h"
#include "net/ClientSock.h"
#include "net/PacketManager.h"
#include "net/Sockets.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Cuts text longer than n and fills the rest with zeros, so the field is n bytes wide whatever the
// text. A text of exactly n characters leaves no room for a terminator. For "pw" and n = 30 it
// appends 'p', 'w' and 28 zeros.
void PutText(Bytes* p, const std::string& text, size_t n) {
  for (size_t i = 0; i < n; ++i) p->push_back(i < text.size() ? uint8_t(text[i]) : 0);
}
// Most significant byte first: 0xC0A80007 appends C0, A8, 00, 07. The shift counter has to be
// signed, because the loop ends when it falls from 0 to -8.
void PutU32(Bytes* p, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) p->push_back(uint8_t(v >> s));
}

// Several builders take part of their bytes from process-wide state instead of arguments: the
// local address, the connect seed, the room mode and id, and the account in g_Config. Each test
// therefore starts from fixed values, and TearDown clears what could leak into tests outside this
// fixture.
class AccountPackets : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::Init(plat::Backend::Headless);
    // The play, create and delete packets below are expected to carry this address.
    plat::SetLocalIPv4(0xC0A80007);
    gConnectSeed = 0;
    SetIGREnabled(false);
  }
  void TearDown() override {
    plat::SetLocalIPv4(std::nullopt);
    SetIGREnabled(false);
    SetIGRId("");
    g_Config.acctID[0] = g_Config.acctPassword[0] = 0;
  }
};

TEST_F(AccountPackets, AccountLoginFillsItsTextFields) {
  // The two lengths sit on either side of the limit: 30 fills the field, 29 leaves one byte. The
  // whole packet is 1 + 30 + 30 + 1 = 62 bytes.
  const std::string thirty(30, 'a'), twentyNine(29, 'b');
  Bytes expected = {0x80};
  PutText(&expected, thirty, 30);
  PutText(&expected, twentyNine, 30);
  expected.push_back(0x2A);
  EXPECT_EQ(BuildAccountLoginPacket(thirty.c_str(), twentyNine.c_str(), 0x2A), expected);
  // Offset 30 is the last byte of the first field (1 to 30), offset 60 the last of the second (31
  // to 60). Both hold for the built packet too, since it was just found equal.
  EXPECT_EQ(expected[30], 'a') << "30 characters fill the field without a terminator";
  EXPECT_EQ(expected[60], 0) << "29 characters end with one zero byte";

  // Internet-game-room login: 78 bytes, the id after the key byte.
  const ClientPacket igr = BuildIGRAccountLoginPacket("acct", "pw", 9, "ROOM-0123456789ABCDEF");
  // The 62 bytes of the plain form plus 16 for the id. The id passed in is longer than that, so
  // its first 16 characters fill the field and no terminator follows.
  ASSERT_EQ(igr.size(), 78u);
  EXPECT_EQ(igr[0], 0xCF);
  EXPECT_EQ(igr[61], 9);
  EXPECT_EQ(std::string(igr.begin() + 62, igr.end()), "ROOM-0123456789A");
}

TEST_F(AccountPackets, SendAccountLoginPicksTheFormByTheRoomMode) {
  // In game mode the queue holds the packets as built.
  CClientSock socket;
  socket.gameMode = 1;
  SendAccountLogin(socket, "acct", "pw", 1);
  SetIGREnabled(true);
  SetIGRId("room");
  SendAccountLogin(socket, "acct", "pw", 1);
  // The second packet is appended behind the first, which puts its id byte at offset 62.
  ASSERT_EQ(socket.sendLength(), 62u + 78u);
  EXPECT_EQ(socket.sendBuffer()[0], 0x80);
  EXPECT_EQ(socket.sendBuffer()[62], 0xCF);
}

TEST_F(AccountPackets, ServerGameLoginCharacterAndDisconnectLayouts) {
  EXPECT_EQ(BuildSelectServerPacket(0x0102), (Bytes{0xA0, 0x01, 0x02}));

  // BuildGameLoginPacket takes no arguments, so seed, account and password have to be in the
  // globals before the call.
  gConnectSeed = 0x2B5EED01;
  snprintf(g_Config.acctID, sizeof g_Config.acctID, "%s", "tester");
  snprintf(g_Config.acctPassword, sizeof g_Config.acctPassword, "%s", "secret");
  Bytes login = {0x91};
  PutU32(&login, 0x2B5EED01);
  PutText(&login, "tester", 30);
  PutText(&login, "secret", 30);
  EXPECT_EQ(BuildGameLoginPacket(), login) << "0x91 carries the seed of the hand-over";

  const ClientInfoBlock block = MakeClientInfoBlock(0x0203, 1, 0x01020304, 7);
  Bytes blockBytes(30, 0);
  // Byte order differs inside the block: 0x0203 goes in low byte first (03, 02), while 0x01020304
  // at offsets 10 to 13 goes in high byte first. Bytes not set here are expected to be zero.
  blockBytes[5] = 0x03, blockBytes[6] = 0x02, blockBytes[9] = 1;
  blockBytes[10] = 1, blockBytes[11] = 2, blockBytes[12] = 3, blockBytes[13] = 4, blockBytes[14] = 7;
  EXPECT_EQ(Bytes(block.bytes, block.bytes + 30), blockBytes);

  Bytes play = {0x5D};
  PutU32(&play, 0xEDEDEDED);
  PutText(&play, "Aldric", 30);
  play.insert(play.end(), blockBytes.begin(), blockBytes.end());
  PutU32(&play, 2);
  PutU32(&play, 0xC0A80007);
  EXPECT_EQ(BuildPlayCharacterPacket("Aldric", block, 2), play);

  // Nearly every byte gets its own value, so that fields swapped or written in the wrong byte
  // order show up in the comparison.
  CreationValues values;
  for (int i = 0; i < 10; ++i) values.bytes[i] = uint8_t(i + 1);
  for (int i = 0; i < 5; ++i) values.words[i] = uint16_t(0x1100 + i);
  values.tailBytes[0] = 0x21, values.tailBytes[1] = 0x22;
  values.word100 = 0x3031, values.word102 = 0x4041;
  Bytes create = {0x00};
  PutU32(&create, 0xEDEDEDED);
  create.insert(create.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0});
  PutText(&create, "Newcomer", 30);
  create.insert(create.end(), blockBytes.begin(), blockBytes.end());
  for (int i = 0; i < 10; ++i) create.push_back(uint8_t(i + 1));
  // The words go out high byte first: 0x1100 + i becomes 0x11, i.
  for (int i = 0; i < 5; ++i) create.insert(create.end(), {0x11, uint8_t(i)});
  create.insert(create.end(), {0x21, 0x22});
  PutU32(&create, 3);
  PutU32(&create, 0xC0A80007);
  create.insert(create.end(), {0x30, 0x31, 0x40, 0x41});
  EXPECT_EQ(BuildCreateCharacterPacket("Newcomer", block, values, 3), create);
  // 1 + 4 + 5 + 30 + 30 + 10 + 10 + 2 + 4 + 4 + 4 = 104.
  EXPECT_EQ(create.size(), 104u);

  Bytes erase = {0x83};
  PutText(&erase, "pw", 30);
  PutU32(&erase, 4);
  PutU32(&erase, 0xC0A80007);
  EXPECT_EQ(BuildDeleteCharacterPacket(4, "pw"), erase);
  EXPECT_EQ(BuildDisconnectPacket(), (Bytes{0x01, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(AccountPackets, TheHardwareReportIsTheMetricsOwners) {
  EXPECT_TRUE(BuildMetricsPacketForward().empty()) << "nothing to send without the report";
  struct Report : MetricsServices {
    ClientPacket BuildMetricsPacket() override { return {0xD9, 1, 2}; }
  } report;
  MetricsServicesSlot::Set(&report);
  EXPECT_EQ(BuildMetricsPacketForward(), (Bytes{0xD9, 1, 2}));
  // The report is a local object, so the slot must let go of it before the test returns.
  MetricsServicesSlot::Set(nullptr);
}

TEST_F(AccountPackets, WorldEntryReports) {
  EXPECT_EQ(BuildStatusRequestPacket(5, 0x00001234), (Bytes{0x34, 0xED, 0xED, 0xED, 0xED, 5, 0, 0, 0x12, 0x34}));
  // Bytes 1 and 2 hold the packet's own size, 13. Width and height take four bytes each, high byte
  // first: 800 is 0x0320 and 600 is 0x0258.
  EXPECT_EQ(BuildScreenSizePacket(800, 600), (Bytes{0xBF, 0, 13, 0, 5, 0, 0, 3, 0x20, 0, 0, 2, 0x58}));
  // Three letters of the code are kept and a zero follows, so the X is lost.
  EXPECT_EQ(BuildLanguagePacket("ENUX"), (Bytes{0xBF, 0, 9, 0, 0x0B, 'E', 'N', 'U', 0}));
  // Of 0x1F3 the low byte 0xF3 is sent; bit 8 does not reach the packet.
  EXPECT_EQ(BuildMapFileMaskPacket(0x1F3), (Bytes{0xBF, 0, 10, 0, 0x0F, 0x0A, 0, 0, 0, 0xF3}));
  const ClientPacket assist = BuildAssistVersionPacket(7);
  // Stops the test before the seven-byte prefix is read from a shorter packet; the eighth byte is
  // the least that the text's closing zero needs.
  ASSERT_GE(assist.size(), 8u);
  EXPECT_EQ(Bytes(assist.begin(), assist.begin() + 7), (Bytes{0xBE, 0, uint8_t(assist.size()), 0, 0, 0, 7}));
  EXPECT_EQ(assist.back(), 0) << "the version text ends with its zero";
}

}  // namespace
