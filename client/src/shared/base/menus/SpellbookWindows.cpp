/*
 * Saves and restores the desktop records of the spellbook family and passes ability refreshes on
 * to its windows. Two static service objects do this once InstallSpellbookWindows has put them in
 * their slots. For saving, DescribeWindow picks a function by record tag, which checks the
 * window's kind before it casts and fills the record. For restoring, RestoreRecord builds a window
 * from the record. Both directions must agree on the order of the values: x and y first, then what
 * the kind needs.
 */
#include "menus/SpellbookWindows.h"

#include <algorithm>

#include "app/KOReport.h"
#include "gumps/DesktopFile.h"
#include "gumps/GumpManager.h"
#include "gumps/WindowPosition.h"
#include "menus/IconGump.h"
#include "menus/SpellbookGump.h"
#include "world/Abilities.h"
#include "world/WorldObject.h"

namespace {

constexpr int32_t kAbilityBookId = 11010;
constexpr int32_t kSkillNumbers = 52;

class SpellbookAbilityServices : public AbilityWindowServices {
 public:
  void RefreshAbilityWindows() override { RefreshAbilityBooks(); }
};
SpellbookAbilityServices g_abilityServices;

// A spellbook is written with its book's serial; a position left of or
// above the screen is written as 0.
bool DescribeSpellbook(CGump* g, DesktopRecord* r) {
  if (!g->IsSpellbook()) return false;
  auto* book = static_cast<CSpellbookGump*>(g);
  // The record names the book by serial, so a window without a book object cannot be described and
  // is left out.
  CDynamicObj* shown = book->Book();
  if (!shown) return false;
  *r = MakeDesktopRecord(DSK_SPELLBOOK, {std::max(g->x, 0), std::max(g->y, 0), g->altSize ? 1 : 0,
                                         book->pageNumber & 0xFF, shown->serial()});
  return true;
}

// The position is written as it stands, unlike a spellbook's; RestoreAbilityBook passes it through
// SaneWindowPosition on the way back. Only the low eight bits of the page number are kept.
bool DescribeAbilityBook(CGump* g, DesktopRecord* r) {
  if (!g->IsAbilityBook()) return false;
  *r = MakeDesktopRecord(DSK_ABILITYBOOK,
                         {g->x, g->y, g->altSize ? 1 : 0, static_cast<CBookGump*>(g)->pageNumber & 0xFF});
  return true;
}

bool RestoreAbilityBook(const DesktopRecord& r) {
  CGump* g = CGumpManager::OpenGump(nullptr, kAbilityBookId, nullptr, false, false);
  if (!g || !g->IsAbilityBook()) return false;
  auto* book = static_cast<CAbilityBookGump*>(g);
  // The page below is made odd with page | 1, so a saved 4 becomes 5. Because the test demands a
  // page under pageCount, the raised number is at most pageCount itself.
  const int32_t page = int32_t(r.v[3]);
  // A page outside the book, or an even one, would show no spread.
  book->pageNumber = uint16_t(page >= 1 && page < book->pageCount ? (page | 1) : 1);
  g->MoveTo(SaneWindowPosition(r.v[0]), SaneWindowPosition(r.v[1]), true, nullptr, false);
  if (r.v[2] == 1 && !g->altSize) g->Minimize();
  // Clamping follows both the move and the minimising, so it judges the window in its final place
  // and state. The redraw comes last because pageNumber was set directly, which draws nothing.
  g->ClampToScreen();
  book->Redraw();
  return true;
}

// One body serves the three icon kinds: Tag names the record and Is is the kind check that makes
// the cast valid. Spell icons are stored one lower than their id, so id 5 is written as 4; the
// other two kinds store the id unchanged.
template <uint8_t Tag, bool (CGump::*Is)()>
bool DescribeIcon(CGump* g, DesktopRecord* r) {
  if (!(g->*Is)()) return false;
  const int32_t id = static_cast<CIconGump*>(g)->id;
  *r = MakeDesktopRecord(Tag, {g->x, g->y, Tag == DSK_SPELLICON ? id - 1 : id});
  return true;
}

void AddIcon(CGump* icon) { CGumpManager::AddGump(icon, nullptr); }

// Adds back the 1 that DescribeIcon took off: a stored 4 gives the icon of spell id 5.
bool RestoreSpellIcon(const DesktopRecord& r) {
  AddIcon(new CSpellIconGump(SaneWindowPosition(r.v[0]), SaneWindowPosition(r.v[1]), int32_t(r.v[2]) + 1));
  return true;
}

// Skill numbers and ability kinds outside their ranges would make icons that
// act on nothing: such records are reported and dropped.
bool RestoreSkillIcon(const DesktopRecord& r) {
  if (r.v[2] >= kSkillNumbers) {
    KOReport::warning("CGumpManager::LoadDesktop: skill icon of skill %d refused; expected 0 to %d.\n",
                      int32_t(r.v[2]), kSkillNumbers - 1);
    return false;
  }
  AddIcon(new CSkillIconGump(SaneWindowPosition(r.v[0]), SaneWindowPosition(r.v[1]), int32_t(r.v[2])));
  return true;
}

bool RestoreAbilityIcon(const DesktopRecord& r) {
  if (r.v[2] != CAbilityIconGump::kPrimary && r.v[2] != CAbilityIconGump::kSecondary) {
    KOReport::warning("CGumpManager::LoadDesktop: ability icon of kind %d refused; expected 1 or 2.\n",
                      int32_t(r.v[2]));
    return false;
  }
  AddIcon(new CAbilityIconGump(SaneWindowPosition(r.v[0]), SaneWindowPosition(r.v[1]), int32_t(r.v[2])));
  return true;
}

// The tag decides which record function runs, and an unknown tag gives false in both directions. A
// spellbook can be described here, but RestoreRecord has no case for its tag and answers false.
class SpellbookWindows : public SpellbookWindowServices {
 public:
  CGump* OpenAbilityBook() override { return new CAbilityBookGump(-1, -1); }
  bool RestoreRecord(const DesktopRecord& r) override {
    switch (r.tag) {
      case DSK_ABILITYBOOK: return RestoreAbilityBook(r);
      case DSK_SPELLICON: return RestoreSpellIcon(r);
      case DSK_SKILLICON: return RestoreSkillIcon(r);
      case DSK_ABILITYICON: return RestoreAbilityIcon(r);
      default: return false;
    }
  }
  bool DescribeWindow(uint8_t tag, CGump* g, DesktopRecord* r) override {
    switch (tag) {
      case DSK_SPELLBOOK: return DescribeSpellbook(g, r);
      case DSK_ABILITYBOOK: return DescribeAbilityBook(g, r);
      case DSK_SPELLICON: return DescribeIcon<DSK_SPELLICON, &CGump::IsSpellIcon>(g, r);
      case DSK_SKILLICON: return DescribeIcon<DSK_SKILLICON, &CGump::IsSkillIcon>(g, r);
      case DSK_ABILITYICON: return DescribeIcon<DSK_ABILITYICON, &CGump::IsAbilityIcon>(g, r);
      default: return false;
    }
  }
};
SpellbookWindows g_spellbookWindows;

}  // namespace

// The slots hold the addresses of the two static objects, so nothing is allocated here and nothing
// has to be freed on removal.
void InstallSpellbookWindows() {
  AbilityWindowServicesSlot::Set(&g_abilityServices);
  SpellbookWindowServicesSlot::Set(&g_spellbookWindows);
}

// Empties the slots in the reverse order of the installation.
void RemoveSpellbookWindows() {
  SpellbookWindowServicesSlot::Set(nullptr);
  AbilityWindowServicesSlot::Set(nullptr);
}
