// The address book, the recipient picker and the web window on the headless
// desk: what the book sends for a description, a card and a marked
// contact, what the picker tells its owner, a new contact list clearing
// the selections, and the web window's pages, history and Back, its opener
// and the key that opens it in the world.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "comm/CommServices.h"
#include "comm/ContactList.h"
#include "comm/HTMLGump.h"
#include "comm/MailStore.h"
#include "comm/MailWindows.h"
#include "comm/MessengerAddressGump.h"
#include "comm/MessengerBoxes.h"
#include "comm/MessengerConnection.h"
#include "comm/MessengerContactBox.h"
#include "comm/MessengerProtocol.h"
#include "comm/MessengerState.h"
#include "comm/MessengerWebGump.h"
#include "gumps/ButtonGump.h"
#include "gumps/DesktopFile.h"
#include "gumps/GumpManager.h"
#include "gumps/HTMLBox.h"
#include "options/OptionServices.h"
#include "platform/platform.h"
#include "MessengerDesk.h"
#include "support/InGameAnswer.h"
#include "support/ScopedSlot.h"
#include "app/MemoryManager.h"

namespace {

using messengertest::Dispatch;

// A compose window stand-in: keeps what its picker reports.
class OwnerWindow : public HTMLGump {
 public:
  // Adding itself to the manager makes it a live top-level window. Tests that are done with it
  // delete it themselves.
  OwnerWindow() {
    SetSize(450, 300, 0);
    CGumpManager::AddGump(this, nullptr);
  }
  // Keeps the code and the index in order of arrival and drops the text. Returning true tells the
  // caller the result was handled.
  bool OnDialogResult(int32_t code, const std::u16string&, int32_t index) override {
    results.push_back({code, index});
    return true;
  }
  std::vector<std::pair<int32_t, int32_t>> results;
};

// Book and picker rows hold indexes into the shared contact store, so each test starts from an
// empty store and fills it itself.
class MessengerAddresses : public messengertest::MessengerDesk {
 protected:
  void SetUp() override {
    MessengerDesk::SetUp();
    MessengerFreeContacts();
    MessengerAccountNumber = 42;
    MessengerMailHost = u"mail.host";
  }
  void TearDown() override {
    // The desk ends before the contacts are freed, so the store its windows index is still filled
    // until then.
    desk.End();
    MessengerFreeContacts();
    MessengerAccountNumber = -1;
    MessengerMailHost.clear();
    MessengerDesk::TearDown();
  }
  // A click on the row of a store index in a window's contact box.
  void Select(HTMLGump* window, int32_t index) {
    desk.Frame();
    // The cast is unchecked, so the window must be a book or a picker, whose contactBox is a
    // MessengerContactBox. The match is on the store index a row carries, not on its place on
    // screen.
    for (HTMLBox4* row : static_cast<MessengerContactBox*>(window->contactBox)->rows)
      if (row->row == index) {
        ASSERT_TRUE(desk.ClickOn(row));
        return;
      }
    // Reached when no row carries the index, so a test cannot go on as if the click had taken
    // place.
    FAIL() << "no row " << index;
  }
  // The kind is the index into the window's buttons, and a null entry means the window has no such
  // button. A failed ASSERT leaves this helper, not the calling test.
  void Press(HTMLGump* window, int32_t kind) {
    CButtonGump* b = window->buttons[size_t(kind)];
    ASSERT_NE(b, nullptr) << kind;
    desk.Frame();
    ASSERT_TRUE(desk.ClickOn(b)) << kind;
  }
  // The one box the window holds as a child, or null.
  template <typename Box>
  static Box* ChildBox(HTMLGump* window) {
    // The first child of the type or of a type derived from it is returned, so
    // ChildBox<MessengerBox> also finds an editor.
    for (CGump* c = window->firstChild; c; c = c->next)
      if (auto* box = dynamic_cast<Box*>(c)) return box;
    return nullptr;
  }
  std::vector<std::u16string> RowTexts(HTMLGump* window) {
    std::vector<std::u16string> out;
    // The text is made from the store entry each row points to, so this checks the rows' indexes
    // and order, not the drawn pixels.
    for (HTMLBox4* row : static_cast<MessengerContactBox*>(window->contactBox)->rows)
      out.push_back(MessengerContactBox::RowText(*MessengerContacts.At(row->row)));
    return out;
  }
};

// Follows one edit from the selected row through the editor to the line sent, the stored comment
// and the row shown afterwards.
TEST_F(MessengerAddresses, EditingAnnsDescriptionSendsHerWithTheOwnAddressAndTheBookShowsIt) {
  MessengerParseContacts(u"<a1> \"Ann\" (old)\n<b2> \"Bob\" ()\n");
  // The size asked for is 100 by 100, but the book opens at 400 by 400, so a saved size that is
  // too small does not shrink it.
  HTMLGump* book = OpenMessengerAddressBook(nullptr, 10, 20, 100, 100);
  ASSERT_EQ(book, MessengerAddressWindow);
  EXPECT_EQ(book->title, u"Addresses");
  EXPECT_EQ(book->width, 400);
  EXPECT_EQ(book->height, 400);
  EXPECT_EQ(book->buttons[kHtmlMinimise], nullptr);
  EXPECT_EQ(book->placements[kHtmlSend], 1);
  EXPECT_EQ(book->placements[kHtmlDeleteCard], 2);
  EXPECT_EQ(book->placements[kHtmlEdit], 5);
  // Bob's empty comment leaves no parentheses behind his name.
  EXPECT_EQ(RowTexts(book), (std::vector<std::u16string>{u"Ann (old)", u"Bob"}));

  Select(book, 0);
  Press(book, kHtmlEdit);
  auto* editor = ChildBox<DescriptionBox>(book);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->prompt, u"Ann");
  EXPECT_EQ(editor->Text(), u"old");
  // The editor is centred in the book: 250 wide at x 75 and 150 high at y 125 leave equal margins
  // inside 400 by 400.
  EXPECT_EQ(editor->x, 400 / 2 - 125);
  EXPECT_EQ(editor->y, 400 / 2 - 75);
  EXPECT_EQ(editor->width, 250);
  EXPECT_EQ(editor->height, 150);
  // The player types the new description over the old one.
  const ScreenRect field = editor->bodyBox->ScreenRectangle();
  desk.Frame();
  // A click in the middle of the field gives it the keyboard focus, which the typing below depends
  // on.
  desk.Click((field.left + field.right) / 2, (field.top + field.bottom) / 2);
  ASSERT_EQ(CGumpManager::focus, editor->bodyBox);
  desk.Key(plat::kKeyEnd);
  // Three backspaces from the end remove the three letters of "old", so the field is empty before
  // "new" is typed.
  for (int i = 0; i < 3; ++i) desk.Key(plat::kKeyBackspace);
  desk.Type(u"new");
  EXPECT_EQ(editor->Text(), u"new");
  Press(editor, kHtmlOk);

