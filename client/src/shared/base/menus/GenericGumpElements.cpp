// The elements of a server-described window: how each kind draws itself
// into the window's growing picture, is hit, and answers presses, releases,
// hovering and keys.
#include <algorithm>

#include "app/App.h"
#include "app/KOCfg.h"
#include "app/MainWindow.h"
#include "app/Presentation.h"
#include "data/DefTables.h"
#include "data/HueManager.h"
#include "data/LanguageManager.h"
#include "data/UniFont.h"
#include "gumps/GumpManager.h"
#include "gumps/HTMLBox.h"
#include "menus/GenericGump.h"
#include "net/NetServices.h"
#include "net/PacketCodec.h"
#include "platform/platform.h"
#include "render/DrawManager.h"
#include "render/SkipDraw.h"
#include "windows/BarkGump.h"

namespace {

constexpr uint16_t kTileArtBase = 0x4000;
constexpr int32_t kTextRampColour = 30;
constexpr uint16_t kOutlineColour = 1;
// In 555 layout this is red 31, green 30, blue 0; being non-zero, it counts as a drawn pixel when
// the label is copied.
constexpr uint16_t kFrameBorder = 0x7FC0;
constexpr uint16_t kNoRampColour = 0x7FFF;
// Navigation keys reach windows as 0xE000 plus the virtual-key code.
constexpr uint32_t kKeyEnd = 0xE023;
constexpr uint32_t kKeyDown = 0xE028;
constexpr uint32_t kKeyDelete = 0xE02E;
constexpr uint32_t kKeyBackspace = 8;
constexpr uint32_t kKeyTab = 9;
constexpr uint32_t kKeyEnter = 13;
constexpr uint32_t kKeyEscape = 27;
constexpr uint32_t kHtmlAlwaysStyle = 0x2002;
constexpr int32_t kScrollTextColour = 0x7BDE;
constexpr int32_t kLabelCentreX = 155;
constexpr int32_t kLabelCentreY = 165;
constexpr int32_t kLabelPadX = 8;
constexpr int32_t kLabelPadY = 4;

struct VirtueRow {
  int32_t art;
  int32_t hues[3];
};
// The row index feeds the name number in OnMouseEnter and the hue position feeds the tier, so
// reordering either changes which name is shown.
constexpr VirtueRow kVirtues[] = {
    {108, {1153, 2403, 2405}}, {110, {1546, 1551, 42}}, {105, {2212, 2215, 52}}, {111, {2405, 2301, 1152}},
    {112, {234, 2117, 32}},    {107, {17, 617, 317}},   {109, {2209, 2211, 66}}, {106, {1347, 1351, 97}},
};

uint16_t To565(uint16_t p) {
  Convert555To565(&p, &p, 1);
  return p;
}

// The text colour: colour 30 of the ramp of the hue table entry the
// element names (entry n is hue number n + 1).
uint16_t TextColour(int32_t hueEntry) {
  // The element's number counts from 0 and hue numbers from 1, so 0 asks for hue 1. Without a ramp
  // the text falls back to white.
  const uint16_t* ramp = HueManager::GetHueColours(uint32_t(hueEntry) + 1);
  return ramp ? ramp[kTextRampColour] : kNoRampColour;
}

// Calls put(pixel of the picture, scratch pixel) for every pixel of the
// scratch picture placed at (x, y) that lies inside the window's picture.
template <class Put>
void OverPicture(const Image16& scratch, Image16& picture, int32_t x, int32_t y, Put&& put) {
  // Clipping is done per pixel, so a scratch picture may hang over any edge, and x or y may be
  // negative.
  for (int32_t row = 0; row < scratch.height; ++row) {
    const int32_t py = y + row;
    if (py < 0 || py >= picture.height) continue;
    for (int32_t col = 0; col < scratch.width; ++col) {
      const int32_t px = x + col;
      if (px >= 0 && px < picture.width)
        put(picture.pixels[size_t(py) * size_t(picture.width) + size_t(px)], scratch.at(col, row));
    }
  }
}

// The scratch picture's drawn pixels onto the window's picture at (x, y),
// converted on a 565 display.
void CopyDrawn(const Image16& scratch, Image16& picture, int32_t x, int32_t y, bool convert) {
  // Zero means transparent here, so a scratch pixel of pure black leaves the window's pixel as it
  // was.
  OverPicture(scratch, picture, x, y, [convert](uint16_t& below, uint16_t p) {
    if (p) below = convert ? To565(p) : p;
  });
}

// The framed label: a yellow border, and the window under the box darkened
// to half wherever the text left it transparent.
void CopyFramed(Image16& scratch, Image16& picture, int32_t x, int32_t y) {
  // The border goes into the scratch picture first, over any text at the edge. The scratch must be
  // at least 1 by 1, which DrawText ensures by returning early on an empty box.
  for (int32_t col = 0; col < scratch.width; ++col) {
    scratch.pixels[size_t(col)] = kFrameBorder;
    scratch.pixels[size_t(scratch.height - 1) * size_t(scratch.width) + size_t(col)] = kFrameBorder;
  }
  for (int32_t row = 0; row < scratch.height; ++row) {
    scratch.pixels[size_t(row) * size_t(scratch.width)] = kFrameBorder;
    scratch.pixels[size_t(row) * size_t(scratch.width) + size_t(scratch.width - 1)] = kFrameBorder;
  }
  // The mask clears bits 9 and 4, where the shift drops the lowest red and green bits into the
  // neighbouring channel. White 0x7FFF becomes 0x3FFF, then 0x3DEF, which is 15 in each channel.
  OverPicture(scratch, picture, x, y,
              [](uint16_t& below, uint16_t p) { below = p ? p : uint16_t((below >> 1) & 0x7DEF); });
}

void Send(const std::vector<uint8_t>& bytes) { NetServicesSlot::Get().SendPacket(bytes); }

}  // namespace

