/*
 * Puts the server's questions to the player and sends the answers back: a strip of item pictures,
 * a list of lines to tick, and a text or number entry. The picture strip notes the choice and
 * replies from its destructor, so closing it in any way answers while the game socket exists. The
 * other two reply just before they delete themselves and send nothing when destroyed from outside.
 * Those two also share one reference to the current question, which CloseCurrentServerQuestion
 * uses. Their buttons come back through static functions that receive the owning window.
 */
#include "menus/ServerPickers.h"

#include <algorithm>
#include <cstdio>

#include "app/KOCfg.h"
#include "app/MainWindow.h"
#include "app/Presentation.h"
#include "data/DefTables.h"
#include "data/FontManager.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/InputControl.h"
#include "gumps/MouseManager.h"
#include "gumps/SimpleGumps.h"
#include "gumps/ToggleControl.h"
#include "net/NetServices.h"
#include "net/TextPackets.h"
#include "platform/platform.h"
#include "render/DrawManager.h"
#include "render/GraphicManager.h"
#include "render/SkipDraw.h"
#include "world/TileData.h"

namespace {

// Added to an item graphic to get its art number, so graphic 0x10 is looked up as 0x4010.
constexpr uint16_t kTileArtBase = 0x4000;
constexpr int32_t kAreaShade = 8;
constexpr int32_t kScrollEdge = 6, kScrollCreep = 3;
constexpr int32_t kCaptionX = 39, kCaptionY = 18;

LiveRef<CGump> g_currentQuestion;

void Send(const ClientPacket& packet) { NetServicesSlot::Get().SendPacket(packet); }

// The art and hue an item entry is drawn with: the substitution table's
// graphic (and its hue when the entry has none) when it holds the graphic.
void ResolveEntry(uint16_t graphic, uint16_t hue, uint16_t* outGraphic, uint16_t* outHue) {
  *outGraphic = graphic;
  *outHue = hue;
  int32_t tableHue = 0;
  // A hue sent with the entry wins; the table's hue is used only when the entry's is 0.
  if (ResolveItemArt(graphic, outGraphic, &tableHue) && hue == 0) *outHue = uint16_t(tableHue);
}

// The item's art, or the art of graphic 0 when it has none; empty when
// neither exists.
SkipImage EntryImage(uint16_t graphic) {
  SkipImage image = GetArtImage(uint16_t(graphic + kTileArtBase));
  if (image.empty()) image = GetArtImage(kTileArtBase);
  return image;
}

void Remember(CGump* gump) { g_currentQuestion = gump; }
void Forget(CGump* gump) {
  // A later question may have replaced this one in the reference, and must not be forgotten when
  // the older window goes.
  if (g_currentQuestion == gump) g_currentQuestion = nullptr;
}

}  // namespace

CGump* CurrentServerQuestion() { return g_currentQuestion.get(); }

void CloseCurrentServerQuestion() {
  CGump* current = g_currentQuestion.get();
  // Cleared before the delete, so the reference does not name a window under destruction and the
  // destructor's Forget has nothing left to do. Deleting null is harmless when no question is
  // open.
  g_currentQuestion = nullptr;
  delete current;
}

