// A letter the server no longer has, on the road a user takes: Corwin's old
// letter selected and opened with a click on it (the server answers its
// body request "DEAD" and the list comes again without it), and the second
// press of that double click lands on the row that slid into its place. The
// player is told the letter is gone; the late press selects nothing, so
// Delete has nothing to act on; and Delete then acts on the letter the
// player picks and sees selected, Brenna's "The market", and on no other.
// Pictures of each screen are kept (mail-gone-*).
#include <memory>

#include "MessengerRoadFixture.h"
#include "comm/MessengerBoxes.h"
#include "gumps/HTMLBoxRows.h"

namespace {

using namespace test::road;

constexpr int kGiveUpFrames = 20000;
// Frames the program has to take the late press before the test looks.
constexpr int kPressFrames = 10;
constexpr std::u16string_view kOldLetter = u"An old letter", kMarket = u"The market";

class MailGoneRoad : public MessengerRoadFixture {};

// The box of the notice or question that stands over the list, or null.
template <class Box>
Box* ListBoxSaying(const std::u16string& text) {
  MessengerListGump* list = TheMessengerList();
  for (CGump* c = list ? list->firstChild : nullptr; c; c = c->next)
    if (auto* box = dynamic_cast<Box*>(c); box && box->prompt == text) return box;
  return nullptr;
}

bool AnySelected() {
  int32_t first = 0, last = 0;
  MessengerListGump* list = TheMessengerList();
  return list && list->list->SelectedRange(&first, &last);
}

bool DeleteOffered() {
  MessengerListGump* list = TheMessengerList();
  return list && list->buttons[kHtmlDelete] && !list->buttons[kHtmlDelete]->disabledFlag;
}

// The letters the client asked the server to delete, but for the address
// notice, which every list makes it answer so.
size_t DeleteLines(const shard::MessengerStandIn& m) {
  const std::u16string notice = u"/o " + std::u16string(1, char16_t(u'0' + shard::kDemoAddressNotice));
  size_t n = 0;
  for (const std::u16string& line : m.lines()) n += line.starts_with(u"/o ") && line != notice;
  return n;
}

TEST_F(MailGoneRoad, ALetterGoneOnTheServerIsToldAndTheLatePressSelectsNothing) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "mail-gone-");
  struct Press {
    int32_t x = 0, y = 0;
    int frames = 0;
  };
  auto press = std::make_shared<Press>();
  const std::vector<Step> steps = {
      {"the messages",
       [] {
         if (!IsGMSockConnected()) return false;
         PressKey(plat::kKeyF1 + 2);
         return true;
       },
       [] { return MessengerListState == 2 && ListGroupRow(u"from Corwin") != nullptr; }},
      {"Corwins letters",
       [] {
         HTMLBox3* group = ListGroupRow(u"from Corwin");
         if (!group) return false;
         ClickOn(group);
         return true;
       },
       [] { return ListMessageRow(kOldLetter) != nullptr; }},
      // The group opens with its first letter, the old one, selected: the
      // first press of a double click on it opens it.
      {"the first press",
       [press] {
         HTMLBox2* row = ListMessageRow(kOldLetter);
         if (!row || !row->highlight) return false;
         // Near the row's top: the notice that comes stands over the
         // middle of the list, and the row below it.
         const ScreenRect r = row->ScreenRectangle();
         press->x = (r.left + r.right) / 2;
         press->y = r.top + 3;
         ClickAt(press->x, press->y);
         return true;
       },
       [] { return true; }},
      // The server's "DEAD" brings a new list before the second press, and
      // another row lies where the letter was.
      {"the list replaced", [] { return true; },
       [press] {
         return !MailStored(kOldLetter) && MessengerListState == 2 && ListGroupRow(u"from Brenna") &&
                dynamic_cast<HTMLListRow*>(CGumpManager::GetGumpAt(press->x, press->y, nullptr, false)) != nullptr;
       }},
      {"the second press",
       [press] {
         Button(plat::EventType::MouseDoubleClick, press->x, press->y);
         Button(plat::EventType::MouseUp, press->x, press->y);
         return true;
       },
       [press] { return ++press->frames > kPressFrames; }},
      {"told and nothing chosen", [] { return true; },
       [] {
         return ListBoxSaying<OkBox>(kMessengerMessageGone) && !AnySelected() && !DeleteOffered();
       }},
      {"the notice answered",
       [] {
         OkBox* box = ListBoxSaying<OkBox>(kMessengerMessageGone);
         if (!box || !box->buttons[kHtmlOk]) return false;
         ClickOn(box->buttons[kHtmlOk]);
         return true;
       },
       [] { return !ListBoxSaying<OkBox>(kMessengerMessageGone); }},
      {"Brennas letters",
       [] {
         HTMLBox3* group = ListGroupRow(u"from Brenna");
         if (!group) return false;
         ClickOn(group);
         return true;
       },
       [] { return ListMessageRow(kMarket) != nullptr; }},
      {"the market selected",
       [] {
         HTMLBox2* row = ListMessageRow(kMarket);
         if (!row) return false;
         ClickOn(row);
         return true;
       },
       [] { return ListMessageRow(kMarket) && ListMessageRow(kMarket)->highlight && DeleteOffered(); }},
      {"delete asked",
       [] {
         ClickOn(TheMessengerList()->buttons[kHtmlDelete]);
         return true;
       },
       [] { return ListBoxSaying<YesNoBox>(u"Are you sure you want to delete this message?") != nullptr; }},
      {"delete confirmed",
       [] {
         YesNoBox* box = ListBoxSaying<YesNoBox>(u"Are you sure you want to delete this message?");
         if (!box || !box->buttons[kHtmlOk]) return false;
         ClickOn(box->buttons[kHtmlOk]);
         return true;
       },
       [this] { return DeleteLines(messenger) > 0 && !MailStored(kMarket); }},
  };
  StepRunner run(steps, "mail-gone-");
  PlayWithMessenger(player, run, kGiveUpFrames);
  const bool finished = RunProgram(run);
  EXPECT_TRUE(finished);
  // The one letter deleted is the one the player chose.
  EXPECT_EQ(DeleteLines(messenger), 1u);
  EXPECT_EQ(messenger.Count(u"/o 2"), 1u);
}

}  // namespace
