// The steps of a player's session in the demo world, shared by the road
// tests and by the whole-session road that plays them one after another:
// each is what a person does (a double click on the backpack's spellbook, a
// word said, the bill signed) and how the test knows it took effect. Steps
// that can come round again (the session's soak plays its list for an hour)
// are done on what changed since they acted, not on what the first round
// left behind.
#pragma once

#include <algorithm>
#include <functional>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RoadInput.h"
#include "RoadPlayer.h"
#include "app/App.h"
#include "app/KOCfg.h"
#include "comm/BBGump.h"
#include "comm/TextManager.h"
#include "data/FontManager.h"
#include "gumps/GumpManager.h"
#include "menus/BillGump.h"
#include "menus/BookGump.h"
#include "menus/ShopGump.h"
#include "menus/SpellbookGump.h"
#include "tools/shard/Shard.h"
#include "tools/shard/ShardBooks.h"
#include "tools/shard/ShardCombat.h"
#include "tools/shard/ShardItems.h"
#include "tools/shard/ShardSpellbook.h"
#include "tools/shard/ShardTrade.h"
#include "windows/ContainerGump.h"
#include "windows/DamageNumbersGump.h"
#include "windows/PaperdollGump.h"
#include "windows/TargetGump.h"
#include "world/Mobile.h"
#include "world/Spells.h"
#include "world/ObjectManager.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