ObjPickerGump::ObjPickerGump(int32_t x0, int32_t y0, const std::string& caption0, uint32_t serial0, uint16_t menuId0,
                             int32_t count, const std::vector<uint16_t>& graphics0, const std::vector<uint16_t>& hues0,
                             const std::vector<std::string>& names0)
    : CGump(x0, y0, nullptr, nullptr, 1, GumpArtWidth(kBackgroundArt), GumpArtHeight(kBackgroundArt)),
      serial(serial0),
      menuId(menuId0),
      caption(caption0.substr(0, kMaxCaption)) {
  className = "objpicker gump";
  // A negative count gives an empty strip. The three lists get exactly this length whatever the
  // server's lists hold, so one index is valid in all of them: with a count of 3 and two graphics,
  // the third graphic stays 0.
  const size_t n = size_t(std::max(count, 0));
  graphics.assign(n, 0);
  hues.assign(n, 0);
  names.assign(n, std::string());
  for (size_t i = 0; i < n; ++i) {
    if (i < graphics0.size()) graphics[i] = graphics0[i];
    if (i < hues0.size()) hues[i] = hues0[i];
    if (i < names0.size()) names[i] = names0[i];
    // An entry without a name shows the item's own name.
    if (names[i].empty()) {
      const char* tileName = GetTileName(graphics[i], false);
      names[i] = tileName ? tileName : "";
    }
  }
  width = std::max(width, 1);
  height = std::max(height, 1);
  rowLength = width;
  AllocateFrames(1);
  nameLine = CInputControlGump::CInputControlGumpPlain(kNameX, kNameY, this, kNameWidth, kNameHeight,
                                                       CInputFieldGump::kModeText, kMaxName, kFont, kHue, 0, 0, 0);
  // The line only shows the name of the entry under the pointer; the player cannot type in it.
  nameLine->readOnly = 1;
  CGumpManager::AddGump(nameLine, this);
  auto left = CButtonGump::CButtonGumpRect(22, 61, 35, 79, this, CButtonGump::kPush, 0, [](CGump* owner) {
    if (owner) static_cast<ObjPickerGump*>(owner)->ScrollLeft();
  }, 0);
  // The button is a bare rectangle without art, so it has no pixels of its own to test a click
  // against.
  left->pixelExactHit = 0;
  CGumpManager::AddGump(left, this);
  auto right = CButtonGump::CButtonGumpRect(261, 61, 274, 79, this, CButtonGump::kPush, 0, [](CGump* owner) {
    if (owner) static_cast<ObjPickerGump*>(owner)->ScrollRight();
  }, 0);
  right->pixelExactHit = 0;
  CGumpManager::AddGump(right, this);
  Redraw();
}

// The window's only reply. chosen counts from 1, so 2 sends the second entry's graphic and hue as
// the server gave them, not the substituted ones; 0 means nothing was picked and sends zeros.
ObjPickerGump::~ObjPickerGump() {
  if (!NetServicesSlot::Get().HasGameSocket()) return;
  const bool made = chosen >= 1 && size_t(chosen) <= graphics.size();
  Send(BuildMenuChoicePacket(serial, menuId, uint16_t(made ? chosen : 0), made ? graphics[size_t(chosen - 1)] : 0,
                             made ? hues[size_t(chosen - 1)] : 0));
}

// Measures the substituted art, because that is what Redraw paints; the scrolling and the hit test
// depend on this width.
int32_t ObjPickerGump::EntryWidth(int32_t index) const {
  if (index < 0 || size_t(index) >= graphics.size()) return kNoArtWidth;
  uint16_t g = 0, h = 0;
  ResolveEntry(graphics[size_t(index)], hues[size_t(index)], &g, &h);
  const SkipImage image = EntryImage(g);
  return image.empty() ? kNoArtWidth : image.width;
}

