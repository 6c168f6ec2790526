// The drawing of corpses, mobiles and the player: rectangle, hidden test and
// draw.
//
// A mobile is drawn from animation frames: its shadow, its mount, its body
// and, for people, what it wears in the layer order of its direction. The
// rectangle is computed once per insertion from the frames shown then; it
// is wider than the body so that equipment, the mount and the shadow stay
// inside it. Creatures larger than a tile are drawn in bands by their
// components (BigMobComponent.h); the owner itself keeps to its base line.
// A mobile keeps the plan of frames its drawing made while it shows the
// same, across redraws: an unchanged figure's draw replays the plan, and
// each band of an owner draws only its rows of the same frames.
#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <vector>

#include "app/KOCfg.h"
#include "app/MemoryManager.h"
#include "app/ServerFeatures.h"
#include "data/BodyTypes.h"
#include "data/DataChanges.h"
#include "data/DefTables.h"
#include "data/HueManager.h"
#include "net/CombatServices.h"
#include "render/AnimFrameKeep.h"
#include "render/BigMobComponent.h"
#include "render/CellItems.h"
#include "render/CircleOfTransparency.h"
#include "render/DrawView.h"
#include "render/Effects.h"
#include "render/KeptLayer.h"
#include "render/MobileDrawServices.h"
#include "render/MobileDraw_local.h"
#include "render/ObjectDraw.h"
#include "render/SeatedMobiles.h"
#include "world/DeathLinks.h"
#include "world/MapManager.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/TileData.h"
#include "world/WorldLists.h"
#include "world/WorldObjectServices.h"

namespace {

constexpr int32_t kNoShadowBodies[] = {21, 52, 95, 150, 151, 221};
constexpr uint32_t kStatusGreyBit = 0x80;
constexpr uint16_t kHueFlags = 0xBFFF;   // the hue number and the partial-hue bit
constexpr int32_t kShardSetHue = 8, kHelpCustomerHue = 53, kHelpCustomerInSetHue = 368;
constexpr uint16_t kHairCover = 8270;
constexpr int32_t kHairCoverLayer = 22;
constexpr int32_t kCoveringHeight = 20;
constexpr uint32_t kCoveringFlags = kTileFlagRoof | kTileFlagSurface;

bool CastsShadow(int32_t body) { return std::find(std::begin(kNoShadowBodies), std::end(kNoShadowBodies), body) == std::end(kNoShadowBodies); }

// The entry of a body table, or null.
const DefEntry* DefEntryOf(DefTableId table, int32_t id) {
  const ArtTable* t = GetDefTable(table);
  if (!t || id < 0 || id > 0xFFFF || !t->contains(uint16_t(id))) return nullptr;
  return t->find(uint16_t(id));
}

uint16_t WithPartialFlag(CDynamicObj* item, uint16_t hue) {
  if (hue != kMobileGreyHue && (GetItemTileFlags(uint32_t(item->graphic)) & kTileFlagPartialHue)) hue |= 0x8000;
  return hue;
}

// A creature body, or a rider of a creature mount: the parts below the base
// line belong to the components.
bool DrawsInBands(CMobile* m) {
  CDynamicObj* mount = m->IsMounted() ? m->layers[kMountLayer] : nullptr;
  return BodyIsCreatureType(m->graphic) ||
         (mount && BodyIsCreatureType(MountItemToBody(mount->graphic)));
}

// The cell shift of a figure whose frames span `r`: how far they reach
// right of the anchor in tile widths, rounded to the nearest; none for a
// reach of up to half a tile.
int32_t CellShiftOf(const ScreenRect& r, const MobileAnchor& a) {
  const int32_t s = r.right - a.x + kTileStepPixels;
  return s > 2 * kTileStepPixels ? s / (2 * kTileStepPixels) : 0;
}

ScreenRect ClipToBaseLine(const ScreenRect& clip, int32_t baseLine, bool bands) {
  ScreenRect r = clip;
  if (bands && !CBigMobComponent::drawingComponent) r.bottom = std::min(r.bottom, baseLine - DrawView::offsetY);
  return r;
}

// What a mobile's drawing draws, in order: each frame with its place from
// the anchor, its colours and its kept form. The frame choice, the lookups
// of worn items, layers and groups cost more than drawing a figure's few
// hundred runs, so the plan made at a draw serves the mobile's later draws
// (a rider's bands in the same redraw, the next redraws) while it shows the
// same; the frame choice's writes into the mobile are kept with it and made
// again at each reuse. A mobile playing an action shows another frame at
// nearly every redraw but the same groups: its plan keeps them and serves
// every frame of the action, each frame's taken from them when shown.
constexpr int32_t kActionFigureFrames = 32;
struct DrawPlan {
  // What a replay reads lies first, in a few lines: whether the plan is
  // kept, its figure, what it was made from (the worn items listed, not
  // all the layers); then the rows its frames cover, then the frames.
  bool kept = false;
  // The plan follows an action's frames; the action's frame its frames
  // are now taken at (-1 for none), and whether every frame of its groups
  // was found at its making, so that another of the action's frames may
  // be taken from them (a frame missing there may be found elsewhere, and
  // the plan would have other frames).
  bool acting = false;
  bool followable = false;
  // Every member starts at zero, so that the table of plans takes no
  // writing at start-up (its pages stay untouched until a mobile is
  // drawn); a plan's frames are set when it is made, before any is read.
  int32_t shownFrame = 0;
  // The redraw that last drew from the plan, and the one that made it.
  uint32_t usedPass = 0;
  uint32_t madePass = 0;
  // The redraw in which the plan was last found to hold (PlanHolds).
  uint32_t heldPass = 0;
  // The frames as one figure, asked for at the plan's first replay (a plan
  // made and never drawn again would pay for it in vain), good while the
  // kept figures' generation stands; null when they make none.
  bool figureAsked = false;
  uint64_t figureGeneration = 0;
  const KeptFigure* figure = nullptr;
  // A plan that follows an action: the figure of each of its frames, known
  // for the frames whose bit is set, at that kept figures' generation; the
  // rows of each frame met whose rows are known (they stand while the plan
  // does); and the action's frame the frames below are taken at. A frame
  // whose figure and rows are known is shown without its frames: they are
  // taken only when drawn one by one or asked for as a figure.
  uint32_t actionFiguresKnown = 0;
  uint64_t actionFiguresGeneration = 0;
  const KeptFigure* actionFigures[kActionFigureFrames] = {};
  uint32_t actionRowsKnown = 0;
  struct Rows {
    int32_t first, end;
  } actionRows[kActionFigureFrames] = {};
  int32_t opsFrame = 0;
  // The kept frames' generation the frames' kept forms were found at.
  uint64_t keptGeneration = 0;
  int32_t count = 0;
  bool flip = false;
  bool bands = false;
  // The body's number is a foliage graphic's (see CMobile::DrawClip).
  bool foliage = false;
  // The frame choice's writes into the mobile.
  bool bodyGroup = false;
  int32_t frameCount = 0;
  int32_t mountOffset = 0;
  // The rows from the anchor that every frame (a shadow at half height)
  // lies within, when each frame's are known: a band below them all draws
  // none of the frames.
  bool rowsKnown = false;
  int32_t firstRow = 0, rowEnd = 0;
  // The redraw that drew the mobile itself (so found it not hidden), where
  // it stood and the cuts of roofs and floors then: its bands, asked whether
  // they are hidden in the same redraw, answer without the owner's look
  // through five cells.
  struct Shown {
    uint32_t pass = 0;
    int32_t x = 0, y = 0, z = 0;
    int32_t roofCut = 0, cutOff = 0, cutOffZ = 0;
  } shown;
  // What the plan was made from: the mobile as it was left by making it,
  // and what the drawing asks around it (the data, the paperdoll's hidden
  // layers, the equipment order's expansion rule).
  struct Key {
    uint64_t dataStamp = 0;
    const CMobile* mobile = nullptr;
    const MobileDrawServices* services = nullptr;
    uint32_t serial = 0;
    int32_t graphic = 0, direction = 0, action = 0, repeatLeft = 0, actionFrame = 0, frameCounter = 0;
    int32_t running = 0, idle = 0, warMode = 0;
    uint8_t dead = 0;
    bool playerGhost = false;
    bool expansion = false;
    uint8_t sets = 0;
    uint32_t worn = 0;    // bit l: layer l holds a live item
    MobileHues hues;
    // The worn items in the order of their layers, what they are and their
    // hues.
    struct Worn {
      const CDynamicObj* item = nullptr;
      uint16_t graphic = 0, hue = 0;
    };
    Worn items[CMobile::ActionRectMemo::kLayers];
  } key;

