/*
 * Picks the animation group and frame that a mobile or a corpse shows and looks up the group's
 * bytes. MobileFrameChoice substitutes the body, selects its animation set, takes an action from
 * the mobile's state or from the action being played, folds it through the body and layout fixes
 * and adds it to the body's first group. CorpseFrameChoice goes straight from body and direction
 * to a death group. The file selector is shared state: a choice sets it and FetchAnimGroup uses it
 * and resets it to 0, so fetch one choice before making the next. The constant tables serve
 * mounts, layer order and notoriety hues.
 */
#include "render/MobileFrames.h"

#include <algorithm>
#include <iterator>

#include "app/KOCfg.h"
#include "data/BodyTypes.h"
#include "data/CDHDCache.h"
#include "data/DataChanges.h"
#include "data/DefTables.h"
#include "platform/platform.h"
#include "world/Mobile.h"
#include "world/TileData.h"

namespace {

constexpr int32_t kFileDirection[8] = {3, 2, 1, 0, 1, 2, 3, 4};
constexpr bool kMirrored[8] = {true, true, true, false, false, false, false, false};

// Rows of the layer order: directions 1, 2, 4, 5; directions 0, 6, 7;
// direction 3. The alternate rows draw layer 13 right after the mount (and,
// for direction 3, after layer 20).
constexpr uint8_t kLayerOrder[3][kMobileLayerOrderLength] = {
    {25, 5, 4, 3, 24, 13, 8, 9, 14, 15, 19, 7, 23, 17, 22, 12, 10, 11, 16, 18, 6, 1, 21, 20, 2},
    {25, 5, 4, 3, 24, 13, 8, 9, 14, 15, 19, 7, 23, 17, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21, 20},
    {25, 20, 5, 4, 3, 24, 13, 8, 9, 14, 15, 19, 7, 23, 17, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21}};
constexpr uint8_t kAlternateLayerOrder[3][kMobileLayerOrderLength] = {
    {25, 13, 5, 4, 3, 24, 8, 9, 14, 15, 19, 7, 23, 17, 22, 12, 10, 11, 16, 18, 6, 1, 21, 20, 2},
    {25, 13, 5, 4, 3, 24, 8, 9, 14, 15, 19, 7, 23, 17, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21, 20},
    {25, 20, 13, 5, 4, 3, 24, 8, 9, 14, 15, 19, 7, 23, 17, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21}};
constexpr int32_t kLayerRowOfDirection[8] = {1, 0, 0, 2, 0, 0, 1, 1};

// Record 0 doubles as the box MountBox uses for graphics without a record, so keep 16045 first. A
// negative raise draws the rider lower.
constexpr MountRecord kMountTable[] = {
    {16045, 132, 4, 160, 195}, {16052, 122, 9, 160, 215}, {16056, 188, 7, 160, 200},  {16058, 187, 7, 260, 200},
    {16059, 793, 9, 120, 200}, {16060, 791, -5, 160, 180}, {16061, 794, 1, 260, 180}, {16062, 799, 1, 260, 180},
    {16028, 191, 4, 160, 195}, {16027, 192, 9, 160, 215}, {16029, 192, 9, 160, 215},  {16026, 193, 7, 160, 200},
    {16023, 195, -5, 160, 180}, {16024, 194, 1, 260, 180}};

struct MountBody {
  uint16_t item;
  int32_t body;
};
constexpr MountBody kMountBodies[] = {
    {16023, 195}, {16024, 194}, {16026, 193}, {16027, 192}, {16028, 191}, {16029, 192}, {16030, 190},
    {16032, 226}, {16033, 228}, {16034, 204}, {16035, 210}, {16036, 218}, {16037, 219}, {16038, 220},
    {16039, 116}, {16040, 117}, {16041, 114}, {16042, 115}, {16043, 170}, {16044, 171}, {16045, 132},
    {16047, 120}, {16048, 121}, {16049, 119}, {16050, 118}, {16051, 144}, {16052, 122}, {16053, 177},
    {16054, 178}, {16055, 179}, {16056, 188}, {16058, 187}, {16059, 793}, {16060, 791}, {16061, 794},
    {16062, 799}};

// The mount items lie in one short span: a table over it names each item's
// place in the lists above (one past it; 0 for none), the first place where
// a list names an item twice. A mounted person's drawing asks both lists
// for every frame.
constexpr uint16_t kFirstMountItem = 16023, kLastMountItem = 16062;
// Two separate places are kept because the lists differ: 16034 has a body but no mount record. A
// place fits in a byte while a list has at most 255 entries.
struct MountPlaces {
  uint8_t record[kLastMountItem - kFirstMountItem + 1] = {};
  uint8_t body[kLastMountItem - kFirstMountItem + 1] = {};
};
// Built at compile time. Item 16045 is entry 0 of kMountTable, so record[22] holds 1 and
// FindMountRecord takes the one off again.
constexpr MountPlaces kMountPlaces = [] {
  MountPlaces p;
  for (size_t i = 0; i < std::size(kMountTable); ++i) {
    uint8_t& place = p.record[kMountTable[i].item - kFirstMountItem];
    if (!place) place = uint8_t(i + 1);
  }
  for (size_t i = 0; i < std::size(kMountBodies); ++i) {
    uint8_t& place = p.body[kMountBodies[i].item - kFirstMountItem];
    if (!place) place = uint8_t(i + 1);
  }
  return p;
}();
// A new mount item outside 16023-16062 stops the build here until the span constants are widened.
static_assert([] {
  for (const MountRecord& r : kMountTable)
    if (r.item < kFirstMountItem || r.item > kLastMountItem) return false;
  for (const MountBody& m : kMountBodies)
    if (m.item < kFirstMountItem || m.item > kLastMountItem) return false;
  return true;
}());

// Read from body to item, the reverse of kMountBodies.
constexpr MountBody kSubstitutedMounts[] = {{16034, 204}, {16035, 210}, {16036, 218}, {16037, 219},
                                            {16038, 220}, {16032, 226}, {16033, 228}};

constexpr int32_t kTwoHandedStances[] = {611, 612, 613, 614, 615, 616, 617, 621, 624, 626,
                                         628, 634, 636, 639, 641, 646, 648, 649, 651};
constexpr int32_t kUnarmedAnimations[] = {576, 577, 578, 579, 580, 581, 582, 992, 993};

template <size_t N>
bool Holds(const int32_t (&set)[N], int32_t v) {
  return std::find(std::begin(set), std::end(set), v) != std::end(set);
}

// The range test spares most animations the search. Its bounds are the ends of the list, so a
// stance added outside 611-651 needs them moved too.
bool IsTwoHandedStance(int32_t anim) { return anim >= 611 && anim <= 651 && Holds(kTwoHandedStances, anim); }
// Everything outside the list counts as armed, even the -1 that ItemAnimation gives for no item,
// so callers test for a missing item first.
bool CountsAsArmed(int32_t anim) { return !(anim >= 576 && anim <= 993 && Holds(kUnarmedAnimations, anim)); }

constexpr uint32_t kTorchFlag = 0x800000;
constexpr int32_t kWeaponLayer = 1, kSecondHandLayer = 2;
constexpr int32_t kLastAction = 34;

int32_t ItemAnimation(CDynamicObj* item) { return item ? GetItemTileData(item->graphic).animation : -1; }

// The old numbering of a body type converted to that of the type its body
// was substituted by; -1 when the pair has no table.
int32_t ConvertAction(int32_t from, int32_t to, int32_t a) {
  // Actions without a case, such as 1, 11 and 20, become 4.
  if (from == 0 && to == 3) {
    switch (a) {
      case 0: return 0;
      case 2: return 21;
      case 3: return 22;
      case 4: case 9: return 9;
      case 5: return 11;
      case 6: return 13;
      case 7: return 18;
      case 8: return 19;
      case 10: case 21: return 20;
      case 12: case 14: return 16;
      case 13: return 17;
      case 15: case 16: return 30;
      case 17: return 5;
      case 18: return 6;
      case 19: return 1;
      default: return 4;
    }
  }
  if (from == 0 && (to == 2 || to == 1)) {
    switch (a) {
      case 0: return 0;
      case 2: return to == 2 ? 8 : 8;
      case 3: return to == 2 ? 12 : 8;
      case 4: case 6: case 7: case 8: case 9: case 12: case 13: case 14: return 5;
      case 5: return 6;
      case 10: case 21: return 7;
      case 11: return to == 2 ? 3 : 2;
      case 17: return to == 2 ? 9 : 3;
      case 18: return to == 2 ? 10 : 4;
      case 19: return 1;
      default: return 2;
    }
  }
  // Not an exact inverse of the table above: that one folds 4, 6 to 9 and 12 to 14 into 5, and 5
  // comes back as 4.
  if (from == 2 && to == 0) {
    switch (a) {
      case 0: return 0;
      case 1: return 19;
      case 3: return 11;
      case 5: return 4;
      case 6: return 5;
      case 7: case 11: return 10;
      case 8: return 2;
      case 9: return 17;
      case 10: return 18;
      case 12: return 3;
      default: return 1;
    }
  }
  return -1;
}

const ArtTable* DefTable(DefTableId which) { return GetDefTable(which); }

// The body through a substitution table, or the body itself.
int32_t Substitute(DefTableId which, int32_t body) {
  // The range test comes before the cast to 16 bits, which would otherwise turn a body such as
  // 65536 into 0 and look up the wrong entry.
  const ArtTable* t = DefTable(which);
  if (!t || body < 0 || body > 0xFFFF || !t->contains(uint16_t(body))) return body;
  return t->resolve(uint16_t(body), 0);
}

// The animation set and the number within it; the selector is set for the
// next fetch.
int32_t SelectAnimSet(int32_t body) {
  const BodyAnimSource source = ResolveBodyAnimSource(body);
  SetAnimFileSelector(uint8_t(source.set));
  return source.body;
}

// The groups one body takes up, five file directions to an action: 35, 22 and 13 actions.
enum class Layout { k175, k110, k65 };

Layout LayoutOf(int32_t body, int32_t type) {
  // The small layout is tested first, so it wins over the animation type.
  if (BodyUsesSmallAnimLayout(body)) return Layout::k65;
  if (type == 0 || type == 1 || (type == 2 && BodyUsesLargeAnimLayout(body)))
    return BodyHasSingleAction(body) ? Layout::k175 : Layout::k110;
  if (type == 2) return Layout::k65;
  return Layout::k175;
}

// The ranges join without a gap: numbers 0-199 take 110 groups each up to 22000, numbers 200-399
// take 65 each up to 35000, and those from 400 take 175 each.
int32_t LayoutBase(Layout layout, int32_t n) {
  switch (layout) {
    case Layout::k110: return 110 * n;
    case Layout::k65: return 22000 + 65 * (n - 200);
    default: return 35000 + 175 * (n - 400);
  }
}

// Step 4: the action of the mobile's state and its frame count.
void StateAction(int32_t body, int32_t type, const MobileFrameState& s, int32_t* action, int32_t* count) {
  // Without a mobile nothing counts as standing, so the choice falls to the moving actions. The
  // count starts at 10 and is lowered where an action has fewer frames; a count of 1 holds the
  // figure on frame 0.
  CMobile* m = s.mobile;
  const bool standing = m && m->idle != 0;
  *count = 10;
  if (type == 0 || (type == 2 && BodyUsesLargeAnimLayout(body))) {
    if (BodyHasSingleAction(body)) {
      *action = 0;
    } else if (BodyUsesSmallAnimLayout(body)) {
      *action = standing ? 2 : s.running ? 1 : 0;
      *count = standing ? 1 : 5;
    } else if (standing) {
      const bool group8 = BodyUsesGroup8Set(body);
      *action = group8 ? 8 : 1;
      *count = group8 ? 6 : 1;
    } else {
      *action = s.running && BodyUsesAction19(body) ? 19 : 0;
    }
    return;
  }
  if (type == 1) {
    *action = standing ? 2 : s.running ? 1 : 0;
    if (standing) *count = 1;
    return;
  }
  if (type == 2) {
    *action = standing ? 2 : s.running ? 1 : 0;
    *count = standing ? 1 : 5;
    return;
  }
  // From here on the type is none of 0, 1 and 2. The same rules serve people and the animations of
  // what they wear, so that the layers move together.
  CDynamicObj* mount = m ? m->GetLayer(kMountLayer) : nullptr;
  CDynamicObj* second = m ? m->GetLayer(kSecondHandLayer) : nullptr;
  const bool mounted = IsBodyAnimType3(body) && mount;
  // The body here is the animation being drawn. The torch actions therefore apply when the
  // second-hand item itself is drawn, while its bearer's body keeps the ordinary ones.
  const bool torch =
      second && ItemAnimation(second) == body && (GetItemTileFlags(uint32_t(second->graphic)) & kTorchFlag);
  if (standing && mounted) {
    *action = torch ? 28 : 25;
    *count = torch ? 7 : 1;
  } else if (standing && (!m || !m->warMode || m->IsGhost())) {
    *action = torch ? 0 : 4;
    if (!torch) *count = 1;
  } else if (standing) {
    // Standing in war mode. Standing implies a mobile, so it is used below without a null test.
    if (torch) {
      *action = 2;
    } else {
      // Both hand layers are asked, since a two-handed stance may come from an item on either.
      const bool twoHanded =
          IsTwoHandedStance(ItemAnimation(m->GetLayer(kWeaponLayer))) || IsTwoHandedStance(ItemAnimation(second));
      *action = twoHanded ? 8 : 7;
      *count = 1;
    }
  } else if (mounted) {
    *action = s.running ? 24 : 23;
    *count = 5;
  } else if (s.running) {
    *action = !second || !CountsAsArmed(ItemAnimation(second)) ? 2 : 3;
  } else if (m && m->warMode) {
    *action = 15;
  } else {
    *action = second && CountsAsArmed(ItemAnimation(second)) ? 1 : 0;
  }
}

// Step 5: the action asked for, through the action tables.
int32_t ActionOfBody(int32_t body, int32_t type, int32_t a, bool* tabled) {
  // Action 12 is replaced before the table lookup, so the table sees the replacement: a type 0
  // body without action 12 looks up 4.
  if (a == 12 && !BodyHasAction12(body)) a = type == 0 ? 4 : (type == 1 || type == 2) ? 5 : 16;
  static constexpr DefTableId kTableOfType[] = {kDefAnim3, kDefAnim4, kDefAnim1};
  const DefTableId table = type >= 0 && type <= 2 ? kTableOfType[type] : kDefAnim2;
  const ArtTable* t = DefTable(table);
  *tabled = t && a >= 0 && a <= 0xFFFF && t->contains(uint16_t(a));
  // A table hit also tells the caller that the action is already in the new numbering and must not
  // be converted again.
  if (*tabled) a = t->resolve(uint16_t(a), 0);
  // Actions past a type's last one fall back to a basic action, table results included: 30 on a
  // type 0 body becomes 1. Other types are not limited here; MobileFrameChoice checks the final
  // number.
  if (type == 0 && a > 21) a = 1;
  if (type == 1 && a > 8) a = 2;
  if (type == 2 && a > 12) a = 2;
  return a;
}

// Step 7.
int32_t BodyFixes(int32_t body, int32_t a) {
  // This fix runs first and falls through; of the groups below, the first that matches decides. A
  // 4 produced by the folding below is therefore not turned into 5, while an incoming 4 is.
  if (BodyMapsAction4To5(body) && a == 4) a = 5;
  if (BodyFoldsActions7To16(body)) {
    // Actions 0-6, 17 and 18 pass unchanged: 10 gives 4, 18 stays 18, and 20 gives 1.
    if (a >= 7 && a <= 16) return 4;
    if (a == 19) return 0;
    return a > 19 ? 1 : a;
  }
  if (BodyRemapsAction11To17(body)) {
    if (a == 10 || a == 15 || a == 16) return 1;
    return a == 11 ? 17 : a;
  }
  if (BodyMapsAction21To10(body)) return a == 21 ? 10 : a;
  // Action 11 is handled before the conversion, whose table has no case for it and would give 4.
  if (BodyHasSingleAction(body)) return a == 11 ? 3 : ConvertAction(0, 3, a);
  return a;
}

// Step 8.
int32_t LayoutFixes(int32_t body, int32_t a) {
  if (BodyUsesLargeAnimLayout(body)) {
    switch (a) {
      case 0: return 0;
      case 1: return 19;
      case 5: case 6:
        // Other bodies get 5 or 6 at random on every call, so equal input may give different
        // groups. The counter must rise with each draw, as it is how a caller that keeps drawings
        // learns of it.
        if (IsBody5(body)) return 4;
        ++g_randomFrameChoices;
        return 5 + plat::Random() % 2;
      case 8: return 2;
      case 9: return 17;
      case 10: return IsBody5(body) ? 17 : 18;
      case 12: return 3;
      default: return 1;
    }
  }
  // This pair has a table with a default, so the -1 for unknown pairs cannot come back here.
  if (BodyUsesSmallAnimLayout(body)) return ConvertAction(0, 2, a);
  return a;
}

}  // namespace