void ObjPickerGump::Redraw() {
  Image16& frame = MakeFrameBitmap(0, width, height);
  DrawGumpArt(SpanCopyTransparent, kBackgroundArt, 0, 0, frame.data(), frame.width, frame.height);
  const ScreenRect all{0, 0, width, height};
  FontManager::DrawstringBuf(kCaptionX, kCaptionY, kFont, kHue, caption.c_str(), width - kCaptionX, frame.data(),
                             frame.width, all, 0, 0, false);
  // The area constants include their last pixel while the rectangle's right and bottom lie one
  // past it. The fill below takes inclusive corners again, hence its - 1.
  const ScreenRect area{kAreaLeft, kAreaTop, kAreaRight + 1, kAreaBottom + 1};
  FillImageRect16(area.left, area.top, area.right - 1, area.bottom - 1, MakePixel16(kAreaShade, kAreaShade, kAreaShade),
                  frame);
  // During a scroll the first entry starts left of the area and is clipped: an offset of 10 hides
  // its first ten columns.
  int32_t x = kAreaLeft - (scrolling ? scrollOffset : 0);
  const int32_t areaHeight = area.bottom - area.top;
  {
    DrawTargetScope target(frame);
    for (int32_t i = firstVisible; i < int32_t(graphics.size()) && x <= kAreaRight; ++i) {
      uint16_t g = 0, h = 0;
      ResolveEntry(graphics[size_t(i)], hues[size_t(i)], &g, &h);
      if (g > kTileArtBase) continue;
      const SkipImage image = EntryImage(g);
      if (image.empty()) continue;
      // Shorter images are centred: one 40 high in an area 60 high starts 10 pixels down. Taller
      // ones start at the top and are clipped.
      const int32_t y = image.height < areaHeight ? kAreaTop + (areaHeight - image.height) / 2 : kAreaTop;
      SpanRoutine span = SpanCopy;
      if (h != 0) {
        // The span hue counts from 0, so entry hue 1 becomes 0; an entry hue of 0 means no hue and
        // keeps the plain copy.
        CurrentSpanHue = h - 1;
        span = SpanHueRun;
      }
      DrawSkipImageClipped(span, image, area, x, y);
      x += image.width;
    }
  }
  // Converts the item area in place, once and after the last image is drawn, since a second pass
  // over the same pixels would distort them. The frame is painted anew on each redraw. The min
  // keeps a row from running past the frame's right edge.
  if (g_Config.use565)
    for (int32_t row = area.top; row < area.bottom && row < frame.height; ++row) {
      uint16_t* p = frame.data() + size_t(row) * size_t(frame.width) + size_t(area.left);
      Convert555To565(p, p, std::min(area.right, frame.width) - area.left);
    }
}

// The entry scrolled to becomes the first at once and starts almost wholly hidden, then slides in
// as Update lowers the offset. An entry 46 wide starts at 45 with a step of 40 / -4 = -10 and goes
// through 35, 25, 15, 5 and 2 to -1, where it stops.
void ObjPickerGump::ScrollLeft() {
  if (scrolling || firstVisible == 0) return;
  --firstVisible;
  const int32_t w = EntryWidth(firstVisible);
  scrollOffset = w - 1;
  scrollStep = (w - 6) / -4;
  scrolling = true;
  scrollingLeft = true;
  Redraw();
}

void ObjPickerGump::ScrollRight() {
  // The last entry cannot be scrolled out, and a new scroll waits until the running one has ended.
  if (scrolling || firstVisible + 1 >= int32_t(graphics.size())) return;
  const int32_t w = EntryWidth(firstVisible);
  // The first entry slides out to the left: for a width of 46 the offset goes from 1 in steps of
  // 10 to 41, then creeps through 44 to 47 and stops.
  scrollOffset = 1;
  scrollStep = (w - 6) / 4;
  scrolling = true;
  scrollingLeft = false;
  Redraw();
}

void ObjPickerGump::Update() {
  if (!scrolling) {
    KeptLook();
    return;
  }
  // The steps slow to a creep near the end, so the strip settles exactly.
  if (scrollingLeft) {
    // A narrow entry can give a step of 0, as a width of 8 does with 2 / -4. The limit of -1 keeps
    // the offset moving, so the scroll comes to an end.
    scrollOffset += scrollOffset > kScrollEdge ? std::min(scrollStep, -1) : -kScrollCreep;
    if (scrollOffset <= 0) scrolling = false;
  } else {
    const int32_t w = EntryWidth(firstVisible);
    scrollOffset += scrollOffset < w - kScrollEdge ? std::max(scrollStep, 1) : kScrollCreep;
    if (scrollOffset >= w - 1) {
      scrolling = false;
      // Advanced only now, unlike in ScrollLeft, because the leaving entry had to stay the first
      // one drawn while it slid out. The redraw below then starts the next entry at the area's
      // edge.
      ++firstVisible;
    }
  }
  Redraw();
}

// Walks the entries from the first visible one, taking each width off the distance until it turns
// negative. With widths 44 and 30, a point 50 pixels in leaves 6 and then -24, which is the second
// entry. The result is -1 during a scroll, outside the area and beyond the last entry.
int32_t ObjPickerGump::EntryAt(int32_t px, int32_t py) const {
  if (scrolling || px < kAreaLeft || px > kAreaRight || py < kAreaTop || py > kAreaBottom) return -1;
  int32_t d = px - kAreaLeft;
  int32_t walked = -1;
  for (int32_t i = firstVisible; d > 0 && i < int32_t(graphics.size()); ++i) {
    d -= EntryWidth(i);
    walked = i;
  }
  return d < 0 ? walked : -1;
}

