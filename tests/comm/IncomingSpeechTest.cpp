// The server's speech as the dispatcher delivers it: 8-bit speech by type,
// Unicode speech over its speaker with a journal line that names it,
// localised messages with their arguments and affixes, notices, and texts
// that end where their packet ends.
#include <gtest/gtest.h>

#include "SpeechFixture.h"
#include "login/LoginRoadServices.h"
#include "net/SpeechPackets.h"

namespace speechtest {
namespace {

using Bytes = std::vector<uint8_t>;

// High byte first, the order of every number these packets carry apart from the text units of
// 0xC1, which the tests write by hand.
void Put16(Bytes* b, uint16_t v) {
  b->push_back(uint8_t(v >> 8));
  b->push_back(uint8_t(v));
}
void Put32(Bytes* b, uint32_t v) {
  Put16(b, uint16_t(v >> 16));
  Put16(b, uint16_t(v));
}
// Writes exactly n bytes: a shorter text is filled up with zeros, a longer one is cut with no
// terminator. Passing the text's own length therefore leaves it unterminated, and one more adds a
// single zero.
void PutText(Bytes* b, const std::string& text, size_t n) {
  for (size_t i = 0; i < n; ++i) b->push_back(i < text.size() ? uint8_t(text[i]) : 0);
}
// The length in the packet counts the id and the two length bytes as well, hence the 3.
Bytes Framed(uint8_t id, const Bytes& payload) {
  Bytes p = {id};
  Put16(&p, uint16_t(payload.size() + 3));
  p.insert(p.end(), payload.begin(), payload.end());
  return p;
}
// The 11 bytes that all the speech packets here start with: serial, body, type, hue and font. The
// body is fixed at 400 and the font at 3.
Bytes Header(uint32_t serial, uint8_t type, uint16_t hue) {
  Bytes b;
  Put32(&b, serial);
  Put16(&b, 400);
  b.push_back(type);
  Put16(&b, hue);
  Put16(&b, 3);
  return b;
}

// With terminated off, the packet stops at the text's last character, which lets a test check that
// reading stops there too.
Bytes Ascii(uint32_t serial, uint8_t type, const std::string& name, const std::string& text, bool terminated = true) {
  Bytes b = Header(serial, type, 0x22);
  PutText(&b, name, 30);
  PutText(&b, text, text.size() + (terminated ? 1 : 0));
  return Framed(0x1C, b);
}

// Unlike the 8-bit form, this one has a four-byte language before the name, and its text is two
// bytes a unit, high byte first.
Bytes Unicode(uint32_t serial, uint8_t type, const std::string& name, const std::u16string& text) {
  Bytes b = Header(serial, type, 0x22);
  PutText(&b, "ENU", 4);
  PutText(&b, name, 30);
  for (char16_t u : text) Put16(&b, u);
  Put16(&b, 0);
  return Framed(0xAE, b);
}

// The serial that stands for no speaker at all. It differs from 0x2002 below, which is an ordinary
// serial that happens not to be in the world.
constexpr uint32_t kSystem = 0xFFFFFFFF;

using IncomingSpeech = SpeechTest;

TEST_F(IncomingSpeech, EightBitSpeechByType) {
  CMobile* brenna = MakeMobile(0x2001, 300, 200);
  // The name sent is "Brenna" in every case, so the prefix shows what the type and serial decide:
  // "[System]" for type 1 without a speaker, none for a serial not found, "You see" for type 6
  // over a mobile. Type 1 from a mobile reaches the journal but does not hang over it.
  struct Case {
    uint32_t serial;
    uint8_t type;
    std::string journal;   // "" for nothing
    bool overhead;
  } cases[] = {
      {kSystem, 1, "[System]: hello", false},
      {0x2001, 1, "Brenna: hello", false},
      {0x2001, 0, "Brenna: hello", true},
      {0x2002, 0, "hello", false},   // not in the world: a system message
      {0x2001, 5, "", false},
      {0x2001, 11, "", false},
      {kSystem, 6, "hello", false},
      {0x2001, 6, "You see: hello", true},
  };
  for (const Case& c : cases) {
    // The journal, the mobile's texts and the system messages outlive a delivery, so all three are
    // emptied to keep one case from showing in the next.
    TextManager::shutdown();
    brenna->DeleteAllBarks();
    while (CBarkGump::systemHead) delete CBarkGump::systemHead;
    Deliver(Ascii(c.serial, c.type, "Brenna", "hello"));
    const std::vector<std::string> lines = JournalLines();
    if (c.journal.empty()) {
      EXPECT_TRUE(lines.empty()) << int(c.type);
    } else {
      EXPECT_EQ(lines, std::vector<std::string>{c.journal}) << int(c.type) << " from " << std::hex << c.serial;
    }
    EXPECT_EQ(brenna->barks != nullptr, c.overhead) << int(c.type);
  }
}

TEST_F(IncomingSpeech, AnIgnoredSpeakerShowsNothing) {
  CMobile* brenna = MakeMobile(0x2001, 300, 200);
  // The entry counts only together with ignoreCount. Both packet forms are then sent, since each
  // has to honour the list.
  g_App.ignore[0].serial = 0x2001;
  g_App.ignoreCount = 1;
  Deliver(Ascii(0x2001, 0, "Brenna", "psst"));
  Deliver(Unicode(0x2001, 0, "Brenna", u"psst"));
  EXPECT_EQ(TextManager::Count(), 0);
  EXPECT_EQ(brenna->barks, nullptr);
}

TEST_F(IncomingSpeech, UnicodeSpeechHangsOverItsSpeakerAndNamesItInTheJournal) {
  CMobile* brenna = MakeMobile(0x2001, 300, 200);
  Deliver(Unicode(0x2001, 0, "Brenna", u"Fine weather."));
  ASSERT_NE(brenna->barks, nullptr);
  EXPECT_FALSE(brenna->barks->IsAsciiText());
  EXPECT_EQ(BarkText(brenna->barks), "Fine weather.");
  EXPECT_EQ(JournalLines(), std::vector<std::string>{"Brenna: Fine weather."});
  // Centred over the mobile, above its head.
  CBarkGump* b = brenna->barks;
  EXPECT_EQ(b->anchorX, 300);
  // The anchor is 144 here, and the text's bottom edge rests on it: a taller text grows upwards
  // and leaves the head clear.
  EXPECT_EQ(b->anchorY, 200 - 60 + 4);
  EXPECT_EQ(b->x, 300 - b->width / 2);
  EXPECT_EQ(b->y, b->anchorY - b->height);
}

TEST_F(IncomingSpeech, ASpeakerKeepsTwoOlderTextsAndAStandAloneTextReplacesThem) {
  CMobile* brenna = MakeMobile(0x2001, 300, 200);
  // Only the newest text and two older ones are kept, so the fourth pushes out "one". The chain
  // runs from the newest through its older links, which is why the expected order is reversed.
  for (const char16_t* line : {u"one", u"two", u"three", u"four"}) Deliver(Unicode(0x2001, 0, "Brenna", line));
  std::vector<std::string> chain;
  for (CBarkGump* b = brenna->barks; b; b = b->older) chain.push_back(BarkText(b));
  EXPECT_EQ(chain, (std::vector<std::string>{"four", "three", "two"}));
  // Type 7 clears the whole chain before it is shown, so it has no older text behind it.
  Deliver(Unicode(0x2001, 7, "Brenna", u"alone"));
  ASSERT_NE(brenna->barks, nullptr);
  EXPECT_EQ(BarkText(brenna->barks), "alone");
  EXPECT_EQ(brenna->barks->older, nullptr);
}

// A speaker the server deletes takes every text over its head along, the
// older ones too; another speaker's texts stay.
TEST_F(IncomingSpeech, ADeletedSpeakerTakesAllItsTextsAlong) {
  MakeMobile(0x2001, 300, 200);
  MakeMobile(0x2002, 400, 200);
  for (const char* line : {"one", "two", "three"}) Deliver(Ascii(0x2001, 0, "Brenna", line));
  Deliver(Ascii(0x2002, 0, "Osric", "hail"));
  ASSERT_EQ(Barks().size(), 4u);
  // The delete packet: its id and the serial 0x2001, high byte first, with no length field.
  Deliver({0x1D, 0x00, 0x00, 0x20, 0x01});
  ASSERT_EQ(FindObjectBySerial(0x2001), nullptr);
  std::vector<std::string> left;
  for (CBarkGump* b : Barks()) left.push_back(BarkText(b));
  EXPECT_EQ(left, (std::vector<std::string>{"hail"}));
}

TEST_F(IncomingSpeech, IgnoredTypesAndTheDeathFadeShowNothing) {
  MakeMobile(0x2001, 300, 200);
  for (uint8_t type : {1, 5, 10, 200}) Deliver(Unicode(0x2001, type, "Brenna", u"x"));
  // While the counter is not zero even type 0, which shows above, is dropped. The counter is
  // global and is put back before the checks.
  GraphicManager::DeathScreenCounter = 5;
  Deliver(Unicode(0x2001, 0, "Brenna", u"x"));
  GraphicManager::DeathScreenCounter = 0;
  EXPECT_EQ(TextManager::Count(), 0);
  EXPECT_TRUE(Barks().empty());
}

TEST_F(IncomingSpeech, ALabelWithoutASpeakerIsASystemMessage) {
  // Type 6 without a speaker goes to the system messages and has no "You see" before it; the hue
  // 0x22 comes from the packet.
  Deliver(Unicode(kSystem, 6, "", u"a chest"));
  ASSERT_NE(CBarkGump::systemHead, nullptr);
  EXPECT_EQ(CBarkGump::systemHead->hue, 0x22);
  EXPECT_EQ(JournalLines(), std::vector<std::string>{"a chest"});
}

TEST_F(IncomingSpeech, TextsEndWithTheirPacket) {
  MakeMobile(0x2001, 300, 200);
  Deliver(Ascii(0x2001, 0, "Brenna", "cut short", false));
  // A Unicode text with half a unit and no terminator.
  Bytes cut = Unicode(0x2001, 0, "Brenna", u"ab");
  // Takes off the terminator and the low byte of 'b'. The half unit left over must not become a
  // character, so only "a" is shown.
  cut.erase(cut.end() - 3, cut.end());
  // The length has to match the shortened packet, so that it is the text that is cut and not the
  // framing.
  cut[1] = uint8_t(cut.size() >> 8);
  cut[2] = uint8_t(cut.size());
  Deliver(cut);
  // A name cut in the middle of its field.
  Bytes shortName = Header(0x2001, 0, 1);
  PutText(&shortName, "Bre", 3);
  Deliver(Framed(0x1C, shortName));
  EXPECT_EQ(JournalLines(), (std::vector<std::string>{"Brenna: cut short", "Brenna: a"}));
}

TEST_F(IncomingSpeech, ALocalisedMessageFillsItsArguments) {
  Bytes b = Header(kSystem, 0, 0);
  Put32(&b, 1000001);
  PutText(&b, "System", 30);
  // A tab separates the arguments, "Brenna" for the first and "42" for the second. In this packet
  // they go low byte first, while the one with an affix sends them high byte first.
  for (char16_t u : std::u16string(u"Brenna\t42")) {
    b.push_back(uint8_t(u));
    b.push_back(uint8_t(u >> 8));
  }
  b.push_back(0);
  b.push_back(0);
  Deliver(Framed(0xC1, b));
  EXPECT_EQ(JournalLines(), std::vector<std::string>{"Brenna has 42 coins."});
}

// The flags stand between the message number and the name. The affix is 8-bit and ends at its
// zero, and the arguments start right after it, so an empty affix still needs that one byte.
Bytes Affixed(uint32_t serial, uint8_t flags, const std::string& affix) {
  Bytes b = Header(serial, 0, 0);
  Put32(&b, 1000001);
  b.push_back(flags);
  PutText(&b, "Brenna", 30);
  PutText(&b, affix, affix.size() + 1);
  for (char16_t u : std::u16string(u"Ann\t3")) Put16(&b, u);
  Put16(&b, 0);
  return Framed(0xCC, b);
}

TEST_F(IncomingSpeech, AnAffixStandsBeforeOrAfterTheLocalisedText) {
  CMobile* brenna = MakeMobile(0x2001, 300, 200);
  // Flag 1 puts the affix in front, and flag 2 makes it a system message, without the speaker's
  // name and with nothing overhead; 3 does both. With 6, which adds flag 4 to flag 2, nothing is
  // shown.
  struct Case {
    uint8_t flags;
    std::string journal;
    bool overhead;
  } cases[] = {
      {0, "Brenna: Ann has 3 coins.!", true},
      {1, "Brenna: !Ann has 3 coins.", true},
      {2, "Ann has 3 coins.!", false},
      {3, "!Ann has 3 coins.", false},
      {6, "", false},
  };
  for (const Case& c : cases) {
    TextManager::shutdown();
    brenna->DeleteAllBarks();
    Deliver(Affixed(0x2001, c.flags, "!"));
    const std::vector<std::string> lines = JournalLines();
    if (c.journal.empty())
      EXPECT_TRUE(lines.empty());
    else
      EXPECT_EQ(lines, std::vector<std::string>{c.journal}) << int(c.flags);
    EXPECT_EQ(brenna->barks != nullptr, c.overhead) << int(c.flags);
  }
}

// Stands in for the windows before the game and only records what it is asked. The three lists
// grow together, so one index gives the text, owner and disconnect of the same notice.
struct RecordingRoad : LoginRoadServices {
  void OpenMessageBox(const char* text, MessageOwner owner, bool disconnect) override {
    shown.push_back(text);
    owners.push_back(owner);
    disconnects.push_back(disconnect);
  }
  void ClosePreGameWindows() override { ++closed; }
  std::vector<std::string> shown;
  std::vector<MessageOwner> owners;
  std::vector<bool> disconnects;
  int closed = 0;
};

TEST_F(IncomingSpeech, NoticesShowTheirMessages) {
  RecordingRoad road;
  LoginRoadServicesSlot::Set(&road);
  for (uint8_t code : {0, 2, 4, 6, 7}) Deliver({0x53, code});
  // The slot points at a local object, so it is emptied before the first assertion that could
  // leave the test early.
  LoginRoadServicesSlot::Set(nullptr);
  // One message box for each of the five codes, and the windows are closed once for each as well.
  // Index 2 is code 4, whose message is the same as NoticeText gives for 99.
  ASSERT_EQ(road.shown.size(), 5u);
  EXPECT_EQ(road.closed, 5);
  EXPECT_EQ(road.shown[0], "You entered an incorrect password.  Closing...");
  EXPECT_TRUE(road.disconnects[0]);
  EXPECT_EQ(road.shown[1], "This character already exists.\nPlaying...");
  EXPECT_EQ(road.shown[2], NoticeText(99, false));
  EXPECT_EQ(std::string(NoticeText(4, false)).rfind("The client could not attach to the game server.", 0), 0u);
  EXPECT_EQ(road.owners[2], MessageOwner::AccountGump);
}

}  // namespace
}  // namespace speechtest

