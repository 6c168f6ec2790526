/*
 * Lists the messages of a bulletin board item as threaded title lines and asks the server for the
 * message whose title is double-clicked. OpenBoardWindow raises or creates the board's window,
 * AddMessage files each new line behind its thread, and thread toggles, scrolling and removals
 * then meet in Layout, which works out rows and visibility from topLine. Items and their gumps
 * point at each other, so the destructors clear the item's side. The lines and the board share the
 * single PendingBoardRequest, which holds back a second request while one waits.
 */
#include "comm/BBGump.h"

#include <algorithm>

#include "app/KOCfg.h"
#include "app/MainWindow.h"
#include "app/MemoryManager.h"
#include "app/Presentation.h"
#include "comm/BBMsgGump.h"
#include "data/UniFont.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "net/ClientPackets.h"
#include "net/ItemPackets.h"
#include "net/NetServices.h"
#include "platform/platform.h"
#include "world/WorldObject.h"

namespace {

// The new-message spot and the list's arrows are areas of the board's
// picture without an art of their own: their words are texts of the
// "tooltips" section.
constexpr int32_t kScrollUpTooltip = 100063, kScrollDownTooltip = 100064, kNewMessageTooltip = 100072;

// The thumb's track, y 162 to 316, lies between the arrow areas the constructor sets up at y 144
// to 156 and 320 to 334.
constexpr int32_t kThumbX = 356, kThumbTop = 162, kThumbEnd = 316;
constexpr int32_t kNameCentreX = 240, kNameTop = 38;
constexpr int32_t kMarkX = 18, kTextGap = 24;
constexpr uint8_t kRequestMessage = 3;

void Send(const ClientPacket& packet) { NetServicesSlot::Get().SendPacket(packet); }

ScreenRect Whole(const Image16& image) { return ScreenRect{0, 0, image.width, image.height}; }

}  // namespace

// The static is built on the first call and shared by all boards, so a request sent from one board
// also holds back double clicks in another.
BoardRequest& PendingBoardRequest() {
  static BoardRequest request;
  return request;
}

// Goes through the container's own gump pointer, which the window's constructor sets. The IsBBoard
// test must come before the downcast, because the pointer is typed as a plain CGump.
CBBGump* BoardWindowOf(CDynamicObj* board) {
  if (!IsLivePointer(board) || !board->IsContainer()) return nullptr;
  CGump* g = static_cast<CContainerObj*>(board)->containerGump.get();
  return g && g->IsBBoard() ? static_cast<CBBGump*>(g) : nullptr;
}

// An open window is matched by its board item and keeps its lines and the name it was drawn with;
// the name passed here is used only for a new window.
void OpenBoardWindow(CDynamicObj* board, const std::u16string& name) {
  if (!IsLivePointer(board)) return;
  bool found = false;
  for (CGump* g = CGumpManager::head; g; g = g->next) {
    if (g->IsBBoard() && g->object == board) {
      g->BringToFront(false);
      g->ClampToScreen();
      found = true;
      break;
    }
  }
  if (!found) CGumpManager::AddGump(new CBBGump(board, name), nullptr);
}

// ---------------------------------------------------------------------------
// The board window

