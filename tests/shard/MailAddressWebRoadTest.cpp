// The address book and the messenger's web window on the road a user takes,
// against the shard and its stand-in mail server. F3 opens the mail, its
// Addresses button the book; Brenna is selected, her description edited
// and confirmed: the server hears "/a" with the own address and her contact
// text with the new comment, and the book shows it. Ctrl+Shift+M opens the
// web window, whole on the screen with its Back button, on the loading page,
// then the stand-in's help page; two links followed and Back pressed twice
// ask for the first link's page, then the second's; closing the window
// tells the server "leaving". Pictures of each screen are kept.
#include <chrono>
#include <thread>

#include "MessengerRoadFixture.h"
#include "MessengerStandInRoad.h"
#include "RoadInput.h"
#include "RoadPlayer.h"
#include "comm/ContactList.h"
#include "comm/MailWindows.h"
#include "comm/MessengerAddressGump.h"
#include "comm/MessengerBoxes.h"
#include "comm/MessengerContactBox.h"
#include "comm/MessengerListGump.h"
#include "comm/MessengerWebGump.h"
#include "gumps/GumpManager.h"
#include "gumps/HTMLBox.h"
#include "gumps/MenubarClearance.h"
#include "gumps/MouseManager.h"
#include "support/FrameDriver.h"