  // Command 3 carries the own address first and then the contact with its new comment, not the old
  // one.
  EXPECT_EQ(comm.Take(), std::vector<std::string>{"3 <42@mail.host> <a1> \"Ann\" (new)"});
  EXPECT_EQ(MessengerContacts.At(0)->comment, u"new");
  EXPECT_EQ(RowTexts(book), (std::vector<std::u16string>{u"Ann (new)", u"Bob"}));
}

// A marked contact may be written to but not edited or deleted, and that rule has to hold in the
// buttons, in the commands and in the dialog results alike.
TEST_F(MessengerAddresses, ACardIsDeletedAfterItsQuestionAndAMarkedContactIsOnlyWrittenTo) {
  MessengerParseContacts(u"<7@h> \"Brenna\" (my friend)\n<1@h> \"Help\" (\u0003)\n");
  HTMLGump* book = OpenMessengerAddressBook(nullptr, 0, 0, 400, 400);
  // Help arrived second but is marked, so it sorts to index 0; the index 0 used below means Help.
  ASSERT_EQ(MessengerContacts.At(0)->name, u"Help");

  // Nothing selected: no button but close and grip acts.
  book->UpdateButtons();
  for (int32_t kind : {kHtmlSend, kHtmlDeleteCard, kHtmlEdit}) EXPECT_EQ(book->buttons[kind]->disabledFlag, 1) << kind;

  Select(book, 0);
  book->UpdateButtons();
  EXPECT_EQ(book->buttons[kHtmlSend]->disabledFlag, 0);
  EXPECT_EQ(book->buttons[kHtmlDeleteCard]->disabledFlag, 1);
  EXPECT_EQ(book->buttons[kHtmlEdit]->disabledFlag, 1);
  // Even asked for without its buttons (or confirmed after the selection
  // moved to it), the marked contact keeps its card and its code.
  for (int32_t kind : {kHtmlDelete, kHtmlDeleteCard, kHtmlEdit}) book->OnCommand(kind);
  // The commands opened no question or editor for the marked contact.
  EXPECT_EQ(ChildBox<MessengerBox>(book), nullptr);
  // The results are handed in directly, as if a box had been confirmed, and must leave Help's card
  // alone.
  for (int32_t code : {kResultDelete, kResultDeleteCard, kResultDescription}) book->OnDialogResult(code, u"x", 0);
  EXPECT_EQ(MessengerContacts.Count(), 2);
  EXPECT_EQ(MessengerContacts.At(0)->comment, u"\u0003");
  EXPECT_TRUE(comm.Take().empty());
  // A compose window open: no second message.
  auto* compose = new OwnerWindow;
  // The book reads this shared pointer to decide whether a message can be started, so setting it
  // is enough to stand for an open compose window.
  MessengerComposeWindow = compose;
  book->UpdateButtons();
  EXPECT_EQ(book->buttons[kHtmlSend]->disabledFlag, 1);
  // Cleared before the delete, so the shared pointer never refers to a destroyed window.
  MessengerComposeWindow = nullptr;
  delete compose;

  // One row for each kind of deletion: the command given, the height of its question, the
  // question's text and the lines sent once it is confirmed.
  struct Case {
    int32_t kind;
    int32_t height;
    const char16_t* question;
    std::vector<std::string> sent;
  } cases[] = {
      {kHtmlDelete, 220,
       u"This will permanently delete the greeting card you received from Brenna (my friend). Are you sure you want "
       u"to do this?",
       {"4 <7@h> \"Brenna\" (my friend)"}},
      {kHtmlDeleteCard, 190,
       u"This will permanently delete the greeting card you gave Brenna (my friend). Are you sure you want to do "
       u"this?",
       {"5 <7@h> \"Brenna\" (my friend)", "9 "}},
  };
  for (const Case& c : cases) {
    // The contacts are loaded afresh while the book stays open, because the case before has
    // removed Brenna.
    MessengerFreeContacts();
    MessengerParseContacts(u"<7@h> \"Brenna\" (my friend)\n<1@h> \"Help\" (\u0003)\n");
    Select(book, 1);
    book->UpdateButtons();
    EXPECT_EQ(book->buttons[kHtmlDeleteCard]->disabledFlag, 0);
    EXPECT_EQ(book->buttons[kHtmlEdit]->disabledFlag, 0);
    // Delete card goes through its button, while the other deletion is given to the window as a
    // command.
    if (c.kind == kHtmlDeleteCard)
      Press(book, c.kind);
    else
      book->OnCommand(c.kind);
    auto* question = ChildBox<YesNoBox>(book);
    // The live reference turns null when the box is destroyed, which lets the test check the
    // closing without touching a dead pointer.
    const LiveRef<CGump> questionLive = question;
    ASSERT_NE(question, nullptr) << c.kind;
    // The prompt is cut at the window's text limit, so the expected question is cut the same way.
    EXPECT_EQ(question->prompt, std::u16string(c.question).substr(0, HTMLGump::kTextLimit));
    EXPECT_EQ(question->code, c.kind);
    EXPECT_EQ(question->x, 200 - 130);
    // The top edge is the same for both heights. The 190 high question is centred, 105 above and
    // below, while the 220 high one reaches 30 further down.
    EXPECT_EQ(question->y, 200 - 95);
    EXPECT_EQ(question->width, 260);
    EXPECT_EQ(question->height, c.height);
    // Nothing may go out until the player confirms.
    EXPECT_TRUE(comm.Take().empty());
    Press(question, kHtmlOk);
    EXPECT_EQ(questionLive.get(), nullptr);
    // Command 4 deletes the card received and command 5 the card given; the second is followed by
    // a command 9.
    EXPECT_EQ(comm.Take(), c.sent) << c.kind;
    // The contact leaves the store as soon as the command is sent, without a new list from the
    // server.
    ASSERT_EQ(MessengerContacts.Count(), 1);
    EXPECT_EQ(MessengerContacts.At(0)->name, u"Help");
    EXPECT_EQ(RowTexts(book), std::vector<std::u16string>{u"Help"});
  }
}

