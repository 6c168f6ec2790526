// Tall texts over an object whose limit shrinks under them, in the program a
// user runs against the loopback shard, by injected input only. The game
// starts at 800x600; a mobile beside the player gets tall texts (some kept,
// one a label of its properties in the older form) and the player switches
// the game window to 640x480 in the options; then a speech that replaces the
// loose texts, an ordinary line, or a new label comes. A candle in the open
// backpack, whose texts stand within the screen, gets tall texts and the
// server puts it on the ground, where the smaller game window holds them;
// then a speech replaces its loose texts. Each walk over the chain deletes
// texts while the chain is taller than its limit; the program goes on, the
// newest text on top. Pictures stay beside the test program
// (pictures/tall-texts-*.bmp).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ClientRoadPackets.h"
#include "RoadInput.h"
#include "RoadPlayer.h"
#include "RoadSteps.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "app/KOCfg.h"
#include "app/Presentation.h"
#include "data/FontManager.h"
#include "data/UniFont.h"
#include "gumps/GumpManager.h"
#include "options/OptionItem.h"
#include "options/OptionsGump.h"
#include "render/GumpArt.h"
#include "support/FilePutBack.h"
#include "support/TestSupport.h"
#include "tools/datakit/WorldKit.h"
#include "tools/shard/Shard.h"
#include "tools/shard/ShardItems.h"
#include "tools/shard/ShardProperties.h"
#include "tools/shard/ShardSpeech.h"
#include "windows/BarkGump.h"
#include "windows/PaperdollGump.h"
#include "world/WorldLists.h"

