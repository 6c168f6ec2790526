#include "windows/ItemPropGump.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <tuple>

#include "app/KOCfg.h"
#include "app/MainWindow.h"
#include "app/ServerFeatures.h"
#include "app/WideText.h"
#include "automation/AutomationServices.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/HTMLBox.h"
#include "gumps/HTMLDocument.h"
#include "gumps/MouseManager.h"
#include "platform/platform.h"
#include "render/MobileFrames.h"
#include "windows/ItemPropManager.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"

ItemPropsState g_ItemProps;
const char* const kItemPropsModeNames[4] = {"At Icon", "Always Up", "Follow Mouse", "Single Click"};

namespace {

// The one window, set by its constructor and cleared by its destructor, so code that makes a
// window can use this right after.
CNewItemPropGump* g_window = nullptr;
constexpr int32_t kLayoutWidth = 640;
constexpr int32_t kMoveSlop = 4;
constexpr int32_t kAutomationPropsShown = 30;
constexpr size_t kAutomationTextMax = 4095;
constexpr uint32_t kBoxFlags = kHtmlReadOnly | kHtmlBoxNoFrame | kHtmlBoxNoScrollBar;

bool FeatureFlags() { return CharListExpansionFeatures(); }
bool IconWanted() { return g_Config.itemPropsIcon != 0; }
bool ModeWithIcon() { return g_ItemProps.mode == kPropsFollowMouse || g_ItemProps.mode == kPropsSingleClick; }

// Signed difference: a time reached, also across the wrap of the clock.
bool Reached(uint32_t now, uint32_t when) { return int32_t(now - when) >= 0; }

// The name line counts as well: a list of four lines stays for 3000 + 4 * 500 = 5000 ms.
uint32_t ClickLife(uint32_t serial) {
  return kPropsClickLife + kPropsLifePerLine * uint32_t(CItemPropManager::GetLineCount(serial));
}

// Measured without the centring, which would stretch the widest line to
// the whole layout width; the boxes centre it again inside the window.
void LayOut(std::u16string text, int32_t* w, int32_t* h) {
  *w = *h = 0;
  for (const char16_t* tag : {u"<CENTER>", u"</CENTER>"})
    for (size_t at; (at = text.find(tag)) != std::u16string::npos;) text.erase(at, std::char_traits<char16_t>::length(tag));
  if (text.empty()) return;
  HTMLDocument doc(text.c_str(), kBoxFlags, 0);
  doc.Measure(kLayoutWidth, w, h, 0, 0, false);
}

std::string Utf8(const std::u16string& text) {
  std::string out(kAutomationTextMax + 1, '\0');
  const int n = WideToUtf8(out.data(), text.c_str(), int(out.size()));
  // A negative result becomes an empty string; the second cut, at the first zero byte, drops a
  // terminator that the count may include.
  out.resize(size_t(std::clamp(n, 0, int(kAutomationTextMax))));
  out.resize(strnlen(out.c_str(), out.size()));
  return out;
}

// Removes nothing: it tells whether a text holds nothing beyond the centring tags, which is what
// GetPropertyText gives for an object without lines.
bool StripCentre(const std::u16string& text) {
  return text.empty() || text == u"<CENTER></CENTER>";
}

// A press, release and double click as the window and its icon share them.
// Not the windows' shared count (gumps/ClickState.h): a press within the
// double-click time of the one before, a double included, is double again,
// and nothing expires a single press.
struct Clicks {
  static void Press(CGump* g, bool& pressed, uint32_t& pressTime, int32_t& clickState, int32_t px, int32_t py,
                    int32_t& pressX, int32_t& pressY) {
    pressed = true;
    g->BringToFront(false);
    MouseManager::SetCapture(g);
    const uint32_t now = plat::Ticks();
    // Two presses 300 ms apart under a limit of 500 ms give 2. Release puts 2 back to 0 but leaves
    // a 1 standing, which is what lets the next press become a double.
    clickState = clickState != 0 && now - pressTime < GetDoubleClickTime() ? 2 : 1;
    pressTime = now;
    pressX = px;
    pressY = py;
  }
  static void Release(bool& pressed, bool& dragging, int32_t& clickState) {
    MouseManager::SetCapture(nullptr);
    pressed = false;
    dragging = false;
    if (clickState == 2) {
      // Must be cleared before the mode changes: that call deletes the icon, and when the click
      // was on the icon, these references point into it.
      clickState = 0;
      SetItemPropsMode(g_ItemProps.mode + 1, true);
    }
  }
  // Returns whether the gump moved.
  static bool Move(CGump* g, bool pressed, bool& dragging, int32_t clickState, int32_t px, int32_t py, int32_t pressX,
                   int32_t pressY) {
    // A drag starts beyond 4 pixels on either axis: from a press at 10, 14 is still a click and 15
    // a drag. Once started, a return to within the slop does not end it.
    if (pressed && clickState != 0 && !dragging &&
        (std::abs(px - pressX) > kMoveSlop || std::abs(py - pressY) > kMoveSlop))
      dragging = true;
    if (!dragging) return false;
    g->Move(px - pressX, py - pressY, true, nullptr, true);
    g_ItemProps.savedX = g->x;
    g_ItemProps.savedY = g->y;
    return true;
  }
};

}  // namespace

