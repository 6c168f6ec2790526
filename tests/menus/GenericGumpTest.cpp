// The server-described window: the reply's bytes against hand-worked
// packets, pages and groups, radio sets, entries, the ways it closes, and
// layouts a hostile server could send.
#include <gtest/gtest.h>

#include "app/KOReport.h"
#include "gumps/GumpManager.h"
#include "gumps/WindowPosition.h"
#include "gumps/GumpTestSupport.h"
#include "gumps/HTMLBox.h"
#include "gumps/HTMLBoxDrag.h"
#include "menus/GenericGump.h"
#include "net/MenuPackets.h"
#include "net/PacketCodec.h"
#include "tools/datakit/WorldKit.h"
#include "tools/shard/ShardServerGumps.h"
#include "app/MemoryManager.h"

#include <cstdlib>
#include <functional>
#include <set>

namespace gumptest {
namespace {

constexpr int32_t kX = 100, kY = 80;
constexpr int32_t kButtonUp = 4005, kButtonDown = 4006;

class GenericGumpTest : public CapturingNetTest {
 protected:
  GenericGump* Open(const std::string& layout, std::vector<std::u16string> lines = {}, uint32_t serial = 0x01020304,
                    uint32_t gumpId = 0x0A0B0C0D) {
    return new GenericGump(kX, kY, layout, lines, serial, gumpId);
  }
  // Clicks at a point of the window.
  void ClickAt(int32_t x, int32_t y) { desk.Click(kX + x, kY + y); }

};

// Every element of the window, each child's subtree before the element.
void PostOrderOf(const std::vector<std::unique_ptr<GenericGumpElement>>& list,
                 const std::function<void(const GenericGumpElement&)>& visit) {
  for (const auto& e : list) {
    PostOrderOf(e->children, visit);
    visit(*e);
  }
}
void PostOrderOf(const GenericGump& g, const std::function<void(const GenericGumpElement&)>& visit) {
  PostOrderOf(g.Elements(), visit);
}

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(uint8_t(v));
  return out;
}

TEST_F(GenericGumpTest, AnItemPictureHueBeyondTheTableIsReadAsTheFirstHue) {
  ExpectHueBeyondTheTableReadAsTheFirst([this](int hue) {
    GenericGump* g = Open("{tilepichue 0 0 " + std::to_string(datakit::kKitCoins) + " " + std::to_string(hue) + "}");
    Image16& picture = g->Picture();
    std::vector<uint16_t> pixels(picture.data(), picture.data() + size_t(picture.width) * size_t(picture.height));
    delete g;
    return pixels;
  });
}

TEST_F(GenericGumpTest, AReplyButtonAnswersWithSwitchesAndEntriesInPostOrderAndCloses) {
  // A check box on, a group with two radios (the second starts on) and an
  // entry in it, a top-level entry, then the reply button.
  GenericGump* g = Open(
      "{checkbox 0 0 210 211 1 7}"
      "{group 1}{radio 0 20 208 209 0 11}{radio 20 20 208 209 1 12}{textentry 0 40 60 18 0 21 0}"
      "{group 0}{textentry 0 70 60 18 0 22 1}{button 0 100 4005 4006 1 0 99}",
      {u"ab", u"Z"});
  const LiveRef<CGump> gLive = g;
  // "group 0" made its element under group 1 and then made 0 current, so
  // the second entry and the button are top-level again. The tree: check
  // box, group 1 {radio 11, radio 12, entry 21, group 0}, entry 22, button;
  // post-order lists the switches 7, 12 and the entries 21, 22.
  ASSERT_NE(gLive.get(), nullptr);
  ClickAt(10, 110);
  EXPECT_EQ(gLive.get(), nullptr);
  ASSERT_EQ(net.sent.size(), 1u);
  const std::vector<uint8_t> expected = Bytes({
      0xB1, 0x00, 0x2D,                                     // id, length 45
      0x01, 0x02, 0x03, 0x04, 0x0A, 0x0B, 0x0C, 0x0D,       // serial, gump id
      0x00, 0x00, 0x00, 0x63,                               // button 99
      0x00, 0x00, 0x00, 0x02, 0, 0, 0, 7, 0, 0, 0, 12,      // switches: 7, then the radio 12
      0x00, 0x00, 0x00, 0x02,                               // two entries
      0x00, 0x15, 0x00, 0x02, 0x00, 'a', 0x00, 'b',         // entry 21 "ab"
      0x00, 0x16, 0x00, 0x01, 0x00, 'Z',                    // entry 22 "Z"
  });
  EXPECT_EQ(net.sent[0], expected);
}

TEST_F(GenericGumpTest, ATopLevelPageButtonChangesTheWindowsPage) {
  GenericGump* g = Open("{text 0 0 0 0}{page 1}{text 0 20 0 1}{page 2}{text 0 40 0 2}{page 0}"
                        "{button 0 60 4005 4006 0 2 5}",
                        {u"all", u"one", u"two"});
  const LiveRef<CGump> gLive = g;
  EXPECT_EQ(g->currentPage, 1);
  EXPECT_TRUE(g->HitTest(5, 25));    // page 1's text
  EXPECT_FALSE(g->HitTest(5, 45));   // page 2's
  ClickAt(10, 70);
  ASSERT_NE(gLive.get(), nullptr);
  EXPECT_EQ(g->currentPage, 2);
  EXPECT_FALSE(g->HitTest(5, 25));
  EXPECT_TRUE(g->HitTest(5, 45));
  EXPECT_TRUE(net.sent.empty());
  delete g;
}

TEST_F(GenericGumpTest, APageButtonInsideAGroupTurnsTheGroupsPageNotTheWindows) {
  GenericGump* g = Open("{group 1}{page 1}{text 0 0 0 0}{page 2}{text 0 20 0 1}{page 0}"
                        "{button 0 60 4005 4006 0 2 5}",
                        {u"one", u"two"});
  ASSERT_EQ(g->Elements().size(), 1u);
  GenericGumpElement* group = g->Elements()[0].get();
  EXPECT_EQ(group->children.size(), 3u);
  ClickAt(10, 70);
  EXPECT_EQ(g->currentPage, 1);
  EXPECT_EQ(group->ownPage, 2);
  EXPECT_TRUE(g->HitTest(5, 25));
  EXPECT_FALSE(g->HitTest(5, 5));
  delete g;
}

TEST_F(GenericGumpTest, RadiosExcludeEachOtherAndCheckBoxesFlipOnlyWhenReleasedOverThem) {
  GenericGump* g = Open("{radio 0 0 208 209 1 1}{radio 30 0 208 209 0 2}{checkbox 0 30 210 211 0 3}"
                        "{button 0 60 4005 4006 1 0 9}");
  const LiveRef<CGump> gLive = g;
  ClickAt(35, 5);
  EXPECT_EQ(g->FindById(GenericGumpElement::kRadio, 1)->state, 0);
  EXPECT_EQ(g->FindById(GenericGumpElement::kRadio, 2)->state, 1);
  ClickAt(35, 5);   // on stays on
  EXPECT_EQ(g->FindById(GenericGumpElement::kRadio, 2)->state, 1);
  // Pressed on the box, released over the radio: nothing changes.
  desk.Press(kX + 5, kY + 35);
  desk.Release(kX + 5, kY + 5);
  EXPECT_EQ(g->FindById(GenericGumpElement::kCheckBox, 3)->state, 0);
  EXPECT_EQ(g->FindById(GenericGumpElement::kRadio, 1)->state, 0);
  ClickAt(5, 35);
  EXPECT_EQ(g->FindById(GenericGumpElement::kCheckBox, 3)->state, 1);
  // A button released outside its box is only un-pressed.
  desk.Press(kX + 10, kY + 70);
  EXPECT_EQ(g->FindById(GenericGumpElement::kButton, 9)->state, 1);
  desk.Release(kX + 300, kY + 300);
  ASSERT_NE(gLive.get(), nullptr);
  EXPECT_EQ(g->FindById(GenericGumpElement::kButton, 9)->state, 0);
  EXPECT_TRUE(net.sent.empty());
  ClickAt(10, 70);
  ASSERT_EQ(net.sent.size(), 1u);
  const std::vector<uint8_t> tail(net.sent[0].end() - 16, net.sent[0].end());
  EXPECT_EQ(tail, Bytes({0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0}));
}

TEST_F(GenericGumpTest, TypingFillsTheFocusedEntryUpToItsLimitAndBackspaceTakesTheLastUnit) {
  GenericGump* g = Open("{textentry 0 0 200 18 0 4 0}{button 0 60 4005 4006 1 0 1}", {u"x"});
  ClickAt(5, 5);
  EXPECT_EQ(CGumpManager::focus, g);
  desk.Type(u"yz");
  GenericGumpElement* entry = g->FindById(GenericGumpElement::kTextEntry, 4);
  EXPECT_EQ(entry->text, u"xyz");
  g->OnKey(0xE025);   // Left: ignored, there is no caret
  g->OnKey(0xE02E);   // Delete takes the last unit too
  g->OnKey(8);
  EXPECT_EQ(entry->text, u"x");
  entry->text.assign(239, u'q');
  g->OnKey(u'r');
  EXPECT_EQ(entry->text.size(), 239u);
  g->OnKey(13);   // Enter ends the entry's focus
  EXPECT_EQ(entry->state, 0);
  EXPECT_EQ(CGumpManager::focus, nullptr);
  delete g;
}

TEST_F(GenericGumpTest, AnEntryLongerThanTheLimitIsSentCut) {
  GenericGump* g = Open("{textentry 0 0 200 18 0 4 0}", {std::u16string(300, u'w')});
  const std::vector<uint8_t> reply = g->ReplyBytes(0);
  // header 3 + 12 + switches 4 + count 4 + id, length, 239 units.
  ASSERT_EQ(reply.size(), 3u + 12 + 4 + 4 + 4 + 239 * 2);
  EXPECT_EQ(reply[25], 0);
  EXPECT_EQ(reply[26], 239);
  delete g;
}

// Entries of full length: 15 bytes of header, two counts, then 482 bytes
// each, so that 135 of them fill the largest packet and a 136th does not.
TEST_F(GenericGumpTest, AReplyTooLargeForOnePacketLeavesOutTheEntriesThatDoNotFitAndCountsWhatItSends) {
  struct Case {
    size_t entries, switches;
    size_t sentEntries;
  };
  const Case cases[] = {{135, 0, 135}, {140, 0, 135}, {135, 111, 134}, {400, 120, 134}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.entries) + " entries, " + std::to_string(c.switches) + " switches");
    std::string layout;
    for (size_t i = 0; i < c.switches; ++i) layout += "{checkbox 0 0 210 211 1 " + std::to_string(500 + i) + "}";
    for (size_t i = 0; i < c.entries; ++i) layout += "{textentry 0 0 10 10 0 " + std::to_string(i + 1) + " 0}";
    KOReport::print("-");
    GenericGump* g = Open(layout, {std::u16string(300, u'w')});
    const std::vector<uint8_t> reply = g->ReplyBytes(7);
    delete g;
    ASSERT_LE(reply.size(), 0xFFFFu);
    ASSERT_EQ(size_t(reply[1] << 8 | reply[2]), reply.size());
    // Read the reply as the server would: every count is borne out by the
    // bytes, and they end where the packet ends.
    size_t at = 15;
    const auto u32 = [&] {
      const uint32_t v = uint32_t(reply[at]) << 24 | uint32_t(reply[at + 1]) << 16 | uint32_t(reply[at + 2]) << 8 |
                         reply[at + 3];
      at += 4;
      return v;
    };
    ASSERT_EQ(u32(), c.switches);
    at += 4 * c.switches;
    ASSERT_EQ(u32(), c.sentEntries);
    for (size_t i = 0; i < c.sentEntries; ++i) {
      ASSERT_LE(at + 4, reply.size());
      EXPECT_EQ(size_t(reply[at] << 8 | reply[at + 1]), i + 1) << "in tree order";
      EXPECT_EQ(size_t(reply[at + 2] << 8 | reply[at + 3]), GenericGumpElement::kMaxEntryUnits);
      at += 4 + 2 * GenericGumpElement::kMaxEntryUnits;
    }
    EXPECT_EQ(at, reply.size());
    const std::string logged = KOReport::lastText();
    if (c.sentEntries < c.entries)
      EXPECT_NE(logged.find(std::to_string(c.sentEntries) + " of " + std::to_string(c.entries) + " text entries"),
                std::string::npos)
          << logged;
    else
      EXPECT_EQ(logged, "-");
  }
}