  struct Op {
    AnimFrame frame;
    KeptAnimFrame* kept = nullptr;   // FindKeptAnimFrame's answer at keptGeneration
    // The group the frame was taken from and how (FetchedFrame), for a
    // plan that follows an action.
    const uint8_t* group = nullptr;
    size_t groupSize = 0;
    int32_t groupFrames = 0;
    bool fromAction = false;
    bool cutToLast = false;
    AnimPalette palette;
    int32_t dy = 0;        // from the anchor (the rider raise)
    uint16_t hue = 0;
    bool shadow = false;
    // The frame's rows from the anchor, [firstRow, rowEnd), when its kept
    // form knows them: a band's draw passes over the frames its rows miss
    // without asking for their kept form and colours.
    bool rowsKnown = false;
    int32_t firstRow = 0, rowEnd = 0;
  };
  // The body's shadow, the mount's shadow and frame, the body and one frame
  // for each layer of the equipment's order: no drawing has more.
  static constexpr int32_t kMostOps = 4 + kMobileLayerOrderLength;
  Op ops[kMostOps];

  void Add(const FetchedFrame& f, AnimPalette palette, int32_t dy, uint16_t hue, bool shadow) {
    if (count < kMostOps)
      ops[count++] = Op{f.frame,     nullptr,     f.group.data, f.group.size, f.group.frameCount,
                        f.fromAction, f.cutToLast, palette,      dy,           hue,
                        shadow};
  }
  void Missed() { followable = false; }
};

// Draws each frame as the making of a plan hands it over: the drawing of a
// mobile whose plan is not kept.
struct DrawNow {
  bool flip = false;
  MobileAnchor a;
  ScreenRect clip;
  void Add(const FetchedFrame& f, AnimPalette palette, int32_t dy, uint16_t hue, bool shadow) const {
    if (shadow)
      DrawAnimFrameShadow(flip, a.x, a.y + dy, clip, f.frame);
    else
      DrawAnimFrame(flip, hue, a.x, a.y + dy, clip, palette, f.frame);
  }
  void Missed() const {}
};

bool SameHues(const MobileHues& a, const MobileHues& b) {
  return a.body == b.body && a.overrideHue == b.overrideHue && a.overridden == b.overridden && a.ghost == b.ghost &&
         a.shardOrHelp == b.shardOrHelp && a.allGrey == b.allGrey;
}

// The expansion animation sets in use, one bit each.
uint8_t AnimSetsInUse() {
  return uint8_t((IsExpansionAnimEnabled(1) ? 1 : 0) | (IsExpansionAnimEnabled(2) ? 2 : 0));
}

bool PlayerIsGhost() {
  CPlayerMobile* player = WorldLists::player;
  return player && player->IsGhost();
}

// The mobile's fields the plan is made from, the hues it is drawn with and
// the worn items (what they are and their hues), read in place.
void TakeKey(CMobile* m, const MobileHues& h, DrawPlan::Key* key) {
  key->dataStamp = DataChanges::Count();
  key->mobile = m;
  key->services = &MobileDrawServicesSlot::Get();
  key->serial = m->serial();
  key->graphic = m->graphic;
  key->direction = m->direction;
  key->action = m->actionId;
  key->repeatLeft = m->actionRepeatLeft;
  key->actionFrame = m->GetActionFrame();
  key->frameCounter = m->frameCounter;
  key->running = m->running;
  key->idle = m->idle;
  key->warMode = m->warMode;
  key->dead = m->dead;
  key->playerGhost = PlayerIsGhost();
  key->expansion = CharListExpansionFeatures();
  key->sets = AnimSetsInUse();
  key->hues = h;
  key->worn = 0;
  int32_t n = 0;
  for (int32_t layer = 1; layer < CMobile::ActionRectMemo::kLayers; ++layer) {
    CDynamicObj* item = m->layers[layer];
    if (!item) continue;
    key->items[n++] = DrawPlan::Key::Worn{item, item->graphic, item->hue};
    key->worn |= uint32_t(1) << layer;
  }
}

// Whether the key is the mobile's now, read in place, cheap fields first.
// While an action plays, its frame is the plan's to follow, and the frame
// counter chooses nothing.
bool KeyHolds(CMobile* m, int32_t actionFrame, const MobileHues& h, const DrawPlan::Key& key) {
  if (key.mobile != m || key.dataStamp != DataChanges::Count() || key.serial != m->serial() ||
      key.graphic != m->graphic || key.direction != m->direction || key.action != m->actionId ||
      key.repeatLeft != m->actionRepeatLeft || (key.actionFrame < 0) != (actionFrame < 0) ||
      (actionFrame < 0 && key.frameCounter != m->frameCounter) || key.running != m->running || key.idle != m->idle ||
      key.warMode != m->warMode || key.dead != m->dead || !SameHues(key.hues, h) ||
      key.services != &MobileDrawServicesSlot::Get() || key.playerGhost != PlayerIsGhost() ||
      key.expansion != CharListExpansionFeatures() || key.sets != AnimSetsInUse())
    return false;
  // The live layers, each the item listed next, of the same look.
  uint32_t worn = 0;
  int32_t n = 0;
  for (int32_t layer = 1; layer < CMobile::ActionRectMemo::kLayers; ++layer) {
    CDynamicObj* item = m->layers[layer];
    if (!item) continue;
    worn |= uint32_t(1) << layer;
    const DrawPlan::Key::Worn& w = key.items[n++];
    if (w.item != item || w.graphic != item->graphic || w.hue != item->hue) return false;
  }
  return worn == key.worn;
}

template <class Sink>
void PlanMount(CMobile* m, const MountChoice& mount, const MobileHues& h, Sink* plan) {
  const int32_t action = mount.inTable ? MountAction(mount.body, m->actionId) : m->actionId;
  if (action == 13) return;
  FetchedFrame f;
  if (!WornFrame(m, mount.body, action, &f)) {
    if (f.groupFound) plan->Missed();
    return;
  }
  uint16_t hue = uint16_t(mount.item->hue & kHueFlags);
  CPlayerMobile* player = WorldLists::player;
  if (h.allGrey || m->IsGhost() || (player && player->IsGhost())) hue = kMobileGreyHue;
  plan->Add(f, AnimPalette(), 0, 0, true);
  plan->Add(f, f.group.palette, 0, hue, false);
}

template <class Sink>
void PlanEquipment(CMobile* m, int32_t raise, const MobileHues& h, Sink* plan) {
  const uint8_t* order = EquipmentOrder(m->direction, WornItem(m, 13));
  // Only a mobile shown dying takes items from its corpse: the others' 25
  // layers are read straight from the mobile.
  const bool fromCorpse = (m->serial() & 0x80000000u) != 0;
  for (int32_t i = 0; i < kMobileLayerOrderLength; ++i) {
    const int32_t layer = order[i];
    if (layer == kMountLayer) continue;
    CDynamicObj* item = m->GetLayer(layer);
    if (!item) item = fromCorpse ? WornItem(m, layer) : nullptr;
    if (!item || SkipsLayer(m, layer, item)) continue;
    uint16_t hue = item->hue;
    const int32_t anim = EquipmentAnim(item, m->graphic, &hue);
    FetchedFrame f;
    if (anim < 0) continue;
    if (!WornFrame(m, anim, m->actionId, &f)) {
      if (f.groupFound) plan->Missed();
      continue;
    }
    plan->Add(f, f.group.palette, -raise, ItemHue(h, item, hue), false);
  }
}

}  // namespace