CNewItemPropGump::CNewItemPropGump(int32_t x0, int32_t y0) {
  className = "new item Prop gump";
  gumpArtId = -1;
  x = x0;
  y = y0;
  width = kWidth;
  height = kHeight;
  GetGumpArtSize(kCollapsedArt, &altWidth, &altHeight);
  rowLength = RowLengthFor(width);
  AllocateFrames(2);
  CGumpManager::AddGump(this, nullptr);
  g_ItemProps.titleBox = new HTMLBox(this, 0, kBoxFlags, false, true);
  g_ItemProps.bodyBox = new HTMLBox(this, 0, kBoxFlags, false, true);
  minimise = new CButtonGump(width - 21, 0, this, CButtonGump::kPush, 0,
                             [](CGump* owner) {
                               if (owner) owner->OnItemPropCollapse();
                             },
                             kMinimiseUp, kMinimiseDown, 0);
  CGumpManager::AddGump(minimise, this);
  g_window = this;
  Collapse();
  // Replaces x0 and y0. Collapse came first, so the clamp works with the small picture's size.
  x = g_ItemProps.savedX;
  y = g_ItemProps.savedY;
  ClampToScreen();
}

CNewItemPropGump::~CNewItemPropGump() {
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
  // Deleted while g_window still points here, so that the icon's destructor can clear the
  // reference to itself.
  delete icon.get();
  icon = nullptr;
  g_ItemProps.titleBox = g_ItemProps.bodyBox = nullptr;
  if (g_window == this) g_window = nullptr;
}

uint16_t CNewItemPropGump::TitleColour() {
  CDynamicObj* o = CObjectManager::FindObjectBySerial(g_ItemProps.shownSerial);
  if (!o || !o->IsMobile()) return 0x7FE0;
  // The results are 15-bit colours, five bits each for red, green and blue: 0x7DE0 is 31, 15, 0,
  // an orange, and 0x5AD6 is 22 of each, a grey.
  switch (GetNotorietyHue(static_cast<CMobile*>(o))) {
    case 34: return 0x5C00;
    case 63: return 0x03E0;
    case 89: return 0x03FF;
    case 144: return 0x7DE0;
    case 946: return 0x5AD6;
    default: return 0x7FE0;
  }
}

void CNewItemPropGump::Collapse() {
  altSize = 1;
  currentFrame = 1;
  if (g_ItemProps.titleBox) g_ItemProps.titleBox->visible = 0;
  if (g_ItemProps.bodyBox) g_ItemProps.bodyBox->visible = 0;
  if (minimise) minimise->visible = 0;
  visible = IconWanted() && FeatureFlags();
  // Drawn and clamped at the collapsed picture's size (Layout sets it).
  Layout();
}