CBBGump::CBBGump(CDynamicObj* board, const std::u16string& name)
    : CGump(0, 0, nullptr, board, 1, std::max(GumpArtWidth(kArt), 1), std::max(GumpArtHeight(kArt), 1)) {
  className = "bulletin board gump";
  gumpArtId = kArt;
  rowLength = width;
  // Uses the width and height taken from the art, so the window opens centred on the screen.
  x = (CGumpManager::ScreenWidth() - width) / 2;
  y = (CGumpManager::ScreenHeight() - height) / 2;
  // Registers the window with its container, which is how BoardWindowOf finds it. The destructor
  // takes the pointer back.
  if (IsLivePointer(board)) {
    objectSerial = board->serial();
    if (board->IsContainer()) static_cast<CContainerObj*>(board)->containerGump = this;
  }
  // The art goes into the frame first and the name over it; the other order would let the art
  // cover the name.
  Image16& frame = MakeFrameBitmap(0, width, height);
  DrawGumpArt(SpanCopyTransparent, kArt, 0, 0, frame.data(), frame.width, frame.height);
  UnicodeSetStyle(0);
  // At most 31 units of the name are drawn, centred on kNameCentreX: a text 100 pixels wide starts
  // at 240 - 50 = 190.
  const std::u16string shown = name.substr(0, 31);
  const int32_t w = UnicodeStringWidth(shown.c_str());
  UnicodeDrawString(frame.data(), frame.width, shown.c_str(), kNameCentreX - w / 2, kNameTop, kTextColour,
                    Whole(frame));
  UnicodeRestoreStyle();

  thumb = new CThumbGump(kThumbX, kThumbTop, true, kThumbEnd, 0, kThumbArt);
  CGumpManager::AddGump(thumb, this);
  thumb->SetPosition(0, 1);
  auto area = [this](int32_t l, int32_t t, int32_t r, int32_t b, int32_t mode, int32_t tooltip,
                     GumpCommand command) {
    CButtonGump* button = CButtonGump::CButtonGumpRect(l, t, r, b, this, mode, 0, command, 0);
    button->pixelExactHit = 0;
    button->tooltipNumber = tooltip;
    CGumpManager::AddGump(button, this);
    return button;
  };
  area(21, 171, 92, 250, CButtonGump::kPush, kNewMessageTooltip, NewMessage);
  // The shift methods are named for the way the lines move on the screen: the up arrow moves them
  // down, which brings an earlier line to the top. The command gets only a CGump, so the type is
  // tested before the cast.
  upArrow = area(356, 144, 374, 156, CButtonGump::kRepeat, kScrollUpTooltip, [](CGump* owner) {
    if (owner && owner->IsBBoard()) static_cast<CBBGump*>(owner)->ShiftLinesDown();
  });
  downArrow = area(356, 320, 374, 334, CButtonGump::kRepeat, kScrollDownTooltip, [](CGump* owner) {
    if (owner && owner->IsBBoard()) static_cast<CBBGump*>(owner)->ShiftLinesUp();
  });
  NoteFrameChange();
}

CBBGump::~CBBGump() {
  // Must be set before the contents go: RemoveLine returns at once while it is set, so deleting
  // the messages cannot edit the list or run Layout on a window that is being destroyed.
  destroying = 1;
  PendingBoardRequest().waiting = false;
  CDynamicObj* board = Board();
  if (board && board->IsContainer()) {
    auto* container = static_cast<CContainerObj*>(board);
    // Clears the pointer only while it still names this window, so a window that has registered
    // since keeps its place.
    if (container->containerGump == this) container->containerGump = nullptr;
    // The server sends the summaries again when the board opens again.
    const int32_t saved = g_ContentsLoading;
    // The former value is put back afterwards instead of 0, so that a load already under way keeps
    // its flag.
    g_ContentsLoading = 1;
    container->DeleteContents();
    g_ContentsLoading = saved;
  }
  object = nullptr;
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
}

CDynamicObj* CBBGump::Board() { return static_cast<CDynamicObj*>(object.get()); }

// Compares item pointers, not serials. AddMessage relies on it to turn away a message that already
// has a line.
CBBLineGump* CBBGump::LineOf(CDynamicObj* message) {
  for (CBBLineGump* line : lines)
    if (line->object == message) return line;
  return nullptr;
}

// Serial 0 matches nothing: it stands for "no parent" and is also what a line without a live
// message may carry.
CBBLineGump* CBBGump::LineOfSerial(uint32_t serial) {
  for (CBBLineGump* line : lines)
    if (serial != 0 && line->objectSerial == serial) return line;
  return nullptr;
}

std::vector<CBBLineGump*> CBBGump::ShownLines() {
  std::vector<CBBLineGump*> shown;
  for (CBBLineGump* line : lines)
    if (line->Shown()) shown.push_back(line);
  return shown;
}