// The mask drops the higher bits, so a corpse direction with bit 7 set can be passed as it is:
// 0x82 reads as 2 and gives file direction 1.
int32_t FileDirection(int32_t direction) { return kFileDirection[direction & 7]; }
bool IsMirroredDirection(int32_t direction) { return kMirrored[direction & 7]; }

// The row returned is static and has no end mark; read exactly kMobileLayerOrderLength entries.
const uint8_t* LayerDrawOrder(int32_t direction, bool alternate) {
  const int32_t row = kLayerRowOfDirection[direction & 7];
  return alternate ? kAlternateLayerOrder[row] : kLayerOrder[row];
}

// The range test guards the array index. Items inside the span but in no record, such as 16031,
// have place 0 and give null.
const MountRecord* FindMountRecord(uint16_t mountItem) {
  if (mountItem < kFirstMountItem || mountItem > kLastMountItem) return nullptr;
  const uint8_t place = kMountPlaces.record[mountItem - kFirstMountItem];
  return place ? &kMountTable[place - 1] : nullptr;
}

int32_t MountItemToBody(uint16_t mountItem) {
  if (mountItem < kFirstMountItem || mountItem > kLastMountItem) return 200;
  const uint8_t place = kMountPlaces.body[mountItem - kFirstMountItem];
  return place ? kMountBodies[place - 1].body : 200;
}

