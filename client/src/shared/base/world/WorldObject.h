// World objects: everything the client shows in the world that is not land.
//
//   CDrawItem
//     CObj                  map statics (pooled)
//       CDynamicObj         objects with a server serial (pooled)
//         CContainerObj     objects that hold others
//           CCorpse
//           CSpellbookObj
//           CMobile         (Mobile.h)
//             CPlayerMobile
//         CMapObj           map items with course pins
//
// Where an object is, which program-wide lists it is on (WorldLists) and
// what it is inside of are kept by PlaceAt, MoveTo, RemoveFromWorld and the
// container operations; nothing else links or unlinks them. Whatever
// changes an object's look (position, graphic, hue, direction, idle state)
// goes through a setter that takes the draw item out, changes it and puts it
// back, because a draw item's rectangle and cell are fixed at insertion.
#pragma once

#include <cstdint>
#include <new>
#include <vector>
#include <string>

#include "app/KOCfg.h"
#include "app/MemoryManager.h"
#include "data/DataChanges.h"
#include "render/DrawItem.h"
#include "render/SkipDraw.h"

class CGump;
class CBarkGump;
class MultiComponentList;
class CBigMobComponent;
class CDynamicObj;
class CMobile;
class CContainerObj;

// Hue 0 keeps only the partial-hue bit; numbers past the table become 1.
uint16_t NormalizeHue(uint16_t hue);

// Graphic predicates on graphic + increment.
bool IsFilteredGraphicId(int32_t graphic);

class CObj : public CDrawItem {
 public:
  CObj();
  ~CObj() override;

  void Release() override;
  void DrawClip(const ScreenRect* clip) override;
  void ComputeRect() override;
  void AddToDrawList() override;
  bool IsObj() override { return true; }
  bool IsDropOnScroll() override { return false; }
  bool IsHidden() override;
  uint32_t GetTileFlags() override;
  int32_t GetTopZ() override;
  void RemoveFromWorld() override;
  bool IsWithinRange(int32_t range, int32_t tileX, int32_t tileY) override;

  // The object operations, in their fixed order after the draw item's.
  virtual void PlaceAt(int16_t tileX, int16_t tileY, int16_t tileZ);   // 25
  virtual void MoveTo(int16_t tileX, int16_t tileY, int16_t tileZ);    // 26
  virtual bool IsCorpse() { return false; }                            // 27
  virtual bool IsEquipped() { return false; }                          // 28
  virtual bool IsMovable() { return false; }                           // 29
  virtual bool IsSpellbook() { return false; }                         // 30
  virtual bool IsMapItem() { return false; }                           // 31
  virtual bool IsSpellScrollBook() { return false; }                   // 32
  virtual bool IsMultiComponent();                                     // 33
  virtual bool IsMultiPreview() { return false; }                      // 34
  virtual void SetMultiComponent();                                    // 35
  virtual int32_t GetHeight();                                         // 36
  virtual int32_t GetLightId();                                        // 37
  // The art-file number to draw, or -1 for none.
  virtual int32_t GetArt();                                            // 38
  virtual bool IsPile();                                               // 39
  virtual bool IsCoin();                                               // 40

  const char* GetName();
  std::u16string GetDisplayName();
  // A new overhead text joins at most two older removable ones; the
  // replacing kinds stand alone among the removable ones.
  void AddBark(const std::u16string& text, int32_t font, uint16_t hue);
  void ReplaceBark(const std::u16string& text, int32_t font, uint16_t hue);
  // A Unicode overhead text in a language (ObjectManager.cpp).
  void AddUnicodeBark(const std::u16string& text, int16_t font, int16_t hue, const std::string& language);
  void ReplaceUnicodeBarks(const std::u16string& text, int16_t font, int16_t hue, const std::string& language);
  bool IsAt(int32_t tileX, int32_t tileY) const { return x == tileX && y == tileY; }
  // Older removable texts go until at most two remain; every removable one.
  void TrimBarks();
  void RemoveLooseBarks();
  bool HasSubstituteArt();
  bool IsFilteredGraphic();

  // Changes of look: out of the draw list, change, back in.
  void SetGraphic(uint16_t newGraphic, int8_t increment);
  void SetHue(uint16_t newHue, uint16_t newEffectiveHue);
  void SetDirection(uint8_t newDirection);
  // A new position for an object in the world (MoveTo) or inside a
  // container (stored only).
  void SetPosition(int16_t tileX, int16_t tileY, int16_t tileZ);

