// The 8-bit text field driven through the window procedure: typed text, the
// editing and navigation keys, number mode, fit to box, passwords, filters,
// the double click and the player pick.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FieldTestSupport.h"
#include "app/App.h"
#include "app/EntryLinks.h"
#include "app/MainWindow.h"
#include "data/FontManager.h"
#include "net/NetServices.h"
#include "net/PacketDispatch.h"
#include "net/PacketManager.h"
#include "world/Mobile.h"
#include "support/SpeechOutStandIn.h"

namespace gumptest {
namespace {

using Field8 = CInputControlGump;

// Typing inserts at the caret, Backspace takes the character before it and Delete the one at it.
// From "hello" with the caret at 5, Backspace gives "hell" and 4, two Lefts give 2, X gives
// "heXll" and 3, and Delete then takes the l at index 3, leaving "heXl".
TEST_F(FieldTest, TypedTextIsEditedAtTheCaret) {
  Field8* field = Field();
  Focus(field);
  EXPECT_EQ(CGumpManager::focus, field);
  // Focusing the field costs the owner one ":pressed" notice. The typing that follows is counted
  // apart, one ":key" for each character, so "hello" gives five.
  EXPECT_EQ(owner->Count(":pressed"), 1);
  desk.Type(u"hello");
  EXPECT_STREQ(field->text, "hello");
  EXPECT_EQ(field->caret, 5);
  EXPECT_EQ(owner->Count(":key"), 5);
  desk.Key(plat::kKeyBackspace);
  EXPECT_STREQ(field->text, "hell");
  Navigate(plat::kKeyLeft, 2);
  desk.Type(u"X");
  EXPECT_STREQ(field->text, "heXll");
  EXPECT_EQ(field->caret, 3);
  Navigate(plat::kKeyDelete);
  EXPECT_STREQ(field->text, "heXl");
  Navigate(plat::kKeyHome);
  EXPECT_EQ(field->caret, 0);
  // Backspace at the start removes nothing but still redraws and notifies.
  const int before = owner->Count(":key");
  desk.Key(plat::kKeyBackspace);
  EXPECT_STREQ(field->text, "heXl");
  EXPECT_EQ(owner->Count(":key"), before + 1);
  Navigate(plat::kKeyEnd);
  EXPECT_EQ(field->caret, 4);
  // Up and Down leave the caret where it is in a one-line field, here at the end, 4.
  Navigate(plat::kKeyUp);
  Navigate(plat::kKeyDown);
  EXPECT_EQ(field->caret, 4);
}

// What matters is whether there is text, not where the caret stands: Backspace at the start of
// "heXl" notifies the owner, but with no text at all neither Backspace nor Delete does.
TEST_F(FieldTest, BackspaceOnAnEmptyFieldNotifiesNobody) {
  Field8* field = Field();
  Focus(field);
  desk.Key(plat::kKeyBackspace);
  Navigate(plat::kKeyDelete);
  EXPECT_STREQ(field->text, "");
  EXPECT_EQ(owner->Count(":key"), 0);
}

// These three keys do not edit. Each reaches the owner under its own notice, once per press, and
// none of them counts as a ":key", so an owner can tell a changed text from a request to move on.
TEST_F(FieldTest, TabEnterAndEscapeGoToTheOwner) {
  Field8* field = Field();
  Focus(field);
  desk.Key(plat::kKeyTab);
  desk.Key(plat::kKeyEnter);
  desk.Key(plat::kKeyEscape);
  EXPECT_EQ(owner->Count(":tab"), 1);
  EXPECT_EQ(owner->Count(":enter"), 1);
  EXPECT_EQ(owner->Count(":escape"), 1);
  EXPECT_EQ(owner->Count(":key"), 0);
}

TEST_F(FieldTest, AReadOnlyFieldIgnoresEveryKey) {
  Field8* field = Field();
  field->readOnly = 1;
  // The focus is set directly, so the field does hold the keyboard and its refusal comes from
  // readOnly alone. Even Tab, which an editable field passes to its owner, stops here.
  CGumpManager::SetFocus(field);
  desk.Type(u"abc");
  desk.Key(plat::kKeyTab);
  EXPECT_STREQ(field->text, "");
  EXPECT_EQ(owner->Count(":tab"), 0);
}

// firstVisible is the index of the first character drawn. Thirty characters do not fit a field 60
// wide, so the view has to follow the caret in both directions.
TEST_F(FieldTest, TypingPastTheWidthScrollsAndLeftScrollsBackByEight) {
  Field8* field = Field(60);
  Focus(field);
  desk.Type(u"abcdefghijklmnopqrstuvwxyz0123");
  ASSERT_EQ(field->TextLength(), 30);
  EXPECT_GT(field->firstVisible, 0);
  // The characters from the first visible one to the caret fit the view.
  const int32_t fv = field->firstVisible;
  // The text has the field's width less 12 to itself, 48 pixels here. The width is measured from
  // firstVisible up to the caret, as the characters before the view take no room.
  EXPECT_LE(FontManager::StringWidthN(1, field->caret - fv, field->text + fv), field->width - 12);
  // Left to just before the view steps it back by 8, never below 0.
  Navigate(plat::kKeyLeft, field->caret - fv + 1);
  EXPECT_EQ(field->caret, fv - 1);
  // With firstVisible 20 and the caret at 30, eleven Lefts put the caret on 19, one before the
  // view, and the view then starts at 12. Stepping by 8 rather than 1 means the next few Lefts
  // need no further scrolling. The max covers a view that began below 8.
  EXPECT_EQ(field->firstVisible, std::max(0, fv - 8));
  Navigate(plat::kKeyHome);
  EXPECT_EQ(field->firstVisible, 0);
  Navigate(plat::kKeyEnd);
  EXPECT_EQ(field->caret, 30);
  EXPECT_GT(field->firstVisible, 0);
}

TEST_F(FieldTest, NumberModeKeepsTheValueWithinItsMaximum) {
  // In number mode the last argument is the greatest value, 100, whereas in text mode it is the
  // greatest length. The field starts out as the single digit 0, which is why the caret already
  // stands at 1.
  Field8* field = Field(120, 20, CInputFieldGump::kModeNumber, 100);
  EXPECT_EQ(field->caret, 1);
  Focus(field);
  // The x is refused in the middle of the run and the digits on both sides still join up: 1, then
  // 10.
  desk.Type(u"1x0");
  EXPECT_EQ(field->number, 10);
  desk.Type(u"0");
  EXPECT_EQ(field->number, 100);
  EXPECT_EQ(field->caret, 3);
  const int notified = owner->Count(":key");
  // Another 0 would make 1000, over the maximum of 100. The value is not clamped: the digit is
  // refused, and the owner hears nothing of it.
  desk.Type(u"0");
  EXPECT_EQ(field->number, 100);
  EXPECT_EQ(owner->Count(":key"), notified);
  desk.Key(plat::kKeyBackspace);
  EXPECT_EQ(field->number, 10);
  EXPECT_EQ(field->caret, 2);
  // Each Backspace drops the last digit, 10 to 1 and then 1 to 0. The number never becomes an
  // empty text, so the caret ends after the 0, at 1, and not at 0.
  desk.Key(plat::kKeyBackspace);
  desk.Key(plat::kKeyBackspace);
  EXPECT_EQ(field->number, 0);
  EXPECT_EQ(field->caret, 1);
  // A digit over the 0 replaces it.
  desk.Type(u"7");
  EXPECT_EQ(field->number, 7);
  EXPECT_EQ(field->caret, 1);
}

// The point where the box is full depends on the font, so the test types until a character is
// refused and then checks the widths on either side of that point.
TEST_F(FieldTest, FitToBoxTakesOutTheOverflowingCharacterWithOneNotice) {
  Field8* field = Field(50);
  field->fitToBox = 1;
  Focus(field);
  std::string typed;
  int refusedAt = -1;
  for (int i = 0; i < 40 && refusedAt < 0; ++i) {
    const int notices = owner->Count(":key");
    desk.Type(u"m");
    // An unchanged length is the sign of a refusal. The character is put in and taken out again
    // within one key press, and the owner must get one notice for that, not two.
    if (field->TextLength() == int32_t(typed.size())) {
      refusedAt = i;
      EXPECT_EQ(owner->Count(":key"), notices + 1);
    } else {
      typed += "m";
    }
  }
  // This fails both when the very first m is refused and when none of the 40 is, as refusedAt then
  // stays -1.
  ASSERT_GT(refusedAt, 0);
  EXPECT_EQ(std::string(field->text), typed);
  EXPECT_EQ(field->firstVisible, 0);
  int32_t w = 0;
  // The measured text ends in an underscore, so room for the caret counts towards the fit. With a
  // width of 50 the limit is 44: the kept text with its underscore must be narrower than 44, and
  // with one more m it must reach 44 or more.
  FontManager::CalcInfo(1, (typed + "m_").c_str(), &w, nullptr, nullptr);
  EXPECT_GE(w, field->width - 6);
  FontManager::CalcInfo(1, (typed + "_").c_str(), &w, nullptr, nullptr);
  EXPECT_LT(w, field->width - 6);
}

TEST_F(FieldTest, APasswordShowsStarsAndPlacesTheCaretOnThem) {
  Field8* secret = Field();
  secret->password = 1;
  secret->SetText("abc");
  secret->Redraw();
  // A second field of the same size holds three real stars. Equal pixels show that the password is
  // drawn as one star for each character, in the same place and hue as ordinary text.
  auto* stars = CInputControlGump::CInputControlGumpPlain(10, 40, owner, 120, 20, 0, 100, 1, 902, 1, 0, 0);
  CGumpManager::AddGump(stars, owner);
  stars->SetText("***");
  stars->Redraw();
  EXPECT_EQ(secret->FrameBitmap(0)->pixels, stars->FrameBitmap(0)->pixels);
  // A press after the second star puts the caret there.
  const int32_t twoStars = FontManager::StringWidthN(1, 2, "***");
  // The 10 is the field's left edge, and the 2 puts the press just past the second star. The caret
  // has to be worked out from the widths of the stars, since the hidden letters a, b and c may
  // have other widths.
  desk.Click(10 + twoStars + 2, 15);
  EXPECT_EQ(secret->caret, FontManager::CharsInWidth(1, "***", twoStars + 1));
  EXPECT_EQ(secret->caret, 2);
}

// A refused character leaves the text alone and sends no notice, so the number of ":key" notices
// must equal the number of characters kept.
TEST_F(FieldTest, FiltersRefuseCharactersSilently) {
  struct Case {
    bool alphanumeric, names;
    std::u16string typed;
    const char* kept;
  };
  // The first filter drops the hyphen, space, underscore and exclamation mark; the second lets
  // hyphen, space and full stop through. With no filter, U+00E9 is kept as the single byte E9,
  // while U+0100 does not fit in 8 bits and is refused. The literal is split after \xe9 because b
  // is a hex digit and would otherwise be read as part of the escape.
  const Case cases[] = {
      {true, false, u"a-b 1_Z!", "ab1Z"},
      {false, true, u"Jo-e 7.x!@", "Jo-e 7.x"},
      {false, false, u"a\u00e9\u0100b", "a\xe9" "b"},
  };
  for (const Case& c : cases) {
    Field8* field = Field();
    field->alphanumericOnly = c.alphanumeric;
    field->nameCharsOnly = c.names;
    CGumpManager::SetFocus(field);
    // The notices of the case before are dropped, so that each case counts its own from zero.
    log.clear();
    desk.Type(c.typed);
    EXPECT_STREQ(field->text, c.kept);
    EXPECT_EQ(owner->Count(":key"), int(strlen(c.kept)));
    delete field;
  }
}

TEST_F(FieldTest, TheMaximumLengthIsKept) {
  // In text mode the last argument is the greatest number of characters: with 3, the d, e and f
  // are refused.
  Field8* field = Field(400, 20, CInputFieldGump::kModeText, 3);
  CGumpManager::SetFocus(field);
  desk.Type(u"abcdef");
  EXPECT_STREQ(field->text, "abc");
}

// Two limits apply, the field's maximum and the size of its buffer, and the smaller one decides.
// The maximum of 1000 leaves the buffer in charge: 300 characters are cut to kTextSize - 1, with
// the last byte kept for the terminator.
TEST_F(FieldTest, OwnerCopiesAreCutToTheBuffer) {
  Field8* field = Field(400, 20, CInputFieldGump::kModeText, 1000);
  const std::string remembered(300, 'n');
  field->SetText(remembered.c_str());
  EXPECT_EQ(field->TextLength(), int32_t(CInputControlGump::kTextSize) - 1);
  EXPECT_EQ(field->text[CInputControlGump::kTextSize - 1], '\0');
  // A maximum above the buffer still stops typing at the buffer's end.
  CGumpManager::SetFocus(field);
  desk.Type(u"zz");
  EXPECT_EQ(field->TextLength(), int32_t(CInputControlGump::kTextSize) - 1);
  // A null text is taken as an empty one, and the caret goes back to 0 with it.
  field->SetText(nullptr);
  EXPECT_STREQ(field->text, "");
  EXPECT_EQ(field->caret, 0);
}

TEST_F(FieldTest, ADoubleClickActsOnTheSecondRelease) {
  Field8* field = Field();
  // The pair of clicks gives one ":clicked" and leaves the click counter idle, ready to begin a
  // new pair.
  desk.DoubleClick(15, 15);
  EXPECT_EQ(owner->Count(":clicked"), 1);
  EXPECT_EQ(field->click.state, ClickCount::kIdle);
  // Two clicks further apart than the platform's double-click time are two
  // single clicks.
  plat::SetDoubleClickTime(100);
  // The long wait sets the next click apart from the double click above. The two clicks then come
  // 150 ms apart against a limit of 100, so the count stays at the 1 from before.
  desk.Advance(500);
  desk.MoveTo(15, 15);
  desk.Click(15, 15);
  desk.Advance(150);
  desk.MoveTo(15, 15);
  desk.Click(15, 15);
  EXPECT_EQ(owner->Count(":clicked"), 1);
}

// The field keeps two separate things: held, which says the button is down, and click.state, which
// follows a possible double click. Once the time has run out the state is idle, but held stays 1
// and ends with the release, which also gives up the mouse capture. The later click is therefore
// the first of a new pair and reports nothing.
TEST_F(FieldTest, AFirstPressHeldPastTheDoubleClickTimeIsNoClick) {
  Field8* field = Field();
  desk.Press(15, 15);
  desk.Advance(400);
  desk.MoveTo(15, 15);
  EXPECT_EQ(field->held, 1);
  EXPECT_EQ(field->click.state, ClickCount::kIdle);
  desk.Release(15, 15);
  EXPECT_EQ(field->held, 0);
  EXPECT_EQ(MouseManager::GetCapture(), nullptr);
  desk.Click(15, 15);
  EXPECT_EQ(owner->Count(":clicked"), 0);
}

TEST_F(FieldTest, PickerFieldsAskTheOwnerAndMoveOnlyWithEnd) {
  auto* picker = CInputControlGump::CInputControlGumpPlain(10, 10, owner, 120, 20, CInputFieldGump::kModePicker,
                                                           100, 1, 902, 0, 0, 0);
  CGumpManager::AddGump(picker, owner);
  // A single click on a picker is enough: it sends the owner ":target", the moment at which a list
  // can be opened for the field.
  desk.Click(15, 15);
  EXPECT_EQ(owner->Count(":target"), 1);
  picker->SetText("choice");
  CGumpManager::SetFocus(picker);
  Navigate(plat::kKeyHome);
  Navigate(plat::kKeyRight);
  // SetText leaves the caret at 0, so Right would show as 1 if it worked. After End has moved it
  // to 6, Left and Home are tried from there, where they too would show.
  EXPECT_EQ(picker->caret, 0);
  Navigate(plat::kKeyEnd);
  EXPECT_EQ(picker->caret, 6);
  Navigate(plat::kKeyLeft);
  Navigate(plat::kKeyHome);
  EXPECT_EQ(picker->caret, 6);
}

// A pick runs in three steps: the double click starts targeting and remembers the field, the
// callback stores the chosen serial and asks the server for the name, and the answer fills in the
// text and forgets the field.
TEST_F(FieldTest, APlayerPickFillsTheFieldAndAsksForTheName) {
  CapturingNet net;
  NetServicesSlot::Set(&net);
  std::vector<std::string> messages;
  test::SpeechOutStandIn speech([&](const char* text, int, int) { messages.push_back(text); });
  speech.Install();
  Field8* field = Field();
  field->clickToFocus = 0;
  field->playerPick = 1;
  desk.DoubleClick(15, 15);
  ASSERT_EQ(messages, std::vector<std::string>{"Select a player."});
  EXPECT_TRUE(g_App.targeting);
  EXPECT_EQ(g_App.targetKind, 2);
  // The callback is given the chosen object and no field. The field that waits for it is kept
  // apart and read through PickOwner, so one pick can be under way at a time.
  ASSERT_EQ(g_App.targetCallback, &CInputControlGump::PlayerPickCallback);
  EXPECT_EQ(owner->Count(":clicked"), 1);
  // Not a mobile: the text stays, the targeting ends.
  g_App.targetCallback(nullptr);
  EXPECT_EQ(messages.back(), "Not a mobile.");
  EXPECT_FALSE(g_App.targeting);
  EXPECT_STREQ(field->text, "");
  // Again, with a mobile.
  desk.Advance(1000);
  desk.MoveTo(15, 15);
  desk.DoubleClick(15, 15);
  auto* mobile = new CMobile(0x01020304, 400, 0);
  g_App.targetCallback(mobile);
  // Until the server answers, the field shows a placeholder, while number already holds the
  // mobile's serial. The owner is notified at this point.
  EXPECT_STREQ(field->text, "(mobile)");
  EXPECT_EQ(field->number, 0x01020304);
  EXPECT_EQ(owner->Count(":key"), 1);
  ASSERT_EQ(net.sent.size(), 1u);
  // The request is 7 bytes: the id 98, the length 0007 and the serial 01020304, both with the high
  // byte first.
  EXPECT_EQ(net.sent[0], (ClientPacket{0x98, 0x00, 0x07, 0x01, 0x02, 0x03, 0x04}));
  EXPECT_FALSE(g_App.targeting);
  // The server's answer names the player, at most 29 characters.
  CInputControlGump::ReceivePickedName("A very long name of somebody important");
  EXPECT_EQ(std::string(field->text), std::string("A very long name of somebody important").substr(0, 29));
  // The first answer ends the wait. The second finds no field, so the text keeps its 29 characters
  // rather than becoming "nobody waits".
  EXPECT_EQ(CInputControlGump::PickOwner(), nullptr);
  CInputControlGump::ReceivePickedName("nobody waits");
  EXPECT_EQ(field->TextLength(), 29);
  delete mobile;
  // The slot points at net, which is local to this test, so it is emptied before net goes out of
  // scope.
  NetServicesSlot::Set(nullptr);
}

// The pick owner is a plain pointer to a field that can be closed while the player is still
// choosing. Deleting the field must clear it, and a callback that comes later then finds nobody to
// fill but still ends the targeting.
TEST_F(FieldTest, AClosedPickOwnerIsForgotten) {
  Field8* field = Field();
  field->playerPick = 1;
  field->clickToFocus = 0;
  desk.DoubleClick(15, 15);
  EXPECT_EQ(CInputControlGump::PickOwner(), field);
  delete field;
  EXPECT_EQ(CInputControlGump::PickOwner(), nullptr);
  CInputControlGump::PlayerPickCallback(nullptr);
  EXPECT_FALSE(g_App.targeting);
}

TEST_F(FieldTest, TheCaretShowsOnlyWhileFocused) {
  Field8* field = Field();
  field->SetText("ab");
  field->Redraw();
  // The pixels are copied, since the later redraws change the field's picture.
  const std::vector<uint16_t> idle = field->FrameBitmap(0)->pixels;
  CGumpManager::SetFocus(field);
  field->Redraw();
  EXPECT_NE(field->FrameBitmap(0)->pixels, idle);
  // No Redraw follows here: releasing the focus must by itself redraw the field without its caret.
  CGumpManager::ReleaseFocus();
  EXPECT_EQ(field->FrameBitmap(0)->pixels, idle);
}

TEST_F(FieldTest, TheLoginFieldDrawsItsFrameHuesAndIcon) {
  auto* sub = new CInputControlSub(10, 10, owner, 3000, 0, 0, 30, 1, 902, 1, 0, 200);
  CGumpManager::AddGump(sub, owner);
  // The width comes from the last constructor argument, 200.
  EXPECT_EQ(sub->width, 200);
  sub->SetText("name");
  sub->Redraw();
  const std::vector<uint16_t> plain = sub->FrameBitmap(0)->pixels;
  sub->hoverHue = 33;
  // Crossing the field's edge must redraw it, as the test calls no Redraw after either move. The
  // hue set above shows only while the pointer is inside, and leaving brings back exactly the
  // first picture.
  desk.MoveTo(20, 15);
  EXPECT_EQ(sub->hovered, 1);
  EXPECT_NE(sub->FrameBitmap(0)->pixels, plain);
  desk.MoveTo(300, 250);
  EXPECT_EQ(sub->hovered, 0);
  EXPECT_EQ(sub->FrameBitmap(0)->pixels, plain);
  sub->iconArt = 5031;
  sub->Redraw();
  EXPECT_NE(sub->FrameBitmap(0)->pixels, plain);
}

}  // namespace
}  // namespace gumptest