// The book's question and editor name a contact: their OK acts on it,
// whatever row is selected by then; a change the connection does not take
// changes nothing here and the player is told over the book.
TEST_F(MessengerAddresses, AQuestionActsOnTheContactItNamedAndARefusedChangeChangesNothing) {
  // The rows column holds for the connected run; without a connection the list must stay as it was
  // before.
  const struct {
    int32_t kind;
    std::u16string text;
    std::vector<std::string> sent;
    std::vector<std::u16string> rows;   // when sent
  } cases[] = {
      {kHtmlDelete, u"", {"4 <7@h> \"Brenna\" (my friend)"}, {u"Help", u"Corwin (the smith)"}},
      {kHtmlDeleteCard, u"", {"5 <7@h> \"Brenna\" (my friend)", "9 "}, {u"Help", u"Corwin (the smith)"}},
      {kHtmlEdit,
       u"my sister",
       {"3 <42@mail.host> <7@h> \"Brenna\" (my sister)"},
       {u"Help", u"Brenna (my sister)", u"Corwin (the smith)"}},
  };
  for (const auto& c : cases) {
    // Each kind runs first with the connection refusing and then with it accepting.
    for (bool connected : {false, true}) {
      MessengerFreeContacts();
      // The sorted order is Help at 0 because it is marked, Brenna at 1 and Corwin at 2. The box
      // opens for Brenna, and the selection then moves to Corwin.
      MessengerParseContacts(u"<7@h> \"Brenna\" (my friend)\n<1@h> \"Help\" (\u0003)\n<9@h> \"Corwin\" (the smith)\n");
      HTMLGump* book = OpenMessengerAddressBook(nullptr, 0, 0, 400, 400);
      Select(book, 1);
      book->OnCommand(c.kind);
      auto* box = ChildBox<MessengerBox>(book);
      ASSERT_NE(box, nullptr) << c.kind;
      // The two deletions open a question without a text field; the edit alone opens an editor to
      // fill.
      if (auto* editor = dynamic_cast<DescriptionBox*>(box)) editor->bodyBox->SetText(c.text.c_str(), 0);
      // Corwin chosen while the box stands.
      Select(book, 2);
      // Drops lines recorded up to this point, so the next Take shows what the OK sent.
      comm.Take();
      // The connection is down just while OK is pressed; the box was opened and the selection
      // moved with it up.
      comm.connected = connected;
      Press(box, kHtmlOk);
      comm.connected = true;
      const std::vector<std::u16string> before = {u"Help", u"Brenna (my friend)", u"Corwin (the smith)"};
      // The sent line names Brenna although Corwin is the row selected by now.
      EXPECT_EQ(comm.Take(), connected ? c.sent : std::vector<std::string>{}) << c.kind << connected;
      EXPECT_EQ(RowTexts(book), connected ? c.rows : before) << c.kind << connected;
      // The notice hangs under the book as a child window and appears in the refused case alone.
      OkBox* notice = ChildBox<OkBox>(book);
      EXPECT_EQ(notice != nullptr, !connected) << c.kind;
      if (notice) {
        EXPECT_EQ(notice->prompt, u"The message could not be sent.");
      }
      // Closing the book takes its state along, so the next pass begins with a new book and no
      // selection.
      CloseMessengerWindow(book);
    }
  }
}