// The fallback 16031 is itself in neither mount list, so MountItemToBody turns it into 200.
uint16_t SubstitutedMountItem(int32_t substitutedBody) {
  for (const MountBody& m : kSubstitutedMounts)
    if (m.body == substitutedBody) return m.item;
  return 16031;
}

// Halves are rounded down, so an odd size leaves its extra pixel to the right or below: record 0,
// 195 high, at anchorY 300 runs from 203 to 398.
ScreenRect MountBox(uint16_t mountItem, int32_t anchorX, int32_t anchorY) {
  const MountRecord* r = FindMountRecord(mountItem);
  if (!r) r = &kMountTable[0];
  ScreenRect box;
  box.left = anchorX - r->width / 2;
  box.right = box.left + r->width;
  box.top = anchorY - r->height / 2;
  box.bottom = box.top + r->height;
  return box;
}

// The hues are read from the configuration at each call, so a changed setting shows at once. Code
// 7 has the fixed hue 53.
int32_t GetNotorietyHue(CMobile* mobile) {
  if (!mobile) return 0;
  const int32_t hues[8] = {0,
                           g_Config.highlightColorInnocent,
                           g_Config.highlightColorFriend,
                           g_Config.highlightColorCanAttack,
                           g_Config.highlightColorCriminal,
                           g_Config.highlightColorEnemy,
                           g_Config.highlightColorMurderer,
                           53};
  const int32_t code = mobile->GetNotoriety();
  return code >= 0 && code < 8 ? hues[code] : 0;
}