namespace gumptest {
namespace {

// The first two fields have the same art, size and text and differ in readOnly, so a difference
// between their pictures comes from what is drawn for an editable field.
TEST_F(FieldTest, ACentredEditableFieldShowsItsArrowAndCentresShortText) {
  auto* editable = new CInputControlGump(10, 10, owner, 2620, 2620, 0, 30, 1, 902, 1, 1, 0);
  auto* readOnly = new CInputControlGump(10, 40, owner, 2620, 2620, 0, 30, 1, 902, 1, 1, 0);
  CGumpManager::AddGump(editable, owner);
  CGumpManager::AddGump(readOnly, owner);
  readOnly->readOnly = 1;
  for (CInputControlGump* f : {editable, readOnly}) {
    f->SetText("ab");
    f->Redraw();
  }
  EXPECT_NE(editable->FrameBitmap(0)->pixels, readOnly->FrameBitmap(0)->pixels);
  // The centred text stands (width - text width) / 2 from the left: no text
  // pixel left of it.
  int32_t w = 0;
  FontManager::CalcInfo(1, "ab", &w, nullptr, nullptr);
  // This field has no art behind it and, being read-only, no arrow, so every pixel that is not 0
  // belongs to the text.
  auto* bare = CInputControlGump::CInputControlGumpPlain(10, 70, owner, 100, 20, 0, 30, 1, 902, 1, 1, 0);
  CGumpManager::AddGump(bare, owner);
  bare->readOnly = 1;
  bare->SetText("ab");
  bare->Redraw();
  const Image16& b = *bare->FrameBitmap(0);
  // The search starts at the full width, so a picture with nothing drawn gives 100 and fails
  // below. For a text 21 wide the expected column is (100 - 21) / 2, which is 39 as the division
  // rounds down.
  int32_t leftmost = b.width;
  for (int32_t yy = 0; yy < b.height; ++yy)
    for (int32_t xx = 0; xx < b.width; ++xx)
      if (b.at(xx, yy)) leftmost = std::min(leftmost, xx);
  EXPECT_EQ(leftmost, (100 - w) / 2);
}

}  // namespace
}  // namespace gumptest