// A shorter contact list after the box was scrolled to its end: the box
// holds its position to the new range and shows the contacts it has.
TEST_F(MessengerAddresses, AShorterContactListAfterAScrollShowsItsContacts) {
  // The book and the picker are both put through it, since each has a contact box of its own.
  for (bool picker : {false, true}) {
    std::u16string many = u"/b: ";
    // Sixty contacts overfill the box. The letters repeat after 26, so names and addresses recur,
    // and the list still has to be long enough to scroll.
    for (int i = 0; i < 60; ++i) many += u"<" + std::u16string(1, char16_t(u'a' + i % 26)) + u"@h> \"N" +
                                           std::u16string(1, char16_t(u'A' + i % 26)) + u"\" ()\r\n";
    messengertest::Dispatch(many + u".\r\n");
    auto* owner = new OwnerWindow;
    HTMLGump* window = picker ? OpenMessengerRecipientPicker(owner, 0, 0, 400, 400)
                              : OpenMessengerAddressBook(nullptr, 0, 0, 400, 400);
    auto* box = static_cast<MessengerContactBox*>(window->contactBox);
    // A thumb at 1000 of 1000 is the very end of the range.
    box->OnScrollThumb(1000, 1000, nullptr);
    // Makes sure the old position lies far outside the range of the short list; without that the
    // check below would prove nothing.
    ASSERT_GT(box->scrollPosition, 500) << picker;
    messengertest::Dispatch(u"/b: <x@h> \"Ann\" ()\r\n<y@h> \"Bob\" ()\r\n<z@h> \"Cid\" ()\r\n.\r\n");
    EXPECT_EQ(box->scrollRange, 1);
    // Three contacts fit without scrolling, so the position has to fall back to 0. Left at its old
    // value, the box would show empty space below the rows.
    EXPECT_EQ(box->scrollPosition, 0) << picker;
    EXPECT_EQ(RowTexts(window), (std::vector<std::u16string>{u"Ann", u"Bob", u"Cid"})) << picker;
    CloseMessengerWindow(window);
    delete owner;
  }
}