// Rows are counted from the top line. With topIndex 2 the first shown line gets row -2 and y 159 -
// 36 = 123, above the list, and the third gets y 159. Nine rows fit: the ninth ends at 159 + 9 *
// 18 = 321, the tenth would end at 339, past 324. Call it after any change to lines, topLine or a
// thread state.
void CBBGump::Layout() {
  const std::vector<CBBLineGump*> shown = ShownLines();
  // A top line hidden by its thread closing gives way to the line before it.
  if (topLine && !topLine->Shown()) {
    CBBLineGump* before = nullptr;
    for (CBBLineGump* line : lines) {
      if (line == topLine) break;
      if (line->Shown()) before = line;
    }
    topLine = before;
  }
  // Also covers the first message and a hidden top line with no shown line before it. With nothing
  // shown, topLine stays null.
  if (!topLine && !shown.empty()) topLine = shown.front();
  int32_t topIndex = 0;
  for (size_t k = 0; k < shown.size(); ++k)
    if (shown[k] == topLine) topIndex = int32_t(k);
  int32_t row = -topIndex;
  int32_t lastY = kListTop - kRowHeight;
  for (CBBLineGump* line : lines) {
    if (line->Shown()) {
      line->y = kListTop + row * kRowHeight;
      ++row;
    } else {
      // A hidden line shares the y of the line before it and does not advance the row, so closing
      // a thread leaves no gap.
      line->y = lastY;
    }
    lastY = line->y;
    line->visible = line->Shown() && line->y >= kListTop && line->y + kRowHeight <= kListBottom;
  }
  // The range is the last shown index, but at least 2: ten shown lines give 9, and one to three
  // lines give 2.
  if (thumb) thumb->SetPosition(topIndex, std::max(int32_t(shown.size()) - 1, 2));
  NoteFrameChange();
}

void CBBGump::AddMessage(CDynamicObj* message, CDynamicObj* parent, const std::u16string& poster,
                         const std::u16string& subject, const std::u16string& time) {
  // A summary that arrives twice for the same item adds nothing, and messageCount stays in step
  // with lines.
  if (!IsLivePointer(message) || LineOf(message)) return;
  ++messageCount;
  const bool reply = IsLivePointer(parent);
  // Both kinds of line end at x 354: a post starts at 109 and is 246 pixels wide, a reply starts
  // at 129 and is 226 wide.
  const int32_t lx = reply ? kListLeft + kReplyIndent : kListLeft;
  const int32_t lw = reply ? kListRight - kListLeft - kReplyIndent + 1 : kListRight - kListLeft + 1;
  auto* line = new CBBLineGump(lx, kListTop, lw, message, parent, poster, subject, time);
  CGumpManager::AddGump(line, this);
  auto at = lines.end();
  // A reply goes behind the replies its thread already has: with the parent at index 3 and two
  // replies at 4 and 5 it lands at index 6. The first reply turns the parent from kNoReplies to
  // kClosed, so it starts hidden. A reply whose parent has no line goes to the end of the list and
  // stays hidden, since Shown finds no open parent.
  if (reply) {
    const uint32_t thread = line->parentSerial;
    auto parentAt = std::find_if(lines.begin(), lines.end(), [thread](CBBLineGump* l) { return l->objectSerial == thread; });
    if (parentAt != lines.end()) {
      CBBLineGump* parentLine = *parentAt;
      if (parentLine->threadState == CBBLineGump::kNoReplies) {
        parentLine->threadState = CBBLineGump::kClosed;
        parentLine->DrawToggle();
      }
      at = parentAt + 1;
      while (at != lines.end() && (*at)->parentSerial == thread) ++at;
    }
  }
  lines.insert(at, line);
  if (!topLine && line->Shown()) topLine = line;
  Layout();
}