  // Puts the object back to the state of a fresh pool element.
  void ResetObjDefaults();
  // Lists that follow the tile flags: animated, flagged, light.
  void JoinFlagLists();
  void LeaveFlagLists();
  bool IsLightSource();
  // The remapped graphic and, for statics, the effective hue from the art
  // substitution table.
  void ApplyArtSubstitution(bool setEffectiveHue);
  void DeleteAllBarks();

  // The draw with the tile flags the caller passes instead of the graphic's
  // own (placement previews change them, see-through objects add 0x8).
  void DrawWithTileFlags(const ScreenRect* clip, uint32_t tileFlags);
  // What a draw with these tile flags does now: nothing, the land tile in
  // place of absent art, the art through the circle of transparency, or
  // the art with a span (hue entry `spanHue`), at (x, y) of the game window.
  struct ArtDraw {
    enum Kind : uint8_t { kNothing, kLand, kGreyLand, kThroughCircle, kArt };
    Kind kind = kNothing;
    SpanRoutine span = nullptr;
    int32_t spanHue = 0;
    SkipImage image;
    int32_t x = 0, y = 0;
    bool pile = false;
    // The draw copies the art's runs as they are, every pixel of every run
    // replacing what was under it: the redraw skips what such art covers.
    bool OpaqueCopy() const;
  };
  // What a plan reads of the frame rather than of the object: the same for
  // every object of a frame, so a redraw of many objects asks once.
  struct ArtDrawFrame {
    bool design = false;          // a house design is shown
    bool playerGhost = false;
    bool rangeColour = false;     // the update-range colouring is on
    CDrawItem* highlighted = nullptr;
    static ArtDrawFrame Now();
  };
  // Decided from the object's state and the frame's (the view, the
  // services); good until either changes.
  ArtDraw PlanArtDraw(uint32_t tileFlags);
  ArtDraw PlanArtDraw(uint32_t tileFlags, const ArtDrawFrame& frame);
  void DrawPlanned(const ArtDraw& plan, const ScreenRect& clip);
  // A hidden object of the see-through kind drawn anyway, at quarter strength.
  void DrawSeeThrough(const ScreenRect* clip);
  // The art drawn for the object (-1: none): coins by amount, censored
  // graphics replaced.
  int32_t DrawnArt();

  // What the draw needs of the data files, looked up when the object is
  // linked and kept: a redraw only compares what the look came from (the
  // graphic, its increment and substitute, the amount, the censor switch
  // and the data caches' change count) and looks it up again when any of
  // them moved.
  struct LookKey {
    uint16_t graphic = 0, remappedGraphic = 0, amount = 0;
    int8_t graphicIncrement = 0;
    bool censored = false;
    bool operator==(const LookKey&) const = default;
  };
  struct ResolvedLook {
    SkipImage image;          // of DrawnArt(); empty for none
    uint32_t tileFlags = 0;   // of graphic + increment
    bool pile = false;        // IsPile(): drawn again kPileOffset right and down
    uint64_t stamp = 0;       // DataChanges::Count() after the lookup; 0: none yet
    LookKey key;
  };
  // Asked for every object at every redraw, often twice: the check that
  // the kept look holds is made in place, the lookup only when it fails.
  const ResolvedLook& Look() {
    const LookKey key{graphic, remappedGraphic, amount, graphicIncrement, g_Config.censorFlesh != 0};
    if (look_.stamp == DataChanges::Count() && look_.key == key) [[likely]]
      return look_;
    return LookUp(key);
  }
  static constexpr int32_t kPileOffset = 5;

