/*
 * Shows one bulletin board message on a resizable scroll, either to read it or to write a new post
 * or reply. The compose flag picks the mode: reading is filled through AddBodyLine, while writing
 * edits the same body rows through OnText and OnKey and ends in Post, which sends them and closes
 * the window. The fixed parts are drawn once into header, and DrawBody copies that picture and
 * puts the visible rows and the caret on top. Edits keep the cursor valid with ClampColumn, then
 * scroll with FollowCursor, then redraw.
 */
#include "comm/BBMsgGump.h"

#include <algorithm>

#include "app/MemoryManager.h"
#include "app/Presentation.h"
#include "comm/BBGump.h"
#include "data/FontManager.h"
#include "data/UniFont.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "gumps/ResizeGump.h"
#include "gumps/ScrollBackground.h"
#include "gumps/UnicodeInputControl.h"
#include "net/NetServices.h"
#include "net/TextPackets.h"
#include "render/ImageClip.h"
#include "world/WorldObject.h"

namespace {

constexpr uint8_t kPostMessage = 5;
constexpr int32_t kScrollMiddles = 2;
constexpr int32_t kLabelX = 30, kLabelGap = 4, kSubjectHeight = 20, kSubjectLimit = 60;
constexpr int32_t kRuleY = 110, kCaretDrop = 3;
// OnKey passes codes from 0xE000 to 0xE0FF to MoveKey before it considers them as text. Those not
// listed here do nothing.
constexpr uint32_t kKeyPageUp = 0xE021, kKeyPageDown = 0xE022, kKeyEnd = 0xE023, kKeyHome = 0xE024,
                   kKeyLeft = 0xE025, kKeyUp = 0xE026, kKeyRight = 0xE027, kKeyDown = 0xE028;

// Unicode font 1 for the scope.
struct MessageFont {
  // Set and restore are tied to a scope so that the style is put back on each of the early
  // returns, as in BreakRow.
  MessageFont() { UnicodeSetStyle(0); }
  ~MessageFont() { UnicodeRestoreStyle(); }
};

// Accepts null and tests that the gump is live before calling into it, so button commands and
// stored pointers can be passed straight in.
CBBMsgGump* Window(CGump* owner) {
  return owner && IsLiveGump(owner) && owner->IsBBMsg() ? static_cast<CBBMsgGump*>(owner) : nullptr;
}

// Where a row of `width` pixels ends (the head's length) and where the text
// moved on starts: one blank at the break, on either side of it, is dropped.
// A row that fits ends at its length; a row without a blank that fits still
// ends at the row buffer's size.
struct RowBreak {
  int32_t headEnd;
  int32_t tailStart;
};
// For "hello world" with wrap point 4, end is 5, the blank there is dropped, and the result is {5,
// 6}: "hello" and "world". Wrap point 5 gives end 6 with the blank just before it, and the same
// result. A headEnd equal to the length means no break.
RowBreak BreakRow(const std::u16string& row, int32_t width) {
  const int32_t length = int32_t(row.size());
  MessageFont font;
  const int32_t wrap = UnicodeFindWrapPoint(row.c_str(), width);
  int32_t end = length;
  // At least one unit stays in the head, so even a very narrow width moves the text forward and
  // repeated wrapping comes to an end.
  if (wrap != kUniTextFits) end = std::max(wrap + 1, 1);
  if (end >= length && length > CBBMsgGump::kRowUnits) end = CBBMsgGump::kRowUnits;
  if (end >= length) return RowBreak{length, length};
  if (row[size_t(end)] == u' ') return RowBreak{end, end + 1};
  if (end > 1 && row[size_t(end) - 1] == u' ') return RowBreak{end - 1, end};
  return RowBreak{end, end};
}

}  // namespace

CBBMsgGump* OpenBoardMessageWindow(CDynamicObj* message, uint32_t parentSerial, const std::u16string& author,
                                   const std::u16string& subject, const std::u16string& time,
                                   const std::vector<std::u16string>& lines) {
  if (!IsLivePointer(message)) return nullptr;
  // A message has one read window at a time. The old one goes first, so that its destructor clears
  // secondGump before the new window registers there.
  if (CBBMsgGump* open = Window(message->secondGump.get())) delete open;
  auto* window = new CBBMsgGump(message, parentSerial, author, subject, time, false);
  for (const std::u16string& line : lines) window->AddBodyLine(line);
  // The constructor has already drawn an empty body, so the added lines need a second draw.
  window->DrawBody();
  CGumpManager::AddGump(window, nullptr);
  return window;
}