TEST_F(GenericGumpTest, TheRightButtonClosesWithButtonZeroUnlessNoclose) {
  GenericGump* fixed = Open("{noclose}{nodispose}{resizepic 0 0 9200 80 60}");
  const LiveRef<CGump> fixedLive = fixed;
  desk.Click(kX + 10, kY + 10, true);
  EXPECT_NE(fixedLive.get(), nullptr);
  EXPECT_FALSE(fixed->IsClosable());
  delete fixed;
  GenericGump* g = Open("{resizepic 0 0 9200 80 60}");
  const LiveRef<CGump> gLive = g;
  desk.Click(kX + 10, kY + 10, true);
  EXPECT_EQ(gLive.get(), nullptr);
  ASSERT_EQ(net.sent.size(), 1u);
  EXPECT_EQ(net.sent[0], Bytes({0xB1, 0, 23, 1, 2, 3, 4, 0x0A, 0x0B, 0x0C, 0x0D, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(GenericGumpTest, TheServersCloseAnswersEveryWindowOfItsGumpIdAndLeavesOthers) {
  GenericGump* a = Open("{resizepic 0 0 9200 40 40}", {}, 1, 77);
  const LiveRef<CGump> aLive = a;
  GenericGump* b = Open("{resizepic 0 0 9200 40 40}", {}, 2, 77);
  const LiveRef<CGump> bLive = b;
  GenericGump* c = Open("{resizepic 0 0 9200 40 40}", {}, 3, 78);
  const LiveRef<CGump> cLive = c;
  CGumpManager::ForEachGenericGump(77, 5, CloseGenericGumpFromServer);
  EXPECT_EQ(aLive.get(), nullptr);
  EXPECT_EQ(bLive.get(), nullptr);
  EXPECT_NE(cLive.get(), nullptr);
  ASSERT_EQ(net.sent.size(), 2u);
  for (const auto& reply : net.sent) EXPECT_EQ(reply[14], 5);
  delete c;
}

TEST_F(GenericGumpTest, AWindowOfSerialZeroClosesWithoutAnswering) {
  GenericGump* g = Open("{button 0 0 4005 4006 1 0 3}", {}, 0);
  const LiveRef<CGump> gLive = g;
  ClickAt(5, 5);
  EXPECT_EQ(gLive.get(), nullptr);
  EXPECT_TRUE(net.sent.empty());
}

TEST_F(GenericGumpTest, TheWindowIsHitOnlyOnItsElementsAndGrowsToTheirEdges) {
  GenericGump* g = Open("{checkertrans 10 10 20 20}{gumppic 50 40 210}");
  EXPECT_EQ(g->width, 66);
  EXPECT_EQ(g->height, 56);
  EXPECT_TRUE(g->HitTest(15, 15));
  EXPECT_FALSE(g->HitTest(40, 5));
  EXPECT_TRUE(g->HitTest(55, 45));
  delete g;
}

TEST_F(GenericGumpTest, ACroppedTextThatDoesNotFitEndsInDots) {
  GenericGump* g = Open("{croppedtext 0 0 30 18 0 0}{croppedtext 0 30 300 18 0 0}",
                        {u"a rather long line of text"});
  EXPECT_EQ(g->Elements().size(), 2u);
  EXPECT_EQ(g->width, 302);
  delete g;
  // A hostile server's line of 16,000 units is cut in one pass, not by
  // measuring every beginning of it (which froze the client for seconds).
  GenericGump* hostile = Open("{croppedtext 0 0 300 18 0 0}", {std::u16string(16000, u'w')});
  EXPECT_EQ(hostile->width, 302);
  delete hostile;
}

TEST_F(GenericGumpTest, AnHtmlBoxIsAChildWindowShownOnlyOnItsPage) {
  GenericGump* g = Open("{page 1}{htmlgump 0 0 100 60 0 1 0}{page 2}{text 0 0 0 0}", {u"<b>hello</b>"});
  ASSERT_EQ(g->Elements().size(), 2u);
  auto* html = static_cast<GenericHtmlElement*>(g->Elements()[0].get());
  ASSERT_NE(html->box, nullptr);
  EXPECT_EQ(html->box->parent, g);
  EXPECT_TRUE(html->box->visible);
  g->currentPage = 2;
  g->Recompose();
  EXPECT_FALSE(html->box->visible);
  EXPECT_EQ(GenericHtmlElement::StyleFlags(false, false), 0x2002u | 0x80 | 0x4);
  EXPECT_EQ(GenericHtmlElement::DefaultColour(false, true, 0), 0x7BDE);
  EXPECT_EQ(GenericHtmlElement::DefaultColour(true, true, 0), 1);
  EXPECT_EQ(GenericHtmlElement::DefaultColour(true, true, 31), 31);
  delete g;
}

// An HTML box is a window of its own: inside a group that is not shown it
// must hide as well, or it stays on screen and takes the pointer.
TEST_F(GenericGumpTest, AnHtmlBoxInAGroupIsHiddenAndLetsThePointerPassWhileItsGroupIsNotShown) {
  struct Case {
    const char* what;
    const char* layout;
    // Turns the box's group to where it shows.
    std::function<void(GenericGump&)> show;
  };
  const Case cases[] = {
      {"a group on a page the window does not show",
       "{page 2}{group 1}{page 0}{htmlgump 0 0 100 60 0 1 0}{group 0}{page 1}{text 0 0 0 0}",
       [](GenericGump& g) { g.currentPage = 2; }},
      {"a group on a page its parent group does not show", "{group 1}{page 2}{group 2}{page 0}{htmlgump 0 0 100 60 0 1 0}",
       [](GenericGump& g) { g.Elements()[0]->ownPage = 2; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GenericGump* g = Open(c.layout, {u"<b>hello</b>"});
    HTMLBox* box = nullptr;
    PostOrderOf(*g, [&](const GenericGumpElement& e) {
      if (e.IsHtmlBox()) box = static_cast<const GenericHtmlElement&>(e).box.get();
    });
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->visible);
    EXPECT_NE(g->GetGumpAt(50, 30, nullptr), box);
    c.show(*g);
    g->Recompose();
    EXPECT_TRUE(box->visible);
    EXPECT_EQ(g->GetGumpAt(50, 30, nullptr), box);
    delete g;
  }
}

TEST_F(GenericGumpTest, VirtueItemsNameTheirTierAndAnswerADoubleClick) {
  EXPECT_EQ(VirtueGumpItem::Row(105), 2);
  EXPECT_EQ(VirtueGumpItem::Tier(2, 2215), 2);
  EXPECT_EQ(VirtueGumpItem::Row(300), -1);
  GenericGump* g = Open("{gumppic 0 0 105 hue=2215 class=virtuegumpitem}");
  const LiveRef<CGump> gLive = g;
  g->OnMouseOver(5, 5);
  ASSERT_EQ(g->Elements().size(), 2u);
  const GenericGumpElement* label = g->Elements()[1].get();
  EXPECT_EQ(label->framed, 1);
  EXPECT_EQ(label->text.substr(0, 1), u" ");
  EXPECT_EQ(label->x + label->w / 2, 155);
  g->OnMouseOver(200, 200);
  EXPECT_TRUE(label->text.empty());
  desk.DoubleClick(kX + 5, kY + 5);
  ASSERT_EQ(net.sent.size(), 1u);
  EXPECT_EQ(net.sent[0].size(), 15u);
  EXPECT_EQ(net.sent[0][10], 461 & 0xFF);
  EXPECT_EQ(net.sent[0][14], 105);
  ASSERT_NE(gLive.get(), nullptr);
  delete g;
}

// Layouts no server should send: each builds a window (or leaves elements
// out) and nothing reads or writes outside its buffers.
TEST_F(GenericGumpTest, HostileLayoutsBuildAWindowWithoutHarm) {
  struct Case {
    const char* what;
    std::string layout;
    size_t topLevel;
  };
  std::string frames;
  for (int i = 0; i < 100; ++i) frames += "{resizepic 0 0 9200 4000 4000}";
  std::string deep;
  for (int i = 1; i <= 200; ++i) deep += "{group " + std::to_string(i) + "}";
  deep += "{text 0 0 0 0}";
  const Case cases[] = {
      {"no braces at all", "gumppic 0 0 210", 0},
      {"unterminated command", "{gumppic 0 0 210", 1},
      {"huge numbers", "{resizepic 99999999999 -99999999999 9200 2147483647 2147483647}", 0},
      {"huge box", "{checkertrans 0 0 100000 100000}", 0},
      {"huge text boxes", "{croppedtext 0 0 2147483647 10 0 0}{textentry 0 0 10 2147483647 0 1 0}", 0},
      {"negative size", "{checkertrans 5 5 -20 -20}", 1},
      {"missing numbers", "{button}{checkbox 1}{textentry}", 3},
      {"text line past the table", "{text 0 0 0 500}", 1},
      {"page far away", "{page 2147483647}{text 0 0 0 0}{page -5}{text 0 0 0 0}", 2},
      {"group that was never made", "{group 0}{tooltip 4}{text 0 0 0 0}", 2},
      {"deep groups", deep, 1},
      {"a hundred screen-sized frames", frames, 1},
      {"long command", "{" + std::string(5000, 'x') + "}{text 0 0 0 0}", 1},
      {"unknown words", "{frobnicate 1 2 3}{PAGE 1}{TEXT 0 0 0 0}", 1},
  };
  for (const Case& c : cases) {
    GenericGump* g = Open(c.layout, {u"t"});
    const LiveRef<CGump> gLive = g;
    ASSERT_NE(gLive.get(), nullptr) << c.what;
    EXPECT_EQ(g->Elements().size(), c.topLevel) << c.what;
    EXPECT_GE(g->width, 1) << c.what;
    EXPECT_LE(g->width, GenericGump::kMaxPictureSide) << c.what;
    (void)g->ReplyBytes(1);
    g->OnMouseOver(3, 3);
    desk.Frame();
    delete g;
  }
}

// 0xB0 through its handler: the fields, the layout inside its counted
// bytes, the lines; a layout that runs past the packet builds nothing.
TEST_F(GenericGumpTest, TheHandlerReadsThePacketWithinItsBounds) {
  const std::string layout = "{text 5 5 0 1}";
  std::vector<uint8_t> p = {0xB0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 42, 0, 0, 0, 50, 0, 0, 0, 60};
  p.push_back(0);
  p.push_back(uint8_t(layout.size() + 1));
  p.insert(p.end(), layout.begin(), layout.end());
  p.push_back(0);
  p.insert(p.end(), {0, 2, 0, 1, 0, 'a', 0, 2, 0, 'h', 0, 'i'});
  p[1] = uint8_t(p.size() >> 8);
  p[2] = uint8_t(p.size());
  HandleGenericGump(PacketView(p.data(), p.size()));
  ASSERT_NE(CGumpManager::head, nullptr);
  ASSERT_TRUE(CGumpManager::head->IsGenericGump());
  auto* g = static_cast<GenericGump*>(CGumpManager::head);
  EXPECT_EQ(g->serial, 9u);
  EXPECT_EQ(g->gumpId, 42u);
  EXPECT_EQ(g->x, 50);
  ASSERT_EQ(g->Elements().size(), 1u);
  EXPECT_EQ(g->Elements()[0]->text, u"hi");
  delete g;

  std::vector<uint8_t> cut(p.begin(), p.begin() + 25);
  cut[1] = 0;
  cut[2] = 25;
  HandleGenericGump(PacketView(cut.data(), cut.size()));
  EXPECT_EQ(CGumpManager::head, nullptr);
}

// A window the server places at the ends of the 32-bit range is kept within
// reach: its screen rectangle adds up and it draws without overflow.
TEST_F(GenericGumpTest, APlaceAtTheEndsOfTheRangeIsBroughtWithinReach) {
  const std::string layout = "{text 5 5 0 0}";
  struct Case {
    uint32_t x, y;
  };
  for (const Case c : {Case{0x7FFFFFF0u, 0x7FFFFFFFu}, Case{0x80000000u, 0x80000001u}, Case{0xFFFFFFFFu, 0x7FFFFF00u}}) {
    std::vector<uint8_t> p = {0xB0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 42};
    for (uint32_t v : {c.x, c.y})
      for (int shift = 24; shift >= 0; shift -= 8) p.push_back(uint8_t(v >> shift));
    p.push_back(0);
    p.push_back(uint8_t(layout.size() + 1));
    p.insert(p.end(), layout.begin(), layout.end());
    p.insert(p.end(), {0, 0, 1, 0, 20});
    for (int i = 0; i < 20; ++i) p.insert(p.end(), {0, 'w'});
    p[1] = uint8_t(p.size() >> 8);
    p[2] = uint8_t(p.size());
    HandleGenericGump(PacketView(p.data(), p.size()));
    ASSERT_NE(CGumpManager::head, nullptr) << c.x;
    CGump* g = CGumpManager::head;
    EXPECT_LE(std::abs(int64_t(g->x)), int64_t(kWindowPositionLimit)) << c.x;
    EXPECT_LE(std::abs(int64_t(g->y)), int64_t(kWindowPositionLimit)) << c.y;
    const ScreenRect r = g->ScreenRectangle();
    EXPECT_LE(r.left, r.right) << c.x;
    EXPECT_LE(r.top, r.bottom) << c.y;
    g->PreDraw(ScreenRect{0, 0, 640, 480});
    delete g;
  }
}


}  // namespace
}  // namespace gumptest

namespace gumptest {
namespace {

// The shard's demo window holds every element kind, and its page buttons
// and reply button answer where they are drawn. Its two page buttons stand
// at one place on pages 1 and 2: a release turns the page once, it does not
// reach the button the turn has just shown.
TEST_F(GenericGumpTest, TheDemoLayoutHoldsEveryKindAndTurnsItsPages) {
  GenericGump* g = Open(shard::DemoGumpLayout(), shard::DemoGumpLines());
  const LiveRef<CGump> gLive = g;
  std::set<int32_t> kinds;
  std::function<void(const GenericGumpElement&)> visit = [&](const GenericGumpElement& e) {
    kinds.insert(e.kind);
    for (const auto& c : e.children) visit(*c);
  };
  for (const auto& e : g->Elements()) visit(*e);
  EXPECT_EQ(kinds.size(), 13u);
  ClickAt(30, 270);
  EXPECT_EQ(g->currentPage, 2);
  ClickAt(30, 270);
  EXPECT_EQ(g->currentPage, 1);
  ClickAt(300, 270);
  EXPECT_EQ(gLive.get(), nullptr);
  ASSERT_EQ(net.sent.size(), 1u);
}

}  // namespace
}  // namespace gumptest

namespace gumptest {
namespace {

// The demo's window as the shard sends it: a press, a drag and a release on
// its scrolling HTML area's bar and text move the view, and nothing goes
// round between the area and its bar.
TEST_F(GenericGumpTest, TheDemoWindowsScrollingHtmlAreaTakesPressesAndDragsOnItsBar) {
  const shard::Packet p = shard::BuildGenericGump(shard::kDemoGumpSerial, shard::kDemoGumpId, kX, kY,
                                                  shard::DemoGumpLayout(), shard::DemoGumpLines());
  HandleGenericGump(PacketView(p.data(), p.size()));
  ASSERT_TRUE(CGumpManager::head && CGumpManager::head->IsGenericGump());
  HTMLBox* area = nullptr;
  for (CGump* c = CGumpManager::head->firstChild; c; c = c->next)
    if (auto* box = dynamic_cast<HTMLBox*>(c); box && box->scrollBar) area = box;
  ASSERT_NE(area, nullptr);
  ExpectScrollBarPressesAndDragsMoveTheView(desk, area);
  desk.Frame();
  KeepPicture("demo-gump-scrolled", 640, 480, GumpHarness::Shown());
  EXPECT_TRUE(net.sent.empty());
  delete CGumpManager::head;
}

TEST_F(GenericGumpTest, AnElementsTooltipIsItsGumpTextAtAWindowPoint) {
  GenericGump* g = Open("{tooltip 1051000}{text 0 0 0 0}{text 0 30 0 0}{tooltip 1051000}", {u"label"});
  std::u16string text;
  const char16_t* expected = GetGumpText(1051000);
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(g->GetTooltip(text, 3, 33), std::u16string(expected));
  EXPECT_EQ(g->GetTooltip(text, 3, 3), u"");   // the first tooltip came before any element
  delete g;
}

}  // namespace
}  // namespace gumptest