  // First, right after the draw item's fields, as a walking step checks
  // them together with those (see CDrawItem).
  uint16_t graphic = 0;
  uint16_t remappedGraphic = 0;
  int8_t graphicIncrement = 0;
  uint16_t amount = 0;
  uint16_t effectiveHue = 0;
  int32_t drawFlags = 0;
  uint16_t hue = 0;
  CObj* next = nullptr;
  CObj* prev = nullptr;
  CObj* lightNext = nullptr;
  CObj* lightPrev = nullptr;
  CObj* animNext = nullptr;
  CObj* animPrev = nullptr;
  CObj* flaggedNext = nullptr;
  CObj* flaggedPrev = nullptr;
  CObj* multiNext = nullptr;
  CObj* multiPrev = nullptr;
  CBarkGump* barks = nullptr;
  uint8_t notInWorld = 1;
  uint8_t inLightList = 0;
  uint8_t direction = 0;
  uint8_t objectFlags = 0;
  CObj* freeNext = nullptr;   // the pool's free list
  uint8_t onFreeList = 0;     // set while the element waits in its pool
  // Objects of tile flag 0x20000 only: hidden because they stand between
  // the player and the camera; recomputed only while the roof cut-off
  // refreshes (RoofCut::refreshSeeThrough).
  uint8_t seeThrough = 0;

 protected:
  // The part of release and destruction common to statics and the rest.
  void LeaveWorldAndLists();

 private:
  const ResolvedLook& LookUp(const LookKey& key);
  ResolvedLook look_;
};

class CDynamicObj : public CObj {
 public:
  CDynamicObj();
  ~CDynamicObj() override;
  // A `delete` begins the teardown (BeginTeardown) before the most derived
  // destructor runs.
  void operator delete(CDynamicObj* object, std::destroying_delete_t);
  // The allocation that delete above pairs with, and the release of an
  // object whose construction threw (named, so that an optimised build's
  // check of new against delete sees the pair).
  static void* operator new(std::size_t size);
  static void operator delete(void* block);

  void Release() override;
  bool IsDropOnScroll() override { return true; }
  void RemoveFromWorld() override;
  bool IsWithinRange(int32_t range, int32_t tileX, int32_t tileY) override;
  bool CanRelease() override;
  bool IsEquipped() override;
  bool IsMovable() override;

  // The point overhead windows are placed at: the rectangle's centre.
  virtual void GetScreenAnchor(int32_t* outX, int32_t* outY);          // 41
  // An item's light is the byte the server sent in its direction field,
  // not its graphic's tile data (100 and above light nothing).
  int32_t GetLightId() override { return direction; }

  uint32_t serial() const { return serial_; }
  // Changes the serial and the serial index with it.
  void SetSerial(uint32_t serial);
  // Serial, graphic (masked), increment and the remapped graphic.
  void SetIdentity(uint32_t serial, uint16_t graphic, int8_t increment);

  static void SetStatusFlags(CDynamicObj* object, uint8_t status);
  void SetPersonalLight(int32_t value);
  bool LoadMultiComponents(int32_t multiId);
  void MoveMultiComponents(int32_t tileX, int32_t tileY, int32_t tileZ);

  // Inside a container (pushed at the head of its contents, or in the
  // order its kind keeps) or worn on a mobile's layer.
  void AddToContainer(CContainerObj* into, int16_t tileX, int16_t tileY, int16_t tileZ);
  void EquipOn(CMobile* mobile, uint8_t onLayer);
  bool IsInside(CDynamicObj* object);
  // The outermost container, or the object itself.
  CDynamicObj* Outermost();
  // The automation interface's drop of the held object into a container
  // and its use request (ObjectManager.cpp).
  void DropInto(uint32_t containerSerial);
  void RequestUse();

  // Clears what a taken pool element must not carry over.
  void ResetDynamicFields();
  // The first step of every teardown, as the object stops being live: it
  // leaves its container or wearer, the draw list and the world's lists, so
  // that nothing its teardown sets off (a trade closing, a container
  // emptied and freed) meets it on a list or follows its container link.
  // The windows that show it are closed later, at the step of the teardown
  // that always closed them (LeaveWorldForGood).
  void BeginTeardown();
  // The pool's part of releasing and the destructor's: everything but the
  // memory.
  void TearDown();

  // What holds it (a container, or the mobile wearing it), and a mobile's
  // worn `layers` slots: kept exact by their owners, never tested by
  // address. RemoveFromWorld clears both, and an object leaves them as its
  // teardown begins, so a link names a whole, live holder and a holder's
  // contents and slots hold no object whose teardown has begun.
  CDynamicObj* container = nullptr;
  CDynamicObj* allNext = nullptr;
  CDynamicObj* allPrev = nullptr;
  // The windows open on the object, which they outlive or not.
  LiveRef<CGump> statusGump;
  LiveRef<CGump> secondGump;
  LiveRef<CGump> thirdGump;
  MultiComponentList* multiComponents = nullptr;
  int32_t multiId = -1;   // the layout its components were built for
  uint8_t status = 0;
  uint8_t layer = 0;
  int32_t personalLight = 0;
  char* name = nullptr;
  // What a vendor's price list (0x74) says of an item in its stock: the
  // price and the name the shop shows (empty: the item's own description).
  int32_t vendorPrice = 0;
  std::string vendorName;