void CNewItemPropGump::Measure(int32_t* w, int32_t* h) {
  int32_t wb = 0, hb = 0, wt = 0, ht = 0;
  // An icon mode without a body skips its text, so that a hidden "No Data" cannot widen the
  // window.
  if (hasBody || g_ItemProps.mode == kPropsAtIcon || g_ItemProps.mode == kPropsAlwaysUp) LayOut(body, &wb, &hb);
  LayOut(title, &wt, &ht);
  *w = std::max(wb, wt) + 20;
  *h = hb;
}

void CNewItemPropGump::Layout() {
  if (Collapsed()) {
    const int32_t art = g_ItemProps.mode == kPropsFollowMouse   ? kIconArtFollow
                        : g_ItemProps.mode == kPropsSingleClick ? kIconArtClick
                                                                : kCollapsedArt;
    GetGumpArtSize(art, &altWidth, &altHeight);
    width = altWidth;
    height = altHeight;
    Image16& f = MakeFrameBitmap(1, RowLengthFor(altWidth), altHeight);
    DrawGumpArt(SpanCopyTransparent, art, 0, 0, f.data(), f.width, f.height);
    return;
  }
  rowLength = RowLengthFor(width);
  Image16& f = MakeFrameBitmap(0, rowLength, height);
  if (ModeWithIcon()) {
    if (hasBody) TileGumpArtInRect(0, 20, width, height - 20, kArt, f, false);
    TileGumpArtInRect(0, 0, width, 20, kArt, f, false);
  } else {
    TileGumpArtInRect(4, 20, width - 8, height - 24, kArt, f, false);
    TileGumpArtInRect(0, 0, width, 20, kTitleArt, f, false);
    TileGumpArtInRect(0, 20, 4, height - 20, kSideArt, f, false);
    TileGumpArtInRect(width - 4, 20, 4, height - 20, kSideArt, f, false);
    TileGumpArtInRect(4, height - 4, width - 8, 4, kTitleArt, f, false);
  }
  if (g_ItemProps.titleBox) g_ItemProps.titleBox->SetText(title.c_str(), TitleColour());
  if (g_ItemProps.bodyBox) g_ItemProps.bodyBox->SetText(body.c_str(), kBodyColour);
  if (minimise) minimise->visible = g_ItemProps.mode == kPropsAlwaysUp && FeatureFlags();
}

void CNewItemPropGump::Draw(const ScreenRect& dirty) {
  if (!visible) return;
  if (Image16* f = FrameBitmap(Collapsed() ? 1 : 0)) BlitFrame(*f, f->width, dirty, SpanCopyTransparent);
  for (CGump* c = lastChild; c;) {
    CGump* before = c->prev;
    if (c->visible) c->Draw(dirty);
    c = before;
  }
}

bool CNewItemPropGump::HitTest(int32_t px, int32_t py) {
  if (!visible) return false;
  if (Collapsed()) {
    // Only painted pixels of the picture are hit, and the bounds are the art's, as the frame's
    // rows may be longer.
    const Image16* f = FrameBitmap(1);
    return f && px >= 0 && py >= 0 && px < altWidth && py < altHeight && f->at(px, py) != 0;
  }
  // In the other modes the open window lets the pointer through to what lies below it.
  return g_ItemProps.mode == kPropsAlwaysUp && InsideOwnRectangle(px, py);
}

void CNewItemPropGump::OnLButtonDown(int32_t px, int32_t py) {
  Clicks::Press(this, pressed, pressTime, clickState, px, py, pressX, pressY);
}

void CNewItemPropGump::OnLButtonUp(int32_t, int32_t) { Clicks::Release(pressed, dragging, clickState); }

void CNewItemPropGump::OnRButtonUp(int32_t, int32_t) {
  MouseManager::SetCapture(nullptr);
  if (!Collapsed()) OnItemPropCollapse();
}

void CNewItemPropGump::OnMouseMove(int32_t px, int32_t py) {
  Clicks::Move(this, pressed, dragging, clickState, px, py, pressX, pressY);
}

// The tick changes the look only when it shows, hides or moves the window
// or changes what it shows; otherwise the frame at rest is kept.
void CNewItemPropGump::Update() {
  const auto look = [this] {
    return std::make_tuple(visible, altSize, x, y, width, height, g_ItemProps.shownSerial);
  };
  const auto before = look();
  ItemPropsTick();
  if (g_window == this && look() == before) KeptLook();
}

