// Windows left open on what the shard takes away, in the program a user runs
// against the loopback shard, by injected input only: a paperdoll and a shop
// on a merchant the shard deletes, a book and a container window on one
// spellbook it deletes, a trade window whose partner's offer container it
// deletes, and a mobile in a trade offer that goes with a container window
// closed over the offer. After each, the pointer sweeps over where the
// windows stood, clicks there and the world is drawn again; the program goes
// on and no window leads to what is gone. A mobile put into the chest and
// trading with the chest as its offer, so that it lies in its own trade's
// offer, meets each way its trade or the world can end; one a level below
// its offer (in a chest inside it, worn by a mobile inside it, or in the
// bank box offered) meets each way the server can take it or the offer
// away. The same mobile in a chest inside the chest it offers goes while
// that inner chest is emptied (its window closed, every window closed, its
// contents sent anew, a second trade offering it ended): the inner chest is
// released under its own emptying. The shard sends its part when the player
// says a word (the test's own answers to speech).
#include <functional>
#include <iterator>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "RoadInput.h"
#include "RoadPlayer.h"
#include "RoadSteps.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "app/KOCfg.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "menus/BillGump.h"
#include "menus/BookGump.h"
#include "menus/ShopGump.h"
#include "menus/TradeGump.h"
#include "options/Macros.h"
#include "render/GraphicManager.h"
#include "tools/datakit/MacroWriter.h"
#include "tools/datakit/WorldKit.h"
#include "tools/shard/ShardBooks.h"
#include "tools/shard/ShardItems.h"
#include "tools/shard/ShardPackets.h"
#include "tools/shard/ShardPaperdoll.h"
#include "tools/shard/ShardSpeech.h"
#include "tools/shard/ShardSpellbook.h"
#include "tools/shard/ShardTrade.h"
#include "windows/ContainerGump.h"
#include "windows/PaperdollGump.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"

