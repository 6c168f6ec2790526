// The item and text pickers, the text query and the prompts, opened through
// their packet handlers and answered by clicks and typing; every answer is
// compared with its hand-worked bytes.
#include <gtest/gtest.h>

#include "app/MemoryManager.h"
#include "comm/InputWindow.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpTestSupport.h"
#include "gumps/InputControl.h"
#include "gumps/SimpleGumps.h"
#include "gumps/ToggleControl.h"
#include "menus/ServerPickers.h"
#include "net/CombatPackets.h"
#include "net/MenuPackets.h"
#include "net/PacketCodec.h"
#include "render/SkipDraw.h"
#include "tools/datakit/WorldKit.h"
#include "world/TileData.h"

namespace gumptest {
namespace {

// A variable-length server packet: id, length, then the fields.
class Wire {
 public:
  // The two zero bytes keep the length's place until Done() knows the size.
  explicit Wire(uint8_t id) : bytes_{id, 0, 0} {}
  // Only the low byte of v is kept, and *this is returned so that the fields of a packet can be
  // chained in wire order.
  Wire& U8(uint32_t v) { bytes_.push_back(uint8_t(v)); return *this; }
  // High byte first: U16(0x0506) appends 05 06, and U32(0x11223344) goes through here twice to
  // append 11 22 33 44. Higher bits need no mask, because U8 cuts them off.
  Wire& U16(uint32_t v) { return U8(v >> 8).U8(v); }
  Wire& U32(uint32_t v) { return U16(v >> 16).U16(v); }
  // Adds the characters alone. A length before them or a zero after them is up to the caller,
  // since the packets here differ in which they use.
  Wire& Text(const std::string& s) {
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    return *this;
  }
  // The length counts the whole packet, its three header bytes included, so this must come after
  // the last field.
  std::vector<uint8_t> Done() {
    bytes_[1] = uint8_t(bytes_.size() >> 8);
    bytes_[2] = uint8_t(bytes_.size());
    return bytes_;
  }

