/*
 * Turns a server text into a scroll window that the player can page, drag, resize and close. Show
 * either records a version number or cuts the text with BreakLines and builds a window, whose
 * constructor lays out the children and adds itself to the window list. The scroll state is
 * firstVisible, an index into lines: track presses, thumb moves and resizes end in Redraw, which
 * paints from that line down into frame 0. The mouse handlers and CheckClick share buttonHeld,
 * dragging, click and the press point to tell a held track, a drag and a double click apart.
 */
#include "menus/TipsGump.h"

#include <algorithm>
#include <cstdio>

#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/MainWindow.h"
#include "app/Presentation.h"
#include "data/FontManager.h"
#include "gumps/ButtonGump.h"
#include "gumps/DesktopFile.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "gumps/ResizeGump.h"
#include "gumps/ScrollBackground.h"
#include "gumps/ToggleControl.h"
#include "menus/TextGump.h"
#include "net/ClientPackets.h"
#include "net/NetServices.h"
#include "platform/platform.h"

namespace {

constexpr int32_t kTipX = 200, kTipY = 100, kNoticeX = 20, kNoticeY = 20;
constexpr int32_t kNearPointerTipX = 450, kNearPointerTipY = 500;
constexpr int32_t kNearPointerWidth = 800, kNearPointerHeight = 600;
constexpr int32_t kBoxFont = 9, kBoxHue = 648;
// Between the box and the buttons beside it.
constexpr int32_t kBoxGap = 4;
constexpr int32_t kDragDistance = 4;
// Both are distances back from the window's right edge, so the track follows a resize: at width
// 280 it covers x 232 to 255.
constexpr int32_t kTrackLeft = 48, kTrackRight = 25;
constexpr int32_t kThumbHalf = 8;
constexpr char kLineEnd = 13;

// One piece of text (no line ends) cut to the wrap width at blanks. A piece
// whose first character alone is wider than the line stays whole.
void BreakPiece(std::string piece, std::vector<std::string>* out) {
  // MeasureString gives the index of the last character that fits, or a negative value once the
  // rest needs no cut. An end of 9 pushes ten characters and goes on at index 10.
  for (int32_t end; (end = FontManager::MeasureString(CTipsGump::kFont, piece.c_str(), CTipsGump::kWrapWidth)) >= 0;) {
    out->push_back(piece.substr(0, size_t(end) + 1));
    size_t next = size_t(end) + 1;
    // The blank the line was broken at goes; a word cut where it stopped
    // fitting keeps every character.
    if (next < piece.size() && piece[next] == ' ') ++next;
    piece.erase(0, next);
  }
  out->push_back(piece);
}

}  // namespace

// Works in two passes: first by carriage returns and pixel width, then by character count. A text
// of fewer than two characters gives no lines.
std::vector<std::string> CTipsGump::BreakLines(const std::string& text) {
  std::vector<std::string> wrapped;
  if (text.size() < 2) return wrapped;
  size_t start = 0;
  // The bound includes text.size() so that the piece after the last line end is still looked at.
  // "A\rB\r" gives A and B, then stops with start at 4 instead of adding an empty third line.
  while (start <= text.size()) {
    size_t end = text.find(kLineEnd, start);
    if (end == std::string::npos) end = text.size();
    // A line end as the text's last character ends the text there.
    if (end == text.size() && start == text.size() && start > 0) break;
    BreakPiece(text.substr(start, end - start), &wrapped);
    start = end + 1;
  }
  std::vector<std::string> lines;
  for (const std::string& line : wrapped) {
    // The at == 0 test keeps an empty line as one blank row. A line of 160 characters becomes
    // pieces of 79, 79 and 2.
    for (size_t at = 0; at == 0 || at < line.size(); at += kMaxLineChars) {
      // Tested before the push, so exactly 99 lines pass without a report and the hundredth
      // triggers it.
      if (lines.size() == kMaxLines) {
        KOReport::message("HandleTip: the text needs more than %zu lines; the rest is not shown\n", kMaxLines);
        return lines;
      }
      lines.push_back(line.substr(at, kMaxLineChars));
    }
  }
  return lines;
}

