/*
 * Shows a character profile as a scrolling window and lets the player edit the body of their own.
 * HandleProfilePacket decodes the reply and opens a window unless that serial already has one; the
 * constructor stores the texts, builds the child controls and calls Layout. Layout paints the open
 * form into frame 0 and works out the scroll range, so the key, thumb and resize handlers change
 * their fields and then call it. Edited text stays in body until the destructor compares it with
 * bodyReceived and sends the update.
 */
#include "windows/ProfileGump.h"

#include <algorithm>

#include "app/App.h"
#include "app/KOCfg.h"
#include "app/MemoryManager.h"
#include "app/Presentation.h"
#include "data/UniFont.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "gumps/ResizeGump.h"
#include "gumps/ScrollBackground.h"
#include "net/NetServices.h"
#include "net/PacketCodec.h"
#include "net/Sockets.h"
#include "windows/MinimisableWindow.h"
#include "world/WorldLists.h"
#include "world/Mobile.h"

namespace {

constexpr int32_t kMinimiseArt = 2093, kGripArt = 2094, kGripHoverArt = 2095, kThumbArt = 31;
constexpr int32_t kMinimiseX = 137, kThumbX = 256, kThumbY = 72;
constexpr int32_t kClipLeft = 90, kClipTop = 60, kClipRightMargin = 70, kClipBottomMargin = 70;
constexpr int32_t kBodyClipLeft = 40, kBodyClipRightMargin = 50;
constexpr int32_t kHeaderY = 56, kHeaderWrapMargin = 160, kBodyWrapMargin = 90;
constexpr int32_t kDividerX = 40, kDividerGap = 30, kDividerWidthMargin = 85, kBodyGap = 44, kFooterGap = 26;
constexpr int32_t kTopDivider = 92, kBottomDivider = 95;
constexpr int32_t kContentMargin = 80;
constexpr uint16_t kHeaderColour = 0x0860;
constexpr int32_t kProfileFont = 1;
constexpr int32_t kMinHeight = 150, kMaxHeight = 600;

void Send(const ClientPacket& packet) { NetServicesSlot::Get().SendPacket(packet); }

// A text at pos as big-endian units up to a zero unit (or the packet's end),
// kept to kProfileUnits - 1 units.
std::u16string ReadWide(const PacketView& packet, int32_t& pos) {
  std::u16string text;
  uint16_t unit = 0;
  // Units past the limit are still read, just not kept, so pos ends after the terminator and the
  // next text starts in the right place.
  while (PacketReadShort(packet, pos, unit) && unit != 0)
    if (text.size() < kProfileUnits - 1) text += char16_t(unit);
  return text;
}

// Arts b, b + 1 repeated, b + 2 across a width, clipped.
void DrawBar(int32_t first, int32_t x, int32_t y, int32_t w, Image16& image, const ScreenRect& clip) {
  const int32_t leftW = GumpArtWidth(first), midW = GumpArtWidth(first + 1), rightW = GumpArtWidth(first + 2);
  DrawGumpArtClipped(SpanCopyTransparent, first, clip, x, y, image.data(), image.width, image.height);
  const int32_t end = x + w - rightW;
  // A middle art of width 0 would keep cx from advancing, so it is skipped. The clip's right edge
  // stops at end, which keeps the last middle piece off the right cap: with caps of 10 and a
  // middle of 30, a bar 100 wide at x 0 has pieces at 10, 40 and 70, the last cut at 90.
  if (midW > 0) {
    for (int32_t cx = x + leftW; cx < end; cx += midW) {
      const ScreenRect c{std::max(clip.left, cx), clip.top, std::min(clip.right, end), clip.bottom};
      if (c.right > c.left)
        DrawGumpArtClipped(SpanCopyTransparent, first + 1, c, cx, y, image.data(), image.width, image.height);
    }
  }
  DrawGumpArtClipped(SpanCopyTransparent, first + 2, clip, end, y, image.data(), image.width, image.height);
}

// Measures in the font selected at the time, so Layout selects kProfileFont before it calls this.
int32_t WrappedHeight(const std::u16string& text, int32_t width) {
  if (text.empty()) return 0;
  int32_t maxW = 0, h = 0, base = 0;
  UnicodeCalcInfoWrap(text.c_str(), width, &maxW, &h, &base);
  return h;
}

bool PlayerIs(uint32_t serial) {
  // Once the player object exists its serial alone decides; until then the serial held by the app
  // stands in, and 0 there means unknown and matches nobody.
  if (CPlayerMobile* p = WorldLists::player) return p->serial() == serial;
  return g_App.playerSerial != 0 && g_App.playerSerial == serial;
}

}  // namespace

ClientPacket BuildProfileRequestPacket(uint32_t serial) {
  PacketBuilder p(kPacketProfile);
  PacketWriteByte(p, 0);
  PacketWriteInt(p, serial);
  return p.Finish();
}