bool IsHairLayerItem(CObj* object) {
  if (!object) return false;
  const int32_t layer = GetItemTileData(object->graphic).layer;
  return layer == 11 || layer == 16;
}

// An actionFrame of -1 takes the action from the state and stores it in *currentAction; otherwise
// *currentAction is read and left as it was.
FrameChoice MobileFrameChoice(int32_t body, int32_t direction, const MobileFrameState& state,
                              int32_t* currentAction) {
  FrameChoice out;
  // Body 0 returns group 0 and frame 0 before the selector or the current action is touched.
  if (body == 0) return out;
  const int32_t substituted = Substitute(kDefBody, body);
  // A requested action is in the numbering of the original body's type, while the frames are those
  // of the substitute, so both types are needed.
  const int32_t oldType = GetBodyAnimType(body), type = GetBodyAnimType(substituted);
  const bool typeChanged = oldType != type;
  const int32_t n = SelectAnimSet(substituted);
  const int32_t base = LayoutBase(LayoutOf(substituted, type), n);

  int32_t action = 0;
  if (state.actionFrame == -1) {
    int32_t count = 10;
    StateAction(substituted, type, state, &action, &count);
    // A count of 1 is kept out of the modulo, which would divide by zero. Otherwise the frames run
    // from 0 to count - 2: counter 23 with a count of 10 gives 23 % 9 = 5.
    out.frame = count == 1 ? 0 : state.frameCounter % (count - 1);
    *currentAction = action;
  } else {
    bool tabled = false;
    // The repeat counter is added to the action, so a higher counter asks for a later action
    // number, not a later frame.
    action = ActionOfBody(substituted, type, *currentAction + state.repeatCounter, &tabled);
    // The converted action is shown, not stored: the stored one is still in
    // the old numbering, and converting it again at the next frame would
    // show another action.
    if (typeChanged && !tabled) {
      // A pair without a table gives -1, and the action stays as it was.
      const int32_t converted = ConvertAction(oldType, type, action);
      if (converted >= 0) action = converted;
    }
    out.frame = state.actionFrame;
    out.fromAction = true;
  }
  // The body fixes must come first: the layout fixes may renumber the action for the layout, and
  // the body fixes test the numbers from before that.
  action = LayoutFixes(substituted, BodyFixes(substituted, action));
  const int32_t final = action & 0x7F;
  // Layout k110 with number 10, action 4 and direction 0 gives 1100 + 20 + 3 = 1123. The limit 34
  // is the last action of the widest layout, so it does not by itself keep the narrower ones
  // inside their own groups; the limits in ActionOfBody serve that.
  if (final <= kLastAction) {
    out.group = base + 5 * final + FileDirection(direction);
  } else {
    // Out of range, the body's first action is shown still. fromAction is cleared so that a kept
    // plan does not step through this group with the action's frames.
    out.group = base + FileDirection(direction);
    out.frame = 0;
    out.fromAction = false;
  }
  return out;
}