void CTipsGump::Show(uint8_t type, uint32_t number, const std::string& text) {
  char value[16];
  snprintf(value, sizeof value, "%d", int32_t(number));
  // Only the number matters for this type, so it returns before any window is built. Type 0 is a
  // tip; other values are shown as a notice, whose number is not kept.
  if (type == kVersionOnly) {
    g_Config.currentVer = int32_t(number);
    saveConfigDirective(kCfgCurrentVer, value);
    return;
  }
  const bool isTip = type == kTip;
  // With a saved desktop on a large enough game window the window opens
  // beside the pointer, where the player's attention is.
  const bool nearPointer = Desktop().windowApplied && GetGameWindowWidth() >= kNearPointerWidth &&
                           GetGameWindowHeight() >= kNearPointerHeight;
  // The pointer is not handed to AddGump here because the constructor has already done that.
  auto* window = new CTipsGump(nearPointer ? kNearPointerTipX : isTip ? kTipX : kNoticeX,
                               nearPointer ? kNearPointerTipY : isTip ? kTipY : kNoticeY, BreakLines(text), isTip);
  if (nearPointer) window->PlaceNearMouse();
  if (isTip) {
    // SendRequest reads this number back to tell the server which tip Previous or Next counts
    // from.
    g_Config.lastTip = int32_t(number);
    saveConfigDirective(kCfgLastTip, value);
  }
}

CTipsGump::CTipsGump(int32_t x0, int32_t y0, const std::vector<std::string>& lines0, bool tip0)
    : lines(lines0), tip(tip0) {
  className = "tips gump";
  if (lines.size() > kMaxLines) lines.resize(kMaxLines);
  x = tip ? x0 : kNoticeX;
  y = tip ? y0 : kNoticeY;
  width = RowLengthFor(std::max(GumpArtWidth(kTopArt), 1));
  height = kStartHeight;
  rowLength = width;
  ComputeTextArea();
  // Frame 0 is the full scroll, painted again by Redraw; frame 1 is the minimised picture, drawn
  // once here. The sizes are held to at least 1 so that missing art still gives a bitmap.
  AllocateFrames(2);
  const int32_t minimisedArt = tip ? kTipMinimised : kNoticeMinimised;
  GetGumpArtSize(minimisedArt, &altWidth, &altHeight);
  Image16& face = MakeFrameBitmap(1, std::max(altWidth, 1), std::max(altHeight, 1));
  DrawGumpArt(SpanCopyTransparent, minimisedArt, 0, 0, face.data(), face.width, face.height);

  const int32_t grip = GumpArtHeight(kGripArt);
  auto add = [this](CGump* child) {
    CGumpManager::AddGump(child, this);
    return child;
  };
  add(new CButtonGump(137, 0, this, CButtonGump::kPush, 0, [](CGump* owner) {
    if (owner) owner->Minimize();
  }, kMinimiseArt, kMinimiseArt, 0));
  add(new CButtonGump(137, height - grip - 3, this, CButtonGump::kPush, 0, ResizeTextGump, kGripArt,
                      kGripArt + 1, 0));
  add(new CButtonGump(249, 56, this, CButtonGump::kRepeat, 0, nullptr, kUpArt, kUpArt, 0));
  add(new CButtonGump(249, height - grip - 52, this, CButtonGump::kRepeat, 0, nullptr, kDownArt, kDownArt, 0));
  thumb = static_cast<CThumbGump*>(add(new CThumbGump(256, 72, true, height - grip - 56, 0, kThumbArt)));
  if (tip) {
    CGump* previous = add(new CButtonGump(35, height - grip - 24, this, CButtonGump::kRepeat, 0, [](CGump* owner) {
      if (owner) static_cast<CTipsGump*>(owner)->SendRequest(0);
    }, kPreviousArt, kPreviousArt, 0));
    CGump* next = add(new CButtonGump(251, height - grip - 24, this, CButtonGump::kRepeat, 0, [](CGump* owner) {
      if (owner) static_cast<CTipsGump*>(owner)->SendRequest(1);
    }, kNextArt, kNextArt, 0));
    // The box means the opposite of the setting: it starts ticked when showTips is off, and the
    // destructor turns it round again when saving.
    box = new CToggleControlGump(96, height - grip - 27, 0, kBoxOff, kBoxOn, kBoxFont, kBoxHue, kDontShow,
                                 g_Config.showTips ? 0 : 1, 0, 0);
    // The box's label ends before Next: one wider than the room right of
    // 96 starts further left, never before Previous ends.
    box->x = std::max(std::min(box->x, next->x - kBoxGap - box->width), previous->x + previous->width + kBoxGap);
    add(box.get());
  }
  // Needs the frames and the text area set up above. The window joins the list only after this,
  // with its children and picture complete.
  Redraw();
  CGumpManager::AddGump(this, nullptr);
}

