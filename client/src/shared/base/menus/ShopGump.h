// The vendor window and its bill.
//
// In buy mode the shop lists the goods a vendor wears in two stock
// containers (layer 26: counted goods; layer 27: single pieces, such as
// animals), priced and named by the vendor's price list (0x74); in sell
// mode it lists the rows of the server's sell list (0x9E). A double click
// on a row puts it on the shopping list, which the shop owns and the bill
// (menus/BillGump.h) shows with its total; signing the bill sends the
// purchase (0x3B) or the sale (0x9F). Shop and bill live, move and die
// together.
//
// Rows are hit-tested with the heights the last composition gave them, so
// that a click always lands on the row drawn under it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/MemoryManager.h"
#include "gumps/Gump.h"
#include "gumps/HTMLBox.h"
#include "net/TradePackets.h"
#include "gumps/ClickState.h"

class CBillGump;
class CThumbGump;
class CMobile;
class CDynamicObj;
class CContainerObj;
class HTMLBox;

// One entry of the shopping list.
struct ShopNode {
  uint8_t layer = 0;       // 26 or 27 (buy mode)
  uint32_t serial = 0;
  uint16_t row = 0;        // sell mode: index into the rows
  uint16_t quantity = 0;   // 1 .. 999
};

// A row as the windows show it, in either mode.
struct ShopGood {
  uint8_t layer = 0;
  uint16_t row = 0;
  uint32_t serial = 0;
  uint16_t graphic = 0;   // sell rows: the art is graphic + 0x4000
  uint16_t hue = 0;
  uint16_t amount = 0;
  int32_t price = 0;
  std::string name;
  // Buy mode: the stock item; a target picked from the row may release it.
  LiveRef<CDynamicObj> item;
};

// The rows' separator: the three-piece bar of arts first .. first + 2 from
// (x, y) across the clip rectangle's width, the right piece ending at its
// right edge, everything clipped to it; nothing when a piece is missing.
void DrawHorizontalBar3(int32_t x, int32_t y, int32_t first, Image16& image, const ScreenRect& clip);
// The row descriptions' boxes: plain text (a name is not markup) straight
// on the window's picture, without frame or scroll bar.
constexpr uint32_t kDescriptionFlags = kHtmlReadOnly | kHtmlBoxNoScrollBar | kHtmlPlainText | kHtmlBoxNoFrame;
// The tooltips (texts of the "tooltips" section) of the shop's and the
// bill's areas: they lie over arrows and spots the window's own picture
// draws and have no art of their own to name them.
enum ShopAreaTooltip : int32_t {
  kShopTipScrollUp = 100063,
  kShopTipScrollDown = 100064,
  kBillTipBuy = 100065,
  kBillTipSell = 100066,
  kBillTipClear = 100067,
};
// Quantity steps of held arrows and repeated double clicks: 1 while the
// repeat count is below 10, 2 below 20, 5 below 50, then 10.
int32_t QuantityStep(int32_t repeatCount);
// The text a row shows: the item's property text, the localised string of
// a numeric name, each followed by the price ("at N gp" for an English
// client, ": N" otherwise), or "NAME at Ngp".
std::u16string ShopDescription(const ShopGood& good);

class CShopGump : public CGump {
 public:
  static constexpr uint8_t kCountedLayer = 26, kSingleLayer = 27;
  static constexpr int32_t kBuyArt = 2160, kSellArt = 2162;
  static constexpr int32_t kThumbArt = 2088, kBarArt = 57;
  static constexpr ScreenRect kList{30, 58, 228, 236};
  static constexpr int32_t kBillDx = 170, kBillDy = 214;
  static constexpr int32_t kRowMin = 44, kSeparator = 18, kTextWidth = 110, kTextLeft = 60;
  static constexpr int32_t kTextBoxes = 10;
  static constexpr uint16_t kSelectedColour = 0x4800, kTextColour = 0x34E4;
  static constexpr int32_t kNumberFont = 9, kSelectedHue = 33, kNumberHue = 543;
  static constexpr int32_t kMaxQuantity = 999, kMaxRepeat = 100;
  static constexpr int32_t kSellX = 100, kSellY = 0;

  // Buy mode over the vendor's stock containers.
  CShopGump(int32_t x, int32_t y, CMobile* vendor);
  // Sell mode over the server's rows.
  CShopGump(int32_t x, int32_t y, CMobile* vendor, const std::vector<SellRow>& rows);
  ~CShopGump() override;

  CMobile* Vendor();
  bool SellMode() const { return sell; }
  // The goods in shop order (buy: layer 26 then layer 27).
  std::vector<ShopGood> Goods();
  const std::vector<ShopNode>& List() const { return list; }
  // The price of a node's goods (0 when they are gone).
  int32_t PriceOf(const ShopNode& node);
  const ShopGood* GoodOf(const ShopNode& node, const std::vector<ShopGood>& goods) const;

  void Redraw();
  void AddToBuyList(uint8_t layer, uint32_t serial, int32_t change);
  void AddToSellList(uint16_t row, int32_t change);
  void IncreaseAmount();
  void OnItemChanged(uint32_t serial);
  int32_t GetListQuantity(uint32_t serial);
  int32_t GetBillQuantity(uint32_t serial);
  void SetGold(uint32_t value);
  // The server's answer 1: a new purchase may start.
  void Answered();
  void ScrollBy(int32_t rows);
  // The list's arrow areas.
  static void ScrollUp(CGump* owner);
  static void ScrollDown(CGump* owner);
  // The index into Goods() of the row at a window point, or -1.
  int32_t RowAt(int32_t px, int32_t py) const;

  bool HitTest(int32_t px, int32_t py) override;
  void OnLButtonDown(int32_t px, int32_t py) override;
  void OnLButtonUp(int32_t px, int32_t py) override;
  void OnRButtonUp(int32_t px, int32_t py) override;
  void OnMouseOver(int32_t px, int32_t py) override;
  void OnMouseMove(int32_t px, int32_t py) override;
  void CheckClick() override;
  void OnThumbMove(int32_t position, int32_t range, CGump* thumb) override;
  bool AcceptsDrop() override { return true; }
  bool IsPixelHit() override { return true; }
  bool IsClosable() override { return true; }
  bool IsShop() override { return true; }
  CGump* CompanionGump() override;

  bool sell = false;
  int32_t firstVisible = 0;
  // Buy mode: the selected goods by serial and layer; sell mode: by row.
  uint32_t selectedSerial = 0;
  uint8_t selectedLayer = kCountedLayer;
  int32_t selectedRow = 0;
  bool rowSelected = false;
  bool replied = false;
  uint32_t gold = 0;
  std::vector<SellRow> rows;
  CThumbGump* thumb = nullptr;
  // Shop and bill close together, but either may be closed first.
  LiveRef<CBillGump> bill;
  ClickState click;
  bool handled = false;
  std::vector<HTMLBox*> boxes;

 private:
  struct DrawnRow {
    int32_t top, bottom, good;
  };
  void Build(int32_t art);
  void RemoveNode(size_t index);
  void ChangeNode(int32_t found, const ShopNode& fresh, int32_t change, int32_t cap);
  bool IsSelected(const ShopGood& good) const;
  void PlaceBill();
  std::vector<ShopNode> list;
  std::vector<DrawnRow> drawn;
  bool destroying = false;
  friend class CBillGump;
};

// The hit test of the shop and the bill: a drawn pixel of the window's
// picture, or a child hit.
bool ShopWindowHit(CGump* window, int32_t px, int32_t py);
// The vendor's stock container on a layer, or null.
CContainerObj* VendorStock(CMobile* vendor, uint8_t layer);
