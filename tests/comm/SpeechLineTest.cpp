// The speech line: mode prefixes, Backspace, Enter, the limits, the walk
// keys, Ctrl+Q, prompts and the party's slash words; and the typing line
// that shows it.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "SpeechFixture.h"
#include "app/MainWindow.h"
#include "comm/CommServices.h"
#include "comm/InputWindow.h"
#include "net/ShardConnections.h"
#include "platform/platform.h"
#include "windows/InputGump.h"
#include "world/Walking.h"
#include "support/InGameAnswer.h"

namespace speechtest {
namespace {

struct FakeParty : SpeechLineParty {
  bool member = false, invited = false;
  std::vector<std::string> names = {"Aldric", "Brenna"};
  std::vector<std::pair<std::u16string, uint32_t>> tells;
  std::vector<std::u16string> messages;
  int accepts = 0;
  bool IsMember() override { return member; }
  uint32_t MemberSerial(int k) override { return k < 2 ? 0x1000 + uint32_t(k) : 0; }
  std::string MemberName(int k) override { return k < 2 ? names[size_t(k)] : ""; }
  bool InvitationPending() override { return invited; }
  void ClearInvitation() override { invited = false; }
  void SendPartyAccept() override { ++accepts; }
  void SendPartyPrivateMessage(const std::u16string& text, uint32_t serial) override { tells.push_back({text, serial}); }
  void SendPartyMessage(const std::u16string& text) override { messages.push_back(text); }
};

class SpeechLine : public SpeechTest {
 protected:
  void SetUp() override {
    SpeechTest::SetUp();
    g_Config.unicodeSpeech = 0;
    g_Config.frameCounter = 0;
    game.Install();
    SpeechLinePartySlot::Set(&party);
    line = new CInputWindow;
  }
  void TearDown() override {
    delete line;
    SpeechLinePartySlot::Set(nullptr);
    g_PendingPrompt = PendingPrompt{};
    g_MainWindow.ctrl = false;
    SpeechTest::TearDown();
  }
  void Type(const std::u16string& text) {
    for (char16_t c : text) line->OnChar(c);
  }
  std::string Shown() {
    std::string narrow;
    for (char16_t c : line->ShownLine()) narrow += char(c);
    return narrow;
  }

