// The journal window: a resizable scroll that shows the journal
// (comm/TextManager.h) as word-wrapped text, newest at the bottom, with a
// scroll thumb, up and down arrows, a button that jumps back to the newest
// text, a minimise button and a resize grip.
//
// The window follows the newest text until the player scrolls; from then on
// new texts leave its position alone until the jump button is used. The jump
// button's frame is that flag: 0 while following (its first art is none, so
// it shows nothing), 1 once scrolled away.
#pragma once

#include <cstdint>
#include <vector>

#include "gumps/Gump.h"
#include "gumps/ClickState.h"

struct JournalEntry;
class CButtonGump;
class CThumbGump;

class CTextGump : public CGump {
 public:
  static constexpr int32_t kTopArt = 2080, kBottomArt = 2083, kMinimisedArt = 2096;
  static constexpr int32_t kMinimiseArt = 2093, kGripArt = 2094, kGripDownArt = 2095;
  static constexpr int32_t kJumpArt = 2092, kUpArt = 2084, kDownArt = 2085, kThumbArt = 31;
  static constexpr int32_t kCrestArt = 2090, kRuleArt = 2091;
  static constexpr int32_t kStartHeight = 300, kMinHeight = 220;
  static constexpr int32_t kTextLeft = 38, kTextTop = 68;
  static constexpr int32_t kArrowStep = 6, kPageEntries = 10;

  CTextGump(int32_t x, int32_t y);
  ~CTextGump() override;
  // The journal windows open, oldest first: a line refreshes these without
  // walking every window. A window leaves as its teardown begins.
  static const std::vector<CTextGump*>& Open();
  void LeaveLists() override;

  void Draw(const ScreenRect& dirty) override;
  bool HitTest(int32_t x, int32_t y) override;
  CGump* GetGumpAt(int32_t x, int32_t y, CGump* excluded) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  void CheckClick() override;
  void OnThumbMove(int32_t position, int32_t range, CGump* thumb) override;
  void SetSize(int32_t w, int32_t h, int32_t flag) override;
  bool IsTextGump() override { return true; }

  void ScrollToNewest();
  // The lock toggle's command.
  static void FollowNewest(CGump* owner);
  void Redraw(int32_t, int32_t);
  void RepositionThumb();
  bool IsScrolledAway() const;
  void MarkScrolledAway();
  void ScrollUp();
  void ScrollDown();
  // A press on the scroll track at y: ten entries toward the oldest or the
  // newest, by the side of the thumb.
  void TrackPress(int32_t y);
  bool IsMinimised() const { return altSize != 0; }

  // The drawn height of an entry at the text width.
  int32_t EntryHeight(const JournalEntry* entry) const;

  JournalEntry* firstVisible = nullptr;
  int32_t lineOffset = 0;
  bool buttonHeld = false, dragging = false;
  ClickCount click;
  int32_t pressX = 0, pressY = 0;
  int32_t repeatCounter = 0;
  int32_t textLeft = kTextLeft, textTop = kTextTop, textRight = 0, textBottom = 0;
  CThumbGump* thumb = nullptr;
  CButtonGump* jump = nullptr;

 private:
  // The scroll without the text at the window's size, drawn again when the
  // size or the data change.
  const Image16& Background();
  void ComputeTextArea();
  bool OnTrack(int32_t x, int32_t y) const;

  Image16 background_;
  uint64_t backgroundStamp_ = 0;
};

// What the scroll-shaped windows (the journal, the tips) share besides
// their grip (ResizeTextGump): the relayout of a new size: a thumb moves
// with the right edge and lengthens with the height, the jump button
// follows both edges, and any other child follows the edge it lies nearer
// to.
void MoveScrollWindowChildren(CGump* window, int32_t newWidth, int32_t newHeight, CThumbGump* thumb, CGump* jump);
