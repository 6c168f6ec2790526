// Graphical effects: art that flies from one point to another (a tile or a
// mobile), plays in place at a tile or on a mobile for a number of frames,
// or flashes as lightning.
//
// Each effect is a window of the gump framework (CMissileGump), so that the
// gump manager's update steps it once per frame; what is drawn is a separate
// draw item (CMissileDrawItem) linked into the world's draw-list table among
// the world objects. An effect fixed on a mobile has no draw item: it hangs
// on the mobile's list of attached effects and the mobile's own drawing
// shows it.
//
// Screen positions are view pixels (world-screen minus the view offset);
// the walk code shifts them when the view scrolls. A homing missile keeps a
// pointer to its target mobile: the mobile's destructor deletes every effect
// aimed at it or attached to it (DeleteEffectsAimedAt, DeleteAttachedEffects)
// before it is gone, so no effect outlives its mobile.
//
// While an effect sequence records (render/EffectSequence.h) the factories
// store the request instead of creating anything. Main thread only.
#pragma once

#include <cstdint>

#include "app/MemoryManager.h"
#include "gumps/Gump.h"
#include "render/DrawItem.h"

class CMobile;
class CMissileGump;
class CSequence;

// The factories' kind byte; other values do nothing.
enum EffectKind : uint8_t {
  kEffectMoving = 0,
  kEffectLightning = 1,
  kEffectFixedAt = 2,
  kEffectFixedOn = 3,
};

// Graphics of the explosions and the lightning's gump arts.
constexpr uint16_t kExplosionAtMobile = 14027;
constexpr uint16_t kExplosionAtLocation = 14001;
constexpr int32_t kLightningFirstArt = 20000;
constexpr int32_t kLightningArtCount = 10;
constexpr int32_t kLightningLifetime = 6;
// A homing missile has arrived within this many pixels on both axes.
constexpr int32_t kArrivalPixels = 24;

// A tile and its height.
struct EffectPoint {
  int32_t x = 0, y = 0, z = 0;
};

// Everything a factory is given. Mobiles are the ones the packet handlers
// found by serial (null for none, and for objects that are not mobiles).
struct EffectArgs {
  uint8_t kind = kEffectMoving;
  CMobile* source = nullptr;
  CMobile* target = nullptr;
  uint16_t graphic = 0;
  EffectPoint from, to;
  uint8_t speed = 0;
  uint8_t duration = 0;
  bool reverse = false;
  bool bounce = false;
  bool fixedDirection = false;
  bool explode = false;
  int32_t hue = 0;         // 0: none
  int32_t blendMode = 0;   // 0: none
};

// The draw item of an effect: the tile it is drawn at (x, y, z) follows the
// exact position, stepped per frame by the tile step.
class CMissileDrawItem : public CDrawItem {
 public:
  explicit CMissileDrawItem(CMissileGump* owner);
  ~CMissileDrawItem() override;

  void DrawClip(const ScreenRect* clip) override;
  void ComputeRect() override;
  bool IsMissile() override { return true; }
  uint32_t GetTileFlags() override { return 4; }

  // Moves the item to the truncated position, out of the table and in again.
  void Relink();

  LiveRef<CMissileGump> gump;
  double posX = 0, posY = 0, posZ = 0;
  double stepX = 0, stepY = 0, stepZ = 0;
};

class CMissileGump : public CGump {
 public:
  ~CMissileGump() override;

  // The four kinds; the caller adds the result to the window list.
  static CMissileGump* NewMoving(const EffectArgs& a);
  static CMissileGump* NewFixedAt(const EffectArgs& a);
  static CMissileGump* NewFixedOn(const EffectArgs& a);
  // Lightning at a tile, or on a mobile (at its tile) when one is given.
  static CMissileGump* NewLightning(const EffectPoint& at, CMobile* on);

  // Never under the mouse, never drawn by the window pass: its draw item
  // is drawn with the world.
  CGump* GetGumpAt(int32_t, int32_t, CGump*) override { return nullptr; }
  bool HitTest(int32_t, int32_t) override { return false; }
  void PreDraw(const ScreenRect&) override {}
  void Draw(const ScreenRect&) override {}
  void Update() override;
  bool StepsOnItsOwn() override { return true; }
  bool IsMissile() override { return true; }
  bool IsPixelHit() override { return false; }

  // Every top-level effect moves with the view by (dx, dy).
  static void ShiftAll(int32_t dx, int32_t dy);
  // Deletes every top-level effect (the player placed anew).
  static void DeleteAll();
  // Deletes the effects attached to the mobile, and the moving effects that
  // fly to it (its destructor calls both).
  static void DeleteAttachedTo(CMobile* mobile);
  static void DeleteAimedAt(CMobile* mobile);

