/*
 * Decodes server packets about fighting and targeting and turns each into changes of shared state,
 * overhead texts, windows or draw-list updates. The handlers read fields in wire order through a
 * running offset, so skipping or reordering a read shifts every later field. What outlasts a
 * packet goes to g_CombatState, g_TargetCursor and g_App. The three target requests share one
 * setup step that installs the pick callback, and a cancel replies with the cursor state they
 * left. Objects are looked up by serial at each use, since one may be gone by the next packet.
 */
#include "net/CombatPackets.h"

#include <cstdio>
#include <vector>

#include "app/App.h"
#include "app/KOReport.h"
#include "app/MemoryManager.h"
#include "audio/AudioServices.h"
#include "automation/AutomationServices.h"
#include "gumps/GumpManager.h"
#include "gumps/InputControl.h"
#include "gumps/MouseManager.h"
#include "menus/ServerPickers.h"
#include "net/ClientPackets.h"
#include "net/CombatServices.h"
#include "net/NetServices.h"
#include "net/PacketFields.h"
#include "render/DrawItem.h"
#include "render/GraphicManager.h"
#include "windows/TargetGump.h"
#include "world/Mobile.h"
#include "world/MultiPreview.h"
#include "world/ObjectManager.h"
#include "world/PathManager.h"
#include "world/Targeting.h"
#include "world/Walking.h"
#include "world/WorldLists.h"

// Keeps serials rather than object pointers, so an object that is deleted leaves no dangling
// reference here.
CombatState g_CombatState;

