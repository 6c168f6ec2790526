/*
 * Runs the window in which the player buys from or sells to a vendor: goods are drawn as a
 * scrolled list of rows, and the chosen quantities are kept in `list` for the companion bill
 * window. For a purchase the goods are gathered afresh from the vendor's two stock containers
 * whenever they are needed, while a sale uses the rows handed over at construction. Redraw notes
 * in `drawn` where each row landed; the mouse handlers find a row there and look its good up
 * again. A double click then goes through IncreaseAmount to ChangeNode, which limits the quantity
 * and refreshes the bill.
 */
#include "menus/ShopGump.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "app/App.h"
#include "app/MainWindow.h"
#include "app/MemoryManager.h"
#include "app/UniString.h"
#include "app/WideText.h"
#include "comm/CommServices.h"
#include "comm/TextManager.h"
#include "data/FontManager.h"
#include "data/LanguageManager.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/HTMLBox.h"
#include "gumps/HTMLDocument.h"
#include "gumps/MouseManager.h"
#include "menus/BillGump.h"
#include "platform/platform.h"
#include "render/DrawManager.h"
#include "render/GumpArt.h"
#include "render/SkipDraw.h"
#include "render/Spans.h"
#include "windows/ItemPropGump.h"
#include "windows/ItemPropManager.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/WorldObject.h"

namespace {

// Added to a graphic to reach its picture in the art index, so graphic 0x0EED is asked for as
// 0x4EED.
constexpr uint16_t kArtBase = 0x4000;
constexpr int32_t kThumbX = 236, kThumbY = 66, kThumbEnd = 188;
constexpr ScreenRect kUpArea{232, 48, 251, 61}, kDownArea{234, 192, 252, 206};
constexpr int32_t kNumberBottom = 29;
constexpr uint16_t kWhite = 0x7FFF;
constexpr uint16_t kHighHue = 60000;

// A name that is exactly the decimal form of a non-zero number names a
// localised string.
int32_t NumericName(const std::string& name) {
  // INT32_MAX has ten digits, so longer text cannot be a valid number, and the limit keeps the
  // conversion below within range.
  if (name.empty() || name.size() > 10) return 0;
  for (char c : name)
    if (!isdigit(static_cast<unsigned char>(c))) return 0;
  const long long value = atoll(name.c_str());
  // Converting back rejects leading zeros: "0123" reads as 123, whose text differs, so it stays an
  // ordinary name.
  if (value <= 0 || value > INT32_MAX || std::to_string(value) != name) return 0;
  return int32_t(value);
}

bool EnglishClient() {
  const char* code = LanguageManager::getUserLanguageCodeString();
  // The tests run in order, so a null code stops at the first and an empty one at its terminator,
  // before the second character is read.
  return code && tolower(static_cast<unsigned char>(code[0])) == 'e' &&
         tolower(static_cast<unsigned char>(code[1])) == 'n';
}

// Each char is widened by itself; no multi-byte encoding is decoded.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// A price of 12 reads " at 12gp" for an English client and " : 12" for the others.
std::u16string PriceSuffix(int32_t price) {
  return Wide(EnglishClient() ? " at " + std::to_string(price) + "gp" : " : " + std::to_string(price));
}

// A row's text is part of its row: a press or a double click on it is one
// on the row, as on the row's picture, which the shop itself answers.
class RowTextBox : public HTMLBox {
 public:
  explicit RowTextBox(CGump* owner) : HTMLBox(owner, 0, kDescriptionFlags, false, true) {}
  bool HitTest(int32_t, int32_t) override { return false; }
};

// The box starts hidden with a blank text; Redraw fills, places and shows as many as it needs.
HTMLBox* NewTextBox(CGump* owner) {
  auto* box = new RowTextBox(owner);
  box->SetText(u" ", kWhite);
  box->visible = 0;
  return box;
}

// Lays the text out in a throwaway document with the same flags as the row boxes, so that the
// height measured is the height the box will need.
int32_t TextHeight(const std::u16string& text, int32_t width, uint16_t colour) {
  HTMLDocument document(text.c_str(), kDescriptionFlags, colour);
  int32_t widest = 0, height = 0;
  document.Measure(width, &widest, &height, 0, 0, false);
  return height;
}

// The art a row shows: the item's drawn art, or that of a sell row's
// graphic.
SkipImage ArtOf(const ShopGood& good) {
  // Sell rows carry no item, and a bought good's item may have gone since; both fall back to the
  // graphic.
  if (CDynamicObj* item = good.item.get()) return item->Look().image;
  return GetArtImage(good.graphic + kArtBase);
}

void Say(const char* text) { SpeechOut().SystemMessage(text, 0, 3); }

// The goods of a row as the last drawing placed it: the stock may have gone
// since (the vendor deleted, the stock emptied), so the row is looked up
// again rather than trusted.
const ShopGood* GoodAtRow(const std::vector<ShopGood>& goods, int32_t row) {
  // The result points into the caller's vector, so it is good only while that vector lives
  // unchanged.
  return row >= 0 && size_t(row) < goods.size() ? &goods[size_t(row)] : nullptr;
}

}  // namespace

