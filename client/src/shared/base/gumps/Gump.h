// The window framework's base class. Every window of the client (status bars,
// containers, message boxes, buttons, text fields, tooltips) is a `CGump`: a
// node of a window tree whose top-level nodes live in the gump manager's
// z-ordered list (gumps/GumpManager.h). A gump owns its children; they sit
// relative to it, are drawn after it (last child first) and are hit-tested
// before it (first child first).
//
// The simplest windows compose their look into frame bitmaps (16-bit
// pictures, colour 0 transparent) whenever their state changes, and the base
// `Draw` copies the current frame over the world each frame. Others are
// drawn from gump art, which is also what they are hit-tested against.
//
// A window is made with `new`, linked with `CGumpManager::AddGump` and ended
// with `delete`; the destructor unlinks it and clears every reference the
// manager and the mouse keep to it. A window kept by another past the call
// that got it is held as a `LiveRef` (app/MemoryManager.h), which lets go of
// it as its teardown begins; `IsLiveGump` answers only for a pointer just
// received. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/MemoryManager.h"
#include "render/DirtyRect.h"
#include "render/GumpArt.h"
#include "render/Spans.h"

class CObj;
class CDynamicObj;
class CGump;

// One entry of a gump's frame array: a word (0 in the base) and the frame
// bitmap, or none.
struct GumpFrame {
  uint32_t word = 0;
  std::unique_ptr<Image16> bitmap;
};

// True while the pointer names a constructed gump whose teardown has not
// begun. Never reads through the pointer; by address only, so for a pointer
// just received, never for a stored one.
bool IsLiveGump(const CGump* gump);
// For a pointer just received from outside (never a link of the window
// lists, whose owner keeps them exact): a live gump whose check word is
// intact; otherwise reports
// "<where>: either pointer '<name>' is not valid, or the data it points to is
// not valid. <then>" and answers false.
bool ValidateGump(const CGump* gump, const char* where, const char* name, const char* then);

// Copies `rows` rows of `rowLength` pixels with the transparent span,
// stepping the destination and the source by their steps after each row.
void BlitPixelRun(int32_t rows, int32_t rowLength, uint16_t* destination, const uint16_t* source,
                  int32_t destinationStep, int32_t sourceStep);

class CGump {
 public:
  static constexpr uint32_t kCheckWord = 0xFEEDBEEF;
  // Tooltip number: take the gump art id; or no tooltip.
  static constexpr int32_t kTooltipFromArt = -123;
  static constexpr int32_t kNoTooltip = -1;

  CGump();
  // The plain art gump: the parent is not stored (the caller links the gump
  // with AddGump); the art id is 0 for a gump that shows the player.
  CGump(int32_t x, int32_t y, CGump* parent, CObj* object, int32_t frameCount, int32_t width, int32_t height);
  virtual ~CGump();
  // A window stops counting as live as its teardown begins: a `delete` takes
  // it out of the registry and out of every list it stands in
  // (`LeaveLists`) before the most derived destructor runs.
  void operator delete(CGump* gump, std::destroying_delete_t);
  // The allocation that delete above pairs with, and the release of a
  // window whose construction threw (named, so that an optimised build's
  // check of new against delete sees the pair).
  static void* operator new(std::size_t size);
  static void operator delete(void* block);
  // Leaves the window list (the walks in progress moved past the window)
  // and, in a class that enters lists, chains or tables of its own, those
  // too: so no walk made during the teardown meets the window. An override
  // calls its base's first, so that its own walks find the window gone.
  // Called once, as the teardown begins; the window is no longer live.
  virtual void LeaveLists();
  CGump(const CGump&) = delete;
  CGump& operator=(const CGump&) = delete;

