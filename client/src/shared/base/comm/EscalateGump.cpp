/*
 * Runs a window in which a game master types a reason and sends it off with a call type. Mouse,
 * thumb and key handlers change shared state such as cursor, scrollOffset, typed and editing, then
 * call Redraw, which paints the whole picture afresh. Redraw also measures the text, derives
 * scrollRange from it and corrects the offset, so no handler needs to know the text's height. The
 * two command buttons come back through RunCommand to OnCommand, and both commands end by deleting
 * the window.
 */
#include "comm/EscalateGump.h"

#include <algorithm>

#include "app/Presentation.h"
#include "comm/GMTools.h"
#include "data/UniFont.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/HTMLBox.h"
#include "gumps/MouseManager.h"
#include "gumps/ResizeGump.h"
#include "gumps/ScrollBackground.h"
#include "net/NetServices.h"
#include "net/PacketCodec.h"
#include "platform/platform.h"
#include "render/ImageClip.h"

namespace {

constexpr uint32_t kKeyBackspace = 8, kKeyEnter = 13, kKeyEscape = 27;
// These codes lie in 0xE000-0xE0FF, the block that OnKey bars from the text, so a key of that
// block without a case there is dropped instead of being typed.
constexpr uint32_t kKeyEnd = 0xE023, kKeyHome = 0xE024, kKeyLeft = 0xE025, kKeyUp = 0xE026, kKeyRight = 0xE027,
                   kKeyDown = 0xE028, kKeyDelete = 0xE02E;
// The picture's margins: the prompt's column and clip, the text's column
// and wrap, the rule under the prompt.
constexpr int32_t kPromptX = 90, kPromptTop = 60, kPromptWrapMargin = 160, kClipRightMargin = 70,
                  kClipBottomMargin = 70;
constexpr int32_t kTextX = 40, kRuleGap = 35, kTextGap = 50, kTextWrapMargin = 90, kTextClipMargin = 50,
                  kRuleRightMargin = 45;
// What is kept below the text when the view reaches its end.
constexpr int32_t kRangeMargin = 100;
constexpr int32_t kThumbBottomMargin = 56, kGripBottomMargin = 3;
// Larger than any range that 255 characters can give, yet small enough that the drawing's
// coordinate sums stay inside int32_t.
constexpr int32_t kViewEnd = 1 << 20;

// Unicode font 1 for the scope.
struct EscalateFont {
  // The style is shared by the Unicode functions, so measuring, drawing and glyph tests need this
  // object in scope; its destructor restores the style on early returns too.
  EscalateFont() { UnicodeSetStyle(0); }
  ~EscalateFont() { UnicodeRestoreStyle(); }
};

// The liveness test must come before IsEscalate, because a virtual call on a gump that is gone
// would read freed memory.
EscalateGump* Window(CGump* g) {
  return g && IsLiveGump(g) && g->IsEscalate() ? static_cast<EscalateGump*>(g) : nullptr;
}

// The callback receives the owner alone, so commandId must already name the command. The window
// may be deleted by the call, so nothing touches it afterwards.
void RunCommand(CGump* owner) {
  if (EscalateGump* w = Window(owner)) w->OnCommand(w->commandId);
}

// Takes three consecutive pictures: for OK, 2074 is up, 2075 pressed and 2076 hovered.
CButtonGump* CommandButton(EscalateGump* window, int32_t x, int32_t art, int32_t command) {
  auto* b = new CButtonGump(x, EscalateGump::kButtonY, window, CButtonGump::kPush, 0, RunCommand, art, art + 1, 0);
  b->hoverArt = art + 2;
  b->sendsCommand = 1;
  b->commandValue = command;
  CGumpManager::AddGump(b, window);
  return b;
}

}  // namespace

// Call type 12 with the text "Hi" gives '1', '2', 0, then the count 4, then the two UTF-16 units.
ClientPacket BuildEscalationPacket(int32_t callType, const std::u16string& text) {
  PacketBuilder p(kPacketTextCommand);
  PacketWriteByte(p, kTextCommandEscalate);
  const std::string digits = std::to_string(callType);
  PacketWriteBytes(p, digits.c_str(), digits.size() + 1);
  // The count has 16 bits, so the text must stay below 32768 units; the window's limit of 255
  // units gives at most 510 bytes.
  PacketWriteShort(p, uint16_t(text.size() * 2));
  PacketWriteUnicode(p, text.data(), text.size());
  return p.Finish();
}

EscalateGump::EscalateGump(int32_t type, CGump* ownerWindow)
    : CGump(kStartX, kStartY, nullptr, nullptr, 2, std::max(GumpArtWidth(kScrollArt), 1), kStartHeight) {
  className = "escalate gump";
  rowLength = width;
  callType = type;
  owner = ownerWindow;
  GetGumpArtSize(kMinimisedArt, &altWidth, &altHeight);
  thumb = new CThumbGump(kThumbX, kThumbTop, true, height - GumpArtHeight(kGripArt) - kThumbBottomMargin, 0,
                         kThumbArt);
  CGumpManager::AddGump(thumb.get(), this);
  okButton = CommandButton(this, kOkX, kOkArt, kCommandOk);
  cancelButton = CommandButton(this, kCancelX, kCancelArt, kCommandCancel);
  CGumpManager::AddGump(new CButtonGump(kGripX, height - GumpArtHeight(kGripArt) - kGripBottomMargin, this,
                                        CButtonGump::kPush, 0, ResizeTallGump, kGripArt, kGripDownArt, 0),
                        this);
  // The parts are in place and the first picture is painted before the window joins the top level.
  Redraw();
  CGumpManager::AddGump(this, nullptr);
}