MobileHues HuesOf(CMobile* m) {
  MobileHues h;
  CPlayerMobile* player = WorldLists::player;
  if (m->IsPlayer()) {
    h.allGrey = (m->status & kStatusGreyBit) != 0;
    h.body = h.allGrey ? kMobileGreyHue : uint16_t(m->hue & kHueFlags);
    if (!h.allGrey && (m->hue & 0x3FFF) == 0)
      if (const DefEntry* e = DefEntryOf(kDefBody, m->graphic)) h.body = uint16_t(e->hue);
    return h;
  }
  MobileDrawServices& services = MobileDrawServicesSlot::Get();
  const uint32_t serial = m->serial();
  if (services.HighlightedUnderPointer(m) || (serial != 0 && serial == services.CurrentOpponent()) ||
      (serial != 0 && serial == CombatServicesSlot::Get().AttackTarget())) {
    h.overrideHue = uint16_t(GetNotorietyHue(m));
    h.overridden = true;
  }
  if (m->status & kStatusGreyBit) {
    h.overrideHue = kMobileGreyHue;
    h.overridden = true;
  }
  const bool inSet = services.InShardSerialSet(serial);
  if (inSet) {
    h.overrideHue = kShardSetHue;
    h.overridden = true;
  }
  if (serial != 0 && serial == services.HelpQueueCustomer()) {
    h.overrideHue = inSet ? kHelpCustomerInSetHue : kHelpCustomerHue;
    h.overridden = true;
  }
  h.shardOrHelp = inSet || (serial != 0 && serial == services.HelpQueueCustomer());
  h.ghost = m->IsGhost() || (player && player->IsGhost());
  if (h.overridden) {
    h.body = h.overrideHue;
  } else {
    h.body = uint16_t(m->hue & kHueFlags);
    if ((m->hue & 0x3FFF) == 0)
      if (const DefEntry* e = DefEntryOf(kDefBody, m->graphic)) h.body = uint16_t(e->hue);
  }
  if (h.ghost && !h.shardOrHelp) h.body = kMobileGreyHue;
  return h;
}

uint16_t ItemHue(const MobileHues& h, CDynamicObj* item, uint16_t itemHue) {
  if (h.allGrey) return kMobileGreyHue;
  uint16_t hue = h.overridden ? h.overrideHue : uint16_t(itemHue & kHueFlags);
  if (h.ghost && !h.shardOrHelp) hue = kMobileGreyHue;
  return WithPartialFlag(item, hue);
}

MobileAnchor AnchorOf(CMobile* m) {
  MobileAnchor a;
  a.base = (m->x + m->y) * kTileStepPixels + (5 - m->drawnZ) * kZUnitPixels;
  m->GetScreenAnchor(&a.x, &a.y);
  return a;
}

MobileAnchor CorpseAnchorOf(CCorpse* c) {
  MobileAnchor a;
  a.x = (c->x - c->y + DrawView::viewColumn) * kTileStepPixels + 1;
  a.y = (c->x + c->y) * kTileStepPixels - c->z * kZUnitPixels + 20;
  a.base = a.y;
  return a;
}

int32_t DrawnBody(CMobile* m) {
  if (m->graphic == 402 || m->graphic == 403) return m->graphic - 2;
  return m->graphic;
}

MobileFrameState StateOf(CMobile* m) {
  MobileFrameState s;
  const bool player = m->IsPlayer();
  s.frameCounter = player ? g_GlobalFrameCounter : m->frameCounter;
  s.actionFrame = m->GetActionFrame();
  s.repeatCounter = m->actionRepeatLeft;
  s.running = player ? g_Walk.running != 0 : m->running != 0;
  s.mobile = m;
  return s;
}

bool FetchedFrame::Fetch(const FrameChoice& choice) {
  if (!FetchAnimGroup(choice.group, &group)) return false;
  return choice.frame >= 0 && choice.frame < group.frameCount && group.Frame(choice.frame, &frame);
}

bool MobileBodyFrame(CMobile* m, FetchedFrame* out) {
  int32_t action = m->actionId;
  const FrameChoice choice = MobileFrameChoice(DrawnBody(m), m->direction, StateOf(m), &action);
  m->actionId = action;
  if (!FetchAnimGroup(choice.group, &out->group)) return false;
  m->actionFrameCount = out->group.frameCount;
  out->groupFound = true;
  out->fromAction = choice.fromAction;
  out->cutToLast = false;
  return choice.frame < out->group.frameCount && out->group.Frame(choice.frame, &out->frame);
}

bool WornFrame(CMobile* m, int32_t anim, int32_t action, FetchedFrame* out) {
  FrameChoice choice = MobileFrameChoice(anim, m->direction, StateOf(m), &action);
  if (!FetchAnimGroup(choice.group, &out->group)) return false;
  out->groupFound = true;
  if (out->group.frameCount <= 0) return false;
  choice.frame = std::min(choice.frame, out->group.frameCount - 1);
  out->fromAction = choice.fromAction;
  out->cutToLast = true;
  return out->group.Frame(choice.frame, &out->frame);
}

CDynamicObj* CorpseLayerItem(CCorpse* c, int32_t layer) {
  if (!c || layer < 0 || layer >= CCorpse::kLayerCount) return nullptr;
  const uint32_t serial = uint32_t(c->layerSerials[layer]);
  if (serial == 0) return nullptr;
  for (CDynamicObj* o = c->contents; o; o = static_cast<CDynamicObj*>(o->next))
    if (o->serial() == serial) return o;
  return nullptr;
}

CDynamicObj* WornItem(CMobile* m, int32_t layer) {
  CDynamicObj* item = m->GetLayer(layer);
  if (item) return item;
  if (!(m->serial() & 0x80000000u)) return nullptr;
  CDynamicObj* corpse = GetDeathCorpse(int32_t(m->serial()));
  return corpse && corpse->IsCorpse() ? CorpseLayerItem(static_cast<CCorpse*>(corpse), layer)
                                                     : nullptr;
}

const uint8_t* EquipmentOrder(int32_t direction, CDynamicObj* layer13) {
  bool alternate = false;
  if (layer13) {
    const int32_t anim = GetItemTileData(layer13->graphic).animation;
    alternate = anim >= 921 && anim <= 925 && CharListExpansionFeatures();
  }
  return LayerDrawOrder(direction, alternate);
}

int32_t EquipmentAnim(CDynamicObj* item, int32_t wearerBody, uint16_t* hue) {
  int32_t anim = GetItemTileData(item->graphic).animation;
  if (const DefEntry* e = DefEntryOf(kDefBody, anim)) {
    if (!e->alternatives.empty()) anim = GetDefTable(kDefBody)->resolve(uint16_t(anim), 0);
    if (hue && (*hue & 0x3FFF) == 0) *hue = uint16_t(e->hue);
  }
  if (anim == 538 && (wearerBody == 401 || wearerBody == 745)) anim = 986;
  return IsEquipmentAnim(anim) ? anim : -1;
}