CBBMsgGump::CBBMsgGump(CDynamicObj* item, uint32_t parentSerialValue, const std::u16string& authorText,
                       const std::u16string& subjectText, const std::u16string& timeText, bool composing)
    : CGump(0, 0, nullptr, item, 1, std::max(GumpArtWidth(kScrollArt), 1), kStartHeight) {
  className = "bulletin message gump";
  rowLength = width;
  // Must be set before the children and the header are made, as both depend on the mode.
  compose = composing;
  parentSerial = parentSerialValue;
  author = authorText.substr(0, 29);
  subject = subjectText.substr(0, 79);
  time = timeText.substr(0, 79);
  if (IsLivePointer(item)) {
    // The serial of the message when reading, but of the board when composing. Post sends it as
    // the board's serial.
    objectSerial = item->serial();
    if (!compose) item->secondGump = this;
  }
  // A compose window knows its board by serial only: the board item does not
  // point back to it, so a pointer could outlive the item.
  if (compose) object = nullptr;
  int32_t w = 0, h = 0, b = 0;
  // Measures a tall and a descending letter to get the line height. A result of 0 leaves the
  // default in place, because lineHeight is used as a divisor.
  FontManager::CalcInfo(9, "Aq", &w, &h, &b);
  if (h > 0) lineHeight = h;
  baseline = b;
  // The header must exist before DrawBody, which copies it as the background.
  MakeChildren();
  DrawHeader();
  DrawBody();
}

// Clears the item's pointer only if it still names this window. A compose window has no item here,
// so that step is skipped for it.
CBBMsgGump::~CBBMsgGump() {
  CDynamicObj* item = Item();
  if (item && item->secondGump == this) item->secondGump = nullptr;
  object = nullptr;
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
}

CDynamicObj* CBBMsgGump::Item() { return static_cast<CDynamicObj*>(object.get()); }

// Follows the window's height, so the body grows and shrinks with a resize.
int32_t CBBMsgGump::BodyBottom() const { return height - GumpArtHeight(kGripArt) - 50; }

// Counts whole rows: 100 pixels at a line height of 18 give 5. The minimum of 1 keeps the
// scrolling sums valid in a window too low for one row.
int32_t CBBMsgGump::VisibleRows() const { return std::max((BodyBottom() - kBodyTop) / lineHeight, 1); }

// Places the lower children from the window's height; SetSize later shifts them by the change in
// height instead of making them again.
void CBBMsgGump::MakeChildren() {
  const int32_t grip = GumpArtHeight(kGripArt);
  auto add = [this](CGump* child) {
    CGumpManager::AddGump(child, this);
    return child;
  };
  add(new CButtonGump(139, height - grip - 3, this, CButtonGump::kPush, 0, ResizeBBMessage, kGripArt, kGripDownArt, 0));
  add(new CButtonGump(246, 106, this, CButtonGump::kRepeat, 0,
                      [](CGump* owner) {
                        if (CBBMsgGump* w = Window(owner)) w->ScrollLines(-1);
                      },
                      kUpArt, kUpArt, 0));
  add(new CButtonGump(246, height - grip - 52, this, CButtonGump::kRepeat, 0,
                      [](CGump* owner) {
                        if (CBBMsgGump* w = Window(owner)) w->ScrollLines(1);
                      },
                      kDownArt, kDownArt, 0));
  thumb = static_cast<CThumbGump*>(add(new CThumbGump(254, kBodyTop, true, BodyBottom(), 0, kThumbArt)));
  const int32_t art = compose ? kPostArt : kReplyArt;
  // One button serves both modes, and its command reads compose when pressed. Post deletes the
  // window, so the command does nothing after it.
  action = static_cast<CButtonGump*>(add(new CButtonGump(37, height - GumpArtHeight(art) - 24, this,
                                                         CButtonGump::kPush, 0,
                                                         [](CGump* owner) {
                                                           if (CBBMsgGump* w = Window(owner)) {
                                                             if (w->compose)
                                                               w->Post();
                                                             else
                                                               w->Reply();
                                                           }
                                                         },
                                                         art, art, 0)));
  // When reading, the subject is drawn by DrawHeader; only a compose window needs a field for it.
  if (!compose) return;
  MessageFont font;
  const int32_t labelWidth = UnicodeStringWidth(u"Subject:");
  // The field starts right behind the measured label and takes the rest of the width up to
  // kBodyRight.
  const int32_t fx = kLabelX + labelWidth + kLabelGap;
  subjectField = CUnicodeInputControlGump::CUnicodeInputControlGumpPlain(
      fx, baseline + 74, this, kBodyRight - fx, kSubjectHeight, 0, kSubjectLimit, 1, 902, 1, 0, 0);
  subjectField->SetText(subject.c_str());
  subjectField->Redraw();
  add(subjectField.get());
}