// Draws a bar from three consecutive arts: a left end, a middle that repeats and a right end. The
// repeats are counted from x but measured against the clip's width, so x should be the clip's left
// edge.
void DrawHorizontalBar3(int32_t x, int32_t y, int32_t first, Image16& image, const ScreenRect& clip) {
  int32_t w[3], h[3];
  for (int k = 0; k < 3; ++k) {
    GetGumpArtSize(first + k, &w[k], &h[k]);
    // Without this a middle piece of width 0 would keep the loop below from ever advancing.
    if (w[k] == 0) return;
  }
  auto piece = [&](int32_t art, int32_t at) {
    DrawGumpArtClipped(SpanCopyTransparent, art, clip, at, y, image.data(), image.width, image.height);
  };
  piece(first, x);
  // With a left end of 10, a middle of 30 and a clip 100 wide, middles go at 10, 40, 70 and 100.
  // The clip cuts what runs over, and the right end is drawn last, on top of them.
  for (int32_t offset = w[0]; offset <= clip.right - clip.left; offset += w[1]) piece(first + 1, x + offset);
  piece(first + 2, clip.right - w[2]);
}

// The step grows with the repeat count. Counting from 1, the first 9 repeats add 9 and the next 10
// add 20, so 19 repeats make 29 before any cap.
int32_t QuantityStep(int32_t repeatCount) {
  if (repeatCount < 10) return 1;
  if (repeatCount < 20) return 2;
  if (repeatCount < 50) return 5;
  return 10;
}

// Takes the first text that exists: the item's property text, then the localised string its name
// stands for, then the plain name. A good with serial 0 skips the properties, and the last form
// has the "gp" wording in every language.
std::u16string ShopDescription(const ShopGood& good) {
  std::u16string properties;
  if (good.serial) CItemPropManager::GetPropertyText(good.serial, properties, false, false);
  if (!properties.empty()) return properties + PriceSuffix(good.price);
  if (const int32_t number = NumericName(good.name)) {
    UniString text;
    GetClilocString(text, number, 1);
    if (text.c_str() && text.c_str()[0]) return std::u16string(text.c_str()) + PriceSuffix(good.price);
  }
  return Wide(good.name + " at " + std::to_string(good.price) + "gp");
}

// Null stands for a vendor that is gone, an empty layer and a worn thing that is no container
// alike, so callers need only one test for "no stock".
CContainerObj* VendorStock(CMobile* vendor, uint8_t layer) {
  if (!IsLivePointer(vendor)) return nullptr;
  CDynamicObj* worn = vendor->GetLayer(layer);
  return worn && worn->IsContainer() ? static_cast<CContainerObj*>(worn) : nullptr;
}

// The vendor is set first because Build and Goods both reach it through `object`, and the position
// is set before the bill, which is placed relative to it.
CShopGump::CShopGump(int32_t x0, int32_t y0, CMobile* vendor) {
  object = vendor;
  Build(kBuyArt);
  std::vector<ShopGood> goods = Goods();
  if (!goods.empty()) selectedSerial = goods[0].serial;
  x = x0;
  y = y0;
  Redraw();
  bill = new CBillGump(x + kBillDx, y + kBillDy, this, false);
  CGumpManager::AddGump(bill.get(), nullptr);
}

// `sell` must be set before Redraw, which chooses both the background and the source of the rows
// by it.
CShopGump::CShopGump(int32_t x0, int32_t y0, CMobile* vendor, const std::vector<SellRow>& sellRows) : rows(sellRows) {
  object = vendor;
  sell = true;
  Build(kSellArt);
  x = x0;
  y = y0;
  Redraw();
  bill = new CBillGump(x + kBillDx, y + kBillDy, this, true);
  CGumpManager::AddGump(bill.get(), nullptr);
}