bool SkipsLayer(CMobile* m, int32_t layer, CDynamicObj* item) {
  if (layer == kBackpackLayer) return true;
  if (MobileDrawServicesSlot::Get().IsLayerHidden(m, layer)) return true;
  CDynamicObj* cover = m->GetLayer(kHairCoverLayer);
  return cover && cover->graphic == kHairCover && IsHairLayerItem(item);
}

ScreenRect MobileFrameRect(const AnimFrame& f, bool flip, int32_t ax, int32_t ay, int32_t* height) {
  ScreenRect r;
  int32_t h = f.height;
  r.bottom = ay - f.centreY - 1;
  if (f.centreY >= 0) {
    r.bottom = ay;
    h += f.centreY;
  }
  r.left = ax - (flip ? f.width - f.centreX : f.centreX) - 1;
  r.top = r.bottom - h;
  r.right = r.left + f.width;
  if (height) *height = h;
  return r;
}

ScreenRect CorpseFrameRect(const AnimFrame& f, bool flip, int32_t ax, int32_t ay, bool bottomRule) {
  ScreenRect r;
  r.bottom = ay - f.centreY;
  r.left = ax - (flip ? f.width - f.centreX : f.centreX);
  r.top = r.bottom - f.height;
  r.right = r.left + f.width;
  if (bottomRule && f.centreY >= 0) r.bottom = ay;
  return r;
}

bool ChooseMount(CMobile* m, MountChoice* out) {
  CDynamicObj* item = m->GetLayer(kMountLayer);
  if (!item) return false;
  out->item = item;
  out->graphic = item->graphic;
  const int32_t mountBody = MountItemToBody(item->graphic);
  if (DefEntryOf(kDefBody, mountBody))
    out->graphic = SubstitutedMountItem(GetDefTable(kDefBody)->resolve(uint16_t(mountBody), 0));
  if (const MountRecord* r = FindMountRecord(out->graphic)) {
    out->inTable = true;
    out->body = r->body;
    out->raise = r->raise;
  } else {
    out->body = GetItemTileData(out->graphic).animation;
  }
  return true;
}

int32_t MountAction(int32_t mountBody, int32_t riderAction) {
  const int32_t capped = riderAction < 0 || riderAction > 13 ? 13 : riderAction;
  if (!IsBodyAnimType2(mountBody)) return capped;
  switch (riderAction) {
    case 5: case 6: case 25: return 2;
    case 23: return 0;
    case 24: return 1;
    case 26: case 27: case 28: case 29:
      return mountBody == 187 || mountBody == 188 || mountBody == 791 ? 9 : 5;
    default: return capped;
  }
}

void CCorpse::ComputeRect() {
  const MobileAnchor a = CorpseAnchorOf(this);
  baseLine = a.base;
  cellShift = 0;
  left = right = a.x;
  top = bottom = a.y;
  if (amount >= kNoDrawBody) return;
  const bool flip = IsMirroredDirection(direction & 0x7F);
  FetchedFrame f;
  if (!f.Fetch(CorpseFrameChoice(amount, direction))) return;
  ScreenRect r = CorpseFrameRect(f.frame, flip, a.x, a.y, true);
  cellShift = CellShiftOf(r, a);
  if (IsBodyAnimType3(amount)) {
    for (int32_t layer = 0; layer < 25; ++layer) {
      if (layer == kBackpackLayer) continue;
      CDynamicObj* item = CorpseLayerItem(this, layer);
      if (!item) continue;
      const int32_t anim = GetItemTileData(item->graphic).animation;
      FetchedFrame worn;
      if (!IsEquipmentAnim(anim) || !worn.Fetch(CorpseFrameChoice(anim, direction))) continue;
      Widen(&r, CorpseFrameRect(worn.frame, flip, a.x, a.y, false));
    }
  }
  left = r.left, top = r.top, right = r.right, bottom = r.bottom;
}

void CCorpse::DrawClip(const ScreenRect* clip) {
  if (!clip || amount >= kNoDrawBody || IsInDeathTable(int32_t(serial()), -1)) return;
  CPlayerMobile* player = WorldLists::player;
  const bool playerGhost = player && player->IsGhost();
  uint16_t hue = uint16_t(this->hue & kHueFlags);
  if ((this->hue & 0x3FFF) == 0)
    if (const DefEntry* e = DefEntryOf(kDefCorpse, amount)) hue = uint16_t(e->hue);
  if ((status & kStatusGreyBit) || playerGhost) hue = kMobileGreyHue;
  const MobileAnchor a = CorpseAnchorOf(this);
  const ScreenRect r = ClipToBaseLine(*clip, baseLine, true);
  const bool flip = IsMirroredDirection(direction & 0x7F);
  FetchedFrame f;
  if (!f.Fetch(CorpseFrameChoice(amount, direction))) return;
  DrawAnimFrame(flip, hue, a.x, a.y, r, f.group.palette, f.frame);
  if (!IsBodyAnimType3(amount)) return;
  const uint8_t* order = EquipmentOrder(direction & 0x7F, CorpseLayerItem(this, 13));
  for (int32_t i = 0; i < kMobileLayerOrderLength; ++i) {
    const int32_t layer = order[i];
    if (layer == kBackpackLayer || layer == kMountLayer) continue;
    CDynamicObj* item = CorpseLayerItem(this, layer);
    if (!item) continue;
    uint16_t itemHue = item->hue;
    const int32_t anim = EquipmentAnim(item, amount, &itemHue);
    FetchedFrame worn;
    if (anim < 0 || !worn.Fetch(CorpseFrameChoice(anim, direction))) continue;
    itemHue = playerGhost ? kMobileGreyHue : WithPartialFlag(item, uint16_t(itemHue & kHueFlags));
    DrawAnimFrame(flip, itemHue, a.x, a.y, r, worn.group.palette, worn.frame);
  }
}