  // The virtual interface, in its fixed order.
  virtual CGump* GetGumpAt(int32_t x, int32_t y, CGump* excluded);
  virtual const uint16_t* GetCurrentFrame();
  virtual void PreDraw(const ScreenRect& dirty);
  virtual void Draw(const ScreenRect& dirty);
  virtual bool HitTest(int32_t x, int32_t y);
  virtual void OnLButtonDown(int32_t, int32_t) {}
  virtual void OnLButtonUp(int32_t, int32_t) {}
  virtual void OnRButtonDown(int32_t, int32_t) {}
  virtual void OnRButtonUp(int32_t, int32_t) {}
  // (-1, -1) clears the hover state.
  virtual void OnMouseOver(int32_t x, int32_t y);
  virtual void OnMouseLeave();
  // Sent to the captured gump while a button is held.
  virtual void OnMouseMove(int32_t, int32_t) {}
  // Every update while a click is pending.
  virtual void CheckClick() {}
  virtual void OnThumbMove(int32_t, int32_t, CGump*) {}
  virtual void OnThumbRelease(int32_t, int32_t, CGump*) {}
  virtual void SetSize(int32_t, int32_t, int32_t) {}
  virtual void RequestHelpAt(int32_t, int32_t) {}
  virtual void OnKey(uint32_t) {}
  virtual void SpareHookA(int32_t) {}
  // A child control's value changed (toggles, text fields after each edit,
  // edit lists, list-box picks).
  virtual void OnChildKey(CGump*) {}
  virtual void OnChildTab() {}
  virtual void OnChildEnter() {}
  virtual void OnChildEscape() {}
  virtual void OnChildPressed(CGump*) {}
  virtual void OnChildClicked(CGump*) {}
  // Once per gump update. A step that may have changed what the window
  // shows needs nothing more; one that surely did not calls KeptLook(), so
  // that a frame at rest is not composed again (the default step does).
  virtual void Update() { KeptLook(); }
  // Whether the next step changes anything while nothing else happens (a
  // count of frames, an animation, a look that changed since the last step):
  // while a window says so, no frame between world steps is left out.
  virtual bool StepsOnItsOwn() { return false; }
  // Whether the pointer resting on the window changes anything at each
  // mouse step (its hover handler, its click check): only a window known to
  // keep the plain ones says no.
  virtual bool StepsUnderPointer() { return true; }
  static void KeptLook();
  // Whether the window and every window it is inside are visible.
  bool ShownWithParents() const;
  // Runs the window's step, noting it unless it kept its look.
  static void StepUpdate(CGump* gump);
  virtual void SpareHookB() {}
  virtual void OnChildTargetRequest(CGump*) {}
  virtual std::u16string& GetTooltip(std::u16string& text, int32_t x, int32_t y);
  virtual void OnCommand(int32_t) {}
  virtual bool AcceptsDrop() { return false; }
  // The gump's position is relative to the game area.
  virtual bool IsInGameArea() { return false; }
  // The run of 26 category, page and placement commands that only the house
  // components window answers, by their number 0 to 25.
  virtual void HouseComponentHook(int32_t) {}
  virtual void OnItemPropCollapse() {}
  // A typed or pasted character, apart from the keys: text fields take every
  // unit as text, even one whose value a navigation key's code shares. The
  // windows that read characters among their keys get it through OnKey.
  virtual void OnText(char16_t unit) { OnKey(unit); }