// Takes the line out of the list and deletes it, so the caller must not use the pointer
// afterwards. A line that is not in the list is left alone.
void CBBGump::RemoveLine(CBBLineGump* line) {
  if (destroying) return;
  auto it = std::find(lines.begin(), lines.end(), line);
  if (it == lines.end()) return;
  if (line->parentSerial) {
    // When the last reply goes, the parent falls back to kNoReplies and loses its toggle sign.
    const bool others = std::any_of(lines.begin(), lines.end(), [line](CBBLineGump* l) {
      return l != line && l->parentSerial == line->parentSerial;
    });
    if (!others)
      if (CBBLineGump* parentLine = LineOfSerial(line->parentSerial)) {
        parentLine->threadState = CBBLineGump::kNoReplies;
        parentLine->DrawToggle();
      }
  } else if (line->objectSerial != 0) {
    // The replies of a thread whose first message goes stay on the board as
    // posts of their own: no later message is their parent. So do the
    // message windows that name it as parent (a read window of a reply, a
    // reply being written) and the message request in flight: its serial
    // may come back on a message of another thread.
    for (CBBLineGump* l : lines)
      if (l != line && l->parentSerial == line->objectSerial) l->BecomeTopLevel();
    for (CGump* g = CGumpManager::head; g; g = g->next)
      if (g->IsBBMsg() && static_cast<CBBMsgGump*>(g)->parentSerial == line->objectSerial)
        static_cast<CBBMsgGump*>(g)->parentSerial = 0;
    if (PendingBoardRequest().parentSerial == line->objectSerial) PendingBoardRequest().parentSerial = 0;
  }
  // The next shown line moves up into the place, or the nearest one before it if none follows.
  // This runs after BecomeTopLevel, so the former replies of a removed post count as shown and the
  // first of them can become the top line.
  if (topLine == line) {
    CBBLineGump* next = nullptr;
    for (auto after = it + 1; after != lines.end() && !next; ++after)
      if ((*after)->Shown()) next = *after;
    CBBLineGump* before = nullptr;
    for (auto b = lines.begin(); b != it; ++b)
      if ((*b)->Shown()) before = *b;
    topLine = next ? next : before;
  }
  lines.erase(it);
  // With the item pointer cleared, the line's destructor finds no message and does not touch the
  // item.
  line->object = nullptr;
  delete line;
  --messageCount;
  Layout();
}

// Steps through shown lines only, so the replies of a closed thread are skipped. At the first
// shown line nothing happens.
void CBBGump::ShiftLinesDown() {
  const std::vector<CBBLineGump*> shown = ShownLines();
  auto it = std::find(shown.begin(), shown.end(), topLine);
  if (it == shown.end() || it == shown.begin()) return;
  topLine = *(it - 1);
  Layout();
}

// Stops when the last shown line is at the top, so one title stays in view.
void CBBGump::ShiftLinesUp() {
  const std::vector<CBBLineGump*> shown = ShownLines();
  auto it = std::find(shown.begin(), shown.end(), topLine);
  if (it == shown.end() || it + 1 == shown.end()) return;
  topLine = *(it + 1);
  Layout();
}

void CBBGump::OnThumbMove(int32_t position, int32_t range, CGump*) {
  const std::vector<CBBLineGump*> shown = ShownLines();
  if (shown.empty() || range <= 0) return;
  const int32_t count = int32_t(shown.size());
  // Maps the thumb's travel to an index: position 45 of range 100 with ten shown lines gives 450 /
  // 100 = 4. At the very end 100 gives 10, which the clamp brings back to 9.
  const int32_t index = std::clamp(position * count / range, 0, count - 1);
  topLine = shown[size_t(index)];
  // Layout sets the thumb to the spot that matches the new top line, so its position is saved
  // first.
  const int32_t keep = thumb ? thumb->Position() : 0;
  Layout();
  // The thumb stays where the pointer holds it.
  if (thumb) thumb->y = thumb->minY + keep;
}

void CBBGump::NewMessage(CGump* owner) {
  if (owner && owner->IsBBoard()) static_cast<CBBGump*>(owner)->ComposePost(0, std::u16string());
}

