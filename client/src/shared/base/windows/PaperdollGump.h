// The paperdoll: a mobile's figure with everything it wears, drawn layer by
// layer from gump art in one of three orders (PaperdollLayers.h), its title
// below. The player's own paperdoll carries the character's command buttons
// and two scrolls, the profile and the party manifest. Items are looked at,
// used and dragged off the figure; a held item over the figure is previewed
// in the layer it would take.
//
// The window composes frame 0 (the figure) whenever it is marked with
// Invalidate and draws it on the next frame; frame 1 is the minimised face.
// The mobile points back to its open paperdoll through the window list
// (CGumpManager::FindGumpForObject). Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "app/ServiceSlot.h"
#include "gumps/Gump.h"
#include "gumps/ClickState.h"

class CMobile;
class CButtonGump;

// What the paperdoll's buttons ask of windows that belong elsewhere. The
// defaults do what can be done from here (a request to the server) or
// nothing; the start-up installs the owners.
class PaperdollServices {
 public:
  virtual ~PaperdollServices() = default;
  virtual void ShowStatus(CMobile* mobile) { (void)mobile; }
  virtual void OpenJournal() {}
  virtual void OpenOptions() {}
  virtual void ConfirmQuit() {}
  virtual void OpenChat() {}
  virtual void RequestHelp() {}
  virtual void ToggleWarMode();
  // Sends the skills request (0x34 type 5) and marks the skills window to
  // open when the list arrives.
  virtual void RequestSkills();
  virtual void RequestProfile(uint32_t serial);
  virtual void OpenPartyManifest() {}
  // The 0xB1 answer of the figure's medallion.
  virtual void SendVirtueRequest(uint32_t mobileSerial);
  // The world-view request of a context menu under the shift rule.
  virtual void RequestContextMenu(uint32_t serial) { (void)serial; }
};
using PaperdollServicesSlot = ServiceSlot<PaperdollServices>;

class CPaperdollGump : public CGump {
 public:
  static constexpr int32_t kOwnBackground = 2000, kOtherBackground = 2001, kMinimisedArt = 2030;
  static constexpr int32_t kScrollArt = 2002, kMedallionArt = 113, kExpansionArt = 11060;
  static constexpr int32_t kFigureX = 8, kFigureY = 19, kBackpackX = 3;
  static constexpr int32_t kProfileScrollX = 23, kPartyScrollX = 37, kScrollY = 196;
  static constexpr int32_t kTitleMax = 59;
  static constexpr int32_t kDragDistance = 4;
  static constexpr uint16_t kTextHue = 995;

  CPaperdollGump(int32_t x, int32_t y, CGump* parent, CMobile* mobile, int32_t, int32_t, int32_t,
                 const char* title, bool war);
  ~CPaperdollGump() override;

  void Redraw();
  void Invalidate() { needsRedraw = 1; }
  void SetFlags(uint8_t flags) { flagByte = flags; }
  // The layer under (x, y), walking order A from the top; -1 for none.
  int32_t GetLayerAt(int32_t x, int32_t y, bool includeBackpack);
  CMobile* Mobile();

  void Draw(const ScreenRect& dirty) override;
  bool HitTest(int32_t x, int32_t y) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void OnMouseOver(int32_t x, int32_t y) override;
  void OnMouseLeave() override;
  void OnMouseMove(int32_t x, int32_t y) override;
  void CheckClick() override;
  bool AcceptsDrop() override { return true; }
  bool IsPaperdoll() override { return true; }
  bool IsPixelHit() override { return true; }
  bool IsClosable() override { return true; }
  // The window's name, but the pictures drawn on it name what they open,
  // and over a worn item the item's properties speak for it.
  std::u16string& GetTooltip(std::u16string& text, int32_t x, int32_t y) override;

  // The single and double click at a point of the window (the mouse
  // handling decides which; the road tests and the drag code call them).
  void SingleClickAt(int32_t x, int32_t y);
  void DoubleClickAt(int32_t x, int32_t y);

  LiveRef<CButtonGump> warButton;
  int32_t pressedLayer = -1;
  const void* dragSource = nullptr;
  int32_t own = 0;
  char title[kTitleMax + 1] = {};
  int32_t dragging = 0, leftHeld = 0;
  ClickCount click;
  int32_t needsRedraw = 1;
  uint8_t flagByte = 0;

 private:
  void BeginDrag();
  bool InScroll(int32_t x, int32_t y, int32_t left) const;
  bool InMedallion(int32_t x, int32_t y) const;
  // The picture that opens the weapon abilities, shown on the own
  // paperdoll with the expansion features.
  bool InAbilities(int32_t x, int32_t y) const;
};

// The button commands of the paperdoll: the war button of the player's own
// (another's does nothing), the status button, the chat button.
void PaperdollWarModeButton(CGump* owner);
void PaperdollStatusButton(CGump* owner);
void OpenChatButton(CGump* owner);

// The open paperdoll of a mobile, or null.
CPaperdollGump* FindPaperdoll(CMobile* mobile);
// Sends the double click on the player with the paperdoll bit (0x80000000).
void OpenOwnPaperdoll();
// The paperdoll packet (0x88) as its handler hands it on: opens or raises.
CPaperdollGump* OpenPaperdollFor(CMobile* mobile, const char* title, uint8_t flags);