// Every way of closing a tip passes here, so the box needs no handler of its own. A notice has no
// box and leaves the setting alone, as does a tip whose box is already gone.
CTipsGump::~CTipsGump() {
  if (!tip || !box) return;
  const bool dontShow = box && box->state;
  g_Config.showTips = dontShow ? 0 : 1;
  saveConfigDirective(kCfgShowTips, dontShow ? "no" : "yes");
}

// Both edges are inclusive, which is why Redraw adds 1 to them. A width of 280 gives text from x
// 38 to 231, 194 pixels; the starting height of 300 gives a bottom of 222.
void CTipsGump::ComputeTextArea() {
  textRight = width - 49;
  // An even text width.
  if ((textRight - textLeft + 1) % 2 != 0) textRight = width - 50;
  textBottom = height - 78;
}

// The text area depends on the window's size, so it is worked out after the relayout. The lines
// are not cut again, since kWrapWidth is fixed: a resize changes how much is visible, not where
// lines break. There is no jump button here, hence the null.
void CTipsGump::SetSize(int32_t w, int32_t h, int32_t) {
  MoveScrollWindowChildren(this, RowLengthFor(w), h, thumb, nullptr);
  ComputeTextArea();
  thumb->SetPosition(firstVisible, int32_t(lines.size()));
  Redraw();
}

// Direction 0 asks for the previous tip and 1 for the next; the number goes out as 16 bits.
void CTipsGump::SendRequest(uint8_t direction) {
  NetServicesSlot::Get().SendPacket(BuildTipRequestPacket(uint16_t(g_Config.lastTip), direction));
  // The destructor saves the box's choice here too. No member may be touched afterwards, and the
  // same holds for callers up the stack.
  delete this;
}

void CTipsGump::Redraw() {
  Image16& image = MakeFrameBitmap(0, width, height);
  const int32_t top = GumpArtHeight(kMinimiseArt);
  const int32_t grip = GumpArtHeight(kGripArt);
  DrawScrollBackground(kTopArt, 2, image, top, grip);
  if (tip)
    DrawGumpArt(SpanCopyTransparent, kTipTitle, 127, top + 9, image.data(), image.width, image.height);
  else
    DrawGumpArt(SpanCopyTransparent, kNoticeTitle, 112, top + 11, image.data(), image.width, image.height);
  DrawGumpArt(SpanCopyTransparent, kRuleArt, 30, top + 34, image.data(), image.width, image.height);
  DrawGumpArt(SpanCopyTransparent, kRuleArt, 31, height - grip - 48, image.data(), image.width, image.height);
  const ScreenRect area{textLeft, textTop, textRight + 1, textBottom + 1};
  for (int32_t k = 0; firstVisible + k < int32_t(lines.size()); ++k) {
    const int32_t lineY = textTop + kLineStep * k;
    // A line is drawn if it starts on or above the bottom row. At height 300 the twelfth starts at
    // 68 + 14 * 11 = 222 and is drawn; the next, at 236, ends the loop.
    if (lineY > textBottom) break;
    FontManager::DrawstringBuf(textLeft, lineY, kFont, 0, lines[size_t(firstVisible + k)].c_str(),
                               textRight - textLeft + 1, image.data(), image.width, area, 0, 0, false);
  }
}