 protected:
  // Out of the world if still in it; else, when it left as its teardown
  // began, the windows that leaving closes.
  void LeaveWorldForGood();

 private:
  friend struct WorldLists;
  // RemoveFromWorld's two halves: out of the container, wearer or world
  // list, and the windows that show the object.
  void LeaveHolder();
  void CloseShowingWindows();

  uint32_t serial_ = 0;
  bool torn_ = false;
  bool teardownBegun_ = false;
  // It was in the world when its teardown began: the windows that show it
  // are still to close.
  bool windowsOwed_ = false;
};

class CContainerObj : public CDynamicObj {
 public:
  CContainerObj(uint32_t serial, uint16_t graphic, int8_t increment, bool keepInList);
  ~CContainerObj() override;

  void Release() override;
  bool IsContainer() override { return true; }
  bool IsSpellScrollBook() override;

  // Releases the contents, first object first, until none is left.
  void DeleteContents();
  int32_t CountContents();

  CDynamicObj* contents = nullptr;
  LiveRef<CGump> containerGump;
  CBigMobComponent* bigMobComponents = nullptr;
  // Whole tiles the cell of a corpse or mobile is shifted by (0 for plain
  // containers); written by their rectangle code.
  int32_t cellShift = 0;
  // The base line of a corpse or mobile, world-screen y.
  int32_t baseLine = 0;

 protected:
  // For the mobiles, which run their own tear-down first.
  void ReleaseContainerParts();
};

class CCorpse : public CContainerObj {
 public:
  static constexpr uint16_t kGraphic = 8198;
  static constexpr int kLayerCount = 26;   // layers 1-26

  CCorpse(uint32_t serial, uint16_t graphic);

  void ComputeRect() override;
  void DrawClip(const ScreenRect* clip) override;
  void AddToDrawList() override;
  void RemoveFromDrawList() override;
  uint32_t GetTileFlags() override { return 0; }
  bool IsCorpse() override { return true; }
  int32_t GetHeight() override { return 6; }

  int32_t layerSerials[kLayerCount] = {};
};

// Under the new spellbook protocol the server lists a book's spells as
// numbers; under the old one they are the scrolls inside it, each scroll's
// amount being its spell number (Spells.cpp).
class CSpellbookObj : public CContainerObj {
 public:
  CSpellbookObj(uint32_t serial, uint16_t graphic, int8_t increment, bool keepInList);
  bool IsSpellbook() override { return true; }
  int32_t GetSpellCount();
  int32_t GetSpellAt(int32_t n);   // -1 when there is none

  std::vector<int32_t> spells;
};

struct MapPin {
  int16_t x = 0;
  int16_t y = 0;
  MapPin* next = nullptr;
};

class CMapObj : public CDynamicObj {
 public:
  CMapObj(uint32_t serial, uint16_t graphic, int8_t increment, bool keepInList);
  ~CMapObj() override;

  void Release() override;
  bool IsMapItem() override { return true; }

  // A course holds at most this many pins; further appends and inserts
  // are refused.
  static constexpr int32_t kMaxPins = 50;
  // 1 append, 2 insert as number `index` (from 0), 3 move number `index`,
  // 4 remove number `index`, 5 remove all. Returns the new count; op 3
  // returns `index` and hands out the pin (-1 and null when there is no
  // such pin); other ops return op - 1.
  int32_t EditPins(int32_t op, int32_t index, int16_t pinX, int16_t pinY, MapPin** outPin = nullptr);
  MapPin* PinAt(int32_t index);

  MapPin* pins = nullptr;
  int32_t pinCount = 0;
  LiveRef<CGump> mapGump;
};

void AddMultiComp(CObj* object);
void RemoveMultiComp(CObj* object);
// The highest top of the visible objects at a tile, from the land's height.
int32_t GetHighestObjZ(int32_t tileX, int32_t tileY);
// The player's update range, 18 when there is no player.
int32_t PlayerUpdateRange();