void ObjPickerGump::OnMouseOver(int32_t px, int32_t py) {
  SetCursorForKind(0);
  if (scrolling) return;
  const int32_t entry = EntryAt(px, py);
  // The name line is redrawn only when the pointer reaches another entry, not on each move.
  if (entry == hovered) return;
  hovered = entry;
  nameLine->SetText(hovered >= 0 ? names[size_t(hovered)].c_str() : "", kMaxName);
  nameLine->Redraw();
}

void ObjPickerGump::OnLButtonDown(int32_t px, int32_t py) {
  BringToFront(false);
  buttonHeld = true;
  pressX = px;
  pressY = py;
  click.Count(plat::Ticks());
}

void ObjPickerGump::CheckClick() {
  if (click.Expire(plat::Ticks(), GetDoubleClickTime())) {
    // A first click still held when the double-click time runs out becomes a drag of the window.
    if (buttonHeld) dragging = true;
  }
}

void ObjPickerGump::OnMouseMove(int32_t px, int32_t py) {
  // The window stays put until CheckClick has called the press a drag, so a slight movement during
  // a double click does not shift it.
  if (buttonHeld && dragging) Move(px - pressX, py - pressY, true, nullptr, true);
}

void ObjPickerGump::OnLButtonUp(int32_t px, int32_t py) {
  buttonHeld = false;
  MouseManager::SetCapture(nullptr);
  if (dragging) {
    dragging = false;
    // The release of a drag must not count as the first half of a double click.
    click.state = ClickCount::kIdle;
    return;
  }
  if (click.state != ClickCount::kDouble) return;
  click.state = ClickCount::kIdle;
  const int32_t entry = EntryAt(px, py);
  if (entry < 0) return;
  // Stored from 1, so that 0 stays free for no choice. The delete then sends the reply from the
  // destructor, which is why chosen is set first.
  chosen = entry + 1;
  delete this;
}

// chosen is still 0 here, so the destructor answers that nothing was picked.
void ObjPickerGump::OnRButtonUp(int32_t, int32_t) {
  MouseManager::SetCapture(nullptr);
  delete this;
}

namespace {

int32_t WrappedHeight(const std::string& text, int32_t width) {
  int32_t w = 0, h = 0, base = 0;
  FontManager::CalcInfoWrap(StringPickerGump::kFont, text.c_str(), width, &w, &h, &base, 0);
  return h;
}

}  // namespace

StringPickerGump::StringPickerGump(const std::string& caption, uint32_t serial0, uint16_t menuId0, int32_t count,
                                   const std::vector<uint16_t>& graphics0, const std::vector<std::string>& names)
    : serial(serial0), menuId(menuId0) {
  className = "stringpicker gump";
  const size_t n = size_t(std::max(count, 0));
  graphics.assign(n, 0);
  for (size_t i = 0; i < n && i < graphics0.size(); ++i) graphics[i] = graphics0[i];
  // The wrap widths of 360 and 330 must match those used for drawing below, or the text would not
  // fit the heights reserved for it.
  const int32_t captionHeight = WrappedHeight(caption, 360);
  std::vector<int32_t> heights;
  // The height is summed before the frame is made, as the frame needs its final size. A caption
  // and two lines, each 18 high, give 18 + 106 + 24 + 24 = 172: the rows start at 54 and 78 and
  // the buttons at 128.
  int32_t total = captionHeight + 106;
  for (size_t i = 0; i < n; ++i) {
    heights.push_back(WrappedHeight(i < names.size() ? names[i] : std::string(), 330));
    total += heights.back() + 6;
  }
  width = kWidth;
  height = std::max(total, 1);
  rowLength = width;
  x = (CGumpManager::ScreenWidth() - width) / 2;
  y = (CGumpManager::ScreenHeight() - height) / 2;
  AllocateFrames(1);
  Image16& frame = MakeFrameBitmap(0, width, height);
  DrawResizePic(kFrameArt, frame);
  const ScreenRect all{0, 0, width, height};
  FontManager::DrawstringBuf(20, 16, kFont, kHue, caption.c_str(), 360, frame.data(), frame.width, all, 0, 0, false);
  int32_t rowY = captionHeight + 36;
  for (size_t i = 0; i < n; ++i) {
    // The box has no label of its own; the name is painted into the window's frame beside it,
    // where it can wrap.
    auto* box = new CToggleControlGump(20, rowY, 0, kTickOff, kTickOn, kFont, kHue, "", 0, 0, 0);
    CGumpManager::AddGump(box, this);
    boxes.push_back(box);
    const std::string name = i < names.size() ? names[i] : std::string();
    FontManager::DrawstringBuf(50, rowY + 2, kFont, kHue, name.c_str(), 330, frame.data(), frame.width, all, 0, 0,
                               false);
    rowY += heights[i] + 6;
  }
  CGumpManager::AddGump(new CButtonGump(40, height - 44, this, CButtonGump::kPush, 0, SendChoice, kCancelUp,
                                        kCancelDown, 0),
                        this);
  CGumpManager::AddGump(new CButtonGump(160, height - 44, this, CButtonGump::kPush, 0, Accept, kOkUp, kOkDown, 0),
                        this);
  // Takes the place of an earlier question in the reference without closing that window.
  Remember(this);
}