// An empty book or picker says why it is empty, in the message list's
// colours: the messenger not available in red without the connection, no
// contacts with it; a book with contacts shows only its rows.
TEST_F(MessengerAddresses, AnEmptyContactBoxSaysWhy) {
  // Counts the pixels of one colour inside the box's inner area. The notice is painted, not held
  // in a row, so its colour is how the test tells which notice is there.
  auto inner = [](MessengerContactBox* box, uint16_t colour) {
    const Image16* image = box->FrameBitmap(0);
    int n = 0;
    for (int32_t y = box->inner.top; y < box->inner.bottom; ++y)
      for (int32_t x = box->inner.left; x < box->inner.right; ++x) n += image->at(x, y) == colour ? 1 : 0;
    return n;
  };
  constexpr uint16_t kRed = MessengerContactBox::kUnavailableColour, kEmpty = MessengerContactBox::kEmptyColour;
  // A shown colour of 0 means that no notice is expected and just the absent colour is checked.
  struct Case {
    bool connected, contacts, picker;
    uint16_t shown, absent;
  } cases[] = {
      {false, false, false, kRed, kEmpty}, {false, false, true, kRed, kEmpty},
      {true, false, false, kEmpty, kRed},  {true, false, true, kEmpty, kRed},
      {false, true, false, 0, kRed},       {true, true, false, 0, kEmpty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.connected << c.contacts << c.picker);
    MessengerFreeContacts();
    if (c.contacts) MessengerParseContacts(u"<a1> \"Ann\" ()\n");
    // Set before the window is opened, so the notice is judged on the state at opening.
    comm.connected = c.connected;
    auto* owner = new OwnerWindow;
    HTMLGump* window = c.picker ? OpenMessengerRecipientPicker(owner, 0, 0, 400, 400)
                                : OpenMessengerAddressBook(nullptr, 0, 0, 400, 400);
    auto* box = static_cast<MessengerContactBox*>(window->contactBox);
    if (c.shown) {
      EXPECT_GT(inner(box, c.shown), 0);
    }
    EXPECT_EQ(inner(box, c.absent), 0);
    // The notice must not count as a row: an empty store gives none, with or without a connection.
    EXPECT_EQ(box->rows.size(), c.contacts ? 1u : 0u);
    CloseMessengerWindow(window);
    delete owner;
  }
  comm.connected = true;
}

TEST_F(MessengerAddresses, ThePickerReportsTheSelectedContactToALiveOwnerAndClosesEitherWay) {
  MessengerParseContacts(u"<a1> \"Ann\" ()\n<b2> \"Bob\" ()\n");
  auto* owner = new OwnerWindow;
  // Covers OK with no selection, OK and Cancel with one, and OK with no owner to tell. The picker
  // has to close in each of them.
  struct Case {
    int32_t select;  // -1: none
    int32_t pressed;
    bool ownerAlive;
    std::vector<std::pair<int32_t, int32_t>> reported;
  } cases[] = {
      {-1, kHtmlOk, true, {}},
      {1, kHtmlOk, true, {{kResultRecipient, 1}}},
      {1, kHtmlCancel, true, {}},
      {1, kHtmlOk, false, {}},
  };
  for (const Case& c : cases) {
    owner->results.clear();
    // The picker is asked for at 200 by 100 and raised to 400 by 200.
    HTMLGump* picker = OpenMessengerRecipientPicker(c.ownerAlive ? owner : nullptr, 20, 20, 200, 100);
    ASSERT_EQ(picker, MessengerRecipientWindow);
    // Taken before the press, because the picker is destroyed by its own button and the plain
    // pointer is useless afterwards.
    const LiveRef<CGump> pickerLive = picker;
    EXPECT_EQ(picker->title, u"Addresses");
    EXPECT_EQ(picker->width, 400);
    EXPECT_EQ(picker->height, 200);
    EXPECT_EQ(picker->placements[kHtmlOk], 1);
    EXPECT_EQ(picker->placements[kHtmlCancel], 5);
    if (c.select >= 0) Select(picker, c.select);
    Press(picker, c.pressed);
    EXPECT_EQ(pickerLive.get(), nullptr);
    EXPECT_EQ(MessengerRecipientWindow, nullptr);
    // A report is made when three things meet: a selection, OK and an owner. Cancel stays silent
    // even with Bob selected.
    EXPECT_EQ(owner->results, c.reported) << c.select << " " << c.pressed;
  }
  // One picker at a time.
  const LiveRef<HTMLGump> first = OpenMessengerRecipientPicker(owner, 0, 0, 400, 200);
  ASSERT_NE(first.get(), nullptr);
  // Opening a second picker destroys the first, so a plain pointer to the earlier one must not be
  // used after this call.
  HTMLGump* second = OpenMessengerRecipientPicker(owner, 0, 0, 400, 200);
  EXPECT_EQ(first.get(), nullptr) << "the first picker closed";
  EXPECT_EQ(MessengerRecipientWindow, second);
}