bool CTipsGump::HitTest(int32_t px, int32_t py) {
  const int32_t w = IsMinimised() ? altWidth : width, h = IsMinimised() ? altHeight : height;
  return px >= 0 && py >= 0 && px < w && py < h;
}

// Pages by ten lines toward the press, comparing the thumb's top with where it would be if centred
// on the pointer. With 40 lines, firstVisible 25 goes back to 15, and 35 goes forward to 39, the
// last index.
void CTipsGump::TrackPress(int32_t py) {
  if (lines.empty()) return;
  const int32_t count = int32_t(lines.size());
  const bool back = py - kThumbHalf < thumb->y;
  firstVisible = back ? std::max(firstVisible - kPageLines, 0) : std::min(firstVisible + kPageLines, count - 1);
  thumb->SetPosition(firstVisible, count);
  // If the page carried the thumb beyond the pointer, the thumb is put at the press, within its
  // limits, and the first line is derived from there. A held press therefore settles at the
  // pointer instead of running to the end.
  const bool passed = back ? thumb->y < py - kThumbHalf : thumb->y > py - kThumbHalf;
  if (passed) {
    thumb->y = back ? std::max(py - kThumbHalf, thumb->minY) : std::min(py - kThumbHalf, thumb->maxY);
    OnThumbMove(thumb->Position(), thumb->Range(), thumb);
  }
  Redraw();
}

void CTipsGump::OnThumbMove(int32_t position, int32_t range, CGump*) {
  const int32_t count = int32_t(lines.size());
  if (position <= 1 || range <= 0)
    firstVisible = 0;
  else if (position == range)
    firstVisible = std::max(count - 1, 0);
  else
    firstVisible = position * count / range;
  Redraw();
}

void CTipsGump::OnLButtonDown(int32_t px, int32_t py) {
  pressX = px;
  pressY = py;
  // The press point serves twice: as the anchor of a drag and as the spot CheckClick pages toward
  // while the button stays down.
  buttonHeld = true;
  repeatCounter = 0;
  BringToFront(false);
  click.Count(plat::Ticks());
  if (!IsMinimised() && px >= width - kTrackLeft && px <= width - kTrackRight && py >= textTop && py <= textBottom)
    TrackPress(py);
}

void CTipsGump::CheckClick() {
  // The counter comes last in the condition, so it advances only while a press on the track is
  // held, and every second call pages.
  if (buttonHeld && !IsMinimised() && pressX >= width - kTrackLeft && pressX <= width - kTrackRight &&
      pressY >= textTop && pressY <= textBottom && ++repeatCounter % 2 == 0)
    TrackPress(pressY);
  if (click.Expire(plat::Ticks(), GetDoubleClickTime())) {
    // Once the time for a second click has run out with the button still down, the press counts as
    // a drag without any minimum distance.
    if (buttonHeld) dragging = true;
  }
}

void CTipsGump::OnMouseMove(int32_t px, int32_t py) {
  SetCursorForKind(0);
  // Movement up to 4 pixels still counts as a click; the fifth starts a drag and drops the click,
  // so the release cannot be taken for half of a double click.
  if (click.state != ClickCount::kIdle &&
      (std::abs(px - pressX) > kDragDistance || std::abs(py - pressY) > kDragDistance)) {
    dragging = true;
    click.state = ClickCount::kIdle;
  }
  if (buttonHeld && dragging) Move(px - pressX, py - pressY, true, nullptr, true);
}

void CTipsGump::OnLButtonUp(int32_t, int32_t) {
  buttonHeld = false;
  MouseManager::SetCapture(nullptr);
  // A drag ends without looking at clicks. Otherwise a double click opens a minimised window and
  // does nothing to a full one beyond resetting the count.
  if (dragging) {
    dragging = false;
    click.state = ClickCount::kIdle;
    return;
  }
  if (click.state == ClickCount::kDouble) {
    click.state = ClickCount::kIdle;
    if (IsMinimised()) Maximize();
  }
}

void CTipsGump::OnRButtonUp(int32_t, int32_t) {
  // The capture is released before the window goes, so mouse input is not left directed at a
  // deleted window.
  MouseManager::SetCapture(nullptr);
  delete this;
}
