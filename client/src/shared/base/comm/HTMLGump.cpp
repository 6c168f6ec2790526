/*
 * Draws and arranges a framed window with optional header rows, buttons, and a body, contact or
 * message box, which can shrink to an icon. Frame bitmap 0 holds the window and bitmap 1 the icon,
 * and `altSize` decides which of them is drawn and hit. Buttons are kept by kind, one of each,
 * with a placement that `Layout` turns into a position. A change of size goes through `Resize`,
 * which repaints the frame first and then places the children, as `Layout` also writes the caption
 * into the fresh bitmap. The painted header rows and the boxes laid over them step down by the
 * same row heights, so both must change together.
 */
#include "comm/HTMLGump.h"

#include <algorithm>
#include <iterator>

#include "app/KOCfg.h"
#include "audio/AudioServices.h"
#include "comm/CommServices.h"
#include "comm/MessengerDraw.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/HTMLBox.h"
#include "gumps/HTMLBoxRows.h"
#include "gumps/HTMLDocument.h"
#include "gumps/MouseManager.h"
#include "gumps/ResizeGump.h"
#include "platform/platform.h"
#include "render/GumpArt.h"

namespace {

// Indexed by button kind, so the rows must stay in the order of the kind numbers. Each row holds
// the normal, hover and pressed art.
constexpr HTMLButtonArt kButtonArts[kHtmlButtonKinds] = {
    {2703, 0, 2703},    {2710, 0, 2711},    {2708, 0, 2709},    {4023, 4024, 4025}, {4020, 4021, 4022},
    {4014, 4015, 4016}, {4029, 4030, 4031}, {4014, 4015, 4016}, {4017, 4018, 4019}, {4002, 4003, 4004},
    {4005, 4006, 4007}, {4026, 4027, 4028}, {4011, 4012, 4013}, {4008, 4009, 4010}, {211, 0, 210},
};

// Back and Reply draw one arrow: each says its own word as its tooltip
// (texts of the "tooltips" section) where the art's text would fit both.
constexpr int32_t kBackTooltip = 100018, kReplyTooltip = 100061;

int32_t KindTooltip(int32_t kind) {
  if (kind == kHtmlBack) return kBackTooltip;
  if (kind == kHtmlReply) return kReplyTooltip;
  return CGump::kTooltipFromArt;
}

// Keys the frame hands to its body box: page and line movement.
constexpr uint32_t kKeyBase = 0xE000;
bool IsNavigationKey(uint32_t key) {
  // A range test: any key code lying between page up and down passes as well.
  return key >= kKeyBase + plat::kKeyPageUp && key <= kKeyBase + plat::kKeyDown;
}

HTMLGump* AsFrame(CGump* gump) { return dynamic_cast<HTMLGump*>(gump); }

// Kinds 3 to 14 tell their window which kind was pressed.
void ReportKind(CGump* owner) {
  // `AddButton` gives each button its kind as its command value, and the owner's `commandId` is
  // what carries the kind here.
  if (owner) owner->OnCommand(owner->commandId);
}

void PlaceChild(CGump* child, int32_t x, int32_t y) {
  // In a window too small for its parts the sums go negative; the child then sits at the edge
  // instead of outside.
  child->x = std::max(x, 0);
  child->y = std::max(y, 0);
}

}  // namespace

const HTMLButtonArt& HTMLButtonArts(int32_t kind) {
  // Static, so the reference returned for an unknown kind stays valid after the call.
  static const HTMLButtonArt none{};
  return kind >= 0 && kind < kHtmlButtonKinds ? kButtonArts[kind] : none;
}

int32_t HTMLButtonX(int32_t placement, int32_t W, int32_t cw, int32_t bw) {
  // Places 1 and 5 are the two ends and 2 is the middle. Places 3 and 4 are the inner two of four
  // buttons: with W 400, cw 20 and bw 30 the spare width is 230, a third is 76, and the four stand
  // at 25, 131, 239 and 345. The pixels lost in the division fall into the middle gap.
  switch (placement) {
    case 1: return cw + 5;
    case 5: return W - bw - cw - 5;
    case 2: return (W - bw) / 2;
    case 3: return cw + 5 + bw + (W - 2 * cw - 4 * bw - 10) / 3;
    case 4: return W - cw - 5 - 2 * bw - (W - 2 * cw - 4 * bw - 10) / 3;
    case 6:
    case 7:
    case 8:
    case 9: {
      // The product before the division keeps the six places even.
      const int32_t k = placement - 5;
      // Places 6 to 9 are the inner four of six, between places 1 and 5. With 174 spare pixels k =
      // 4 adds 139, where dividing first would add 4 * 34 = 136.
      return cw + 5 + k * bw + (k * (W - 2 * cw - 6 * bw - 10)) / 5;
    }
    default: return 0;
  }
}