namespace {

using namespace test::road;

constexpr int kFrameLimit = 40000;
constexpr uint32_t kStowaway = 0x00003777;
constexpr uint16_t kBagGump = 0x3C;
constexpr uint32_t kRefill = 0x40003778;
// A chest inside the chest, a mobile in the chest that wears the stowaway,
// and the player's bank box.
constexpr uint32_t kInnerChest = 0x40003779, kCarrier = 0x0000377A, kBankBox = 0x4000377B;
constexpr uint8_t kBankLayer = 29, kWornLayer = 4;
constexpr uint16_t kMobileBody = 400;
// The player's offer in a second trade, with the peddler, whose offer is the
// chest inside the chest.
constexpr uint32_t kSecondOffer = 0x4000377C;

// The shard's answers to the words the tests say.
void AnswerWords(shard::Script& script) {
  const shard::DemoWorld world = shard::BuildDemoWorld();
  const uint32_t own = world.player.serial;
  const shard::Mobile self = world.mobiles.front();   // the player's own
  shard::AddResponder(script, 0xAD, [own, self](const shard::Packet& request) {
    const std::u16string said = shard::ReadSpeechRequest(request).text;
    std::vector<shard::Packet> out;
    if (said == u"doll") {
      out.push_back(shard::BuildPaperdoll(shard::kDemoVendor, "the merchant", 0));
    } else if (said == u"merchant goes") {
      out.push_back(shard::BuildDeleteObject(shard::kDemoVendor));
    } else if (said == u"bookbag") {
      out.push_back(shard::BuildOpenContainer(shard::kDemoSpellbook, kBagGump));
      out.push_back(shard::BuildBookHeader(shard::kDemoSpellbook, 0, 0, 2, "a title", "an author"));
    } else if (said == u"book goes") {
      out.push_back(shard::BuildDeleteObject(shard::kDemoSpellbook));
    } else if (said == u"offer goes") {
      out.push_back(shard::BuildDeleteObject(shard::kDemoTraderOffer));
    } else if (said == u"stowaway") {
      // A mobile inside the chest trades, its offer inside it.
      out.push_back(shard::BuildAddToContainer({kStowaway, 400, 1, 20, 20, shard::kDemoChest, 0}));
      out.push_back(shard::BuildAddToContainer({shard::kDemoOwnOffer, datakit::kKitBag, 1, 0, 0, own, 0}));
      out.push_back(shard::BuildAddToContainer({shard::kDemoTraderOffer, datakit::kKitBag, 1, 0, 0, kStowaway, 0}));
      out.push_back(shard::BuildAddToContainer(
          {shard::kDemoTradeCandle, datakit::kKitCandle, 1, 30, 20, shard::kDemoTraderOffer, 0}));
      out.push_back(shard::BuildSecureTrade(0, kStowaway, shard::kDemoOwnOffer, shard::kDemoTraderOffer, "a stowaway"));
    } else if (said == u"own offer") {
      // A mobile inside the chest trades, offering the chest it lies in.
      out.push_back(shard::BuildAddToContainer({kStowaway, 400, 1, 20, 20, shard::kDemoChest, 0}));
      out.push_back(shard::BuildAddToContainer({shard::kDemoOwnOffer, datakit::kKitBag, 1, 0, 0, own, 0}));
      out.push_back(shard::BuildSecureTrade(0, kStowaway, shard::kDemoOwnOffer, shard::kDemoChest, "a stowaway"));
    } else if (said == u"nested offer") {
      // The mobile lies in a chest inside the chest it offers.
      out.push_back(shard::BuildAddToContainer({kInnerChest, datakit::kKitBag, 1, 40, 40, shard::kDemoChest, 0}));
      out.push_back(shard::BuildAddToContainer({kStowaway, kMobileBody, 1, 20, 20, kInnerChest, 0}));
      out.push_back(shard::BuildAddToContainer({shard::kDemoOwnOffer, datakit::kKitBag, 1, 0, 0, own, 0}));
      out.push_back(shard::BuildSecureTrade(0, kStowaway, shard::kDemoOwnOffer, shard::kDemoChest, "a stowaway"));
    } else if (said == u"worn offer") {
      // The mobile is worn by a mobile that lies in the chest it offers.
      out.push_back(shard::BuildAddToContainer({kCarrier, kMobileBody, 1, 40, 40, shard::kDemoChest, 0}));
      out.push_back(shard::BuildAddToContainer({kStowaway, kMobileBody, 1, 20, 20, shard::kDemoChest, 0}));
      out.push_back(shard::BuildEquipItem(kStowaway, kMobileBody, kWornLayer, kCarrier, 0));
      out.push_back(shard::BuildAddToContainer({shard::kDemoOwnOffer, datakit::kKitBag, 1, 0, 0, own, 0}));
      out.push_back(shard::BuildSecureTrade(0, kStowaway, shard::kDemoOwnOffer, shard::kDemoChest, "a stowaway"));
    } else if (said == u"bank offer") {
      // The mobile lies in the player's bank box, which the player offers.
      out.push_back(shard::BuildEquipItem(kBankBox, datakit::kKitBag, kBankLayer, own, 0));
      out.push_back(shard::BuildAddToContainer({kStowaway, kMobileBody, 1, 20, 20, kBankBox, 0}));
      out.push_back(shard::BuildSecureTrade(0, kStowaway, kBankBox, shard::kDemoChest, "a stowaway"));
    } else if (said == u"again chest" || said == u"again inner" || said == u"again bank") {
      const uint32_t into = said == u"again chest" ? shard::kDemoChest : said == u"again inner" ? kInnerChest : kBankBox;
      out.push_back(shard::BuildAddToContainer({kStowaway, kMobileBody, 1, 20, 20, into, 0}));
    } else if (said == u"refill bank") {
      out.push_back(shard::BuildContainerContents({{kRefill, datakit::kKitCandle, 1, 30, 20, kBankBox, 0}}));
    } else if (said == u"open inner") {
      out.push_back(shard::BuildOpenContainer(kInnerChest, kBagGump));
    } else if (said == u"refill inner") {
      out.push_back(shard::BuildContainerContents({{kRefill, datakit::kKitCandle, 1, 30, 20, kInnerChest, 0}}));
    } else if (said == u"second trade") {
      // The peddler steps up and trades, offering the chest inside the chest.
      shard::Mobile peddler = self;
      peddler.serial = shard::kDemoTrader;
      peddler.body = kMobileBody;
      peddler.x = uint16_t(peddler.x + 2);
      peddler.worn.clear();
      out.push_back(shard::BuildMobile(peddler));
      out.push_back(shard::BuildAddToContainer({kSecondOffer, datakit::kKitBag, 1, 0, 0, own, 0}));
      out.push_back(shard::BuildSecureTrade(0, shard::kDemoTrader, kSecondOffer, kInnerChest, "the peddler"));
    } else if (said == u"second trade ends") {
      out.push_back(shard::BuildSecureTrade(1, kSecondOffer, 0, 0, ""));
    } else if (said == u"peddler goes") {
      out.push_back(shard::BuildDeleteObject(shard::kDemoTrader));
    } else if (said == u"stowaway goes") {
      out.push_back(shard::BuildDeleteObject(kStowaway));
    } else if (said == u"refill") {
      out.push_back(shard::BuildContainerContents({{kRefill, datakit::kKitCandle, 1, 30, 20, shard::kDemoChest, 0}}));
    } else if (said == u"trade ends") {
      out.push_back(shard::BuildSecureTrade(1, shard::kDemoChest, 0, 0, ""));
    } else if (said == u"chest goes") {
      out.push_back(shard::BuildDeleteObject(shard::kDemoChest));
    } else if (said == u"far away") {
      shard::Mobile away = self;
      away.x = uint16_t(away.x + 40);
      out.push_back(shard::BuildPlayerUpdate(away, 0));
    }
    return out;
  });
}

shard::ShardOptions Options() { return DemoOptionsAnswering(AnswerWords); }

CTradeGump* Trade() { return FrontWindow<CTradeGump>(&CGump::IsTrade); }

// The window of the kind that shows the object, or null.
CGump* WindowShowing(bool (CGump::*is)(), uint32_t serial) {
  CDynamicObj* o = FindObjectBySerial(serial);
  if (!o) return nullptr;
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if ((g->*is)() && g->object == o) return g;
  return nullptr;
}

// A point of a container's window on the item (null: on no item) that no
// other window covers.
bool UncoveredPointOf(CContainerGump* w, CDynamicObj* item, int32_t* x, int32_t* y) {
  if (!w) return false;
  const ScreenRect r = w->ScreenRectangle();
  for (int32_t py = 0; py < w->height; ++py)
    for (int32_t px = 0; px < w->width; ++px)
      if (w->GetItemAt(px, py) == item && CGumpManager::GetGumpAt(r.left + px, r.top + py, nullptr, true) == w) {
        *x = r.left + px;
        *y = r.top + py;
        return true;
      }
  return false;
}

// Where the windows of the kinds stood, kept when they were open.
using Places = std::shared_ptr<std::vector<ScreenRect>>;

Step RememberStep(Places places, std::vector<bool (CGump::*)()> kinds) {
  return {"remember where the windows stand",
          [places, kinds] {
            for (CGump* g = CGumpManager::head; g; g = g->next)
              for (auto is : kinds)
                if ((g->*is)()) places->push_back(g->ScreenRectangle());
            return !places->empty();
          },
          [] { return true; }};
}

// The pointer over a grid of points of each place, a frame apart, then a
// click in its middle and, on the last frames, the whole screen drawn.
std::vector<Step> SweepSteps(Places places) {
  constexpr int kGrid = 4;
  std::vector<Step> steps;
  auto at = std::make_shared<size_t>(0);
  steps.push_back({"sweep the pointer over them",
                   [places, at] {
                     *at = 0;
                     return true;
                   },
                   [places, at] {
                     const size_t per = kGrid * kGrid;
                     if (*at >= places->size() * per) return true;
                     const ScreenRect& r = (*places)[*at / per];
                     const int32_t i = int32_t(*at % per);
                     MovePointer(r.left + (r.right - r.left) * (i % kGrid * 2 + 1) / (2 * kGrid),
                                 r.top + (r.bottom - r.top) * (i / kGrid * 2 + 1) / (2 * kGrid));
                     ++*at;
                     return false;
                   }});
  steps.push_back({"click where they stood",
                   [places] {
                     for (const ScreenRect& r : *places) ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
                     // The shop and its bill draw from the vendor's stock
                     // each time; every window is composed afresh.
                     if (CShopGump* shop = Shop()) {
                       shop->Redraw();
                       if (shop->bill) shop->bill->Redraw();
                     }
                     CGumpManager::ForgetComposition();
                     return true;
                   },
                   [] { return true; }});
  steps.push_back(TalkStep("say something after", u"well met"));
  return steps;
}

// Plays the steps in the world to the end of the run, the last of them
// asking `check`; its answer (false when the run stopped before it).
bool PlayThenAsk(RoadPlayer& player, std::vector<Step> steps, const char* name, std::function<bool()> check,
                 const std::string& pictures = "") {
  bool answer = false;
  steps.push_back({name, [] { return true; }, [&] {
                     answer = check();
                     return true;
                   }});
  EXPECT_TRUE(PlayToTheEndInWorld(player, std::move(steps), pictures, kFrameLimit));
  return answer;
}

struct GoneCase {
  const char* name;
  std::vector<Step> open;
  std::vector<bool (CGump::*)()> kinds;
  Step takeAway;
  // After the sweep: nothing still points at what went.
  std::function<bool()> forgotten;
};

std::vector<GoneCase> GoneCases() {
  std::vector<GoneCase> cases;
  cases.push_back(
      {"merchant",
       {AskForGoodsStep(),
        SayStep("her paperdoll comes", u"doll",
                [] { return WindowShowing(&CGump::IsPaperdoll, shard::kDemoVendor) != nullptr; })},
       {&CGump::IsShop, &CGump::IsBill, &CGump::IsPaperdoll},
       SayStep("the merchant goes", u"merchant goes", [] { return !FindObjectBySerial(shard::kDemoVendor); }),
       [] { return !Shop() || Shop()->Goods().empty(); }});
  cases.push_back({"spellbook",
                   {OpenOwnPaperdollStep(), OpenBackpackStep(shard::kDemoBackpack, shard::kDemoSpellbook),
                    CloseOwnPaperdollStep(),
                    SayStep("a bag and a book on the spellbook", u"bookbag",
                            [] {
                              return WindowShowing(&CGump::IsContainer, shard::kDemoSpellbook) &&
                                     WindowShowing(&CGump::IsBook, shard::kDemoSpellbook);
                            })},
                   {&CGump::IsContainer, &CGump::IsBook},
                   SayStep("the spellbook goes", u"book goes", [] { return !FindObjectBySerial(shard::kDemoSpellbook); }),
                   [] { return true; }});
  cases.push_back({"trade offer",
                   {SayStep("ask the peddler to trade", u"trade",
                            [] { return Trade() && Trade()->partnerView && Trade()->ownView; })},
                   {&CGump::IsTrade},
                   SayStep("the peddler's offer goes", u"offer goes",
                           [] { return !FindObjectBySerial(shard::kDemoTraderOffer); }),
                   [] { return !Trade() || !Trade()->partnerView; }});
  cases.push_back({"stowaway",
                   {OpenChestStep(),
                    SayStep("a mobile in the chest trades", u"stowaway",
                            [] { return Trade() && Trade()->partner && Trade()->partnerView; })},
                   {&CGump::IsTrade, &CGump::IsContainer},
                   {"close the chest's window",
                    [] {
                      int32_t x = 0, y = 0;
                      if (!UncoveredPointOf(WindowOf(shard::kDemoChest), nullptr, &x, &y)) return false;
                      RightClickAt(x, y);
                      return true;
                    },
                    [] { return WindowOf(shard::kDemoChest) == nullptr; }},
                   [] { return !FindObjectBySerial(kStowaway) && (!Trade() || (!Trade()->partner && !Trade()->partnerView)); }});
  return cases;
}

class GoneWindowsRoad : public RoadFixture, public ::testing::WithParamInterface<size_t> {};

TEST_P(GoneWindowsRoad, WindowsOnWhatTheShardTakesAwayLeadNowhere) {
  GoneCase c = std::move(GoneCases()[GetParam()]);
  SCOPED_TRACE(c.name);
  StartShard(Options());
  RoadPlayer player(shard_->loginPort(), "");
  player.HideMenubar();
  Places places = std::make_shared<std::vector<ScreenRect>>();
  std::vector<Step> steps = std::move(c.open);
  steps.push_back(RememberStep(places, c.kinds));
  steps.push_back(std::move(c.takeAway));
  for (Step& s : SweepSteps(places)) steps.push_back(std::move(s));
  EXPECT_TRUE(PlayThenAsk(player, std::move(steps), "nothing leads to what went", c.forgotten));
}

// A case's name as a test's: its words joined by underscores.
std::string TestName(std::string name) {
  for (char& ch : name)
    if (ch == ' ') ch = '_';
  return name;
}

// The ways a mobile lying in its own trade's offer can end: by packets, by
// the player's death, by a macro closing every window, and by the end of the
// world (a close that waits for the server's stored files closes the windows
// while the world stays; a plain one ends the world with them).
struct OwnOfferWay {
  const char* name;
  Step way;   // none for the close that ends the run
  bool storedFiles = false;
};

constexpr uint16_t kCloseGumpsKey = plat::kKeyF1 + 3;
// Frames given a macro to run before its end is looked for.
constexpr int kMacroFrames = 30;

// The character's macros for the span of a test: a key that closes every
// window.
class CloseGumpsMacro {
 public:
  bool Write() {
    if (!plat::MakeFolders(folder_)) return false;
    const std::vector<uint8_t> bytes = datakit::KitMacroFile({{"F4", 0, 0, 0, {u"CloseGumps "}, false}});
    return plat::WriteWholeFile(file_, bytes.data(), bytes.size());
  }
  ~CloseGumpsMacro() { plat::RemoveFile(file_); }