void CBBMsgGump::FocusSubject() {
  if (!subjectField) return;
  CGumpManager::SetFocus(subjectField.get());
  subjectField->SetText(subjectField->Text());
  // Puts the caret behind the text, so that typing continues after a prepared "RE: " subject.
  subjectField->caret = subjectField->TextLength();
  subjectField->Redraw();
}

// Drawn into an image of its own so that scrolling and typing need not draw the scroll again. It
// depends on the height and must be redone when that changes.
void CBBMsgGump::DrawHeader() {
  header = Image16(width, height);
  const int32_t grip = GumpArtHeight(kGripArt);
  DrawScrollBackground(kScrollArt, kScrollMiddles, header, 0, 0);
  if (compose) DrawGumpArt(SpanCopyTransparent, kComposeArt, 97, 12, header.data(), header.width, header.height);
  DrawGumpArt(SpanCopyTransparent, kRuleArt, 30, 34, header.data(), header.width, header.height);
  DrawGumpArt(SpanCopyTransparent, kRuleArt, 30, height - grip - 48, header.data(), header.width, header.height);
  MessageFont font;
  const ScreenRect clip = ClipToImage(header, ScreenRect{0, 0, kBodyRight, header.height});
  struct Label {
    const char16_t* label;
    const std::u16string* value;
    int32_t y;
  };
  // A null value draws the label alone: when composing, the input field stands where the subject
  // would be.
  const Label labels[] = {{u"Author:", &author, baseline + 40},
                          {u"Time:", &time, baseline + 58},
                          {u"Subject:", compose ? nullptr : &subject, baseline + 76}};
  for (const Label& l : labels) {
    UnicodeDrawStringEllips(header.data(), header.width, l.label, kLabelX, l.y, kTextColour, clip);
    if (l.value)
      UnicodeDrawStringEllips(header.data(), header.width, l.value->c_str(),
                              kLabelX + UnicodeStringWidth(l.label) + kLabelGap, l.y, kTextColour, clip);
  }
  // Repeats the rule art across the body, with the clip cutting the last piece at the right edge.
  // The step is at least 1, since art of width 0 would keep the loop from ending.
  for (int32_t rx = kBodyLeft; rx < kBodyRight; rx += std::max(GumpArtWidth(kBodyRuleArt), 1))
    DrawGumpArtClipped(SpanCopyTransparent, kBodyRuleArt, ScreenRect{kBodyLeft, 0, kBodyRight, header.height}, rx,
                       kRuleY, header.data(), header.width, header.height);
}

void CBBMsgGump::AddBodyLine(const std::u16string& text) {
  // Lines past the limit are dropped without notice, and each line is cut to 80 units.
  if (int32_t(body.size()) >= kMaxShownLines) return;
  body.push_back(text.substr(0, 80));
}