namespace {

using namespace test::road;

constexpr int kGiveUpFrames = 60000;

void InjectClose() {
  plat::Event e;
  e.type = plat::EventType::Close;
  plat::InjectEvent(e);
}

MessengerAddressGump* Book() {
  HTMLGump* book = MessengerAddressWindow.get();
  return book && IsLiveGump(book) ? static_cast<MessengerAddressGump*>(book) : nullptr;
}

DescriptionBox* Editor() {
  MessengerAddressGump* book = Book();
  for (CGump* c = book ? book->firstChild : nullptr; c; c = c->next)
    if (auto* editor = dynamic_cast<DescriptionBox*>(c)) return editor;
  return nullptr;
}

int32_t BrennaIndex() {
  for (int i = 0; i < MessengerContacts.Count(); ++i)
    if (MessengerContacts.At(i)->name == u"Brenna") return i;
  return -1;
}

// The row of Brenna in the book, clicked.
bool ClickBrenna() {
  MessengerAddressGump* book = Book();
  if (!book) return false;
  for (HTMLBox4* row : static_cast<MessengerContactBox*>(book->contactBox)->rows)
    if (row->row == BrennaIndex()) {
      ClickOn(row);
      return true;
    }
  return false;
}

// A click on the link of the page whose address is that, where it is drawn.
bool ClickLink(const std::u16string& address) {
  MessengerWebGump* web = TheMessengerWebWindow();
  HTMLDocument* doc = web && web->bodyBox ? web->bodyBox->Document() : nullptr;
  if (!doc) return false;
  for (int32_t i = 0; i < doc->LinkCount(); ++i) {
    const HTMLLink& link = doc->Link(i);
    if (link.href != address || link.rects.empty()) continue;
    int32_t x = 0, y = 0;
    web->bodyBox->GumpToScreenCoords(&x, &y);
    ClickAt(x + link.rects[0].left + 2, y + link.rects[0].top + 4);
    return true;
  }
  return false;
}

bool PressWebButton(int32_t kind) {
  MessengerWebGump* web = TheMessengerWebWindow();
  if (!web) return false;
  ClickOn(web->buttons[size_t(kind)]);
  return true;
}

bool WebShows(const std::u16string& title) {
  MessengerWebGump* web = TheMessengerWebWindow();
  return web && web->title == title;
}

// The pixels of that colour inside a contact box's frame, where its rows or
// its notice are drawn.
int64_t InnerPixels(MessengerContactBox* box, uint16_t colour) {
  const Image16* image = box ? box->FrameBitmap(0) : nullptr;
  if (!image) return 0;
  int64_t n = 0;
  for (int32_t y = box->inner.top; y < box->inner.bottom; ++y)
    for (int32_t x = box->inner.left; x < box->inner.right; ++x) n += image->at(x, y) == colour ? 1 : 0;
  return n;
}

using MailAddressWebRoad = MessengerStandInRoad;

TEST_F(MailAddressWebRoad, TheBookEditsBrennasDescriptionAndTheWebWindowWalksItsPagesAndBack) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "mail-address-web-road-");
  const std::u16string edited = u"/a <7@kestra.mail> <100@kestra.mail> \"Brenna\" (companion and guide)";
  std::u16string firstWebTitle;
  // Where the web window, its Back and close buttons and the menu bar's
  // bottom stood once the page showed, on a screen that high.
  ScreenRect webPlace{}, backPlace{}, closePlace{};
  int32_t barBottom = 0, screenHeight = 0;

  std::vector<Step> steps = {
      {"the mail",
       [] {
         // The list asks the server at once: only a made connection answers.
         if (!IsGMSockConnected()) return false;
         PressKey(plat::kKeyF1 + 2);
         return true;
       },
       [] { return TheMessengerList() && MessengerContacts.Count() == 3 && BrennaIndex() >= 0; }},
      {"the address book",
       [] {
         MessengerListGump* list = TheMessengerList();
         if (!list || !list->buttons[kHtmlAddresses]) return false;
         ClickOn(list->buttons[kHtmlAddresses]);
         return true;
       },
       [] { return Book() && !static_cast<MessengerContactBox*>(Book()->contactBox)->rows.empty(); }},
      {"Brenna selected", ClickBrenna,
       [] { return Book() && MessengerSelectedContact(Book()) == BrennaIndex(); }},
      {"the description editor",
       [] {
         if (!Book()) return false;
         ClickOn(Book()->buttons[kHtmlEdit]);
         return true;
       },
       [] { return Editor() && Editor()->Text() == u"companion"; }},
      {"the new description",
       [] {
         DescriptionBox* editor = Editor();
         if (!editor) return false;
         ClickOn(editor->bodyBox);
         PressKey(plat::kKeyEnd);
         Type(u" and guide");
         return true;
       },
       [] { return Editor() && Editor()->Text() == u"companion and guide"; }},
      {"the description sent",
       [] {
         DescriptionBox* editor = Editor();
         if (!editor) return false;
         ClickOn(editor->buttons[kHtmlOk]);
         return true;
       },
       [&] {
         const int32_t brenna = BrennaIndex();
         MessengerAddressGump* book = Book();
         if (!book || Editor() || messenger.Count(edited) != 1 || brenna < 0) return false;
         for (HTMLBox4* row : static_cast<MessengerContactBox*>(book->contactBox)->rows)
           if (row->row == brenna)
             return MessengerContactBox::RowText(*MessengerContacts.At(brenna)) == u"Brenna (companion and guide)";
         return false;
       }},
      {"the book closed",
       [] {
         if (!Book()) return false;
         ClickOn(Book()->buttons[kHtmlClose]);
         return true;
       },
       [] { return !Book(); }},
      {"the web window",
       [] {
         PressWebChord();
         return true;
       },
       [&] {
         if (!WebShows(u"Messenger help")) return false;
         webPlace = TheMessengerWebWindow()->ScreenRectangle();
         backPlace = TheMessengerWebWindow()->buttons[kHtmlBack]->ScreenRectangle();
         closePlace = TheMessengerWebWindow()->buttons[kHtmlClose]->ScreenRectangle();
         barBottom = MenubarBottom();
         screenHeight = CGumpManager::ScreenHeight();
         return true;
       }},
      {"the first link",
       [] { return ClickLink(shard::kDemoWebMailPage); }, [] { return WebShows(u"Writing mail"); }},
      {"the second link",
       [] { return ClickLink(shard::kDemoWebCardsPage); }, [] { return WebShows(u"Greeting cards"); }},
      {"back", [] { return PressWebButton(kHtmlBack); }, [] { return WebShows(u"Writing mail"); }},
      {"back again", [] { return PressWebButton(kHtmlBack); }, [] { return WebShows(u"Greeting cards"); }},
      {"the web window closed", [] { return PressWebButton(kHtmlClose); },
       [&] { return !TheMessengerWebWindow() && messenger.Count(u"ECHO: leaving") == 1; }},
  };
  StepRunner run(steps, "mail-address-web-road-");

  bool done = false;
  test::DriveFrames([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    MouseManager::Update();
    // The window as first seen, before the stand-in could answer its "/g".
    if (firstWebTitle.empty() && TheMessengerWebWindow()) firstWebTitle = TheMessengerWebWindow()->title;
    messenger.Serve(0);
    if (!done && run.Tick(player.Frame(), player)) {
      done = true;
      InjectClose();
    }
    if (player.frames() > kGiveUpFrames) InjectClose();
  });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  test::DriveFrames(nullptr);
  ASSERT_EQ(run.reached().size(), run.size()) << "stopped before: " << run.NameAt(run.reached().size());

  EXPECT_EQ(messenger.Count(edited), 1u);
  EXPECT_EQ(firstWebTitle, u"LOADING");
  // The window fills the screen below the menu bar: its close button clear
  // of the bar, its Back button whole above the screen's edge.
  EXPECT_GT(barBottom, 0);
  EXPECT_EQ(webPlace.top, barBottom);
  EXPECT_EQ(webPlace.bottom, screenHeight);
  EXPECT_GE(closePlace.top, barBottom);
  EXPECT_LE(backPlace.bottom, screenHeight) << "Back is whole on the screen";
  // The default page, the two links, then Back's two pages: the first
  // link's and the second's.
  const std::vector<std::u16string> asked(messenger.pagesAsked().begin(), messenger.pagesAsked().end());
  EXPECT_EQ(asked, (std::vector<std::u16string>{shard::kDemoWebPage, shard::kDemoWebMailPage,
                                                shard::kDemoWebCardsPage, shard::kDemoWebMailPage,
                                                shard::kDemoWebCardsPage}));
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
}