namespace {

// The rectangle of the frames a mobile shows; with `shadowRoom`, widened
// for the shadow of bodies that cast one. Sets the base line and the cell
// shift.
ScreenRect ComputedMobileRect(CMobile* m, bool shadowRoom) {
  const MobileAnchor a = AnchorOf(m);
  m->baseLine = a.base;
  m->cellShift = 0;
  ScreenRect r{a.x, a.y, a.x, a.y};
  const int32_t body = DrawnBody(m);
  if (body >= kNoDrawBody) return r;
  FetchedFrame f;
  if (!MobileBodyFrame(m, &f)) return r;
  const bool flip = IsMirroredDirection(m->direction);
  int32_t height = 0;
  r = MobileFrameRect(f.frame, flip, a.x, a.y, &height);
  m->cellShift = CellShiftOf(r, a);
  if (shadowRoom && CastsShadow(body)) {
    r.right += height / 2;
    r.left = a.x - (flip ? f.frame.width - f.frame.centreX : f.frame.centreX) - 21;
  }
  if (!IsBodyAnimType3(body)) return r;
  for (int32_t layer = 1; layer <= kMountLayer; ++layer) {
    if (layer == kBackpackLayer) continue;
    CDynamicObj* item = WornItem(m, layer);
    if (!item) continue;
    int32_t anim = -1;
    if (layer == kMountLayer) {
      MountChoice mount;
      ChooseMount(m, &mount);
      if (mount.inTable) {
        Widen(&r, MountBox(mount.graphic, a.x, a.y));
        continue;
      }
      anim = GetItemTileData(mount.graphic).animation;
      if (!IsEquipmentAnim(anim)) continue;
    } else {
      anim = EquipmentAnim(item, body, nullptr);
      if (anim < 0) continue;
    }
    FetchedFrame worn;
    if (!WornFrame(m, anim, m->actionId, &worn)) continue;
    ScreenRect wr = MobileFrameRect(worn.frame, flip, a.x, a.y, nullptr);
    if (layer == kMountLayer) wr.right += worn.frame.width / 2;
    Widen(&r, wr);
  }
  return r;
}

using ActionRectMemo = CMobile::ActionRectMemo;

// What the rectangle of an action frame is made of, but the frame: the
// body and direction, the action, what is worn, the animation sets and the
// data caches. A dying mobile's layers may come from its corpse: not kept.
bool ActionRectKey(CMobile* m, ActionRectMemo::Key* key) {
  if (m->serial() & 0x80000000u) return false;
  key->stamp = DataChanges::Count();
  key->worn = 0;
  for (int32_t layer = 1; layer < ActionRectMemo::kLayers; ++layer) {
    CDynamicObj* item = m->layers[layer];
    const bool live = item != nullptr;
    key->items[layer] = live ? item : nullptr;
    key->graphics[layer] = live ? item->graphic : 0;
    if (live) key->worn |= uint32_t(1) << layer;
  }
  key->body = m->graphic;
  key->direction = m->direction;
  key->action = m->actionId;
  key->repeatLeft = m->actionRepeatLeft;
  key->sets = AnimSetsInUse();
  return true;
}

// Whether the key of the memo is the mobile's now, read in place: a crowd
// asks at every frame change, and building a key to compare cost more than
// the rest of the kept rectangle's answer. Cheap fields first.
bool ActionRectKeyHolds(CMobile* m, const ActionRectMemo::Key& key) {
  if (key.stamp != DataChanges::Count() || (m->serial() & 0x80000000u) || key.body != m->graphic ||
      key.direction != m->direction || key.action != m->actionId || key.repeatLeft != m->actionRepeatLeft)
    return false;
  // The layers as one block first: the key holds them as the mobile does
  // unless one holds the freed-pointer fill, which the key holds as null
  // (the block then differs, and the layers are compared one by one).
  uintptr_t differ = 0;
  for (int32_t layer = 1; layer < ActionRectMemo::kLayers; ++layer)
    differ |= reinterpret_cast<uintptr_t>(m->layers[layer]) ^ reinterpret_cast<uintptr_t>(key.items[layer]);
  if (differ == 0) {
    // Only the worn items' graphics are read: each lies elsewhere in memory.
    for (uint32_t worn = key.worn; worn != 0; worn &= worn - 1) {
      const int32_t layer = std::countr_zero(worn);
      if (key.graphics[layer] != key.items[layer]->graphic) return false;
    }
    return key.sets == AnimSetsInUse();
  }
  for (int32_t layer = 1; layer < ActionRectMemo::kLayers; ++layer) {
    CDynamicObj* item = m->layers[layer];
    const bool live = item != nullptr;
    if (key.items[layer] != (live ? item : nullptr) || key.graphics[layer] != (live ? item->graphic : 0)) return false;
  }
  return key.sets == AnimSetsInUse();
}

bool FitsInt16(int32_t v) { return v >= INT16_MIN && v <= INT16_MAX; }

// The rectangle with the shadow's room: while an action plays, each frame's
// is worked out once for what the mobile shows and kept.
ScreenRect MobileRectWithShadow(CMobile* m) {
  const int32_t frame = m->GetActionFrame();
  if (!CMobile::keepActionRects || frame < 0 || frame >= ActionRectMemo::kFrames) return ComputedMobileRect(m, true);
  ActionRectMemo& memo = m->actionRectMemo;
  if ((memo.known >> frame & 1) && ActionRectKeyHolds(m, memo.key)) {
    const MobileAnchor a = AnchorOf(m);
    const ActionRectMemo::Rect& f = memo.frames[frame];
    m->baseLine = a.base;
    m->cellShift = f.cellShift;
    if (memo.bodyFrames != ActionRectMemo::kNoBodyGroup) m->actionFrameCount = memo.bodyFrames;
    ++CMobile::actionRectsKept;
    return ScreenRect{a.x + f.left, a.y + f.top, a.x + f.right, a.y + f.bottom};
  }
  ActionRectMemo::Key key;
  if (!ActionRectKey(m, &key)) return ComputedMobileRect(m, true);
  if (!(memo.key == key)) memo.known = 0;
  // The body's frame count is stored into the mobile only when its group
  // was fetched: the mark tells whether it was.
  const int32_t countBefore = m->actionFrameCount;
  m->actionFrameCount = ActionRectMemo::kNoBodyGroup;
  const ScreenRect r = ComputedMobileRect(m, true);
  const int32_t bodyFrames = m->actionFrameCount;
  if (bodyFrames == ActionRectMemo::kNoBodyGroup) m->actionFrameCount = countBefore;
  const MobileAnchor a = AnchorOf(m);
  const int32_t left = r.left - a.x, top = r.top - a.y, right = r.right - a.x, bottom = r.bottom - a.y;
  if (!FitsInt16(left) || !FitsInt16(top) || !FitsInt16(right) || !FitsInt16(bottom) || m->cellShift < INT8_MIN ||
      m->cellShift > INT8_MAX)
    return r;
  // Taken after the lookups: one that evicted to make room still answered
  // from the data of before, so only the frames kept before are dropped.
  key.stamp = DataChanges::Count();
  if (!(memo.key == key) || memo.bodyFrames != bodyFrames) memo.known = 0;
  memo.key = key;
  memo.bodyFrames = bodyFrames;
  memo.frames[frame] = ActionRectMemo::Rect{int16_t(left), int16_t(top), int16_t(right), int16_t(bottom),
                                            int8_t(m->cellShift)};
  memo.known |= uint32_t(1) << frame;
  return r;
}

}  // namespace

void CMobile::ComputeRect() {
  if (IsSeatedOnChair(this, true)) {
    cellShift = 0;
    ComputeSeatedRect(this);
    return;
  }
  ScreenRect r = MobileRectWithShadow(this);
  WidenForAttachedEffects(this, &r);
  left = r.left, top = r.top, right = r.right, bottom = r.bottom;
}

// ComputeRect's answer where it takes its rectangle from the memo, asked
// in the same order; the seated test after the memo's, which cost less.
bool CMobile::KeptActionRect(ScreenRect* out) {
  const int32_t frame = GetActionFrame();
  if (!keepActionRects || frame < 0 || frame >= ActionRectMemo::kFrames) return false;
  const ActionRectMemo& memo = actionRectMemo;
  if (!(memo.known >> frame & 1) || !ActionRectKeyHolds(this, memo.key) || IsSeatedOnChair(this, true)) return false;
  const MobileAnchor a = AnchorOf(this);
  const ActionRectMemo::Rect& f = memo.frames[frame];
  if (memo.bodyFrames != ActionRectMemo::kNoBodyGroup) actionFrameCount = memo.bodyFrames;
  ScreenRect r{a.x + f.left, a.y + f.top, a.x + f.right, a.y + f.bottom};
  WidenForAttachedEffects(this, &r);
  *out = r;
  return true;
}

ScreenRect GetMobileFullBounds(CMobile* mobile) { return ComputedMobileRect(mobile, false); }

