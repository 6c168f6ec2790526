// The mail windows that stand over each other, on the road a user takes:
// Brenna's letter read and answered with a double click on Send, which
// lies over the read window's Delete. Then a new message from the
// list: a click into the subject, a word, a click into the body, a line;
// one caret shows, the body's, and the recipient's field stands clear of
// the FROM line below it. Pictures of each screen are kept
// (mail-overlaid-*).
#include "MessengerRoadFixture.h"
#include "comm/MessengerBoxes.h"
#include "comm/MessengerReadGump.h"

namespace {

using namespace test::road;

constexpr int kGiveUpFrames = 20000;
// The height of a header row's words.
constexpr int32_t kHeaderWordsHeight = 18;

MessengerReadGump* Reader() { return dynamic_cast<MessengerReadGump*>(MessengerReadWindow.get()); }

// A click on the first line of a box's text, where the caret can go.
bool ClickIntoText(HTMLBox* box) {
  if (!box) return false;
  const ScreenRect r = box->ScreenRectangle();
  ClickAt(r.left + box->TextArea().left + 8, r.top + box->TextArea().top + 8);
  return true;
}

bool HasCaret(const HTMLBox* box) { return box && box->selectionStart >= 0; }

// Whether the read window asks whether to delete its letter (the question
// stands over it, as its child).
bool DeleteAsked() {
  if (!Reader()) return false;
  for (CGump* c = Reader()->firstChild; c; c = c->next)
    if (auto* box = dynamic_cast<YesNoBox*>(c); box && box->prompt == readtext::kDeleteQuestion) return true;
  return false;
}

class MailOverlaidRoad : public MessengerRoadFixture {};

TEST_F(MailOverlaidRoad, AReplyGoesOnceAndANewMessageShowsOneCaret) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "mail-overlaid-");
  std::vector<Step> steps = SelectTheMarketSteps();
  const std::vector<Step> rest = {
      {"the market read",
       [] {
         HTMLBox2* row = ListMessageRow(u"The market");
         if (!row) return false;
         ClickOn(row);
         return true;
       },
       [] { return Reader() && Reader()->bodyBox->Text().find(u"candles") != std::u16string::npos; }},
      {"the reply",
       [] {
         if (!Reader() || !Reader()->buttons[kHtmlReply]) return false;
         ClickOn(Reader()->buttons[kHtmlReply]);
         return true;
       },
       [] { return OpenCompose() && OpenCompose()->bodyBox; }},
      {"a line written",
       [] {
         if (!OpenCompose() || !ClickIntoText(OpenCompose()->bodyBox)) return false;
         Type(u"I will bring them.");
         return true;
       },
       [] { return OpenCompose()->bodyBox->Text().find(u"I will bring them.") != std::u16string::npos; }},
      // The reply stands over the read window, its Send over the reader's
      // Delete: a double click on Send sends once and asks nothing of the
      // letter beneath.
      {"send with a double click",
       [] {
         CButtonGump* send = OpenCompose() ? OpenCompose()->buttons[kHtmlSend] : nullptr;
         CButtonGump* remove = Reader() ? Reader()->buttons[kHtmlDelete] : nullptr;
         if (!send || !remove) return false;
         const ScreenRect s = send->ScreenRectangle(), d = remove->ScreenRectangle();
         const int32_t x = (s.left + s.right) / 2, y = (s.top + s.bottom) / 2;
         EXPECT_TRUE(x >= d.left && x < d.right && y >= d.top && y < d.bottom) << "Send no longer lies over Delete";
         DoubleClickAt(x, y);
         return true;
       },
       [&] { return !MessengerComposeWindow && messenger.sent().size() == 1; }},
      {"the letter kept", [] { return true; },
       [] { return Reader() && !DeleteAsked(); }},
      {"a new message",
       [] {
         MessengerListGump* list = TheMessengerList();
         if (!list || !list->buttons[kHtmlNew]) return false;
         ClickOn(list->buttons[kHtmlNew]);
         return true;
       },
       [] { return OpenCompose() && OpenCompose()->subjectBox && OpenCompose()->recipientBox; }},
      // Between the recipient's field and the subject's the FROM line has
      // a row of words to itself.
      {"the from line clear", [] { return true; },
       [] {
         const HTMLBox* to = OpenCompose()->recipientBox;
         return OpenCompose()->subjectBox->y - (to->y + to->height) >= kHeaderWordsHeight;
       }},
      {"a subject written",
       [] {
         if (!ClickIntoText(OpenCompose()->subjectBox)) return false;
         Type(u"Candles");
         return true;
       },
       [] { return OpenCompose()->subjectBox->Text() == u"Candles" && HasCaret(OpenCompose()->subjectBox); }},
      {"a body written",
       [] {
         if (!ClickIntoText(OpenCompose()->bodyBox)) return false;
         Type(u"How many?");
         return true;
       },
       [] { return OpenCompose()->bodyBox->Text().find(u"How many?") != std::u16string::npos; }},
      {"one caret", [] { return true; },
       [] { return HasCaret(OpenCompose()->bodyBox) && !HasCaret(OpenCompose()->subjectBox); }},
  };
  steps.insert(steps.end(), rest.begin(), rest.end());
  StepRunner run(steps, "mail-overlaid-");
  PlayWithMessenger(player, run, kGiveUpFrames);
  ASSERT_TRUE(RunProgram(run));
  ASSERT_EQ(messenger.sent().size(), 1u);
  EXPECT_EQ(messenger.sent()[0].subject, u"Re: The market");
}

}  // namespace
