// The client as a newcomer meets it in his own language, through the
// program a user runs under the language of his environment (LANG), against
// the loopback shard, by injected input only: the main menu, the server
// list and the character list, where he makes a new character (the
// profession, appearance and town pages), the world, the paperdoll, the
// options and the help, whose search finds a topic by a word of his
// language. The pointer rests on every control of every screen; no tooltip
// shows a placeholder, and under German none shows, nor does an options
// label, a text the installation has only in English. No text lies under
// another control or runs past its frame where one did: "Facial Hair Style"
// on the appearance page, the Account button's wrapped tooltip beside it
// (nothing beneath shows through), a tip's "Don't show again" beside its
// arrows, and the filters page's "New password" beside its button. A
// picture of every screen stays beside the test program
// (pictures/language-<code>-*.bmp).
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
#include "gumps/SimpleGumps.h"
#include "gumps/ToggleControl.h"
#include "gumps/TooltipGump.h"
#include "login/CharCreationGump.h"
#include "menus/TipsGump.h"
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

// The rectangle a window's picture draws in (its non-transparent pixels),
// in its parent's coordinates; empty for a picture that draws nothing.
ScreenRect DrawnRect(CGump* g) {
  ScreenRect r{0, 0, 0, 0};
  const Image16* image = g ? g->FrameBitmap(0) : nullptr;
  if (!image) return r;
  int32_t left = image->width, right = -1, top = image->height, bottom = -1;
  for (int32_t y = 0; y < std::min(image->height, g->height); ++y)
    for (int32_t x = 0; x < std::min(image->width, g->width); ++x)
      if (image->at(x, y) != 0) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  if (right < 0) return r;
  return ScreenRect{g->x + left, g->y + top, g->x + right + 1, g->y + bottom + 1};
}