namespace {

// What the frame choice wrote into the mobile while a plan was made.
struct PlanWrites {
  bool bodyGroup = false;
  int32_t frameCount = 0;
  int32_t mountOffset = 0;
};

// The frames the mobile's drawing draws now, handed to `sink` in order, made
// as the drawing made them (the frame choice writing into the mobile) with
// the hues `h`.
template <class Sink>
PlanWrites MakePlan(CMobile* m, int32_t body, const MobileHues& h, Sink* sink) {
  PlanWrites writes;
  FetchedFrame f;
  // The body's frame count is stored into the mobile only when its group
  // was fetched: the mark tells whether it was.
  const int32_t countBefore = m->actionFrameCount;
  m->actionFrameCount = CMobile::ActionRectMemo::kNoBodyGroup;
  const bool hasBody = MobileBodyFrame(m, &f);
  if (!hasBody && f.groupFound) sink->Missed();
  writes.bodyGroup = m->actionFrameCount != CMobile::ActionRectMemo::kNoBodyGroup;
  if (!writes.bodyGroup) m->actionFrameCount = countBefore;
  writes.frameCount = m->actionFrameCount;
  const bool shadow = m->IsPlayer() ? !h.allGrey && !m->IsGhost() : true;
  if (hasBody && shadow && CastsShadow(body)) sink->Add(f, AnimPalette(), 0, 0, true);
  MountChoice mount;
  int32_t raise = 0;
  if (ChooseMount(m, &mount)) {
    PlanMount(m, mount, h, sink);
    if (mount.inTable) raise = mount.raise;
  }
  writes.mountOffset = -raise;
  m->mountOffset = -raise;
  if (hasBody) sink->Add(f, f.group.palette, -raise, h.body, false);
  if (IsBodyAnimType3(body)) PlanEquipment(m, raise, h, sink);
  return writes;
}

// Plans kept by mobile. A mobile keeps one plan while an action plays and
// another while none does: a crowd looping an action shows a frame at rest
// between rounds, and neither plan need be made again for it. Each mobile
// holds the slots of its two plans, so that a crowd of some hundreds keeps
// them all (slots found from a hash of the mobile's address let three of a
// crowd's mobiles that met in one pair of slots take each other's at every
// frame, and make their plans again). A mobile without a slot takes the one
// drawn from least lately of the few that the hand points at, and the hand
// moves past it. The owners and their uses lie apart from the plans, so
// that finding a mobile's reads one line.
constexpr size_t kPlanSlots = 1024;
constexpr size_t kPlanChoices = 4;
struct PlanTag {
  uintptr_t owner = 0;   // the mobile's address, bit 0 set for its plan of an action
  uint32_t usedPass = 0;
};
// Made at compile time, all zero: 4 MB that no start-up code writes.
constinit PlanTag g_planTags[kPlanSlots];
constinit DrawPlan g_plans[kPlanSlots];
size_t g_planHand = 0;

uintptr_t PlanOwner(const CMobile* m, bool acting) {
  static_assert(alignof(CMobile) > 1);
  return reinterpret_cast<uintptr_t>(m) | (acting ? 1 : 0);
}

// The slot the mobile holds for the plan, when it still owns it.
bool OwnsPlanSlot(const CMobile* m, bool acting) {
  const int32_t slot = m->planSlots[acting ? 1 : 0];
  return slot >= 0 && g_planTags[size_t(slot)].owner == PlanOwner(m, acting);
}

// The slot of the plan the mobile draws by now, or null.
DrawPlan* HeldPlan(CMobile* m) {
  const bool acting = m->GetActionFrame() >= 0;
  return OwnsPlanSlot(m, acting) ? &g_plans[size_t(m->planSlots[acting ? 1 : 0])] : nullptr;
}

DrawPlan& PlanSlot(CMobile* m, bool acting) {
  int16_t& held = m->planSlots[acting ? 1 : 0];
  if (!OwnsPlanSlot(m, acting)) {
    // The pass counter moves by one per redraw: the slot furthest behind
    // the current one was drawn from least lately; one never taken first.
    const uint32_t now = CBigMobComponent::redrawPass;
    size_t at = g_planHand;
    for (size_t k = 1; k < kPlanChoices && g_planTags[at].owner != 0; ++k) {
      const size_t next = (g_planHand + k) % kPlanSlots;
      if (g_planTags[next].owner == 0 || now - g_planTags[next].usedPass > now - g_planTags[at].usedPass) at = next;
    }
    g_planHand = (at + 1) % kPlanSlots;
    held = int16_t(at);
    g_planTags[at].owner = PlanOwner(m, acting);
    g_plans[at].kept = false;
    g_plans[at].shown.pass = now - 1;
  }
  g_planTags[size_t(held)].usedPass = CBigMobComponent::redrawPass;
  return g_plans[size_t(held)];
}

// The kept forms of the plan's frames found now; the rows of each frame and
// of them all taken from them.
void FindPlanFrames(DrawPlan* plan) {
  // A lookup may let every kept frame go to make room: then those found
  // before it are found again (the second round lets nothing go).
  for (int32_t round = 0; round < 2; ++round) {
    const uint64_t generation = KeptAnimFrameGeneration();
    plan->rowsKnown = true;
    plan->firstRow = INT32_MAX;
    plan->rowEnd = INT32_MIN;
    for (int32_t i = 0; i < plan->count; ++i) {
      DrawPlan::Op& op = plan->ops[i];
      op.kept = FindKeptAnimFrame(op.frame);
      op.rowsKnown = op.kept && op.kept->ordered;
      plan->rowsKnown = plan->rowsKnown && op.rowsKnown;
      if (!op.rowsKnown) continue;
      op.firstRow = op.kept->firstRow, op.rowEnd = op.kept->RowEnd();
      // A shadow draws frame row 2k at row k (rounded down, as the drawer's
      // shift does).
      const int32_t first = op.shadow ? op.firstRow >> 1 : op.firstRow;
      const int32_t end = op.shadow ? (op.rowEnd >> 1) + 1 : op.rowEnd;
      plan->firstRow = std::min(plan->firstRow, op.dy + first);
      plan->rowEnd = std::max(plan->rowEnd, op.dy + end);
    }
    plan->keptGeneration = KeptAnimFrameGeneration();
    if (plan->keptGeneration == generation) return;
  }
}

// The rows of the action's frame shown, kept for when it is shown again.
void KeepActionRows(DrawPlan* plan) {
  const int32_t frame = plan->shownFrame;
  if (!plan->acting || !plan->rowsKnown || frame < 0 || frame >= kActionFigureFrames) return;
  plan->actionRows[frame] = DrawPlan::Rows{plan->firstRow, plan->rowEnd};
  plan->actionRowsKnown |= uint32_t(1) << frame;
}

// The plan's frames taken at another frame of its action from the groups
// it keeps, as the frame choice takes them: the action's frame, cut to a
// worn group's last; false when one is not there (the plan is then made
// afresh, without that part).
bool FollowAction(DrawPlan* plan, int32_t actionFrame) {
  if (!plan->acting || !plan->followable) return false;
  for (int32_t i = 0; i < plan->count; ++i) {
    DrawPlan::Op& op = plan->ops[i];
    if (!op.fromAction) continue;
    AnimGroup group;
    group.data = op.group;
    group.size = op.groupSize;
    group.frameCount = op.groupFrames;
    group.stamp = op.frame.stamp;
    const int32_t index = op.cutToLast ? std::min(actionFrame, op.groupFrames - 1) : actionFrame;
    if (!group.Frame(index, &op.frame)) return false;
  }
  plan->shownFrame = plan->opsFrame = actionFrame;
  FindPlanFrames(plan);
  KeepActionRows(plan);
  return true;
}

// Shows another frame of the plan's action: from what the plan knows of it
// when its figure is kept, else with its frames taken.
bool ShowActionFrame(DrawPlan* plan, int32_t actionFrame) {
  if (!plan->acting || !plan->followable) return false;
  if (actionFrame >= 0 && actionFrame < kActionFigureFrames) {
    const uint32_t bit = uint32_t(1) << actionFrame;
    if ((plan->actionRowsKnown & bit) && (plan->actionFiguresKnown & bit) && plan->actionFigures[actionFrame] &&
        plan->actionFiguresGeneration == KeptFigureGeneration()) {
      plan->shownFrame = actionFrame;
      plan->rowsKnown = true;
      plan->firstRow = plan->actionRows[actionFrame].first;
      plan->rowEnd = plan->actionRows[actionFrame].end;
      return true;
    }
  }
  return FollowAction(plan, actionFrame);
}

// The frames of the action's frame shown taken, when they are not: the
// same groups give the same frames as when its rows were kept.
void TakeShownFrames(DrawPlan* plan) {
  if (plan->opsFrame != plan->shownFrame) FollowAction(plan, plan->shownFrame);
}

// Inside a redraw's drawing (CBigMobComponent::plansHold) nothing a key
// reads changes but the data, so a plan found to hold there holds for the
// rest of the redraw: a rider's bands, the pieces of a strip and a walking
// step's other strip take it without reading the mobile, its hues and its
// worn items again.
bool HeldThisRedraw(const DrawPlan& plan) {
  return CBigMobComponent::plansHold && plan.heldPass == CBigMobComponent::redrawPass &&
         plan.key.dataStamp == DataChanges::Count();
}

// Whether the kept plan's key is the mobile's now.
bool PlanHolds(CMobile* m, int32_t actionFrame, DrawPlan& plan) {
  if (HeldThisRedraw(plan)) return true;
  if (!KeyHolds(m, actionFrame, HuesOf(m), plan.key)) return false;
  plan.heldPass = CBigMobComponent::redrawPass;
  return true;
}

// The kept plan of a mobile: the one kept while it holds, else one made
// now and kept unless making it drew a random number or moved the data
// (its fetched frames could then be gone). The player (whose frame counter
// and run are not its own fields) and a mobile shown dying (whose items come
// from its corpse) keep none: null.
DrawPlan* KeptPlanOf(CMobile* m, int32_t body) {
  if (m->IsPlayer() || (m->serial() & 0x80000000u)) return nullptr;
  const int32_t actionFrame = m->GetActionFrame();
  DrawPlan& plan = PlanSlot(m, actionFrame >= 0);
  if (plan.kept && PlanHolds(m, actionFrame, plan) &&
      (plan.shownFrame == actionFrame || ShowActionFrame(&plan, actionFrame))) {
    m->actionId = plan.key.action;
    if (plan.bodyGroup) m->actionFrameCount = plan.frameCount;
    m->mountOffset = plan.mountOffset;
    // The kept forms are found again when any may have been let go since
    // (frames not taken are found as they are).
    if (plan.keptGeneration != KeptAnimFrameGeneration() && plan.opsFrame == plan.shownFrame) FindPlanFrames(&plan);
    ++g_mobilePlansReplayed;
    if (CBigMobComponent::drawingComponent && plan.usedPass == CBigMobComponent::redrawPass)
      ++CBigMobComponent::plansReused;
    plan.usedPass = CBigMobComponent::redrawPass;
    return &plan;
  }
  plan.kept = false;
  plan.figureAsked = false;
  plan.actionFiguresKnown = 0;
  plan.actionRowsKnown = 0;
  plan.usedPass = plan.madePass = CBigMobComponent::redrawPass;
  plan.acting = actionFrame >= 0;
  plan.followable = true;
  plan.shownFrame = plan.opsFrame = actionFrame;
  plan.count = 0;
  plan.flip = IsMirroredDirection(m->direction);
  plan.bands = DrawsInBands(m);
  plan.foliage = IsFoliageGraphic(uint32_t(m->graphic));
  const uint32_t randomBefore = g_randomFrameChoices;
  const uint64_t dataBefore = DataChanges::Count();
  const MobileHues h = HuesOf(m);
  const PlanWrites writes = MakePlan(m, body, h, &plan);
  plan.bodyGroup = writes.bodyGroup;
  plan.frameCount = writes.frameCount;
  plan.mountOffset = writes.mountOffset;
  FindPlanFrames(&plan);
  KeepActionRows(&plan);
  if (g_randomFrameChoices == randomBefore && DataChanges::Count() == dataBefore) {
    TakeKey(m, h, &plan.key);
    plan.kept = true;
    plan.heldPass = CBigMobComponent::redrawPass;
  }
  return &plan;
}

// Whether a frame of the plan may draw inside the clip: its rows, as the
// drawers cut them (a shadow's even rows at half height).
bool MayMeet(const DrawPlan::Op& op, const MobileAnchor& a, const ScreenRect& clip) {
  if (!op.rowsKnown) return true;
  const int32_t y = a.y + op.dy - DrawView::offsetY;
  if (!op.shadow) return std::max(op.firstRow, clip.top - y) < std::min(op.rowEnd, clip.bottom - y);
  int32_t first = std::max(op.firstRow, 2 * (clip.top - y));
  first += first & 1;
  return first < std::min(op.rowEnd, 2 * (clip.bottom - y));
}

// The parts of the plan's frames, as a figure is made from them.
int32_t FigurePartsOf(const DrawPlan& plan, KeptFigurePart* parts) {
  for (int32_t i = 0; i < plan.count; ++i) {
    const DrawPlan::Op& op = plan.ops[i];
    parts[i] = KeptFigurePart{op.kept, op.shadow, op.palette, op.hue, op.dy};
  }
  return plan.count;
}

// The figure of the action's frame the plan shows, or null. A figure shown
// once would pay for its making in vain (a mobile alone playing an action
// once): it is made when its frames are asked for the second time, by this
// mobile at its action's next round or by another of the same look.
const KeptFigure* ActionFigure(DrawPlan* plan, uint64_t generation) {
  const int32_t frame = plan->shownFrame;
  if (frame < 0 || frame >= kActionFigureFrames) return nullptr;
  if (plan->actionFiguresGeneration != generation) {
    plan->actionFiguresKnown = 0;
    plan->actionFiguresGeneration = generation;
  }
  const uint32_t bit = uint32_t(1) << frame;
  if (!(plan->actionFiguresKnown & bit)) {
    TakeShownFrames(plan);
    KeptFigurePart parts[DrawPlan::kMostOps];
    bool later = false;
    const KeptFigure* figure =
        AskKeptFigure(parts, FigurePartsOf(*plan, parts), plan->flip, KeptFigureAsk::kMadeAtSecondAsk, &later);
    if (later) return nullptr;
    plan->actionFigures[frame] = figure;
    plan->actionFiguresKnown |= bit;
  }
  return plan->actionFigures[frame];
}

// The plan's frames as one figure, or null when they are drawn one by one:
// a plan kept across redraws, from its first replay on; a plan that follows
// an action, from the second ask for each of its frames' figure.
const KeptFigure* FigureOf(DrawPlan* plan) {
  if (!plan->kept) return nullptr;
  const uint64_t generation = KeptFigureGeneration();
  if (plan->acting) return ActionFigure(plan, generation);
  if (plan->figureAsked && plan->figureGeneration == generation) return plan->figure;
  if (plan->usedPass == plan->madePass) return nullptr;
  KeptFigurePart parts[DrawPlan::kMostOps];
  plan->figure = FindKeptFigure(parts, FigurePartsOf(*plan, parts), plan->flip);
  plan->figureAsked = true;
  // Taken before the figure was asked for: should the asking have let
  // figures go, it is asked again at the next draw.
  plan->figureGeneration = generation;
  return plan->figure;
}

// Draws the plan's frames with the kept forms it holds: the plan is drawn
// right after KeptPlanOf found them, and drawing lets none go.
void DrawFromPlan(DrawPlan& plan, const MobileAnchor& a, const ScreenRect& clip) {
  const int32_t y = a.y - DrawView::offsetY;
  if (plan.rowsKnown && (plan.rowEnd <= clip.top - y || plan.firstRow >= clip.bottom - y)) return;
  if (const KeptFigure* figure = FigureOf(&plan)) {
    ++g_mobileFiguresDrawn;
    DrawKeptFigure(*figure, a.x, a.y, clip);
    return;
  }
  ++KeptLayer::unkeyedDraws;
  TakeShownFrames(&plan);
  for (int32_t i = 0; i < plan.count; ++i) {
    const DrawPlan::Op& op = plan.ops[i];
    if (!MayMeet(op, a, clip)) continue;
    if (op.shadow)
      DrawAnimFrameShadowKnown(op.kept, plan.flip, a.x, a.y + op.dy, clip, op.frame);
    else
      DrawAnimFrameKnown(op.kept, plan.flip, op.hue, a.x, a.y + op.dy, clip, op.palette, op.frame);
  }
}

}  // namespace

