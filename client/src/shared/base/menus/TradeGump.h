// The secure trade window. The server opens it on both sides (0x6F start)
// with an offer container for each player; the window shows both offers as
// ordinary container views (items go in and out by drag and drop), both
// names, and an accept box for each side.
//
// The server alone decides: a click on the player's box asks it (0x6F
// action 2) and the box flips back at once, so that it only ever shows what
// the server last confirmed with its update; a right click asks it to
// cancel (0x6F action 1) and the window stays until the server closes it.
#pragma once

#include <cstdint>
#include <string>

#include "app/MemoryManager.h"
#include "gumps/Gump.h"

class CMobile;
class CContainerGump;
class CContainerObj;
class CToggleControlGump;

class CTradeGump : public CGump {
 public:
  static constexpr int32_t kArt = 2150, kOfferArt = 82;
  static constexpr int32_t kBoxOff = 2151, kBoxOffPressed = 2152, kBoxOn = 2153, kBoxOnPressed = 2154;
  static constexpr int32_t kOwnViewX = 46, kOwnViewY = 88, kPartnerViewX = 192, kPartnerViewY = 71;
  static constexpr int32_t kOwnBoxX = 52, kOwnBoxY = 29, kPartnerBoxX = 266, kPartnerBoxY = 160;
  static constexpr int32_t kFont = 1, kHue = 902;
  static constexpr int32_t kOwnNameX = 84, kOwnNameY = 40, kPartnerNameRight = 260, kPartnerNameY = 170;
  static constexpr size_t kNameMax = 30;

  CTradeGump(CMobile* partner, uint32_t ownContainer, uint32_t partnerContainer, const std::string& partnerName);
  ~CTradeGump() override;

  // The server's update: what each side has accepted.
  void SetAccepted(bool own, bool partnerSide);
  // The player's offer container while its view is open, or null.
  CContainerObj* OwnContainer();
  // The trade window that shows the container, or null.
  static CTradeGump* Of(CGump* containerWindow);

  // The player's box, flipped by a click: the server is asked, the box flips
  // back.
  void OnAcceptToggled(CGump* box);
  void OnChildKey(CGump* child) override;
  void OnLButtonDown(int32_t px, int32_t py) override;
  void OnLButtonUp(int32_t px, int32_t py) override;
  void OnRButtonUp(int32_t px, int32_t py) override;
  void OnMouseMove(int32_t px, int32_t py) override;
  bool IsClosable() override { return false; }
  bool IsTrade() override { return true; }

  // The partner and the offer views may go before the window: the partner
  // with the world, a view with its container.
  LiveRef<CMobile> partner;
  bool dragging = false;
  int32_t pressX = 0, pressY = 0;
  std::string partnerName;
  LiveRef<CContainerGump> ownView;
  LiveRef<CContainerGump> partnerView;
  CToggleControlGump* ownBox = nullptr;
  CToggleControlGump* partnerBox = nullptr;

 private:
  CContainerGump* MakeView(uint32_t serial, int32_t vx, int32_t vy);
  bool HasView(CContainerGump* view) const;
  uint32_t OwnContainerSerial();
  void Compose();
};
