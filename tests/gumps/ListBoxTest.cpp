// List boxes opened by a picker field: the scrolling list picks on release
// and scrolls while the button is held outside it, the plain list picks on
// press and only when the value changes; both close after a pick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FieldTestSupport.h"
#include "automation/AutomationServices.h"
#include "data/FontManager.h"
#include "gumps/ListBox.h"
#include "app/MemoryManager.h"

namespace gumptest {
namespace {

constexpr int32_t kScrollArt = 9380;
constexpr int32_t kFrameArt = 3000;

// The expected heights are built from the sizes of the art itself, so they hold whatever size the
// pictures have.
int32_t HeightOf(int32_t art) {
  int32_t w = 0, h = 0;
  GetGumpArtSize(art, &w, &h);
  return h;
}

// On top of the field fixture, this opens either kind of list for a picker field and keeps the
// setup the same for both, so the tests differ in the mouse events they send.
class ListBoxTest : public FieldTest {
 protected:
  // A picker field at (10, 10) of the owner.
  CInputControlGump* Picker() {
    auto* field = CInputControlGump::CInputControlGumpPlain(10, 10, owner, 120, 20, CInputFieldGump::kModePicker,
                                                            40, 1, 902, 0, 0, 0);
    CGumpManager::AddGump(field, owner);
    return field;
  }
  // Fills, targets, links, shows and captures a list, as its creator does.
  template <typename List>
  List* Open(List* list, CInputControlGump* field, int32_t items) {
    // Value and name share the row number: row 2 has the value 102 and the name "item 2", which
    // the picks below are checked against.
    for (int32_t i = 0; i < items; ++i) list->AddItem(100 + i, ("item " + std::to_string(i)).c_str());
    list->target = field;
    CGumpManager::AddGump(list, nullptr);
    list->visible = 1;
    list->Redraw(-1);
    // The capture comes last, once the list is filled, linked and visible. With it the list also
    // gets the moves and releases made outside its own area, which scrolling and closing depend
    // on.
    MouseManager::SetCapture(list);
    return list;
  }
  CListBoxControlGump* Scrolling(CInputControlGump* field, int32_t items, int32_t rows = 10) {
    return Open(new CListBoxControlGump(200, 100, kScrollArt, 0, 0, 1, 902, rows), field, items);
  }
  CListBoxControlGump2* Plain(CInputControlGump* field, int32_t items) {
    return Open(new CListBoxControlGump2(200, 100, kFrameArt, 120, 10, 0, 1, 902, 0), field, items);
  }
  // The screen point of the middle of row `row` of a scrolling list.
  static void RowPoint(CListBoxControlGump* list, int32_t row, int32_t* px, int32_t* py) {
    *px = list->x + list->width / 2;
    *py = list->y + HeightOf(kScrollArt) + row * CListBoxControlGump::kRowHeight + 5;
  }
};

TEST_F(ListBoxTest, AScrollingListShowsItsRowsAndScrollsWhileHeldBelow) {
  CInputControlGump* field = Picker();
  CListBoxControlGump* list = Scrolling(field, 25);
  // The height is that of the top piece, the bottom piece and the ten visible rows of 14, not of
  // all 25 items.
  EXPECT_EQ(list->height, HeightOf(kScrollArt) + HeightOf(kScrollArt + 4) + 10 * 14);
  EXPECT_EQ(list->scrolling, 1);
  const int32_t below = list->y + list->height + 20;
  // Each move below the list scrolls one row. Thirty moves stop at 15, as 25 items less 10 visible
  // rows leave nothing further to show; five moves above the list then bring it back to 10.
  for (int i = 0; i < 30; ++i) desk.MoveTo(list->x + 10, below);
  EXPECT_EQ(list->firstShown, 15);
  for (int i = 0; i < 5; ++i) desk.MoveTo(list->x + 10, list->y - 10);
  EXPECT_EQ(list->firstShown, 10);
}

TEST_F(ListBoxTest, TheScrollingListPicksOnReleaseAndCloses) {
  CInputControlGump* field = Picker();
  CListBoxControlGump* list = Scrolling(field, 5);
  // The list deletes itself when the button is released, so it is watched through a reference that
  // turns null and its own pointer is not used after that.
  const LiveRef<CGump> listLive = list;
  int32_t px = 0, py = 0;
  RowPoint(list, 2, &px, &py);
  desk.MoveTo(px, py);
  // The move sets the highlighted row, and the release picks that row: its name goes into the
  // field's text, its value into number, and the owner gets one notice.
  EXPECT_EQ(list->highlighted, 2);
  desk.Release(px, py);
  EXPECT_EQ(listLive.get(), nullptr);
  EXPECT_STREQ(field->text, "item 2");
  EXPECT_EQ(field->number, 102);
  EXPECT_EQ(owner->Count(":key"), 1);
  EXPECT_EQ(MouseManager::GetCapture(), nullptr);
}

TEST_F(ListBoxTest, LeavingTheListClearsTheHighlightSoTheReleaseOnlyCloses) {
  CInputControlGump* field = Picker();
  field->SetText("kept");
  CListBoxControlGump* list = Scrolling(field, 5);
  const LiveRef<CGump> listLive = list;
  int32_t px = 0, py = 0;
  RowPoint(list, 1, &px, &py);
  desk.MoveTo(px, py);
  EXPECT_EQ(list->highlighted, 1);
  desk.MoveTo(5, 5);
  // A highlight of -1 means no row. The release then has nothing to pick, so the list closes and
  // the field keeps its text.
  EXPECT_EQ(list->highlighted, -1);
  desk.Release(5, 5);
  EXPECT_EQ(listLive.get(), nullptr);
  EXPECT_STREQ(field->text, "kept");
  EXPECT_EQ(owner->Count(":key"), 0);
}

TEST_F(ListBoxTest, TheHighlightIsTintedAndMovesWithThePointer) {
  CInputControlGump* field = Picker();
  CListBoxControlGump* list = Scrolling(field, 4);
  const std::vector<uint16_t> plain = list->FrameBitmap(0)->pixels;
  int32_t px = 0, py = 0;
  RowPoint(list, 0, &px, &py);
  desk.MoveTo(px, py);
  // The test calls no Redraw: the move itself must draw the highlight. Leaving the list must
  // restore the first picture exactly, with no tint left behind.
  EXPECT_NE(list->FrameBitmap(0)->pixels, plain);
  desk.MoveTo(5, 5);
  EXPECT_EQ(list->FrameBitmap(0)->pixels, plain);
}

TEST_F(ListBoxTest, AWideNameWidensTheListAboutItsCentre) {
  auto* list = new CListBoxControlGump(200, 100, kScrollArt, 0, 0, 1, 902, 0);
  const int32_t width = list->width;
  const std::string name(30, 'W');
  int32_t nameWidth = 0;
  FontManager::CalcInfo(1, name.c_str(), &nameWidth, nullptr, nullptr);
  ASSERT_GT(nameWidth, width - 12);
  list->AddItem(1, name.c_str());
  EXPECT_EQ(list->width, nameWidth + 12);
  // The list grows by the same amount on both sides. If it is 100 wide it has 88 for names; a name
  // of 188 makes it 200 wide and moves x from 200 to 150, so the centre stays at 250.
  EXPECT_EQ(list->x, 200 - (nameWidth - (width - 12)) / 2);
  // This list was not handed to the gump manager, so the test deletes it.
  delete list;
}

TEST_F(ListBoxTest, ItemsBeyondOneHundredAndLongNamesAreCut) {
  auto* list = new CListBoxControlGump(200, 100, kScrollArt, 0, 0, 1, 902, 5);
  const std::string longName(60, 'n');
  // One item more than the list can hold is added. The last is dropped without disturbing the
  // others, so index 99 is the final name, cut from 60 characters to 40.
  for (int32_t i = 0; i < 101; ++i) list->AddItem(i, longName.c_str());
  EXPECT_EQ(list->itemCount, 100);
  EXPECT_EQ(std::string(list->names[99]), std::string(40, 'n'));
  delete list;
}

TEST_F(ListBoxTest, ThePlainListPicksOnPressOnlyWhenTheValueChanges) {
  CInputControlGump* field = Picker();
  CListBoxControlGump2* list = Plain(field, 3);
  const LiveRef<CGump> listLive = list;
  EXPECT_EQ(list->height, 10 + 3 * 14);
  // Row 1, inside the frame's edges.
  const int32_t px = list->x + 10, py = list->y + list->Inside().top + 14 + 3;
  desk.MoveTo(px, py);
  desk.Press(px, py);
  EXPECT_EQ(listLive.get(), nullptr);
  EXPECT_STREQ(field->text, "item 1");
  EXPECT_EQ(owner->Count(":key"), 1);
  // The button is let go after the list has gone, so that the next press begins a new click.
  desk.Release(px, py);
  // The same value again: the list closes, nobody is told.
  CListBoxControlGump2* again = Plain(field, 3);
  const LiveRef<CGump> againLive = again;
  desk.MoveTo(px, py);
  // The highlight shows that the second press does land on a row, so the unchanged field is not
  // the result of a miss.
  EXPECT_EQ(again->highlighted, 1);
  // SetText changes the text but leaves number at 101. The list compares values, so picking 101
  // again counts as no change, and the text set by hand stays.
  field->SetText("changed by hand");
  desk.Press(px, py);
  EXPECT_EQ(againLive.get(), nullptr);
  EXPECT_STREQ(field->text, "changed by hand");
  EXPECT_EQ(owner->Count(":key"), 1);
}

// The plain list acts on presses, so a release over it must leave it open and still holding the
// capture, unlike the scrolling list, which closes on a release.
TEST_F(ListBoxTest, AReleaseOnThePlainListNeitherPicksNorLetsGo) {
  CInputControlGump* field = Picker();
  CListBoxControlGump2* list = Plain(field, 3);
  const LiveRef<CGump> listLive = list;
  desk.MoveTo(list->x + 10, list->y + 3);
  desk.Release(list->x + 10, list->y + 3);
  EXPECT_EQ(listLive.get(), list);
  EXPECT_EQ(MouseManager::GetCapture(), list);
  // The automation interface's scroll steps and sets the flag for the step only.
  list->Scroll(1);
  EXPECT_EQ(list->firstShown, 1);
  EXPECT_EQ(list->scrolling, 0);
  list->Scroll(-1);
  list->Scroll(-1);
  // From 1, the first step up reaches 0 and the second is stopped there.
  EXPECT_EQ(list->firstShown, 0);
  delete list;
}

// The macro chooser's names ran over the frame: every name is written
// inside the frame's edges, which keep the frame's own pixels.
TEST_F(ListBoxTest, ThePlainListWritesItsNamesInsideItsFrame) {
  CInputControlGump* field = Picker();
  CListBoxControlGump2* list = Plain(field, 3);
  const std::vector<uint16_t> named = list->FrameBitmap(0)->pixels;
  // Blanking the names and drawing again gives the bare frame. A pixel that differs between the
  // two pictures must then belong to a name.
  for (int32_t i = 0; i < list->itemCount; ++i) list->names[i][0] = '\0';
  list->Redraw(-1);
  const Image16& frame = *list->FrameBitmap(0);
  const ScreenRect in = list->Inside();
  // The frame must have an edge on the left and at the top, or there would be nothing for a name
  // to run over.
  ASSERT_GT(in.left, 0);
  ASSERT_GT(in.top, 0);
  int32_t written = 0, overEdge = 0;
  for (int32_t y = 0; y < frame.height; ++y)
    for (int32_t x = 0; x < frame.width; ++x) {
      const size_t at = size_t(y) * size_t(frame.width) + size_t(x);
      if (named[at] == frame.pixels[at]) continue;
      ++written;
      // The right and bottom of the inside are the first column and row beyond it, so a pixel on
      // them already counts as over the edge.
      if (x < in.left || y < in.top || x >= in.right || y >= in.bottom) ++overEdge;
    }
  // With no name drawn, nothing could run over the edge and the last check would prove nothing.
  EXPECT_GT(written, 0);
  EXPECT_EQ(overEdge, 0);
  delete list;
}

TEST_F(ListBoxTest, AnOwnerThatClosesTheListWhenToldOfThePickLeavesItClosedOnce) {
  CInputControlGump* field = Picker();
  for (bool plain : {false, true}) {
    CListBoxControlGump* list = plain ? static_cast<CListBoxControlGump*>(Plain(field, 3)) : Scrolling(field, 3);
    const LiveRef<CGump> listLive = list;
    // The owner deletes the list from within the notice of the pick, while the list is still
    // handling the mouse. The list must not use or delete itself after that. The reference is
    // copied into the callback, and if the list is already gone it gives null, which delete
    // accepts.
    owner->onChildKey = [listLive](CGump*) { delete listLive.get(); };
    int32_t px = 0, py = 0;
    if (plain) {
      px = list->x + 10, py = list->y + static_cast<CListBoxControlGump2*>(list)->Inside().top + 14 + 3;
    } else {
      RowPoint(list, 1, &px, &py);
    }
    desk.MoveTo(px, py);
    // One click serves both kinds: the plain list picks on its press and the scrolling list on its
    // release.
    desk.Click(px, py);
    EXPECT_EQ(listLive.get(), nullptr) << plain;
    EXPECT_STREQ(field->text, "item 1") << plain;
    EXPECT_EQ(MouseManager::GetCapture(), nullptr) << plain;
    field->SetText("");
    // The number must be reset too: the plain list comes second and would find its value 101
    // already in the field, so it would tell the owner nothing.
    field->number = 0;
  }
  EXPECT_EQ(owner->Count(":key"), 2);
}

// The event and its format are kept just as they are passed, and the value argument is dropped.
class RecordingAutomation : public AutomationServices {
 public:
  void NotifyEvent(int event, const char* format, int) override { events.push_back({event, format}); }
  std::vector<std::pair<int, std::string>> events;
};

TEST_F(ListBoxTest, OnlyTheScrollingListAnnouncesItself) {
  RecordingAutomation automation;
  AutomationServicesSlot::Set(&automation);
  // Creating a list is enough to announce it; it is neither filled nor shown. The plain list is
  // derived from the scrolling one, so it has to be built without causing the announcement of its
  // base class.
  delete new CListBoxControlGump2(0, 0, kFrameArt, 100, 10, 0, 1, 902, 0);
  EXPECT_TRUE(automation.events.empty());
  delete new CListBoxControlGump(0, 0, kScrollArt, 0, 0, 1, 902, 0);
  ASSERT_EQ(automation.events.size(), 1u);
  EXPECT_EQ(automation.events[0], (std::pair<int, std::string>{22, "i"}));
  // The recorder is local to this test, so the slot is emptied before it goes out of scope.
  AutomationServicesSlot::Set(nullptr);
}

}  // namespace
}  // namespace gumptest
