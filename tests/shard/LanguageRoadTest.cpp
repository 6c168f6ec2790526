// The client as a newcomer meets it in his own language, through the
// program a user runs under the language of his environment (LANG), against
// the loopback shard, by injected input only: the main menu, the server
// list and the character list, where he makes a new character (the
// profession, appearance and town pages), the world, the paperdoll, the
// options and the help, whose search finds a topic by a word of his
// language. The pointer rests on every control of every screen; no tooltip
// shows a placeholder, and under German none shows, nor does an options
// label, a text the installation has only in English. A picture of every
// screen stays beside the test program (pictures/language-<code>-*.bmp).
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CreationRoad.h"
#include "OptionsSteps.h"
#include "RoadInput.h"
#include "RoadPlayer.h"
#include "RoadSteps.h"
#include "ClientRoadPackets.h"
#include "RoadTooltipSweep.h"
#include "ShardFixture.h"
#include "comm/ContextHelp.h"
#include "comm/ContextHelpGump.h"
#include "gumps/ButtonGump.h"
#include "gumps/UnicodeInputControl.h"
#include "data/LanguageManager.h"
#include "options/OptionItem.h"
#include "options/OptionsGump.h"
#include "tools/datakit/LanguageWriter.h"
#include "tools/datakit/PropertyHelpKit.h"
#include "tools/shard/ShardCreation.h"

namespace {

using namespace test::road;

constexpr int kFrameLimit = 30000;

// The environment's language for one run, put back after it.
class LocaleEnvironment {
 public:
  explicit LocaleEnvironment(const char* lang) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* value = getenv(name);
      saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
      unsetenv(name);
    }
    setenv("LANG", lang, 1);
  }
  ~LocaleEnvironment() {
    for (const auto& [name, value] : saved_)
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The texts the installation writes in English and not in German: what a
// German player must never be shown.
std::set<std::u16string> EnglishOnlyTexts() {
  std::set<std::u16string> english, german;
  for (const auto& [number, text] : KitClilocTable("enu")) english.insert(Utf16FromUtf8(text));
  for (const auto& [number, text] : KitClilocTable("deu")) german.insert(Utf16FromUtf8(text));
  for (const LanguageSectionData& s : KitLanguageSections("enu")) english.insert(s.texts.begin(), s.texts.end());
  for (const LanguageSectionData& s : KitLanguageSections("deu")) german.insert(s.texts.begin(), s.texts.end());
  std::set<std::u16string> only;
  for (const std::u16string& t : english)
    if (!german.count(t)) only.insert(t);
  return only;
}

// A number no window should ask for, or the table's report of a missing
// one.
bool Placeholder(const std::u16string& text) {
  for (const char16_t* mark : {u"Tooltip 1", u"Gump text", u"Fenstertext", u"Error ("})
    if (text.find(mark) != std::u16string::npos) return true;
  return false;
}

std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t u : text) out += u < 0x80 ? char(u) : '?';
  return out;
}

// What the player read that he should not have: placeholders, and under
// German the installation's English-only texts, each named by where it
// stood.
class Reader {
 public:
  explicit Reader(bool german) : german_(german) {
    if (german) englishOnly_ = EnglishOnlyTexts();
  }
  void Read(const std::string& where, const std::u16string& text) {
    if (text.empty()) return;
    ++read_;
    if (Placeholder(text)) faults_.push_back("placeholder at " + where + ": " + Narrow(text));
    else if (german_ && englishOnly_.count(text)) faults_.push_back("English at " + where + ": " + Narrow(text));
  }
  // A sweep over every control on the screen; true once done.
  bool Sweep(const std::string& screen) {
    SweepState& s = sweeps_[screen];
    if (s.done) return true;
    if (!s.step) {
      s.name = screen;
      s.step = std::make_unique<Step>(SweepTooltipsStep(s.name.c_str(), [this, screen](const TooltipAt& at) {
        Read(screen + " / " + at.window + " / " + at.control, at.text);
      }));
    }
    if (!s.started) {
      s.started = s.step->act();
      return false;
    }
    s.done = s.step->done();
    if (s.done) swept_.push_back(screen);
    return s.done;
  }
  Step SweepStep(const char* name) {
    return {name,
            [this, name] {
              Sweep(name);
              return true;
            },
            [this, name] { return Sweep(name); }};
  }
  void Expect(const std::vector<std::string>& screens) const {
    for (const std::string& f : faults_) ADD_FAILURE() << f;
    for (const std::string& s : screens)
      EXPECT_NE(std::find(swept_.begin(), swept_.end(), s), swept_.end()) << "not swept: " << s;
    EXPECT_GT(read_, 50) << "too few texts read";
  }

 private:
  struct SweepState {
    std::string name;   // the step keeps a pointer to it
    std::unique_ptr<Step> step;
    bool started = false, done = false;
  };
  bool german_;
  std::set<std::u16string> englishOnly_;
  std::map<std::string, SweepState> sweeps_;
  std::vector<std::string> faults_, swept_;
  int read_ = 0;
};