namespace {

constexpr int32_t kOverheadFont = 3;
constexpr uint16_t kOverheadHue = 0x3B2;
constexpr int32_t kDeathAction = 1;
constexpr int32_t kDeathSong = 42;
constexpr uint8_t kTargetCancelFlags = 3;
constexpr int32_t kPathEvery = 20;
constexpr int32_t kPathNodeLimit = 500;
constexpr int kEventSwing = 19, kEventTarget = 13;
// Five 16-bit values, graphic, hue, x, y and z, make 10 bytes per record; the count must match the
// reads in HandleListTarget.
constexpr size_t kListRecordValues = 5;

// Widens char by char without decoding, which suits the ASCII literals and formatted numbers
// passed here but not UTF-8 text.
std::u16string Wide(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

// Shows nothing while there is no player object.
void OverPlayer(const char* text) {
  if (CPlayerMobile* player = WorldLists::player) player->AddBark(Wide(text), kOverheadFont, kOverheadHue);
}

// Gives null both for an unknown serial and for a pointer that fails the live check, so callers
// need only one test.
CDynamicObj* Known(uint32_t serial) {
  CDynamicObj* obj = FindObjectBySerial(serial);
  return IsLivePointer(obj) ? obj : nullptr;
}

// Taking the object out and adding it again makes the draw list place it anew; an unknown serial
// does nothing.
void Redraw(uint32_t serial) {
  if (CDynamicObj* obj = Known(serial)) {
    obj->RemoveFromDrawList();
    obj->AddToDrawList();
  }
}

// The target callback every request installs.
void TargetPicked(CDrawItem* picked) { SendTargetObject(picked); }

// Leaves the cursor flags alone: only HandleTargetRequest has a flags byte to store, and it does
// so after this call.
void BeginRequest(uint8_t type, uint32_t cursorId) {
  BeginTargeting();
  g_TargetCursor.type = type;
  g_TargetCursor.cursorId = cursorId;
  g_App.targetCallback = TargetPicked;
}

}  // namespace

// The flag comes first in the packet but last in the event, after attacker and defender.
void HandleSwing(const PacketView& packet) {
  int32_t pos = 0;
  const uint8_t flag = FieldU8(packet, pos);
  const uint32_t attacker = FieldU32(packet, pos);
  const uint32_t defender = FieldU32(packet, pos);
  g_CombatState.lastSwingDefender = defender;
  AutomationServicesSlot::Get().NotifyEventValues(kEventSwing, "iii", {{attacker, {}}, {defender, {}}, {flag, {}}});
}

namespace {

// The attack target is drawn in its notoriety's colour: the rectangles of
// the target left and of the one taken are announced, so that the colour
// shows and goes at the next frame rather than at some unrelated redraw.
void SetAttackTarget(uint32_t serial) {
  const uint32_t before = g_CombatState.attackTarget;
  g_CombatState.attackTarget = serial;
  if (before == serial) return;
  for (uint32_t changed : {before, serial})
    if (changed) CDrawItem::InvalidateRect(Known(changed));
}

}  // namespace

namespace {
// A mobile that goes takes the granted attack with it: a later mobile of
// the same serial is not drawn as the target the server named.
class CombatStateServices : public CombatServices {
 public:
  uint32_t AttackTarget() override { return g_CombatState.attackTarget; }
  // Clears only on a match, so the removal of some other mobile leaves the current target
  // standing.
  void ClearAttackTarget(uint32_t serial) override {
    if (serial != 0 && g_CombatState.attackTarget == serial) g_CombatState.attackTarget = 0;
  }
};
CombatStateServices g_combatServices;
}  // namespace

// The slot gets the address of a static object, so removal only resets the pointer and frees
// nothing.
void InstallCombatServices() { CombatServicesSlot::Set(&g_combatServices); }
void RemoveCombatServices() { CombatServicesSlot::Set(nullptr); }

void HandleAttackGranted(const PacketView& packet) {
  int32_t pos = 0;
  const uint32_t serial = FieldU32(packet, pos);
  // A grant for a serial the client does not know stores 0, which also drops the previous target.
  SetAttackTarget(Known(serial) ? serial : 0);
}

void HandleAttackEnded(const PacketView&) { SetAttackTarget(0); }

// The logout closing of gumps runs for each action value. Action 1 then closes the modal window
// and stops; other values go on to the death screen, the song and the end of war mode.
void HandlePlayerDeath(const PacketView& packet) {
  int32_t pos = 0;
  const uint8_t action = FieldU8(packet, pos);
  CGumpManager::CloseGumpsForLogout();
  // The modal window and the server's open text picker or text query go.
  auto closeModal = [] {
    CloseCurrentServerQuestion();
    // Read only after the server question has closed, so this is the modal window as that call
    // left it.
    if (CGump* modal = CGumpManager::modal) delete modal;
  };
  if (action == kDeathAction) {
    closeModal();
    return;
  }
  if (CGump* captured = MouseManager::GetCapture(); captured && captured->IsDragGump())
    delete captured;
  closeModal();
  GraphicManager::DeathScreenCounter = 1;
  // The overhead texts of every object and the system texts go.
  // A deletion that takes the next window with it starts the walk again.
  for (CGump* g = CGumpManager::head; g;) {
    // The live reference turns empty when its gump is deleted, so an empty next could mean the end
    // of the list or a neighbour lost with g. Reading last before the delete tells the two apart:
    // the end stops the walk, a lost neighbour restarts it at the head.
    const bool last = g->next == nullptr;
    const LiveRef<CGump> next = g->next;
    if (g->IsBark()) delete g;
    g = last ? nullptr : next ? next.get() : CGumpManager::head;
  }
  Audio().PlayServerSong(kDeathSong);
  if (WorldLists::player && WorldLists::player->warMode) CApp::SetWarMode(0);
}

// A zero in either serial ends following. Otherwise the text appears over the followed object, and
// if that object is unknown the state stays as it was.
void HandleFollow(const PacketView& packet) {
  int32_t pos = 0;
  const uint32_t follower = FieldU32(packet, pos);
  const uint32_t followed = FieldU32(packet, pos);
  if (follower == 0 || followed == 0) {
    g_CombatState.journalLabel = "YOU";
    OverPlayer("No longer following.");
    g_CombatState.following = false;
    // A zero follower with a known followed mobile shows only that.
    return;
  }
  if (CDynamicObj* obj = Known(followed)) {
    g_CombatState.journalLabel = "???";
    obj->AddBark(Wide("Now following."), kOverheadFont, kOverheadHue);
    g_CombatState.following = true;
  }
}

// With first 0, second acts as a code: 0 is an illegal group, 1 a removal. Otherwise first must be
// the player's own serial; other pairs show nothing.
void HandleGroup(const PacketView& packet) {
  int32_t pos = 0;
  const uint32_t first = FieldU32(packet, pos);
  const uint32_t second = FieldU32(packet, pos);
  if (first == 0 && second == 0) {
    OverPlayer("Illegal group.");
  } else if (first == 0 && second == 1) {
    OverPlayer("Removed from group.");
  } else if (WorldLists::player && first == WorldLists::player->serial()) {
    if (CDynamicObj* obj = Known(second)) obj->AddBark(Wide("Now grouped."), kOverheadFont, kOverheadHue);
  }
}

void HandlePathRequest(const PacketView& packet) {
  int32_t pos = 0;
  const int32_t x = FieldU16(packet, pos);
  const int32_t y = FieldU16(packet, pos);
  const int32_t z = int16_t(FieldU16(packet, pos));
  int32_t& countdown = g_CombatState.pathCountdown;
  // From 20, eighteen requests count down to 2 and return; the nineteenth reaches 1, is served and
  // sets 20 again. A served request uses up its turn even if no walk starts.
  if (--countdown > 1) return;
  countdown = kPathEvery;
  char text[96];
  snprintf(text, sizeof text, "%d %d %d", x, y, z);
  OverPlayer(text);
  snprintf(text, sizeof text, "Pathfinding to %d, %d, %d.", x, y, z);
  OverPlayer(text);
  CPlayerMobile* player = WorldLists::player;
  if (!player || g_PathWalker.active) return;
  int32_t sx = 0, sy = 0, sz = 0;
  // The search starts from the predicted tile, not from the position stored in the player object.
  PredictedPlayerTile(&sx, &sy, &sz);
  if (PathNode* found = PathManager::FindPath(sx, sy, sz, x, y, z, kPathNodeLimit, 0))
    StartPathWalk(found, player->direction & 7);
}

void HandleObjectLight(const PacketView& packet) {
  int32_t pos = 0;
  const uint32_t serial = FieldU32(packet, pos);
  const uint8_t level = FieldU8(packet, pos);
  // A level for an unknown object is dropped, not kept until the object appears.
  if (CDynamicObj* obj = Known(serial)) obj->SetPersonalLight(level);
}

void HandleWarModeState(const PacketView& packet) {
  int32_t pos = 0;
  const uint8_t flag = FieldU8(packet, pos);
  // The style bytes are stored before the flag is applied, so they are already current when
  // SetWarModeFlag runs.
  for (uint8_t& b : g_App.warModeBytes) b = FieldU8(packet, pos);
  CApp::SetWarModeFlag(flag);
}

// The reply must be built before the flags are zeroed, because it repeats the stored cursor id and
// flags. Serial 0 with x and y 0xFFFF marks the cancel.
void SendTargetCancel() {
  NetServicesSlot::Get().SendPacket(BuildTargetResponsePacket(0, 0, 0xFFFF, 0xFFFF, 0, 0));
  EndTargeting();
  g_TargetCursor.flags = 0;
  CInputControlGump::ForgetPickOwner();
}

void HandleTargetRequest(const PacketView& packet) {
  int32_t pos = 0;
  const uint8_t type = FieldU8(packet, pos);
  const uint32_t cursorId = FieldU32(packet, pos);
  const uint8_t flags = FieldU8(packet, pos);
  // Checked before BeginRequest, so the reply carries the id of the earlier request, not the one
  // in this packet.
  if (flags == kTargetCancelFlags) {
    SendTargetCancel();
    return;
  }
  BeginRequest(type, cursorId);
  g_TargetCursor.flags = flags;
  // The flags say what the target is for: neutral, harmful or beneficial.
  g_App.targetKind = flags;
  AutomationServicesSlot::Get().NotifyEventValues(kEventTarget, "iii", {{type, {}}, {cursorId, {}}, {flags, {}}});
}

void HandleMultiTarget(const PacketView& packet) {
  int32_t pos = 0;
  const uint8_t type = FieldU8(packet, pos);
  const uint32_t cursorId = FieldU32(packet, pos);
  BeginRequest(type, cursorId);
  // Type and cursor id take 5 bytes, so the skip lands on offset 17; four 16-bit values then end
  // at 25, which with the id byte makes the 26-byte packet.
  pos += 12;
  const int32_t multi = FieldU16(packet, pos);
  const int32_t dx = int16_t(FieldU16(packet, pos));
  const int32_t dy = int16_t(FieldU16(packet, pos));
  const int32_t dz = int16_t(FieldU16(packet, pos));
  if (g_MultiPreview) g_MultiPreview->LoadFromMulti(multi, dx, dy, dz);
}

void HandleListTarget(const PacketView& packet) {
  int32_t pos = 0;
  const uint8_t type = FieldU8(packet, pos);
  const uint32_t cursorId = FieldU32(packet, pos);
  BeginRequest(type, cursorId);
  const int32_t dx = int16_t(FieldU16(packet, pos));
  const int32_t dy = int16_t(FieldU16(packet, pos));
  const int32_t dz = int16_t(FieldU16(packet, pos));
  const uint16_t count = FieldU16(packet, pos);
  // The records the packet really holds: a count above them is cut.
  const size_t room = PacketReaderAt(packet, pos).remaining();
  // Division rounds down, so a partial record is ignored: with 25 bytes left and 4 announced, held
  // is 2 and two records are read.
  const size_t held = room / (kListRecordValues * 2);
  if (count > held)
    KOReport::warning("HandleListTarget: %u records announced, the packet holds %zu; the rest is dropped.\n",
                      unsigned(count), held);
  std::vector<PreviewListRecord> records(count < held ? count : held);
  for (PreviewListRecord& r : records) {
    r.graphic = FieldU16(packet, pos);
    r.hue = FieldU16(packet, pos);
    r.x = int16_t(FieldU16(packet, pos));
    r.y = int16_t(FieldU16(packet, pos));
    r.z = int16_t(FieldU16(packet, pos));
  }
  if (g_MultiPreview) g_MultiPreview->LoadFromList(records, dx, dy, dz);
}

void HandleCombatant(const PacketView& packet) {
  int32_t pos = 0;
  const uint32_t serial = FieldU32(packet, pos);
  // The old combatant is redrawn before its serial is overwritten, as nothing else here remembers
  // it.
  if (g_CombatState.combatant != 0) Redraw(g_CombatState.combatant);
  g_CombatState.combatant = serial;
  if (serial == 0) return;
  CDynamicObj* obj = Known(serial);
  if (!obj) return;
  Redraw(serial);
  // The cast is valid only for mobiles, so other objects are redrawn but open no window.
  if (obj->IsMobile()) OpenCombatantGump(static_cast<CMobile*>(obj));
}