void CBBGump::ComposePost(uint32_t parentSerial, const std::u16string& subject) {
  CDynamicObj* board = Board();
  std::u16string author;
  // The cast to uint8_t keeps a byte above 127 from being sign-extended: 0xE9 becomes 0x00E9, not
  // 0xFFE9.
  for (const char* c = gPlayerName; *c; ++c) author += char16_t(uint8_t(*c));
  auto* window = new CBBMsgGump(board, parentSerial, author, subject, u"-/-", true);
  // Added without a parent, so the compose window is not a child of the board.
  CGumpManager::AddGump(window, nullptr);
  window->FocusSubject();
}

// Pixels of value 0 do not count as part of the window, so a click in a see-through corner misses
// it. The bounds are tested before the pixel is read.
bool CBBGump::HitTest(int32_t px, int32_t py) {
  const Image16* frame = FrameBitmap(0);
  return frame && px >= 0 && py >= 0 && px < frame->width && py < frame->height && frame->at(px, py) != 0;
}

void CBBGump::OnLButtonDown(int32_t px, int32_t py) {
  BringToFront(false);
  pressed = 1;
  pressX = px;
  pressY = py;
}

// The press point is kept in window coordinates, so the difference is how far to move: pressed at
// (50, 20) and now at (53, 25) gives 3 right and 5 down.
void CBBGump::OnMouseMove(int32_t px, int32_t py) {
  if (pressed) Move(px - pressX, py - pressY, true, nullptr, true);
}

void CBBGump::OnLButtonUp(int32_t, int32_t) {
  pressed = 0;
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
}

// A right click closes the window. The delete must stay last, as no member may be used after it.
void CBBGump::OnRButtonUp(int32_t, int32_t) {
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
  delete this;
}

// ---------------------------------------------------------------------------
// Title lines

CBBLineGump::CBBLineGump(int32_t x0, int32_t y0, int32_t w, CDynamicObj* message, CDynamicObj* parent,
                         const std::u16string& poster, const std::u16string& subject, const std::u16string& time)
    : CGump(x0, y0, nullptr, message, 1, std::max(w, 1), CBBGump::kRowHeight) {
  className = "bulletin line gump";
  rowLength = width;
  parentSerial = IsLivePointer(parent) ? parent->serial() : 0;
  // Poster "Ann", subject "Hello" and time "Day 3" give "Ann - Hello [Day 3]".
  title = poster + u" - " + subject + u" [" + time + u"]";
  if (IsLivePointer(message)) {
    objectSerial = message->serial();
    message->statusGump = this;
  }
  DrawPicture();
}

// Makes the frame anew at the current width, so it must run again when the width changes. The
// toggle comes last because the new frame has none.
void CBBLineGump::DrawPicture() {
  Image16& frame = MakeFrameBitmap(0, width, height);
  DrawGumpArt(SpanCopyTransparent, kMarkArt, kMarkX, 0, frame.data(), frame.width, frame.height);
  UnicodeSetStyle(0);
  const int32_t textY = (height - kUniLineHeight) / 2;
  UnicodeDrawStringEllips(frame.data(), frame.width, title.c_str(), GumpArtWidth(kMarkArt) + kTextGap, textY,
                          CBBGump::kTextColour, ScreenRect{0, 0, frame.width, frame.height});
  UnicodeRestoreStyle();
  DrawToggle();
}

// The width has to be set before DrawPicture, which sizes the frame from it. Rows are not touched
// here; RemoveLine calls Layout afterwards.
void CBBLineGump::BecomeTopLevel() {
  parentSerial = 0;
  x = CBBGump::kListLeft;
  width = rowLength = CBBGump::kListRight - CBBGump::kListLeft + 1;
  DrawPicture();
}

CBBLineGump::~CBBLineGump() {
  CDynamicObj* message = Message();
  if (message && message->statusGump == this) message->statusGump = nullptr;
  object = nullptr;
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
}

CDynamicObj* CBBLineGump::Message() { return static_cast<CDynamicObj*>(object.get()); }

CBBGump* CBBLineGump::Board() {
  return parent && parent->IsBBoard() ? static_cast<CBBGump*>(parent) : nullptr;
}