int32_t HTMLIconArt() {
  return CommServicesSlot::Get().MessengerCountUnread() > 0 ? htmlart::kIconUnread : htmlart::kIconRead;
}

HTMLGump::HTMLGump() {
  className = "HTMLGump";
  width = rowLength = kMinWidth;
  height = kMinHeight;
  // Only the bitmaps' slots are set up here; the frame is first painted by a later `Resize`,
  // `SetSize` or `MakeBox`.
  AllocateFrames(2);
  frameCount = 2;
  GetGumpArtSize(htmlart::kIconRead, &altWidth, &altHeight);
  // At least one pixel each way, so that the icon's bitmap is not empty when the art has no size.
  altWidth = std::max(altWidth, 1);
  altHeight = std::max(altHeight, 1);
  // 0 is no place in the button row, so such a button is placed by its kind in `Layout`.
  placements.fill(0);
}

HTMLGump::~HTMLGump() = default;

bool HTMLGump::OnDialogResult(int32_t, const std::u16string&, int32_t) { return true; }

CButtonGump* HTMLGump::AddButton(int32_t kind, int32_t placement) {
  // A kind already present or out of range gives null, which callers must expect. The first button
  // of the kind stays.
  if (kind < 0 || kind >= kHtmlButtonKinds || buttons[size_t(kind)]) return nullptr;
  const HTMLButtonArt& art = kButtonArts[kind];
  GumpCommand callback = ReportKind;
  int32_t mode = CButtonGump::kPush;
  if (kind == kHtmlGrip) {
    callback = [](CGump* o) {
      if (HTMLGump* frame = AsFrame(o)) frame->StartResize();
    };
  } else if (kind == kHtmlMinimise) {
    callback = [](CGump* o) { o->Minimize(); };
  } else if (kind == kHtmlClose) {
    callback = CloseOwnerGump;
  } else if (kind == kHtmlToggle) {
    mode = CButtonGump::kToggle;
  }
  // Made at 0, 0: the button reaches its real place only when `Layout` next runs.
  auto* button = new CButtonGump(0, 0, this, mode, 0, callback, art.normal, art.pressed, 0);
  button->hoverArt = art.hover;
  button->tooltipNumber = KindTooltip(kind);
  button->commandValue = kind;
  button->sendsCommand = 1;
  CGumpManager::AddGump(button, this);
  buttons[size_t(kind)] = button;
  placements[size_t(kind)] = placement;
  return button;
}

void HTMLGump::Resize(int32_t w, int32_t h) {
  // Zero or less keeps that dimension, so `Resize(0, 0)` just repaints and lays out again. The
  // minimum size is applied by `SetSize`, not here.
  if (w > 0) width = rowLength = w;
  if (h > 0) height = h;
  RebuildFrame();
  Layout();
}

void HTMLGump::SetSize(int32_t w, int32_t h, int32_t) { Resize(std::max(w, minWidth), std::max(h, minHeight)); }

void HTMLGump::CentreOn(int32_t cx, int32_t cy) {
  x = cx - width / 2;
  y = cy - height / 2;
}

void HTMLGump::RebuildFrame() {
  Image16& image = MakeFrameBitmap(0, width, height);
  DrawResizePic(htmlart::kFrame, image);
  int32_t cw = 0, ch = 0;
  GetGumpArtSize(htmlart::kCornerTopRight, &cw, &ch);
  if (!title.empty()) {
    // A title that is not centred starts two pixels past the corner; both kinds are clipped
    // between the two corners.
    const int32_t tx = titleCentred ? (width - MessengerTextWidth(title, kTitleStyle)) / 2 : cw + 2;
    const ScreenRect clip{cw, 0, width - cw, ch};
    DrawMessengerText(image, title, kTitleStyle, kTextColour, tx, kTitleY, clip, false);
  }
  if (!prompt.empty()) {
    // The prompt ends where the button row begins, so the buttons should be added before the frame
    // is built.
    const ScreenRect box{cw / 2, ch + 2, width - cw / 2, ButtonRowTop()};
    DrawMessengerText(image, prompt, kPromptStyle, kTextColour, box.left, box.top, box, true);
  }
  const ScreenRect clip{cw / 2, ch, width - cw / 2, height};
  const struct {
    uint8_t shown;
    const char16_t* label;
    const std::u16string* text;
  } rows[] = {{showTo, u"TO: ", &to}, {showFrom, u"FROM: ", &from}, {showDate, u"DATE: ", &date},
              {showSubject, u"SUBJECT: ", &subject}};
  int32_t rowY = ch + 5;
  for (size_t i = 0; i < std::size(rows); ++i) {
    const auto& row = rows[i];
    // A hidden row takes no height: the rows after it move up.
    if (!row.shown) continue;
    const std::u16string label = row.label;
    // Labels end at `kHeaderLabelEnd` and the values start there, so the values line up however
    // long the label is.
    DrawMessengerText(image, label, kHeaderStyle, kTextColour, kHeaderLabelEnd - MessengerTextWidth(label, kHeaderStyle),
                      rowY, clip, false);
    if (!row.text->empty())
      DrawMessengerText(image, *row.text, kHeaderStyle, kTextColour, kHeaderLabelEnd, rowY, clip, false);
    // The index is the row's fixed number, not its count among the shown ones, because row 0 is
    // the one that may be taller. `Layout` numbers its rows in the same order.
    rowY += HeaderRowStep(int32_t(i));
  }
}