EscalateGump::~EscalateGump() {
  // Without this the mouse manager would go on sending events to a deleted window.
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
}

void EscalateGump::PlaceThumb(int32_t at) {
  if (thumb) thumb->SetPosition(at, 1);
}

void EscalateGump::Redraw() {
  Image16& image = MakeFrameBitmap(0, width, height);
  rowLength = width;
  DrawScrollBackground(kScrollArt, kScrollMiddles, image, 0, 0);
  Image16& minimised = MakeFrameBitmap(1, std::max(altWidth, 1), std::max(altHeight, 1));
  DrawGumpArt(SpanCopy, kMinimisedArt, 0, 0, minimised.data(), minimised.width, minimised.height);
  EscalateFont font;
  const ScreenRect promptClip =
      ClipToImage(image, ScreenRect{kPromptX, kPromptTop, width - kClipRightMargin, height - kClipBottomMargin});
  const int32_t promptHeight = UnicodeDrawStringWrap(image.data(), width - kPromptWrapMargin, image.width, kPrompt,
                                                     kPromptX, kPromptTop + 1 - scrollOffset, kTextColour, promptClip,
                                                     false);
  const ScreenRect clip = ClipToImage(image, ScreenRect{kTextX, kPromptTop, width, height - kClipBottomMargin});
  // The rule stands below the prompt's last line.
  const int32_t ruleY = kPromptTop + 1 + promptHeight + kRuleGap - scrollOffset;
  const int32_t ruleEnd = width - kRuleRightMargin;
  DrawGumpArtClipped(SpanCopyTransparent, kRuleLeftArt, clip, kTextX, ruleY, image.data(), image.width, image.height);
  const int32_t middleWidth = GumpArtWidth(kRuleMiddleArt), rightWidth = GumpArtWidth(kRuleRightArt);
  // The width test prevents an endless loop when the middle art has no width. The last piece may
  // overrun, so its clip ends where the right piece begins.
  for (int32_t rx = kTextX + GumpArtWidth(kRuleLeftArt); middleWidth > 0 && rx < ruleEnd - rightWidth; rx += middleWidth)
    DrawGumpArtClipped(SpanCopyTransparent, kRuleMiddleArt, ScreenRect{clip.left, clip.top, ruleEnd - rightWidth, clip.bottom},
                       rx, ruleY, image.data(), image.width, image.height);
  DrawGumpArtClipped(SpanCopyTransparent, kRuleRightArt, clip, ruleEnd - rightWidth, ruleY, image.data(), image.width,
                     image.height);
  const int32_t textY = ruleY + kTextGap;
  const int32_t wrap = width - kTextWrapMargin;
  const ScreenRect textClip = ClipToImage(image, ScreenRect{clip.left, clip.top, width - kTextClipMargin, clip.bottom});
  const int32_t textHeight =
      UnicodeDrawStringWrap(image.data(), wrap, image.width, text.c_str(), kTextX, textY, kTextColour, textClip, false);
  // The caret is measured with the same wrap width and style as the text; a difference would put
  // it on the wrong line.
  if (editing && CGumpManager::focus == this) {
    int32_t cx = 0, cy = 0;
    UnicodeGetStringWrapEndXY(cursor, text.c_str(), wrap, &cx, &cy);
    UnicodeDrawString(image.data(), image.width, u"_", kTextX + cx, textY + cy, kTextColour, textClip);
  }
  const int32_t textBottom = textY + textHeight;
  // Typing at the end keeps the newest line in view.
  if (typed && textBottom > height - kClipBottomMargin) {
    // Cleared before the nested call so that the scroll happens once. At height 300 the limit is
    // 230: a text bottom of 250 adds 20 to the offset, and the next pass ends at 230.
    typed = false;
    PlaceThumb(1);
    scrollOffset += textBottom - (height - kClipBottomMargin);
    endOffset = scrollOffset;
    Redraw();
    return;
  }
  typed = false;
  // Adding the offset back makes the range independent of the present scrolling: bottom 230 at
  // offset 20 and height 300 gives 50, and at offset 50 the text ends at 200.
  scrollRange = std::max(textBottom + scrollOffset - height + kRangeMargin, 0);
  if (scrollOffset > scrollRange) {
    scrollOffset = scrollRange;
    Redraw();
    return;
  }
  // Passes that redraw again return earlier, so only the final picture is announced.
  NoteFrameChange();
}

void EscalateGump::SendEscalation() {
  NetServicesSlot::Get().SendPacket(BuildEscalationPacket(callType, text));
  // The first test keeps a missing owner from matching a missing help queue page.
  if (owner.get() && owner.get() == HelpQueuePage()) CloseHelpQueuePage();
  delete this;
}