void CShopGump::Build(int32_t art) {
  className = "shop gump";
  GetGumpArtSize(art, &width, &height);
  // An art that cannot be measured may give 0; at least one pixel each way keeps the frame bitmap
  // from being empty.
  width = std::max(width, 1);
  height = std::max(height, 1);
  rowLength = RowLengthFor(width);
  gumpArtId = -1;
  AllocateFrames(1);
  // The vendor points back to its window; the destructor takes this link away again.
  if (auto* vendor = Vendor()) vendor->secondGump = this;
  for (int32_t i = 0; i < kTextBoxes; ++i) boxes.push_back(NewTextBox(this));
  thumb = new CThumbGump(kThumbX, kThumbY, true, kThumbEnd, 0, kThumbArt);
  CGumpManager::AddGump(thumb, this);
  thumb->SetPosition(0, 1);
  auto arrow = [this](const ScreenRect& r, GumpCommand command, int32_t tooltip) {
    CButtonGump* b =
        CButtonGump::CButtonGumpRect(r.left, r.top, r.right, r.bottom, this, CButtonGump::kRepeat, 0, command, 0);
    // An invisible area: hit anywhere inside it.
    b->pixelExactHit = 0;
    b->tooltipNumber = tooltip;
    CGumpManager::AddGump(b, this);
  };
  arrow(kUpArea, ScrollUp, kShopTipScrollUp);
  arrow(kDownArea, ScrollDown, kShopTipScrollDown);
}

CShopGump::~CShopGump() {
  destroying = true;
  // OnItemChanged does nothing while this is set, so emptying the stock below can neither edit the
  // list nor post messages.
  replied = true;
  if (bill) {
    // The link back is cut before the delete, so the bill finds no half-destroyed shop to call
    // while it goes.
    bill->shop = nullptr;
    delete bill.get();
  }
  bill = nullptr;
  CMobile* vendor = Vendor();
  // Another window may have taken the slot meanwhile, and its link must stay.
  if (vendor && vendor->secondGump == this) vendor->secondGump = nullptr;
  // The stock is sent again with the next purchase: what the window showed
  // goes with it.
  CContainerObj* counted = VendorStock(vendor, kCountedLayer);
  const LiveRef<CContainerObj> single = VendorStock(vendor, kSingleLayer);
  // The stock is emptied only when both containers are there; with either missing, neither is
  // touched.
  if (counted && single) {
    // What the first emptying sets off (a trade closing its offer views)
    // may release the second container.
    counted->DeleteContents();
    if (CContainerObj* stock = single.get()) stock->DeleteContents();
  }
}

CMobile* CShopGump::Vendor() {
  return object && object->IsMobile() ? static_cast<CMobile*>(object.get()) : nullptr;
}

CGump* CShopGump::CompanionGump() { return bill.get(); }

// Returns a snapshot whose order matters: `firstVisible` and the `good` index of each drawn row
// count into it. For a sale that is the order of `rows`, for a purchase the counted layer followed
// by the single one. The values are copies, but `item` may go null later.
std::vector<ShopGood> CShopGump::Goods() {
  std::vector<ShopGood> goods;
  if (sell) {
    for (size_t i = 0; i < rows.size(); ++i) {
      const SellRow& r = rows[i];
      ShopGood g;
      g.row = uint16_t(i);
      g.serial = r.serial;
      g.graphic = r.graphic;
      g.hue = r.hue;
      g.amount = r.amount;
      g.price = r.price;
      g.name = r.name;
      goods.push_back(std::move(g));
    }
    return goods;
  }
  for (uint8_t layer : {kCountedLayer, kSingleLayer}) {
    CContainerObj* stock = VendorStock(Vendor(), layer);
    if (!stock) continue;
    for (CObj* o = stock->contents; o; o = o->next) {
      auto* item = static_cast<CDynamicObj*>(o);
      ShopGood g;
      g.layer = layer;
      g.serial = item->serial();
      g.graphic = item->graphic;
      g.hue = item->hue;
      g.amount = item->amount;
      g.price = item->vendorPrice;
      // The vendor's own name for the item wins over the item's name; a null name becomes an empty
      // string, since a std::string cannot be built from null.
      g.name = !item->vendorName.empty() ? item->vendorName : std::string(item->GetName() ? item->GetName() : "");
      g.item = item;
      goods.push_back(std::move(g));
    }
  }
  return goods;
}