void CBBMsgGump::DrawBody() {
  Image16& frame = MakeFrameBitmap(0, width, height);
  // The copy replaces the whole picture, rows and caret included. It is skipped when the sizes
  // differ, because the pixel buffer would not match the frame.
  if (header.width == width && header.height == height) frame.pixels = header.pixels;
  MessageFont font;
  const int32_t bottom = BodyBottom();
  const ScreenRect clip = ClipToImage(frame, ScreenRect{kBodyLeft, kBodyTop, kBodyRight + 1, bottom});
  int32_t y0 = kBodyTop;
  // Draws only rows that fit completely above the bottom.
  for (size_t k = size_t(std::max(firstVisible, 0)); k < body.size() && y0 + lineHeight <= bottom; ++k) {
    UnicodeDrawString(frame.data(), frame.width, body[k].c_str(), kBodyLeft, y0, kTextColour, clip);
    y0 += lineHeight;
  }
  // The caret shows only while the body has the focus, not while the subject field does. On the
  // row after the last there is no text to measure, so it stands at the left edge.
  if (compose && CGumpManager::focus == this) {
    const int32_t row = cursorRow - firstVisible;
    int32_t cx = kBodyLeft;
    if (cursorRow < int32_t(body.size())) cx += UnicodeStringWidthN(cursorColumn, body[size_t(cursorRow)].c_str());
    UnicodeDrawString(frame.data(), frame.width, u"_", cx, kBodyTop + row * lineHeight + kCaretDrop, kTextColour,
                      clip);
  }
  NoteFrameChange();
}

void CBBMsgGump::ScrollLines(int32_t step) {
  const int32_t count = int32_t(body.size());
  // Scrolling may go on until the last line is at the top: ten lines allow 0 to 9. An empty body
  // stays at 0.
  firstVisible = std::clamp(firstVisible + step, 0, std::max(count - 1, 0));
  DrawBody();
  if (thumb) thumb->SetPosition(firstVisible, std::max(count, 1));
}

void CBBMsgGump::OnThumbMove(int32_t position, int32_t range, CGump*) {
  const int32_t count = int32_t(body.size());
  if (range <= 0) return;
  // Position 50 of range 100 with twelve lines gives 600 / 100 = 6. The thumb is not set from
  // here, so it stays where it is being dragged.
  firstVisible = std::clamp(position * count / range, 0, std::max(count - 1, 0));
  DrawBody();
}

// Only the height changes. Children below the middle of the old height move with the bottom edge:
// going from 300 to 350, one at y 200 moves to 250 and one at 106 stays. The thumb keeps its place
// but gets a longer track, and the subject field never moves.
void CBBMsgGump::SetSize(int32_t, int32_t h, int32_t) {
  const int32_t dh = h - height, half = height / 2;
  for (CGump* c = firstChild; c; c = c->next) {
    if (c == thumb) {
      thumb->maxY += dh;
    } else if (c != subjectField.get() && c->y > half) {
      c->y += dh;
    }
  }
  // The new height must be set before drawing, and the header drawn before the body, or the
  // background would have the wrong size and not be copied.
  height = h;
  DrawHeader();
  DrawBody();
}

// Works only while the message is in a container whose board window is open.
void CBBMsgGump::Reply() {
  CDynamicObj* message = Item();
  if (!message || !message->container) return;
  CBBGump* board = BoardWindowOf(message->container);
  if (!board) return;
  // Threads are one level deep, so a reply to a reply goes to the thread's first message: with
  // parent 500 and message 700 it answers 500, while a top-level message 700 is answered itself.
  board->ComposePost(parentSerial ? parentSerial : message->serial(), u"RE: " + subject);
}

void CBBMsgGump::Post() {
  // The player edits the field, not the subject member, so the field's text is what gets sent.
  const std::u16string text = subjectField ? std::u16string(subjectField->Text()) : subject;
  NetServicesSlot::Get().SendPacket(BuildBulletinBoardPostPacket(kPostMessage, objectSerial, parentSerial, text, body));
  delete this;
}

// ---------------------------------------------------------------------------
// Mouse

void CBBMsgGump::OnLButtonDown(int32_t px, int32_t py) {
  BringToFront(false);
  pressed = 1;
  pressX = px;
  pressY = py;
  // A press above the body only starts a drag, while one in the body also sets the cursor.
  if (compose && py >= kBodyTop) PlaceCursor(px, py);
}

void CBBMsgGump::PlaceCursor(int32_t px, int32_t py) {
  CGumpManager::SetFocus(this);
  const int32_t count = int32_t(body.size());
  // With firstVisible 3, a press 40 pixels below the body's top at line height 18 gives 3 + 2 =
  // row 5. The row is capped at count, one past the last, where typing starts a new row.
  cursorRow = std::min(firstVisible + (py - kBodyTop) / lineHeight, count);
  cursorColumn = 0;
  if (cursorRow < count) {
    MessageFont font;
    cursorColumn = UnicodeCharsInWidth(body[size_t(cursorRow)].c_str(), px - kBodyLeft);
  }
  ClampColumn();
  DrawBody();
}