namespace gumptest {
namespace {

// The background chooser, reachable from a test.
class ArtField : public CInputControlGump {
 public:
  // Of the two arts given here, 2620 is the one for an editable field and 2642 the one for a
  // read-only field with text.
  ArtField() : CInputControlGump(0, 0, nullptr, 2620, 2642, 0, 30, 1, 902, 1, 0, 0) {}
  using CInputFieldGump::BackgroundArt;
};

TEST_F(FieldTest, TheBackgroundFollowsTheFieldsState) {
  ArtField field;
  field.emptyArt = 2700;
  field.hoverArt = 2701;
  field.alternateArt = 2703;
  struct Case {
    int alternate, hovered, readOnly;
    const char* text;
    int32_t art;
  };
  // The cases run from the strongest condition to the weakest: alternate, hovered, empty,
  // read-only, plain. Each of the first three leaves weaker conditions set as well, so it tests
  // the order and not just the choice; an empty read-only field, for one, shows 2700 and not 2642.
  const Case cases[] = {
      {1, 1, 1, "", 2703}, {0, 1, 1, "", 2701}, {0, 0, 1, "", 2700},
      {0, 0, 1, "x", 2642}, {0, 0, 0, "x", 2620},
  };
  for (const Case& c : cases) {
    field.alternate = c.alternate;
    field.hovered = c.hovered;
    field.readOnly = c.readOnly;
    field.SetText(c.text);
    EXPECT_EQ(field.BackgroundArt(), c.art) << c.alternate << c.hovered << c.readOnly << c.text;
  }
}

TEST_F(FieldTest, AMultiLineFieldWrapsAndRefusesWhatWouldOverflowItsHeight) {
  Field8* field = Field(60, 30);
  field->multiLine = 1;
  Focus(field);
  int notices = 0;
  int32_t length = 0;
  // A space after every three letters gives the text places to wrap. The loop ends at the first
  // character that does not lengthen the text, and notices then holds the count from just before
  // that key.
  for (int i = 0; i < 80; ++i) {
    notices = owner->Count(":key");
    desk.Type(i % 4 == 3 ? u" " : u"w");
    if (field->TextLength() == length) break;
    length = field->TextLength();
  }
  // The refused character went in and out again with one notice; the text
  // wraps over more than one line of the box.
  EXPECT_EQ(owner->Count(":key"), notices + 1);
  ASSERT_GT(length, 0);
  int32_t widest = 0, total = 0, first = 0, lineHeight = 0;
  // The wrap width is the field's 60 less 6. A total height above that of one line shows that the
  // text did wrap.
  FontManager::CalcInfoWrap(1, field->text, 54, &widest, &total, &first, 0);
  FontManager::CalcInfo(1, "w", nullptr, &lineHeight, nullptr);
  EXPECT_GT(total, lineHeight);
  EXPECT_EQ(field->TextLength(), length);
}

}  // namespace
}  // namespace gumptest