// The property step waits for a time (a pending show, a click's window to
// fold) or follows a setting that changed; a step that does neither changes
// nothing.
bool CNewItemPropGump::StepsOnItsOwn() {
  CNewItemPropGump* w = g_window;
  // Has to stay the same condition as in ItemPropsTick: a difference means that the next tick
  // would show or hide the window.
  if (w && w->visible != (FeatureFlags() && !(ModeWithIcon() && w->Collapsed() && !IconWanted()))) return true;
  if (g_ItemProps.mode == kPropsSingleClick) return w && !w->Collapsed();
  return g_ItemProps.showPending;
}

void CNewItemPropGump::OnItemPropCollapse() {
  Collapse();
  // Collapse ran first, so the mode change finds a folded window and only lays it out again,
  // instead of calling back here.
  if (g_ItemProps.mode == kPropsAlwaysUp) SetItemPropsMode(kPropsFollowMouse, true);
  MoveTo(g_ItemProps.savedX, g_ItemProps.savedY, true, nullptr, false);
  ClampToScreen();
  Layout();
}

CItemPropertiesIconGump::CItemPropertiesIconGump(int32_t x0, int32_t y0, CNewItemPropGump* w) : window(w) {
  className = "ItemPropertiesIcon gump";
  x = x0;
  y = y0;
  gumpArtId = g_ItemProps.mode == kPropsFollowMouse ? CNewItemPropGump::kIconArtFollow
                                                    : CNewItemPropGump::kIconArtClick;
  GetGumpArtSize(gumpArtId, &width, &height);
  rowLength = RowLengthFor(width);
  CGumpManager::AddGump(this, nullptr);
}

CItemPropertiesIconGump::~CItemPropertiesIconGump() {
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
  if (g_window && g_window->icon == this) g_window->icon = nullptr;
}

bool CItemPropertiesIconGump::HitTest(int32_t px, int32_t py) { return visible && CGump::HitTest(px, py); }

void CItemPropertiesIconGump::OnLButtonDown(int32_t px, int32_t py) {
  Clicks::Press(this, pressed, pressTime, clickState, px, py, pressX, pressY);
}
void CItemPropertiesIconGump::OnLButtonUp(int32_t, int32_t) { Clicks::Release(pressed, dragging, clickState); }
void CItemPropertiesIconGump::OnRButtonUp(int32_t, int32_t) { MouseManager::SetCapture(nullptr); }
void CItemPropertiesIconGump::OnMouseMove(int32_t px, int32_t py) {
  Clicks::Move(this, pressed, dragging, clickState, px, py, pressX, pressY);
}

CNewItemPropGump* ItemPropWindow() { return g_window; }

void OpenItemPropWindowIfNone() {
  if (!g_window) new CNewItemPropGump(-1, -1);
}

void ShowItemProperties(uint32_t serial, bool clicked, bool keepAmount) {
  if (!FeatureFlags()) return;
  g_ItemProps.keepAmount = keepAmount;
  const int32_t mode = g_ItemProps.mode;
  const uint32_t now = plat::Ticks();
  if ((mode == kPropsSingleClick) != clicked) return;
  if (mode == kPropsAtIcon || mode == kPropsFollowMouse) {
    // The first call for an object only arms the delay. A hover at tick 1000 is due at 1400: a
    // call at 1200 returns below, one at 1400 goes on. A change of object starts the delay again.
    if (!g_ItemProps.showPending || serial != g_ItemProps.hoverSerial) {
      g_ItemProps.hoverSerial = serial;
      g_ItemProps.showTime = now + kPropsHoverDelay;
      g_ItemProps.showPending = true;
      return;
    }
    if (!Reached(now, g_ItemProps.showTime)) return;
  }
  if (mode == kPropsSingleClick) {
    if (const uint32_t pressed = MouseManager::GetPressedSerial()) serial = pressed;
    // A list can be marked as awaiting without having been asked for; the click queues the
    // request. When the list arrives, the open window is refreshed in place.
    if (CItemPropManager::IsAwaitingList(serial)) CItemPropManager::QueueRequest(serial);
  }
  const bool buttonHeld = MouseManager::IsLeftButtonDown() || MouseManager::IsRightButtonDown();
  if (!CObjectManager::FindObjectBySerial(serial) || buttonHeld) {
    // The pending mark stays set here, so in the hover modes the tick tries again until the object
    // can be shown or the hover ends. Always Up keeps an open window as it is but still opens a
    // folded one.
    if (mode != kPropsAlwaysUp) return;
    if (g_window && !g_window->Collapsed()) return;
  }
  if (!g_window) new CNewItemPropGump(-1, -1);
  g_window->BringToFront(true);
  g_ItemProps.shownSerial = serial;
  RefreshItemProperties(false);
  if (mode == kPropsSingleClick) g_ItemProps.hideTime = now + ClickLife(serial);
  g_ItemProps.showPending = false;
  AutomationServicesSlot::Get().NotifyEventValues(
      kAutomationPropsShown, "ss", {{0, Utf8(g_window->title)}, {0, Utf8(g_window->body)}});
}