// A sell node is known by its row together with the serial, a buy node by its serial together with
// the layer. The result points into `goods`, or is null when the good is no longer offered.
const ShopGood* CShopGump::GoodOf(const ShopNode& node, const std::vector<ShopGood>& goods) const {
  for (const ShopGood& g : goods)
    if (sell ? g.row == node.row && g.serial == node.serial : g.serial == node.serial && g.layer == node.layer)
      return &g;
  return nullptr;
}

// The price is read from the present goods rather than kept in the node, and a good that is gone
// costs 0.
int32_t CShopGump::PriceOf(const ShopNode& node) {
  const std::vector<ShopGood> goods = Goods();
  const ShopGood* g = GoodOf(node, goods);
  return g ? g->price : 0;
}

bool CShopGump::IsSelected(const ShopGood& good) const {
  return sell ? good.row == selectedRow : good.serial == selectedSerial && good.layer == selectedLayer;
}

// Paints the frame from nothing and rebuilds `drawn` in the same pass, so that hit testing agrees
// with the picture. Call it after any change to the goods, the selection, the list or the scroll
// position.
void CShopGump::Redraw() {
  for (HTMLBox* box : boxes) box->visible = 0;
  Image16& image = MakeFrameBitmap(0, rowLength, height);
  DrawGumpArt(SpanCopyTransparent, sell ? kSellArt : kBuyArt, 0, 0, image.data(), image.width, image.height);
  const ScreenRect area{kList.left + 2, kList.top + 2, kList.right - 2, kList.bottom - 2};
  const ScreenRect clip{area.left, area.top, area.right + 1, area.bottom + 1};
  const std::vector<ShopGood> goods = Goods();
  // The stock may have shrunk since the last drawing, so the first row is pulled back to the last
  // good left, or to 0 when there is none.
  firstVisible = std::clamp(firstVisible, 0, std::max(int32_t(goods.size()) - 1, 0));
  drawn.clear();
  auto separator = [&](int32_t at) { DrawHorizontalBar3(area.left, at, kBarArt, image, area); };
  size_t box = 0;
  int32_t y = kList.top + 8;
  // The first row's hit area starts at the top of the list, 8 pixels above where its drawing
  // starts.
  int32_t rowTop = kList.top;
  for (int32_t i = firstVisible; i < int32_t(goods.size()) && y <= area.bottom; ++i) {
    const ShopGood& good = goods[size_t(i)];
    if (i != firstVisible) {
      if (y + kSeparator < area.bottom) separator(y);
      // The separator belongs to the row beneath it, which leaves no gap between rows for RowAt to
      // miss.
      rowTop = y;
      y += kSeparator;
    }
    const bool selected = IsSelected(good);
    const std::u16string text = ShopDescription(good);
    const uint16_t colour = selected ? kSelectedColour : kTextColour;
    const int32_t textHeight = TextHeight(text, kTextWidth, colour);
    // The text box is cut to the room left in the list. With area.bottom at 200 and y at 180, a
    // text 30 high shows 18 pixels; from y = 198 on it gets no box.
    const int32_t shown = std::min(textHeight, area.bottom - y - 2);
    if (shown > 0 && box < boxes.size()) {
      HTMLBox* b = boxes[box++];
      b->SetRect(area.left + kTextLeft, y + 2, kTextWidth, shown);
      b->SetText(text.c_str(), colour);
      b->visible = 1;
    }
    const SkipImage art = ArtOf(good);
    const int32_t artHeight = art.data ? art.height : kRowMin;
    const int32_t m = std::max(artHeight, textHeight);
    const int32_t h = std::max(kRowMin, m);
    int32_t chosen = 0;
    // Comparing addresses works because GoodOf points into this same `goods` vector.
    for (const ShopNode& node : list)
      if (GoodOf(node, goods) == &good) chosen = node.quantity;
    // The row shows what is still left to choose: 20 in stock with 5 on the list shows 15. A good
    // of the single layer counts as 1 whatever its amount.
    const int32_t available = (good.layer == kSingleLayer ? 1 : good.amount) - chosen;
    const std::string number = std::to_string(available);
    const int32_t numberWidth = FontManager::StringWidthN(kNumberFont, int32_t(number.size()), number.c_str());
    FontManager::DrawstringBuf(area.right - numberWidth, y + h - kNumberBottom, kNumberFont,
                               selected ? kSelectedHue : kNumberHue, number.c_str(), numberWidth + 1, image.data(),
                               image.width, clip, 0, 0, false);
    if (art.data) {
      SpanRoutine span = SpanCopyTransparent;
      if (good.hue != 0) {
        // Hue 0 means undyed and the others count from 1, so hue 33 is passed as 32. Hues above
        // kHighHue are all drawn with 1.
        CurrentSpanHue = good.hue > kHighHue ? 1 : good.hue - 1;
        span = SpanHue;
      }
      DrawTargetScope target(image);
      // When picture and text both fall short of kRowMin, the picture moves down by half the
      // slack: 10 pixels short moves it 5.
      DrawSkipImageClipped(span, art, clip, area.left, m < kRowMin ? y + (kRowMin - m) / 2 : y);
    }
    y += h;
    // The last row may reach below the list; RowAt checks the list's bounds first, so the hidden
    // part cannot be hit.
    drawn.push_back({rowTop, y, i});
    rowTop = y;
  }
  if (y + kSeparator < area.bottom && !goods.empty()) separator(y);
}

