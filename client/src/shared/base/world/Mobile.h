// Mobiles (creatures and people) and the player's own mobile.
//
// A mobile is a container: it wears objects on 30 layer slots (25 holds the
// mount) and owns the extra draw items of a creature larger than a tile.
// While a step is shown it is listed in the cell of the tile with the
// larger x and y of the two it stands between, so that it covers both.
#pragma once

#include <climits>
#include <cstdint>

#include "world/Walking.h"
#include "world/WorldObject.h"

constexpr int kMobileLayerCount = 30;
constexpr int kMountLayer = 25;
constexpr int kMaxQueuedSteps = 4;
constexpr uint8_t kDefaultUpdateRange = 18;

struct MobileStep {
  int16_t x = 0, y = 0, z = 0;
  int16_t graphic = 0;
  uint8_t direction = 0;   // bit 7: running
  uint8_t status = 0;
};

// True until a mobile's notoriety value of 100 or more is first taken in;
// the world view's attack question is worded by it.
extern bool g_NoHighNotorietySeen;

class CMobile : public CContainerObj {
 public:
  CMobile(uint32_t serial, uint16_t body, int8_t increment);
  ~CMobile() override;

  void ComputeRect() override;
  void DrawClip(const ScreenRect* clip) override;
  void AddToDrawList() override;
  void RemoveFromDrawList() override;
  bool IsHidden() override;
  bool IsMobile() override { return true; }
  uint32_t GetTileFlags() override { return 0; }
  bool IsMovable() override { return false; }
  int32_t GetHeight() override { return 15; }
  int32_t GetLightId() override { return 1; }
  int32_t GetArt() override;
  void GetScreenAnchor(int32_t* outX, int32_t* outY) override;

  // The mobile operations, in their fixed order (42-51).
  virtual int32_t ChooseFrame() { return -1; }       // the drawing's frame choice
  virtual bool IsSeated() { return false; }          // the seated test
  virtual int32_t GetActionFrame();
  virtual void UpdateDrawPosition();                 // the walk code positions the drawing (Walking_draw.cpp)
  virtual bool IsGhost();
  // Body 402 or 403 (the ghosts) or the death marker set.
  bool IsDead() const { return graphic == 402 || graphic == 403 || dead; }
  virtual void PlayFootsteps();
  // The footstep sound of an action's frame; 0: none.
  static int32_t FootstepSound(int32_t action, int32_t frame);
  virtual void SetNotoriety(int32_t value);
  virtual bool IsNotNotoriety1();
  virtual bool IsNotNotoriety4To6();
  virtual ScreenRect GetMountRect(uint16_t mountGraphic, int32_t anchorX, int32_t anchorY);