namespace test::road {

// ---------------------------------------------------------------------------
// What the steps look at

// Whether the journal holds the line (wide text narrowed, '?' for the rest).
inline bool JournalHas(const std::string& line) {
  for (JournalEntry* e = TextManager::Oldest(); e; e = e->next) {
    std::string narrow = e->text;
    if (e->unicode) {
      narrow.clear();
      for (char16_t c : e->wide) narrow += c < 0x80 ? char(c) : '?';
    }
    if (narrow == line) return true;
  }
  return false;
}

// The front window of a kind, or null.
template <typename Window>
Window* FrontWindow(bool (CGump::*is)()) {
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if ((g->*is)()) return static_cast<Window*>(g);
  return nullptr;
}
inline CShopGump* Shop() { return FrontWindow<CShopGump>(&CGump::IsShop); }
inline CSpellbookGump* Spellbook() { return FrontWindow<CSpellbookGump>(&CGump::IsSpellbook); }
inline CBookGump* BookOf(uint32_t serial) { return BookWindowOf(FindObjectBySerial(serial)); }

inline CBBGump* DemoBoard() { return BoardWindowOf(FindObjectBySerial(shard::kDemoBoard)); }

// The demo's notice board opened, its thread unfolded and the message of
// its line `row` (0: the thread's first, 1: its reply) opened by a double
// click; `shown` says when the message window stands.
inline std::vector<Step> ReadBoardMessageSteps(size_t row, std::function<bool()> shown) {
  return {
      {"open the board", [] { return DoubleClickInWorld(FindObjectBySerial(shard::kDemoBoard)); },
       [] { return DemoBoard() && DemoBoard()->lines.size() == 3; }},
      {"open the thread",
       [] {
         CBBLineGump* first = DemoBoard()->lines[0];
         ClickAt(DemoBoard()->x + first->x + 4, DemoBoard()->y + first->y + 4);
         return true;
       },
       [] { return DemoBoard()->lines[1]->visible; }},
      {row == 0 ? "read the first message" : "read the reply",
       [row] {
         CBBLineGump* line = DemoBoard()->lines[row];
         DoubleClickAt(DemoBoard()->x + line->x + 80, DemoBoard()->y + line->y + 8);
         return true;
       },
       std::move(shown)},
  };
}

inline std::vector<Step> ReadFirstBoardMessageSteps(std::function<bool()> shown) {
  return ReadBoardMessageSteps(0, std::move(shown));
}

inline size_t ContentsOf(uint32_t container) {
  CDynamicObj* o = FindObjectBySerial(container);
  return o && o->IsContainer() ? size_t(static_cast<CContainerObj*>(o)->CountContents()) : 0;
}

inline bool DamageOver(uint32_t serial) {
  return std::any_of(gDamageNumbers.begin(), gDamageNumbers.end(),
                     [serial](CDamageNumbersGump* g) { return g->serial == serial; });
}

// The spell casts the shard received, in order.
inline std::vector<shard::CastRequest> Casts(const shard::Shard& s) {
  std::vector<shard::CastRequest> out;
  for (const Packet& p : ReceivedOf(s, 0xBF))
    if (const shard::CastRequest c = shard::ReadCastRequest(p); c.valid) out.push_back(c);
  return out;
}

// A double click on a row of the shop, where it was drawn.
inline bool DoubleClickShopRow(int32_t row) {
  CShopGump* shop = Shop();
  if (!shop) return false;
  const int32_t x = CShopGump::kList.left + 8;
  for (int32_t y = CShopGump::kList.top; y <= CShopGump::kList.bottom; ++y)
    if (shop->RowAt(x, y) == row) {
      DoubleClickAt(shop->x + x, shop->y + y + 6);
      return true;
    }
  return false;
}

// A click on the bill's signature line.
inline bool SignTheBill() {
  CShopGump* shop = Shop();
  if (!shop || !shop->bill) return false;
  ClickAt(shop->bill->x + 44, shop->bill->y + 207);
  return true;
}

inline int32_t OnBill(uint32_t serial) { return Shop() ? Shop()->GetBillQuantity(serial) : -1; }

inline int32_t SpellListRowHeight() {
  int32_t w = 0, h = 0, b = 0;
  FontManager::CalcInfo(CSpellbookGump::kListFont, "Aq", &w, &h, &b);
  return h;
}

// ---------------------------------------------------------------------------
// The paperdoll and the backpack

inline Step CloseOwnPaperdollStep() {
  return {"close the paperdoll",
          [] {
            CPaperdollGump* doll = FindPaperdoll(WorldLists::player);
            if (!doll) return false;
            RightClickAt(doll->x + 190, doll->y + 10);
            return true;
          },
          [] { return FindPaperdoll(WorldLists::player) == nullptr; }};
}

// A double click on the demo's chest where the world shows it, done once its
// window shows the ingots inside.
inline Step OpenChestStep() {
  return {"open the chest",
          [] { return DoubleClickInWorld(FindObjectBySerial(shard::kDemoChest)); },
          [] {
            CContainerGump* w = WindowOf(shard::kDemoChest);
            CDynamicObj* ingots = FindObjectBySerial(shard::kDemoChestIngots);
            return w && ingots && ingots->container == w->object;
          }};
}

// A right click on the window's background (no item there) closes it.
inline Step CloseContainerStep(const char* name, uint32_t container) {
  return {name,
          [container] {
            CContainerGump* w = WindowOf(container);
            if (!w) return false;
            RightClickAt(w->x + 12, w->y + 12);
            return true;
          },
          [container] { return WindowOf(container) == nullptr; }};
}

// A point of the container's item area, on the screen, with no item the
// window shows within `clear` pixels and away from `(awayX, awayY)` (where
// an item was lifted: the window no longer shows it there).
inline bool FreePointIn(CContainerGump* w, int32_t clear, int32_t awayX, int32_t awayY, int32_t* x, int32_t* y) {
  const ScreenRect area = ContainerGumpItemRect(w->gumpArtId);
  const ScreenRect r = w->ScreenRectangle();
  for (int32_t py = area.top + clear; py < area.bottom - clear; py += 8)
    for (int32_t px = area.left + clear; px < area.right - clear; px += 8) {
      bool free = std::abs(r.left + px - awayX) > 2 * clear || std::abs(r.top + py - awayY) > 2 * clear;
      for (int32_t dy = -clear; dy <= clear && free; dy += 4)
        for (int32_t dx = -clear; dx <= clear && free; dx += 4) free = w->GetItemAt(px + dx, py + dy) == nullptr;
      if (free) {
        *x = r.left + px;
        *y = r.top + py;
        return true;
      }
    }
  return false;
}

// The item pressed on where its container's window shows it and pulled a
// few pixels at a time until the client holds it, carried to a free place
// of the same window and let go there; done once the shard's answer has put
// it back in that container at a new place.
inline std::vector<Step> MoveItemInContainerSteps(const shard::Shard& s, uint32_t container, uint32_t item) {
  struct Hold {
    int32_t x = 0, y = 0, pull = 0, toX = 0, toY = 0;
    int32_t itemX = 0, itemY = 0;
    size_t drops = 0;
  };
  auto h = std::make_shared<Hold>();
  return {
      {"lift an item",
       [h, container, item] {
         CContainerGump* w = WindowOf(container);
         CDynamicObj* o = FindObjectBySerial(item);
         if (!w || !o || !WindowPointOf(w, o, &h->x, &h->y)) return false;
         h->itemX = o->x;
         h->itemY = o->y;
         h->pull = 0;
         Button(plat::EventType::MouseDown, h->x, h->y);
         return true;
       },
       [h] {
         MovePointer(h->x + 4 * ++h->pull, h->y);
         return CObjectManager::held.dragGump != nullptr;
       }},
      {"carry it to a free place",
       [h, container] {
         CContainerGump* w = WindowOf(container);
         if (!w || !FreePointIn(w, 14, h->x, h->y, &h->toX, &h->toY)) return false;
         MovePointer(h->toX, h->toY);
         return true;
       },
       [] { return true; }},
      {"put it down",
       [h, &s] {
         h->drops = s.CountReceived(0x08);
         Button(plat::EventType::MouseUp, h->toX, h->toY);
         return true;
       },
       [h, &s, container, item] {
         CDynamicObj* o = FindObjectBySerial(item);
         return s.CountReceived(0x08) > h->drops && o && o->container &&
                static_cast<CDynamicObj*>(o->container)->serial() == container &&
                (o->x != h->itemX || o->y != h->itemY);
       }},
  };
}

// ---------------------------------------------------------------------------
// Talk

// A word said; done at once (the steps after it wait for its effect).
inline Step SayStep(const char* name, std::u16string words, std::function<bool()> done) {
  return {name, [words] { Say(words); return true; }, std::move(done)};
}

// The demo over a new connection, with a test's own answers added to its
// script.
inline shard::ShardOptions DemoOptionsAnswering(void (*answer)(shard::Script&)) {
  shard::ShardOptions o = DemoOptions(shard::RelayPath::NewConnection);
  answer(o.script);
  return o;
}

// A line said in the world, done once the shard's echo is in the journal
// under the player's name (one more time than before it was said).
inline Step TalkStep(const char* name, std::u16string words) {
  auto before = std::make_shared<size_t>(0);
  auto line = std::make_shared<std::string>();
  return {name,
          [before, line, words] {
            *line = "Aldric: " + std::string(words.begin(), words.end());
            *before = 0;
            for (JournalEntry* e = TextManager::Oldest(); e; e = e->next) *before += 1;
            Say(words);
            return true;
          },
          [before, line] {
            size_t now = 0;
            for (JournalEntry* e = TextManager::Oldest(); e; e = e->next) now += 1;
            return now > *before && JournalHas(*line);
          }};
}

// ---------------------------------------------------------------------------
// Buy

inline Step AskForGoodsStep() {
  return {"ask the merchant for her goods", [] { Say(u"buy"); return true; },
          [] { return Shop() && !Shop()->SellMode() && Shop()->Goods().size() == 4; }};
}

// A double click on the ingots' row, done once the bill holds `quantity`.
inline Step PutIngotsOnBillStep(const char* name, int32_t quantity) {
  return {name, [] { return DoubleClickShopRow(0); },
          [quantity] { return OnBill(shard::kDemoGoods) == quantity; }};
}

// Done once the shop has closed and the purchase has come into the
// backpack.
inline Step SignTheBillStep(uint32_t backpack) {
  auto before = std::make_shared<size_t>(0);
  return {"sign the bill",
          [before, backpack] {
            *before = ContentsOf(backpack);
            return SignTheBill();
          },
          [before, backpack] { return !Shop() && ContentsOf(backpack) > *before; }};
}

// The purchase the shard received: `quantity` ingots from the merchant.
inline void ExpectIngotsBought(const Packet& purchase, uint16_t quantity) {
  EXPECT_EQ(shard::CheckClientPurchase(purchase), "");
  const shard::ClientDeal bought = shard::ReadClientPurchase(purchase);
  EXPECT_EQ(bought.vendor, shard::kDemoVendor);
  ASSERT_EQ(bought.lines.size(), 1u);
  EXPECT_EQ(bought.lines[0].layer, CShopGump::kCountedLayer);
  EXPECT_EQ(bought.lines[0].serial, shard::kDemoGoods);
  EXPECT_EQ(bought.lines[0].quantity, quantity);
}

// ---------------------------------------------------------------------------
// Fight

// The option that keeps war mode only while Tab is held, as it was before
// the war step turned it off (none while not at war).
inline std::optional<int32_t>& HoldTabBeforeWar() {
  static std::optional<int32_t> before;
  return before;
}

// Tab toggles war mode: the war step turns off the option that keeps it only
// while Tab is held, and the step back to peace puts it back once peace is
// confirmed (the logout of a shard that keeps the client's files saves the
// options); the first time, the foe steps up.
inline Step WarModeStep(bool war) {
  return {war ? "war mode" : "back to peace",
          [war] {
            if (war) {
              HoldTabBeforeWar() = g_Config.holdTabForCombat;
              g_Config.holdTabForCombat = 0;
            }
            PressKey(plat::kKeyTab);
            return true;
          },
          [war] {
            const bool reached = WorldLists::player && WorldLists::player->warMode == war &&
                                 (!war || FindObjectBySerial(shard::kDemoFoe) != nullptr);
            if (reached && !war && HoldTabBeforeWar()) {
              g_Config.holdTabForCombat = *HoldTabBeforeWar();
              HoldTabBeforeWar().reset();
            }
            return reached;
          }};
}

inline Step AskForTargetStep() {
  return {"ask for a target", [] { Say(u"target"); return true; },
          [] { return g_App.targeting && g_App.targetCallback != nullptr; }};
}

// A click on the foe answers the target cursor: damage numbers rise over
// both fighters and the last-target bar hangs under the foe.
inline Step TargetTheFoeStep(const shard::Shard& s) {
  auto replies = std::make_shared<size_t>(0);
  return {"target the foe",
          [replies, &s] {
            int32_t x = 0, y = 0;
            CDynamicObj* o = FindObjectBySerial(shard::kDemoFoe);
            if (!o || !WorldPointOf(o, &x, &y)) return false;
            *replies = s.CountReceived(0x6C);
            ClickAt(x, y);
            return true;
          },
          [replies, &s] {
            return s.CountReceived(0x6C) > *replies && DamageOver(shard::kDemoFoe) && WorldLists::player &&
                   DamageOver(WorldLists::player->serial()) && FindTargetGumpBySerial(shard::kDemoFoe) != nullptr;
          }};
}

// ---------------------------------------------------------------------------
// Cast

// The book opens on its index, or on the circle of the last spell cast
// (every spell the sessions cast is in the demo's book).
inline Step OpenSpellbookStep(uint32_t backpack) {
  return {"open the spellbook",
          [backpack] {
            int32_t x = 0, y = 0;
            CContainerGump* w = WindowOf(backpack);
            if (!w || !WindowPointOf(w, FindObjectBySerial(shard::kDemoSpellbook), &x, &y)) return false;
            DoubleClickAt(x, y);
            return true;
          },
          [] {
            CSpellbookGump* b = Spellbook();
            if (!b || b->spellCount != shard::DemoSpellbookSpells().size()) return false;
            // The spread whose left page is odd.
            const int32_t circle = GetSpellCircle(g_LastSpell);
            return b->pageNumber == (g_LastSpell ? (circle & 1 ? circle : circle - 1) : 1);
          }};
}

// A click on the corner, unless the book opened there.
inline Step TurnToThirdCircleStep() {
  return {"turn to the third circle",
          [] {
            CSpellbookGump* b = Spellbook();
            if (b->pageNumber != 3) ClickAt(b->x + BookCorners::kNextX + 3, b->y + BookCorners::kNextY + 3);
            return true;
          },
          [] { return Spellbook()->pageNumber == 3; }};
}

// The first row of the third circle's index: the spell's page.
inline Step TurnToSpellStep() {
  return {"turn to a spell",
          [] {
            CSpellbookGump* b = Spellbook();
            ClickAt(b->x + CSpellbookGump::kLeftPageX + 10,
                    b->y + CSpellbookGump::kFirstRowY + SpellListRowHeight() / 2);
            return true;
          },
          [] { return Spellbook()->pageNumber == 17; }};
}

// A double click on the spell's icon casts it and puts the book down.
inline Step CastByDoubleClickStep(const shard::Shard& s) {
  auto casts = std::make_shared<size_t>(0);
  return {"cast by double click",
          [casts, &s] {
            CSpellbookGump* b = Spellbook();
            *casts = Casts(s).size();
            DoubleClickAt(b->x + CSpellbookGump::kRightPageX + 10, b->y + CSpellbookGump::kIconY + 10);
            return true;
          },
          [casts, &s] { return Spellbook()->altSize && Casts(s).size() > *casts; }};
}

inline Step RestoreSpellbookStep() {
  return {"restore the book",
          [] {
            CSpellbookGump* b = Spellbook();
            DoubleClickAt(b->x + 10, b->y + 10);
            return true;
          },
          [] { return !Spellbook()->altSize; }};
}

inline Step CloseSpellbookStep() {
  return {"close the spellbook",
          [] {
            CSpellbookGump* b = Spellbook();
            RightClickAt(b->x + b->width / 2, b->y + b->height / 2);
            return true;
          },
          [] { return Spellbook() == nullptr; }};
}

// ---------------------------------------------------------------------------
// Read

inline Step OpenAlmanacStep() {
  return {"open the almanac", [] { return DoubleClickInWorld(FindObjectBySerial(shard::kDemoAlmanac)); },
          [] {
            CBookGump* b = BookOf(shard::kDemoAlmanac);
            return b && b->RightPage() && b->RightPage()->LineCount() > 0;
          }};
}

// A click on the book's upper right corner.
inline Step TurnAlmanacPageStep() {
  return {"turn to pages two and three",
          [] {
            CBookGump* b = BookOf(shard::kDemoAlmanac);
            ClickAt(b->x + b->width - 4, b->y + 4);
            return true;
          },
          [] {
            CBookGump* b = BookOf(shard::kDemoAlmanac);
            return b && b->pageNumber == 2 && b->LeftPage()->LineCount() > 0 && b->RightPage()->LineCount() > 0;
          }};
}

inline Step CloseAlmanacStep() {
  return {"close the almanac",
          [] {
            CBookGump* b = BookOf(shard::kDemoAlmanac);
            RightClickAt(b->x + b->width / 2, b->y + b->height / 2);
            return true;
          },
          [] { return BookOf(shard::kDemoAlmanac) == nullptr; }};
}

// ---------------------------------------------------------------------------
// The whole session in the world

// What a player does in one visit to the demo world, in order: the
// paperdoll and the backpack opened (the paperdoll put away again, as it
// stands over the world), an item moved in the backpack, a word said, two
// ingots bought, a blow struck at war, a spell cast from the book, the
// almanac read, the backpack closed. The list leaves the world as it found
// it but for what was bought, so it can be played again.
inline std::vector<Step> SessionSteps(const shard::Shard& s) {
  std::vector<Step> steps = {OpenOwnPaperdollStep(), OpenBackpackStep(shard::kDemoBackpack, shard::kDemoSpellbook),
                             CloseOwnPaperdollStep()};
  auto add = [&steps](std::vector<Step> more) { steps.insert(steps.end(), more.begin(), more.end()); };
  add(MoveItemInContainerSteps(s, shard::kDemoBackpack, shard::kDemoCandle));
  add({TalkStep("talk", u"Well met, Brenna"),
       AskForGoodsStep(), PutIngotsOnBillStep("double-click the ingots", 1),
       PutIngotsOnBillStep("double-click them again", 2), SignTheBillStep(shard::kDemoBackpack),
       WarModeStep(true), AskForTargetStep(), TargetTheFoeStep(s), WarModeStep(false),
       OpenSpellbookStep(shard::kDemoBackpack), TurnToThirdCircleStep(), TurnToSpellStep(), CastByDoubleClickStep(s),
       RestoreSpellbookStep(), CloseSpellbookStep(),
       OpenAlmanacStep(), TurnAlmanacPageStep(), CloseAlmanacStep(),
       CloseContainerStep("close the backpack", shard::kDemoBackpack)});
  return steps;
}

}  // namespace test::road
