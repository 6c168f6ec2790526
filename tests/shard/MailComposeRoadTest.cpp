// The compose and read windows on the road a user takes: F3 opens the
// messenger, a click on Brenna's group and two on one of her letters read
// it (the body asked for, the letter marked read); Reply opens the compose
// window with her letter quoted and the include-quote box; a line typed,
// the box unticked and Send: the stand-in receives the mail without a
// quote. Brenna's answer comes and the list is asked for again; Forward in
// the read window, whose letter moved under the new list, asks for the body
// again and opens the forward, which goes to the contact chosen in the
// picker, opened by a click on the recipient box, with the quote. Pictures
// of each screen are kept, and the recipient, the subject and the picker's
// contact row are read from them as a person reads them.
#include <chrono>
#include <thread>

#include "RoadInput.h"
#include "RoadPlayer.h"
#include "RoadReading.h"
#include "MessengerRoadFixture.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "comm/MailStore.h"
#include "comm/MailWindows.h"
#include "comm/MessengerAddressGump.h"
#include "comm/MessengerComposeGump.h"
#include "comm/MessengerContactBox.h"
#include "comm/MessengerListGump.h"
#include "comm/MessengerReadGump.h"
#include "comm/MessengerState.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/HTMLBox.h"
#include "gumps/MouseManager.h"
#include "net/GMSSock.h"
#include "tools/shard/ShardMessenger.h"
#include "support/FrameDriver.h"