  bool IsMoving() const { return !fixed; }
  bool IsLightning() const { return randomFrames; }
  // The art the current frame shows: gump art for lightning, else item art.
  int32_t ArtWidth() const;
  int32_t ArtHeight() const;
  // Draws the current frame with its top-left at (x, y) of the draw target.
  void DrawFrame(int32_t x, int32_t y, const ScreenRect& clip) const;

  int16_t targetX = 0, targetY = 0, targetZ = 0;
  CMobile* targetMobile = nullptr;
  CMissileDrawItem* drawItem = nullptr;
  int32_t destX = 0, destY = 0;
  double stepScreenX = 0, stepScreenY = 0;
  double screenX = 0, screenY = 0;
  uint8_t angle = 0;
  // Frames left: of a flight to a tile, or of a fixed effect's life. Wide
  // enough for any distance.
  int32_t stepsLeft = 0;
  int32_t frameDelay = 1, frameTick = 0;
  int32_t speedFactor = 6;
  uint16_t firstGraphic = 0, lastGraphic = 0, currentGraphic = 0;
  int32_t animFrame = 0;
  bool explode = false, aim = false, fixed = false, reverse = false, bounce = false, animated = false,
       randomFrames = false;
  CMissileGump* nextAttached = nullptr;
  // The sequence that played it, told when the effect goes.
  LiveRef<CSequence> sequence;
  int32_t hue = 0;
  int32_t blendMode = 0;

 private:
  CMissileGump();
  void SetGraphic(uint16_t graphic, bool fixedDirectionFlight);
  void SetScreen(double x, double y);
  void AimAt(double dx, double dy, double fromX, double fromY, double fromZ);
  void NextFrame();
  bool StepMoving();
  bool StepFixed(uint16_t before);
  void Explode(uint16_t graphic, int32_t z, int32_t duration);
  void Attach();
  void Detach();
};

// The factories of the effect packets: the new effect is added in front of
// the top-level windows, or recorded while a sequence records. Hue and blend
// mode are 0 for CreateGraphicalEffect.
void CreateGraphicalEffect(EffectArgs args);
void CreateGraphicalEffectEx(const EffectArgs& args);
// Builds the effect of the kind without recording or adding it; null for a
// kind that needs a mobile it was not given, or an unknown kind.
CMissileGump* MakeGraphicalEffect(const EffectArgs& args);

// Moving effects without hue (the item-drag packet's: speed 5, fixed
// direction, no explosion).
void NewMissileLocToLoc(uint16_t graphic, const EffectPoint& from, const EffectPoint& to, uint8_t speed,
                        bool fixedDirection, bool explode);
void NewMissileLocToObj(uint16_t graphic, const EffectPoint& from, CMobile* to, uint8_t speed, bool fixedDirection,
                        bool explode);
void NewMissileObjToLoc(uint16_t graphic, CMobile* from, const EffectPoint& to, uint8_t speed, bool fixedDirection,
                        bool explode);
void NewMissileObjToObj(uint16_t graphic, CMobile* from, CMobile* to, uint8_t speed, bool fixedDirection,
                        bool explode);
// Lightning at a tile (the weather's strikes).
void NewLightningAt(const EffectPoint& at);

// The view-pixel point of a tile (lightning leaves out the 43-pixel drop to
// the tile's middle) and of a mobile (the centre of its rectangle).
void LocationScreenPoint(const EffectPoint& tile, bool lightning, double* x, double* y);
void MobileScreenPoint(CMobile* mobile, double* x, double* y);

// The one reading of an effect's hue for every span and blitter: the 0-based
// hue table index of hue numbers 1-3000 (flag bits masked off), -1 (no hue)
// for 0 and for numbers past the table.
int32_t EffectHueIndex(int32_t hue);

// Item art `graphic` centred in the box (world drawing: box and clip in view
// pixels): rotated by the angle when it is not 0, else straight, with the
// hue and blend mode.
void DrawArtRotated(uint16_t graphic, int32_t angle, const ScreenRect& box, const ScreenRect& clip, int32_t hue,
                    int32_t blendMode);

// The mobile's attached effects: the room their art needs around the
// mobile's rectangle (grown in place), and their drawing centred on it.
void WidenForAttachedEffects(CMobile* mobile, ScreenRect* rect);
void DrawAttachedEffects(CMobile* mobile, const ScreenRect& clip);
