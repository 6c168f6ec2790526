// Shared by the drawing of mobiles and corpses, the seated drawing and the
// screen-point pick: where a mobile stands on screen, which frames show it
// and what it wears.
#pragma once

#include <cstdint>

#include "render/AnimFrame.h"
#include "render/MobileFrames.h"

class CCorpse;
class CDynamicObj;
class CMobile;

constexpr int32_t kNoDrawBody = 1000;
constexpr int32_t kFirstEquipmentAnim = 400, kLastEquipmentAnim = 999;
inline bool IsEquipmentAnim(int32_t anim) { return anim >= kFirstEquipmentAnim && anim <= kLastEquipmentAnim; }
constexpr int32_t kBackpackLayer = 21;
constexpr uint16_t kMobileGreyHue = 995;

// The anchor: the point under the figure's feet, world-screen pixels, and
// its base line.
struct MobileAnchor {
  int32_t x = 0, y = 0, base = 0;
};
MobileAnchor AnchorOf(CMobile* m);
MobileAnchor CorpseAnchorOf(CCorpse* c);

// The body drawn: the ghosts' bodies 402 and 403 show 400 and 401.
int32_t DrawnBody(CMobile* m);
MobileFrameState StateOf(CMobile* m);

// A frame fetched for drawing.
struct FetchedFrame {
  AnimGroup group;
  AnimFrame frame;
  // How a mobile's frame was found, for a plan that follows an action's
  // frames: whether the group was (a frame then missing may be there at
  // another index), whether the index is the action's frame and whether it
  // was cut to the group's last frame (worn and ridden frames).
  bool groupFound = false;
  bool fromAction = false;
  bool cutToLast = false;
  bool Fetch(const FrameChoice& choice);
};

// The body frame of a mobile: the choice stores the state action into the
// mobile and the fetched group's frame count too. False when there is none.
bool MobileBodyFrame(CMobile* m, FetchedFrame* out);
// The frame of one animation worn or ridden by the mobile, in the mobile's
// state; `action` is the current action to start from.
bool WornFrame(CMobile* m, int32_t anim, int32_t action, FetchedFrame* out);

// The item on a layer, or for a mobile shown dying the item of that layer
// from its death corpse.
CDynamicObj* WornItem(CMobile* m, int32_t layer);
// The item of a layer of a corpse.
CDynamicObj* CorpseLayerItem(CCorpse* c, int32_t layer);
// The equipment's layer order for the direction (the alternate order when
// the layer-13 item calls for it).
const uint8_t* EquipmentOrder(int32_t direction, CDynamicObj* layer13);
// An item's animation through the body table (400-999), or -1 when it is
// not drawn; an unhued item takes the entry's hue into *hue.
int32_t EquipmentAnim(CDynamicObj* item, int32_t wearerBody, uint16_t* hue);
// Skipped by the drawing and the pick: layer 21, layers another item hides,
// hair under item 8270.
bool SkipsLayer(CMobile* m, int32_t layer, CDynamicObj* item);

// The rectangle of a frame at an anchor (the mobile rule: one pixel up and
// left, the centre counted in when it is not negative); `height` receives
// the height counted.
ScreenRect MobileFrameRect(const AnimFrame& f, bool flip, int32_t ax, int32_t ay, int32_t* height);
// The corpse rule; `bottomRule` is the body's own, the equipment skips it.
ScreenRect CorpseFrameRect(const AnimFrame& f, bool flip, int32_t ax, int32_t ay, bool bottomRule);

// The hues of a mobile: the highlight, grey, shard-set and help-queue rules
// of mobiles other than the player (each that applies replaces the value
// before it), the ghost rule, and the player's grey status.
struct MobileHues {
  uint16_t body = 0;
  uint16_t overrideHue = 0;   // the value of rules 1-4
  bool overridden = false;
  bool ghost = false;         // 995 for what rules 3 and 4 leave
  bool shardOrHelp = false;
  bool allGrey = false;       // the player with status bit 0x80
};
MobileHues HuesOf(CMobile* m);
// The hue an item worn by the mobile is drawn with.
uint16_t ItemHue(const MobileHues& h, CDynamicObj* item, uint16_t itemHue);

// How many draws of a mobile were made from the plan of frames an earlier
// draw kept, the mobile showing the same since (tests).
inline int64_t g_mobilePlansReplayed = 0;
// How many of those drew the plan's frames as one figure (tests).
inline int64_t g_mobileFiguresDrawn = 0;

// Whether the mobile's draw clipped to a band's rows (window pixels, the
// band's and the clip's) would draw nothing, told by the plan of frames it
// keeps while it shows the same; then it makes the draw's writes into the
// mobile. False when no kept plan tells.
bool BandDrawsNothing(CMobile* m, const ScreenRect& band);
// Whether the mobile drew itself in the current redraw (not through a band)
// where it stands now, under the same cuts of roofs and floors: it was not
// hidden then, and nothing a redraw draws hides it.
bool ShownInThisRedraw(CMobile* m);

// The mobile's mount: the item, the graphic that selects the record (the
// substituted item when body.def maps the mount's body), the body drawn and
// the rider raise; false when the mobile rides nothing.
struct MountChoice {
  CDynamicObj* item = nullptr;
  uint16_t graphic = 0;
  int32_t body = -1;
  int32_t raise = 0;
  bool inTable = false;
};
bool ChooseMount(CMobile* m, MountChoice* out);
// The mount's action for the rider's current action; 13 is not drawn.
int32_t MountAction(int32_t mountBody, int32_t riderAction);

