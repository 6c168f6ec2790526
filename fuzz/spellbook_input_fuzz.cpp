// The spellbook and the ability book driven by input: presses, releases,
// moves, double clicks and frames over a spellbook of any school whose
// spell list (any numbers, up to 64) and remembered last spell come from the
// input, or over the ability book with any weapon and armed ability; then
// icon and ability-book records of the desktop built from the input are
// restored. Pages stay the odd left page of a spread within the book, and
// every icon stands for a spell, a skill of the list or an ability kind.
#include <algorithm>
#include <cstdlib>

#include "gumps/DesktopFile.h"
#include "menus/IconGump.h"
#include "menus/SpellbookGump.h"
#include "menus/SpellbookWindows.h"
#include "support/WindowInput.h"
#include "tools/datakit/WorldKit.h"
#include "world/Abilities.h"
#include "world/ObjectManager.h"
#include "world/Spells.h"
#include "world/WorldObject.h"

namespace {

constexpr uint16_t kSchoolGraphics[] = {datakit::kKitSpellbook, 8787, 8786};

void CheckPages(CBookGump* b) {
  if (!IsLiveGump(b)) return;
  if (b->pageNumber < 1 || (b->pageNumber & 1) == 0) std::abort();
  // A list naming spells of other schools may send the book to an index
  // page of a circle it does not have; never further.
  if (b->pageNumber > std::max<int32_t>(b->pageCount + 1, 8)) std::abort();
}

void CheckIcons() {
  for (CGump* g = CGumpManager::head; g; g = g->next) {
    if (g->IsSkillIcon() && (static_cast<CIconGump*>(g)->id < 0 || static_cast<CIconGump*>(g)->id > 51)) std::abort();
    if (g->IsAbilityIcon() && static_cast<CIconGump*>(g)->id != 1 && static_cast<CIconGump*>(g)->id != 2) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  static bool started = [] {
    SpellTable::startup();
    SetNewSpellbookProtocol(true);
    InstallSpellbookWindows();
    return true;
  }();
  (void)started;
  fuzz::Input in{data, size};
  const uint8_t kind = in.TakeU8();
  fuzz::BeginDesk();
  fuzz::Run([&] {
    CBookGump* book = nullptr;
    if (kind & 1) {
      g_Abilities.weaponGraphic = in.TakeU16();
      g_Abilities.armed = in.TakeU8() % 15;
      book = static_cast<CBookGump*>(CGumpManager::OpenGump(nullptr, 11010, nullptr, false, false));
    } else {
      auto* item = static_cast<CSpellbookObj*>(NewObjectOfKind(0x40003101, kSchoolGraphics[(kind >> 1) % 3], 0));
      const int32_t count = in.TakeU8() % 65;
      for (int32_t n = 0; n < count; ++n) item->spells.push_back(in.TakeU16() % 260);
      g_LastSpell = in.TakeU16() % 260;
      book = OpenSpellbookWindow(item) ? static_cast<CBookGump*>(item->containerGump.get()) : nullptr;
    }
    if (!book) std::abort();
    fuzz::PlayActions(in, book->ScreenRectangle(), 200);
    CheckPages(book);
    if (kind & 0x80) RefreshSpellbookWindows();
    CheckPages(book);
    // Records of the icons and the ability book, as a desktop file holds
    // them.
    SpellbookWindowServices& books = SpellbookWindowServicesSlot::Get();
    static constexpr uint8_t kTags[] = {DSK_SPELLICON, DSK_SKILLICON, DSK_ABILITYICON, DSK_ABILITYBOOK};
    for (int k = 0; k < 4 && in.size > 0; ++k) {
      const uint8_t tag = kTags[in.TakeU8() % 4];
      const int32_t x = int16_t(in.TakeU16()), y = int16_t(in.TakeU16());
      books.RestoreRecord(MakeDesktopRecord(tag, {x, y, in.TakeU8(), in.TakeU8()}));
    }
    CheckIcons();
    for (CGump* g = CGumpManager::head; g; g = g->next)
      if (g->IsAbilityBook()) CheckPages(static_cast<CBookGump*>(g));
  });
  fuzz::EndDesk();
  CObjectManager::ClearWorld();
  g_LastSpell = 0;
  g_Abilities = AbilityState{};
  return 0;
}
