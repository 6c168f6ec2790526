// The game-master connection on the road a user takes: the demo's
// configuration names the stand-in game-master chat and mail server (the
// shard's, on a free port), the real start-up makes the chat socket, and
// the account login gives it its account, after which it connects once.
// In the world the notice of the connect is in the journal; a game master's
// invitation and the end of his chat come in boxes whose text stands above
// their buttons, and his chat window opens below the menu bar, whole, its
// buttons tipped; "mail" brings
// the mailbox; "report" makes the game server ask for a help mail, and the
// player is told it went (and, said while the connection is down, that it
// did not); a dropped connection comes back a minute later; after a logout and a new login the
// stores are empty and the socket connects again once the minute since the
// last attempt is over. Pictures of each screen are kept.
#include <chrono>
#include <thread>

#include "MessengerRoadFixture.h"
#include "RoadWindowChecks.h"
#include "comm/ContactList.h"
#include "comm/GMChatGump.h"
#include "comm/MailStore.h"
#include "comm/MessengerBoxes.h"
#include "comm/MessengerDraw.h"
#include "comm/MessengerState.h"
#include "comm/TextManager.h"
#include "gumps/ButtonGump.h"
#include "gumps/MouseManager.h"
#include "login/Logout.h"
#include "net/GMSSock.h"
#include "render/GumpArt.h"
#include "tools/shard/ShardMessenger.h"
#include "support/FrameDriver.h"

namespace {

using namespace test::road;

constexpr int kGiveUpFrames = 60000;
constexpr uint32_t kMinuteMs = 61 * 1000;

std::string Narrow(const std::u16string& wide) {
  std::string out;
  for (char16_t c : wide) out += c < 0x80 ? char(c) : '?';
  return out;
}

// The journal's entries of that text, and the hue of the newest.
size_t JournalCount(const std::string& line, uint32_t* hue = nullptr) {
  size_t n = 0;
  for (JournalEntry* e = TextManager::Oldest(); e; e = e->next)
    if ((e->unicode ? Narrow(e->wide) : e->text) == line) {
      ++n;
      if (hue) *hue = e->hue;
    }
  return n;
}

void InjectClose() {
  plat::Event e;
  e.type = plat::EventType::Close;
  plat::InjectEvent(e);
}

std::u16string NewestHistoryLine() {
  GMChatGump* chat = TheGMChatGump();
  return chat && chat->history ? chat->history->GetLastLineText() : std::u16string();
}

bool HasLine(const shard::MessengerStandIn& s, const std::u16string& line) { return s.Count(line) > 0; }

// Whether a box's prompt, wrapped to its width, ends above the row of its
// buttons, which stand on that row.
bool PromptAboveButtons(HTMLGump* box) {
  int32_t cw = 0, ch = 0;
  GetGumpArtSize(htmlart::kCornerTopRight, &cw, &ch);
  const int32_t promptBottom = ch + 2 + MessengerTextHeight(box->prompt, HTMLGump::kPromptStyle, box->width - cw);
  for (CButtonGump* b : box->buttons)
    if (b && b->y < promptBottom) return false;
  return promptBottom <= box->ButtonRowTop();
}

using MessengerRoad = MessengerRoadFixture;

TEST_F(MessengerRoad, TheConnectionFollowsTheAccountLoginCarriesMailAndComesBackAfterAMinute) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer first(shard_->loginPort(), "messenger-road-");
  RoadPlayer second(shard_->loginPort(), "messenger-road-again-");
  bool connectedBeforeAccount = false, accountTaken = false;
  uint32_t noticeHue = 0;
  size_t connectionsBeforeDrop = 0;

  std::vector<Step> steps = {
      {"the notice",
       [] { return true; },
       [&] { return JournalCount("Welcome", &noticeHue) == 1 && IsGMSockConnected(); }},
      {"the invitation",
       [] {
         Say(u"gm");
         return true;
       },
       [] { return FindBox<YesNoBox>() != nullptr && PromptAboveButtons(FindBox<YesNoBox>()); }},
      {"the chat window",
       [] {
         YesNoBox* box = FindBox<YesNoBox>();
         if (!box || !box->buttons[kHtmlOk]) return false;
         ClickOn(box->buttons[kHtmlOk]);
         return true;
       },
       [&] {
         return TheGMChatGump() && messenger.Count(u"/i 42 Ann") == 2 &&
                NewestHistoryLine() == std::u16string(u"Ann ") + shard::kDemoGreeting;
       }},
      // Opened below the shown menu bar at a height the game area holds:
      // its title, its buttons and its input line are on the screen.
      {"the chat window as opened", [] { return true; },
       [] {
         GMChatGump* chat = TheGMChatGump();
         for (CGump* part : {static_cast<CGump*>(chat), static_cast<CGump*>(chat->titlePane),
                             static_cast<CGump*>(chat->minimiseButton), static_cast<CGump*>(chat->closeButton),
                             static_cast<CGump*>(chat->input), static_cast<CGump*>(chat->grip)})
           if (!WhollyOnScreenBelowMenubar(part)) return false;
         return true;
       }},
      {"the minimise tip", [] { return PointAt(TheGMChatGump()->minimiseButton); },
       [] { return TipIs(u"Minimise"); }},
      {"the close tip", [] { return PointAt(TheGMChatGump()->closeButton); }, [] { return TipIs(u"Close"); }},
      {"hello",
       [] {
         GMChatGump* chat = TheGMChatGump();
         if (!chat || !chat->input) return false;
         ClickOn(chat->input);
         Type(u"hello");
         PressKey(plat::kKeyEnter);
         return true;
       },
       [&] { return HasLine(messenger, u"/m 42 Ann hello") && NewestHistoryLine() == u"Ann You said: hello"; }},
      {"the game master ends the chat",
       [&] {
         messenger.EndChat();
         return true;
       },
       [&] {
         return FindBox<OkBox>() && !TheGMChatGump() && HasLine(messenger, u"/e 42 Ann") &&
                PromptAboveButtons(FindBox<OkBox>());
       }},
      {"the notice read",
       [] {
         OkBox* box = FindBox<OkBox>();
         if (!box || !box->buttons[kHtmlOk]) return false;
         ClickOn(box->buttons[kHtmlOk]);
         return true;
       },
       [] { return !FindBox<OkBox>(); }},
      {"mail",
       [] {
         Say(u"mail");
         return true;
       },
       [&] {
         return HasLine(messenger, u"/b ") && MessengerContacts.Count() == 3 &&
                JournalCount("You have a new message.") > 0;
       }},
      {"report",
       [] {
         Say(u"report");
         return true;
       },
       [&] { return !messenger.mails().empty() && JournalCount(kHelpMailSent) == 1; }},
      {"the server drops the connection",
       [&] {
         connectionsBeforeDrop = messenger.connections();
         messenger.Disconnect(false);
         return true;
       },
       [] { return gGMSSock && !gGMSSock->IsOpen(); }},
      {"report without the connection",
       [] {
         Say(u"report");
         return true;
       },
       [] { return JournalCount(kHelpMailNoConnection) == 1; }},
      {"a minute later",
       [] {
         plat::AdvanceVirtualClock(kMinuteMs);
         return true;
       },
       [&] { return messenger.connections() == 2 && IsGMSockConnected(); }},
  };
  StepRunner run(steps, "messenger-road-");