 private:
  std::vector<uint8_t> bytes_;
};

// Takes ints so that hex numbers and characters such as '4' can stand in one list without
// narrowing errors.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(uint8_t(v));
  return out;
}

// One line of a menu. In these tests a menu that starts with graphic 0 opens the text picker, and
// one that starts with a real graphic opens the item picker.
struct Entry {
  uint16_t graphic, hue;
  std::string name;
};

// Caption length, entry count and name lengths are one byte each, so none may exceed 255. The
// texts carry no closing zero.
std::vector<uint8_t> MenuPacket(uint32_t serial, uint16_t menuId, const std::string& caption,
                                const std::vector<Entry>& entries) {
  Wire w(0x7C);
  w.U32(serial).U16(menuId).U8(uint32_t(caption.size())).Text(caption).U8(uint32_t(entries.size()));
  for (const Entry& e : entries) w.U16(e.graphic).U16(e.hue).U8(uint32_t(e.name.size())).Text(e.name);
  return w.Done();
}

// Calls the handler directly, with no socket or packet table between. A vector made in the call's
// argument lives until the handler has returned, so the view's pointer stays good throughout.
void Dispatch(void (*handler)(const PacketView&), const std::vector<uint8_t>& bytes) {
  handler(PacketView(bytes.data(), bytes.size()));
}

using PickerTest = CapturingNetTest;

// The second entry has a graphic and a hue on purpose: the kind of picker must follow from the
// first entry alone, and all three entries must still get a box.
TEST_F(PickerTest, AMenuWhoseFirstEntryHasNoGraphicIsATextPickerThatAnswersWithTheTickedEntry) {
  Dispatch(HandleMenu, MenuPacket(0x11223344, 0x0506, "Pick one",
                                   {{0, 0, "Red"}, {datakit::kKitCoins, 33, "Coins"}, {0, 0, "Blue"}}));
  auto* picker = dynamic_cast<StringPickerGump*>(CGumpManager::head);
  ASSERT_NE(picker, nullptr);
  // The window deletes itself when it answers. This reference then reads null, where the plain
  // pointer would dangle, so it is what the test asks whether the window is still there.
  const LiveRef<CGump> pickerLive = picker;
  EXPECT_EQ(CGumpManager::modal, picker);
  ASSERT_EQ(picker->boxes.size(), 3u);
  // OK with nothing ticked asks again and keeps the window.
  picker->OnOK();
  EXPECT_EQ(pickerLive.get(), picker);
  EXPECT_TRUE(net.sent.empty());
  // The message box stands modal in front until it is dismissed.
  CGump* box = CGumpManager::modal;
  // A modal window other than the picker proves that OnOK() opened its message box.
  ASSERT_NE(box, picker);
  ASSERT_NE(box, nullptr);
  delete box;
  // Ticking is exclusive; a ticked box cannot be unticked.
  for (int i : {0, 1, 1}) {
    CToggleControlGump* box = picker->boxes[size_t(i)];
    const ScreenRect r = box->ScreenRectangle();
    // Four pixels in from the corner lands inside the box. The clicks go to 0, 1 and 1 again: the
    // first ticks box 0, the second moves the tick to box 1, and the third must leave it there.
    desk.Click(r.left + 4, r.top + 4);
  }
  EXPECT_EQ(picker->boxes[0]->state, 0);
  EXPECT_EQ(picker->boxes[1]->state, 1);
  picker->OnOK();
  // With a box ticked, OnOK() answers and closes, so picker must not be used below this point.
  EXPECT_EQ(pickerLive.get(), nullptr);
  ASSERT_EQ(net.sent.size(), 1u);
  // After the id come the serial 11223344 and the menu id 0506. The choice is counted from 1, so
  // boxes[1] gives 00 02, then its graphic 0EED. The hue goes back as 0 although the entry came
  // with 33.
  EXPECT_EQ(net.sent[0], Bytes({0x7D, 0x11, 0x22, 0x33, 0x44, 0x05, 0x06, 0x00, 0x02, 0x0E, 0xED, 0x00, 0x00}));
}

TEST_F(PickerTest, TheTextPickersCancelAndRightButtonAnswerNoChoice) {
  // Both ways out run in one test because they must give the same bytes.
  for (bool right : {false, true}) {
    Dispatch(HandleMenu, MenuPacket(7, 8, "Q", {{0, 0, "a"}}));
    auto* picker = dynamic_cast<StringPickerGump*>(CGumpManager::head);
    ASSERT_NE(picker, nullptr);
    const LiveRef<CGump> pickerLive = picker;
    if (right)
      picker->OnRButtonUp(1, 1);
    else
      picker->OnCancel();
    EXPECT_EQ(pickerLive.get(), nullptr);
  }
  ASSERT_EQ(net.sent.size(), 2u);
  // No choice is index 0, which no entry can have as they count from 1, with graphic and hue 0 as
  // well.
  for (const auto& p : net.sent) EXPECT_EQ(p, Bytes({0x7D, 0, 0, 0, 7, 0, 8, 0, 0, 0, 0, 0, 0}));
}

TEST_F(PickerTest, AnItemPickerChoosesByDoubleClickAndAnswersFromItsDestructor) {
  Dispatch(HandleMenu, MenuPacket(0xA0B0C0D0, 3, "Items",
                                   {{datakit::kKitCoins, 0x21, "Gold"}, {datakit::kKitIngots, 0, ""}}));
  auto* picker = dynamic_cast<ObjPickerGump*>(CGumpManager::head);
  ASSERT_NE(picker, nullptr);
  LiveRef<CGump> pickerLive = picker;
  // The unnamed entry shows the item's own name.
  const char* tileName = GetTileName(datakit::kKitIngots, false);
  // Entry 1 was sent with an empty name, so the picker takes the name from the tile data, or stays
  // empty if that has none.
  EXPECT_EQ(picker->names[1], tileName ? tileName : "");
  const int32_t firstWidth = picker->EntryWidth(0);
  // Entries lie side by side from kAreaLeft, each as wide as EntryWidth() says, so two pixels past
  // the first one's width is inside the second.
  const int32_t secondX = ObjPickerGump::kAreaLeft + firstWidth + 2;
  const int32_t midY = (ObjPickerGump::kAreaTop + ObjPickerGump::kAreaBottom) / 2;
  EXPECT_EQ(picker->EntryAt(ObjPickerGump::kAreaLeft + 2, midY), 0);
  EXPECT_EQ(picker->EntryAt(secondX, midY), 1);
  // Hovering names the entry on the read-only line.
  picker->OnMouseOver(secondX, midY);
  // The line holds at most kMaxName characters, so a longer tile name is compared by its
  // beginning.
  EXPECT_EQ(std::string(picker->nameLine->Text()), picker->names[1].substr(0, ObjPickerGump::kMaxName));
  picker->OnMouseOver(5, 5);
  EXPECT_EQ(std::string(picker->nameLine->Text()), "");
  // A single click chooses nothing.
  desk.Click(secondX, midY);
  // Two seconds and a frame pass before the check, so that an answer that came late would be
  // noticed too.
  desk.Advance(2000);
  desk.Frame();
  EXPECT_EQ(pickerLive.get(), picker);
  desk.DoubleClick(secondX, midY);
  EXPECT_EQ(pickerLive.get(), nullptr);
  ASSERT_EQ(net.sent.size(), 1u);
  // Second entry, so index 00 02, then its graphic 1BF2 and hue 0.
  EXPECT_EQ(net.sent[0], Bytes({0x7D, 0xA0, 0xB0, 0xC0, 0xD0, 0, 3, 0, 2, 0x1B, 0xF2, 0, 0}));

  Dispatch(HandleMenu, MenuPacket(5, 6, "Items", {{datakit::kKitCoins, 0x21, "Gold"}}));
  picker = dynamic_cast<ObjPickerGump*>(CGumpManager::head);
  ASSERT_NE(picker, nullptr);
  pickerLive = picker;
  // The third argument makes it a right click, which closes the picker with no entry chosen.
  desk.Click(60, 60, true);
  EXPECT_EQ(pickerLive.get(), nullptr);
  ASSERT_EQ(net.sent.size(), 2u);
  EXPECT_EQ(net.sent[1], Bytes({0x7D, 0, 0, 0, 5, 0, 6, 0, 0, 0, 0, 0, 0}));
}

TEST_F(PickerTest, AnItemHueBeyondTheTableIsReadAsTheFirstHue) {
  // The helper calls this with hues of its own and compares the pixels it gets back, so each call
  // must open a fresh picker and leave none behind.
  ExpectHueBeyondTheTableReadAsTheFirst([](int hue) {
    Dispatch(HandleMenu, MenuPacket(5, 6, "Items", {{datakit::kKitCoins, uint16_t(hue), "Gold"}}));
    auto* picker = dynamic_cast<ObjPickerGump*>(CGumpManager::head);
    std::vector<uint16_t> pixels;
    // A missing picker or frame gives an empty vector. An ASSERT cannot stand here, as it returns
    // nothing and the lambda must return pixels.
    if (Image16* frame = picker ? picker->FrameBitmap(0) : nullptr)
      pixels.assign(frame->data(), frame->data() + size_t(frame->width) * size_t(frame->height));
    // The pixels were copied out above, so the picker and its bitmaps may go. Deleting null does
    // nothing if the cast failed.
    delete picker;
    return pixels;
  });
}

TEST_F(PickerTest, TheItemStripScrollsOneEntryAtATime) {
  std::vector<Entry> entries;
  // Twelve entries, so that there are more to the right to scroll to.
  for (int i = 0; i < 12; ++i) entries.push_back({datakit::kKitCoins, 0, "c"});
  Dispatch(HandleMenu, MenuPacket(1, 1, "Many", entries));
  auto* picker = dynamic_cast<ObjPickerGump*>(CGumpManager::head);
  ASSERT_NE(picker, nullptr);
  picker->ScrollLeft();
  // The strip starts at entry 0, so there is nothing to the left and no movement may begin.
  EXPECT_FALSE(picker->scrolling);
  picker->ScrollRight();
  EXPECT_TRUE(picker->scrolling);
  EXPECT_EQ(picker->EntryAt(60, 60), -1);   // no choice while it moves
  // The scroll advances with each Update(). The limit of 200 keeps a strip that never settles from
  // hanging the test, and the next check then reports it.
  for (int i = 0; i < 200 && picker->scrolling; ++i) picker->Update();
  EXPECT_FALSE(picker->scrolling);
  EXPECT_EQ(picker->firstVisible, 1);
  picker->ScrollLeft();
  for (int i = 0; i < 200 && picker->scrolling; ++i) picker->Update();
  EXPECT_EQ(picker->firstVisible, 0);
  // The item picker answers from its destructor, so a choice is set before the delete. The reply
  // is not examined here.
  picker->chosen = 0;
  delete picker;
}

// Unlike the menu's, these text lengths take two bytes and count the closing zero: both texts have
// 9 characters and are sent as 10. Style 2 is used below for a number and style 1 for free text.
std::vector<uint8_t> QueryPacket(uint8_t cancellable, uint8_t style, uint32_t limit) {
  Wire w(0xAB);
  const std::string caption = "How many?", description = "Up to 100";
  w.U32(0x01020304).U16(0x0A0B).U16(uint32_t(caption.size() + 1)).Text(caption).U8(0);
  w.U8(cancellable).U8(style).U32(limit).U16(uint32_t(description.size() + 1)).Text(description).U8(0);
  return w.Done();
}

TEST_F(PickerTest, ANumberQueryAnswersTheTypedNumberAsDecimalText) {
  Dispatch(HandleTextQuery, QueryPacket(0, 2, 100));
  auto* query = dynamic_cast<CStringQueryGump*>(CGumpManager::head);
  ASSERT_NE(query, nullptr);
  const LiveRef<CGump> queryLive = query;
  EXPECT_FALSE(query->IsClosable());
  ASSERT_NE(query->field, nullptr);
  // The field has the focus from the start, so Type() reaches it without a click.
  EXPECT_EQ(CGumpManager::focus, static_cast<CGump*>(query->field));
  desk.Type(u"42");
  // Not cancellable: Escape does nothing.
  query->OnChildEscape();
  EXPECT_EQ(queryLive.get(), query);
  query->OnChildEnter();
  EXPECT_EQ(queryLive.get(), nullptr);
  ASSERT_EQ(net.sent.size(), 1u);
  // The length is 3 header bytes, 4 of serial, 2 of id, 1 of answer, 2 of text length and 3 of
  // text, 15 in all. The text length 3 is "42" with its closing zero.
  EXPECT_EQ(net.sent[0], Bytes({0xAC, 0, 15, 1, 2, 3, 4, 0x0A, 0x0B, 1, 0, 3, '4', '2', 0}));
}

TEST_F(PickerTest, ACancellableTextQueryAnswersEscapeWithCancel) {
  Dispatch(HandleTextQuery, QueryPacket(1, 1, 10));
  auto* query = dynamic_cast<CStringQueryGump*>(CGumpManager::head);
  ASSERT_NE(query, nullptr);
  const LiveRef<CGump> queryLive = query;
  desk.Type(u"hey");
  // The query is registered as the current question while it is open, and the entry must be gone
  // once it closes.
  EXPECT_EQ(CurrentServerQuestion(), query);
  query->OnChildEscape();
  EXPECT_EQ(queryLive.get(), nullptr);
  EXPECT_EQ(CurrentServerQuestion(), nullptr);
  ASSERT_EQ(net.sent.size(), 1u);
  // Cancel sends the typed text as well. Only the answer byte before the text length, 0 here,
  // tells it from OK.
  EXPECT_EQ(net.sent[0], Bytes({0xAC, 0, 16, 1, 2, 3, 4, 0x0A, 0x0B, 0, 0, 4, 'h', 'e', 'y', 0}));
}

// Each button of the query and of the text menu, clicked where it is
// drawn: the query's OK (1147) answers 1 with the text and its Cancel
// (1144) answers 0; the menu's Cancel answers no choice and its OK the
// ticked one.
TEST_F(PickerTest, TheQueryAndMenuButtonsAnswerAsTheirArtsSay) {
  struct QueryCase {
    uint8_t cancellable;
    int32_t art;
    uint8_t answer;
  } queries[] = {{1, 1147, 1}, {1, 1144, 0}, {0, 1147, 1}};
  for (const QueryCase& c : queries) {
    // Cleared for each case, so that the count of one below belongs to this case alone.
    net.sent.clear();
    Dispatch(HandleTextQuery, QueryPacket(c.cancellable, 1, 10));
    auto* query = dynamic_cast<CStringQueryGump*>(CGumpManager::head);
    ASSERT_NE(query, nullptr);
    const LiveRef<CGump> queryLive = query;
    desk.Type(u"ok");
    // A frame is run first because the button is clicked where it is drawn.
    desk.Frame();
    ASSERT_TRUE(desk.ClickOn(gumptest::GumpHarness::ButtonWithArt(query, c.art))) << c.art;
    EXPECT_EQ(queryLive.get(), nullptr);
    ASSERT_EQ(net.sent.size(), 1u) << c.art;
    // Byte 9 is the answer: it follows 3 header bytes, 4 of serial and 2 of id.
    EXPECT_EQ(net.sent[0][9], c.answer) << c.art;
    // Keeps the clicks of two cases apart in time.
    desk.Advance(1000);
  }
  struct MenuCase {
    int32_t art;
    std::vector<uint8_t> answer;
  } menus[] = {
      {StringPickerGump::kCancelUp, Bytes({0x7D, 0, 0, 0, 7, 0, 8, 0, 0, 0, 0, 0, 0})},
      {StringPickerGump::kOkUp, Bytes({0x7D, 0, 0, 0, 7, 0, 8, 0, 2, 0, 0, 0, 0})},
  };
  for (const MenuCase& c : menus) {
    net.sent.clear();
    Dispatch(HandleMenu, MenuPacket(7, 8, "Q", {{0, 0, "a"}, {0, 0, "b"}}));
    auto* picker = dynamic_cast<StringPickerGump*>(CGumpManager::head);
    ASSERT_NE(picker, nullptr);
    const LiveRef<CGump> pickerLive = picker;
    // Ticks the second box without the mouse. The Cancel case must still answer all zeros, so a
    // tick alone may not leak into its reply.
    picker->OnChildKey(picker->boxes[1]);
    desk.Frame();
    ASSERT_TRUE(desk.ClickOn(gumptest::GumpHarness::ButtonWithArt(picker, c.art))) << c.art;
    EXPECT_EQ(pickerLive.get(), nullptr);
    ASSERT_EQ(net.sent.size(), 1u) << c.art;
    EXPECT_EQ(net.sent[0], c.answer) << c.art;
    desk.Advance(1000);
  }
}

TEST_F(PickerTest, TheDeathOfThePlayerClosesTheCurrentQuestionSilently) {
  Dispatch(HandleTextQuery, QueryPacket(1, 1, 10));
  // Held as a live reference because the death handler deletes the window.
  const LiveRef<CGump> query = CurrentServerQuestion();
  ASSERT_NE(query.get(), nullptr);
  // The death packet's action 1 closes only the modal window and the
  // question.
  Dispatch(HandlePlayerDeath, Bytes({0x2C, 1}));
  EXPECT_EQ(query.get(), nullptr);
  EXPECT_EQ(CurrentServerQuestion(), nullptr);
  // Escape would have sent an answer; a question closed by death must send none.
  EXPECT_TRUE(net.sent.empty());
}

TEST_F(PickerTest, PromptsAreLeftForTheSpeechLine) {
  struct Case {
    void (*handler)(const PacketView&);
    uint8_t id;
    bool unicode;
  };
  for (const Case& c : {Case{HandlePrompt, 0x9A, false}, Case{HandleUnicodePrompt, 0xC2, true}}) {
    // Reset for each case, or the first handler's result could satisfy the second one's checks.
    g_PendingPrompt = PendingPrompt{};
    Wire w(c.id);
    w.U32(0x0000AB00).U32(0x77).U32(0);
    // The unicode form has a four-byte text field first, "ENU" and a zero, and then 16-bit
    // characters ended by a 16-bit zero. The other form has plain bytes ended by one zero.
    if (c.unicode) w.Text("ENU").U8(0).U16('h').U16(0);
    else w.Text("Name?").U8(0);
    Dispatch(c.handler, w.Done());
    EXPECT_TRUE(g_PendingPrompt.pending);
    EXPECT_EQ(g_PendingPrompt.unicode, c.unicode);
    EXPECT_EQ(g_PendingPrompt.serial, 0xAB00u);
    EXPECT_EQ(g_PendingPrompt.id, 0x77u);
  }
  // The pending prompt is global and would otherwise be found by later tests.
  g_PendingPrompt = PendingPrompt{};
}

TEST_F(PickerTest, MenusAndQueriesCutShortBuildNothingUnsafe) {
  std::vector<uint8_t> menu = MenuPacket(1, 2, "Caption", {{0, 0, "aa"}, {0, 0, "bb"}});
  // An entry "bb" takes 7 bytes: graphic 2, hue 2, length 1, text 2. Cutting 3 leaves only its
  // graphic and hue, while the count byte still promises two entries.
  menu.resize(menu.size() - 3);
  // The header must agree with the shorter packet, 29 bytes instead of 32. The high byte stays 0.
  menu[2] = uint8_t(menu.size());
  Dispatch(HandleMenu, menu);
  auto* picker = dynamic_cast<StringPickerGump*>(CGumpManager::head);
  ASSERT_NE(picker, nullptr);
  // Only the entry that is whole gets a box.
  EXPECT_EQ(picker->boxes.size(), 1u);
  delete picker;
  std::vector<uint8_t> query = QueryPacket(1, 1, 10);
  // The caption starts at byte 11 and has 9 characters, so 20 bytes end just before its closing
  // zero and everything after it is missing. No query may open from that.
  query.resize(20);
  query[2] = 20;
  Dispatch(HandleTextQuery, query);
  EXPECT_EQ(CurrentServerQuestion(), nullptr);
}

}  // namespace
}  // namespace gumptest