// Room for a strip above and below plus 18 pixels between: strips 4 high give 26.
int32_t HTMLGump::HeaderFieldHeight() { return 2 * GumpArtHeight(htmlart::kStrip) + 18; }

// The recipient's field, framed, is taller than a row of words: the row
// below it starts below the field, where its words are not covered.
int32_t HTMLGump::HeaderRowStep(int32_t row) const {
  if (row == 0 && recipientBox) return std::max(kHeaderStep, HeaderFieldHeight());
  return kHeaderStep;
}

int32_t HTMLGump::ButtonRowTop() const {
  // Minimise, close and grip sit in the corners and make no row. With a height of 200 and a corner
  // 30 high the row starts at 170; with only those three the result is 200.
  for (int32_t kind = 0; kind < kHtmlButtonKinds; ++kind)
    if (buttons[size_t(kind)] && kind != kHtmlMinimise && kind != kHtmlClose && kind != kHtmlGrip)
      return height - GumpArtHeight(htmlart::kCornerTopRight);
  return height;
}

void HTMLGump::Layout() {
  int32_t cw = 0, ch = 0;
  GetGumpArtSize(htmlart::kCornerTopRight, &cw, &ch);
  const int32_t W = width, H = height;
  for (int32_t kind = 0; kind < kHtmlButtonKinds; ++kind) {
    CButtonGump* b = buttons[size_t(kind)];
    if (!b) continue;
    const int32_t bw = b->width, placement = placements[size_t(kind)];
    if (placement >= 1 && placement <= 9) {
      PlaceChild(b, HTMLButtonX(placement, W, cw, bw), H - ch);
    } else if (kind == kHtmlGrip) {
      PlaceChild(b, W - b->width, H - b->height);
    } else if (kind == kHtmlMinimise) {
      // Minimise stands directly left of close, or takes its place when there is none. With W 400,
      // cw 20 and both 16 wide, close is at 364 and minimise at 348.
      const int32_t closeWidth = buttons[kHtmlClose] ? buttons[kHtmlClose]->width : 0;
      PlaceChild(b, W - bw - cw - closeWidth, kCornerButtonY);
    } else if (kind == kHtmlClose) {
      PlaceChild(b, W - bw - cw, kCornerButtonY);
    } else {
      PlaceChild(b, (W - bw) / 2, H - ch);
    }
  }

  const int32_t fieldWidth = W - cw / 2 - kHeaderLabelEnd, fieldHeight = HeaderFieldHeight();
  auto place = [](CGump* box, int32_t bx, int32_t by, int32_t bw, int32_t bh) {
    // With no room left the box keeps its former rectangle instead of being given an empty or
    // negative one.
    if (!box || bw <= 0 || bh <= 0) return;
    if (auto* html = dynamic_cast<HTMLBox*>(box)) {
      html->SetRect(bx, by, bw, bh);
      return;
    }
    // The list boxes lay their rows out for the size they are given.
    box->x = bx;
    box->y = by;
    box->SetSize(bw, bh, 0);
  };
  int32_t y0 = ch + 5;
  place(recipientBox, kHeaderLabelEnd, y0, fieldWidth, fieldHeight);
  const uint8_t aboveSubject[] = {showTo, showFrom, showDate};
  // The subject's row is left out of this loop because `subjectBox` needs the top of that row; its
  // step is added after the box is placed.
  for (size_t row = 0; row < std::size(aboveSubject); ++row)
    if (aboveSubject[row]) y0 += HeaderRowStep(int32_t(row));
  place(subjectBox, kHeaderLabelEnd, y0, fieldWidth, fieldHeight);
  if (showSubject) y0 += kHeaderStep;
  const int32_t left = cw / 2, areaWidth = W - cw, bottom = H - ch - 5;
  // One main box is placed at most: contacts go before the message list, and that before the body.
  if (contactBox) {
    place(contactBox, left, y0, areaWidth, bottom - y0);
  } else if (messageList) {
    place(messageList, left, y0, areaWidth, bottom - y0);
  } else if (bodyBox) {
    if (promptAboveBody)
      place(bodyBox, left, y0 + 31, areaWidth, fieldHeight);
    else
      place(bodyBox, left, y0 + 4, areaWidth, bottom - y0 - 4);
  }

  // Comes after the buttons are placed, since the caption starts five pixels right of the toggle.
  // It is painted into frame 0, so a second `Layout` without `RebuildFrame` would draw over the
  // old caption.
  CButtonGump* toggle = buttons[kHtmlToggle];
  Image16* image = FrameBitmap(0);
  if (!caption.empty() && toggle && image) {
    const ScreenRect clip{0, 0, W, H};
    DrawMessengerText(*image, caption, kCaptionStyle, g_Config.chatColorInput, toggle->x + toggle->width + 5, toggle->y,
                      clip, false);
  }
}