FrameChoice CorpseFrameChoice(int32_t body, int32_t direction) {
  const int32_t substituted = Substitute(kDefCorpse, body);
  const int32_t n = SelectAnimSet(substituted);
  const int32_t type = GetBodyAnimType(substituted);
  // Bit 7 chooses the second death and the low three bits the direction.
  const int32_t q = FileDirection(direction), k = (direction >> 7) & 1;
  FrameChoice out;
  out.frame = 5;
  // The sums are the layout bases with the death action added in: 8 or 12 for 65 groups, 2 or 3
  // for 110, 21 or 22 for 175. Number 400 with direction 0x82 gives (14000 - 6979 + 1) * 5 + 1 =
  // 35111, which is 35000 + 5 * 22 + 1. A change to LayoutBase must be made here too.
  if (type == 0 || (type == 2 && BodyUsesLargeAnimLayout(substituted))) {
    if (BodyUsesSmallAnimLayout(substituted)) {
      out.group = 65 * n + 20 * k + q + 9040;
    } else if (BodyHasSingleAction(substituted)) {
      out.group = (35 * n - 6979 + k) * 5 + q;
    } else {
      out.group = 110 * n + (2 + k) * 5 + q;
      out.frame = 3;
    }
  } else if (type == 1) {
    // Type 1 has one death, action 8, so bit 7 changes nothing.
    out.group = 110 * n + 40 + q;
  } else if (type == 2) {
    out.group = 65 * n + 20 * k + q + 9040;
  } else {
    out.group = (35 * n - 6979 + k) * 5 + q;
  }
  return out;
}