  // Inline: the drawing and the rectangle ask for every layer of every
  // mobile at each frame change.
  CDynamicObj* GetLayer(int32_t layerIndex) {
    return layerIndex >= 0 && layerIndex < kMobileLayerCount ? layers[layerIndex] : nullptr;
  }
  // After a change of what the mobile shows and nothing else (an animation
  // step): brings its rectangle and its bands up to date where they stand
  // and dirties the old and the new ones, when that leaves the draw lists
  // exactly as taking it out and linking it again would. False, with
  // nothing changed, otherwise.
  bool RelinkInPlace();
  // The count of cell list changes (render/CellItems.h) when the mobile was
  // last found standing where linking would put it (0: not known), and the
  // item that followed it then.
  uint64_t placeKnownAt = 0;
  CDrawItem* placeNext = nullptr;
  // After a change of what the mobile shows: in place where that is exact,
  // else taken out of the draw list and linked again. An unlinked mobile is
  // left alone.
  void RelinkForNewLook();
  // Whether changes may be taken in place (tests compare the two ways), and
  // how many were.
  static inline bool relinkInPlace = true;
  static inline int64_t relinksInPlace = 0;
  // Whether an animation step of a mobile whose pictures cannot reach the
  // view may leave its placement as it was until something looks there
  // (AnimatingMobiles::PutOff; tests compare the two ways), and how many
  // steps did.
  static inline bool putOffUnreachable = true;
  static inline int64_t placementsPutOff = 0;
  // Its slot in the list of put-off placements; -1: placed as it shows.
  int32_t putOffSlot = -1;
  // The slots of the plans its drawing keeps (render/MobileDraw.cpp), at
  // rest and while an action plays; -1: none taken. A slot taken over by
  // another mobile since is known by its owner.
  int16_t planSlots[2] = {-1, -1};
  // A reader of the mobile's rectangle, cell or bands asks this first: a
  // put-off placement is then brought up to date (a parked action first,
  // AnimatingMobiles::Unpark).
  void SettlePlacement();
  // The rectangle ComputeRect would give the mobile now, when it comes
  // from the kept rectangle of its action's frame (render/MobileDraw.cpp):
  // with no frame lookup and nothing of the mobile changed but what a
  // ComputeRect changes too. False when it would be worked out.
  bool KeptActionRect(ScreenRect* out);
  // While set, a relink plays no footsteps: those of a put-off placement's
  // steps were played as they were put off.
  static inline bool footstepsHeld = false;
  // Whether the rectangles of action frames are kept (ActionRectMemo; tests
  // compare the two ways), and how many were taken from it.
  static inline bool keepActionRects = true;
  static inline int64_t actionRectsKept = 0;
  int32_t GetNotoriety() const { return notoriety % 100; }
  bool IsMounted() const { return mounted != 0; }
  void SetDead(uint8_t flag);
  // Idle changes what the drawing shows: out of the draw list, change, in.
  void SetIdle(int32_t value);
  // The death packet: the mobile gives up its serial, is linked to its
  // corpse and plays its death action (DeathLinks.cpp).
  void Die(uint32_t corpseSerial, int32_t variant);
  // Action animations (the server's action packet, deaths, idle
  // animations); StopAction ends one that is flagged.
  void StartAction(int32_t action, int32_t frameCount, int32_t delay, int32_t repeatCount, int32_t backwards,
                   int32_t repeat);
  void StopAction();
  // The frames the mobile's current step takes.
  int32_t GetStepFrames() { return MobileFramesPerStep(this); }
  // The idle animations' random choice, at most once in 15 s.
  void IdleAnimation();
  // The action and frame the drawing shows now (the footsteps follow it).
  void GetShownActionFrame(int32_t* action, int32_t* frame);
  // The step cell: where the mobile is listed while a step is shown.
  virtual void StepCell(int32_t* column, int32_t* row);

  CMobile* mobileNext = nullptr;
  CMobile* mobilePrev = nullptr;
  // Its place in the mobiles list (the later made, the nearer the head): the
  // frame's movement walks the mobiles it works on in the list's order
  // (ObjectMovement.cpp).
  uint64_t madeOrder = 0;
  // Set as its teardown takes it out of the moving set: what its teardown
  // still does to it (its contents leaving it) does not put it back.
  bool leftMoving = false;
  CDynamicObj* layers[kMobileLayerCount] = {};
  int32_t stepCountdown = 0;
  int32_t frameCounter = 0;
  int32_t running = 0;
  int32_t idle = 0;
  uint32_t lastUpdate = 0;
  int32_t warMode = 0;
  MobileStep steps[kMaxQueuedSteps] = {};
  int32_t stepCount = 0;
  int16_t previousX = 0, previousY = 0, previousZ = 0;
  int32_t stepOffsetX = 0, stepOffsetY = 0;
  int32_t drawnZ = 0;
  int32_t mounted = 0;
  // How far the drawing moved a mounted rider down the screen (negative:
  // up) from where its rectangle puts it; 0 when not riding. Overhead text
  // and damage numbers add it to their anchor so they stand over the rider.
  int32_t mountOffset = 0;
  int32_t steepStep = 0;
  int32_t steepDelta = 0;
  // Set by the movement code while a server move is being shown (x and y
  // already hold the destination).
  int32_t stepping = 0;
  // Action animation state. While the mobile's steps are parked
  // (AnimatingMobiles::Unpark), its frame and step counter stand as they
  // were at the parking: GetActionFrame and GetShownActionFrame bring them
  // up to date first.
  int32_t actionPlaying = 0;
  int32_t actionFrame = 0;
  int32_t actionFrameCount = 0;
  int32_t actionId = 0;
  int32_t actionTiming = 10;
  int32_t actionReverse = 0;
  int32_t actionRepeat = 0;
  int32_t actionListIndex = -1;
  int32_t actionRepeatLeft = 0;
  int32_t actionRepeatFlag = 0;
  int32_t actionFrameTimer = 0;
  void* attachedEffects = nullptr;
  LiveRef<CGump> tradeGump;
  int32_t notoriety = 0;
  int32_t dying = 0;
  uint8_t dead = 0;
  // From the stamina and status packets; the walk code reads them.
  int32_t stamina = 0;
  int32_t maxStamina = 0;
  int32_t hits = 0;
  int32_t maxHits = 0;
  int32_t mana = 0;
  int32_t maxMana = 0;

