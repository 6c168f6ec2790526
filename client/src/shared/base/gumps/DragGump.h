// The picture of a held item under the pointer. The pick-up code makes it
// after sending the lift request; from then on it owns the mouse: it follows
// the pointer, forwards right-button walking to the world view, and on
// release decides where the item goes and sends the drop request (0x08) or
// the wear request (0x13). A drop that is not possible plays the refusal
// sound and keeps the item in hand.
//
// The held item is the object manager's held-object record; the object
// itself was released at the lift and comes back from the server where it
// lands. Main thread only.
#pragma once

#include <cstdint>

#include "gumps/Gump.h"

struct HeldObject;
class CPaperdollGump;

class CDragGump : public CGump {
 public:
  static constexpr int32_t kRefusalSound = 81;
  static constexpr int32_t kGroundReach = 3;
  static constexpr int32_t kDropPointInset = 22;
  static constexpr int32_t kDoubledOffset = 5;

  explicit CDragGump(const HeldObject& held);
  ~CDragGump() override;

  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonDown(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void CheckClick() override;
  void OnMouseOver(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  bool IsDragGump() override { return true; }
  bool IsClosable() override { return false; }

  // The art the held item shows: gump art (true) or static art, and whether
  // the picture is drawn twice (a pile).
  static int32_t PictureFor(const HeldObject& held, bool* gumpArt, bool* doubled);

  // The layer the held item is worn on: its tile-data layer, or for the
  // newer pieces the older layer while the newer bodies are off.
  static int32_t HeldLayer();

  // The paperdoll lit for the drop; it may close while the item is held.
  LiveRef<CGump> highlightedPaperdoll;
  int32_t rightHeld = 0;

 private:
  static constexpr int32_t kNewerShirtFirst = 921, kNewerShirtLast = 925, kNewerCloak = 926, kNewerSkirt = 529;
  static constexpr int32_t kShirtLayer = 5, kCloakLayer = 23, kSkirtLayer = 24;
  void SetPaperdollHighlight(CGump* doll, int32_t layer);
  void HighlightPaperdollAt(int32_t screenX, int32_t screenY);
  bool DropOnPaperdoll(CPaperdollGump* doll, int32_t x, int32_t y);
  // The drop on the world view at p (world-view coordinates); false when it
  // was refused.
  bool DropOnWorld(int32_t x, int32_t y);
  bool DropOnGround(int32_t x, int32_t y);
  void SendDrop(uint16_t x, uint16_t y, uint8_t z, uint32_t container);
  void Refuse();
};

// Makes and closes the drag window of the object manager's pick-up.
CGump* CreateDragGump(const HeldObject& held);
void CloseDragGump(CGump* gump);
