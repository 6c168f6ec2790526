// The bill beside every vendor window (menus/ShopGump.h): the shopping
// list with a quantity, a description and up and down arrows per row, the
// total and, when buying, the player's gold. The clear area empties the
// list; the accept area starts the signature, the player's name written
// across the signature line 6 pixels a frame; in the frame the signature
// is complete the purchase or sale goes to the server.
#pragma once

#include <cstdint>
#include <vector>

#include "app/MemoryManager.h"
#include "gumps/Gump.h"
#include "gumps/ClickState.h"

class CShopGump;
class CThumbGump;
class CButtonGump;
class HTMLBox;

class CBillGump : public CGump {
 public:
  static constexpr int32_t kBuyArt = 2161, kSellArt = 2163;
  static constexpr int32_t kUpArt = 55, kDownArt = 56, kThumbArt = 2088;
  static constexpr ScreenRect kList{17, 66, 243, 156};
  static constexpr int32_t kRowHeight = 35, kTextLeft = 35, kTextWidth = 130, kTextBoxes = 10;
  static constexpr int32_t kQuantityRight = 44, kFont = 9, kQuantityHue = 543, kTotalHue = 902;
  static constexpr uint16_t kTextColour = 0x34E4;
  static constexpr int32_t kArrowHeight = 17;
  static constexpr int32_t kSignFont = 5, kSignX = 72, kSignY = 194, kSignMax = 124, kSignStep = 6;
  static constexpr const char* kNoName = "NoName";

  CBillGump(int32_t x, int32_t y, CShopGump* shop, bool sell);
  ~CBillGump() override;

  void Redraw();
  void UpdateTotal();
  void LayoutRowButtons();
  uint32_t ItemAtPoint(int32_t px, int32_t py);
  void SendReply();
  // A row arrow held: its item's quantity up or down by 1, 2, 5 or 10 as the
  // arrow's repeat count grows; nothing while signing.
  void IncreaseItem();
  void DecreaseItem();
  // Starts the signature unless it is already being written.
  void Sign();
  // The button callbacks: the bill's methods for the bill owning the button.
  static void ScrollUp(CGump* owner);
  static void ScrollDown(CGump* owner);
  static void Increase(CGump* owner);
  static void Decrease(CGump* owner);
  static void Accept(CGump* owner);
  static void Clear(CGump* owner);
  // The full width of the signature of a name (NoName for an empty one).
  static int32_t SignatureWidth(const char* name);

  void Draw(const ScreenRect& dirty) override;
  bool HitTest(int32_t px, int32_t py) override;
  void OnLButtonDown(int32_t px, int32_t py) override;
  void OnLButtonUp(int32_t px, int32_t py) override;
  void OnRButtonUp(int32_t px, int32_t py) override;
  void OnMouseOver(int32_t px, int32_t py) override;
  void OnMouseMove(int32_t px, int32_t py) override;
  void CheckClick() override;
  void OnThumbMove(int32_t position, int32_t range, CGump* thumb) override;
  void Update() override;
  bool StepsOnItsOwn() override { return signing; }
  bool AcceptsDrop() override { return true; }
  bool IsPixelHit() override { return true; }
  bool IsClosable() override { return true; }
  bool IsBill() override { return true; }

  bool sell = false;
  bool signing = false;
  LiveRef<CShopGump> shop;
  int32_t firstVisible = 0;
  int32_t total = 0;
  int32_t revealed = 0;
  CThumbGump* thumb = nullptr;
  ClickState click;
  bool handled = false;
  std::vector<HTMLBox*> boxes;
  std::vector<CButtonGump*> arrows;

 private:
  void ChangeItem(int32_t sign);
  void DrawSignature();
  void PlaceShop();
  bool destroying = false;
  friend class CShopGump;
};