void CBBMsgGump::OnMouseMove(int32_t px, int32_t py) {
  if (pressed) Move(px - pressX, py - pressY, true, nullptr, true);
}

void CBBMsgGump::OnLButtonUp(int32_t, int32_t) {
  pressed = 0;
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
}

void CBBMsgGump::OnRButtonUp(int32_t, int32_t) {
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
  delete this;
}

// ---------------------------------------------------------------------------
// The body editor

void CBBMsgGump::ClampColumn() {
  // The cursor may stand on row count, just after the last row, where the only column is 0. Code
  // that indexes body must test for that row first.
  const int32_t count = int32_t(body.size());
  cursorRow = std::clamp(cursorRow, 0, count);
  const int32_t length = cursorRow < count ? int32_t(body[size_t(cursorRow)].size()) : 0;
  cursorColumn = std::clamp(cursorColumn, 0, length);
}

void CBBMsgGump::FollowCursor() {
  const int32_t rows = VisibleRows();
  // Scrolls no further than needed: with 5 visible rows from 0, a cursor on row 7 makes the first
  // row 3, so that rows 3 to 7 show.
  if (cursorRow >= firstVisible + rows) firstVisible = cursorRow - rows + 1;
  if (cursorRow < firstVisible) firstVisible = cursorRow;
  if (thumb) thumb->SetPosition(firstVisible, std::max(int32_t(body.size()), 1));
}

// Moves what does not fit to the front of the next row. True means the next row has changed and
// must be checked too; false ends the caller's loop.
bool CBBMsgGump::Rewrap(int32_t row) {
  if (row < 0 || row >= int32_t(body.size())) return false;
  std::u16string& text = body[size_t(row)];
  const RowBreak b = BreakRow(text, kWrapWidth);
  if (b.headEnd >= int32_t(text.size())) return false;
  const std::u16string tail = text.substr(size_t(b.tailStart));
  const bool cursorHere = cursorRow == row;
  if (row == int32_t(body.size()) - 1) {
    if (int32_t(body.size()) >= kMaxRows) {
      // The body is full: the overflow is cut off.
      text.resize(size_t(b.headEnd));
      if (cursorHere) cursorColumn = std::min(cursorColumn, b.headEnd);
      return false;
    }
    body.emplace_back();
  }
  // Looked up again because emplace_back may have moved the rows in memory, which leaves the
  // reference text dangling.
  std::u16string& head = body[size_t(row)];
  head.resize(size_t(b.headEnd));
  std::u16string& next = body[size_t(row) + 1];
  next = tail + next;
  // A cursor in the moved part goes with it: with tailStart 6, column 8 becomes column 2 of the
  // next row.
  if (cursorHere && cursorColumn >= b.tailStart) {
    cursorRow = row + 1;
    cursorColumn = cursorColumn - b.tailStart;
  } else if (cursorHere && cursorColumn > b.headEnd) {
    cursorColumn = b.headEnd;
  }
  return true;
}

void CBBMsgGump::InsertCharacter(char16_t unit) {
  ClampColumn();
  if (cursorRow == int32_t(body.size())) {
    if (int32_t(body.size()) >= kMaxRows) return;
    body.emplace_back();
  }
  body[size_t(cursorRow)].insert(size_t(cursorColumn), 1, unit);
  ++cursorColumn;
  // The row counter is separate from cursorRow, which Rewrap may change on the way. One typed
  // character can push text down through several rows.
  for (int32_t row = cursorRow; Rewrap(row); ++row) {
  }
}

void CBBMsgGump::Enter() {
  if (int32_t(body.size()) >= kMaxRows) return;
  ClampColumn();
  if (cursorRow == int32_t(body.size())) {
    body.emplace_back();
  } else {
    std::u16string& text = body[size_t(cursorRow)];
    std::u16string rest = text.substr(size_t(cursorColumn));
    // The tail is copied and the row shortened before the insert, which may move the rows and make
    // the reference text invalid. Neither part is wider than the row was, so no wrapping is
    // needed.
    text.resize(size_t(cursorColumn));
    body.insert(body.begin() + cursorRow + 1, std::move(rest));
  }
  ++cursorRow;
  cursorColumn = 0;
}