bool BandDrawsNothing(CMobile* m, const ScreenRect& band) {
  DrawPlan* plan = HeldPlan(m);
  if (!plan || !plan->kept || !plan->rowsKnown || m->attachedEffects || m->notInWorld ||
      DrawnBody(m) >= kNoDrawBody)
    return false;
  // The rows are those of the action's frame the plan shows.
  const int32_t actionFrame = m->GetActionFrame();
  if (plan->shownFrame != actionFrame) return false;
  // A band that meets the plan's rows is drawn whether the plan holds or
  // not: told before the plan's key is checked, which the draw checks again.
  const int32_t y = AnchorOf(m).y - DrawView::offsetY;
  if (plan->rowEnd > band.top - y && plan->firstRow < band.bottom - y) return false;
  // The hues choose no frame: the plan's rows hold whatever they are.
  if (IsSeatedOnChair(m)) return false;
  if (!HeldThisRedraw(*plan) && !KeyHolds(m, actionFrame, plan->key.hues, plan->key)) return false;
  // What the draw would have written into the mobile.
  m->actionId = plan->key.action;
  if (plan->bodyGroup) m->actionFrameCount = plan->frameCount;
  m->mountOffset = plan->mountOffset;
  ++g_mobilePlansReplayed;
  if (plan->usedPass == CBigMobComponent::redrawPass) ++CBigMobComponent::plansReused;
  plan->usedPass = CBigMobComponent::redrawPass;
  return true;
}

