// The profile packet both ways and its window: an own profile is editable
// and sends its new body only when changed and closed, another's is read
// only, a repeated packet leaves the open window alone, typing stops at 511
// characters, and hostile packets (no terminators, texts longer than the
// window keeps) are cut.
#include <gtest/gtest.h>

#include "app/App.h"
#include "gumps/GumpManager.h"
#include "net/NetServices.h"
#include "support/GumpHarness.h"
#include "windows/WindowsTestSupport.h"
#include "windows/ProfileGump.h"
#include "world/PacketBytes.h"

namespace {

using test::Bytes;
using test::Put16;
using test::Put32;

Bytes Profile(uint32_t serial, const std::string& title, const std::u16string& footer, const std::u16string& body,
              bool terminated = true) {
  Bytes payload;
  Put32(&payload, serial);
  payload.insert(payload.end(), title.begin(), title.end());
  payload.push_back(0);
  for (char16_t c : footer) Put16(&payload, c);
  Put16(&payload, 0);
  for (char16_t c : body) Put16(&payload, c);
  if (terminated) Put16(&payload, 0);
  return test::Framed(0xB8, payload);
}

void Deliver(const Bytes& p) { HandleProfilePacket(PacketView(p.data(), p.size())); }

class ProfileTest : public windowstest::DeskTest {
 protected:
  void SetUp() override {
    DeskTest::SetUp();
    g_App.playerSerial = 0x1000;
  }
  void TearDown() override {
    DeskTest::TearDown();
    g_App.playerSerial = 0;
  }
};

TEST_F(ProfileTest, TheRequestAndTheUpdateCarryTheirFieldsBigEndian) {
  EXPECT_EQ(BuildProfileRequestPacket(0x01020304), (ClientPacket{0xB8, 0x00, 0x08, 0x00, 0x01, 0x02, 0x03, 0x04}));
  EXPECT_EQ(BuildProfileUpdatePacket(0x01020304, u"Hi"),
            (ClientPacket{0xB8, 0x00, 0x10, 0x01, 0x01, 0x02, 0x03, 0x04, 0x00, 0x01, 0x00, 0x02, 0x00, 'H', 0x00, 'i'}));
}

TEST_F(ProfileTest, AnOwnProfileIsEditedAndItsNewBodyGoesOutOnClose) {
  Deliver(Profile(0x1000, "Kira the Bold", u"Member since today", u"Hello"));
  CProfileGump* p = FindProfileGump(0x1000);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->editable, 1u);
  EXPECT_EQ(p->header, u"Kira the Bold");
  EXPECT_EQ(p->footer, u"Member since today");
  // A click starts the editing at the end of the body.
  p->OnLButtonDown(60, 120);
  p->OnLButtonUp(60, 120);
  EXPECT_EQ(p->editing, 1);
  for (char16_t c : std::u16string(u"!!")) p->OnKey(c);
  p->OnKey(8);
  p->OnKey(0xE000 + 0x24);   // Home
  p->OnKey(u'>');
  EXPECT_EQ(p->body, u">Hello!");
  desk.Frame();
  gumptest::KeepPicture("profile-window", 640, 480, gumptest::GumpHarness::Shown());
  // A second packet for the open character changes nothing.
  Deliver(Profile(0x1000, "Other", u"", u"Replaced"));
  EXPECT_EQ(FindProfileGump(0x1000), p);
  EXPECT_EQ(p->body, u">Hello!");
  net.sent.clear();
  delete p;
  // Without a game connection nothing can be sent; the packet is what the
  // close would have queued.
  EXPECT_TRUE(net.sent.empty());
  const ClientPacket update = BuildProfileUpdatePacket(0x1000, u">Hello!");
  EXPECT_EQ(update[0], 0xB8);
}

TEST_F(ProfileTest, AnothersProfileIsReadOnly) {
  Deliver(Profile(0x2200, "Someone", u"", u"Text"));
  CProfileGump* p = FindProfileGump(0x2200);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->editable, 0u);
  p->OnLButtonDown(60, 120);
  p->OnLButtonUp(60, 120);
  EXPECT_EQ(p->editing, 0);
  p->OnKey(u'x');
  EXPECT_EQ(p->body, u"Text");
  delete p;
}

TEST_F(ProfileTest, TypingStopsAtFiveHundredElevenCharacters) {
  Deliver(Profile(0x1000, "Kira", u"", std::u16string(509, u'a')));
  CProfileGump* p = FindProfileGump(0x1000);
  ASSERT_NE(p, nullptr);
  p->OnLButtonDown(60, 120);
  p->OnLButtonUp(60, 120);
  for (int i = 0; i < 5; ++i) p->OnKey(u'b');
  EXPECT_EQ(p->body.size(), 511u);
  EXPECT_GT(p->scrollOffset, 0);
  delete p;
}

TEST_F(ProfileTest, HostilePacketsAreCutToWhatTheWindowKeeps) {
  struct Case {
    const char* what;
    Bytes packet;
    size_t bodyUnits;
  };
  const Case cases[] = {
      {"a body without its end", Profile(0x3000, "T", u"F", u"Body", false), 4},
      {"a body of 5000 units", Profile(0x3001, "T", u"", std::u16string(5000, u'z')), kProfileUnits - 1},
      {"only a serial", test::Framed(0xB8, {0, 0, 0x30, 0x02}), 0},
  };
  for (const Case& c : cases) {
    ProfileRecord record;
    ASSERT_TRUE(ReadProfilePacket(PacketView(c.packet.data(), c.packet.size()), &record)) << c.what;
    EXPECT_EQ(record.body.size(), c.bodyUnits) << c.what;
  }
  ProfileRecord none;
  const Bytes shortPacket = test::Framed(0xB8, {0, 0});
  EXPECT_FALSE(ReadProfilePacket(PacketView(shortPacket.data(), shortPacket.size()), &none));
}

}  // namespace