// A reply depends on its parent's line alone. Without a board or a parent line it counts as
// hidden.
bool CBBLineGump::Shown() {
  if (!parentSerial) return true;
  CBBGump* board = Board();
  CBBLineGump* parentLine = board ? board->LineOfSerial(parentSerial) : nullptr;
  return parentLine && parentLine->threadState == kOpen;
}

void CBBLineGump::DrawToggle() {
  Image16* frame = FrameBitmap(0);
  if (!frame) return;
  int32_t bw = 0, bh = 0;
  GetGumpArtSize(kToggleArt, &bw, &bh);
  // Blanks the toggle's area first, since a transparent copy would leave the old sign showing
  // through. In state kNoReplies the area stays blank.
  FillImageRect16(0, 0, std::min(bw, frame->width), std::min(bh, frame->height), 0, *frame);
  if (threadState == kClosed)
    DrawGumpArt(SpanCopyTransparent, kClosedArt, 0, 0, frame->data(), frame->width, frame->height);
  else if (threadState == kOpen)
    DrawGumpArt(SpanCopyTransparent, kOpenArt, 0, 0, frame->data(), frame->width, frame->height);
  NoteFrameChange();
}

// Takes coordinates relative to the line and acts only inside the toggle art's size, so a click on
// the title itself leaves the thread alone.
void CBBLineGump::ToggleThread(int32_t px, int32_t py) {
  if (threadState == kNoReplies) return;
  int32_t bw = 0, bh = 0;
  GetGumpArtSize(kToggleArt, &bw, &bh);
  if (px < 0 || py < 0 || px >= bw || py >= bh) return;
  threadState = threadState == kOpen ? kClosed : kOpen;
  DrawToggle();
  if (CBBGump* board = Board()) board->Layout();
}

// Layout hides lines outside the list area, and those must not take clicks meant for the board
// around them.
bool CBBLineGump::HitTest(int32_t px, int32_t py) { return visible && InsideOwnRectangle(px, py); }

void CBBLineGump::OnLButtonDown(int32_t px, int32_t py) {
  if (CBBGump* board = Board()) board->BringToFront(false);
  pressed = 1;
  pressX = px;
  pressY = py;
  // A second press after the double-click time starts a new count, also
  // before the update's check has dropped the first.
  click.Expire(plat::Ticks(), GetDoubleClickTime());
  click.Count(plat::Ticks());
}

void CBBLineGump::OnMouseMove(int32_t px, int32_t py) {
  // Dragging a title drags its board.
  CBBGump* board = Board();
  if (pressed && board) board->Move(px - pressX, py - pressY, true, nullptr, true);
}

// Runs once the double-click time has passed without a second press. A button still down marks a
// hold; otherwise the click is judged by where it was pressed.
void CBBLineGump::CheckClick() {
  if (!click.Expire(plat::Ticks(), GetDoubleClickTime())) return;
  if (pressed) {
    hold = 1;
    return;
  }
  ToggleThread(pressX, pressY);
}

void CBBLineGump::OnLButtonUp(int32_t px, int32_t py) {
  pressed = 0;
  hold = 0;
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
  if (click.state == ClickCount::kDouble) {
    click.state = ClickCount::kIdle;
    // Nothing is sent while a request waits or when the board or the message is gone. The parent
    // serial is stored now because the line may have been removed by the time the answer comes.
    BoardRequest& request = PendingBoardRequest();
    CBBGump* board = Board();
    CDynamicObj* message = Message();
    if (request.waiting || !board || !board->Board() || !message) return;
    request.waiting = true;
    request.parentSerial = parentSerial;
    Send(BuildBulletinBoardRequestPacket(kRequestMessage, board->Board()->serial(), message->serial()));
    return;
  }
  // A release near the left edge settles the click at once, so the count is dropped instead of
  // waiting for the double-click time.
  if (px < kToggleReach) {
    click.state = ClickCount::kIdle;
    ToggleThread(px, py);
  }
}

void CBBLineGump::OnRButtonUp(int32_t, int32_t) {
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
  // This line is a child of the board being deleted, so nothing may follow that uses its members.
  if (CBBGump* board = Board()) delete board;
}