ClientPacket BuildProfileUpdatePacket(uint32_t serial, const std::u16string& body) {
  PacketBuilder p(kPacketProfile);
  PacketWriteByte(p, 1);
  PacketWriteInt(p, serial);
  PacketWriteShort(p, 1);
  // The count and the loop both use the clipped n, so the units written agree with the count even
  // if body is longer than kProfileBodyMax.
  const size_t n = std::min(body.size(), kProfileBodyMax);
  PacketWriteShort(p, uint16_t(n));
  for (size_t i = 0; i < n; ++i) PacketWriteShort(p, uint16_t(body[i]));
  return p.Finish();
}

bool ReadProfilePacket(const PacketView& packet, ProfileRecord* out) {
  int32_t pos = 0;
  // Only a missing serial makes the read fail. The texts follow in the order title, footer, body,
  // and a wide text the packet has no room for comes out empty.
  if (!PacketReadInt(packet, pos, out->serial)) return false;
  std::string_view title;
  PacketReadString(packet, pos, title);
  out->title.clear();
  // The cast through uint8_t stops sign extension: byte 0xE9 becomes unit 0x00E9, not 0xFFE9.
  for (size_t i = 0; i < title.size() && i < kProfileUnits - 1; ++i) out->title += char16_t(uint8_t(title[i]));
  out->footer = ReadWide(packet, pos);
  out->body = ReadWide(packet, pos);
  return true;
}

void HandleProfilePacket(const PacketView& packet) {
  ProfileRecord record;
  if (!ReadProfilePacket(packet, &record)) return;
  // A window already open for this serial keeps its texts, so an edit in progress is not
  // overwritten by a second reply.
  if (CProfileGump* open = FindProfileGump(record.serial)) {
    open->ClampToScreen();
    return;
  }
  // The pointer can be dropped because the constructor registers the window with CGumpManager; a
  // right click deletes it.
  new CProfileGump(record.title, record.footer, record.body, PlayerIs(record.serial), record.serial);
}

CProfileGump* FindProfileGump(uint32_t serial) {
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (g->IsProfile() && static_cast<CProfileGump*>(g)->serial == serial) return static_cast<CProfileGump*>(g);
  return nullptr;
}

CProfileGump::CProfileGump(const std::u16string& title, const std::u16string& footerText, const std::u16string& bodyText,
                           bool canEdit, uint32_t who)
    : CGump(kOpenX, kOpenY, nullptr, nullptr, 2, GumpArtWidth(kBaseArt), kHeight) {
  className = "profile gump";
  editable = canEdit ? 1 : 0;
  serial = who;
  header = title.substr(0, kProfileUnits - 1);
  // The received copies are the baseline for later comparison; bodyReceived is cut like body, so a
  // long text does not count as an edit.
  footer = footerReceived = footerText.substr(0, kProfileUnits - 1);
  body = bodyReceived = bodyText.substr(0, kProfileUnits - 1);
  caret = int32_t(body.size());
  // Keeps the bitmap at least one pixel wide when the base art reports no width.
  width = std::max(width, 1);
  rowLength = RowLengthFor(width);
  MakeFrameBitmap(0, width, height);
  GetGumpArtSize(kMinimisedArt, &altWidth, &altHeight);
  Image16& face = MakeFrameBitmap(1, std::max(altWidth, 1), std::max(altHeight, 1));
  DrawGumpArt(SpanCopyTransparent, kMinimisedArt, 0, 0, face.data(), face.width, face.height);
  // The children come before Layout, because Layout sets the thumb's position.
  BuildChildren();
  Layout();
  CGumpManager::AddGump(this, nullptr);
}

void CProfileGump::BuildChildren() {
  auto* minimise = new CButtonGump(kMinimiseX, 0, nullptr, CButtonGump::kPush, 0,
                                   [](CGump* o) {
                                     if (o) o->Minimize();
                                   },
                                   kMinimiseArt, kMinimiseArt, 0);
  CGumpManager::AddGump(minimise, this);
  auto* grip = new CButtonGump(kMinimiseX, height - GumpArtHeight(kGripArt) - 3, nullptr, CButtonGump::kPush, 0,
                               [](CGump* o) {
                                 if (!o) return;
                                 // The least and greatest width are both the current one, so
                                 // dragging the grip changes the height alone, between kMinHeight
                                 // and kMaxHeight.
                                 new ResizeGump(o->x, o->y, o->width, o->height, o->width, kMinHeight, o->width,
                                                kMaxHeight, o, 0);
                               },
                               kGripArt, kGripArt, 0);
  grip->hoverArt = kGripHoverArt;
  // This mark is how SetSize tells the grip, which moves with the bottom edge, from the minimise
  // button, which stays at the top.
  grip->userWord = 1;
  CGumpManager::AddGump(grip, this);
  thumb = new CThumbGump(kThumbX, kThumbY, true, height - GumpArtHeight(kGripArt) - 56, 0, kThumbArt);
  CGumpManager::AddGump(thumb.get(), this);
}