// A selection is a store index, and a new list can put another contact at the same index, so it is
// dropped rather than carried over.
TEST_F(MessengerAddresses, ANewContactListClearsTheSelectionsItWouldMisname) {
  MessengerParseContacts(u"<a1> \"Ann\" ()\n<b2> \"Bob\" ()\n");
  HTMLGump* book = OpenMessengerAddressBook(nullptr, 0, 0, 400, 400);
  // Placed to the lower right of the book's origin, so that a row of each window can be clicked in
  // turn.
  HTMLGump* picker = OpenMessengerRecipientPicker(nullptr, 240, 280, 400, 200);
  Select(book, 1);
  Select(picker, 0);
  ASSERT_EQ(MessengerSelectedContact(book), 1);
  ASSERT_EQ(MessengerSelectedContact(picker), 0);
  // After sorting, Ann and Bob are back at indexes 0 and 1, yet the selections are cleared all the
  // same: a new list ends a selection even if the index would still fit.
  Dispatch(u"/b: <c3> \"Cid\" ()\n<a1> \"Ann\" ()\n<b2> \"Bob\" ()\n");
  EXPECT_EQ(MessengerSelectedContact(book), -1);
  EXPECT_EQ(MessengerSelectedContact(picker), -1);
  EXPECT_EQ(RowTexts(book), (std::vector<std::u16string>{u"Ann", u"Bob", u"Cid"}));
  // Delete card now has no contact to name.
  book->OnCommand(kHtmlDeleteCard);
  // With nothing selected the command opens no question, so there is none that could be confirmed
  // for the wrong contact.
  EXPECT_EQ(ChildBox<YesNoBox>(book), nullptr);
}

// The page history is shared and outlives the windows, so it is emptied on both sides of a test.
// The default page is fixed at help/index.html, which a new window asks for.
class MessengerWeb : public messengertest::MessengerDesk {
 protected:
  void SetUp() override {
    MessengerDesk::SetUp();
    MessengerFreeWebPages();
    MessengerSettings settings;
    settings.webPage = u"help/index.html";
    SetMessengerSettingsForTests(settings);
    // Connects the keyboard chord to the window opener; the chord test would open nothing without
    // it.
    MessengerWebServicesSlot::Set(&webKey);
    game.Install();
  }
  void TearDown() override {
    desk.End();
    MessengerFreeWebPages();
    SetMessengerSettingsForTests(MessengerSettings{});
    MessengerDesk::TearDown();
  }
  // Goes through the manager's opener, which creates the window or brings back the one already
  // there, so a second call may return the same pointer.
  MessengerWebGump* Open() {
    CGumpManager::OpenMessengerWeb();
    return TheMessengerWebWindow();
  }
  // A click on the first link of the page, as the player gives it.
  void FollowLink(MessengerWebGump* web) {
    // The frame runs first because the click uses the link's rectangles, which come from the
    // laid-out page.
    desk.Frame();
    HTMLDocument* doc = web->bodyBox->Document();
    ASSERT_NE(doc, nullptr);
    ASSERT_GT(doc->LinkCount(), 0);
    ASSERT_FALSE(doc->Link(0).rects.empty());
    // The rectangles are relative to the page box, so its screen origin is added. One unit further
    // in lands inside the link, not on its edge.
    const ScreenRect& r = doc->Link(0).rects[0];
    int32_t sx = 0, sy = 0;
    web->bodyBox->GumpToScreenCoords(&sx, &sy);
    desk.Click(sx + r.left + 1, sy + r.top + 1);
  }
  void Back(MessengerWebGump* web) {
    desk.Frame();
    ASSERT_TRUE(desk.ClickOn(web->buttons[kHtmlBack]));
  }
  test::InGameAnswer game;
  // The web window's key, as the start-up joins it.
  struct WebKey : MessengerWebServices {
    void OpenMessengerWeb() override { CGumpManager::OpenMessengerWeb(); }
  } webKey;
};

// The very first page is a special case: position 0 lets Back ask for the page again once, for
// instance when loading failed.
TEST_F(MessengerWeb, TheFirstOpenShowsTheLoadingPageAsksForTheDefaultPageAndMayGoBack) {
  MessengerWebGump* web = Open();
  ASSERT_NE(web, nullptr);
  EXPECT_EQ(web->x, 0);
  EXPECT_EQ(web->y, 0);
  EXPECT_EQ(web->width, 640);
  EXPECT_EQ(web->height, 480);
  EXPECT_EQ(web->title, u"LOADING");
  EXPECT_EQ(web->titleCentred, 1);
  EXPECT_EQ(web->placements[kHtmlBack], 5);
  // Command 1 asks the server for a page by its address.
  EXPECT_EQ(comm.Take(), std::vector<std::string>{"1 help/index.html"});
  const MessengerWebHistory& pages = MessengerWebPages();
  EXPECT_EQ(pages.count, 1);
  EXPECT_EQ(pages.position, 0);
  web->UpdateButtons();
  EXPECT_EQ(web->buttons[kHtmlBack]->disabledFlag, 0);

  // From the first page Back asks for it again and then has nowhere to go.
  Back(web);
  EXPECT_EQ(comm.Take(), std::vector<std::string>{"1 help/index.html"});
  web->UpdateButtons();
  // Back has used up the one step, so the button goes grey, and the command given without the
  // button sends nothing either.
  EXPECT_EQ(web->buttons[kHtmlBack]->disabledFlag, 1);
  web->OnCommand(kHtmlBack);
  EXPECT_TRUE(comm.Take().empty());
}