void CollapseItemProperties() {
  g_ItemProps.showPending = false;
  // A click's window outlives the pointer leaving; the tick calls again once hideTime is reached.
  if (g_ItemProps.mode == kPropsSingleClick && !Reached(plat::Ticks(), g_ItemProps.hideTime)) return;
  CNewItemPropGump* w = g_window;
  if (!w) return;
  if (g_ItemProps.mode != kPropsAlwaysUp && !w->Collapsed()) {
    w->Collapse();
    // A list that arrives later for this object no longer matches and causes no refresh.
    g_ItemProps.shownSerial = 0;
  }
  if (w->icon) {
    // The icon may have been dragged, so its place passes to the window and becomes the saved one
    // before it is deleted.
    w->MoveTo(w->icon->x, w->icon->y, true, nullptr, false);
    g_ItemProps.savedX = w->x;
    g_ItemProps.savedY = w->y;
    delete w->icon.get();
    w->icon = nullptr;
  }
  g_ItemProps.hoverSerial = 0;
}

void RefreshItemProperties(bool keepPlace) {
  const int32_t mode = g_ItemProps.mode;
  // Each refresh counts the life from now, so lines that arrive late lengthen it.
  if (mode == kPropsSingleClick) g_ItemProps.hideTime = plat::Ticks() + ClickLife(g_ItemProps.shownSerial);
  CNewItemPropGump* w = g_window;
  // A list that arrives must not open a folded window; only a show, with keepPlace false, does.
  if (!w || (w->Collapsed() && keepPlace)) return;
  const uint32_t serial = g_ItemProps.shownSerial;
  CItemPropManager::GetPropertyText(serial, w->title, true, g_ItemProps.keepAmount);
  if (StripCentre(w->title)) w->title = u"<CENTER>...</CENTER>";
  // Stands only when the object is gone, as GetTooltipText clears it first. In icon modes that
  // call gives nothing for an object without further lines, which drops the body.
  w->body = u"No Data";
  w->hasBody = true;
  if (CObjectManager::FindObjectBySerial(serial)) {
    CItemPropManager::GetTooltipText(serial, w->body, true, ModeWithIcon());
    if (w->body.empty()) w->hasBody = false;
  } else {
    w->hasBody = false;
  }
  int32_t W = 0, H = 0;
  w->Measure(&W, &H);
  int32_t width = 0, height = 0;
  // For a measured 200 by 45: Always Up raises the size to its minimum, 278 by 144; At Icon gives
  // 208 by 69; the icon modes give 200 by 67.
  switch (mode) {
    case kPropsAlwaysUp:
      H = std::max(H, CNewItemPropGump::kHeight);
      width = W < CNewItemPropGump::kWidth ? 278 : W + 8;
      height = H + 24;
      break;
    case kPropsAtIcon:
      width = W + 8;
      height = H + 24;
      break;
    default:
      width = W;
      height = H + 22;
      // Made before altSize is cleared: the window is still folded at its resting place, which the
      // icon takes over before the window moves to the pointer.
      if (IconWanted() && !w->icon && w->Collapsed()) w->icon = new CItemPropertiesIconGump(w->x, w->y, w);
      break;
  }
  w->altSize = 0;
  w->currentFrame = 0;
  w->width = width;
  w->height = height;
  w->rowLength = RowLengthFor(width);
  if (!keepPlace) {
    if (ModeWithIcon()) {
      int32_t px = 0, py = 0;
      if (mode == kPropsFollowMouse)
        MouseManager::GetHotspotPosition(&px, &py);
      else
        MouseManager::GetLastClickPosition(&px, &py);
      w->PlaceNear(px, py);
    } else {
      w->x = g_ItemProps.savedX;
      w->y = g_ItemProps.savedY;
      w->ClampToScreen();
    }
  }
  // The boxes and the button sit relative to the window.
  if (HTMLBox* t = g_ItemProps.titleBox) {
    t->SetRect(4, 4, width - 8, 24);
    t->visible = 1;
  }
  if (HTMLBox* b = g_ItemProps.bodyBox) {
    b->SetRect(4, 20, width - 8, height - 24);
    // Below 25 the body rectangle would have no height; in the icon modes a window with a title
    // only is 22 high.
    b->visible = (w->hasBody || !ModeWithIcon()) && height >= 25;
  }
  w->visible = FeatureFlags();
  if (w->minimise) w->minimise->x = width - 21;
  w->Layout();
}