namespace speechtest {
namespace {

TEST_F(IncomingSpeech, ALocalisedMessageIsCutToItsBufferAndTheAffixArgumentsToTheirLimit) {
  Bytes b = Header(kSystem, 0, 0);
  Put32(&b, 1000001);
  PutText(&b, "System", 30);
  // A first argument of 1500 units and a second, little-endian, without a
  // terminator.
  for (char16_t u : std::u16string(1500, u'x') + u"\t3") {
    b.push_back(uint8_t(u));
    b.push_back(uint8_t(u >> 8));
  }
  Deliver(Framed(0xC1, b));
  ASSERT_EQ(TextManager::Count(), 1);
  // The first argument alone is 1500 units, so the finished text is over the limit and is cut to
  // exactly that size.
  EXPECT_EQ(TextManager::Newest()->wide.size(), kMaxLocalisedUnits);
  TextManager::shutdown();
  Bytes affixed = Header(kSystem, 0, 0);
  Put32(&affixed, 1000001);
  // Flag 2 makes it a system message with the affix behind the text, and the affix is empty, so
  // the result holds only the message and its arguments.
  affixed.push_back(2);
  PutText(&affixed, "Brenna", 30);
  PutText(&affixed, "", 1);
  // "Ann", a tab and 600 more units: only 512 units in all are read.
  for (char16_t u : u"Ann\t" + std::u16string(600, u'y')) Put16(&affixed, u);
  Deliver(Framed(0xCC, affixed));
  ASSERT_EQ(TextManager::Count(), 1);
  const std::u16string& shown = TextManager::Newest()->wide;
  // "Ann" and the tab use 4 of the units read, so the second argument keeps the limit less 4,
  // which is 508 of its 600. The limit is on the arguments, so the message's own words after them
  // are still whole.
  EXPECT_EQ(shown, u"Ann has " + std::u16string(kMaxAffixArgumentUnits - 4, u'y') + u" coins.");
}

}  // namespace
}  // namespace speechtest
