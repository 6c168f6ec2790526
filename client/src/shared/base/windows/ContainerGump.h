// The container window: the inside of a container object (a bag, a chest,
// a corpse, the backpack, the bank box, a game board) with the container's
// gump art behind every item drawn at its stored position. The player looks
// at items (single click), uses them (double click), drags them out, drops
// dragged items into the container or onto a pile inside it, and closes the
// window with a right click.
//
// The window composes its look into frame 0 (frame 1 is the minimised face
// of the backpack) whenever the contents change; hits are pixel-exact on
// what it drew. The container object points back to its open window, and
// the window deletes the contents it showed when it closes (the server sends
// them again when it is opened again), except a corpse's. Main thread only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "gumps/Gump.h"
#include "gumps/ClickState.h"
#include "render/Spans.h"

class CContainerObj;
class CDynamicObj;

class CContainerGump : public CGump {
 public:
  // Gump arts with behaviour of their own: the backpack (and its minimised
  // face 80), the animated art 9, and the two game boards whose items are
  // gump art.
  static constexpr int32_t kBackpackArt = 60, kMinimisedBackpackArt = 80;
  // Where a click on the backpack's window minimises it (its art shows a
  // button there).
  static constexpr int32_t kMinimiseLeft = 103, kMinimiseTop = 161, kMinimiseRight = 123, kMinimiseBottom = 180;
  static constexpr int32_t kAnimatedArt = 9, kAnimationArt = 69;
  static constexpr int32_t kBoardArt = 2330, kOtherBoardArt = 2350;
  static constexpr int32_t kBoardArtOffset = 20;
  static constexpr int32_t kBoardPieceBase = 11369;
  static constexpr int32_t kDragDistance = 5;
  static constexpr int32_t kBankLayer = 29;

  CContainerGump(int32_t x, int32_t y, CGump* parent, CContainerObj* container, int32_t frameCount, int32_t width,
                 int32_t height, int32_t art);
  ~CContainerGump() override;
  // Tells the automation interface of the window (event 11), once its
  // opener has filed it: the library may close it inside the event.
  void AnnounceOpened();

  // Re-renders the frame bitmap inside the clip (gump coordinates).
  void DrawItems(const ScreenRect& clip);
  // The same for several places in turn, the contents walked once.
  void DrawItemsIn(std::initializer_list<ScreenRect> clips);
  void DrawAllItems();
  CDynamicObj* GetItemAt(int32_t x, int32_t y) override;
  // The held item released over the window: true when a drop request was
  // sent, false when the drop was refused.
  bool DropItem(int32_t x, int32_t y);
  // An item added to or moved inside the container: pulled into the item
  // area and drawn again.
  void RedrawItem(CDynamicObj* item);
  // The first half of that: the item pulled into the item area; returns
  // the place to draw again (empty for an item not in this container).
  ScreenRect PlaceItem(CDynamicObj* item);
  // An item that left (`serial`), the pixels it showed in `place` drawn
  // again from what lies under them: the art and the items from `under` on
  // (the item that followed it in the contents, null for none), as a whole
  // drawing shows them. False where the window does not keep which item
  // drew each pixel (a game board) or shows no pixel of the item: the
  // place is then drawn again whole.
  bool DrawUnderLeaving(uint32_t serial, CDynamicObj* under, const ScreenRect& place);
  // The serial of the item that drew each pixel of frame 0 last (0: the
  // art).
  const std::vector<uint32_t>& PixelOwners() const { return owners_; }

  void Draw(const ScreenRect& dirty) override;
  bool HitTest(int32_t x, int32_t y) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void OnMouseOver(int32_t x, int32_t y) override;
  void OnMouseLeave() override;
  void OnMouseMove(int32_t x, int32_t y) override;
  void CheckClick() override;
  void RequestHelpAt(int32_t x, int32_t y) override;
  // The window's name, but over an item none: the item's properties speak
  // for it there, and a second box beside them would cover them.
  std::u16string& GetTooltip(std::u16string& text, int32_t x, int32_t y) override;
  void Update() override;
  bool StepsOnItsOwn() override { return gumpArtId == kAnimatedArt; }
  bool AcceptsDrop() override { return true; }
  bool IsPixelHit() override { return true; }
  bool IsClosable() override { return true; }
  bool IsContainer() override { return true; }

  CContainerObj* Container();

  int32_t closing = 0;
  int32_t artOffsetY = 0;
  // The item under the pointer; it may leave the world while hovered.
  LiveRef<CDynamicObj> hovered;
  CDynamicObj* PressedItem();
  int32_t dragging = 0;
  int32_t leftHeld = 0;
  ClickCount click;
  int32_t animationCounter = 0;
  int32_t animationFrame = 0;
  int32_t pressX = 0, pressY = 0;

 private:
  bool IsBoard() const { return gumpArtId == kBoardArt || gumpArtId == kOtherBoardArt; }
  // The span an item is drawn with, its hue set.
  SpanRoutine ItemSpan(CDynamicObj* item);
  // The items, last of the contents first, into an image of the window's
  // size.
  void DrawItemsInto(Image16& image, const std::vector<CDynamicObj*>& items, const ScreenRect& clip);
  // One place of DrawItemsIn: cleared, its art, and (`withItems`) the items.
  void DrawItemsAt(Image16& frame, const std::vector<CDynamicObj*>& items, const ScreenRect& clip, bool withItems);
  void BeginDrag();
  void SingleClick();
  void RedrawRect(const ScreenRect& r);
  // Where an item is drawn (and hit): its picture's rectangle.
  ScreenRect ItemRect(CDynamicObj* item);
  // Whether the item's picture reaches into the place.
  bool Reaches(CDynamicObj* item, const ScreenRect& place);
  // Kept by every drawing of the items; a game board's is not read.
  std::vector<uint32_t> owners_;
};

// The open window of the player's bank box (a container on layer 29 of the
// player), or null.
extern CContainerGump* gBankBoxGump;
// After a step: every top-level container window whose container the
// player can no longer reach closes (a window whose container is gone too).
void DeleteUnreachableContainerWindows();
// The period of the art-9 animation, in updates.
extern int32_t gContainerAnimationPeriod;

// The gump art of a container item graphic (9 for graphics not listed) and
// the item area (left, top, right, bottom) of a container gump art (0, 0,
// 200, 200 for arts not listed).
int32_t ContainerGumpForGraphic(uint16_t graphic);
ScreenRect ContainerGumpItemRect(int32_t gumpId);

// Sounds of the windows (id, no pan, full volume), through the audio
// services: the sound manager plays them once the start-up installed it;
// before that the services' record keeps them, and the ids played so far
// are read (and cleared) from that record.
void PlayGumpSound(int32_t id);
std::vector<int32_t> PlayedGumpSounds();
void ClearPlayedGumpSounds();