GenericGumpElement::GenericGumpElement(GenericGumpElement* parent0, int32_t kind0, int32_t page0, int32_t group0,
                                       int32_t x0, int32_t y0, int32_t w0, int32_t h0, int32_t art0,
                                       int32_t secondArt0, const char16_t* text0, uint32_t buttonFlags0,
                                       int32_t id0, int32_t initial0)
    : parent(parent0),
      page(page0),
      group(group0),
      x(x0),
      y(y0),
      w(w0),
      h(h0),
      art(art0),
      secondArt(secondArt0),
      kind(kind0),
      buttonFlags(buttonFlags0),
      id(id0),
      initial(initial0) {
  if (text0) text = text0;
  // For switches the initial value is the starting on/off state; other kinds start at 0 and a page
  // button keeps its target page in the same field.
  if (kind == kCheckBox || kind == kRadio) state = initial;
  LiveObjects::Add(this);
}

// Elements are in the live-object registry so that the automation library
// can name them by a handle that dies with them.
GenericGumpElement::~GenericGumpElement() { LiveObjects::Remove(this); }

// Takes ownership and overwrites the parent link. The position in the list matters: later children
// are drawn over earlier ones and win the hit test.
void GenericGumpElement::Adopt(std::unique_ptr<GenericGumpElement> child) {
  child->parent = this;
  children.push_back(std::move(child));
}

// The element it is called on is not tested itself, and the first match in the walk wins if a
// group number occurs twice.
GenericGumpElement* GenericGumpElement::FindGroup(int32_t groupNumber) {
  for (const auto& c : children) {
    if (c->group == groupNumber) return c.get();
    if (GenericGumpElement* found = c->FindGroup(groupNumber)) return found;
  }
  return nullptr;
}