// Gives an index into the goods as they were at the last Redraw, or -1, so the caller must check
// it against the present goods.
int32_t CShopGump::RowAt(int32_t px, int32_t py) const {
  if (px < kList.left || px > kList.right || py < kList.top || py > kList.bottom) return -1;
  for (const DrawnRow& row : drawn)
    if (py >= row.top && py < row.bottom) return row.good;
  return -1;
}

// With the bill showing from node 4, removing node 2 makes it show from 3, which is the same node.
// References into `list` from the removed node on are invalid afterwards, and the caller must
// redraw the bill.
void CShopGump::RemoveNode(size_t index) {
  list.erase(list.begin() + ptrdiff_t(index));
  if (!bill) return;
  // The bill keeps showing from the node after the one removed, or the one
  // before it when the last went.
  if (int32_t(index) < bill->firstVisible) --bill->firstVisible;
  bill->firstVisible = std::clamp(bill->firstVisible, 0, std::max(int32_t(list.size()) - 1, 0));
}

// Common end of both ways of adding. `found` is the node's index or -1, and `fresh` is the pattern
// for a new node. A quantity of 8 raised by 5 under a cap of 10 becomes 10; one that ends at 0 or
// less removes the node. A cap of 0 therefore removes an existing node too, and lowering something
// not on the list adds nothing.
void CShopGump::ChangeNode(int32_t found, const ShopNode& fresh, int32_t change, int32_t cap) {
  if (found >= 0) {
    ShopNode& node = list[size_t(found)];
    int32_t quantity = std::min(int32_t(node.quantity) + change, cap);
    if (quantity >= kMaxQuantity + 1) quantity = kMaxQuantity;
    if (quantity <= 0)
      RemoveNode(size_t(found));
    else
      node.quantity = uint16_t(quantity);
  } else if (change > 0 && cap > 0) {
    ShopNode node = fresh;
    node.quantity = uint16_t(std::min({change, cap, kMaxQuantity}));
    list.push_back(node);
    if (list.size() == 1 && bill) bill->firstVisible = 0;
  }
  if (bill) {
    bill->UpdateTotal();
    bill->Redraw();
  }
}

void CShopGump::AddToBuyList(uint8_t layer, uint32_t serial, int32_t change) {
  int32_t found = -1;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].serial == serial) found = int32_t(i);
  int32_t cap = kMaxQuantity;
  if (layer == kSingleLayer) {
    cap = 1;
  } else {
    CDynamicObj* item = CObjectManager::FindObjectBySerial(serial);
    // The cap is the amount in stock now, and 0 once the item is gone, so nothing new can be added
    // then.
    cap = IsLivePointer(item) ? item->amount : 0;
    // A node whose goods are gone can still be lowered and removed.
    if (found >= 0 && change < 0) cap = std::max(cap, int32_t(list[size_t(found)].quantity));
  }
  ShopNode fresh;
  fresh.layer = layer;
  fresh.serial = serial;
  ChangeNode(found, fresh, change, cap);
}

