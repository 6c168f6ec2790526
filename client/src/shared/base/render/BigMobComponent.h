// Parts of creatures larger than a tile.
//
// A large creature, a rider on a large mount or a corpse covers more than
// its own tile, while its own draw item sits in one cell. Each band of its
// image below its base line is a small draw item linked into a cell further
// down the screen (one tile down per band), just before that cell's first
// land item, that draws the owner again clipped to the band. The owner makes
// its components at every insertion and releases them at every removal.
#pragma once

#include <cstdint>

#include "render/CellItems.h"
#include "render/DrawItem.h"

class CContainerObj;

class CBigMobComponent : public CDrawItem {
 public:
  // Puts the component at the head of the owner's list; a null owner is
  // fatal.
  CBigMobComponent(int32_t cellX, int32_t cellY, int32_t bandTop, int32_t bandBottom, CContainerObj* owner);
  ~CBigMobComponent() override;

  void Release() override;
  void DrawClip(const ScreenRect* clip) override;
  void ComputeRect() override {}   // fixed at construction
  bool IsBigMobComponent() override { return true; }
  bool IsHidden() override;
  // The band lies inside the rectangle of its linked owner, which is
  // dirtied whenever the band is (a band is made just after its owner's
  // insertion and released just before its removal, and is shown when the
  // owner is): dirtying the band as well would only cost the owner's
  // hidden test and a split of the list once more.
  bool DirtiedWithOwner() const;

  // The bands of an owner just linked into cell (column, row) with base
  // line `baseLine` and rectangle bottom `bottom`: with `mountBand`, first
  // the band around the base line of a large mount, then one band of 44
  // pixels per tile down while the image reaches below.
  static void MakeComponents(CContainerObj* owner, int32_t column, int32_t row, int32_t baseLine, int32_t bottom,
                             bool mountBand);
  enum class Kept { kNone, kInCells, kInPlace };
  // kInPlace: the owner's components stand in the cells of the bands
  // MakeComponents would make for these arguments (none when `wanted` is
  // false), one for one, each where making it again would put it; their
  // extents may differ (a rider's frame reaches lower or less low). The
  // owner may then keep them through a change of its look (FollowOwner)
  // instead of releasing and making them again. kInCells: they are in
  // those cells but making them again would put one elsewhere in its cell
  // (another owner's band made since stands between it and the land): the
  // owner may take them out (UnlinkBands) and link them again (RelinkBands)
  // instead.
  // How many owners' bands were kept through a change (tests).
  static inline int64_t bandsKept = 0;
  static Kept BandsKept(CContainerObj* owner, int32_t column, int32_t row, int32_t baseLine, int32_t bottom,
                        bool mountBand, bool wanted);
  // Dirties each kept band as a release (or, after the owner's change, a
  // making) would.
  static void DirtyBands(CContainerObj* owner);
  // The kept bands take the extents of the bands made for these arguments
  // and the owner's sides, as made bands would.
  static void FollowOwner(CContainerObj* owner, int32_t column, int32_t row, int32_t baseLine, int32_t bottom,
                          bool mountBand);
  // Takes every band of the owner out of its cell (head first), dirtying
  // it as a release would; the owner keeps them.
  static void UnlinkBands(CContainerObj* owner);
  // Gives the unlinked bands the extents of the bands made for these
  // arguments and links them in making order, as making them would.
  static void RelinkBands(CContainerObj* owner, int32_t column, int32_t row, int32_t baseLine, int32_t bottom,
                          bool mountBand);
  // Releases every component of the owner (head first) and clears its list.
  static void ReleaseComponents(CContainerObj* owner);

  // Set while a component draws its owner: the owner's drawing then keeps
  // the part below its base line.
  static inline bool drawingComponent = false;
  // Moves at the start of every world redraw: an owner's draw plan, which
  // its bands reuse, is kept for one redraw at most.
  static inline uint32_t redrawPass = 0;
  // Set while a redraw draws its rectangles, when nothing a mobile's draw
  // plan was made from changes but the data: a plan found to hold then
  // holds until the redraw ends.
  static inline bool plansHold = false;
  // How many band draws took the plan their owner's drawing kept (tests).
  static inline int64_t plansReused = 0;

  // The first land item of the cell as the band's last link found it
  // (null for none), and the count of list changes then: while the cell's
  // list changes by nothing but bands since, that item is still its first
  // land item, every item before it is one that was there or a band, and
  // the band still stands before it. A rider of a crowd standing close
  // links its bands again at every step (its neighbours' bands come between
  // them and the land); this spares each link and each question of where
  // it stands a walk of the cell from its head.
  bool LandKnownIn(int32_t cell) const {
    return landFoundAt != 0 && landCell == cell && CellItems::ChangedApartFromBandsAt(cell) <= landFoundAt;
  }
  CDrawItem* landAfter = nullptr;
  uint64_t landFoundAt = 0;
  int32_t landCell = -1;

  int32_t bandTop = 0;
  int32_t bandBottom = 0;
  CContainerObj* owner = nullptr;
  CBigMobComponent* nextMobComp = nullptr;
  CBigMobComponent* prevMobComp = nullptr;
};