void GenericGumpElement::Draw(GenericGump& window) {
  // The picture must be large enough before anything is drawn, because the loops below drop pixels
  // outside it. A negative size counts as 0. Groups and HTML boxes put no pixels of their own into
  // it.
  if (kind != kGroup && kind != kHtml) window.GrowPicture(x + std::max(w, 0), y + std::max(h, 0));
  Image16& picture = window.Picture();
  const bool use565 = g_Config.use565 != 0;
  switch (kind) {
    case kPicture:
    case kButton:
    case kCheckBox:
    case kRadio: {
      // A non-zero state picks the second art: a button held down, or a switch that is on.
      const int32_t shown = state ? secondArt : art;
      SpanRoutine span = SpanCopyTransparent;
      // Hues are stored from 1 with 0 meaning none, while the span routine reads a number from 0
      // out of a global, so it must be set before the draw. Hue 1153 becomes 1152.
      if (hue != 0) {
        CurrentSpanHue = hue - 1;
        span = SpanHue;
      }
      DrawGumpArt(span, shown, x, y, picture.data(), picture.width, picture.height);
      break;
    }
    case kTilePicture: {
      if (w <= 0 || h <= 0) break;
      uint16_t graphic = uint16_t(art);
      int32_t useHue = hue, tableHue = 0;
      // A substituted item may bring its own hue, which then overrides the element's; a table hue
      // of 0 keeps the element's.
      if (uint16_t substitute = 0; ResolveItemArt(graphic, &substitute, &tableHue)) {
        graphic = substitute;
        if (tableHue) useHue = tableHue;
      }
      const SkipImage image = GetArtImage(uint16_t(graphic + kTileArtBase));
      if (image.empty()) break;
      // A scratch picture the size of the box cuts off larger art, and its zero pixels let the
      // window show through. The inner braces end the redirected drawing before the copy starts.
      Image16 scratch(w, h);
      SpanRoutine span = SpanCopy;
      if (useHue != 0) {
        CurrentSpanHue = useHue - 1;
        span = SpanHueRun;
      }
      {
        DrawTargetScope target(scratch);
        DrawSkipImageClipped(span, image, ScreenRect{0, 0, w, h}, 0, 0);
      }
      CopyDrawn(scratch, picture, x, y, use565);
      break;
    }
    case kResizePicture: {
      if (w <= 0 || h <= 0) break;
      Image16 scratch(w, h);
      DrawResizePic(art, scratch);
      CopyDrawn(scratch, picture, x, y, false);
      break;
    }
    case kText:
    case kTextEntry:
    case kCroppedText:
      DrawText(window);
      break;
    case kCheckerboard:
      // The start column alternates by row: row 0 blackens columns 0, 2, 4 and row 1 columns 1, 3,
      // 5, so half of what was drawn earlier stays visible.
      for (int32_t row = 0; row < h; ++row) {
        const int32_t py = y + row;
        if (py < 0 || py >= picture.height) continue;
        for (int32_t col = (row & 1); col < w; col += 2) {
          const int32_t px = x + col;
          if (px >= 0 && px < picture.width) picture.pixels[size_t(py) * size_t(picture.width) + size_t(px)] = 0;
        }
      }
      break;
    case kTiledPicture:
      TileGumpArtInRect(x, y, w, h, art, picture, false);
      break;
    default:
      break;
  }
  // Hidden children are visited too, since Compose must hide the HTML boxes inside them.
  for (const auto& c : children) c->Compose(window, Shows(*c));
}

void GenericGumpElement::Compose(GenericGump& window, bool shown) {
  if (shown && IsHtmlBox()) {
    ShowBox(true);
  } else if (shown) {
    Draw(window);
  } else {
    // Once a parent is hidden its whole subtree is, whatever page the children are on.
    ShowBox(false);
    for (const auto& c : children) c->Compose(window, false);
  }
}

