// The confirmation windows through the headless desk: where they stand and
// what they show, their buttons and the login road's steps they start, the
// play confirmation's password field, the right click that closes a
// character confirmation but not a modal box, the modal boxes' hold on the
// mouse, and dragging.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "automation/AutomationServices.h"
#include "gumps/GumpTestSupport.h"
#include "gumps/InputControl.h"
#include "gumps/MouseManager.h"
#include "gumps/HTMLBox.h"
#include "login/ConfirmGumps.h"
#include "login/GumpLoginRoad.h"
#include "login/LoginRoadServices.h"
#include "platform/platform.h"
#include "render/GraphicManager.h"
#include "render/GumpArt.h"

namespace gumptest {
namespace {

// Stands in for the login road's steps and just notes the call. The window is therefore still open
// after a confirm, and a test can go on to press Enter or cancel on the same window.
struct RecordingSteps : ConfirmationSteps {
  void DeleteCharacter(CGump* g) override { calls.push_back({"delete", g}); }
  void PlayCharacter(CGump* g) override { calls.push_back({"play", g}); }
  std::vector<std::pair<std::string, CGump*>> calls;
};

// Counts how often the selection window is asked for, so a test can tell one closing from two, or
// from none.
struct RecordingRoad : LoginRoadServices {
  void ShowCharacterGump() override { ++shown; }
  int shown = 0;
};

// Keeps a copy of the text, and compares the window with the list's head while the call is
// running. Checked after the call, the head would not show whether the window was filed before or
// after the notice.
struct RecordingAutomation : AutomationServices {
  void NotifyWindowEvent(int event, CGump* window, const char* text) override {
    events.push_back({event, window, text, CGumpManager::head == window});
  }
  struct Event {
    int number;
    CGump* window;
    std::string text;
    // The window stood filed at the front when the event came.
    bool filed;
  };
  std::vector<Event> events;
};

// Puts the three recorders into the global slots the windows call through. The slots hold plain
// pointers to members of this fixture, so they have to be emptied before the fixture goes.
class ConfirmTest : public HarnessTest {
 protected:
  void SetUp() override {
    HarnessTest::SetUp();
    ConfirmationStepsSlot::Set(&steps);
    LoginRoadServicesSlot::Set(&road);
    AutomationServicesSlot::Set(&automation);
  }
  // The slots are cleared before the harness is taken down, the reverse of SetUp, so nothing
  // reached from the base teardown can call a recorder.
  void TearDown() override {
    ConfirmationStepsSlot::Set(nullptr);
    LoginRoadServicesSlot::Set(nullptr);
    AutomationServicesSlot::Set(nullptr);
    HarnessTest::TearDown();
  }
  // The buttons of a window, front first.
  static std::vector<CButtonGump*> Buttons(CGump* g) {
    std::vector<CButtonGump*> out;
    for (CGump* c = g->firstChild; c; c = c->next)
      if (c->IsButton()) out.push_back(static_cast<CButtonGump*>(c));
    return out;
  }
  // Clicks the middle of a child.
  void ClickChild(CGump* child) {
    const ScreenRect r = child->ScreenRectangle();
    desk.Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // The bounds of the frame pixels that differ from a picture painted
  // without text: {left, top, right, bottom}, or all -1 when none.
  static ScreenRect TextBounds(CGump* g, const Image16& plain) {
    // Walks the whole frame, so the plain picture must be at least as large as the window's
    // bitmap. Whatever else differs from the plain picture also widens the result, not just text.
    const Image16* frame = g->FrameBitmap(0);
    ScreenRect r{-1, -1, -1, -1};
    for (int32_t y = 0; y < frame->height; ++y)
      for (int32_t x = 0; x < frame->width; ++x) {
        if (frame->at(x, y) == plain.at(x, y)) continue;
        // A negative left means nothing has been found yet, so the first differing pixel sets all
        // four sides. Right and bottom are one past the last pixel: a single pixel at (5, 7) gives
        // {5, 7, 6, 8}.
        if (r.left < 0) r = ScreenRect{x, y, x + 1, y + 1};
        r.left = std::min(r.left, x);
        r.top = std::min(r.top, y);
        r.right = std::max(r.right, x + 1);
        r.bottom = std::max(r.bottom, y + 1);
      }
    return r;
  }
  // For windows whose background is one piece of gump art: paints that art alone at the window's
  // size and takes the difference as the text.
  static ScreenRect TextOverArt(CGump* g, int32_t art) {
    Image16 plain(g->width, g->height);
    DrawGumpArt(SpanCopyTransparent, art, 0, 0, plain.data(), g->width, g->height);
    return TextBounds(g, plain);
  }

  RecordingSteps steps;
  RecordingRoad road;
  RecordingAutomation automation;
};

// The up art doubles as the key by which a button is found, so it must differ between the buttons
// of one window.
struct ButtonExpect {
  int32_t x, y, up, down, hover;
};

// Looks buttons up by art, so the order of the expected list does not matter. The size check comes
// first to catch a surplus button. A failing ASSERT here leaves just this helper, and the calling
// test runs on.
void ExpectButtons(const std::vector<CButtonGump*>& buttons, const std::vector<ButtonExpect>& expected) {
  ASSERT_EQ(buttons.size(), expected.size());
  for (const ButtonExpect& e : expected) {
    auto at = std::find_if(buttons.begin(), buttons.end(), [&](CButtonGump* b) { return b->gumpArtId == e.up; });
    ASSERT_NE(at, buttons.end()) << e.up;
    EXPECT_EQ((*at)->x, e.x) << e.up;
    EXPECT_EQ((*at)->y, e.y) << e.up;
    EXPECT_EQ((*at)->downArt, e.down) << e.up;
    EXPECT_EQ((*at)->hoverArt, e.hover) << e.up;
  }
}

TEST_F(ConfirmTest, TheDeleteConfirmationIsCentredAsksByNameAndStartsTheDeleteStep) {
  auto* box = Add<CDeleteCharGump>(nullptr, "Ann", 0);
  int32_t cw = 0, ch = 0, bw = 0, bh = 0;
  GetGumpArtSize(2600, &cw, &ch);
  GetGumpArtSize(1150, &bw, &bh);
  EXPECT_STREQ(box->className, "DeleteChar gump");
  // The frame is a resizable picture whose corner piece is cw by ch, and the text area of 268 by
  // 124 lies between the corners.
  EXPECT_EQ(box->width, 2 * cw + 268);
  EXPECT_EQ(box->height, 2 * ch + 124);
  EXPECT_EQ(box->x, GetGameWindowHalfWidth() - box->width / 2);
  EXPECT_EQ(box->y, GetGameWindowHalfHeight() - box->height / 2);
  EXPECT_FALSE(box->IsClosable());
  // The button row is four button widths wide and centred, with confirm in the first place and
  // cancel in the fourth. With a width of 400 and bw 60, o is (400 - 240) / 2 = 80 and cancel
  // stands at 80 + 180 = 260.
  const int32_t o = (box->width - 4 * bw) / 2;
  ExpectButtons(Buttons(box), {{o, box->height - 2 * bh, 1153, 1155, 1154},
                               {o + 3 * bw, box->height - 2 * bh, 1150, 1152, 1151}});
  // The question is written centred on the window, inside its text area.
  Image16 plain(box->width, box->height);
  DrawResizePic(2600, plain);
  const ScreenRect text = TextBounds(box, plain);
  ASSERT_GE(text.left, 0);
  EXPECT_GE(text.top, 50);
  EXPECT_GE(text.left, cw);
  EXPECT_LE(text.right, cw + 268);
  EXPECT_LE(text.bottom, ch + 124);
  // Glyph edges seldom fill their cells evenly, so the middle may be off by up to three pixels.
  EXPECT_NEAR((text.left + text.right) / 2, box->width / 2, 3);

  // The confirm button starts the login road's delete step, and so does
  // Enter; the window stays until that step closes it.
  ClickChild(gumptest::GumpHarness::ButtonWithArt(box, 1153));
  box->OnChildEnter();
  // One call from the click and one from Enter. A window that closed itself on the first would not
  // have been there for the second.
  ASSERT_EQ(steps.calls.size(), 2u);
  EXPECT_EQ(steps.calls[0], (std::pair<std::string, CGump*>{"delete", box}));
  EXPECT_EQ(steps.calls[1].second, box);
  // In front, it takes every click on the screen.
  desk.Press(2, 2);
  EXPECT_EQ(MouseManager::GetCapture(), box);
  desk.Release(2, 2);
  // Confirming must not bring the selection window back. That belongs to cancelling.
  EXPECT_EQ(road.shown, 0);
  // The cancel button closes it and the selection window is shown again.
  ClickChild(gumptest::GumpHarness::ButtonWithArt(box, 1150));
  EXPECT_EQ(CGumpManager::head, nullptr);
  EXPECT_EQ(road.shown, 1);
}

TEST_F(ConfirmTest, ARightClickOrEscapeClosesACharacterConfirmation) {
  for (const bool escape : {false, true}) {
    for (const bool play : {false, true}) {
      // The counter runs on through all four rounds, so it is set back here to let each round
      // expect exactly one call.
      road.shown = 0;
      // Both arms are cast because the two window classes are different pointer types, and the
      // conditional needs a common one.
      CGump* box = play ? static_cast<CGump*>(Add<CPlayCharGump>(nullptr, "Bo", 0))
                        : static_cast<CGump*>(Add<CDeleteCharGump>(nullptr, "Bo", 0));
      if (escape)
        box->OnChildEscape();
      else
        desk.Click(box->x + 10, box->y + 10, true);
      EXPECT_EQ(CGumpManager::head, nullptr) << play << escape;
      EXPECT_EQ(road.shown, 1) << play << escape;
      // A capture that outlived its window would steer the next round's clicks to a window no
      // longer there.
      EXPECT_EQ(MouseManager::GetCapture(), nullptr);
    }
  }
}

TEST_F(ConfirmTest, ThePlayConfirmationStandsAtItsPlaceAndStartsThePlayStep) {
  // A plain window behind the confirmation logs what reaches it, which makes clicks that fall past
  // the box visible.
  auto* back = Add<PlainGump>(nullptr, "back", 0, 0, 640, 480, 1, &log);
  auto* box = Add<CPlayCharGump>(nullptr, "Cy", 0);
  int32_t w = 0, h = 0;
  GetGumpArtSize(1140, &w, &h);
  EXPECT_STREQ(box->className, "PlayChar gump");
  EXPECT_EQ(box->x, 121);
  EXPECT_EQ(box->y, 102);
  EXPECT_EQ(box->width, w);
  EXPECT_EQ(box->height, h);
  ExpectButtons(Buttons(box), {{117, 190, 1147, 1148, 1149}, {204, 190, 1144, 1145, 1146}});
  // "Play as Cy?" from (60, 50), "Password" from (60, 125), left-aligned.
  const ScreenRect text = TextOverArt(box, 1140);
  EXPECT_GE(text.left, 60);
  // Two pixels of slack allow for the empty columns at the left of the first glyph.
  EXPECT_LE(text.left, 62);
  EXPECT_GE(text.top, 50);
  EXPECT_GT(text.bottom, 125);
  // Only its rectangle is the window's: a click just outside goes behind.
  desk.Click(121 + w, 102 + 10);
  // 121 + w is the first column past the right edge, and y is 102 + 10 = 112. The box takes
  // neither the press nor the release.
  EXPECT_EQ(log, (std::vector<std::string>{"back:down " + std::to_string(121 + w) + ",112",
                                           "back:up " + std::to_string(121 + w) + ",112"}));
  // Drops any capture left from the click behind, so that the next press is routed by position
  // alone.
  MouseManager::SetCapture(nullptr);
  // The lowest right pixel that still belongs to the box, one column left of the click that
  // missed.
  desk.Press(121 + w - 1, 102 + h - 1);
  EXPECT_EQ(MouseManager::GetCapture(), box);
  desk.Release(121 + w - 1, 102 + h - 1);
  ClickChild(gumptest::GumpHarness::ButtonWithArt(box, 1147));
  box->OnChildEnter();
  ASSERT_EQ(steps.calls.size(), 2u);
  EXPECT_EQ(steps.calls[0], (std::pair<std::string, CGump*>{"play", box}));
  ClickChild(gumptest::GumpHarness::ButtonWithArt(box, 1144));
  EXPECT_EQ(CGumpManager::head, back);
  EXPECT_EQ(road.shown, 1);
  delete back;
}

TEST_F(ConfirmTest, ThePasswordFieldHasTheFocusAndEnterAndEscapeActAsTheButtons) {
  auto* box = Add<CPlayCharGump>(nullptr, "Cy", 0);
  CInputControlGump* field = box->passwordField;
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->parent, box);
  EXPECT_EQ(CGumpManager::focus, field);
  int32_t w = 0, h = 0;
  GetGumpArtSize(1141, &w, &h);
  EXPECT_EQ(field->x, 60);
  EXPECT_EQ(field->y, 130);
  EXPECT_EQ(field->width, w);
  EXPECT_EQ(field->height, h + 1);
  EXPECT_EQ(field->readOnlyArt, 1141);
  EXPECT_EQ(field->hoverArt, 1142);
  EXPECT_EQ(field->alternateArt, 1143);
  EXPECT_EQ(field->alternate, 1);
  EXPECT_EQ(field->password, 1);
  EXPECT_EQ(field->maximum, 30);
  EXPECT_EQ(field->font, 1);
  EXPECT_EQ(field->leftMargin, 12);
  EXPECT_EQ(field->topMargin, 5);
  // No click comes before the typing, so the letters arrive through the focus the field received
  // when the box was added.
  desk.Type(u"secret");
  EXPECT_STREQ(box->Password(), "secret");
  desk.Type(std::u16string(40, u'x'));
  // The limit holds for the whole field, not for one input: 6 letters plus 40 would be 46, and 30
  // remain.
  EXPECT_EQ(std::string(box->Password()).size(), 30u);
  desk.Key(plat::kKeyEnter);
  // Enter goes from the focused field to its window and starts the step once. The recorder leaves
  // the box open, which is what lets Escape be tried on it next.
  ASSERT_EQ(steps.calls.size(), 1u);
  EXPECT_EQ(steps.calls[0], (std::pair<std::string, CGump*>{"play", box}));
  desk.Key(plat::kKeyEscape);
  EXPECT_EQ(CGumpManager::head, nullptr);
  // The focus was on a child of the closed box, so it has to be cleared together with the box.
  EXPECT_EQ(CGumpManager::focus, nullptr);
  EXPECT_EQ(road.shown, 1);
}

// The answer callback is a plain function with no state of its own, so the count is global. A test
// that uses it sets it to 0 first.
int g_yes = 0;
// Receives the box it was pressed in and does not close it. Closing is up to the callback, as
// CloseOwnerGump shows on the other button.
void CountYes(CGump* box) {
  ++g_yes;
  EXPECT_STREQ(box->className, "YesNo gump");
}

TEST_F(ConfirmTest, TheYesNoBoxIsModalYesOnTheRightNoOnTheLeftAndARightClickLeavesIt) {
  auto* back = Add<PlainGump>(nullptr, "back", 0, 0, 640, 480, 1, &log);
  int owner = 0;
  g_yes = 0;
  // Yes counts and No closes. The address of owner serves merely as a recognisable context
  // pointer.
  CYesNoGump* box = CYesNoGump::Open("Quit now?", CountYes, CloseOwnerGump, &owner);
  ASSERT_NE(box, nullptr);
  int32_t w = 0, h = 0;
  GetGumpArtSize(2070, &w, &h);
  EXPECT_EQ(box->width, w);
  EXPECT_EQ(box->x, GetGameWindowHalfWidth() - w / 2);
  EXPECT_EQ(box->y, GetGameWindowHalfHeight() - h / 2);
  EXPECT_EQ(box->ownerContext, &owner);
  EXPECT_EQ(CGumpManager::modal, box);
  // The helper matches by art, so this line ties Yes to x 100 on the right and No to x 37 on the
  // left.
  ExpectButtons(Buttons(box), {{100, 75, 2074, 2075, 2076}, {37, 75, 2071, 2072, 2073}});
  ASSERT_EQ(automation.events.size(), 1u);
  EXPECT_EQ(automation.events[0].number, 26);
  EXPECT_EQ(automation.events[0].window, box);
  EXPECT_EQ(automation.events[0].text, "Quit now?");
  EXPECT_TRUE(automation.events[0].filed);
  // The message stays in its area.
  const ScreenRect text = TextOverArt(box, 2070);
  ASSERT_GE(text.left, 33);
  EXPECT_GE(text.top, 30);
  EXPECT_LE(text.right, 148);
  // The text has to end at 63, above the buttons, which begin at 75.
  EXPECT_LE(text.bottom, 63);

  // Outside the box no window takes the mouse.
  desk.Click(5, 5);
  // The click at (5, 5) lies over the window behind, yet its log stays empty because the modal box
  // keeps the mouse.
  EXPECT_TRUE(log.empty());
  // A right click only gives the capture back.
  desk.Click(box->x + 5, box->y + 5, true);
  EXPECT_EQ(CGumpManager::modal, box);
  EXPECT_EQ(MouseManager::GetCapture(), nullptr);
  ClickChild(gumptest::GumpHarness::ButtonWithArt(box, 2074));
  EXPECT_EQ(g_yes, 1);
  // The Yes callback left the box open, and an open box stays the modal window.
  EXPECT_EQ(CGumpManager::modal, box);
  ClickChild(gumptest::GumpHarness::ButtonWithArt(box, 2071));
  EXPECT_EQ(CGumpManager::head, back);
  EXPECT_EQ(CGumpManager::modal, nullptr);
  // Still 1: pressing No ran the other callback.
  EXPECT_EQ(g_yes, 1);
  delete back;
}

TEST_F(ConfirmTest, TheHtmlBoxOfTheMetricsQuestionFramesItsTextUnderOneButtonAndLeavesOtherWindowsTheirClicks) {
  auto* back = Add<PlainGump>(nullptr, "back", 0, 0, 640, 480, 1, &log);
  // World entry's opener, as the start-up's login road answers it.
  GumpLoginRoad gumpRoad;
  gumpRoad.OpenMetricsQuestion();
  // Must hold before the cast below, which would otherwise treat the plain window as a YesNo box.
  ASSERT_NE(CGumpManager::head, back);
  auto* box = static_cast<CYesNoGump*>(CGumpManager::head);
  EXPECT_STREQ(box->className, "YesNo gump");
  EXPECT_EQ(box->gumpArtId, 2070);
  EXPECT_EQ(box->width, 400);
  EXPECT_EQ(box->height, 300);
  // Half of the box's 400 by 300 is taken from the screen's middle. The size is set by the box
  // here, not by the art.
  EXPECT_EQ(box->x, GetGameWindowHalfWidth() - 200);
  EXPECT_EQ(box->y, GetGameWindowHalfHeight() - 150);
  EXPECT_EQ(CGumpManager::modal, nullptr);
  // Unlike the modal box, this one sends no window event.
  EXPECT_TRUE(automation.events.empty());

  // The two frames painted once, nothing else in the bitmap.
  Image16 frames(400, 300);
  DrawResizePicInRect(0, 0, 400, 300, 5054, frames);
  DrawResizePicInRect(10, 10, 380, 250, 3500, frames);
  // Compares all 120000 pixels, so even one stray pixel of text or button in the window's own
  // bitmap fails.
  EXPECT_TRUE(std::equal(frames.data(), frames.data() + 400 * 300, box->FrameBitmap(0)->data()));

  ASSERT_NE(box->htmlBox, nullptr);
  EXPECT_EQ(box->htmlBox->parent, box);
  // The text box spans x 25 to 375 and y 30 to 230, inside the inner frame, which spans 10 to 390
  // and 10 to 260.
  EXPECT_EQ(box->htmlBox->x, 25);
  EXPECT_EQ(box->htmlBox->y, 30);
  EXPECT_EQ(box->htmlBox->width, 350);
  EXPECT_EQ(box->htmlBox->height, 200);
  EXPECT_EQ(box->htmlBox->flags, 8322u);
  ASSERT_NE(GetGumpText(1062552), nullptr);
  EXPECT_EQ(box->htmlBox->Text(), std::u16string(GetGumpText(1062552)));

  int32_t bw = 0, bh = 0;
  GetGumpArtSize(2074, &bw, &bh);
  // A single button, centred on the width of 400 and ending 10 pixels above the lower edge.
  ExpectButtons(Buttons(box), {{200 - bw / 2, 300 - bh - 10, 2074, 2075, 2076}});
  desk.Frame();
  EXPECT_TRUE(KeepPicture("metrics_question", 640, 480, GumpHarness::Shown()));

  // Not modal: the window behind takes a click outside the box.
  desk.Click(5, 5);
  EXPECT_FALSE(log.empty());
  // Empties the log of the click that was meant to go through.
  log.clear();
  // A right click leaves it; its button closes it.
  desk.Click(box->x + 5, box->y + 5, true);
  EXPECT_EQ(CGumpManager::head, box);
  ClickChild(gumptest::GumpHarness::ButtonWithArt(box, 2074));
  EXPECT_EQ(CGumpManager::head, back);

  // With a button of the caller's own, the button gets the box.
  g_yes = 0;
  // Built directly and filed by hand, since the opener above chooses its own callback.
  CGumpManager::AddGump(CYesNoGump::CYesNoGumpHtml(u"<b>Notice</b>", CountYes, nullptr), nullptr);
  auto* own = static_cast<CYesNoGump*>(CGumpManager::head);
  ClickChild(gumptest::GumpHarness::ButtonWithArt(own, 2074));
  EXPECT_EQ(g_yes, 1);
  // CountYes does not close the box, so the test removes it itself.
  EXPECT_EQ(CGumpManager::head, own);
  delete own;
  delete back;
}

TEST_F(ConfirmTest, TheWaitingBoxAtTheEndOfPlayTakesEveryClickAndStaysOnARightClick) {
  auto* back = Add<PlainGump>(nullptr, "back", 0, 0, 640, 480, 1, &log);
  int owner = 0;
  auto* box = Add<CIGR_SaveGump>(nullptr, u"Saving your time of play", &owner);
  int32_t w = 0, h = 0;
  GetGumpArtSize(2070, &w, &h);
  EXPECT_STREQ(box->className, "IGRSave gump");
  EXPECT_EQ(box->x, GetGameWindowHalfWidth() - w / 2);
  EXPECT_EQ(box->y, GetGameWindowHalfHeight() - h / 2);
  EXPECT_EQ(box->ownerContext, &owner);
  EXPECT_EQ(CGumpManager::modal, box);
  // No children means no button: the player cannot end the wait from the box.
  EXPECT_EQ(box->firstChild, nullptr);
  const ScreenRect text = TextOverArt(box, 2070);
  ASSERT_GE(text.left, 33);
  EXPECT_GE(text.top, 30);
  // The margins mirror the left and top ones, 33 pixels at the sides and 30 above and below.
  EXPECT_LE(text.right, w - 33);
  EXPECT_LE(text.bottom, h - 30);
  desk.Press(2, 2);
  EXPECT_EQ(MouseManager::GetCapture(), box);
  desk.Release(2, 2);
  desk.Click(600, 400, true);
  EXPECT_EQ(CGumpManager::modal, box);
  EXPECT_EQ(MouseManager::GetCapture(), nullptr);
  // Checked last, so it covers both the left press and the right click.
  EXPECT_TRUE(log.empty());
  delete box;
  // Deleting the box must clear the modal pointer, or it would go on naming a window that is gone.
  EXPECT_EQ(CGumpManager::modal, nullptr);
  delete back;
}

TEST_F(ConfirmTest, TheConfirmationsAreDraggedByTheirBodies) {
  // Made one at a time: a modal box is the modal window from its making.
  const std::vector<std::function<CGump*()>> makers{
      [] { return new CYesNoGump("Drag?", CloseOwnerGump, CloseOwnerGump, nullptr); },
      [] { return new CIGR_SaveGump(u"Drag", nullptr); }, [] { return new CPlayCharGump("Di", 0); },
      [] { return new CDeleteCharGump("Di", 0); }};
  for (const auto& make : makers) {
    CGump* box = make();
    CGumpManager::AddGump(box, nullptr);
    const int32_t x0 = box->x, y0 = box->y;
    // Three pixels in from the corner is the window's body, clear of buttons and fields, so the
    // press starts a drag.
    desk.Press(x0 + 3, y0 + 3);
    desk.MoveTo(x0 + 33, y0 + 23);
    desk.Release(x0 + 33, y0 + 23);
    // The window moves by the pointer's own distance, 33 - 3 = 30 across and 23 - 3 = 20 down,
    // without jumping to the pointer.
    EXPECT_EQ(box->x, x0 + 30) << box->className;
    EXPECT_EQ(box->y, y0 + 20) << box->className;
    EXPECT_EQ(MouseManager::GetCapture(), nullptr);
    // Far off the screen it is held back with a part left to grab.
    desk.Press(box->x + 3, box->y + 3);
    desk.MoveTo(box->x + 2000, box->y + 3);
    desk.Release(box->x + 2000, box->y + 3);
    // The pointer went 2000 pixels to the right, yet the left edge must stay on the 640 pixel wide
    // screen.
    EXPECT_LT(box->x, 640) << box->className;
    // Removed before the next maker runs, because a modal box still alive would take the next
    // window's mouse input.
    delete box;
  }
}

}  // namespace
}  // namespace gumptest