void SetItemPropsMode(int32_t mode, bool save) {
  // Past the last mode it starts over, which makes the double click's mode + 1 a cycle.
  if (mode >= 4 || mode < 0) mode = 0;
  g_ItemProps.mode = mode;
  // In Single Click the queued requests become awaiting marks, so they are not sent until a click;
  // leaving the mode queues them again.
  if (mode == kPropsSingleClick)
    CItemPropManager::FlushPending();
  else
    CItemPropManager::RequeueAwaiting();
  if (save) {
    snprintf(g_Config.itemPropsMode, sizeof g_Config.itemPropsMode, "%s", kItemPropsModeNames[mode]);
    saveConfigDirective(kCfgItemPropsMode, kItemPropsModeNames[mode]);
  }
  CNewItemPropGump* w = g_window;
  if (!w) return;
  if (mode == kPropsAlwaysUp) {
    g_ItemProps.showTime = plat::Ticks();
    // If the call below returns early, this mark lets the tick try again with hoverSerial; a
    // completed show clears it.
    g_ItemProps.showPending = true;
    ShowItemProperties(g_ItemProps.shownSerial, false, true);
  } else if (w->Collapsed()) {
    w->Layout();
  } else {
    w->OnItemPropCollapse();
  }
  if (w->icon) {
    w->MoveTo(w->icon->x, w->icon->y, true, nullptr, false);
    g_ItemProps.savedX = w->x;
    g_ItemProps.savedY = w->y;
    delete w->icon.get();
    w->icon = nullptr;
  }
  if (mode == kPropsAtIcon) g_ItemProps.shownSerial = 0;
}

void ItemPropsTick() {
  CNewItemPropGump* w = g_window;
  if (w) w->visible = FeatureFlags() && !(ModeWithIcon() && w->Collapsed() && !IconWanted());
  const uint32_t now = plat::Ticks();
  if (g_ItemProps.mode == kPropsSingleClick) {
    if (w && !w->Collapsed() && Reached(now, g_ItemProps.hideTime)) CollapseItemProperties();
  } else if (g_ItemProps.showPending && Reached(now, g_ItemProps.showTime)) {
    ShowItemProperties(g_ItemProps.hoverSerial, false, true);
  }
}

void CItemPropGump::GetSavedPlacement(int32_t* x, int32_t* y) {
  CNewItemPropGump* w = g_window;
  // With an icon out, the window stands beside the pointer, and the icon has the resting place.
  if (ModeWithIcon() && w && w->icon) {
    *x = w->icon->x;
    *y = w->icon->y;
  } else if (w) {
    *x = w->x;
    *y = w->y;
  } else {
    *x = 0;
    *y = 30;
  }
}