bool ShownInThisRedraw(CMobile* m) {
  const DrawPlan* plan = HeldPlan(m);
  if (!plan || !m->inDrawList) return false;
  const DrawPlan::Shown& s = plan->shown;
  return s.pass == CBigMobComponent::redrawPass && s.x == m->x && s.y == m->y && s.z == m->z &&
         s.roofCut == RoofCut::cutHeight && s.cutOff == MapManager::view.cutOff &&
         s.cutOffZ == MapManager::view.cutOffZ;
}

void CMobile::DrawClip(const ScreenRect* clip) {
  const int32_t body = DrawnBody(this);
  if (!clip || body >= kNoDrawBody || notInWorld) return;
  if (IsSeatedOnChair(this)) {
    ++KeptLayer::unkeyedDraws;
    DrawSeated(this, *clip);
    DrawAttachedEffects(this, *clip);
    return;
  }
  const MobileAnchor a = AnchorOf(this);
  if (DrawPlan* plan = KeptPlanOf(this, body)) {
    // (A mobile of a foliage graphic's number may be drawn while hidden, as
    // foliage is: it notes nothing.)
    if (!CBigMobComponent::drawingComponent && bigMobComponents && !plan->foliage)
      plan->shown = DrawPlan::Shown{CBigMobComponent::redrawPass, x, y, z, RoofCut::cutHeight,
                                    MapManager::view.cutOff, MapManager::view.cutOffZ};
    DrawFromPlan(*plan, a, ClipToBaseLine(*clip, baseLine, plan->bands));
  } else {
    ++KeptLayer::unkeyedDraws;
    const DrawNow now{IsMirroredDirection(direction), a, ClipToBaseLine(*clip, baseLine, DrawsInBands(this))};
    MakePlan(this, body, HuesOf(this), &now);
  }
  if (attachedEffects) ++KeptLayer::unkeyedDraws;
  DrawAttachedEffects(this, *clip);
}

namespace {

// What of a cell's items may cover a mobile, told without reading them: the
// highest of its objects, whose place (their height with it) is set only
// while they are linked, and whether it holds an item of another kind that
// may cover (neither land, a mobile nor a creature's band), whose height
// can change in place. Kept per cell while its list is unchanged but for
// bands and mobiles (CellItems::ChangedApartFromBandsAndMobilesAt). A
// mobile's roof search asks the cells around it at every frame that draws
// it, and their items lie scattered in memory: most cells hold nothing
// high enough to cover anything, which this tells from one entry.
struct CellHeights {
  uint64_t madeAt = 0;   // CellItems::ChangeCount() when made
  int32_t highest = 0;   // INT32_MIN for a cell without objects
  bool others = false;
  bool made = false;
};
// All zero at compile time: no start-up code writes it.
constinit std::array<CellHeights, kDrawTableCells> g_cellHeights{};

// Whether an item of the cell (row and column of the table) other than
// land, mobiles and bands may stand `height` or higher. (The list's kinds
// put land that answers as land apart, and mobiles.)
bool MayCoverFrom(int32_t row, int32_t column, int32_t height) {
  const int32_t cell = row * kDrawTableSize + column;
  CellHeights& h = g_cellHeights[size_t(cell)];
  if (!h.made || CellItems::ChangedApartFromBandsAndMobilesAt(cell) > h.madeAt) {
    const std::vector<CellItems::Entry>& entries = CellItems::Of(row, column);
    h = CellHeights{CellItems::ChangeCount(), INT32_MIN, false, true};
    for (const CellItems::Entry& e : entries) {
      const CellItems::Kind kind = e.KindOf();
      if (kind == CellItems::kObject)
        h.highest = std::max(h.highest, int32_t(e.Item()->z));
      else if (kind == CellItems::kOther && !e.Item()->IsBigMobComponent())
        h.others = true;
    }
  }
  return h.others || h.highest >= height;
}

}  // namespace

bool CMobile::IsHidden() {
  if (inDrawList == 0) return true;
  if (IsPlayer()) return false;
  if (z >= RoofCut::cutHeight) return true;
  if (MapManager::view.cutOff)
    for (CDrawItem* item = prevDraw; item; item = item->prevDraw)
      if (item->IsLand() && MapManager::HidesObjectAt(item->z)) return true;
  // Covered: a roof or floor 20 above over all five cells around it.
  static constexpr int32_t kCover[5][2] = {{0, 0}, {1, 1}, {1, 0}, {0, 1}, {2, 2}};
  for (const auto& d : kCover) {
    const int32_t row = (y + d[1]) & kDrawTableMask, column = (x + d[0]) & kDrawTableMask;
    if (!MayCoverFrom(row, column, z + kCoveringHeight)) return false;
    bool covered = false;
    for (CDrawItem* item = DrawMapThingie::table[row][column]; item; item = item->nextDraw) {
      if (item == this || item->z < z + kCoveringHeight || item->IsMobile() || item->IsLand() ||
          item->IsBigMobComponent())
        continue;
      if (!(item->GetTileFlags() & kCoveringFlags) || item->IsHidden()) continue;
      covered = true;
      break;
    }
    if (!covered) return false;
  }
  return true;
}

ScreenRect CMobile::GetMountRect(uint16_t mountGraphic, int32_t anchorX, int32_t anchorY) {
  return MountBox(mountGraphic, anchorX, anchorY);
}

void DirtyCarriedLights(CMobile* m) {
  if (!m || !m->inDrawList) return;
  for (CDynamicObj* item : m->layers)
    if (item && item->IsLightSource()) World().DirtyLightArea(item);
  if (m->IsPlayer() && g_Config.useCircleTrans) {
    const CCircleOfTransparency& c = g_CircleOfTransparency;
    DirtyRect(ScreenRect{c.left, c.top, c.right, c.bottom});
  }
}