void CShopGump::AddToSellList(uint16_t row, int32_t change) {
  // This also guards the reads of `rows[row]` below, for the row comes from the selection.
  if (row >= rows.size()) return;
  int32_t found = -1;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].row == row) found = int32_t(i);
  ShopNode fresh;
  fresh.serial = rows[row].serial;
  fresh.row = row;
  ChangeNode(found, fresh, change, rows[row].amount);
}

void CShopGump::IncreaseAmount() {
  // While the bill is being signed the list must stay as it is; a sale without rows has nothing to
  // add.
  if ((bill && bill->signing) || (sell && rows.empty())) return;
  // The count goes up before the step is looked up, and stops at kMaxRepeat.
  userWord = std::min(userWord + 1, kMaxRepeat);
  const int32_t step = QuantityStep(userWord);
  if (sell)
    AddToSellList(uint16_t(selectedRow), step);
  else if (selectedSerial)
    AddToBuyList(selectedLayer, selectedSerial, step);
  // The amount left on the selected row has changed with the list.
  Redraw();
}

// Keeps a purchase list in step with the stock when an item changes or goes away. Sell rows do not
// depend on the stock, and once `replied` is set the list is left alone.
void CShopGump::OnItemChanged(uint32_t serial) {
  if (sell || replied) return;
  size_t index = 0;
  while (index < list.size() && list[index].serial != serial) ++index;
  if (index == list.size()) return;
  ShopNode& node = list[index];
  CDynamicObj* item = CObjectManager::FindObjectBySerial(serial);
  // Being alive is not enough: an item that has moved out of the very container its node was
  // chosen from counts as taken away.
  const bool stillThere = IsLivePointer(item) && item->container &&
                          item->container == VendorStock(Vendor(), node.layer);
  // Goods whose amount fell to nothing leave the list like goods taken away:
  // a node of quantity 0 would ask the vendor for nothing.
  if (stillThere && !(node.layer == kCountedLayer && item->amount == 0)) {
    // Only a shortfall matters: with 10 on the list, a stock of 12 changes nothing, while a stock
    // of 6 lowers the node to 6 and tells the player.
    if (node.layer != kCountedLayer || item->amount >= node.quantity) return;
    node.quantity = item->amount;
    char text[160];
    const std::string name = !item->vendorName.empty() ? item->vendorName
                                                       : std::string(item->GetName() ? item->GetName() : "");
    snprintf(text, sizeof text, "%s dropped to quantity (%d).", name.c_str(), int32_t(item->amount));
    Say(text);
  } else {
    RemoveNode(index);
    Say("Item removed from shopping list.");
  }
  if (bill) {
    bill->UpdateTotal();
    bill->Redraw();
  }
  Redraw();
}

// For a purchase only the counted layer is searched, so goods of the single layer give 0, as do
// unknown serials.
int32_t CShopGump::GetListQuantity(uint32_t serial) {
  if (sell) {
    for (const SellRow& r : rows)
      if (r.serial == serial) return r.amount;
    return 0;
  }
  if (CContainerObj* stock = VendorStock(Vendor(), kCountedLayer))
    for (CObj* o = stock->contents; o; o = o->next)
      if (static_cast<CDynamicObj*>(o)->serial() == serial) return o->amount;
  return 0;
}

int32_t CShopGump::GetBillQuantity(uint32_t serial) {
  for (const ShopNode& node : list)
    if (node.serial == serial) return node.quantity;
  return 0;
}

void CShopGump::SetGold(uint32_t value) {
  gold = value;
  if (bill) bill->Redraw();
}

void CShopGump::Answered() {
  // Clearing this lets OnItemChanged follow the stock again.
  replied = false;
  Redraw();
  if (bill) {
    bill->UpdateTotal();
    bill->Redraw();
  }
}

void CShopGump::ScrollBy(int32_t step) {
  if (bill && bill->signing) return;
  const int32_t count = int32_t(Goods().size());
  // The last good may stand alone at the top of the list, so scrolling ends at count - 1 and not
  // at a full page.
  firstVisible = std::clamp(firstVisible + step, 0, std::max(count - 1, 0));
  // A range of at least 1 is given even when there are no goods.
  thumb->SetPosition(firstVisible, std::max(count, 1));
  Redraw();
}

void CShopGump::ScrollUp(CGump* owner) {
  if (auto* shop = dynamic_cast<CShopGump*>(owner)) shop->ScrollBy(-1);
}