void GenericGumpElement::DrawText(GenericGump& window) {
  if (w <= 0 || h <= 0) return;
  Image16 scratch(w, h);
  const ScreenRect clip{0, 0, w, h};
  // Text kinds have no picture, so their art field carries the hue entry instead.
  const uint16_t colour = TextColour(art);
  // Only a cropped text wider than its box is shortened to one line with dots; one that fits takes
  // the wrapping path below.
  if (kind == kCroppedText && UnicodeStringWidth(text.c_str()) > w) {
    const std::u16string cut = UnicodeCropWithDots(text.c_str(), w);
    UnicodeDrawString(scratch.data(), w, cut.c_str(), 1, 1, colour, clip);
  } else if (kind == kTextEntry && state) {
    // The underscore marks the focused entry. It is added to a copy, so it does not get into the
    // text that is edited and sent.
    const std::u16string shown = text + u"_";
    UnicodeDrawStringWrap(scratch.data(), w, w, shown.c_str(), 1, 1, colour, clip, false);
  } else {
    UnicodeDrawStringWrap(scratch.data(), w, w, text.c_str(), 1, 1, colour, clip, false);
  }
  OutlineBitmap(scratch.data(), w, h, kOutlineColour);
  Image16& picture = window.Picture();
  const bool use565 = g_Config.use565 != 0;
  // The darkening mask in CopyFramed fits 555 pixels only, so on a 565 display a framed label is
  // copied as plain text without border or shading.
  if (framed && !use565)
    CopyFramed(scratch, picture, x, y);
  else
    CopyDrawn(scratch, picture, x, y, use565);
}

// The last child hit wins because it is drawn on top. Children are tried even when the point lies
// outside this element's own box, and a group is not a target itself.
GenericGumpElement* GenericGumpElement::HitTest(int32_t px, int32_t py) {
  GenericGumpElement* hit = nullptr;
  for (const auto& c : children)
    if (Shows(*c))
      if (GenericGumpElement* h0 = c->HitTest(px, py)) hit = h0;
  if (hit) return hit;
  if (kind != kGroup && InBox(px, py)) return this;
  return nullptr;
}

void GenericGumpElement::OnMouseAt(int32_t px, int32_t py) {
  // The point (-1, -1) means the pointer is elsewhere, and the same pair in lastX and lastY means
  // it was not here before. This way enter and leave run once per visit, not on each move.
  if (px == -1 && py == -1) {
    if (lastX != -1 || lastY != -1) {
      OnMouseLeave();
      lastX = lastY = -1;
    }
    return;
  }
  if (lastX == -1 && lastY == -1) OnMouseEnter(px, py);
  lastX = px;
  lastY = py;
}

int32_t GenericGumpElement::OnLButtonDown(int32_t, int32_t, GenericGump& window) {
  switch (kind) {
    case kButton:
      state = 1;
      window.pressed = this;
      window.Recompose();
      break;
    // A switch only notes the press here; it changes on release, so dragging off it cancels the
    // click.
    case kCheckBox:
    case kRadio:
      window.pressed = this;
      break;
    case kTextEntry:
      // The old focus goes first. The window's OnFocusLost calls ReleaseTextFocus, which, if it
      // ran after the lines below, would find the new entry as the focused one.
      CGumpManager::ReleaseFocus();
      CGumpManager::SetFocus(&window);
      state = 1;
      window.focusedEntry = this;
      window.Recompose();
      break;
    default:
      break;
  }
  return 1;
}

int32_t GenericGumpElement::OnLButtonUp(int32_t px, int32_t py, GenericGump& window) {
  window.pressed = nullptr;
  const bool inside = InBox(px, py);
  switch (kind) {
    case kButton:
      // The window owns this element, so it is only marked for closing here and the 0 stops the
      // walk. Deleting it at this point would destroy the object whose method is running.
      if (inside && (buttonFlags & kReplyButton)) {
        window.SendReply(id);
        window.CloseAfterInput();
        return 0;
      }
      // The target page applies to the nearest container: with initial 3, a button in a group
      // leaves that group's children on pages 0 and 3 showing, while a top-level button turns the
      // window's page.
      if (inside && (buttonFlags & kPageButton)) {
        if (parent)
          parent->ownPage = initial;
        else
          window.currentPage = initial;
      }
      // This also runs when the release was outside, so the button springs back without acting.
      state = 0;
      window.Recompose();
      break;
    case kCheckBox:
      if (inside) {
        state = !state;
        window.Recompose();
      }
      break;
    case kRadio:
      // A radio that is on cannot be clicked off. Turning one on clears every radio in the same
      // list, whatever its page or group number, before setting this one.
      if (inside && !state) {
        auto& set = parent ? parent->children : window.TopLevel();
        for (auto& e : set)
          if (e->kind == kRadio) e->state = 0;
        state = 1;
        window.Recompose();
      }
      break;
    default:
      break;
  }
  return 1;
}