void EscalateGump::OnCommand(int32_t command) {
  if (command == kCommandOk)
    SendEscalation();
  else if (command == kCommandCancel)
    delete this;
}

// ---------------------------------------------------------------------------
// Mouse

void EscalateGump::OnLButtonDown(int32_t px, int32_t py) {
  BringToFront(false);
  pressed = true;
  pressX = px;
  pressY = py;
  const uint32_t now = plat::Ticks();
  if (clickState == 0) {
    clickState = 1;
    clickDeadline = now + plat::DoubleClickTime();
  } else if (clickState == 1 && now < clickDeadline) {
    clickState = 2;
  } else if (clickState == 2) {
    clickState = 0;
  }
}

void EscalateGump::OnMouseMove(int32_t px, int32_t py) {
  // The step is the distance from the grabbed point, which so stays under the pointer.
  if (pressed) Move(px - pressX, py - pressY, true, nullptr, true);
}

void EscalateGump::OnLButtonUp(int32_t, int32_t) {
  pressed = false;
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
  if (clickState != 1) return;
  clickState = 0;
  if (!editing) StartEditing();
}

void EscalateGump::OnRButtonUp(int32_t, int32_t) {
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
}

void EscalateGump::StartEditing() {
  editing = true;
  // Focus comes before the redraw because the caret is drawn only while this window holds it.
  CGumpManager::SetFocus(this);
  cursor = int32_t(text.size());
  ToEnd();
  Redraw();
}

void EscalateGump::OnFocusLost() {
  if (!editing) return;
  editing = false;
  // From 2 the next press goes to 0 and its release does nothing; the press after that goes to 1,
  // and its release starts editing again.
  clickState = 2;
  Redraw();
}

// ---------------------------------------------------------------------------
// The view

void EscalateGump::ToStart() {
  // Like ToEnd, this changes state only; the caller has to redraw.
  cursor = 0;
  PlaceThumb(0);
  scrollOffset = 0;
}

// The view's end is the range, to which the drawing lowers any offset past
// it.
void EscalateGump::ToEnd() {
  cursor = int32_t(text.size());
  PlaceThumb(1);
  scrollOffset = kViewEnd;
}

void EscalateGump::OnThumbMove(int32_t position, int32_t range, CGump*) {
  if (range <= 0) return;
  // Scales the thumb's place to pixels: 50 of 100 with a scrollRange of 60 gives 30. The product
  // is taken in 64 bits so that it cannot overflow.
  scrollOffset = int32_t(int64_t(position) * scrollRange / range);
  Redraw();
}

void EscalateGump::SetSize(int32_t, int32_t h, int32_t) {
  // The given width is ignored. Parts below the middle of the old height follow the bottom edge,
  // so height may change only after the loop: growing from 300 to 360 moves the buttons from 240
  // to 300, while the thumb only gains 60 of travel.
  const int32_t dh = h - height, halfY = height / 2;
  for (CGump* c = firstChild; c; c = c->next) {
    if (c == thumb.get()) {
      thumb->maxY += dh;
      thumb->y = std::min(thumb->y, thumb->maxY);
    } else if (c->y > halfY) {
      c->y += dh;
    }
  }
  height = h;
  Redraw();
}

// ---------------------------------------------------------------------------
// Keys

void EscalateGump::Insert(char16_t unit) {
  if (text.size() >= kMaxText) return;
  cursor = std::clamp(cursor, 0, int32_t(text.size()));
  // Judged before the insertion, against the old length: typing in the middle of the text must not
  // scroll the view to its end.
  typed = cursor == int32_t(text.size());
  text.insert(size_t(cursor), 1, unit);
  ++cursor;
}

void EscalateGump::OnKey(uint32_t key) {
  if (!editing) return;
  cursor = std::clamp(cursor, 0, int32_t(text.size()));
  switch (key) {
    case kKeyEscape:
      CGumpManager::ReleaseFocus();
      return;
    case 9:
      return;
    case kKeyEnter:
      // A line break is stored and sent as the single unit 13 and counts towards the limit.
      Insert(char16_t(kKeyEnter));
      break;
    case kKeyBackspace:
      if (cursor == 0) return;
      --cursor;
      text.erase(size_t(cursor), 1);
      break;
    case kKeyDelete:
      if (cursor < int32_t(text.size())) text.erase(size_t(cursor), 1);
      break;
    case kKeyLeft:
      cursor = std::max(cursor - 1, 0);
      break;
    case kKeyRight:
      cursor = std::min(cursor + 1, int32_t(text.size()));
      break;
    case kKeyHome:
    case kKeyUp:
      ToStart();
      break;
    case kKeyEnd:
    case kKeyDown:
      ToEnd();
      break;
    default: {
      // Bars control characters, the key codes above and values that the cast to char16_t would
      // cut short.
      if (key < 0x20 || key > 0xFFFF || (key >= 0xE000 && key <= 0xE0FF)) return;
      EscalateFont font;
      if (!UnicodeHasGlyph(char16_t(key))) return;
      Insert(char16_t(key));
    }
  }
  Redraw();
}
