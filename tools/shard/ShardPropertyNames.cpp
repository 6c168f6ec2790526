/*
 * Gives each object of the demo its property lines, a name and one "label: value" detail, found by
 * serial. The lookup goes from the particular to the general: the fixed table, then the merchant's
 * goods, then a plain answer for a mobile or an item. For an item the shard keeps, a pile's name
 * and its revision both follow the current amount, so the two must treat the same graphics as
 * piles.
 */
#include "tools/shard/ShardPropertyNames.h"

#include "tools/datakit/WorldKit.h"
#include "tools/shard/ShardBooks.h"
#include "tools/shard/ShardCombat.h"
#include "tools/shard/ShardDesktop.h"
#include "tools/shard/ShardHunt.h"
#include "tools/shard/ShardItems.h"
#include "tools/shard/ShardPaperdoll.h"
#include "tools/shard/ShardSpellbook.h"
#include "tools/shard/ShardTrade.h"
#include "tools/shard/ShardTranslation.h"
#include "tools/shard/ShardWorld.h"

namespace shard {

namespace {

constexpr uint32_t kNameLine = 1042971;   // "~1_NOTHING~"
// Takes two arguments split by a tab: "weight\t1 stone" reads as "weight: 1 stone".
constexpr uint32_t kValueLine = 1060658;  // "~1_val~: ~2_val~"

// Widens byte by byte without decoding, so it suits ASCII text such as numbers and plain English
// names.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

struct Named {
  uint32_t serial;
  const char16_t* name;
  const char16_t* detail;   // "label\tvalue"
};
// Mobiles (serials below 0x40000000) first, then the items.
constexpr Named kNamed[] = {
    {kDemoFoe, u"Gorath", u"temper\thostile"},   // his name, as the status and the look give it
    {kDemoVendor, u"Mirelle the merchant", u"trade\tweapons and armour"},
    {kDemoTrader, u"a peddler", u"trade\tcandles"},
    {kDemoVisitor, u"a visitor", u"from\tfar away"},
    {kDemoVillager, u"a villager", u"fame\tgood"},
    {kDemoPet, u"a pet", u"owner\tAldric"},
    {kDemoBackpack, u"a backpack", u"contents\tyour belongings"},
    {kDemoCoins, u"gold coins", u"weight\t1 stone"},
    {kDemoIngots, u"iron ingots", u"weight\t2 stones"},
    {kDemoCandle, u"a candle", u"light\tsmall"},
    {kDemoChestIngots, u"iron ingots", u"weight\t4 stones"},
    {kDemoShirt, u"a shirt", u"worn\ton the chest"},
    {kDemoPants, u"trousers", u"worn\ton the legs"},
    {kDemoRobe, u"a robe", u"worn\tover the clothes"},
    {kDemoCompanionShirt, u"a shirt", u"worn\ton the chest"},
    {kDemoAlmanac, u"A Loopback Almanac", u"author\tBrenna"},
    {kDemoJournalBook, u"a journal", u"pages\tto write on"},
    {kDemoBoard, u"the notice board", u"double-click\tto read"},
    {kDemoCourseMap, u"a course map", u"double-click\tto plot a course"},
    {kDemoSpellbook, u"a spellbook", u"double-click\tto open"},
    {kDemoBeastCorpse, u"the corpse of a beast", u"double-click\tto search"},
    {kDemoTradeCandle, u"a candle", u"light\tsmall"},
};

}  // namespace

// Only an amount of exactly 1 gives the singular: 1 coin is "a gold coin", 40 are "40 gold coins"
// and 0 would be "0 gold coins". Candles, chests and backpacks ignore the amount.
std::u16string DemoItemName(uint16_t graphic, uint16_t amount) {
  const std::u16string count = Wide(std::to_string(amount));
  switch (graphic) {
    case datakit::kKitCoins: return amount == 1 ? u"a gold coin" : count + u" gold coins";
    case datakit::kKitIngots: return amount == 1 ? u"an iron ingot" : count + u" iron ingots";
    case datakit::kKitCandle: return u"a candle";
    case datakit::kKitChest: return u"a sturdy chest";
    case datakit::kKitBackpack: return u"a backpack";
    default: return amount == 1 ? u"an item" : count + u" items";
  }
}

namespace {

// The kinds that pile up and say how many they are.
bool IsPile(uint16_t graphic) { return graphic == datakit::kKitCoins || graphic == datakit::kKitIngots; }

// The first match wins, so a serial in the table never reaches the later steps. Every path returns
// two lines with the name first, which DemoPropertiesOf relies on.
std::vector<PropertyLine> ListedProperties(uint32_t serial) {
  for (const Named& n : kNamed)
    if (n.serial == serial) return {{kNameLine, n.name}, {kValueLine, n.detail}};
  std::string good;
  uint32_t price = 0;
  // DemoGoodOf fills in the name and price through its reference arguments; they are used only
  // when it returns true.
  if (DemoGoodOf(serial, good, price)) return {{kNameLine, Wide(good)}, {kValueLine, u"price\t" + Wide(std::to_string(price)) + u" gold"}};
  // Serials below 0x40000000 are mobiles, so an unknown one is called a person and not an item.
  if (serial < 0x40000000) return {{kNameLine, u"someone"}, {kValueLine, u"stranger\there"}};
  return {{kNameLine, u"an item"}, {kValueLine, u"weight\t1 stone"}};
}

}  // namespace

// Adding the amount gives a pile a new revision when its count changes: 40 coins have revision 41,
// 39 have 40. The client asks again only for a revision it does not hold, so a constant would
// leave the old count showing. Other items stay at the base revision.
int32_t DemoPropertyRevisionOf(const DemoItem& kept) {
  return kDemoPropertyRevision + (IsPile(kept.graphic) ? int32_t(kept.amount) : 0);
}

// With a null `kept` the listed lines are returned as they are. For a kept pile only the name is
// replaced, so "gold coins" becomes "40 gold coins" and the detail line stays.
std::vector<PropertyLine> DemoPropertiesOf(uint32_t serial, const DemoItem* kept) {
  std::vector<PropertyLine> lines = ListedProperties(serial);
  // A pile says how many it holds now.
  if (kept && IsPile(kept->graphic)) lines.front().arguments = DemoItemName(kept->graphic, kept->amount);
  return lines;
}

}  // namespace shard