void GenericGumpElement::OnKey(uint32_t key, GenericGump& window) {
  if (kind != kTextEntry) return;
  // These codes fit in 16 bits and would otherwise reach the glyph test as characters. Delete,
  // 0xE02E, lies outside the range and is handled next.
  if (key >= kKeyEnd && key <= kKeyDown) return;
  // There is no caret position, so both keys remove the last unit.
  if (key == kKeyBackspace || key == kKeyDelete) {
    if (!text.empty()) {
      text.pop_back();
      window.Recompose();
    }
    return;
  }
  if (key == kKeyTab) return;
  if (key == kKeyEnter || key == kKeyEscape) {
    CGumpManager::ReleaseFocus();
    return;
  }
  // A larger value would be cut by the char16_t cast below and could type an unrelated character.
  if (key > 0xFFFF) return;
  if (UnicodeHasGlyph(char16_t(key)) && text.size() < kMaxEntryUnits) {
    text += char16_t(key);
    window.Recompose();
  }
}

// Sends the number it is given, not the element's id. The window is deleted at once and this
// element goes with it, so neither may be used after the call.
void GenericGumpElement::PressFromAutomation(int32_t buttonId, GenericGump& window) {
  if (kind != kButton || !(buttonFlags & kReplyButton)) return;
  window.SendReply(buttonId);
  delete &window;
}

GenericHtmlElement::GenericHtmlElement(GenericGump& window, GenericGumpElement* parent0, int32_t page0,
                                       int32_t group0, int32_t x0, int32_t y0, int32_t w0, int32_t h0,
                                       const char16_t* text0, bool background, bool scrollBar, int32_t colour)
    : GenericGumpElement(parent0, kHtml, page0, group0, x0, y0, w0, h0, 0, 0, text0, 0, 0, 0) {
  gump = &window;
  box = new HTMLBox(&window, 0, StyleFlags(background, scrollBar), false, true);
  box->SetText(text.c_str(), DefaultColour(background, scrollBar, colour));
  // The box may be larger than the element, as HTMLBox has a minimum size; HitTest still limits
  // hits to the element's own rectangle.
  box->SetRect(x, y, std::max(w, HTMLBox::kMinSize), std::max(h, HTMLBox::kMinSize));
}

GenericHtmlElement::~GenericHtmlElement() {
  // The box is also a child of the window and may be gone already, hence the test.
  if (box) delete box.get();
  box = nullptr;
}

// The options are inverted: a bit is added for what is absent. No background with a scroll bar
// gives 0x2002 plus kHtmlBoxNoFrame.
uint32_t GenericHtmlElement::StyleFlags(bool background, bool scrollBar) {
  uint32_t flags = kHtmlAlwaysStyle;
  if (!background) flags |= kHtmlBoxNoFrame;
  if (!scrollBar) flags |= kHtmlBoxNoScrollBar;
  return flags;
}

// An explicit colour wins; 0 means unset, so it cannot be asked for as a colour.
int32_t GenericHtmlElement::DefaultColour(bool background, bool scrollBar, int32_t colour) {
  if (colour != 0) return colour;
  if (scrollBar && !background) return kScrollTextColour;
  return 1;
}

void GenericHtmlElement::ShowBox(bool shown) {
  if (box) box->visible = shown ? 1 : 0;
}

GenericGumpElement* GenericHtmlElement::HitTest(int32_t px, int32_t py) {
  if (!InBox(px, py) || !box) return nullptr;
  // The box is asked in its own coordinates and may decline a point, which then stays free for
  // elements beneath it.
  if (!box->HitTest(px - box->x, py - box->y)) return nullptr;
  return GenericGumpElement::HitTest(px, py);
}