void CBBMsgGump::Backspace() {
  ClampColumn();
  const int32_t count = int32_t(body.size());
  if (cursorColumn > 0) {
    body[size_t(cursorRow)].erase(size_t(cursorColumn) - 1, 1);
    --cursorColumn;
  } else if (cursorRow > 0 && cursorRow < count) {
    // At the start of a row it is joined to the one above. If the joined text is too wide for
    // kJoinWidth it is broken again and both rows stay; otherwise the lower row is erased.
    std::u16string& above = body[size_t(cursorRow) - 1];
    const int32_t join = int32_t(above.size());
    const std::u16string joined = above + body[size_t(cursorRow)];
    const RowBreak b = BreakRow(joined, kJoinWidth);
    if (b.headEnd < int32_t(joined.size())) {
      above = joined.substr(0, size_t(b.headEnd));
      body[size_t(cursorRow)] = joined.substr(size_t(b.tailStart));
    } else {
      above = joined;
      body.erase(body.begin() + cursorRow);
    }
    --cursorRow;
    // The cursor goes to the old end of the upper row. A new break may have left that row shorter,
    // and the ClampColumn call in OnKey then corrects the column.
    cursorColumn = join;
  } else if (cursorRow > 0) {
    // From the empty place after the last row, only the cursor moves, to the end of the last row.
    --cursorRow;
    cursorColumn = int32_t(body[size_t(cursorRow)].size());
  }
  // A single empty row is dropped, so a text deleted completely is again a body of no rows.
  if (body.size() == 1 && body[0].empty()) {
    body.clear();
    cursorRow = cursorColumn = 0;
  }
}

void CBBMsgGump::MoveKey(uint32_t key) {
  const int32_t count = int32_t(body.size());
  // The row after the last counts as empty, so moving there never indexes past the body.
  auto length = [&](int32_t row) { return row < count ? int32_t(body[size_t(row)].size()) : 0; };
  switch (key) {
    case kKeyLeft:
      if (cursorColumn > 0) {
        --cursorColumn;
      } else if (cursorRow > 0) {
        --cursorRow;
        cursorColumn = length(cursorRow);
      }
      break;
    case kKeyRight:
      if (cursorColumn < length(cursorRow)) {
        ++cursorColumn;
      } else if (cursorRow + 1 < count && (cursorRow + 2) * lineHeight <= BodyBottom() - kBodyTop) {
        ++cursorRow;
        cursorColumn = 0;
      }
      break;
    case kKeyUp:
      // Up and down leave the column alone even if the new row is shorter; OnKey clamps it
      // afterwards.
      if (cursorRow > 0) --cursorRow;
      break;
    case kKeyDown:
      // May go one past the last row, where the next character starts a new one.
      if (cursorRow < count) ++cursorRow;
      break;
    case kKeyHome:
      cursorColumn = 0;
      break;
    case kKeyEnd:
      cursorColumn = length(cursorRow);
      break;
    case kKeyPageUp:
      // Page up and page down jump to the first and the last row, not by a screenful.
      cursorRow = 0;
      break;
    case kKeyPageDown:
      cursorRow = std::max(count - 1, 0);
      break;
    default:
      break;
  }
}

void CBBMsgGump::OnText(char16_t unit) {
  // Control codes such as 13 and 8 are handled as keys and never inserted as text.
  if (unit < 0x20) {
    OnKey(unit);
    return;
  }
  if (!compose) return;
  InsertCharacter(unit);
  ClampColumn();
  FollowCursor();
  DrawBody();
}

void CBBMsgGump::OnKey(uint32_t key) {
  if (!compose) return;
  if (key == 13)
    Enter();
  else if (key == 8)
    Backspace();
  else if (key >= 0xE000 && key <= 0xE0FF)
    MoveKey(key);
  else if (key >= 0x20 && key <= 0xFFFF)
    InsertCharacter(char16_t(key));
  // The order matters: FollowCursor scrolls by the clamped row, and DrawBody draws from the row it
  // has set.
  ClampColumn();
  FollowCursor();
  DrawBody();
}