// With the mail server unreachable from the start, the address book the
// message list opens is empty and says, in red, that the messenger is not
// available; writing to a contact stays disabled.
using MailUnreachableRoad = MessengerRoadFixture;

TEST_F(MailUnreachableRoad, TheBookOfAnUnreachableServerSaysTheMessengerIsNotAvailable) {
  messenger.GoAway();
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "mail-unreachable-road-");
  int64_t red = -1;
  bool writeDisabled = false;
  const std::vector<Step> steps = {
      {"the mail",
       [] {
         PressKey(plat::kKeyF1 + 2);
         return true;
       },
       [] { return TheMessengerList() != nullptr; }},
      {"the address book",
       [] {
         MessengerListGump* list = TheMessengerList();
         if (!list || !list->buttons[kHtmlAddresses]) return false;
         ClickOn(list->buttons[kHtmlAddresses]);
         return true;
       },
       [] { return Book() != nullptr; }},
      {"the book read",
       [&] {
         MessengerAddressGump* book = Book();
         if (!book) return false;
         red = InnerPixels(static_cast<MessengerContactBox*>(book->contactBox), MessengerContactBox::kUnavailableColour);
         writeDisabled = book->buttons[kHtmlSend] && book->buttons[kHtmlSend]->disabledFlag;
         return true;
       },
       [] { return true; }},
  };
  StepRunner run(steps, "mail-unreachable-road-");
  PlaySteps(player, run, kGiveUpFrames, [&] { messenger.Serve(0); });
  ASSERT_TRUE(RunProgram(run));
  EXPECT_EQ(messenger.connections(), 0u);
  EXPECT_EQ(MessengerContacts.Count(), 0);
  EXPECT_GT(red, 0) << "the book says why it is empty";
  EXPECT_TRUE(writeDisabled);
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
}

}  // namespace