void CShopGump::ScrollDown(CGump* owner) {
  if (auto* shop = dynamic_cast<CShopGump*>(owner)) shop->ScrollBy(1);
}

void CShopGump::OnThumbMove(int32_t position, int32_t range, CGump*) {
  const int32_t count = int32_t(Goods().size());
  // Scales the thumb's place to a row: position 60 of 120 with 10 goods gives row 5. The far end
  // would give 10, so it is held to 9.
  firstVisible = range > 0 ? std::min(position * count / range, std::max(count - 1, 0)) : 0;
  Redraw();
}

bool ShopWindowHit(CGump* window, int32_t px, int32_t py) {
  // The pixel lookup below relies on this test, since a point outside the window would index
  // outside the frame.
  if (!window->InsideOwnRectangle(px, py)) return false;
  // A pixel of 0 is transparent, so the point counts as a miss there unless a visible child takes
  // it.
  if (const Image16* frame = window->FrameBitmap(0);
      frame && frame->pixels[size_t(py) * size_t(frame->width) + size_t(px)])
    return true;
  for (CGump* c = window->firstChild; c; c = c->next)
    if (c->visible && c->HitTest(px - c->x, py - c->y)) return true;
  return false;
}

bool CShopGump::HitTest(int32_t px, int32_t py) { return ShopWindowHit(this, px, py); }

void CShopGump::PlaceBill() {
  if (bill) bill->MoveTo(x + kBillDx, y + kBillDy, true, nullptr, false);
}

void CShopGump::OnLButtonDown(int32_t px, int32_t py) {
  BringToFront(false);
  click.Press(px, py, plat::Ticks());
  handled = false;
  const int32_t row = RowAt(px, py);
  // Remembered for the whole press: only a press outside the rows can drag the window.
  rowSelected = row >= 0;
  if (!rowSelected) return;
  const std::vector<ShopGood> goods = Goods();
  const ShopGood* good = GoodAtRow(goods, row);
  if (good && sell) {
    selectedRow = good->row;
  } else if (good) {
    selectedSerial = good->serial;
    selectedLayer = good->layer;
  }
  Redraw();
}

void CShopGump::OnMouseMove(int32_t px, int32_t py) {
  if (!click.held) return;
  // Stays set until the release, so moving back to the starting point does not turn a drag into a
  // click. A drag begun on a row moves nothing but still cancels the click.
  if (click.MovedBeyondSlop(px, py)) handled = true;
  if (handled && !rowSelected) {
    Move(px - click.pressX, py - click.pressY, true, nullptr, true);
    PlaceBill();
  }
}

void CShopGump::OnLButtonUp(int32_t, int32_t) {
  click.held = false;
  MouseManager::SetCapture(nullptr);
  if (handled) {
    handled = false;
    click.state = ClickState::kIdle;
    return;
  }
  if (click.state == ClickState::kDouble) {
    click.state = ClickState::kIdle;
    if (rowSelected) IncreaseAmount();
  }
}

void CShopGump::CheckClick() {
  // A single click acts only after the double click time has run out, so the first half of a
  // double click does not open the properties.
  if (!click.Expire(plat::Ticks(), GetDoubleClickTime())) return;
  if (click.held) {
    // A button held this long is no click any more, and the release then does nothing but reset
    // the state.
    handled = true;
    return;
  }
  const int32_t row = RowAt(click.pressX, click.pressY);
  if (row < 0) return;
  const std::vector<ShopGood> goods = Goods();
  const ShopGood* good = GoodAtRow(goods, row);
  if (!good) return;
  if (g_App.targeting && g_App.targetCallback) {
    // Sell rows carry no item, so a click on one while targeting picks nothing and opens no
    // properties either.
    if (CDynamicObj* item = good->item.get()) g_App.targetCallback(item);
    return;
  }
  ShowItemProperties(good->serial, true, false);
}

void CShopGump::OnMouseOver(int32_t px, int32_t py) {
  SetCursorForKind(0);
  const int32_t row = px < 0 ? -1 : RowAt(px, py);
  const std::vector<ShopGood> goods = Goods();
  if (const ShopGood* good = GoodAtRow(goods, row))
    ShowItemProperties(good->serial, false, false);
  else
    CollapseItemProperties();
}

void CShopGump::OnRButtonUp(int32_t, int32_t) {
  MouseManager::SetCapture(nullptr);
  // The destructor takes the bill along; no member may be touched after this line.
  delete this;
}
