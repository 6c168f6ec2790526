// The object manager: the world's objects by serial, the held object, and
// the tile data every object is described by (TileData.h).
#pragma once

#include <cstddef>
#include <cstdint>

class CGump;
class CDrawItem;
class CObj;
class CDynamicObj;
class CMobile;

// What the held (picked-up) object was, for the drag window, the drop code
// and the lift-reject handler. The object itself is released when it is
// lifted; the server sends it again where it lands.
struct HeldObject {
  int16_t x = 0, y = 0, z = 0;
  uint16_t graphic = 0;
  uint16_t remappedGraphic = 0;
  int8_t graphicIncrement = 0;
  uint32_t serial = 0;
  uint16_t hue = 0;
  uint16_t effectiveHue = 0;
  uint16_t amount = 0;
  uint8_t status = 0;
  uint32_t tileFlags = 0;
  // Where it came from: a container, or a mobile's layer (1-29); 0 for none.
  uint32_t containerSerial = 0;
  uint32_t wornBySerial = 0;
  uint8_t wornLayer = 0;
  CGump* dragGump = nullptr;
  // Set while the lift request waits for the server's answer: no other
  // pick-up starts meanwhile.
  bool liftPending = false;
};

// An object record of the add-to-container and container-contents packets.
struct ContainerContentRecord {
  uint32_t serial = 0;
  uint16_t graphic = 0;
  int8_t graphicIncrement = 0;
  uint16_t amount = 0;
  int16_t x = 0, y = 0;
  uint32_t containerSerial = 0;
  uint16_t hue = 0;
};

// One object's place and look from the server's move, update and
// world-item packets.
struct MoveRecord {
  uint32_t serial = 0;
  uint16_t graphic = 0;   // 0x4000 or more: a multi, id = graphic - 0x4000
  int8_t graphicIncrement = 0;
  int16_t amount = 0;
  int32_t x = 0, y = 0;
  int8_t z = 0;
  uint8_t direction = 0;  // bits 0-6 direction, bit 7 running; an item's light id
  uint16_t hue = 0;
  uint8_t status = 0;
};

struct PathNode;

// The path towards a followed mobile, searched again on each of its moves.
struct FollowState {
  bool present = false;
  PathNode* goal = nullptr;
  int32_t x = 0, y = 0, z = 0;
  int32_t direction = 0;
};
extern FollowState g_Follow;
// Runs while the player stands still; the player's footsteps follow it.
extern int32_t g_GlobalFrameCounter;

class CObjectManager {
 public:
  // Logs its start, clears the held-object state, allocates both tile-data
  // tables and opens the file they are decoded from.
  static void startup();
  // Frees the tile-data tables.
  static void shutdown();

  // Makes "tiledata.mul" the tables' source: its records are decoded at
  // their first lookup. A missing file is reported and leaves the tables as
  // they were; a short file is reported and fills what it holds. Returns
  // whether the whole file is there.
  static bool LoadTileData();

  // An edit server replaces one group in the file's form (int32 header, then
  // 32 records), already in the file's byte order. Item groups are numbered
  // 512-1023, land groups 0-511. The group goes into the tables and back
  // into "tiledata.mul". A group number out of range, data that does not
  // hold the whole group, or a file that cannot be opened is reported and
  // changes nothing. Returns whether the group was applied.
  static bool SetItemTileData(int group, const uint8_t* data, size_t size);
  static bool SetLandTileData(int group, const uint8_t* data, size_t size);

  // The player first, then the most recently made object with the serial.
  static CDynamicObj* FindObjectBySerial(uint32_t serial);