struct LanguageRun {
  const char* lang;
  const char* code;   // the language the client settles on
  const char* name;   // of the pictures
};

class LanguageRoad : public RoadFixture, public ::testing::WithParamInterface<LanguageRun> {};

// The demo's list holds Aldric in slot 0: the new character takes slot 1.
shard::NewCharacterFields SecondCharacter() {
  shard::NewCharacterFields c = CustomCharacter();
  c.slot = 1;
  return c;
}

TEST_P(LanguageRoad, ANewcomerReadsEveryFirstScreenTheWorldAndItsWindowsInHisLanguage) {
  const LanguageRun& run = GetParam();
  const bool german = std::string(run.code) == "deu";
  LocaleEnvironment environment(run.lang);
  shard::DemoOptions demo;
  demo.effects = false;
  demo.relayKey = kRelayKey;
  demo.creationChecks = shard::CreationRequestChecks(SecondCharacter());
  shard::ShardOptions options;
  options.script = shard::DemoScript(demo);
  options.relayPath = shard::RelayPath::NewConnection;
  StartShard(std::move(options));

  const std::string prefix = std::string("language-") + run.name + "-";
  Reader reader(german);
  RoadPlayer player(shard_->loginPort(), prefix);
  player.CreateFromList();
  player.LookFirst([&](RoadScreen screen) { return reader.Sweep(RoadScreenName(screen)); });
  CreationPlay creation(prefix + "creation-");
  creation.LookFirst([&](const std::string& page) { return reader.Sweep("creation " + page); });

  std::vector<std::u16string> optionLabels;
  std::string codeInUse;   // read while the client runs: its end clears it
  std::vector<int32_t> helpResults;
  std::u16string helpPage;
  const char16_t* searched = german ? u"laufen" : u"walk";
  std::vector<Step> steps = {
      reader.SweepStep("world"),
      OpenOwnPaperdollStep(),
      reader.SweepStep("paperdoll"),
      OpenOptionsStep(),
      {"read the options",
       [&] {
         for (const auto& row : OpenOptions()->rows) optionLabels.push_back(row->label);
         codeInUse = LanguageManager::getUserLanguageCodeString();
         return true;
       },
       [] { return true; }},
      reader.SweepStep("options"),
      OptionsTabStep("turn to the game page", 8),
      reader.SweepStep("options game page"),
      OptionsButtonStep("close the options", OptionsGump::kCancel, [] { return OpenOptions() == nullptr; }),
      {"press F1", [] { PressKey(plat::kKeyF1); return true; }, [] { return g_ContextHelp.window != nullptr; }},
      reader.SweepStep("help"),
      {"press search", [] { ClickOn(g_ContextHelp.window->buttons[ContextHelp::kSearch]); return true; },
       [] { return g_ContextHelp.window && g_ContextHelp.window->search; }},
      {"type a word of the language",
       [searched] {
         plat::InjectText(searched);
         return true;
       },
       [searched] {
         return g_ContextHelp.window && g_ContextHelp.window->search &&
                g_ContextHelp.window->search->TextLength() == int32_t(std::u16string(searched).size());
       }},
      {"press Enter", [] { PressKey(plat::kKeyEnter); return true; },
       [&] {
         if (!g_ContextHelp.window || g_ContextHelp.window->search) return false;
         helpResults = g_ContextHelp.results;
         helpPage = g_ContextHelp.window->shownPage;
         return true;
       }},
      reader.SweepStep("help results"),
  };
  StepRunner steps_run(std::move(steps), prefix + "world-");
  PlaySteps(player, steps_run, kFrameLimit, [&] { creation.Tick(player); });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  EXPECT_TRUE(creation.Done()) << "stopped before creation step " << creation.step();
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  ASSERT_TRUE(steps_run.Finished()) << "stopped before: " << steps_run.NameAt(steps_run.reached().size());
  EXPECT_EQ(codeInUse, run.code);

  // The character was made from the list (slot 1, every field checked by
  // the shard, whose reports fail the test) and played.
  EXPECT_EQ(shard_->CountReceived(shard::kCreateCharacterId), 1u);
  EXPECT_EQ(shard_->CountReceived(shard::kPlayCharacterId), 0u);

  for (const std::u16string& label : optionLabels) reader.Read("options label", label);
  reader.Expect({"main menu", "server list", "character list", "creation 1-professions", "creation 4-appearance",
                 "creation 7-map", "world", "paperdoll", "options", "options game page", "help", "help results"});
  EXPECT_NE(std::find(helpResults.begin(), helpResults.end(), datakit::kHelpTopicWalking), helpResults.end())
      << Narrow(helpPage);
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageRoad,
                         ::testing::Values(LanguageRun{"de_DE.UTF-8", "deu", "de"},
                                           LanguageRun{"de_AT.UTF-8", "deu", "at"},
                                           LanguageRun{"en_US.UTF-8", "enu", "en"}),
                         [](const ::testing::TestParamInfo<LanguageRun>& info) { return std::string(info.param.name); });

}  // namespace
