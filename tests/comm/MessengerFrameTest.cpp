// The messenger's window frame and its boxes on the headless desk: the
// placements' arithmetic, the minimum size, every button kind's arts and
// report, the minimised icon that follows the unread mail, the mouse rules
// (boxes stay put, a right release closes) and what each box reports to its
// owner or does without one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "comm/CommServices.h"
#include "comm/HTMLGump.h"
#include "comm/MessengerBoxes.h"
#include "comm/MessengerDraw.h"
#include "comm/MessengerState.h"
#include "gumps/ButtonGump.h"
#include "gumps/DesktopFile.h"
#include "gumps/GumpManager.h"
#include "gumps/HTMLBox.h"
#include "platform/platform.h"
#include "render/GumpArt.h"
#include "support/GumpHarness.h"
#include "MessengerDesk.h"
#include "app/MemoryManager.h"

namespace {

// A window that keeps what its boxes and buttons report.
class OwnerWindow : public HTMLGump {
 public:
  // Registers itself as a top-level window at (100, 100). The expectations below count on that
  // corner: the restored icon, the dragged window and the saved rectangle are all checked against
  // it. 400 by 300 is above the 320 by 160 minimum, so SetSize keeps it.
  OwnerWindow() {
    x = 100;
    y = 100;
    SetSize(400, 300, 0);
    CGumpManager::AddGump(this, nullptr);
  }
  // The returned value is the owner's verdict: true lets the reporting box close, false keeps it
  // open. Tests set `agree` to choose between them.
  bool OnDialogResult(int32_t code, const std::u16string& text, int32_t index) override {
    results.push_back({code, text, index});
    return agree;
  }
  void OnCommand(int32_t kind) override { commands.push_back(kind); }
  struct Result {
    int32_t code;
    std::u16string text;
    int32_t index;
  };
  std::vector<Result> results;
  std::vector<int32_t> commands;
  bool agree = true;
};

class MessengerFrame : public messengertest::MessengerDesk {
 protected:
  // A click on a window's button of a kind, through the window procedure.
  void Press(HTMLGump* window, int32_t kind) {
    // `buttons` is indexed by kind and holds null for a kind not added. A failed ASSERT leaves
    // only this helper, so the calling test goes on to its own checks.
    CButtonGump* b = window->buttons[size_t(kind)];
    ASSERT_NE(b, nullptr) << kind;
    desk.Frame();
    ASSERT_TRUE(desk.ClickOn(b)) << kind;
  }

};

// The x values follow from a margin of corner width plus 5, here 15. With four buttons of 40 in
// 320, place 1 is 15, place 3 is 15 + 40 + 43 = 98 and place 5 is 320 - 15 - 40 = 265. Place 2
// centres: (320 - 40) / 2 = 140. For six buttons, the space left to share is 320 - 20 - 240 - 10 =
// 50.
TEST(MessengerPlacement, CodedPlacesSpreadFourAndSixButtonsEvenly) {
  struct Case {
    int32_t placement, W, cw, bw, x;
  } cases[] = {
      // The gap of four: (320 - 20 - 160 - 10) / 3 = 43.
      {3, 320, 10, 40, 98},
      {4, 320, 10, 40, 320 - 10 - 5 - 80 - 43},
      {1, 320, 10, 40, 15},
      {5, 320, 10, 40, 265},
      {2, 320, 10, 40, 140},
      // Six: the product is taken before the division, (2 x 50) / 5 = 20
      // where 2 x (50 / 5) would also be 20 but (3 x 51) / 5 = 30 is not 3 x 10.
      {6, 320, 10, 40, 15 + 40 + 50 / 5},
      {7, 320, 10, 40, 15 + 80 + 100 / 5},
      {8, 321, 10, 40, 15 + 120 + (3 * 51) / 5},
      {9, 321, 10, 40, 15 + 160 + (4 * 51) / 5},
      // Rounding toward zero in a window too narrow for its buttons.
      {3, 100, 10, 40, 15 + 40 + (100 - 20 - 160 - 10) / 3},
      {0, 320, 10, 40, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HTMLButtonX(c.placement, c.W, c.cw, c.bw), c.x) << c.placement << " in " << c.W;
}

TEST_F(MessengerFrame, EveryButtonKindHasItsArtsAndKindsThreeToFourteenReportThemselves) {
  // One row for each kind, in kind order, as normal, hover and pressed art; 0 stands where a kind
  // has no hover picture. A new kind needs its row at the matching index, since both loops below
  // look rows up by kind.
  const std::vector<std::vector<int32_t>> arts = {
      {2703, 0, 2703},    {2710, 0, 2711},    {2708, 0, 2709},    {4023, 4024, 4025}, {4020, 4021, 4022},
      {4014, 4015, 4016}, {4029, 4030, 4031}, {4014, 4015, 4016}, {4017, 4018, 4019}, {4002, 4003, 4004},
      {4005, 4006, 4007}, {4026, 4027, 4028}, {4011, 4012, 4013}, {4008, 4009, 4010}, {211, 0, 210}};
  for (int32_t kind = 3; kind < kHtmlButtonKinds; ++kind) {
    auto* w = new OwnerWindow;
    CButtonGump* b = w->AddButton(kind, 0);
    ASSERT_NE(b, nullptr);
    // The refused second call must also leave the first placement alone: it asks for 2, and the
    // next check still finds 0.
    EXPECT_EQ(w->AddButton(kind, 2), nullptr) << "a kind is made once";
    EXPECT_EQ(w->placements[size_t(kind)], 0);
    EXPECT_EQ((std::vector<int32_t>{b->gumpArtId, b->hoverArt, b->downArt}), arts[size_t(kind)]) << kind;
    w->Layout();
    Press(w, kind);
    EXPECT_EQ(w->commands, std::vector<int32_t>{kind}) << kind;
    // The toggle keeps its state between clicks, so it takes a second press to show that it
    // returns to frame 0. That press adds another command, which is why the command list is
    // compared before it.
    if (kind == kHtmlToggle) {
      EXPECT_EQ(b->currentFrame, 1) << "the toggle shows its other picture";
      Press(w, kind);
      EXPECT_EQ(b->currentFrame, 0);
    }
    // Each window opens at the same corner, so the last one goes before the next is pressed.
    delete w;
  }
  for (int32_t kind : {0, 1, 2}) {
    const HTMLButtonArt& a = HTMLButtonArts(kind);
    EXPECT_EQ((std::vector<int32_t>{a.normal, a.hover, a.pressed}), arts[size_t(kind)]);
  }
  auto* w = new OwnerWindow;
  // Kinds on either side of the valid range, 0 to 14, give null and make no button.
  EXPECT_EQ(w->AddButton(-1, 1), nullptr);
  EXPECT_EQ(w->AddButton(15, 1), nullptr);
}

TEST_F(MessengerFrame, TheMinimumRaisesSetSizeButNotResizeAndButtonsTakeTheirPlaces) {
  auto* w = new OwnerWindow;
  w->SetSize(100, 50, 0);
  EXPECT_EQ(w->width, 320);
  EXPECT_EQ(w->height, 160);
  // Resize takes sizes below the minimum that SetSize enforces, but a width and height that are
  // not positive leave the old size standing.
  w->Resize(100, 50);
  EXPECT_EQ(w->width, 100);
  EXPECT_EQ(w->height, 50);
  w->Resize(0, -3);
  EXPECT_EQ(w->width, 100);
  EXPECT_EQ(w->height, 50);

  // Back to a known size, because the expected places below are worked out from 400 by 300.
  w->SetSize(400, 300, 0);
  CButtonGump* grip = w->AddButton(kHtmlGrip, 0);
  CButtonGump* minimise = w->AddButton(kHtmlMinimise, 0);
  CButtonGump* close = w->AddButton(kHtmlClose, 0);
  CButtonGump* ok = w->AddButton(kHtmlOk, 3);
  CButtonGump* send = w->AddButton(kHtmlSend, 0);
  w->Layout();
  int32_t cw = 0, ch = 0;
  GetGumpArtSize(htmlart::kCornerTopRight, &cw, &ch);
  EXPECT_EQ(grip->x, 400 - grip->width);
  EXPECT_EQ(grip->y, 300 - grip->height);
  EXPECT_EQ(close->x, 400 - close->width - cw);
  EXPECT_EQ(close->y, 12);
  // Minimise stands directly left of close, so its place depends on the close button's width as
  // well as the corner's.
  EXPECT_EQ(minimise->x, 400 - minimise->width - cw - close->width);
  EXPECT_EQ(minimise->y, 12);
  EXPECT_EQ(ok->x, HTMLButtonX(3, 400, cw, ok->width));
  EXPECT_EQ(ok->y, 300 - ch);
  // Send was added with placement 0 and still lands in the centre: its kind fixes the place, while
  // OK follows the placement code it was given.
  EXPECT_EQ(send->x, (400 - send->width) / 2);
  // A window narrower than its corner and buttons keeps them on it.
  w->Resize(60, 40);
  // The plain formula would put the button left of the window at this width, so the place is held
  // at 0.
  EXPECT_EQ(close->x, 0);
  EXPECT_GE(ok->y, 0);
}

TEST_F(MessengerFrame, TheMinimisedIconShowsWhetherMailIsUnreadAtEachDraw) {
  auto* w = new OwnerWindow;
  w->Minimize();
  int32_t iw = 0, ih = 0;
  GetGumpArtSize(htmlart::kIconRead, &iw, &ih);
  EXPECT_EQ(w->altWidth, iw);
  // A pixel where the two icons differ.
  int32_t px = -1, py = -1;
  // The search stops at the first pixel that has a colour in both icons and a different one in
  // each. Zero pixels are passed over, so the probes below can tell the two pictures apart by one
  // point.
  for (int32_t y0 = 0; y0 < ih && px < 0; ++y0)
    for (int32_t x0 = 0; x0 < iw && px < 0; ++x0)
      if (GetGumpArtPixel(htmlart::kIconUnread, x0, y0) != GetGumpArtPixel(htmlart::kIconRead, x0, y0) &&
          GetGumpArtPixel(htmlart::kIconUnread, x0, y0) != 0 && GetGumpArtPixel(htmlart::kIconRead, x0, y0) != 0) {
        px = x0;
        py = y0;
      }
  ASSERT_GE(px, 0);
  // Only the service's answer changes here; nothing tells the window. The next frame must ask for
  // the count again to show the other icon.
  comm.unread = 2;
  desk.Frame();
  EXPECT_EQ(gumptest::GumpHarness::Probe(w->x + px, w->y + py), GetGumpArtPixel(htmlart::kIconUnread, px, py));
  comm.unread = 0;
  desk.Frame();
  EXPECT_EQ(gumptest::GumpHarness::Probe(w->x + px, w->y + py), GetGumpArtPixel(htmlart::kIconRead, px, py));
  // A double click on the icon restores the window.
  desk.DoubleClick(w->x + px, w->y + py);
  EXPECT_EQ(w->altSize, 0);
  EXPECT_EQ(w->x, 100);
}

TEST_F(MessengerFrame, OnlyAWindowWithAGripMovesAndARightReleaseClosesAnyOfThem) {
  auto* movable = new OwnerWindow;
  // The reference turns null when the window is deleted, so closing can be checked without
  // touching a dead pointer.
  const LiveRef<CGump> movableLive = movable;
  movable->AddButton(kHtmlGrip, 0);
  movable->Layout();
  YesNoBox* box = OpenYesNoBox(nullptr, kResultDelete, u"Delete?", 300, 20, 150, 100);
  const LiveRef<CGump> boxLive = box;
  desk.Frame();
  struct Case {
    CGump* window;
    int32_t startX, startY, endX, endY;
  } cases[] = {{movable, 100, 100, 130, 110}, {box, 300, 20, 300, 20}};
  // The two press points do not cover each other: (160, 104) lies left of the box, and (360, 24)
  // lies above the movable window.
  for (const Case& c : cases) {
    // A press on the frame's top edge, dragged 30 right and 10 down.
    const int32_t sx = c.window->x + 60, sy = c.window->y + 4;
    desk.Press(sx, sy);
    desk.MoveTo(sx + 30, sy + 10);
    desk.Release(sx + 30, sy + 10);
    EXPECT_EQ(c.window->x, c.endX);
    EXPECT_EQ(c.window->y, c.endY);
  }
  // The movable window now stands at (130, 110), so the point is taken from its current place. The
  // last argument makes this a right click.
  desk.Click(movable->x + 60, movable->y + 4, true);
  EXPECT_EQ(movableLive.get(), nullptr);
  desk.Click(box->x + 60, box->y + 4, true);
  EXPECT_EQ(boxLive.get(), nullptr);
}

TEST_F(MessengerFrame, ThePreDrawSavesTheWorldUnderChildrenThatReachOutOfTheWindow) {
  auto* w = new OwnerWindow;
  CButtonGump* b = w->AddButton(kHtmlOk, 0);
  b->x = w->width + 10;
  b->y = -20;
  const ScreenRect r = MessengerWindowRect(w);
  // Child places are relative to the window, so the button at y -20 lifts the top from 100 to 80
  // and its right edge sets the right side. The bottom stays the window's own.
  EXPECT_EQ(r, (ScreenRect{100, 80, 100 + w->width + 10 + b->width, 100 + w->height}));
  w->Minimize();
  const ScreenRect icon = MessengerWindowRect(w);
  // Once minimised, the rectangle is the icon's width, and the button reaching outside no longer
  // widens it.
  EXPECT_EQ(icon.right - icon.left, w->altWidth);
}

TEST_F(MessengerFrame, BoxesReportTheirCodesAndCloseAsTheirOwnerOrCodeSays) {
  struct Case {
    const char* name;
    bool owned;
    bool agree;
    int32_t code;
    int32_t pressed;
    bool reported;
    bool closed;
    bool chatOpened;
  } cases[] = {
      {"owned, agreed", true, true, kResultDelete, kHtmlOk, true, true, false},
      {"owned, refused", true, false, kResultDeleteSelected, kHtmlOk, true, false, false},
      {"owned, cancelled", true, true, kResultDelete, kHtmlCancel, false, true, false},
      {"no owner, the chat accepted", false, true, kResultAcceptGMChat, kHtmlOk, false, true, true},
      {"no owner, another code", false, true, kResultDelete, kHtmlOk, false, true, false},
      {"no owner, the chat declined", false, true, kResultAcceptGMChat, kHtmlCancel, false, true, false},
  };
  // OK with an owner reports, and the owner's answer decides whether the box closes. Cancel closes
  // without a report. Without an owner, OK opens the chat only for the chat code and otherwise
  // just closes the box.
  for (const Case& c : cases) {
    auto* owner = new OwnerWindow;
    owner->agree = c.agree;
    YesNoBox* box = OpenYesNoBox(c.owned ? owner : nullptr, c.code, u"Sure?", 10, 10, 150, 100);
    const LiveRef<CGump> boxLive = box;
    EXPECT_EQ(box->parent, c.owned ? owner : nullptr) << c.name;
    EXPECT_EQ(box->placements[kHtmlOk], 1);
    EXPECT_EQ(box->placements[kHtmlCancel], 5);
    EXPECT_EQ(box->buttons[kHtmlGrip], nullptr) << "a box has no grip";
    Press(box, c.pressed);
    EXPECT_EQ(owner->results.size(), c.reported ? 1u : 0u) << c.name;
    if (c.reported) {
      EXPECT_EQ(owner->results[0].code, c.code);
      EXPECT_EQ(owner->results[0].text, u"");
      EXPECT_EQ(owner->results[0].index, 0);
    }
    EXPECT_EQ(boxLive.get() == nullptr, c.closed) << c.name;
    EXPECT_EQ(CGumpManager::gmChatGump != nullptr, c.chatOpened) << c.name;
    // The chat window must be gone before the next case, which may expect none. Deleting null is
    // harmless in the cases that opened none.
    delete CGumpManager::gmChatGump;
    delete owner;
  }
}

TEST_F(MessengerFrame, TheOkBoxAndTheDescriptionEditorKeepTheirShapesAndReportTheirResults) {
  auto* owner = new OwnerWindow;
  OkBox* ok = OpenOkBox(owner, kResultNotice, u"Sent.", 0, 0, 100, 60);
  const LiveRef<CGump> okLive = ok;
  // The requested width of 100 is raised to 150, and the text height below is measured for that
  // width less one corner.
  EXPECT_EQ(ok->width, 150);
  // At least 100 high, and as high as its line above its button needs.
  int32_t cw = 0, ch = 0;
  GetGumpArtSize(htmlart::kCornerTopRight, &cw, &ch);
  EXPECT_EQ(ok->height, std::max(100, ch + 2 + MessengerTextHeight(u"Sent.", HTMLGump::kPromptStyle, 150 - cw) + ch));
  EXPECT_EQ(ok->buttons[kHtmlOk]->y, ok->height - ch);
  EXPECT_EQ(ok->placements[kHtmlOk], 2);
  EXPECT_EQ(ok->buttons[kHtmlOk]->x, (150 - ok->buttons[kHtmlOk]->width) / 2);
  Press(ok, kHtmlOk);
  ASSERT_EQ(owner->results.size(), 1u);
  EXPECT_EQ(owner->results[0].code, kResultNotice);
  EXPECT_EQ(okLive.get(), nullptr);
  // Emptied so that the count at the end covers the two editors alone.
  owner->results.clear();

  // Both editors close on OK, but the one with empty text sends its owner nothing.
  for (const std::u16string& text : {std::u16string(u"help desk"), std::u16string()}) {
    DescriptionBox* editor = OpenDescriptionEditor(owner, u"Brenna", text, 20, 20, 150, 50);
    const LiveRef<CGump> editorLive = editor;
    EXPECT_EQ(editor->title, u"Edit Description");
    EXPECT_EQ(editor->titleCentred, 1);
    EXPECT_EQ(editor->prompt, u"Brenna");
    EXPECT_EQ(editor->promptAboveBody, 1);
    // The requested height of 50 is raised to 75.
    EXPECT_EQ(editor->height, 75);
    ASSERT_NE(editor->bodyBox, nullptr);
    EXPECT_EQ(editor->bodyBox->flags, 309u);
    EXPECT_EQ(editor->Text(), text);
    Press(editor, kHtmlOk);
    EXPECT_EQ(editorLive.get(), nullptr);
  }
  // Only the editor with text reported it.
  ASSERT_EQ(owner->results.size(), 1u);
  EXPECT_EQ(owner->results[0].code, kResultDescription);
  EXPECT_EQ(owner->results[0].text, u"help desk");
}

}  // namespace