  // Empties the world at logout and shard switch. The player stays, and so
  // does what it wears on layers 26-29.
  static void ClearWorld();
  // The object under a screen point (land skipped), or null.
  static CDrawItem* GetObjAtScreenLoc(int32_t x, int32_t y);
  // Within 3 tiles of the player (from the outermost container) and no
  // impassable object between.
  static bool CanReach(CObj* object);
  // Picks the object up: `amount` 0 takes the whole stack, or asks how much
  // of a stack of 2 or more. Out of reach does nothing.
  static void GetObject(CDynamicObj* object, uint16_t amount);
  // Releases what left the update range: every object is looked at (the
  // update-range code calls it when the range shrinks).
  static void PruneOutOfRange();
  // An object whose place, holder or queued steps changed, or that is new:
  // the next frame's range check looks at it. The others are looked at
  // again only when the view centre or the update range changes.
  static void NoteRangeChange(CDynamicObj* object);
  // The frame's range check: the multi components, then what was noted
  // since the last check, or every object when the view centre or the
  // update range is another than at the last look at everything.
  static void PruneWhatLeftRange();
  // A mobile whose frame may do something again (it moves, turns idle,
  // animates where it stands, or may start an idle animation): it rejoins
  // the mobiles the frame's movement works on. One that rests (idle, no
  // step, nothing animated, more mobiles around than idle animations play
  // with) leaves them until it is stirred. At teardown it is forgotten.
  static void StirMobile(CMobile* mobile);
  static void ForgetMobile(CMobile* mobile);
  // Every mobile stirred: a tile-data change may make what one wears
  // animate.
  static void StirAllMobiles();
  // Creates, places or moves the object of a move record; a mobile's
  // move is queued as a step (ObjectMovement.cpp).
  static void HandleMove(const MoveRecord& record);
  // Once per world frame: the steps of every mobile but the player, idle
  // states and animations, the player's war-mode facing, animated tiles.
  static void UpdateMovement();

  // The held object; cleared by startup.
  static HeldObject held;
  // What the macros call the last object (the last used) and the last skill.
  static uint32_t lastObjectSerial;
  static uint16_t lastObjectGraphic;
  static int32_t lastSkill;
};

// Makes the object of a container-content record and puts it into its
// container. A missing container drops the record; so does a record that
// would replace its own container, the player, or an object the container
// lies inside. Returns the new object or null.
CDynamicObj* NewDynamicObjByKind(const ContainerContentRecord& record);
// The class a new object of the serial and graphic is made as (the test
// order of the object manager and the movement code).
CDynamicObj* NewObjectOfKind(uint32_t serial, uint16_t graphic, int8_t increment);
// The class of an item a handler makes itself: a corpse (graphic 8198) and a
// map item only when `corpseAndMap`, then a spellbook, a container, or a
// pooled object; tried in that order.
CDynamicObj* NewItemOfKind(uint32_t serial, uint16_t graphic, int8_t increment, bool corpseAndMap);
// The lifted object made again from its saved record and put back where it
// came from (a refused lift): on its wearer's layer, into its container at
// its place, or at its world position. False when its place is gone.
bool RestoreLiftedObject(const HeldObject& held);
// Hue and effective hue of an object from a packet's hue.
void SetObjectHueFromPacket(CObj* object, uint16_t packetHue);

// While an object is dragged, drops the object of that serial into the
// known container of the other (x -1, y -1, z 255) and ends the drag; the
// lifted object itself is gone from the world while it is held.
void DropSerialInto(uint32_t itemSerial, uint32_t containerSerial);
// The double-click action.
void UseObject(CObj* object);
// The single-click label of a static (dynamic objects get their name from
// the server).
void GetLabelGump(CObj* object);
// The most recently placed world object at the tile whose height span holds
// z, or null.
CObj* FindWorldObjectAt(int32_t x, int32_t y, int32_t z);
// Sends the text command "skill 0" and remembers the skill.
void SendUseSkillRequest(int32_t skill);

// Graphic predicates.
int32_t GetSpellbookType(uint16_t graphic);
bool IsSpellbookGraphic(uint16_t graphic);
bool IsCoinGraphic(uint16_t graphic);
bool IsScrollGraphic(uint16_t graphic);

// The application's world requests (WorldServices) served by the object and
// map managers; installed by their start-up.
void InstallWorldServices();
// Clears the held-object state and the macros' last object and skill.
void ResetObjectManagerState();