void HTMLGump::MakeBox(CGump* owner, int32_t bx, int32_t by, int32_t w, int32_t h) {
  x = bx;
  y = by;
  // Sized, painted and laid out before it is linked. A size below the minimum is raised by
  // `SetSize`.
  SetSize(w, h, 0);
  CGumpManager::AddGump(this, owner);
}

void HTMLGump::StartResize() {
  int32_t sx = 0, sy = 0;
  GumpToScreenCoords(&sx, &sy);
  // For a resize these hold the starting size, not the grabbed point that `OnMouseMove` subtracts.
  grabX = width;
  grabY = height;
  // The upper limits are what is left of the screen from the window's corner: at x 300 on a screen
  // 800 wide, the width can reach 500.
  CGumpManager::AddGump(new ResizeGump(sx, sy, width, height, kGripMinWidth, kGripMinHeight,
                                       CGumpManager::ScreenWidth() - sx, CGumpManager::ScreenHeight() - sy, this, 0),
                        nullptr);
}

void HTMLGump::DrawIcon() {
  Image16& icon = MakeFrameBitmap(1, altWidth, altHeight);
  DrawGumpArt(SpanCopyTransparent, HTMLIconArt(), 0, 0, icon.data(), icon.width, icon.height);
}

void HTMLGump::PreDraw(const ScreenRect& dirty) { PreDrawMessengerWindow(this, dirty); }

void HTMLGump::Draw(const ScreenRect& dirty) {
  if (!visible) return;
  UpdateButtons();
  if (altSize) {
    // The icon follows the store: a message read since the last frame
    // changes it.
    DrawIcon();
    if (Image16* icon = FrameBitmap(1)) BlitFrame(*icon, icon->width, dirty, SpanCopyTransparent);
    return;
  }
  if (Image16* frame = FrameBitmap(0)) BlitFrame(*frame, frame->width, dirty, SpanCopyTransparent);
  DrawMessengerChildren(this, dirty);
}

bool HTMLGump::HitTest(int32_t px, int32_t py) {
  if (altSize) return MessengerPixelHit(FrameBitmap(1), px, py);
  return MessengerChildHit(this, px, py) || MessengerPixelHit(FrameBitmap(0), px, py);
}

CGump* HTMLGump::GetGumpAt(int32_t px, int32_t py, CGump* excluded) {
  // As an icon the window answers for itself, so its children, which are not drawn then, cannot be
  // found.
  if (altSize) return HitTest(px, py) ? this : nullptr;
  return CGump::GetGumpAt(px, py, excluded);
}

void HTMLGump::OnLButtonDown(int32_t px, int32_t py) {
  clicks.Press(this, px, py);
  // A window's picker stays in front of it.
  if (CGump* companion = CompanionGump()) companion->BringToFront(false);
}

void HTMLGump::CheckClick() { clicks.Check(); }

void HTMLGump::OnMouseMove(int32_t px, int32_t py) {
  // Only a window that can be resized can be moved: the boxes stay where
  // their opener put them.
  if (clicks.pressed && buttons[kHtmlGrip]) Move(px - grabX, py - grabY, true, nullptr, true);
}

void HTMLGump::OnLButtonUp(int32_t, int32_t) {
  // `Let` stands first so that it runs on each release; after the `altSize` test it would be
  // skipped for a window at full size.
  if (clicks.Let() == WindowClicks::kDoubleClick && altSize) {
    Maximize();
    Audio().PlaySound(kRestoreSound, 0, 0, 0, 0, 0);
    DrawIcon();
  }
  MouseManager::SetCapture(nullptr);
}

// The window is gone when this returns, so a caller must not touch it afterwards.
void HTMLGump::OnRButtonUp(int32_t, int32_t) { delete this; }

void HTMLGump::OnKey(uint32_t key) {
  // Other keys are dropped here, as are all keys in a window without a body box.
  if (bodyBox && IsNavigationKey(key)) bodyBox->OnKey(key);
}