  // The type predicates, in their fixed order.
  virtual bool IsGenericGump() { return false; }
  virtual bool IsMapGump() { return false; }
  virtual bool IsGameAreaEdge() { return false; }
  virtual bool IsInputGump() { return false; }
  virtual bool IsPaperdoll() { return false; }
  virtual bool IsPartyGump() { return false; }
  virtual bool IsContextHelp() { return false; }
  virtual bool IsPixelHit() { return true; }
  virtual bool IsClosable() { return true; }
  virtual bool IsBark() { return false; }
  virtual bool IsDamageNumbers() { return false; }
  virtual bool IsSpareA() { return false; }
  virtual bool IsDragGump() { return false; }
  virtual bool IsChatGump() { return false; }
  virtual bool IsGMChatGump() { return false; }
  virtual bool IsGMChatPart() { return false; }
  virtual bool IsHTMLGump() { return false; }
  virtual bool IsSpareB() { return false; }
  virtual bool IsMessageList() { return false; }
  virtual bool IsSpareC() { return false; }
  virtual bool IsHTMLFamily() { return false; }
  // The shared chat parts and the windows built on them (comm/ChatParts.h).
  virtual bool IsChatPart() { return false; }
  virtual bool IsContainer() { return false; }
  virtual bool IsTextGump() { return false; }
  virtual bool IsThumb() { return false; }
  virtual bool IsStack() { return false; }
  virtual bool IsShop() { return false; }
  virtual bool IsBill() { return false; }
  virtual bool IsButton() { return false; }
  virtual bool IsStatus() { return false; }
  virtual bool IsTargetBar() { return false; }
  virtual bool IsSkillGump() { return false; }
  virtual bool IsCourse() { return false; }
  virtual bool IsCharCreation() { return false; }
  virtual bool IsSpareD() { return false; }
  virtual bool IsSpareE() { return false; }
  virtual bool IsOptions() { return false; }
  virtual bool IsToggleControl() { return false; }
  virtual bool IsInputControl() { return false; }
  virtual bool IsUnicodeInputControl() { return false; }
  virtual bool IsBook() { return false; }
  virtual bool IsSpellbook() { return false; }
  virtual bool IsAbilityBook() { return false; }
  virtual bool IsSpareF() { return false; }
  virtual bool IsMacroCmd() { return false; }
  virtual bool IsBBoard() { return false; }
  virtual bool IsBBLine() { return false; }
  virtual bool IsBBMsg() { return false; }
  virtual bool IsFighting() { return false; }
  virtual bool IsSpareG() { return false; }
  virtual bool IsMissile() { return false; }
  virtual bool IsSpareH() { return false; }
  virtual bool IsSign() { return false; }
  virtual bool IsHuePicker() { return false; }
  virtual bool IsEditList() { return false; }
  virtual bool IsUnicodeEditList() { return false; }
  virtual bool IsSpellIcon() { return false; }
  virtual bool IsSkillIcon() { return false; }
  virtual bool IsAbilityIcon() { return false; }
  virtual bool IsWaitingGump() { return false; }
  virtual bool IsRadar() { return false; }
  virtual bool IsTrade() { return false; }
  virtual bool IsTooltip() { return false; }
  virtual bool IsProfile() { return false; }
  virtual bool IsEscalate() { return false; }
  virtual bool IsPointer() { return false; }
  virtual bool IsSkillStateButton() { return false; }
  virtual bool IsItemPropTooltip() { return false; }
  virtual bool IsHouseComponents() { return false; }
  virtual bool IsNewItemProp() { return false; }
  virtual bool IsListBox() { return false; }
  virtual bool IsAcctLoginGump() { return false; }
  // The journal window and the trade window as their own families ask for
  // them (the journal keeps its open windows current; a trade's container
  // windows find their trade).
  bool IsJournalWindow() { return IsTextGump(); }
  bool IsTradeGump() { return IsTrade(); }

  // What the families built on the base answer beyond the table: a button's
  // form (0 normal, 1 minimised) it is drawn in; the window an overhead
  // text hangs over; the shop's price list; a bark's end of life; a bark
  // re-placing itself after the view scrolled; the commit of an edited
  // field when it loses the keyboard focus.
  virtual int32_t DrawnWhenMinimised() { return 0; }
  virtual CGump* OwnerGump() { return nullptr; }
  virtual CGump* CompanionGump() { return nullptr; }
  virtual bool BarkExpired(uint32_t) { return false; }
  virtual void Reposition() {}
  virtual void OnFocusLost() {}
  virtual CDynamicObj* GetItemAt(int32_t, int32_t) { return nullptr; }

  // Adds the game-area offset once when any gump of the chain is in the
  // game area; answers whether it did.
  bool GumpToScreenCoords(int32_t* x, int32_t* y);
  // The window on the desktop this one is part of (itself when it has no
  // parent).
  CGump* TopLevel();
  void ScreenToGumpCoords(int32_t* x, int32_t* y);
  void Move(int32_t dx, int32_t dy, bool topLevelCall, const ScreenRect* ignored, bool clamp);
  void MoveTo(int32_t x, int32_t y, bool topLevelCall, const ScreenRect* ignored, bool clamp);
  void BringToFront(bool keepFocus);
  // The command id becomes the value, then the gump's OnCommand with it.
  void SendCommand(int32_t value);
  void ClampToScreen();
  void PlaceBesideGameArea();
  // Beside a point (below and left of it, or across it where the screen's
  // edge would push the window back over it), kept on the screen; beside
  // the pointer's hot spot.
  void PlaceNear(int32_t px, int32_t py);
  void PlaceNearMouse();
  // The minimised face (frame 1) and back: with AutoArrangeMinimized the
  // minimised windows take cells of a grid from the top-left corner, column
  // by column (Minimize.cpp). The status bar's variant clears its third
  // frame first.
  void Minimize();
  void MinimizeAndClear();
  void Maximize();
  int32_t GetX() const { return x; }
  int32_t GetY() const { return y; }

