// The queries of the design state over its six part lists: what the
// components window shows on each page, and what a graphic is (a fixture, a
// staircase piece, a piece of which set).
#include <algorithm>

#include "house/HouseDesignManager.h"

namespace {

constexpr int kCells = 16;
// Piece 5 of a head set is its category's icon.
constexpr int kIconPiece = 4;

// All 16 entries are written whatever the page fills later, so the caller's array must have that
// room. A 0 marks an empty cell.
void ClearCells(uint32_t* cells) { std::fill(cells, cells + kCells, 0u); }

uint32_t Piece(int32_t graphic) { return uint32_t(graphic); }

// The first set of the list with that id (and category, where the kind has
// categories); null when there is none.
const HousePartSet* FindSet(const HousePartList& list, int32_t id, const int32_t* category = nullptr) {
  for (const HousePartSet& s : list.sets)
    if (s.id == id && (!category || s.category == *category)) return &s;
  return nullptr;
}

// The icons are packed from cell 0 in list order, so cell 2 shows the third head set of the list,
// whatever its category number is. Head sets past the sixteenth are dropped.
void CategoryIcons(const HousePartList& list, uint32_t* cells) {
  int n = 0;
  for (const HousePartSet& s : list.sets)
    if (s.headFlag && n < kCells) cells[n++] = Piece(s.pieces[kIconPiece]);
}

int32_t CountInCategory(const HousePartList& list, int32_t category) {
  return int32_t(std::count_if(list.sets.begin(), list.sets.end(),
                               [&](const HousePartSet& s) { return s.category == category; }));
}

// Only the first PiecesOf(kind) entries are searched. A slot holding 0 would match graphic 0, so
// the public queries turn 0 away before they come here.
bool Holds(const HousePartSet& s, uint16_t graphic) {
  const int n = HousePartSet::PiecesOf(s.kind);
  return std::find(s.pieces, s.pieces + n, int32_t(graphic)) != s.pieces + n;
}

}  // namespace

void HouseDesignManager::LoadPartLists() {
  walls = HousePartList::Load(HousePartFileName(kPartWalls), kPartWalls);
  floors = HousePartList::Load(HousePartFileName(kPartFloors), kPartFloors);
  doors = HousePartList::Load(HousePartFileName(kPartDoors), kPartDoors);
  misc = HousePartList::Load(HousePartFileName(kPartMisc), kPartMisc);
  stairs = HousePartList::Load(HousePartFileName(kPartStairs), kPartStairs);
  teleporters = HousePartList::Load(HousePartFileName(kPartTeleporters), kPartTeleporters);
}

const HousePartList& HouseDesignManager::List(HousePartKind kind) const {
  switch (kind) {
    case kPartWalls: return walls;
    case kPartFloors: return floors;
    case kPartDoors: return doors;
    case kPartStairs: return stairs;
    case kPartMisc: return misc;
    case kPartTeleporters: return teleporters;
  }
  // Reached only by a value outside the six kinds; the caller still gets a reference to a real
  // list.
  return walls;
}

void HouseDesignManager::GetWallPieces(int32_t category, int32_t id, bool alternates, uint32_t* cells) const {
  ClearCells(cells);
  // Either value being -1 asks for the category page, so an id without a category never reaches
  // the set search.
  if (category == -1 || id == -1) {
    CategoryIcons(walls, cells);
    return;
  }
  const HousePartSet* s = FindSet(walls, id, &category);
  if (!s) return;
  for (int i = 0; i < 8; ++i) cells[i] = Piece(s->pieces[i]);
  if (!alternates) return;
  const int32_t* a = s->alternates;
  // With a first alternate the alternates stand in the odd cells; without,
  // the second and third take cells 2 and 6 and the fourth is not shown.
  if (a[0]) {
    // Each alternate replaces a piece on its own. With alternates 10, 0, 12 and 13, cells 0, 4 and
    // 6 become 10, 12 and 13 while cell 2 keeps the set's own piece.
    cells[0] = Piece(a[0]);
    if (a[1]) cells[2] = Piece(a[1]);
    if (a[2]) cells[4] = Piece(a[2]);
    if (a[3]) cells[6] = Piece(a[3]);
  } else {
    if (a[1]) cells[1] = Piece(a[1]);
    if (a[2]) cells[5] = Piece(a[2]);
  }
}

int32_t HouseDesignManager::CountWallSets(int32_t category) const { return CountInCategory(walls, category); }