// Sends no reply; that is left to OnOK and OnCancel.
StringPickerGump::~StringPickerGump() { Forget(this); }

void StringPickerGump::OnChildKey(CGump* child) {
  auto it = std::find(boxes.begin(), boxes.end(), child);
  // Other children, such as the two buttons, are not in the list and change no tick.
  if (it == boxes.end()) return;
  // Ticking is exclusive and a ticked box cannot be unticked.
  (*it)->state = 1;
  (*it)->Redraw();
  for (CToggleControlGump* other : boxes)
    if (other != *it && other->state) {
      other->state = 0;
      other->Redraw();
    }
}

void StringPickerGump::OnOK() {
  for (size_t i = 0; i < boxes.size(); ++i) {
    if (!boxes[i]->state) continue;
    // Lines count from 1 because 0 is the cancel answer: the third box sends 3 with the third
    // graphic. The return after the delete is needed, as the loop would go on reading members of a
    // deleted window.
    Send(BuildMenuChoicePacket(serial, menuId, uint16_t(i + 1), graphics[i], 0));
    delete this;
    return;
  }
  // Nothing is ticked, so the window stays open and no answer is sent.
  CGumpManager::OpenMessageBox(kChooseOne, this, false, false, false);
}

void StringPickerGump::OnCancel() {
  Send(BuildMenuChoicePacket(serial, menuId, 0, 0, 0));
  delete this;
}

// Runs the cancel button, although its name suggests otherwise; Accept belongs to the OK button.
void StringPickerGump::SendChoice(CGump* owner) {
  if (owner) static_cast<StringPickerGump*>(owner)->OnCancel();
}

void StringPickerGump::Accept(CGump* owner) {
  if (owner) static_cast<StringPickerGump*>(owner)->OnOK();
}

void StringPickerGump::OnLButtonDown(int32_t, int32_t) { BringToFront(false); }

void StringPickerGump::OnRButtonUp(int32_t, int32_t) {
  MouseManager::SetCapture(nullptr);
  // A right click answers the server with a cancel, just as the button does.
  OnCancel();
}