bool Meet(const ScreenRect& a, const ScreenRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string RectText(const ScreenRect& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

// Words over words: the places where a text lay under another control or
// ran past its frame, each looked at where the player meets it (the
// appearance page, a tip of the day, the options' filters page) and named
// with what it met.
class WordsOverWords {
 public:
  explicit WordsOverWords(std::string prefix) : prefix_(std::move(prefix)) {}

  // On the appearance page: "Facial Hair Style" ends inside its panel, and
  // the tooltip of the Account button beside the style labels (it wraps)
  // hides what lies beneath it. True once looked at.
  bool AtAppearance() {
    CharCreationGump* page = GetCharCreationGump();
    if (!page) return false;
    if (stage_ == 0) {
      LookAtFacialLabel(page);
      account_ = nullptr;
      for (CGump* c = page->firstChild; c; c = c->next)
        if (c->IsButton() && c->tooltipNumber == kAccountTooltip) account_ = c;
      if (!account_) {
        faults_.push_back("the appearance page has no Account button");
        return true;
      }
      const ScreenRect r = account_->ScreenRectangle();
      MovePointer((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      stage_ = 1;
      waited_ = 0;
      return false;
    }
    if (stage_ == 1) {
      // The tooltip is made and drawn within each frame's composition:
      // once the pointer has rested past the delay, the frame shows it.
      const bool resting = CGumpManager::tooltipGump == account_ && !CGumpManager::tooltipText.empty() &&
                           plat::Ticks() - CGumpManager::tooltipStart >
                               uint32_t(std::max(g_Config.toolTipPreDelay, 0)) + kShownFor;
      if (!resting) {
        if (++waited_ > 5000) {
          faults_.push_back("no tooltip came over the Account button");
          return true;
        }
        return false;
      }
      KeepShownFrame(prefix_ + "creation-4-appearance-account-tooltip");
      LookAtTooltip(CGumpManager::tooltipText);
      MovePointer(page->x + 320, page->y + 10);
      stage_ = 2;
    }
    return true;
  }

  // A tip of the day: its "Don't show again" box ends before the Next
  // button and starts after Previous.
  bool LookAtTip() {
    CTipsGump* tip = nullptr;
    for (CGump* g = CGumpManager::head; g; g = g->next)
      if (auto* t = dynamic_cast<CTipsGump*>(g)) tip = t;
    if (!tip || !tip->box) return false;
    const ScreenRect box = OwnRect(tip->box.get());
    for (CGump* c = tip->firstChild; c; c = c->next)
      if (c->IsButton() && (c->gumpArtId == CTipsGump::kPreviousArt || c->gumpArtId == CTipsGump::kNextArt))
        NoteMeeting("the tip's box", box, c);
    ++looked_;
    return true;
  }

  // The options' filters page: each label drawn beside the controls, none
  // under a button of the page, none past the window's edge.
  bool LookAtFilters() {
    OptionsGump* options = OpenOptions();
    if (!options || options->currentTab != 9) return false;
    for (CGump* label = options->firstChild; label; label = label->next) {
      if (label->group != 9 || label->IsButton() || !dynamic_cast<CDumbGump*>(label)) continue;
      const ScreenRect drawn = DrawnRect(label);
      if (drawn.right <= drawn.left) continue;
      if (drawn.right > options->width)
        faults_.push_back("a filters label " + RectText(drawn) + " runs past the window's edge " +
                          std::to_string(options->width));
      // A click area (art 0) draws nothing a label could lie under.
      for (CGump* c = options->firstChild; c; c = c->next)
        if (c->IsButton() && c->gumpArtId != 0 && (c->group == 9 || c->group == 0))
          NoteMeeting("a filters label", drawn, c);
    }
    ++looked_;
    return true;
  }

  void Expect() const {
    for (const std::string& f : faults_) ADD_FAILURE() << f;
    EXPECT_EQ(looked_, 4) << "not every place was looked at";
  }

 private:
  static constexpr int32_t kAccountTooltip = 100000;
  // Taller than one line of the tooltip's font.
  static constexpr int32_t kTwoLines = 24;

  // Milliseconds a tooltip is shown before it is looked at.
  static constexpr uint32_t kShownFor = 300;

  static ScreenRect OwnRect(const CGump* g) { return ScreenRect{g->x, g->y, g->x + g->width, g->y + g->height}; }

  // A fault when what was drawn at `drawn` meets the button `button` (both
  // in their window's coordinates).
  void NoteMeeting(const std::string& what, const ScreenRect& drawn, CGump* button) {
    const ScreenRect r = OwnRect(button);
    if (Meet(drawn, r))
      faults_.push_back(what + " " + RectText(drawn) + " meets the button of art " +
                        std::to_string(button->gumpArtId) + " " + RectText(r));
  }

  // The label's text ends left of the panel's frame, which the page's
  // background draws in gold: found on a row below the labels, right of
  // the style fields.
  void LookAtFacialLabel(CharCreationGump* page) {
    CInputControlGump* label = page->facialStyleLabel;
    const plat::Frame& frame = plat::LastFrame();
    if (!label || !page->facialField || frame.width <= 0) {
      faults_.push_back("no Facial Hair Style label to look at");
      return;
    }
    const ScreenRect text = DrawnRect(label);
    const int32_t fieldRight = page->facialField->x + page->facialField->width;
    const int32_t row = page->y + 300;
    int32_t border = -1;
    for (int32_t x = page->x + fieldRight; x < frame.width && border < 0; ++x) {
      const uint16_t p = frame.pixels[size_t(row) * size_t(frame.width) + size_t(x)];
      const int red = (p >> 10) & 31, blue = p & 31;
      if (red >= 20 && blue <= 12) border = x - page->x;
    }
    if (border < 0)
      faults_.push_back("no panel border right of the style fields");
    else if (text.right > border)
      faults_.push_back("\"Facial Hair Style\" " + RectText(text) + " runs into its panel's frame at x " +
                        std::to_string(border));
    ++looked_;
  }

  // Every pixel of the tooltip's picture is its own: nothing beneath it
  // shows through between its lines. The tooltip lives only within a
  // frame's composition; the same one is made here for the text shown.
  void LookAtTooltip(const std::u16string& text) {
    auto* tip = new TooltipGump(0, 0, text);
    const Image16* image = tip->FrameBitmap(0);
    size_t through = 0;
    for (int32_t y = 0; image && y < std::min(image->height, tip->height); ++y)
      for (int32_t x = 0; x < std::min(image->width, tip->width); ++x) through += image->at(x, y) == 0;
    if (!image || through > 0)
      faults_.push_back("the Account button's tooltip (" + std::to_string(tip->width) + "x" +
                        std::to_string(tip->height) + ") lets what lies beneath show through " +
                        std::to_string(through) + " of its pixels");
    if (tip->height < kTwoLines) faults_.push_back("the Account button's tooltip does not wrap");
    delete tip;
    ++looked_;
  }

  std::string prefix_;
  int stage_ = 0, waited_ = 0, looked_ = 0;
  CGump* account_ = nullptr;
  std::vector<std::string> faults_;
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
  WordsOverWords words(prefix);
  creation.LookFirst([&](const std::string& page) {
    return reader.Sweep("creation " + page) && (page != "4-appearance" || words.AtAppearance());
  });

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
      SayStep("ask for a tip", u"tip", [&] { return words.LookAtTip(); }),
      {"close the tip",
       [] {
         for (CGump* g = CGumpManager::head; g; g = g->next)
           if (dynamic_cast<CTipsGump*>(g)) RightClickAt(g->x + 60, g->y + 120);
         return true;
       },
       [] {
         for (CGump* g = CGumpManager::head; g; g = g->next)
           if (dynamic_cast<CTipsGump*>(g)) return false;
         return true;
       }},
      OpenOptionsStep(),
      OptionsTabStep("turn to the filters page", 9),
      {"read the filters page", [] { return true; }, [&] { return words.LookAtFilters(); }},
      OptionsButtonStep("close the options again", OptionsGump::kCancel, [] { return OpenOptions() == nullptr; }),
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
  words.Expect();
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
