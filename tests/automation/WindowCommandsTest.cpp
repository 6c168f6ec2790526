// The window commands called as the library calls them, on windows of the
// headless desk: the tree and its names, the geometry, the pre-game
// screens, the elements of a server-described gump, and the refusal of a
// handle of another kind than the command takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/AutomationCommands.h"
#include "automation/AutomationServices.h"
#include "automation/xdr/XdrStream.h"
#include "CommandCalls.h"
#include "ReferenceBmp.h"
#include "gumps/GumpTestSupport.h"
#include "gumps/InputControl.h"
#include "gumps/ListBox.h"
#include "login/AcctLoginGump.h"
#include "menus/GenericGump.h"
#include "net/LoginPackets.h"
#include "app/MemoryManager.h"

namespace {

using namespace commandcalls;

// A plain value command's answer in mode 0.
int32_t Value(int number, int32_t handle, const Bytes& args = {}) {
  const Bytes answer = Call(number, Words({0, handle}) + args);
  EXPECT_EQ(Bytes(answer.begin(), answer.begin() + std::min<size_t>(answer.size(), 16)), Words({1, 1, 0, 0}))
      << number;
  return WordAt(answer, 4);
}
// The text a value command answers in mode 1.
std::string TextOf(int number, int32_t handle, const Bytes& args = {}) {
  const Bytes answer = Call(number, Words({1, handle}) + args);
  const int32_t length = WordAt(answer, 4);
  if (WordAt(answer, 2) != 0 || length < 0) return "(refused)";
  return std::string(answer.begin() + 20, answer.begin() + 20 + length);
}

int32_t H(const CGump* g) { return WindowHandle(g); }

constexpr int kShardName = 58, kElemParent = 71, kElemPage = 72, kElemX = 75, kElemArt1 = 79, kElemId = 81,
              kElemFirstChild = 82, kElemNext = 83, kElemLink = 84, kElemKind = 85, kElemPress = 86,
              kMoveTo = 88, kChildEnter = 92, kGumpX = 93, kGumpY = 94, kClassName = 100, kIsButton = 101,
              kIsListBox = 103, kVisible = 104, kClassName2 = 105, kNext = 106, kPrev = 107, kFirstChild = 108,
              kLastChild = 109, kBookClick = 113, kShardId = 119, kSetInputText = 120, kSetLoginFields = 121,
              kBackMost = 122, kAccountLogin = 124, kCloseAll = 128, kSelectTab = 148, kListScroll = 150,
              kDisposable = 151, kFirstElem = 155, kPressed = 156;

class WindowCommands : public gumptest::CapturingNetTest {};

TEST_F(WindowCommands, TheTreeIsWalkedFromTheBackMostWindowTowardTheFront) {
  EXPECT_EQ(Value(kBackMost, 0), 0) << "no window open";
  auto* back = Add<gumptest::PlainGump>(nullptr, "g", 10, 20, 50, 40, 1);
  auto* front = Add<gumptest::PlainGump>(nullptr, "g", 30, 30, 50, 40, 1);
  auto* child = Add<gumptest::PlainGump>(back, "g", 5, 6, 10, 10, 1);
  auto* first = Add<gumptest::PlainGump>(back, "g", 7, 8, 10, 10, 1);
  front->className = "front gump";
  EXPECT_EQ(Value(kBackMost, 0), H(back));
  EXPECT_EQ(Value(kPrev, H(back)), H(front));
  EXPECT_EQ(Value(kPrev, H(front)), 0) << "the front-most";
  EXPECT_EQ(Value(kNext, H(front)), H(back));
  EXPECT_EQ(Value(kFirstChild, H(back)), H(first));
  EXPECT_EQ(Value(kLastChild, H(back)), H(child));
  EXPECT_EQ(Value(kVisible, H(back)), 1);
  EXPECT_EQ(TextOf(kClassName, H(front)), "front gump");
  EXPECT_EQ(TextOf(kClassName2, H(back)), "plain gump");
  // The framed form carries the width before the bytes.
  const Bytes framed = Call(kGumpX, Words({2, 0, H(child)}));
  EXPECT_EQ(framed, (Words({1, 1, 0, 2, 4}) + Bytes{5, 0, 0, 0}));
  EXPECT_EQ(Value(kGumpY, H(child)), 6);
  EXPECT_EQ(Value(kIsButton, H(back)), 0);
  EXPECT_EQ(Call(kBackMost, Words({0, H(back)})), kRefused) << "a global command takes no handle";
  EXPECT_EQ(Call(kNext, Words({0, 0})), kRefused) << "an object command needs one";
}

TEST_F(WindowCommands, MoveToPlacesTheWindowAndItsOwnPlaceMovesNothing) {
  auto* g = Add<gumptest::PlainGump>(nullptr, "g", 40, 50, 60, 40, 1);
  EXPECT_EQ(Call(kMoveTo, Words({0, H(g)}) + Int(40) + Int(50)), kDone);
  EXPECT_EQ(g->x, 40);
  EXPECT_EQ(g->y, 50);
  EXPECT_EQ(Call(kMoveTo, Words({0, H(g)}) + Int(100) + Int(70)), kDone);
  EXPECT_EQ(g->x, 100);
  EXPECT_EQ(g->y, 70);
}

TEST_F(WindowCommands, ShardNamesAndIdsOutsideTheListAnswerTheirFixedValues) {
  const ServerList saved = g_LoginValues.servers;
  g_LoginValues.servers.assign(3, ServerListEntry{});
  g_LoginValues.servers[0] = {true, 7, "Alpha"};
  g_LoginValues.servers[1] = {true, 9, "Beta"};
  EXPECT_EQ(TextOf(kShardName, 0, Int(1)), "Beta");
  EXPECT_EQ(TextOf(kShardName, 0, Int(2)), "shard number out of range") << "at the count";
  EXPECT_EQ(TextOf(kShardName, 0, Int(-1)), "shard number out of range");
  EXPECT_EQ(Value(kShardId, 1, Int(0)), 7) << "any non-zero handle";
  EXPECT_EQ(Value(kShardId, 1, Int(2)), 0);
  EXPECT_EQ(Value(kShardId, 1, Int(-5)), 0);
  EXPECT_EQ(Call(kShardId, Words({0, 0}) + Int(0)), kRefused);
  g_LoginValues.servers = saved;
}

TEST_F(WindowCommands, TextCommandsFillFieldsPastTheirTypingLimitAndLeaveTheCaret) {
  auto* field = Add<CInputControlGump>(nullptr, 0, 0, nullptr, 2620, 0, 0, 10, 1, 902, 1, 0, 0);
  field->SetText("abc");
  field->caret = 2;
  const std::string long200(200, 'x');
  EXPECT_EQ(Call(kSetInputText, Words({0, H(field)}) + Text(long200)), kDone);
  EXPECT_EQ(std::string(field->Text()), std::string(180, 'x'));
  EXPECT_EQ(field->caret, 2);

  auto* login = Add<CAcctLoginGump>(nullptr);
  const std::string account(30, 'a'), password(25, 'p');
  EXPECT_EQ(Call(kSetLoginFields, Words({0, H(login)}) + Text(account) + Text(password)), kDone);
  EXPECT_EQ(login->AccountText(), account);
  EXPECT_EQ(login->PasswordText(), password);
  // The fields' own windows are not the login window, nor the login
  // window a field.
  EXPECT_EQ(Call(kSetLoginFields, Words({0, H(field)}) + Text("a") + Text("b")), kRefused);
  EXPECT_EQ(Call(kSetInputText, Words({0, H(login)}) + Text("a")), kRefused);
  EXPECT_EQ(login->AccountText(), account);
}

// Commands that take one kind of window refuse every other kind and do
// nothing.
TEST_F(WindowCommands, AHandleOfAnotherKindIsRefused) {
  auto* plain = Add<gumptest::PlainGump>(nullptr, "g", 0, 0, 20, 20, 1);
  auto* list = Add<CListBoxControlGump2>(nullptr, 0, 0, 3000, 50, 10, 0, 1, 902, 0);
  const int32_t element = 12345;
  struct Case {
    int number;
    Bytes args;
  };
  const std::vector<Case> cases = {
      {kBookClick, Int(1) + Int(1)},   {kSelectTab, Int(1)},       {kListScroll, Int(1)},
      {kSetInputText, Text("x")},      {kSetLoginFields, Text("a") + Text("b")},
      {kElemX, {}},                    {kDisposable, {}},          {kFirstElem, {}},
      {kPressed, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Call(c.number, Words({0, H(plain)}) + c.args), kRefused) << c.number;
  EXPECT_EQ(Call(kListScroll, Words({0, H(list)}) + Int(1)), kDone);
  EXPECT_EQ(Value(kIsListBox, H(list)), 1);
  EXPECT_EQ(Call(kElemX, Words({0, element})), kRefused) << "a token never given";
  const int32_t gone = H(plain);
  delete plain;
  EXPECT_EQ(Call(kVisible, Words({0, gone})), kRefused) << "a window that went";
}

TEST_F(WindowCommands, TheElementTreeIsReadAndOnlyAReplyButtonAnswers) {
  GenericGump* g = new GenericGump(100, 80,
                                   "{text 4 5 33 0}{group 1}{button 0 20 4005 4006 0 0 5}{group 0}"
                                   "{button 0 100 4005 4006 1 0 99}",
                                   {u"hi"}, 0x01020304, 0x0A0B0C0D);
  CGumpManager::AddGump(g, nullptr);
  const LiveRef<CGump> gLive = g;
  const int32_t text = Value(kFirstElem, H(g));
  ASSERT_NE(text, 0);
  EXPECT_EQ(Value(kElemKind, text), GenericGumpElement::kText);
  EXPECT_EQ(Value(kElemX, text), 4);
  EXPECT_EQ(Value(kElemArt1, text), 33) << "a text's hue";
  EXPECT_EQ(Value(kElemParent, text), 0);
  EXPECT_EQ(Value(kElemLink, text), 0);
  EXPECT_EQ(Value(kDisposable, H(g)), 1);
  EXPECT_EQ(Value(kPressed, H(g)), 0);
  const int32_t group = Value(kElemNext, text);
  ASSERT_NE(group, 0);
  const int32_t pageButton = Value(kElemFirstChild, group);
  ASSERT_NE(pageButton, 0);
  EXPECT_EQ(Value(kElemParent, pageButton), group);
  EXPECT_EQ(Value(kElemId, pageButton), 5);
  // "group 0" makes its element inside group 1, after the button.
  const int32_t inner = Value(kElemNext, pageButton);
  EXPECT_EQ(Value(kElemKind, inner), GenericGumpElement::kGroup);
  EXPECT_EQ(Value(kElemNext, inner), 0) << "the last of its list";
  const int32_t reply = Value(kElemNext, group);
  ASSERT_NE(reply, 0);
  EXPECT_EQ(Value(kElemPage, reply), 0);

  // Not a reply button: status 0, the gump stays, nothing is sent.
  EXPECT_EQ(Call(kElemPress, Words({0, pageButton}) + Int(7) + Int(H(g))), kDone);
  EXPECT_EQ(gLive.get(), g);
  EXPECT_TRUE(net.sent.empty());
  // A gump argument that is no generic gump is refused.
  EXPECT_EQ(Call(kElemPress, Words({0, reply}) + Int(7) + Int(0)), kRefused);
  EXPECT_EQ(gLive.get(), g);
  // The reply button: the reply with the number given, and the gump ends.
  EXPECT_EQ(Call(kElemPress, Words({0, reply}) + Int(7) + Int(H(g))), kDone);
  EXPECT_EQ(gLive.get(), nullptr);
  ASSERT_EQ(net.sent.size(), 1u);
  EXPECT_EQ(net.sent[0][0], 0xB1);
  EXPECT_EQ(WordAt(Bytes(net.sent[0].begin() + 11, net.sent[0].begin() + 15), 0), 7);
  EXPECT_EQ(Call(kElemX, Words({0, reply})), kRefused) << "its elements went with it";
}

TEST_F(WindowCommands, CloseAllGumpsLeavesOnlyWhatCannotClose) {
  Add<gumptest::PlainGump>(nullptr, "g", 0, 0, 20, 20, 1);
  auto* login = Add<CAcctLoginGump>(nullptr);
  EXPECT_EQ(Call(kCloseAll, Words({0, 0})), kDone);
  EXPECT_EQ(CGumpManager::head, login);
  EXPECT_EQ(CGumpManager::tail, login);
  EXPECT_EQ(Value(kAccountLogin, 0), 0) << "made by hand, never made current";
  EXPECT_EQ(Call(kChildEnter, Words({0, 0})), kRefused);
}

// Windows whose frame's rows are made at a multiple of 8 (the bill, trade,
// shop, popup menu and tooltip windows, as the plain test window) compare
// at their own width, rounded up to 4 as a BMP row is: a reference of the
// window's width matches, one of the frame's row length does not.
TEST_F(WindowCommands, AWindowComparesAtItsOwnWidthNotItsFramesRowLength) {
  constexpr int kMatchBmp = 98;
  constexpr uint16_t kColour = 0x4210;
  test::TempFolder folder;
  for (int32_t w : {9, 13, 17, 20}) {
    SCOPED_TRACE(w);
    auto* g = Add<gumptest::PlainGump>(nullptr, "g", 0, 0, w, 3, kColour);
    const int32_t padded = (w + 3) / 4 * 4, rows = RowLengthFor(w);
    ASSERT_EQ(g->FrameBitmap(0)->width, rows);
    const struct {
      int32_t width;
      bool matches;
    } references[] = {{padded, true}, {rows, rows == padded}, {padded + 4, false}};
    for (const auto& r : references) {
      const std::string path = folder.file("w" + std::to_string(r.width) + ".bmp");
      test::WriteBmp(path, r.width, 3, [](int32_t, int32_t) { return test::Widened(kColour); });
      EXPECT_EQ(Call(kMatchBmp, Words({0, H(g)}) + Text(path)), Words({1, 1, 0, 0, r.matches ? 1 : 0})) << r.width;
    }
    delete g;
  }
}

}  // namespace
