// Which animation frame a mobile or a corpse shows.
//
// A body's animations live in the animation rows as groups of five file
// directions; where its groups start depends on the body's animation type
// and layout. The frame choice turns a body, a direction and the mobile's
// state (standing, walking, running, mounted, in war mode, playing an
// action) into a group number and a frame within it, folding the actions a
// body lacks into those it has. The tables beside it carry the mounts, the
// layer order of equipment and the notoriety hues.
#pragma once

#include <cstdint>

#include "render/AnimFrame.h"
#include "render/DirtyRect.h"

class CObj;
class CMobile;

// Direction to file direction and to the mirror flag (directions 0-2 show
// the mirrored image of file directions 3-1).
int32_t FileDirection(int32_t direction);
bool IsMirroredDirection(int32_t direction);

constexpr int32_t kMobileLayerOrderLength = 25;
// The equipment layers in drawing order for a direction: the base order, or
// the alternate order that draws layer 13 right after the mount.
const uint8_t* LayerDrawOrder(int32_t direction, bool alternate);

// One record of the mount table.
struct MountRecord {
  uint16_t item;
  int32_t body;
  int32_t raise;   // pixels the rider is drawn higher
  int32_t width, height;
};
// The record of a mount item graphic, or null.
const MountRecord* FindMountRecord(uint16_t mountItem);
// The body a mount item shows; 200 for any graphic not in the table.
int32_t MountItemToBody(uint16_t mountItem);
// The item whose tile-data animation stands for a substituted mount body.
uint16_t SubstitutedMountItem(int32_t substitutedBody);
// The mount table's box of a mount graphic (record 0 for others), centred on
// the anchor.
ScreenRect MountBox(uint16_t mountItem, int32_t anchorX, int32_t anchorY);

// The notoriety hue of the mobile's notoriety code; 0 for codes outside
// 0-7 and for null.
int32_t GetNotorietyHue(CMobile* mobile);
// The tile-data layer of the object's graphic is 11 or 16 (hair); null:
// false.
bool IsHairLayerItem(CObj* object);

// After a step of the mobile: when it is linked, dirties the light area of
// every light source it wears or carries, and for the player the circle of
// transparency's rectangle while the circle is on.
void DirtyCarriedLights(CMobile* mobile);

// The rectangle of the frames the mobile shows without the room for its
// shadow (the overhead windows place themselves by it); sets the base line
// and the cell shift.
ScreenRect GetMobileFullBounds(CMobile* mobile);

// A chosen frame: the group number in the animation rows (the file selector
// is already set for its fetch) and the frame within it.
struct FrameChoice {
  int32_t group = 0;
  int32_t frame = 0;
  // The frame is the action's frame: the same choice at another frame of
  // the action picks the same group and that frame.
  bool fromAction = false;
};

// The state of a mobile that the choice reads.
struct MobileFrameState {
  int32_t frameCounter = 0;
  int32_t actionFrame = -1;   // the action's frame while one plays, else -1
  int32_t repeatCounter = 0;
  bool running = false;
  CMobile* mobile = nullptr;  // standing, mounted, war mode, what it holds
};

// The nine steps: substituted body, animation set, layout base, state action
// or the action's conversion, body and layout fixes. `currentAction` is read
// and written: the state action is stored into it.
// How many frame choices drew a random number (two of the large bodies'
// actions pick one of two groups at every choice): a drawing that drew one
// cannot be kept and shown again.
inline uint32_t g_randomFrameChoices = 0;
FrameChoice MobileFrameChoice(int32_t body, int32_t direction, const MobileFrameState& state,
                              int32_t* currentAction);
// The death frame of a corpse of `body` lying in `direction` (bit 7: the
// second death).
FrameChoice CorpseFrameChoice(int32_t body, int32_t direction);

// The group of a choice fetched from the animation rows; false when there is
// none. The file selector set by the choice is used (and cleared) here.
bool FetchAnimGroup(int32_t group, AnimGroup* out);