CProfileGump::~CProfileGump() {
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
  // The text is compared rather than a changed flag kept, so typing a letter and deleting it again
  // sends nothing.
  if (editable && body != bodyReceived && gGameSock && IsGameSockConnected())
    Send(BuildProfileUpdatePacket(serial, body));
}

// Repaints the whole open form from the current texts, height and scroll offset. The font is
// global state, so the previous one is put back at the end.
void CProfileGump::Layout() {
  Image16* frame = FrameBitmap(0);
  if (!frame) return;
  const int32_t savedFont = UnicodeGetFont();
  UnicodeSetFont(kProfileFont);
  // Positions depend on scrollOffset, which a pass may find has to change; it then corrects the
  // offset and starts over on a cleared frame. Four passes bound the loop.
  for (int pass = 0; pass < 4; ++pass) {
    std::fill(frame->pixels.begin(), frame->pixels.end(), uint16_t(0));
    DrawScrollBackground(kBaseArt, 2, *frame, GumpArtHeight(kMinimiseArt) - 1, GumpArtHeight(kGripArt));
    ScreenRect clip{kClipLeft, kClipTop, width - kClipRightMargin, height - kClipBottomMargin};
    const int32_t headerH = WrappedHeight(header, width - kHeaderWrapMargin);
    UnicodeDrawStringWrap(frame->data(), width - kHeaderWrapMargin, frame->width, header.c_str(), kClipLeft,
                          kHeaderY - scrollOffset, kHeaderColour, clip, false);
    const int32_t dividerY = headerH - scrollOffset + kDividerGap;
    const int32_t barW = width - kDividerWidthMargin;
    clip = ScreenRect{kBodyClipLeft, kClipTop, width - kBodyClipRightMargin, height - kClipBottomMargin};
    DrawBar(kTopDivider, kDividerX, dividerY, barW, *frame, clip);
    const int32_t bodyY = dividerY + kBodyGap;
    const uint16_t bodyColour = uint16_t(g_Config.profileColor2);
    const int32_t wrap = width - kBodyWrapMargin;
    UnicodeDrawStringWrap(frame->data(), wrap, frame->width, body.c_str(), kDividerX, bodyY, bodyColour, clip, false);
    int32_t bodyH = WrappedHeight(body, wrap);
    if (editing) {
      int32_t cx = 0, cy = 0;
      const std::u16string before = body.substr(0, size_t(caret));
      UnicodeGetStringWrapEndXY(caret, body.c_str(), wrap, &cx, &cy);
      UnicodeDrawString(frame->data(), frame->width, u"_", kDividerX + cx, bodyY + cy, bodyColour, clip);
      const int32_t lineBottom = bodyY + cy + 18;
      // Scrolls by just the amount the caret line sticks out. At height 300 the clip ends at 230,
      // so a line bottom of 248 adds 18 and the next pass puts it at 230, which fits.
      if (lineBottom > clip.bottom) {
        scrollOffset += lineBottom - clip.bottom;
        continue;
      }
      // Counts the caret's line as content, so an empty body still has room for the caret above
      // the footer.
      bodyH = std::max(bodyH, cy + 18);
    }
    // Adding scrollOffset back cancels the shift used for drawing, so the content's height does
    // not depend on how far it is scrolled.
    int32_t contentBottom = bodyY + bodyH + scrollOffset;
    if (!footer.empty()) {
      const int32_t barY = bodyY + bodyH;
      DrawBar(kBottomDivider, kDividerX, barY, barW, *frame, clip);
      UnicodeDrawStringWrap(frame->data(), wrap, frame->width, footer.c_str(), kDividerX, barY + kFooterGap,
                            uint16_t(g_Config.profileColor1), clip, false);
      contentBottom = barY + kFooterGap + WrappedHeight(footer, wrap) + scrollOffset;
    }
    // At height 300 the view holds 220, so content ending at 400 gives a range of 180. The margin
    // here is 10 larger than the clip's, so the offset set for a caret on the last line stays
    // within the range and the two corrections do not undo one another.
    scrollRange = std::max(0, contentBottom - (height - kContentMargin));
    // Deleting text or enlarging the window can leave the offset past the new end; it is pulled
    // back and the frame painted again.
    if (scrollOffset > scrollRange) {
      scrollOffset = scrollRange;
      continue;
    }
    break;
  }
  UnicodeSetFont(savedFont);
  // The thumb is given a range of at least 1, even when all the text fits.
  if (thumb) thumb->SetPosition(scrollOffset, std::max(scrollRange, 1));
  NoteFrameChange();
}