 private:
  const std::string folder_ = test::DemoInstallation() + "/Desktop/" + SafeFolderName("tester") + "/" +
                              SafeFolderName("Loopback Shard") + "/" + SafeFolderName("Aldric");
  const std::string file_ = folder_ + "/macros.txt";
};

// The macro's key pressed, done once the macro has run.
Step CloseGumpsStep() {
  return {"every closable window closed by a macro", [] { PressKey(kCloseGumpsKey); return true; },
          [frames = std::make_shared<int>(0)] { return ++*frames > kMacroFrames && g_MacroRunner.running < 0; }};
}

std::vector<OwnOfferWay> OwnOfferWays() {
  const auto gone = [](uint32_t serial) { return [serial] { return !FindObjectBySerial(serial); }; };
  return {
      {"mobile deleted", SayStep("the mobile goes", u"stowaway goes", gone(kStowaway))},
      {"chest refilled", SayStep("the chest is filled again", u"refill",
                                 [] { return FindObjectBySerial(kRefill) != nullptr; })},
      {"trade closed", SayStep("the server ends the trade", u"trade ends", [] { return !Trade(); })},
      {"stored files logout", {}, true},
      {"chest deleted", SayStep("the chest goes", u"chest goes", gone(shard::kDemoChest))},
      {"out of range", SayStep("the player is taken far away", u"far away", gone(shard::kDemoChest))},
      {"plain logout", {}},
      {"death", SayStep("the player dies", u"die", [] { return GraphicManager::DeathScreenCounter != 0; })},
      // The trade is not one of the windows a macro closes: it stays.
      {"close gumps", CloseGumpsStep()},
  };
}

class OwnOfferRoad : public RoadFixture, public ::testing::WithParamInterface<size_t> {};

TEST_P(OwnOfferRoad, AMobileInItsOwnTradesOfferIsReleasedOnce) {
  OwnOfferWay w = std::move(OwnOfferWays()[GetParam()]);
  SCOPED_TRACE(w.name);
  CloseGumpsMacro macro;
  ASSERT_TRUE(macro.Write());

  shard::ShardOptions options = w.storedFiles ? StoredConfigOptions(shard::RelayPath::NewConnection) : Options();
  if (w.storedFiles) AnswerWords(options.script);
  StartShard(std::move(options));
  // A picture of every step stays beside the test program.
  const std::string pictures = "own-offer-" + TestName(w.name) + "-";
  RoadPlayer player(shard_->loginPort(), pictures);
  player.HideMenubar();
  std::vector<Step> steps = {
      SayStep("the mobile in the chest trades the chest", u"own offer",
              [] { return Trade() && Trade()->partner && Trade()->partnerView; }),
  };
  const bool staysInWorld = w.way.act != nullptr;
  if (staysInWorld) {
    steps.push_back(std::move(w.way));
    // After death, the death screen ends with the client's own 0x2C.
    if (std::string(w.name) == "death") {
      steps.push_back({"the death screen ends", [] { return true; },
                       [] { return GraphicManager::DeathScreenCounter == 0; }});
    } else {
      steps.push_back(TalkStep("say something after", u"well met"));
    }
  }
  ASSERT_TRUE(PlayToTheEndInWorld(player, std::move(steps), pictures, kFrameLimit));
  if (w.storedFiles) {
    EXPECT_EQ(shard_->CountReceived(0xD1), 1u) << "the close waited for the server";
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, OwnOfferRoad, ::testing::Range(size_t(0), OwnOfferWays().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return TestName(OwnOfferWays()[info.param].name);
                         });

// A mobile one level below its own trade's offer, as a broken server may
// place it, and the three ways the server can take it or the offer away.
struct NestedPlacement {
  const char* name;
  const char16_t* words;
  uint32_t offer;              // the container the mobile lies below
  const char16_t* again;       // sends the mobile where it lay
  const char16_t* refill;      // fills the offer anew
};

const NestedPlacement kNestedPlacements[] = {
    {"in a chest in the offer", u"nested offer", shard::kDemoChest, u"again inner", u"refill"},
    {"worn in the offer", u"worn offer", shard::kDemoChest, u"again chest", u"refill"},
    {"in the bank box offered", u"bank offer", kBankBox, u"again bank", u"refill bank"},
};

enum class NestedRoad { kDeleted, kSentAgain, kOfferRefilled };
const std::pair<NestedRoad, const char*> kNestedRoads[] = {
    {NestedRoad::kDeleted, "mobile deleted"},
    {NestedRoad::kSentAgain, "mobile sent again"},
    {NestedRoad::kOfferRefilled, "offer refilled"},
};
constexpr size_t kNestedRoadCount = std::size(kNestedRoads);

class NestedOfferRoad : public RoadFixture, public ::testing::WithParamInterface<size_t> {};

TEST_P(NestedOfferRoad, AMobileBelowItsOwnTradesOfferEndsCleanly) {
  const NestedPlacement& place = kNestedPlacements[GetParam() / kNestedRoadCount];
  const NestedRoad road = kNestedRoads[GetParam() % kNestedRoadCount].first;
  SCOPED_TRACE(std::string(place.name) + ", " + kNestedRoads[GetParam() % kNestedRoadCount].second);
  StartShard(Options());
  RoadPlayer player(shard_->loginPort(), "");
  player.HideMenubar();
  std::vector<Step> steps = {
      SayStep("the mobile below the offer trades", place.words,
              [] { return Trade() && Trade()->partner && Trade()->partnerView && Trade()->ownView; }),
  };
  switch (road) {
    case NestedRoad::kDeleted:
      steps.push_back(SayStep("the mobile goes", u"stowaway goes", [] { return !FindObjectBySerial(kStowaway); }));
      break;
    case NestedRoad::kSentAgain:
      // Its release ends the trade; a chest inside the offer goes with the
      // offer's contents, and the mobile sent into it with it.
      steps.push_back(SayStep("the mobile is sent again", place.again, [] { return !Trade(); }));
      break;
    case NestedRoad::kOfferRefilled:
      steps.push_back(SayStep("the offer is filled again", place.refill,
                              [] { return FindObjectBySerial(kRefill) != nullptr; }));
      break;
  }
  steps.push_back(TalkStep("say something after", u"well met"));
  // The trade's end closes its views; the offer, the bank box too, stays.
  EXPECT_TRUE(PlayThenAsk(player, std::move(steps), "the offer is still there", [offer = place.offer] {
    CDynamicObj* o = FindObjectBySerial(offer);
    return o && o->IsContainer() && !Trade();
  }));
}

INSTANTIATE_TEST_SUITE_P(Placements, NestedOfferRoad,
                         ::testing::Range(size_t(0), std::size(kNestedPlacements) * kNestedRoadCount),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return TestName(std::string(kNestedPlacements[info.param / kNestedRoadCount].name) + " " +
                                           kNestedRoads[info.param % kNestedRoadCount].second);
                         });

// The mobile lies in a chest inside the chest its trade offers, and the
// inner chest is emptied while the mobile's release closes that trade: the
// trade's offer view empties the outer chest, which releases the inner one
// under its own emptying. By the player's right click on the inner chest's
// window, by a macro closing every window, by the server filling the inner
// chest anew, and by the end of a second trade that offers the inner chest
// (closed by the server, or its partner gone).
struct InnerChestWay {
  const char* name;
  std::vector<Step> steps;
};

Step OpenInnerStep() {
  return SayStep("the inner chest's window opens", u"open inner", [] { return WindowOf(kInnerChest) != nullptr; });
}

size_t TradeCount() {
  size_t n = 0;
  for (CGump* g = CGumpManager::head; g; g = g->next) n += g->IsTrade() ? 1 : 0;
  return n;
}

Step SecondTradeStep() {
  return SayStep("the peddler trades the inner chest", u"second trade", [] { return TradeCount() == 2; });
}

std::vector<InnerChestWay> InnerChestWays() {
  return {
      {"window right clicked",
       {OpenInnerStep(),
        {"right click on the inner chest's window",
         [] {
           int32_t x = 0, y = 0;
           if (!UncoveredPointOf(WindowOf(kInnerChest), nullptr, &x, &y)) return false;
           RightClickAt(x, y);
           return true;
         },
         [] { return WindowOf(kInnerChest) == nullptr && !Trade(); }}}},
      {"every window closed", {OpenInnerStep(), CloseGumpsStep()}},
      {"inner chest refilled", {SayStep("the inner chest is filled anew", u"refill inner", [] { return !Trade(); })}},
      {"second trade closed",
       {SecondTradeStep(), SayStep("the server ends the second trade", u"second trade ends", [] { return !Trade(); })}},
      {"second partner gone",
       {SecondTradeStep(), SayStep("the peddler goes", u"peddler goes",
                                   [] { return !FindObjectBySerial(shard::kDemoTrader) && !Trade(); })}},
  };
}

class InnerChestRoad : public RoadFixture, public ::testing::WithParamInterface<size_t> {};

TEST_P(InnerChestRoad, AChestEmptiedWhileItsOwnEmptyingReleasesItEndsCleanly) {
  InnerChestWay w = std::move(InnerChestWays()[GetParam()]);
  SCOPED_TRACE(w.name);
  CloseGumpsMacro macro;
  ASSERT_TRUE(macro.Write());
  StartShard(Options());
  const std::string pictures = "inner-chest-" + TestName(w.name) + "-";
  RoadPlayer player(shard_->loginPort(), pictures);
  player.HideMenubar();
  std::vector<Step> steps = {
      SayStep("the mobile in the inner chest trades the chest", u"nested offer",
              [] { return Trade() && Trade()->partner && Trade()->partnerView && Trade()->ownView; }),
  };
  for (Step& s : w.steps) steps.push_back(std::move(s));
  steps.push_back(TalkStep("say something after", u"well met"));
  // The trades end with the mobile; the outer chest stays, emptied.
  EXPECT_TRUE(PlayThenAsk(player, std::move(steps), "the chest is still there", [] {
    CDynamicObj* chest = FindObjectBySerial(shard::kDemoChest);
    return chest && chest->IsContainer() && !FindObjectBySerial(kStowaway) && TradeCount() == 0;
  }, pictures));
}

INSTANTIATE_TEST_SUITE_P(Ways, InnerChestRoad, ::testing::Range(size_t(0), InnerChestWays().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return TestName(InnerChestWays()[info.param].name);
                         });

INSTANTIATE_TEST_SUITE_P(Cases, GoneWindowsRoad, ::testing::Range(size_t(0), GoneCases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return TestName(GoneCases()[info.param].name);
                         });


}  // namespace