// The history is then help/index.html, A and B with the position at 1, the page before the last.
// Back reads A there, then B at 2, then A again, and adds no entry of its own.
TEST_F(MessengerWeb, AfterTwoLinksBackAsksForTheFirstThenAlternatesBetweenTheLastTwo) {
  MessengerWebGump* web = Open();
  comm.Take();
  Dispatch(u"/h: <TITLE>Help</TITLE><BODY><A HREF=\"A\" INT>first</A></BODY>");
  EXPECT_EQ(web->title, u"Help");
  FollowLink(web);
  Dispatch(u"/h: <TITLE>A</TITLE><BODY><A HREF=\"B\" INT>second</A></BODY>");
  FollowLink(web);
  // Following a link sends its address at once; the page itself arrives later through the "/h: "
  // reply.
  EXPECT_EQ(comm.Take(), (std::vector<std::string>{"1 A", "1 B"}));
  EXPECT_EQ(MessengerWebPages().count, 3);
  EXPECT_EQ(MessengerWebPages().position, 1);

  for (const char* expected : {"1 A", "1 B", "1 A"}) {
    Back(web);
    EXPECT_EQ(comm.Take(), std::vector<std::string>{expected});
  }
  // The history outlives the window: a new one does not start it again.
  delete web;
  // Discards the lines that Back and the closing window may have left, so they do not reach a
  // later check.
  comm.Take();
  Open();
  // Three entries as before: reopening adds no fourth one.
  EXPECT_EQ(MessengerWebPages().count, 3);
}

TEST_F(MessengerWeb, TheRingKeepsTheLast500AddressesAndBackReadsItsSlot) {
  MessengerWebHistory& pages = MessengerWebPages();
  pages.Add(u"first");
  // Position -1 means there is nothing to go back to. Adding a page puts the position one before
  // the newest, so the first leaves it at -1.
  EXPECT_EQ(pages.position, -1);
  EXPECT_EQ(pages.count, 1);
  // Adds 500 more pages for 501 in all. The last digit of the running number names the page, so
  // number 499 is p9 and number 500 is p0.
  for (int i = 1; i < 501; ++i) pages.Add(u"p" + std::u16string(1, char16_t(u'0' + i % 10)));
  // The count goes on past the 500 slots and is not wrapped; the slot is the position modulo 500.
  EXPECT_EQ(pages.count, 501);
  EXPECT_EQ(pages.addresses[0], u"p0");  // the 501st took the first slot
  std::u16string address;
  ASSERT_TRUE(pages.Back(&address));
  EXPECT_EQ(address, u"p9");  // slot 499
  EXPECT_EQ(pages.position, 500);
  ASSERT_TRUE(pages.Back(&address));
  EXPECT_EQ(address, u"p0");  // position 500 is slot 0
}

TEST_F(MessengerWeb, PagesAndFailuresReachOnlyAnOpenWindowAndTitlesAreCut) {
  // With no window open, a page or a failure is dropped and must not open one.
  Dispatch(u"/h: <TITLE>Nobody</TITLE>");
  Dispatch(u"/f: ");
  EXPECT_EQ(TheMessengerWebWindow(), nullptr);

  MessengerWebGump* web = Open();
  Dispatch(u"/f: ");
  EXPECT_EQ(web->title, u"KESTRA ONLINE");
  ASSERT_NE(web->bodyBox->Document(), nullptr);
  ASSERT_GT(web->bodyBox->Document()->RunCount(), 0);
  // The failure text replaces the body as a page of its own, which the test reads back from the
  // document's first run.
  EXPECT_EQ(web->bodyBox->Document()->Run(0).text, u"Cannot load the requested page.");

  const std::u16string longTitle(400, u'T');
  Dispatch(u"/h: <TITLE>" + longTitle + u"</TITLE><BODY>x</BODY>");
  // The title is cut to 255 characters and not refused.
  EXPECT_EQ(web->title, longTitle.substr(0, 255));
  // A window made smaller than the minimum is raised at the next page.
  web->Resize(100, 50);
  // The window was shrunk to 100 by 50 just before. The arriving page brings it back to 320 by
  // 160, the least it may have.
  Dispatch(u"/h: <BODY>y</BODY>");
  EXPECT_EQ(web->width, 320);
  EXPECT_EQ(web->height, 160);
}