namespace {

using namespace test::road;

constexpr int kFrameLimit = 40000;
// A mobile of the demo world, beside the player.
constexpr uint32_t kNeighbour = 0x00001002;
constexpr uint16_t kAsciiFont = 3;
constexpr uint8_t kSpeechKept = 10, kSpeechAlone = 7;
constexpr uint32_t kLabelNumber = 1020000 + 0x0A28;
// Where the paperdoll's Options button stands.
constexpr int32_t kOptionsButtonX = 185, kOptionsButtonY = 71;
constexpr int32_t kDisplayTab = 1;

// A text of `words` words, wrapped over as many lines as they take.
std::string TallText(int words) {
  std::string text;
  for (int i = 0; i < words; ++i) text += i ? " wordy" : "wordy";
  return text;
}
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The shard's answers: "<what> <who> <words>", who is "m" (the neighbour) or
// "c" (the candle).
void AnswerWords(shard::Script& script) {
  shard::AddResponder(script, 0xAD, [](const shard::Packet& request) {
    const std::u16string said = shard::ReadSpeechRequest(request).text;
    const std::string words(said.begin(), said.end());
    std::vector<shard::Packet> out;
    char what[16] = {}, who = 0;
    int count = 1;
    if (sscanf(words.c_str(), "%15s %c %d", what, &who, &count) < 2 || (who != 'm' && who != 'c')) return out;
    shard::SpeechLine line;
    line.serial = who == 'm' ? kNeighbour : shard::kDemoCandle;
    line.name = who == 'm' ? "a neighbour" : "a candle";
    line.font = kAsciiFont;
    const std::string kind(what);
    if (kind == "kept") {
      line.type = kSpeechKept;
      out.push_back(shard::BuildAsciiSpeech(line, TallText(count)));
    } else if (kind == "line" || kind == "alone") {
      line.type = kind == "alone" ? kSpeechAlone : 0;
      out.push_back(shard::BuildUnicodeSpeech(line, "ENU", Wide(TallText(count))));
    } else if (kind == "label") {
      out.push_back(shard::BuildOlderPropertyLabel(line.serial, kLabelNumber));
    } else if (kind == "ground") {
      const shard::DemoWorld world = shard::BuildDemoWorld();
      shard::WorldItem candle{};
      candle.serial = shard::kDemoCandle;
      candle.graphic = datakit::kKitCandle;
      candle.x = uint16_t(world.player.x + 1);
      candle.y = uint16_t(world.player.y);
      candle.z = int8_t(world.player.z);
      out.push_back(shard::BuildWorldItem(candle));
    }
    return out;
  });
}

// The heights the client gives such texts (the 8-bit kept one, the Unicode
// lines), and the fewest words that reach `height`.
int32_t AsciiHeight(int words) {
  int32_t w = 0, h = 0, base = 0;
  FontManager::CalcInfoWrap(kAsciiFont, TallText(words).c_str(), CBarkGump::kObjectWrapWidth, &w, &h, &base, 0);
  return h;
}
int32_t UnicodeHeight(int words) {
  const int32_t saved = UnicodeGetFont();
  UnicodeSetFont(g_Config.barkFontNumber);
  int32_t w = 0, h = 0, base = 0;
  UnicodeCalcInfoWrap(Wide(TallText(words)).c_str(), CBarkGump::kObjectWrapWidth, &w, &h, &base);
  UnicodeSetFont(saved);
  return h + 2;
}
// An 8-bit text stops growing at its longest; asked for this, it is that.
constexpr int32_t kTallestKept = 600;
int WordsFor(int32_t (*height)(int), int32_t wanted) {
  int words = 1;
  while (words < 2000 && height(words) < wanted) ++words;
  return words;
}

CObj* Speaker(char who) {
  return FindObjectBySerial(who == 'm' ? kNeighbour : shard::kDemoCandle);
}

struct Chain {
  int count = 0;
  int32_t total = 0;
};
Chain ChainOf(char who) {
  Chain c;
  CObj* o = Speaker(who);
  for (CBarkGump* b = o ? o->barks : nullptr; b; b = b->older) {
    ++c.count;
    c.total += b->height;
  }
  return c;
}

// One text over the speaker: done once it heads the chain, made after the
// words were said.
Step TextStep(const char* name, char who, const char* what, std::function<int()> words) {
  auto saidAt = std::make_shared<uint32_t>(0);
  return {name,
          [saidAt, who, what, words] {
            *saidAt = plat::Ticks();
            Say(Wide(std::string(what) + " " + who + " " + std::to_string(words())));
            return true;
          },
          [saidAt, who] {
            CObj* o = Speaker(who);
            return o && o->barks && o->barks->creationTime >= *saidAt;
          }};
}

// A step that only checks the state the next step needs.
Step CheckStep(const char* name, std::function<bool()> holds) {
  return {name, [] { return true; }, std::move(holds)};
}

OptionsGump* Options() {
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (g->IsOptions()) return static_cast<OptionsGump*>(g);
  return nullptr;
}

// The player opens the options from the open paperdoll, picks 640x480 for the
// game area on the display tab and says Okay.
std::vector<Step> SmallGameWindowSteps() {
  return {
      {"open the options",
       [] {
         CPaperdollGump* doll = FindPaperdoll(WorldLists::player);
         if (!doll) return false;
         ClickAt(doll->x + kOptionsButtonX + 10, doll->y + kOptionsButtonY + 6);
         return true;
       },
       [] { return Options() != nullptr; }},
      {"the display tab",
       [] {
         OptionsGump* g = Options();
         const int32_t art = OptionsGump::kTabArts[kDisplayTab][0];
         ClickAt(g->x + g->TabX(kDisplayTab) + GumpArtWidth(art) / 2,
                 g->y + OptionsGump::kTabTops[kDisplayTab % 5] + GumpArtHeight(art) / 2);
         return true;
       },
       [] { return Options()->currentTab == kDisplayTab; }},
      {"pick 640x480",
       [] {
         OptionsGump* g = Options();
         int32_t top = OptionsGump::kRowsTop;
         for (OptionItem* r : g->RowsOf(kDisplayTab)) {
           if (r->key == u"GamePlayWindowSize") {
             // The first of its two choices.
             ClickAt(g->x + OptionItem::kLeft + 3,
                     g->y + top + r->GetHeight() - 2 * OptionItem::kChoiceStep + OptionItem::kChoiceStep / 2);
             return true;
           }
           top += r->GetHeight();
         }
         return false;
       },
       [] { return true; }},
      {"okay",
       [] {
         OptionsGump* g = Options();
         ClickAt(g->x + 453 + 20, g->y + OptionsGump::kButtonsY + 8);
         return true;
       },
       [] { return !Options() && GetGameWindowHeight() == 480; }},
  };
}

enum class Way { kReplaced, kLabelThenLine, kNewLabel, kCandleToGround };

struct TallTextsRoad {
  const char* name;
  Way way;
};
const TallTextsRoad kRoads[] = {
    {"replaced after the switch", Way::kReplaced},
    {"line after a label and the switch", Way::kLabelThenLine},
    {"label after the switch", Way::kNewLabel},
    {"replaced after the candle went to the ground", Way::kCandleToGround},
};

// The steps of a way: the texts, the change of limit, the walk.
std::vector<Step> WaySteps(Way way) {
  const auto unicode = [](int32_t h) { return [h] { return WordsFor(UnicodeHeight, h); }; };
  const auto ascii = [](int32_t h) { return [h] { return WordsFor(AsciiHeight, h); }; };
  const auto one = [] { return 1; };
  std::vector<Step> steps;
  const auto add = [&steps](std::vector<Step> more) {
    for (Step& s : more) steps.push_back(std::move(s));
  };
  switch (way) {
    case Way::kReplaced:
      // Kept (as tall as an 8-bit text grows), tall, short: all fit 600
      // lines of pixels, the two tall ones not 480.
      add({TextStep("a tall kept text", 'm', "kept", ascii(kTallestKept)),
           TextStep("a tall line", 'm', "line", unicode(320)),
           TextStep("a short line", 'm', "line", one),
           CheckStep("all three stand, the two older taller than 480",
                     [] { return ChainOf('m').count == 3 && ChainOf('m').total - Speaker('m')->barks->height > 479; })});
      add(SmallGameWindowSteps());
      add({TextStep("a speech replaces the loose texts", 'm', "alone", one)});
      break;
    case Way::kLabelThenLine:
      // A short kept text, a short line, a tall line and a label: the label
      // and the tall line alone are taller than 480.
      add({TextStep("a short kept text", 'm', "kept", one), TextStep("a short line", 'm', "line", one),
           TextStep("a tall line", 'm', "line", unicode(470)), TextStep("a label", 'm', "label", one),
           CheckStep("all four stand", [] { return ChainOf('m').count == 4; })});
      add(SmallGameWindowSteps());
      add({TextStep("an ordinary line", 'm', "line", one)});
      break;
    case Way::kNewLabel:
      // A short kept text, a label, a tall line: the tall line and the kept
      // text are taller than 480.
      add({TextStep("a short kept text", 'm', "kept", one), TextStep("a label", 'm', "label", one),
           TextStep("a tall line", 'm', "line", unicode(470)),
           CheckStep("all three stand", [] { return ChainOf('m').count == 3; })});
      add(SmallGameWindowSteps());
      add({TextStep("a new label", 'm', "label", one)});
      break;
    case Way::kCandleToGround:
      add(SmallGameWindowSteps());
      add({CheckStep("the screen is taller than the game window",
                     [] { return CGumpManager::ScreenHeight() > GetGameWindowHeight(); }),
           OpenOwnPaperdollStep(), OpenBackpackStep(shard::kDemoBackpack, shard::kDemoCandle),
           CloseOwnPaperdollStep(),
           TextStep("a tall kept text", 'c', "kept", ascii(kTallestKept)),
           TextStep("a tall line", 'c', "line", unicode(320)),
           TextStep("a short line", 'c', "line", one),
           CheckStep("all three stand in the backpack", [] { return ChainOf('c').count == 3; }),
           {"the candle is put on the ground",
            [] {
              Say(u"ground c");
              return true;
            },
            [] {
              auto* candle = static_cast<CDynamicObj*>(Speaker('c'));
              return candle && !candle->container && !candle->notInWorld;
            }},
           CheckStep("its texts are taller than the game window",
                     [] { return ChainOf('c').count == 3 && ChainOf('c').total > GetGameWindowHeight() - 1; }),
           TextStep("a speech replaces the loose texts", 'c', "alone", one)});
      break;
  }
  return steps;
}

// The character list's flags (its last four bytes) without the expansion's
// object properties: the labels come in the older form.
bool WithoutExpansionProperties(shard::Script& script) {
  for (shard::ScriptStep& step : script.steps) {
    shard::Packet& p = step.packet;
    if (step.kind != shard::StepKind::Send || p.size() < 4 || p[0] != 0xA9) continue;
    const size_t at = p.size() - 4;
    uint32_t flags = uint32_t(p[at]) << 24 | uint32_t(p[at + 1]) << 16 | uint32_t(p[at + 2]) << 8 | p[at + 3];
    flags &= ~shard::kExpansionPropertiesFlag;
    for (int i = 0; i < 4; ++i) p[at + size_t(i)] = uint8_t(flags >> (24 - 8 * i));
    return true;
  }
  return false;
}

class TallTextsRoadTest : public RoadFixture, public ::testing::WithParamInterface<size_t> {};

TEST_P(TallTextsRoadTest, AWalkOverAChainTallerThanItsLimitGoesOn) {
  const TallTextsRoad& road = kRoads[GetParam()];
  SCOPED_TRACE(road.name);
  // The game starts at 800x600; the settings go back as they were.
  const std::string cfg = test::DemoInstallation() + "/ko.cfg";
  const test::FilePutBack putBack(cfg);
  const std::string saved = putBack.text();
  // The texts stay up while the steps run, however slowly.
  ASSERT_TRUE(shard::ReplaceConfigLines(cfg, {"GamePlayWindowSize", "FullScreenRes", "BarkTimeModifier"},
                                        "GamePlayWindowSize=800x600\nFullScreenRes=800x600\nBarkTimeModifier=1000\n"));
  shard::ShardOptions options;
  shard::DemoOptions demo;
  demo.effects = false;
  demo.relayKey = kRelayKey;
  demo.propertyRevisions = false;
  options.script = shard::DemoScript(demo);
  ASSERT_TRUE(WithoutExpansionProperties(options.script));
  AnswerWords(options.script);
  StartShard(std::move(options));
  std::string pictures = std::string("tall-texts-") + road.name + "-";
  std::replace(pictures.begin(), pictures.end(), ' ', '_');
  RoadPlayer player(shard_->loginPort(), pictures);
  player.HideMenubar();
  // The paperdoll opens first: the tall texts stand over the player later.
  std::vector<Step> steps = {CheckStep("the game window is 800x600", [] { return GetGameWindowHeight() == 600; }),
                             OpenOwnPaperdollStep()};
  for (Step& s : WaySteps(road.way)) steps.push_back(std::move(s));
  steps.push_back(TalkStep("say something after", u"well met"));
  ASSERT_TRUE(PlayToTheEndInWorld(player, std::move(steps), pictures, kFrameLimit));
}

INSTANTIATE_TEST_SUITE_P(Roads, TallTextsRoadTest, ::testing::Range(size_t(0), std::size(kRoads)),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           std::string name = kRoads[info.param].name;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

}  // namespace