namespace gumptest {
namespace {

TEST_F(FieldTest, APasteIntoAFieldTakesItsFirstLine) {
  Field8* field = Field(400, 20, CInputFieldGump::kModeText, 150);
  CGumpManager::SetFocus(field);
  plat::SetClipboardText(u"first line\r\nsecond line");
  // The line break ends the paste; the ten characters before it are well below the limit of 150,
  // so the break alone decides what is kept.
  PasteClipboardText();
  EXPECT_STREQ(field->text, "first line");
}

}  // namespace
}  // namespace gumptest

namespace gumptest {
namespace {

TEST_F(FieldTest, TheServersNameAnswerReachesThePickOwnerThroughTheDispatcher) {
  RegisterPacketHandlers();
  PacketHandler handler = GetPacketHandler(0x98);
  ASSERT_NE(handler, nullptr);
  Field8* field = Field();
  field->playerPick = 1;
  field->clickToFocus = 0;
  desk.DoubleClick(15, 15);
  // The field waits for a name from the double click onwards. No target is chosen here, and the
  // answer is handed straight to the registered handler.
  ASSERT_EQ(CInputControlGump::PickOwner(), field);
  std::vector<uint8_t> packet{0x98, 0x00, 0x25, 0x01, 0x02, 0x03, 0x04};
  const std::string name = "Marigold";
  packet.insert(packet.end(), name.begin(), name.end());
  // The full packet is 37 bytes, hex 25: 1 for the id, 2 for the length, 4 for the serial and 30
  // for the name, padded with zeros.
  packet.resize(37, 0);
  handler(PacketView(packet));
  EXPECT_STREQ(field->text, "Marigold");
  EXPECT_EQ(CInputControlGump::PickOwner(), nullptr);
  // A cut packet gives what it holds.
  EndTargeting();
  desk.Advance(1000);
  desk.MoveTo(15, 15);
  desk.DoubleClick(15, 15);
  // Nine bytes leave two for the name and no terminator, so the reader has to stop at the end of
  // the packet.
  handler(PacketView(std::vector<uint8_t>{0x98, 0x00, 0x09, 0x01, 0x02, 0x03, 0x04, 'J', 'o'}));
  EXPECT_STREQ(field->text, "Jo");
  ClearPacketHandlers();
  EndTargeting();
}

}  // namespace
}  // namespace gumptest