namespace {

using namespace test::road;

constexpr int kGiveUpFrames = 20000;

void InjectClose() {
  plat::Event e;
  e.type = plat::EventType::Close;
  plat::InjectEvent(e);
}

MessengerComposeGump* Compose() { return dynamic_cast<MessengerComposeGump*>(MessengerComposeWindow.get()); }
MessengerReadGump* Reader() { return dynamic_cast<MessengerReadGump*>(MessengerReadWindow.get()); }

// The stored message of that subject, or null.
const MessengerMessage* Stored(const std::u16string& subject) {
  for (int i = 0; i < MessengerMessages.Count(); ++i)
    if (MessengerMessages.At(i)->subject == subject) return MessengerMessages.At(i);
  return nullptr;
}

bool ClickButton(HTMLGump* window, int32_t kind) {
  if (!window || !window->buttons[size_t(kind)]) return false;
  ClickOn(window->buttons[size_t(kind)]);
  return true;
}

// A click on the first line of a box's text, where the caret can go.
void ClickIntoText(HTMLBox* box) {
  const ScreenRect r = box->ScreenRectangle();
  ClickAt(r.left + box->TextArea().left + 8, r.top + box->TextArea().top + 8);
}

// The player clicks into the body and types a line.
bool WriteBody(const std::u16string& text) {
  MessengerComposeGump* compose = Compose();
  if (!compose || !compose->bodyBox) return false;
  ClickIntoText(compose->bodyBox);
  Type(text);
  return true;
}

MessengerContactBox* PickerContacts() {
  auto* picker = dynamic_cast<MessengerRecipientGump*>(MessengerRecipientWindow.get());
  return picker ? dynamic_cast<MessengerContactBox*>(picker->contactBox) : nullptr;
}

// The picker's row of the contact whose name begins the row, or null.
HTMLBox4* ContactRow(const std::u16string& name) {
  if (MessengerContactBox* box = PickerContacts())
    for (HTMLBox4* row : box->rows)
      if (row->box && row->box->Text().rfind(name, 0) == 0) return row;
  return nullptr;
}

class MailComposeRoad : public MessengerRoadFixture {};

TEST_F(MailComposeRoad, ReadReplyWithoutTheQuoteAndForwardWithIt) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "mail-compose-road-");
  const std::u16string market = u"The market";
  size_t listsBeforeAnswer = 0;
  std::vector<Reading> readings;
  std::u16string toggleTip;
  auto read = [&readings](const std::string& name, CGump* g, const std::string& expected) {
    readings.push_back({name, expected, CanRead() && g ? ReadScreen(g->ScreenRectangle(), name) : ""});
  };

  std::vector<Step> steps = SelectTheMarketSteps();
  const std::vector<Step> rest = {
      {"the market read",
       [&] {
         HTMLBox2* row = ListMessageRow(market);
         if (!row) return false;
         ClickOn(row);
         return true;
       },
       [&] { return Reader() && Reader()->bodyBox->Text().find(u"candles") != std::u16string::npos; }},
      {"the reply",
       [] { return ClickButton(Reader(), kHtmlReply); },
       [] { return Compose() && Compose()->buttons[kHtmlToggle] && Compose()->bodyBox->Document()->RunCount() > 1; }},
      {"the toggles tip",
       [] {
         if (!Compose() || !Compose()->buttons[kHtmlToggle]) return false;
         const ScreenRect r = Compose()->buttons[kHtmlToggle]->ScreenRectangle();
         Hands().move((r.left + r.right) / 2, (r.top + r.bottom) / 2);
         return true;
       },
       [&] {
         if (!CGumpManager::tooltipGump || CGumpManager::tooltipText.empty()) return false;
         toggleTip = CGumpManager::tooltipText;
         return true;
       }},
      {"a typed reply", [] { return WriteBody(u"I will bring them."); },
       [] { return Compose() && Compose()->bodyBox->Text() == u"I will bring them."; }},
      // What was typed is on the screen, above the quote.
      {"the typed reply read",
       [&] {
         const ScreenRect body = Compose()->bodyBox->ScreenRectangle();
         readings.push_back({"reply-body", "bring",
                             CanRead() ? ReadScreen({body.left, body.top, body.right, body.top + 40}, "reply-body")
                                       : ""});
         return true;
       },
       [] { return true; }},
      {"a line without the quote",
       [] {
         if (!Compose()) return false;
         ClickOn(Compose()->buttons[kHtmlToggle]);
         return true;
       },
       [] { return Compose() && Compose()->includeQuote == 0 && Compose()->bodyBox->Text() == u"I will bring them."; }},
      {"the reply sent",
       [&] {
         listsBeforeAnswer = messenger.Count(u"/s ");
         return ClickButton(Compose(), kHtmlSend);
       },
       [&] { return !MessengerComposeWindow && messenger.sent().size() == 1; }},
      {"Brennas answer",
       [] {
         plat::AdvanceVirtualClock(shard::kDemoAnswerDelayMs + 500);
         return true;
       },
       [&] { return messenger.Count(u"/s ") > listsBeforeAnswer && Stored(u"Re: Re: The market") != nullptr; }},
      {"the forward",
       [] { return ClickButton(Reader(), kHtmlForward); },
       [] { return Compose() && Compose()->recipientBox && Compose()->bodyBox->Document()->RunCount() > 1; }},
      {"the picker",
       [] {
         if (!Compose() || !Compose()->recipientBox) return false;
         ClickIntoText(Compose()->recipientBox);
         return true;
       },
       [] { return ContactRow(u"Brenna") != nullptr; }},
      {"the picker read",
       [&] {
         read("picker-row", ContactRow(u"Brenna"), "brenna");
         return true;
       },
       [] { return true; }},
      {"Brenna chosen",
       [] {
         HTMLBox4* row = ContactRow(u"Brenna");
         if (!row) return false;
         ClickOn(row);
         return true;
       },
       [] { return MessengerSelectedContact(MessengerRecipientWindow.get()) >= 0; }},
      {"the recipient",
       [] { return ClickButton(MessengerRecipientWindow.get(), kHtmlOk); },
       [] { return !MessengerRecipientWindow && Compose() && Compose()->recipientSet; }},
      {"the fields read",
       [&] {
         read("compose-to", Compose()->recipientBox, "brenna");
         read("compose-subject", Compose()->subjectBox, "market");
         return true;
       },
       [] { return true; }},
      {"the forward written", [] { return WriteBody(u"Look what she wrote."); },
       [] { return Compose() && Compose()->bodyBox->Text() == u"Look what she wrote."; }},
      {"the forward sent", [] { return ClickButton(Compose(), kHtmlSend); },
       [&] { return !MessengerComposeWindow && messenger.sent().size() == 2; }},
  };
  steps.insert(steps.end(), rest.begin(), rest.end());
  StepRunner run(steps, "mail-compose-road-");

  test::DriveFrames([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    MouseManager::Update();
    messenger.Serve(0);
    if (run.Tick(player.Frame(), player) || player.frames() > kGiveUpFrames) InjectClose();
  });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  test::DriveFrames(nullptr);
  ASSERT_EQ(run.reached().size(), run.size()) << "stopped before: " << run.NameAt(run.reached().size());

  EXPECT_EQ(toggleTip, u"Tick or untick");

  // Read: the body asked for, then the read mark.
  const std::vector<std::u16string>& lines = messenger.lines();
  auto at = [&lines](const std::u16string& line) {
    return size_t(std::find(lines.begin(), lines.end(), line) - lines.begin());
  };
  EXPECT_LT(at(u"/r 2"), at(u"/j 2 1"));
  EXPECT_LT(at(u"/j 2 1"), lines.size());

  // The reply: to Brenna, her subject answered, the typed line alone.
  ASSERT_EQ(messenger.sent().size(), 2u);
  const shard::SentMail& reply = messenger.sent()[0];
  EXPECT_EQ(reply.to.address, shard::kDemoBrennaAddress);
  EXPECT_EQ(reply.to.name, u"Brenna");
  EXPECT_EQ(reply.to.comment, u"companion");
  EXPECT_EQ(reply.fromNumber, shard::kDemoMessengerAccount);
  EXPECT_EQ(reply.subject, u"Re: The market");
  EXPECT_EQ(reply.body, u"I will bring them.");
  EXPECT_EQ(messenger.mails()[0].find(u"<BQ>"), std::u16string::npos);

  // The forward: asked for again after the new list, always quoted.
  const shard::SentMail& forward = messenger.sent()[1];
  EXPECT_EQ(forward.subject, u"Fwd: The market");
  EXPECT_EQ(forward.body.rfind(u"Look what she wrote.<BQ>", 0), 0u);
  EXPECT_NE(forward.body.find(u"Bring the candles you promised."), std::u16string::npos);
  EXPECT_EQ(messenger.Count(u"/r 2"), 2u);
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
  if (!CanRead()) GTEST_SKIP() << "the OCR program tesseract is not installed: the fields were not read";
  ExpectReadings(readings);
}

}  // namespace