  // While an action plays, the rectangle of each of its frames met so far
  // (relative to the anchor, with its cell shift) and what the rectangle
  // came from (render/MobileDraw.cpp): a crowd's steps change the frame and
  // nothing else, and each would otherwise choose and fetch every frame it
  // shows again.
  struct ActionRectMemo {
    static constexpr int32_t kFrames = 32;
    static constexpr int32_t kLayers = kMountLayer + 1;
    struct Key {
      uint64_t stamp = 0;   // DataChanges::Count() after the lookups; 0: none yet
      const CDynamicObj* items[kLayers] = {};
      uint16_t graphics[kLayers] = {};
      int32_t body = 0, direction = 0, action = 0, repeatLeft = 0;
      uint32_t worn = 0;    // bit l: items[l] is not null
      uint8_t sets = 0;     // the expansion animation sets enabled
      bool operator==(const Key&) const = default;
    };
    struct Rect {
      int16_t left, top, right, bottom;
      int8_t cellShift;
    };
    Key key;
    uint32_t known = 0;   // bit f: frames[f] holds
    // The body group's frame count, which the choice stores into the
    // mobile; kNoBodyGroup when none was fetched.
    static constexpr int32_t kNoBodyGroup = INT32_MIN;
    int32_t bodyFrames = kNoBodyGroup;
    Rect frames[kFrames];
  };
  ActionRectMemo actionRectMemo;

 protected:
  // The bands a large mobile is drawn in, made after the mobile was linked
  // into (column, row).
  void MakeComponentsAt(int32_t column, int32_t row);
  // Whether the mobile is drawn in bands, and whether with the band of a
  // large mount.
  bool WantsComponents(bool* largeMountBand);
};

class CPlayerMobile : public CMobile {
 public:
  CPlayerMobile(uint32_t serial, uint16_t body, int8_t increment);
  ~CPlayerMobile() override;

  bool IsPlayer() override { return true; }
  bool IsWithinRange(int32_t, int32_t, int32_t) override { return true; }
  // The player keeps the base test: hidden only when not linked.
  bool IsHidden() override { return inDrawList == 0; }
  void SetNotoriety(int32_t value) override;
  bool IsNotNotoriety1() override { return true; }
  bool IsNotNotoriety4To6() override { return true; }
  void StepCell(int32_t* column, int32_t* row) override;
  // The drawing height during a step and the view position.
  void UpdateDrawPosition() override;

  // The server's walk keys: each walk request takes the first that is not
  // 0. AddWalkKey fills the first empty slot (5: all full, the key is
  // dropped); SetWalkKey fills slot 0-4 and ignores other indexes. Both
  // return the slot.
  static constexpr int32_t kWalkKeySlots = 5;
  uint32_t TakeWalkKey();
  int32_t AddWalkKey(uint32_t key);
  int32_t SetWalkKey(uint32_t key, int32_t index);

  uint8_t GetUpdateRange() const { return updateRange; }
  void SetUpdateRange(uint8_t value) { updateRange = value; }
  void ResetUpdateRange() { updateRange = kDefaultUpdateRange; }

  int32_t following = 0;
  uint32_t followSerial = 0;
  // Where the player stood from the followed mobile when following began.
  int32_t followOffsetX = 0, followOffsetY = 0;
  // The object shown highlighted (the one a context menu is open for) and
  // that menu's window: the mouse clears both, and redraws the object, once
  // the pointer is off the menu.
  uint32_t highlightedTarget = 0;
  CGump* contextMenu = nullptr;
  int32_t references[4] = {-1, -1, -1, -1};
  uint8_t updateRange = kDefaultUpdateRange;
  // The walk code's step frame counter: not 0 while a step of the player
  // is shown (x and y then still hold the tile being left).
  int32_t walkStepFrame = 0;
  uint32_t walkKeys[kWalkKeySlots] = {};
};