namespace {

// The bytes of the groups looked up lately, by group and file selector,
// good while the data change count is the one they were looked up at: a
// redraw asks for the same few groups of every person in a crowd, and each
// lookup reads the patch list and the index.
struct GroupLookup {
  // The change count at the lookup; once the count moves on, the slot no longer matches and its
  // pointer is not used.
  uint64_t stamp = 0;
  int32_t group = -1;
  uint8_t selector = 0;
  int32_t length = 0;
  const uint8_t* bytes = nullptr;
  int32_t indexRow = kRowAnimIndex;   // the set's index file the bytes came through
};
constexpr size_t kGroupLookupBits = 8;
// One entry per slot: two groups that share a slot push each other out, which costs a new lookup
// but gives no wrong answer, as group and selector are compared.
GroupLookup g_groupLookups[size_t(1) << kGroupLookupBits];

const uint8_t* LookUpGroup(int32_t group, int32_t* length, int32_t* indexRow) {
  // Read before the lookup, because the selector is part of the key and is reset below.
  const uint8_t selector = GetAnimFileSelector();
  // The selector is mixed into the top four bits, and the top eight bits of the result pick one of
  // the 256 slots.
  const size_t slot =
      size_t((uint32_t(group) * 0x9E3779B1u ^ uint32_t(selector) << 28) >> (32 - kGroupLookupBits));
  GroupLookup& kept = g_groupLookups[slot];
  // A group that was not found is kept as well, so it is not searched for again until the data
  // changes.
  if (kept.stamp == DataChanges::Count() && kept.group == group && kept.selector == selector) {
    // A hit must reset the selector just as a full lookup does, or the next fetch would read from
    // this set.
    SetAnimFileSelector(0);
    *length = kept.length;
    *indexRow = kept.indexRow;
    return kept.bytes;
  }
  const uint8_t* bytes = CDHDCache::GetCacheItem(kRowAnimIndex, kRowAnim, group, length, nullptr);
  SetAnimFileSelector(0);
  *indexRow = CDHDCache::LastIndexRow();
  // Stamped after the lookup: one that evicted to make room moved the count
  // and answered from the data of after.
  kept = GroupLookup{DataChanges::Count(), group, selector, *length, bytes, *indexRow};
  return bytes;
}

}  // namespace

bool FetchAnimGroup(int32_t group, AnimGroup* out) {
  int32_t length = 0, indexRow = kRowAnimIndex;
  const uint8_t* bytes = LookUpGroup(group, &length, &indexRow);
  // A missing group is an ordinary answer and is not reported; bytes that cannot be read as a
  // group are, with the index row they came through.
  if (!bytes || length <= 0) return false;
  if (!out->Read(bytes, size_t(length))) {
    ReportRefusedRecord(indexRow, group, "its %d bytes hold no palette and frame count", int(length));
    return false;
  }
  // Lets a holder of the group tell, by comparing counts, whether the data has changed since the
  // fetch. It is set on success alone.
  out->stamp = DataChanges::Count();
  return true;
}