  enum class Phase { First, Second, Reconnect, Done } phase = Phase::First;
  int mailsAtLogout = -1, contactsAtLogout = -1;
  int32_t accountAtLogout = 0, accountAfterLogin = -1;
  size_t connectionsAfterLogin = 0;
  test::DriveFrames([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    MouseManager::Update();
    messenger.Serve(0);
    accountTaken = accountTaken || MessengerAccountNumber >= 0;
    connectedBeforeAccount = connectedBeforeAccount || (messenger.connections() > 0 && !accountTaken);
    switch (phase) {
      case Phase::First:
        if (run.Tick(first.Frame(), first)) {
          phase = Phase::Second;
          LogoutToMainMenu();
          mailsAtLogout = MessengerMessages.Count();
          contactsAtLogout = MessengerContacts.Count();
          accountAtLogout = MessengerAccountNumber;
        }
        break;
      case Phase::Second:
        if (second.Frame() == RoadScreen::World && second.framesOnScreen() > RoadPlayer::kLookFrames) {
          accountAfterLogin = MessengerAccountNumber;
          connectionsAfterLogin = messenger.connections();
          plat::AdvanceVirtualClock(kMinuteMs);
          phase = Phase::Reconnect;
        }
        break;
      case Phase::Reconnect:
        if (messenger.connections() == 3 && IsGMSockConnected()) {
          KeepShownFrame("messenger-road-again-connected");
          phase = Phase::Done;
          InjectClose();
        }
        break;
      case Phase::Done: break;
    }
    if (first.frames() + second.frames() > kGiveUpFrames) InjectClose();
  });
  ASSERT_TRUE(RunProgram(run));
  EXPECT_EQ(phase, Phase::Done);

  EXPECT_FALSE(connectedBeforeAccount) << "the account login names the account: no connection before it";
  EXPECT_EQ(connectionsBeforeDrop, 1u);
  EXPECT_EQ(noticeHue, 43u);
  EXPECT_EQ(JournalCount("back"), 0u) << "the notice's second line is not shown";

  // The chat was accepted twice (the window, its opener), the line went out
  // with the session and the name, and the server's end was answered.
  EXPECT_EQ(messenger.Count(u"/i 42 Ann"), 2u);
  EXPECT_EQ(messenger.Count(u"/m 42 Ann hello"), 1u);
  EXPECT_EQ(messenger.Count(u"/e 42 Ann"), 1u);

  // The mailbox: asked for on "/p", its address notice answered, the
  // contacts asked for after it, and the help mail the game server asked for.
  const std::vector<std::u16string>& lines = messenger.lines();
  auto at = [&lines](const std::u16string& line) {
    return size_t(std::find(lines.begin(), lines.end(), line) - lines.begin());
  };
  EXPECT_LT(at(u"/s "), at(u"/o 4"));
  EXPECT_LT(at(u"/o 4"), at(u"/b "));
  EXPECT_LT(at(u"/b "), lines.size());
  ASSERT_EQ(messenger.mails().size(), 1u);
  EXPECT_NE(messenger.mails()[0].find(u"Subject: Help Email\r\n"), std::u16string::npos);

  // Logged out: the stores emptied and no account; logged in again: the
  // account taken again and no connection before the minute was over.
  EXPECT_EQ(mailsAtLogout, 0);
  EXPECT_EQ(contactsAtLogout, 0);
  EXPECT_EQ(accountAtLogout, -1);
  EXPECT_EQ(accountAfterLogin, shard::kDemoMessengerAccount);
  EXPECT_EQ(connectionsAfterLogin, 2u);
  EXPECT_EQ(messenger.connections(), 3u);
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
}

}  // namespace