TEST_F(MessengerWeb, TheOpenerRaisesTheOpenWindowOrUsesTheSavedPlaceAndClosingSaysLeavingInTheWorld) {
  // A reference into the shared desktop settings, so what is written here is what the opener
  // reads.
  DesktopPlace& saved = Desktop().messengerWeb;
  saved.x = 30;
  saved.y = 40;
  saved.width = 500;
  saved.height = 300;
  saved.minimised = true;
  MessengerWebGump* web = Open();
  EXPECT_EQ(web->width, 500);
  EXPECT_EQ(web->height, 300);
  // A non-zero altSize shows that the window opened minimised, as the saved place asked.
  EXPECT_NE(web->altSize, 0);
  comm.Take();

  // A newly added window becomes the head of the manager's list, which puts the web window behind
  // it.
  auto* other = new OwnerWindow;
  EXPECT_EQ(CGumpManager::head, other);
  // The same window comes back: restored to full size, at its saved position, at the head of the
  // list and with its page asked for again.
  EXPECT_EQ(Open(), web);
  EXPECT_EQ(web->altSize, 0);
  EXPECT_EQ(web->x, 30);
  EXPECT_EQ(web->y, 40);
  EXPECT_EQ(CGumpManager::head, web);
  EXPECT_EQ(comm.Take(), std::vector<std::string>{"1 help/index.html"});

  delete web;
  // Destroying the window clears the shared pointer, so the next Open creates a new one.
  EXPECT_EQ(MessengerWebWindow, nullptr);
  // Command 0 with "leaving" is sent when the window is destroyed in the world.
  EXPECT_EQ(comm.Take(), std::vector<std::string>{"0 leaving"});
  game.inGame = false;
  // Outside the world the opener still asks for its page, but closing sends no "leaving" line.
  delete Open();
  EXPECT_EQ(comm.Take(), std::vector<std::string>{"1 help/index.html"});
}

TEST_F(MessengerWeb, CtrlShiftMInTheWorldOpensTheWindowAndNothingElseTakesTheChord) {
  struct Macros : MacroServices {
    // Answers the same macro for whatever chord is looked up, so any key that reaches the macros
    // is counted as a run.
    int FindMacro(uint16_t, bool, bool, bool) override { return 0; }
    void RunMacro(int) override { ++runs; }
    int runs = 0;
  } macros;
  test::ScopedSlot<MacroServices> installed(&macros);
  const int& macrosRun = macros.runs;
  // Collects the characters that reach the speech line, to show that the chord leaves no stray
  // text there.
  struct Line : SpeechLineServices {
    void SpeechLineChar(char16_t c) override { spoken += c; }
    std::u16string spoken;
  } line;
  test::ScopedSlot<SpeechLineServices> speechLine(&line);
  const std::u16string& spoken = line.spoken;
  const uint16_t m = plat::kKeyA + ('M' - 'A');
  // One press gives a key-down and then a text event, and both go through the window procedure,
  // because the chord has to be swallowed in both.
  auto key = [](uint16_t k, uint8_t mods, bool repeat) {
    plat::Event e;
    e.type = plat::EventType::KeyDown;
    e.key = k;
    e.mods = mods;
    e.repeat = repeat;
    MainWndProc(e);
    plat::Event t;
    t.type = plat::EventType::Text;
    // Ctrl with a letter produces a control character: A gives 1, so M gives 13.
    t.unit = char16_t(k - plat::kKeyA + 1);
    t.mods = mods;
    MainWndProc(t);
  };
  const uint8_t chord = plat::kModCtrl | plat::kModShift;

  key(m, chord, false);
  ASSERT_NE(TheMessengerWebWindow(), nullptr);
  EXPECT_EQ(comm.Take(), std::vector<std::string>{"1 help/index.html"});
  // A held key repeats. The repeat is still taken from the macros and the speech line, but it does
  // not ask for the page again.
  key(m, chord, true);
  EXPECT_TRUE(comm.Take().empty());
  EXPECT_EQ(macrosRun, 0);
  EXPECT_TRUE(spoken.empty());

  // Other chords and the chord outside the world stay the macros'.
  delete TheMessengerWebWindow();
  key(m, plat::kModCtrl, false);
  // The modifiers must match exactly; Alt on top of Ctrl and Shift makes it a different chord.
  key(m, chord | plat::kModAlt, false);
  game.inGame = false;
  key(m, chord, false);
  // One run each for Ctrl+M, for the chord with Alt and for the chord outside the world.
  EXPECT_EQ(macrosRun, 3);
  EXPECT_EQ(TheMessengerWebWindow(), nullptr);
}

}  // namespace
