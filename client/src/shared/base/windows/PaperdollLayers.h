// What the paperdoll knows of worn layers, shared with the world drawing:
// the three drawing orders of layers 1-25, which worn items hide which
// others, and the gump art an item is drawn with on a figure.
//
// The orders differ only where robes, skirts and cloaks meet: a cloak (layer
// 20) always goes first, the backpack and the mount-free layer 25 last. The
// hiding rule keeps a shirt from poking through a robe and a helm's hair from
// poking through a hood.
#pragma once

#include <array>
#include <cstdint>

class CDynamicObj;

constexpr int32_t kPaperdollLayerCount = 25;
constexpr int32_t kBackpackLayer = 21;
constexpr int32_t kHairLayer = 11, kBeardLayer = 16;
// The mobile's layer slots the rules read (index = layer number).
constexpr int32_t kPaperdollSlotCount = 26;

enum class PaperdollOrder { kA, kB, kC };

using PaperdollOrderTable = std::array<int32_t, kPaperdollLayerCount>;
const PaperdollOrderTable& OrderTable(PaperdollOrder order);

// True when the item on `layer` is not drawn because of another worn item;
// `slots` holds at least kPaperdollSlotCount entries (null: nothing worn).
bool IsLayerHidden(int32_t layer, CDynamicObj* const* slots);

// The tile-data animation number of a worn item (0 without an item).
int32_t WornAnimation(const CDynamicObj* item);

// The order the figure is drawn in: B unless the cloak layer (19) or the
// robe-like layer 13 asks otherwise; C only where the newer bodies exist.
PaperdollOrder ChoosePaperdollOrder(CDynamicObj* const* slots, bool newerBodies);

// The gump art a worn item with this animation is drawn with, and its hue
// when the substitution table gives one (0 otherwise). -1 when none exists.
struct EquipmentArt {
  int32_t art = -1;
  int32_t hue = 0;
};
constexpr int32_t kEquipmentArtBase = 50000;
constexpr int32_t kFemaleArtBase = 60000;
EquipmentArt ChooseEquipmentArt(int32_t animation, bool female);

// The paperdoll figure's gump art and whether the figure is female, by body
// (and the status flags for bodies that are neither man nor woman).
constexpr int32_t kMaleFigureArt = 12, kFemaleFigureArt = 13;
bool IsFemaleFigure(uint16_t body, uint8_t statusFlags);