  // The screen rectangle the gump covers.
  ScreenRect ScreenRectangle();
  // The pre-draw's save of the world under a screen rectangle (clipped to
  // the screen and the dirty rectangle); the gump counts as pre-drawn.
  void SaveWorldUnder(ScreenRect rect, const ScreenRect& dirty);
  // What the automation library reads of the gump's size and place: width
  // x 65536 + height; x, y (relative to the parent), width, height.
  uint32_t GetSizeWord() const;
  void GetRect(int32_t rect[4]) const;
  // Whether the current frame's picture matches the BMP file (false when
  // there is no picture): render/BitmapCompare.h.
  bool CompareWithBitmapFile(const char* path);
  // Allocates n empty frame entries (the old ones are freed).
  void AllocateFrames(int32_t count);
  // The bitmap of a frame entry, made (cleared) at width x height.
  Image16& MakeFrameBitmap(int32_t index, int32_t w, int32_t h);
  Image16* FrameBitmap(int32_t index);
  // Copies the bitmap of a frame over the back buffer at the gump's screen
  // position, clipped to the dirty rectangle, rows stepped by `pitch`.
  void BlitFrame(const Image16& bitmap, int32_t pitch, const ScreenRect& dirty, SpanRoutine span);
  // What of the gump's first `w` columns the dirty rectangle and the screen
  // leave, with the gump's screen corner and the back buffer (null when
  // nothing is left or there is no buffer).
  struct BackCut {
    ScreenRect cut;
    int32_t sx = 0, sy = 0;
    uint16_t* back = nullptr;
    int64_t size = 0;   // the buffer's pixels
  };
  BackCut CutToBack(const ScreenRect& dirty, int32_t w);
  // The controls that compose themselves into frame 0: its bitmap copied
  // over the screen while visible, and a hit anywhere in its rectangle.
  void DrawOwnBitmap(const ScreenRect& dirty);
  // The children from the back to the front.
  void DrawChildGumps(const ScreenRect& dirty);
  bool InsideOwnRectangle(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }

  uint32_t checkWord = kCheckWord;
  const char* className = "normal gump";
  int32_t commandId = 0;
  int32_t userWord = 0;
  int32_t currentFrame = 0;
  int32_t frameCount = 0;
  int32_t rowLength = 0;
  int32_t width = 0, height = 0;
  int32_t altWidth = 0, altHeight = 0;
  int32_t x = 0, y = 0;
  // The world object the window shows; it may go while the window stays.
  LiveRef<CObj> object;
  uint32_t objectSerial = 0;
  std::vector<GumpFrame> frames;
  CGump* next = nullptr;
  CGump* prev = nullptr;
  CGump* firstChild = nullptr;
  CGump* parent = nullptr;
  CGump* lastChild = nullptr;
  int32_t gumpArtId = -1;
  uint8_t group = 0;
  int32_t reserved1 = 0;
  int32_t preDrawn = 0;
  int32_t altSize = 0;
  int32_t reserved2 = 0;
  int32_t visible = 1;
  int32_t grabX = 0, grabY = 0;
  int32_t reserved3[2] = {};
  int32_t normalX = 0, normalY = 0;
  int32_t minimisedX = 0, minimisedY = 0;
  int32_t gridCellX = 0, gridCellY = 0;
  int32_t tooltipNumber = kTooltipFromArt;
  int32_t reserved4 = 0;
  uint8_t disabled = 0;

 private:
  void Register();
};

// Width rounded up to a multiple of 8: the row step of the base draw.
inline int32_t RowLengthFor(int32_t width) { return (width + 7) & ~7; }

// Gives back the cell of the arrangement grid of minimised windows that the
// window holds, if any.
void ReleaseMinimisedCell(CGump* gump);
// The grid of minimised windows: the first free cell, taken for the window
// (false, outputs unchanged, when every cell is taken); the window's cell at
// (x, y) given back (a cell another window holds is left alone).
bool AllocMinimizedSlot(int32_t* x, int32_t* y, const CGump* owner);
void FreeMinimizedSlot(int32_t x, int32_t y, const CGump* owner);
// Cells in use, and empty (tests, logout).
int32_t MinimizedSlotCount();
void ClearMinimizedSlots();