void HouseDesignManager::GetMiscPieces(int32_t category, int32_t id, uint32_t* cells) const {
  ClearCells(cells);
  if (category == -1 || id == -1) {
    CategoryIcons(misc, cells);
    return;
  }
  if (const HousePartSet* s = FindSet(misc, id, &category))
    for (int i = 0; i < 8; ++i) cells[i] = Piece(s->pieces[i]);
}

int32_t HouseDesignManager::CountMiscSets(int32_t category) const { return CountInCategory(misc, category); }

void HouseDesignManager::GetSetPieces(int32_t id, HousePartKind kind, uint32_t* cells) const {
  ClearCells(cells);
  // These three kinds are looked up by id alone. Walls, misc and stairs have queries of their own
  // and get an empty page here.
  if (kind != kPartFloors && kind != kPartDoors && kind != kPartTeleporters) return;
  if (const HousePartSet* s = FindSet(List(kind), id))
    for (int i = 0; i < HousePartSet::PiecesOf(kind); ++i) cells[i] = Piece(s->pieces[i]);
}

int32_t HouseDesignManager::CountSets(HousePartKind kind) const { return int32_t(List(kind).sets.size()); }

// Both pages begin at cell 4. The multi page fills cells 4 to 7; the piece page fills 4 to 7 and
// 10 to 15, with piece 0 shown a second time in cell 15. An unknown id leaves the page empty.
void HouseDesignManager::GetStairCells(int32_t id, bool multis, uint32_t* cells) const {
  ClearCells(cells);
  const HousePartSet* s = FindSet(stairs, id);
  if (!s) return;
  if (multis) {
    for (int i = 0; i < 4; ++i) cells[4 + i] = Piece(s->multis[i]);
    return;
  }
  for (int i = 0; i < 4; ++i) cells[4 + i] = Piece(s->pieces[i]);
  for (int i = 0; i < 4; ++i) cells[10 + i] = Piece(s->pieces[4 + i]);
  cells[14] = Piece(s->pieces[HousePartSet::kStairBlockIndex]);
  cells[15] = Piece(s->pieces[0]);
}

// Reads the answer off the multi page itself, so the cell numbers cannot drift from what
// GetStairCells lays out: cell 5 gives multis[1], and a cell outside 4 to 7 gives 0.
int32_t HouseDesignManager::GetStairMulti(int32_t cell, int32_t id) const {
  if (cell < 0 || cell >= kCells) return 0;
  uint32_t cells[kCells];
  GetStairCells(id, true, cells);
  return int32_t(cells[cell]);
}

int32_t HouseDesignManager::CountStairSets() const { return int32_t(stairs.sets.size()); }

bool HouseDesignManager::IsFixture(uint16_t graphic) const {
  if (graphic == 0) return false;
  for (const HousePartList* list : {&doors, &teleporters})
    for (const HousePartSet& s : list->sets)
      if (Holds(s, graphic)) return true;
  return false;
}

bool HouseDesignManager::IsStairPiece(uint16_t graphic) const {
  if (graphic == 0) return false;
  return std::any_of(stairs.sets.begin(), stairs.sets.end(), [&](const HousePartSet& s) { return Holds(s, graphic); });
}

// The block is tested before the four steps, so a graphic used as both counts as the block. A
// piece found only elsewhere in its set passes IsStairPiece and still gives -1 here.
int32_t HouseDesignManager::StairKind(uint16_t graphic) const {
  if (graphic == 0) return -1;
  for (const HousePartSet& s : stairs.sets) {
    if (s.pieces[HousePartSet::kStairBlockIndex] == graphic) return 0;
    for (int i = 0; i < 4; ++i)
      if (s.pieces[i] == graphic) return i + 1;
  }
  return -1;
}

// The first match in list order wins, so a graphic held by both a wall set and a door set is
// reported as a wall. The out values are written only when the answer is true.
bool HouseDesignManager::FindPartOfGraphic(uint16_t graphic, HousePartKind* kind, int32_t* category, int32_t* id,
                                           bool* alternate) const {
  if (graphic == 0) return false;
  for (const HousePartList* list : {&walls, &floors, &doors, &stairs, &misc, &teleporters}) {
    for (const HousePartSet& s : list->sets) {
      const bool own = Holds(s, graphic);
      // Alternates are searched for walls only, and a set's own pieces go before its alternates.
      // An alternate of an earlier set still wins over an own piece of a later one.
      const bool other = list == &walls && !own &&
                         std::find(s.alternates, s.alternates + 4, int32_t(graphic)) != s.alternates + 4;
      if (!own && !other) continue;
      *kind = list->kind;
      *id = s.id;
      *category = list == &walls || list == &misc ? s.category : 0;
      *alternate = other;
      return true;
    }
  }
  return false;
}