// Ends typing and repaints without the caret mark. Nothing is sent here, and a second call does
// nothing, so Escape and the loss of focus can both lead to it.
void CProfileGump::CommitEdit() {
  if (!editing) return;
  editing = 0;
  Layout();
}

void CProfileGump::Draw(const ScreenRect& dirty) {
  DrawMinimisableWindow(this, dirty);
}

bool CProfileGump::HitTest(int32_t px, int32_t py) { return HitMinimisableWindow(this, px, py); }

void CProfileGump::OnLButtonDown(int32_t px, int32_t py) {
  BringToFront(false);
  buttonDown = 1;
  pressX = px;
  pressY = py;
  // No time limit: a press while the last one is still pending is double.
  click.Count(plat::Ticks());
}

void CProfileGump::OnLButtonUp(int32_t, int32_t) {
  buttonDown = 0;
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
  // A double click is spent on restoring a minimised window and returns before the edit test, so
  // it does not start typing.
  if (click.state == ClickCount::kDouble) {
    click.state = ClickCount::kIdle;
    if (altSize) Maximize();
    return;
  }
  if (editable && !altSize && !editing) {
    CGumpManager::ReleaseFocus();
    CGumpManager::SetFocus(this);
    // Set after the focus calls, so a CommitEdit reached through OnFocusLost during them finds no
    // edit to end.
    editing = 1;
    caret = int32_t(body.size());
    Layout();
  }
}

void CProfileGump::OnRButtonUp(int32_t, int32_t) {
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
  delete this;
}

void CProfileGump::OnMouseMove(int32_t px, int32_t py) {
  if (!buttonDown) return;
  // Movement cancels the pending click, so a drag is not taken as the first half of a double
  // click.
  click.state = ClickCount::kIdle;
  Move(px - pressX, py - pressY, true, nullptr, true);
}

void CProfileGump::OnThumbMove(int32_t position, int32_t range, CGump*) {
  if (range <= 0) return;
  // Scales from the thumb's units to pixels: position 50 of 100 with a scrollRange of 180 gives
  // 90. The test above keeps the division from a zero range.
  scrollOffset = position * scrollRange / range;
  Layout();
}

void CProfileGump::SetSize(int32_t w, int32_t h, int32_t) {
  const int32_t dh = h - height;
  height = std::max(h, 1);
  (void)w;
  // The width stays fixed. Growing from 300 to 400 gives dh 100, which lengthens the thumb's
  // travel and moves the grip down by the same amount.
  for (CGump* c = firstChild; c; c = c->next) {
    if (c->IsThumb()) {
      auto* t = static_cast<CThumbGump*>(c);
      t->maxY += dh;
    } else if (c->IsButton() && c->userWord == 1) {
      c->y += dh;
    }
  }
  // The bitmap must have the new height before Layout paints with it.
  MakeFrameBitmap(0, width, height);
  Layout();
}

// Edits body at the caret, which stays between 0 and body.size(). Cases that break reach the
// Layout at the end; those that return leave the picture as it is.
void CProfileGump::OnKey(uint32_t key) {
  if (!editing) return;
  constexpr uint32_t kNav = 0xE000;
  const int32_t end = int32_t(body.size());
  switch (key) {
    case 8:
      if (caret == 0) return;
      --caret;
      body.erase(size_t(caret), 1);
      break;
    case 9: return;
    case 27:
      CGumpManager::ReleaseFocus();
      CommitEdit();
      return;
    case kNav + 0x23:
    case kNav + 0x28: caret = end; break;
    case kNav + 0x24:
    case kNav + 0x26: caret = 0; break;
    case kNav + 0x25: caret = std::max(caret - 1, 0); break;
    case kNav + 0x27: caret = std::min(caret + 1, end); break;
    case kNav + 0x2E:
      if (caret < end) body.erase(size_t(caret), 1);
      break;
    default: {
      // Typed units and navigation keys share one number. 0xE000 to 0xE0FF count as navigation, so
      // those without a case are dropped instead of being inserted as text.
      if (key >= kNav && key < kNav + 0x100) return;
      if (key > 0xFFFF) return;
      const char16_t unit = char16_t(key);
      // A line break is accepted without a glyph; other units need one in the profile font, which
      // is selected just for the test.
      if (unit != 13) {
        const int32_t savedFont = UnicodeGetFont();
        UnicodeSetFont(kProfileFont);
        const bool drawable = UnicodeHasGlyph(unit);
        UnicodeSetFont(savedFont);
        if (!drawable) return;
      }
      // A received body may already be longer than this; it can then be shortened but not
      // extended.
      if (body.size() >= kProfileBodyMax) return;
      body.insert(size_t(caret), 1, unit);
      ++caret;
      break;
    }
  }
  Layout();
}