VirtueGumpItem::VirtueGumpItem(GenericGump& window, GenericGumpElement* parent0, int32_t page0, int32_t group0,
                               int32_t x0, int32_t y0, int32_t art0, int32_t hue0)
    : GenericGumpElement(parent0, kPicture, page0, group0, x0, y0, GumpArtWidth(art0), GumpArtHeight(art0), art0, 0,
                         nullptr, 0, 0, 0) {
  gump = &window;
  hue = hue0;
}

int32_t VirtueGumpItem::Row(int32_t art) {
  for (int32_t r = 0; r < int32_t(std::size(kVirtues)); ++r)
    if (kVirtues[r].art == art) return r;
  return -1;
}

// Tier 0 covers an unknown row or hue; a match gives its position plus 1. Art 108 with hue 2403 is
// row 0, tier 2.
int32_t VirtueGumpItem::Tier(int32_t row, int32_t hue) {
  if (row < 0 || row >= int32_t(std::size(kVirtues))) return 0;
  for (int32_t t = 0; t < 3; ++t)
    if (kVirtues[row].hues[t] == hue) return t + 1;
  return 0;
}

void VirtueGumpItem::OnMouseEnter(int32_t, int32_t) {
  if (!gump) return;
  const int32_t row = Row(art);
  std::u16string name = u"INVALID";
  if (row >= 0) {
    UniString found;
    // Names come in blocks of eight, one block per tier. Art 105 with hue 2215 is row 2, tier 2,
    // so 1051000 + 2 + 16 = 1051018.
    GetClilocString(found, kFirstName + row + 8 * Tier(row, hue), 0);
    name = u" ";
    if (found.c_str()) name += found.c_str();
  }
  if (!label) {
    // Made on the first hover and then reused. The window's top-level list owns it, so label is a
    // plain pointer; page 0 shows it on every page, and the hue is passed as the text colour.
    auto made = std::make_unique<GenericGumpElement>(nullptr, kText, 0, 0, 0, 0, 0, 0, hue, 0, name.c_str(), 0, 0, 0);
    made->framed = 1;
    made->gump = gump;
    label = made.get();
    gump->AppendTopLevel(std::move(made));
  } else {
    label->text = name;
  }
  int32_t tw = 0, th = 0, base = 0;
  UnicodeCalcInfo(label->text.c_str(), &tw, &th, &base);
  // The box is centred on a fixed point of the window. A text 60 wide gives a box of 68 by 22 at x
  // = 155 - 34 = 121, y = 165 - 11 = 154.
  label->w = tw + kLabelPadX;
  label->h = kTextHeight + kLabelPadY;
  label->x = kLabelCentreX - label->w / 2;
  label->y = kLabelCentreY - label->h / 2;
  gump->Recompose();
}

void VirtueGumpItem::OnMouseLeave() {
  if (label && !label->text.empty()) {
    label->text.clear();
    // A zero size makes DrawText return at once and keeps the hidden label from being hit, while
    // the element stays for the next hover.
    label->w = label->h = 0;
  }
  if (gump) gump->Recompose();
}

int32_t VirtueGumpItem::OnLButtonDown(int32_t, int32_t, GenericGump&) {
  const int64_t now = int64_t(plat::Ticks());
  // A lastClick of -1 means no first click is pending. It is reset after a reply, so a third quick
  // click starts a new pair instead of sending again.
  if (lastClick >= 0 && uint32_t(now - lastClick) <= GetDoubleClickTime()) {
    PacketBuilder p(GenericGump::kReplyId);
    PacketWriteInt(p, g_App.playerSerial);
    PacketWriteInt(p, kVirtueGumpId);
    PacketWriteInt(p, uint32_t(art));
    Send(p.Finish());
    lastClick = -1;
  } else {
    lastClick = now;
  }
  return 0;
}
