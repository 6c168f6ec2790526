/*
 * Answers how worn items show on a figure, working only from the slots, tile data and gump art it
 * is handed or looks up. The results chain: an order picked from the slots selects a table of
 * layer numbers, the hiding rule drops layers from that walk, and an item's animation number leads
 * to its art and hue. Nothing is remembered between calls, so a change of clothing needs the
 * questions asked again.
 */
#include "windows/PaperdollLayers.h"

#include "data/DefTables.h"
#include "render/GumpArt.h"
#include "world/TileData.h"
#include "world/WorldObject.h"

namespace {

// Drawing goes from the first entry to the last: the last is on top.
constexpr PaperdollOrderTable kOrderA = {20, 5, 4, 3, 24, 13, 17, 8, 9, 14, 15, 19, 7,
                                         23, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21, 25};
// Differs from order A only in layer 19, which is drawn before 13 here and after 15 there.
constexpr PaperdollOrderTable kOrderB = {20, 5, 4, 3, 24, 19, 13, 17, 8, 9, 14, 15, 7,
                                         23, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21, 25};
// Order A with layer 13 moved down to just above 20, so layers 5, 4, 3 and 24 cover it.
constexpr PaperdollOrderTable kOrderC = {20, 13, 5, 4, 3, 24, 17, 8, 9, 14, 15, 19, 7,
                                         23, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21, 25};

constexpr int32_t kShirtLayer = 4, kPantsLayer = 3, kOuterLegsLayer = 24, kRobeLayer = 22;
constexpr int32_t kSkirtLayer = 13, kWaistLayer = 19;
// A shirt with this graphic is long enough to cover the trousers.
constexpr uint16_t kLongShirt = 5137;
// Robes whose hood covers the hair.
constexpr uint16_t kHoodA = 8270, kHoodB = 8271, kHoodFirst = 9859, kHoodLast = 9862;
constexpr int32_t kOrderAWaistAnimation = 528, kOrderASkirtAnimation = 538;
constexpr int32_t kOrderCFirst = 921, kOrderCLast = 925;
constexpr int32_t kFemaleSubstituteLimit = 60000, kFemaleSubstituteStep = 10000;

bool Holds(CDynamicObj* const* slots, int32_t layer) { return slots[layer] != nullptr; }
uint16_t GraphicOn(CDynamicObj* const* slots, int32_t layer) { return slots[layer] ? slots[layer]->graphic : 0; }

bool ArtExists(int32_t art) { return art >= 0 && GumpArtWidth(art) > 0 && GumpArtHeight(art) > 0; }

}  // namespace

const PaperdollOrderTable& OrderTable(PaperdollOrder order) {
  switch (order) {
    case PaperdollOrder::kA: return kOrderA;
    case PaperdollOrder::kC: return kOrderC;
    default: return kOrderB;
  }
}

bool IsLayerHidden(int32_t layer, CDynamicObj* const* slots) {
  switch (layer) {
    case kPantsLayer: return GraphicOn(slots, kShirtLayer) == kLongShirt || Holds(slots, kOuterLegsLayer);
    case kShirtLayer: return Holds(slots, kOuterLegsLayer);
    case kHairLayer: {
      const uint16_t robe = GraphicOn(slots, kRobeLayer);
      return robe == kHoodA || robe == kHoodB || (robe >= kHoodFirst && robe <= kHoodLast);
    }
    case kSkirtLayer:
    case kWaistLayer: return Holds(slots, kRobeLayer);
    default: return false;
  }
}

int32_t WornAnimation(const CDynamicObj* item) {
  if (!item) return 0;
  // The increment is added before the lookup, so a shifted graphic takes the animation of the
  // shifted tile.
  return GetItemTileData(uint32_t(item->graphic + item->graphicIncrement)).animation;
}

PaperdollOrder ChoosePaperdollOrder(CDynamicObj* const* slots, bool newerBodies) {
  PaperdollOrder order = PaperdollOrder::kB;
  if (slots[kWaistLayer] && WornAnimation(slots[kWaistLayer]) == kOrderAWaistAnimation) order = PaperdollOrder::kA;
  // The skirt layer decides over the waist layer.
  if (slots[kSkirtLayer]) {
    const int32_t animation = WornAnimation(slots[kSkirtLayer]);
    // Other animations leave the waist's choice standing. With 528 on the waist and 923 on the
    // skirt the result is C when newerBodies is set, and A when it is not.
    if (animation == kOrderASkirtAnimation)
      order = PaperdollOrder::kA;
    else if (animation >= kOrderCFirst && animation <= kOrderCLast && newerBodies)
      order = PaperdollOrder::kC;
  }
  return order;
}

EquipmentArt ChooseEquipmentArt(int32_t animation, bool female) {
  EquipmentArt out;
  int32_t art = animation + kEquipmentArtBase;
  if (female && ArtExists(animation + kFemaleArtBase)) art = animation + kFemaleArtBase;
  out.art = art;
  if (ArtExists(art)) return out;
  ArtTable* table = GetDefTable(kDefGump);
  // The table is keyed by 16 bits. Animation 15536 gives art 65536, which the cast would wrap to
  // entry 0, hence the range test first.
  const DefEntry* entry = table && art <= 0xFFFF ? table->find(uint16_t(art)) : nullptr;
  if (!entry || entry->alternatives.empty()) return out;
  int32_t substitute = table->resolve(uint16_t(art), 0);
  out.hue = entry->hue;
  // A substitute such as 50530 is tried as 60530. The limit stops one that is already in the
  // female range from being shifted a second time.
  if (female && substitute < kFemaleSubstituteLimit && ArtExists(substitute + kFemaleSubstituteStep))
    substitute += kFemaleSubstituteStep;
  out.art = substitute;
  return out;
}

bool IsFemaleFigure(uint16_t body, uint8_t statusFlags) {
  switch (body) {
    case 400: case 402: case 744: return false;
    case 401: case 403: case 745: return true;
    default: return (statusFlags & 0x02) != 0;
  }
}
