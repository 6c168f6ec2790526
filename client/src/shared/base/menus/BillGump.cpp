/*
 * Lays the shop's list out as rows in a frame bitmap, lets the player change quantities and turns
 * a finished signature into a buy or sell packet. The list belongs to the shop window; the bill
 * holds a live reference to it, so code that needs the list tests shop first and sends edits back
 * through the shop's add functions. The static button callbacks find the bill through their owner,
 * change the scroll position or a quantity, and have it repainted. Sign sets signing, Update then
 * uncovers the name step by step, and SendReply follows the last step. Moving the bill carries the
 * shop along, and destroying it destroys the shop.
 */
#include "menus/BillGump.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/KOCfg.h"
#include "app/MainWindow.h"
#include "app/MemoryManager.h"
#include "comm/CommServices.h"
#include "data/FontManager.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/HTMLBox.h"
#include "gumps/HTMLDocument.h"
#include "gumps/MouseManager.h"
#include "menus/ShopGump.h"
#include "net/NetServices.h"
#include "net/TextPackets.h"
#include "platform/platform.h"
#include "render/GumpArt.h"
#include "render/Spans.h"
#include "windows/ItemPropGump.h"
#include "world/Mobile.h"

namespace {

constexpr int32_t kThumbX = 236, kThumbY = 66, kThumbEnd = 154;
constexpr ScreenRect kUpArea{232, 50, 251, 62}, kDownArea{232, 156, 251, 171};
constexpr ScreenRect kAcceptArea{34, 196, 54, 218}, kClearArea{207, 200, 223, 215};
constexpr int32_t kBuyTotalX = 70, kBuyTotalY = 171, kGoldX = 188, kGoldY = 171, kSellTotalX = 188, kSellTotalY = 172;
constexpr int32_t kUpFromRight = 42, kDownFromRight = 22, kArrowTop = 10;
constexpr uint16_t kWhite = 0x7FFF;
constexpr uint8_t kBuyFlag = 2;
// Said instead of signing a bill with nothing on it.
constexpr const char* kEmptyBillText = "The bill is empty: choose goods first.";

// The liveness test comes before the cast because dynamic_cast on a pointer to a destroyed gump is
// undefined; a live gump of another type gives null.
CBillGump* BillOf(CGump* owner) { return IsLiveGump(owner) ? dynamic_cast<CBillGump*>(owner) : nullptr; }

// Rectangles that do not overlap give an inverted result, with left past right or top past bottom,
// so the caller has to test for that before using it.
ScreenRect Intersect(const ScreenRect& a, const ScreenRect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

const char* SignatureText() { return gPlayerName[0] ? gPlayerName : CBillGump::kNoName; }

// The number starts at x and grows to the right.
void DrawNumber(Image16& image, int32_t x, int32_t y, int32_t value) {
  const std::string text = std::to_string(value);
  const int32_t w = FontManager::StringWidthN(CBillGump::kFont, int32_t(text.size()), text.c_str());
  FontManager::DrawstringBuf(x, y, CBillGump::kFont, CBillGump::kTotalHue, text.c_str(), w + 1, image.data(),
                             image.width, ScreenRect{0, 0, image.width, image.height}, 0, 0, false);
}

}  // namespace

CBillGump::CBillGump(int32_t x0, int32_t y0, CShopGump* owner, bool sellMode) : sell(sellMode), shop(owner) {
  className = "bill gump";
  x = x0;
  y = y0;
  GetGumpArtSize(sell ? kSellArt : kBuyArt, &width, &height);
  // A size of zero would leave no frame to draw into, so each side is at least one pixel.
  width = std::max(width, 1);
  height = std::max(height, 1);
  rowLength = RowLengthFor(width);
  AllocateFrames(1);
  // Redraw prints the stored total without computing it, so the sum has to exist before the Redraw
  // at the end.
  UpdateTotal();
  // The description boxes are a fixed pool made once and hidden; Redraw hands them out to the
  // visible rows from the top.
  for (int32_t i = 0; i < kTextBoxes; ++i) {
    auto* box = new HTMLBox(this, 0, kDescriptionFlags, false, true);
    box->SetText(u" ", kWhite);
    box->visible = 0;
    boxes.push_back(box);
  }
  thumb = new CThumbGump(kThumbX, kThumbY, true, kThumbEnd, 0, kThumbArt);
  CGumpManager::AddGump(thumb, this);
  thumb->SetPosition(0, 1);
  auto area = [this](const ScreenRect& r, int32_t mode, GumpCommand command, int32_t tooltip) {
    CButtonGump* b = CButtonGump::CButtonGumpRect(r.left, r.top, r.right, r.bottom, this, mode, 0, command, 0);
    // An invisible area: hit anywhere inside it.
    b->pixelExactHit = 0;
    b->tooltipNumber = tooltip;
    CGumpManager::AddGump(b, this);
  };
  area(kUpArea, CButtonGump::kRepeat, ScrollUp, kShopTipScrollUp);
  area(kDownArea, CButtonGump::kRepeat, ScrollDown, kShopTipScrollDown);
  area(kAcceptArea, CButtonGump::kPush, Accept, sell ? kBillTipSell : kBillTipBuy);
  area(kClearArea, CButtonGump::kPush, Clear, kBillTipClear);
  Redraw();
}

// The links are cut in both directions before the shop is deleted, so that its destructor does not
// find a half-destroyed bill. If the shop is already being destroyed, it is what deletes the bill
// or outlives this call, and a second delete must not happen.
CBillGump::~CBillGump() {
  destroying = true;
  if (shop) {
    CShopGump* owner = shop.get();
    shop = nullptr;
    owner->bill = nullptr;
    if (!owner->destroying) delete owner;
  }
}

// Sums price times quantity: 2 at 15 and 3 at 4 make 42. An entry whose good is not found adds
// nothing, and without a shop the total is 0.
void CBillGump::UpdateTotal() {
  total = 0;
  if (!shop) return;
  const std::vector<ShopGood> goods = shop->Goods();
  for (const ShopNode& node : shop->List())
    if (const ShopGood* good = shop->GoodOf(node, goods)) total += good->price * node.quantity;
}

void CBillGump::Redraw() {
  for (HTMLBox* box : boxes) box->visible = 0;
  Image16& image = MakeFrameBitmap(0, rowLength, height);
  DrawGumpArt(SpanCopyTransparent, sell ? kSellArt : kBuyArt, 0, 0, image.data(), image.width, image.height);
  if (!shop) return;
  const ScreenRect area{kList.left + 2, kList.top + 2, kList.right - 2, kList.bottom - 2};
  const std::vector<ShopGood> goods = shop->Goods();
  const std::vector<ShopNode>& list = shop->List();
  // The list may have shrunk since the last scroll, so the top row is pulled back to the last
  // entry, or to 0 for an empty list.
  firstVisible = std::clamp(firstVisible, 0, std::max(int32_t(list.size()) - 1, 0));
  size_t box = 0;
  int32_t y = area.top;
  // Rows start at y 68, 103 and 138; the next would be 173, past the area's bottom of 154, so at
  // most three rows are laid out and the third is cut off by the list's edge.
  for (size_t i = size_t(firstVisible); i < list.size() && y <= area.bottom; ++i) {
    const std::string quantity = std::to_string(list[i].quantity);
    const int32_t w = FontManager::StringWidthN(kFont, int32_t(quantity.size()), quantity.c_str());
    // Quantities are right-aligned at x 44: one 12 pixels wide starts at 32. A very wide one
    // starts at the area's left edge instead.
    FontManager::DrawstringBuf(std::max(kQuantityRight - w, area.left), y + 4, kFont, kQuantityHue, quantity.c_str(),
                               w + 1, image.data(), image.width, ScreenRect{area.left, area.top, area.right, area.bottom},
                               0, 0, false);
    if (box < boxes.size()) {
      ShopGood good;
      // An entry without a matching good is described from a default ShopGood, so its row stays in
      // place.
      if (const ShopGood* found = shop->GoodOf(list[i], goods)) good = *found;
      HTMLBox* b = boxes[box++];
      b->SetRect(area.left + kTextLeft, y, kTextWidth, kRowHeight);
      b->SetText(ShopDescription(good).c_str(), kTextColour);
      b->visible = 1;
    }
    y += kRowHeight;
  }
  if (sell) {
    DrawNumber(image, kSellTotalX, kSellTotalY, total);
  } else {
    DrawNumber(image, kBuyTotalX, kBuyTotalY, total);
    DrawNumber(image, kGoldX, kGoldY, int32_t(shop->gold));
  }
  // This has to follow the clamping of firstVisible above, because the arrows are placed from the
  // same top row.
  LayoutRowButtons();
  // The art has just covered the signature line, so a repaint during signing puts the part already
  // uncovered back.
  if (signing) DrawSignature();
}

// Keeps one pair of arrows per item serial and reuses it as the list scrolls; pairs whose item is
// not on show are hidden, not deleted. Arrow rows start at y 76, 111 and 146, and 181 is past the
// limit of 154.
void CBillGump::LayoutRowButtons() {
  if (!shop) return;
  const std::vector<ShopNode>& list = shop->List();
  std::vector<uint32_t> shown;
  for (size_t k = 0; size_t(firstVisible) + k < list.size(); ++k) {
    const uint32_t serial = list[size_t(firstVisible) + k].serial;
    const int32_t rowY = kList.top + kArrowTop + kRowHeight * int32_t(k);
    if (rowY > kList.bottom - 2) break;
    shown.push_back(serial);
    CButtonGump* up = nullptr;
    CButtonGump* down = nullptr;
    // Both arrows of a pair carry the same serial, so the callback is what tells up from down.
    for (CButtonGump* b : arrows)
      if (uint32_t(b->commandValue) == serial) (b->callback == Increase ? up : down) = b;
    if (!up) {
      up = new CButtonGump(kList.right - kUpFromRight, rowY, this, CButtonGump::kRepeat, 0, Increase, kUpArt,
                           kUpArt, 0);
      down = new CButtonGump(kList.right - kDownFromRight, rowY, this, CButtonGump::kRepeat, 0, Decrease,
                             kDownArt, kDownArt, 0);
      for (CButtonGump* b : {up, down}) {
        b->sendsCommand = 1;
        // The serial travels with the press and is how ChangeItem finds the entry, so an arrow
        // stays right even when its row moves.
        b->commandValue = int32_t(serial);
        CGumpManager::AddGump(b, this);
        arrows.push_back(b);
      }
    }
    for (CButtonGump* b : {up, down}) {
      if (!b) continue;
      b->y = rowY;
      // An arrow must not reach below the list: in the row at 146 only 156 - 146 - 2 = 8 of the 17
      // pixels remain.
      b->height = std::min(kArrowHeight, kList.bottom - rowY - 2);
      b->visible = 1;
    }
  }
  for (CButtonGump* b : arrows)
    if (std::find(shown.begin(), shown.end(), uint32_t(b->commandValue)) == shown.end()) b->visible = 0;
}

// Takes window coordinates and walks the rows with the same spacing as Redraw: y 68 to 102 is the
// first visible row, 103 to 137 the second. 0 means no item there.
uint32_t CBillGump::ItemAtPoint(int32_t px, int32_t py) {
  if (!shop || px <= kList.left + 2 || px >= kList.right - 2) return 0;
  const std::vector<ShopNode>& list = shop->List();
  int32_t top = kList.top + 2;
  for (size_t i = size_t(std::max(firstVisible, 0)); i < list.size() && top < kList.bottom; ++i) {
    if (py >= top && py < top + kRowHeight) return list[i].serial;
    top += kRowHeight;
  }
  return 0;
}

// Marks the shop as answered, then sends the whole list. A vendor that is gone is sent as serial
// 0. Bought goods carry their layer as well, which a sale does not need.
void CBillGump::SendReply() {
  if (!shop) return;
  shop->replied = true;
  CMobile* vendor = shop->Vendor();
  const uint32_t vendorSerial = vendor ? vendor->serial() : 0;
  if (sell) {
    std::vector<SellItem> items;
    for (const ShopNode& node : shop->List()) items.push_back({node.serial, node.quantity});
    NetServicesSlot::Get().SendPacket(BuildSellItemsPacket(vendorSerial, items));
  } else {
    std::vector<BuyItem> items;
    for (const ShopNode& node : shop->List()) items.push_back({node.layer, node.serial, node.quantity});
    NetServicesSlot::Get().SendPacket(BuildBuyItemsPacket(vendorSerial, kBuyFlag, items));
  }
}

// Two pixels are added to the measured text and the result is capped at 124: a 60-pixel name gives
// 62, a 140-pixel one 124. Update uses this width to know when the signature is complete.
int32_t CBillGump::SignatureWidth(const char* name) {
  const char* text = name && name[0] ? name : kNoName;
  return std::min(FontManager::StringWidthN(kSignFont, int32_t(strlen(text)), text) + 2, kSignMax);
}

// Draws the whole name into a scratch image each time and copies just its first revealed columns,
// so letters appear gradually from the left instead of one by one.
void CBillGump::DrawSignature() {
  Image16* frame = FrameBitmap(0);
  if (!frame || revealed <= 0) return;
  const char* name = SignatureText();
  const int32_t full = SignatureWidth(name);
  int32_t w = 0, h = 0, baseline = 0;
  FontManager::CalcInfo(kSignFont, name, &w, &h, &baseline);
  Image16 scratch(std::max(full, 1), std::max(h, 1));
  FontManager::DrawstringBuf(0, 0, kSignFont, kTotalHue, name, full, scratch.data(), scratch.width,
                             ScreenRect{0, 0, scratch.width, scratch.height}, 0, 0, false);
  const ScreenRect clip{kSignX, kSignY, kSignX + revealed, kSignY + scratch.height};
  BlitPixelsClipped(SpanCopyTransparent, scratch.data(), clip, scratch.width, scratch.height, kSignX, kSignY,
                    frame->data(), frame->width, frame->height);
}

// Each call while signing uncovers 6 more pixels. With a width of 62 the tenth call reaches 60 and
// the eleventh is capped at 62, draws the full name and sends the reply.
void CBillGump::Update() {
  if (!signing) {
    KeptLook();
    return;
  }
  const int32_t full = SignatureWidth(SignatureText());
  const int32_t next = revealed + kSignStep;
  revealed = std::min(next, full);
  DrawSignature();
  if (next < full) return;
  // Left set, signing would bring the next call here again and send a second reply.
  signing = false;
  SendReply();
}

void CBillGump::ScrollUp(CGump* owner) {
  if (CBillGump* bill = BillOf(owner); bill && !bill->signing && bill->firstVisible > 0) {
    --bill->firstVisible;
    // The thumb's range is the last possible top row, kept at 1 or more so that a list of one
    // entry does not give a range of 0.
    if (bill->shop) bill->thumb->SetPosition(bill->firstVisible, std::max(int32_t(bill->shop->List().size()) - 1, 1));
    bill->Redraw();
  }
}

// Scrolling goes on until the last entry is the top row: with 5 entries firstVisible stops at 4.
void CBillGump::ScrollDown(CGump* owner) {
  CBillGump* bill = BillOf(owner);
  if (!bill || bill->signing || !bill->shop) return;
  const int32_t count = int32_t(bill->shop->List().size());
  if (bill->firstVisible + 1 >= count) return;
  ++bill->firstVisible;
  bill->thumb->SetPosition(bill->firstVisible, std::max(count - 1, 1));
  bill->Redraw();
}

void CBillGump::ChangeItem(int32_t sign) {
  if (signing || !shop) return;
  // The pressed arrow left its item's serial as the command and counts its
  // repeats in the user word.
  const uint32_t serial = uint32_t(commandId);
  // The longer the arrow is held, the higher this count and the step QuantityStep derives from it;
  // the cap keeps it from growing without end.
  userWord = std::min(userWord + 1, CShopGump::kMaxRepeat);
  const int32_t step = QuantityStep(userWord) * sign;
  CShopGump* s = shop.get();
  for (const ShopNode& node : s->List()) {
    if (node.serial != serial) continue;
    // The add functions may change or remove the entry being looked at, so they get values from a
    // copy, and the loop is left right after the call instead of stepping on through a changed
    // list.
    const ShopNode copy = node;
    if (s->sell)
      s->AddToSellList(copy.row, step);
    else
      s->AddToBuyList(copy.layer, copy.serial, step);
    break;
  }
  s->Redraw();
}

void CBillGump::IncreaseItem() { ChangeItem(1); }

void CBillGump::DecreaseItem() { ChangeItem(-1); }

void CBillGump::Sign() {
  if (signing) return;
  // An empty reply would end the deal (the vendor closes the shop) without
  // the player having bought or sold anything.
  if (!shop || shop->List().empty()) {
    SpeechOut().SystemMessage(kEmptyBillText, 0, 3);
    return;
  }
  // From here Update does the work; the arrows and the scroll areas ignore presses until signing
  // is false again.
  signing = true;
  revealed = 0;
}

void CBillGump::Increase(CGump* owner) {
  if (CBillGump* bill = BillOf(owner)) bill->IncreaseItem();
}

void CBillGump::Decrease(CGump* owner) {
  if (CBillGump* bill = BillOf(owner)) bill->DecreaseItem();
}

void CBillGump::Accept(CGump* owner) {
  if (CBillGump* bill = BillOf(owner)) bill->Sign();
}

void CBillGump::Clear(CGump* owner) {
  CBillGump* bill = BillOf(owner);
  if (!bill || !bill->shop) return;
  CShopGump* s = bill->shop.get();
  // Takes the front entry each time because the list changes under the loop. It ends only because
  // removing an entry's full quantity drops it from the list.
  while (!s->List().empty()) {
    const ShopNode node = s->List().front();
    if (s->sell)
      s->AddToSellList(node.row, -int32_t(node.quantity));
    else
      s->AddToBuyList(node.layer, node.serial, -int32_t(node.quantity));
  }
  s->Redraw();
  // With the list empty, the scroll position and the thumb go back to the top before the repaint.
  bill->firstVisible = 0;
  bill->thumb->SetPosition(0, 1);
  bill->Redraw();
}

void CBillGump::Draw(const ScreenRect& dirty) {
  if (!visible) return;
  if (const Image16* frame = FrameBitmap(0)) BlitFrame(*frame, frame->width, dirty, SpanCopyTransparent);
  int32_t sx = 0, sy = 0;
  GumpToScreenCoords(&sx, &sy);
  const ScreenRect list = Intersect(
      dirty, ScreenRect{sx + kList.left, sy + kList.top, sx + kList.right, sy + kList.bottom});
  // Children are drawn from the last to the first, over the frame. The thumb lies across the
  // list's edge and gets the full dirty area; the others are clipped to the list, which cuts off
  // the rows and arrows that stick out at the bottom.
  for (CGump* c = lastChild; c; c = c->prev) {
    if (c->IsThumb()) {
      c->Draw(dirty);
    } else if (list.left < list.right && list.top < list.bottom) {
      c->Draw(list);
    }
  }
}

bool CBillGump::HitTest(int32_t px, int32_t py) { return ShopWindowHit(this, px, py); }

// Keeps the shop at its fixed offset from the bill, so a drag on the bill moves both windows.
void CBillGump::PlaceShop() {
  if (shop) shop->MoveTo(x - CShopGump::kBillDx, y - CShopGump::kBillDy, true, nullptr, false);
}

void CBillGump::OnLButtonDown(int32_t px, int32_t py) {
  if (shop) shop->BringToFront(false);
  click.Press(px, py, plat::Ticks());
  handled = false;
}

void CBillGump::OnMouseMove(int32_t px, int32_t py) {
  if (!click.held) return;
  // Small movements still count as a click. Once the slop is exceeded, handled stays set until
  // release, so a drag that returns to its start does not become a click.
  if (click.MovedBeyondSlop(px, py)) handled = true;
  if (!handled) return;
  Move(px - click.pressX, py - click.pressY, true, nullptr, true);
  PlaceShop();
}

// A drag or a double click ends here. After a single press the click state is left running,
// because CheckClick must wait out the double-click time before acting on it.
void CBillGump::OnLButtonUp(int32_t, int32_t) {
  click.held = false;
  if (handled) {
    handled = false;
    click.state = ClickState::kIdle;
  } else if (click.state == ClickState::kDouble) {
    click.state = ClickState::kIdle;
  }
  MouseManager::SetCapture(nullptr);
}

void CBillGump::CheckClick() {
  if (!click.Expire(plat::Ticks(), GetDoubleClickTime())) return;
  // The button is still down after the double-click time, so this is a long press: marking it
  // handled keeps the release from counting as a click.
  if (click.held) {
    handled = true;
    return;
  }
  if (const uint32_t serial = ItemAtPoint(click.pressX, click.pressY)) ShowItemProperties(serial, true, false);
}

void CBillGump::OnMouseOver(int32_t px, int32_t py) {
  SetCursorForKind(0);
  // A negative x is taken as being over no item, which collapses the properties.
  const uint32_t serial = px < 0 ? 0 : ItemAtPoint(px, py);
  if (serial)
    ShowItemProperties(serial, false, false);
  else
    CollapseItemProperties();
}

void CBillGump::OnThumbMove(int32_t position, int32_t range, CGump*) {
  const int32_t count = shop ? int32_t(shop->List().size()) : 0;
  // Scales the thumb to a row: position 5 of 10 with 5 entries gives 25 / 10 = 2. The far end
  // gives 5 and is capped at 4, the last entry; a range of 0 gives the top.
  firstVisible = range > 0 ? std::min(position * count / range, std::max(count - 1, 0)) : 0;
  Redraw();
}

void CBillGump::OnRButtonUp(int32_t, int32_t) {
  MouseManager::SetCapture(nullptr);
  // Must stay last, since no member may be touched afterwards; the destructor closes the shop too.
  delete this;
}