CStringQueryGump::CStringQueryGump(uint32_t serial0, uint16_t queryId0, const std::string& caption,
                                   uint8_t cancellable0, uint8_t style0, uint32_t limit,
                                   const std::string& description)
    : CGump(kX, kY, nullptr, nullptr, 1, GumpArtWidth(kBackgroundArt), GumpArtHeight(kBackgroundArt)),
      serial(serial0),
      queryId(queryId0),
      style(style0),
      cancellable(cancellable0) {
  className = "Stringquery gump";
  width = std::max(width, 1);
  height = std::max(height, 1);
  rowLength = width;
  AllocateFrames(1);
  Image16& frame = MakeFrameBitmap(0, width, height);
  DrawGumpArt(SpanCopyTransparent, kBackgroundArt, 0, 0, frame.data(), frame.width, frame.height);
  const ScreenRect all{0, 0, width, height};
  FontManager::DrawstringBuf(60, 50, 2, 902, caption.c_str(), std::max(width - 120, 1), frame.data(), frame.width, all,
                             0, 0, false);
  FontManager::DrawStringBufEllips(60, 125, 2, 902, description.c_str(), frame.data(), frame.width, all);
  // Another style gets no input field, and its answer then carries an empty text.
  if (style == kStyleText || style == kStyleNumber) {
    const int32_t mode = style == kStyleNumber ? CInputFieldGump::kModeNumber : CInputFieldGump::kModeText;
    // A text limit counts characters, which the field's buffer bounds too.
    const int32_t maximum = int32_t(std::min<uint32_t>(limit, style == kStyleNumber ? 0x7FFFFFFF
                                                                                     : CInputControlGump::kTextSize - 1));
    // The limit was capped before it became signed: for a number, 0xFFFFFFFF turns into 0x7FFFFFFF
    // and not into -1.
    field = new CInputControlGump(60, 130, this, kFieldArt, 0, mode, maximum, 1, 902, 0, 0, 0);
    CGumpManager::AddGump(field, this);
    CGumpManager::SetFocus(field);
  }
  // Only the lowest bit decides. Without it there is no cancel button, and the OK button stands
  // alone about midway between the two positions.
  if (cancellable & 1) {
    auto* okButton = new CButtonGump(117, 190, this, CButtonGump::kPush, 0, SendOkay, 1147, 1148, 0);
    okButton->hoverArt = 1149;
    CGumpManager::AddGump(okButton, this);
    auto* cancel = new CButtonGump(204, 190, this, CButtonGump::kPush, 0, SendReply, 1144, 1145, 0);
    cancel->hoverArt = 1146;
    CGumpManager::AddGump(cancel, this);
  } else {
    auto* okButton = new CButtonGump(161, 190, this, CButtonGump::kPush, 0, SendOkay, 1147, 1148, 0);
    okButton->hoverArt = 1149;
    CGumpManager::AddGump(okButton, this);
  }
  Remember(this);
}

CStringQueryGump::~CStringQueryGump() { Forget(this); }

void CStringQueryGump::Answer(uint8_t answer) {
  std::string text;
  if (field) {
    // A number field's value is written back as decimal digits, so the packet carries the number
    // held and not the text as typed. The longest value, -2147483648, takes 11 characters and a
    // terminator, which fits the 16.
    if (field->mode == CInputFieldGump::kModeNumber) {
      char digits[16];
      snprintf(digits, sizeof digits, "%d", field->number);
      field->SetText(digits);
    }
    text = field->Text();
  }
  // A cancel sends the entered text too; only the answer code tells the two apart. The delete
  // comes last because the packet is built from members.
  Send(BuildTextEntryResponsePacket(serial, queryId, answer, text));
  delete this;
}

void CStringQueryGump::OnOK() { Answer(1); }
void CStringQueryGump::OnCancel() { Answer(0); }

void CStringQueryGump::SendOkay(CGump* owner) {
  if (owner) static_cast<CStringQueryGump*>(owner)->OnOK();
}

void CStringQueryGump::SendReply(CGump* owner) {
  if (owner) static_cast<CStringQueryGump*>(owner)->OnCancel();
}

void CStringQueryGump::OnChildEscape() {
  // When the question cannot be cancelled, Escape does nothing and the window waits for OK.
  if (cancellable & 1) OnCancel();
}

void CStringQueryGump::OnLButtonDown(int32_t, int32_t) { BringToFront(false); }
void CStringQueryGump::OnLButtonUp(int32_t, int32_t) { MouseManager::SetCapture(nullptr); }
// Only lets the mouse go: unlike in the two pickers, a right click neither closes this window nor
// answers.
void CStringQueryGump::OnRButtonUp(int32_t, int32_t) { MouseManager::SetCapture(nullptr); }