  CInputWindow* line = nullptr;
  FakeParty party;
  test::InGameAnswer game;
};

TEST_F(SpeechTest, TheMadeSpeechLineGetsTheKeyboardFocusOfTheMainWindow) {
  const int before = plat::KeyboardFocusRequests();
  CreateSpeechLine();
  EXPECT_NE(g_InputWindow, nullptr);
  EXPECT_EQ(plat::KeyboardFocusRequests(), before + 1);
  FocusMainWindow();
  EXPECT_EQ(plat::KeyboardFocusRequests(), before + 2);
  DeleteSpeechLine();
  EXPECT_EQ(g_InputWindow, nullptr);
}

TEST_F(SpeechLine, ModePrefixesAndBackspace) {
  struct Case {
    const char16_t* typed;
    int32_t mode;
    const char* shown;
  } cases[] = {
      {u"! hey", CInputWindow::kYell, "Yell: hey"},
      {u": waves", CInputWindow::kEmote, "Emote: waves"},
      {u"; psst", CInputWindow::kWhisper, "Whisper: psst"},
      {u"' plain", CInputWindow::kNormal, "plain"},
      {u"/", CInputWindow::kParty, "Party: "},
      {u"a b", CInputWindow::kNormal, "a b"},
  };
  for (const Case& c : cases) {
    line->text.clear();
    line->mode = 0;
    Type(c.typed);
    EXPECT_EQ(line->mode, c.mode) << Shown();
    EXPECT_EQ(Shown(), c.shown);
  }
  // Backspace on an empty yell line keeps yell; deleting the only character
  // of a normal line returns to normal.
  line->text.clear();
  line->mode = 0;
  Type(u"! ");
  Type(u"\b");
  EXPECT_EQ(line->mode, CInputWindow::kYell);
  line->mode = CInputWindow::kWhisper;
  Type(u"x\b");
  EXPECT_EQ(line->mode, CInputWindow::kNormal);
}

TEST_F(SpeechLine, EnterSpeaksTheLineInItsMode) {
  Type(u"! hello there\r");
  ASSERT_EQ(net.sent.size(), 1u);
  EXPECT_EQ(net.sent[0][3], 9);
  EXPECT_EQ(line->Length(), 0);
  EXPECT_EQ(line->mode, 0);
  EXPECT_EQ(line->lastMode, CInputWindow::kYell);
}

TEST_F(SpeechLine, TheLineStopsAtItsLimits) {
  Type(std::u16string(200, u'i'));
  EXPECT_EQ(line->Length(), CInputWindow::kMaxChars);
  line->text.clear();
  Type(u"/");
  Type(std::u16string(200, u'i'));
  EXPECT_EQ(line->Length(), CInputWindow::kMaxPartyChars);
  line->text.clear();
  line->mode = 0;
  Type(std::u16string(200, u'W'));
  int32_t w = 0, h = 0, b = 0;
  const std::string narrow(line->text.begin(), line->text.end() - 1);
  FontManager::CalcInfo(3, narrow.c_str(), &w, &h, &b);
  EXPECT_LT(w, CInputWindow::kMaxWidth);
}

// The keys reach the player's walking itself: each asks a step of the
// server, here a turn (the player faces south-east, and a turn needs no
// map), with the game direction one less than the key's.
TEST_F(SpeechLine, WalkKeysWalkOnlyWhileTheLineIsEmpty) {
  struct GameSocketNet : RecordingNet {
    bool HasGameSocket() override { return true; }
  } gameNet;
  NetServicesSlot::Set(&gameNet);
  g_Walk = WalkState{};
  auto* player = new CPlayerMobile(0x1234, 400, 0);
  player->direction = 3;
  EXPECT_TRUE(line->OnKeyDown(plat::kKeyUp, 0));
  EXPECT_TRUE(line->OnKeyDown(plat::kKeyHome, 0));
  Type(u"a");
  EXPECT_TRUE(line->OnKeyDown(plat::kKeyLeft, 0));
  std::vector<int> walks;
  for (const ClientPacket& p : gameNet.sent)
    if (p.size() == 7 && p[0] == 0x02) walks.push_back(p[1]);
  EXPECT_EQ(walks, (std::vector<int>{7, 6}));
  NetServicesSlot::Set(&net);
  delete player;
  g_Walk = WalkState{};
}

TEST_F(SpeechLine, CtrlQRecallsTheLastLineAndItsModeWithoutTypingQ) {
  Type(u": dances\r");
  g_MainWindow.ctrl = true;
  EXPECT_TRUE(line->OnKeyDown('Q', 0));
  line->OnChar(0x11);
  g_MainWindow.ctrl = false;
  EXPECT_EQ(line->text, u"dances");
  EXPECT_EQ(line->mode, CInputWindow::kEmote);
}

TEST_F(SpeechLine, APendingPromptIsAnsweredByTheNextLine) {
  g_PendingPrompt = PendingPrompt{true, false, 0x1234, 7};
  Type(u"; my answer\r");
  ASSERT_EQ(net.sent.size(), 1u);
  const ClientPacket& p = net.sent[0];
  EXPECT_EQ(p[0], 0x9A);
  EXPECT_EQ(p[14], 1);   // response 1 in the last byte of the third value
  EXPECT_EQ(std::string(p.begin() + 15, p.end()), std::string("my answer", 10));
  EXPECT_FALSE(g_PendingPrompt.pending);
}

TEST_F(SpeechLine, PartySlashWords) {
  Type(u"/accept\r");
  Type(u"/who\r");
  EXPECT_EQ(JournalLines(), (std::vector<std::string>{"No one has invited you to be in a party.",
                                                       "Note to self: who"}));
  party.member = true;
  Type(u"/t2 hi there");
  EXPECT_EQ(Shown(), "Tell [Brenna]:  hi there");
  Type(u"\r");
  ASSERT_EQ(party.tells.size(), 1u);
  EXPECT_EQ(party.tells[0].first, u" hi there");
  EXPECT_EQ(party.tells[0].second, 0x1001u);
  Type(u"/all of you\r");
  EXPECT_EQ(party.messages, std::vector<std::u16string>{u"all of you"});
}

// Every word and every id stands once before the end row, and tell k is the
// row of "t<k>".
TEST(SlashCommands, EveryRowStandsOnceAndEachTellHasItsRow) {
  std::map<std::string, int32_t> ids;
  std::set<int32_t> seen;
  for (const SlashCommand* row = SlashCommandTable; row->id != kSlashEnd; ++row) {
    ASSERT_NE(row->word, nullptr);
    EXPECT_TRUE(ids.emplace(row->word, row->id).second) << row->word;
    EXPECT_TRUE(seen.insert(row->id).second) << row->word;
  }
  EXPECT_EQ(ids.size(), 36u);
  for (int32_t k = 1; k <= 10; ++k) EXPECT_EQ(ids["t" + std::to_string(k)], SlashTellRow(k)) << k;
}

// An 8-bit line holds Latin-1 letters as their bytes: the party hears them
// as they were typed.
TEST_F(SpeechLine, AnEightBitPartyMessageKeepsItsLatin1Letters) {
  party.member = true;
  Type(u"/caf\u00e9 ouvert\r");
  EXPECT_EQ(party.messages, std::vector<std::u16string>{u"caf\u00e9 ouvert"});
}

// A game master's command line: "con" asks for a connection to the named
// shard. One that is open already is only named (the speech line owns no
// connection, so nothing switches), and a blank name asks for nothing; the
// word is never spoken.
TEST_F(SpeechLine, TheConWordAsksForANamedShardOnlyOnce) {
  new CPlayerMobile(0x10, CInputWindow::kCommandBody, 0);
  ClearShardConnections();
  ShardConnection* open = AddShardConnection("Loopback Shard", nullptr);
  open->owner = 7;
  Type(u"=con\r");
  EXPECT_EQ(ShardConnections().size(), 1u);
  EXPECT_TRUE(JournalLines().empty());
  Type(u"=con loopback SHARD\r");
  EXPECT_EQ(ShardConnections().size(), 1u);
  EXPECT_EQ(JournalLines(), std::vector<std::string>{"You are already connected to that shard!"});
  EXPECT_EQ(open->owner, 7);
  EXPECT_TRUE(net.sent.empty());
  ClearShardConnections();
}

TEST_F(SpeechLine, TheTypingLineStandsAtTheBottomLeftAndItsBufferNeverShrinks) {
  Type(std::u16string(60, u'w'));
  ASSERT_NE(line->inputGump, nullptr);
  EXPECT_EQ(line->inputGump->x, 0);
  EXPECT_EQ(line->inputGump->y + line->inputGump->height, GetGameWindowHeight());
  const size_t bytes = CInputGump::BufferBytes();
  Type(u"\r");
  EXPECT_EQ(CInputGump::BufferBytes(), bytes);
  EXPECT_GE(line->inputGump->width, 2);
  EXPECT_EQ(CInputGump::ShownText(), "_");
}

TEST_F(SpeechLine, TheFrameCounterShowsZeroForTwoRedrawsInOneMillisecond) {
  plat::UseVirtualClock(true);
  g_Config.frameCounter = 1;
  line->Redraw();
  line->Redraw();
  EXPECT_EQ(CInputGump::ShownText(), "  0 fps _");
  g_Config.frameCounter = 0;
}

}  // namespace
}  // namespace speechtest

namespace speechtest {
namespace {

TEST_F(SpeechLine, TheFramesRedrawTheLineOnlyWhenItChanged) {
  Type(u"a");
  ASSERT_NE(line->inputGump, nullptr);
  // A window opened over the line stays in front while the line is as it was.
  SpeechOut().SystemMessage("over", 0, 3);
  ASSERT_NE(CGumpManager::head, line->inputGump.get());
  line->RedrawIfChanged();
  EXPECT_NE(CGumpManager::head, line->inputGump.get());
  Type(u"b");
  EXPECT_EQ(CGumpManager::head, line->inputGump.get());
  SpeechOut().SystemMessage("over again", 0, 3);
  line->mode = CInputWindow::kYell;
  line->RedrawIfChanged();
  EXPECT_EQ(CGumpManager::head, line->inputGump.get());
}

}  // namespace
}  // namespace speechtest

namespace speechtest {
namespace {

TEST_F(SpeechLine, UnicodeSpeechSendsWideTextAndDrawsAnOutlinedLine) {
  delete line;
  g_Config.unicodeSpeech = 1;
  line = new CInputWindow;
  g_Config.unicodeSpeech = 0;
  Type(u"gr\u00fc\u00df dich\r");
  ASSERT_EQ(net.sent.size(), 1u);
  const ClientPacket& p = net.sent[0];
  // Plain form, big-endian units: g r ü ß.
  EXPECT_EQ(std::vector<uint8_t>(p.begin() + 12, p.begin() + 20),
            (std::vector<uint8_t>{0, 'g', 0, 'r', 0, 0xFC, 0, 0xDF}));
  // The outline: some pixel of the line's picture is the outline colour.
  const Image16& picture = CInputGump::Picture();
  EXPECT_NE(std::find(picture.pixels.begin(), picture.pixels.end(), uint16_t(1)), picture.pixels.end());
}

}  // namespace
}  // namespace speechtest
