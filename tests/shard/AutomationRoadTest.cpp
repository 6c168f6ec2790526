// The session of the session road test with the test automation library
// beside the client: the library hears the events of the login and of the
// world in order, with the values the client applied, and handles that are
// non-zero and stay the same while their objects live. A loaded library
// stays for the rest of its process (and the loader hands it back for its
// name from any folder), so the session runs in a process of its own; the
// library's log comes back through a file.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AutomationRoadSupport.h"
#include "ClientRoadPackets.h"
#include "CreationRoad.h"
#include "RoadInput.h"
#include "RoadPlayer.h"
#include "RoadSteps.h"
#include "ShardFixture.h"
#include "app/App.h"
#include "app/EntryTestSupport.h"
#include "app/Presentation.h"
#include "app/ServerConfigFiles.h"
#include "gumps/GumpManager.h"
#include "login/ConfirmGumps.h"
#include "menus/GenericGump.h"
#include "menus/ServerPickers.h"
#include "options/OptionsGump.h"
#include "options/Macros.h"
#include "tools/shard/ShardAutomation.h"
#include "tools/shard/ShardCombat.h"
#include "tools/shard/ShardServerGumps.h"
#include "tools/shard/ShardSpellbook.h"
#include "tools/shard/ShardWorld.h"
#include "windows/SkillGump.h"
#include "windows/SkillValues.h"
#include "world/Walking.h"
#include "support/FrameDriver.h"

namespace {

using namespace test::road;

constexpr int kFrameLimit = 60000;

// The paperdoll's options button.
constexpr int32_t kOptionsButtonX = 185, kOptionsButtonY = 71;

template <class G>
G* Open() {
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (auto* found = dynamic_cast<G*>(g)) return found;
  return nullptr;
}

// After the session: the shard's layout gump, closed by a right click; its
// item picker, answered by a double click on an entry; a harmful target
// cursor, cancelled by the escape key; then two steps south, and the
// options window from the paperdoll's button. Last (its use of the last
// object opens a window again), F2 runs the installation's
// macro that speaks.
std::vector<Step> ServerWindowSteps(const std::string& log) {
  auto walk = std::make_shared<std::optional<HeldWalk>>();
  return {
      {"gump", [] { Say(u"gump"); return true; }, [] { return Open<GenericGump>() != nullptr; }},
      {"close the gump",
       [] {
         GenericGump* g = Open<GenericGump>();
         RightClickAt(g->x + 10, g->y + 10);
         return true;
       },
       [] { return Open<GenericGump>() == nullptr; }},
      {"menu", [] { Say(u"menu"); return true; }, [] { return Open<ObjPickerGump>() != nullptr; }},
      {"pick the first entry",
       [] {
         ObjPickerGump* picker = Open<ObjPickerGump>();
         DoubleClickAt(picker->x + ObjPickerGump::kAreaLeft + 3, picker->y + 69);
         return true;
       },
       [] { return Open<ObjPickerGump>() == nullptr; }},
      {"harm", [] { Say(u"harm"); return true; },
       [] { return g_App.targeting && g_App.targetCallback != nullptr && g_App.targetKind == 1; }},
      {"cancel the target", [] { PressKey(plat::kKeyEscape); return true; }, [] { return !g_App.targeting; }},
      {"walk",
       [walk] {
         walk->emplace(ArrowWalk(plat::kKeyDown, 2));
         return true;
       },
       [walk] { return (*walk)->Frame(g_Walk.sequence); }},
      OpenOwnPaperdollStep(),
      {"options",
       [] {
         CPaperdollGump* doll = FindPaperdoll(WorldLists::player);
         ClickAt(doll->x + kOptionsButtonX + 10, doll->y + kOptionsButtonY + 6);
         return true;
       },
       [] { return Open<OptionsGump>() != nullptr; }},
      {"a macro", [] { PressKey(plat::kKeyF1 + 1); return true; },
       [log] { return test::ReadText(log).find("Hello from a macro!") != std::string::npos; }},
  };
}

// The whole line of the first event with that id from `from` on (texts may
// hold spaces); empty when none.
std::string EventLine(const std::string& log, int id, size_t from = 0) {
  const size_t at = log.find("event " + std::to_string(id) + " ", from);
  return at == std::string::npos ? "" : log.substr(at, log.find('\n', at) - at);
}

// 32-bit words as the stream writes them, most significant byte first.
std::vector<uint8_t> Words(std::initializer_list<int32_t> words) {
  std::vector<uint8_t> out;
  for (int32_t w : words)
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(uint32_t(w) >> shift));
  return out;
}

std::vector<uint8_t> LowFirst(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

// Ends a session's child process with `code`, after `lines` are added to
// the library's log.
[[noreturn]] void EndSession(const std::string& log, const std::string& lines, int code) {
  if (FILE* f = lines.empty() ? nullptr : std::fopen(log.c_str(), "a")) {
    std::fputs(lines.c_str(), f);
    std::fclose(f);
  }
  std::fflush(nullptr);
  _exit(code);
}

class AutomationRoad : public RoadFixture {
 protected:
  void TearDown() override {
    ServerConfigFiles::Reset();
    RoadFixture::TearDown();
  }

  // Says "automate", then runs the macro export, and ends the process.
  [[noreturn]] void RequestsSession(const std::string& log) {
    AskForTestLibrary();
    StartShard(DemoOptions(shard::RelayPath::NewConnection));
    RoadPlayer player(shard_->loginPort(), "automation-requests-");
    auto logged = [log](const char* what) { return test::ReadText(log).find(what) != std::string::npos; };
    std::vector<Step> steps = {
        {"automate", [] { Say(u"automate"); return true; }, [logged] { return logged("request 9 "); }},
        {"export",
         [log] {
           FILE* f = std::fopen(log.c_str(), "a");
           if (f) {
             std::fprintf(f, "expected %s\n", Hex(EncodeMacroExport(g_Macros)).c_str());
             std::fclose(f);
           }
           ExportMacros();
           return true;
         },
         [logged] { return logged("request 12 "); }},
    };
    StepRunner run(steps, "automation-requests-");
    PlaySteps(player, run, kFrameLimit);
    const int code = WinMain(nullptr, nullptr, "", 1);
    EndSession(log, "", code == 0 && run.Finished() ? 0 : 1);
  }

  // Goes into the world, waits for the library's questions there, and
  // writes beside its answers the ones the client's own state gives.
  [[noreturn]] void WorldStateSession(const std::string& log) {
    AskForTestLibrary();
    StartShard(DemoOptions(shard::RelayPath::NewConnection));
    RoadPlayer player(shard_->loginPort(), "automation-state-");
    std::vector<Step> steps = {{"the library asks", [] { return true; },
                                [log] { return test::ReadText(log).find("world done\n") != std::string::npos; }}};
    StepRunner run(std::move(steps), "automation-state-");
    PlaySteps(player, run, kFrameLimit);
    const int code = WinMain(nullptr, nullptr, "", 1);
    const std::string name = g_Config.playerName;
    std::vector<uint8_t> text = Words({1, 1, 0, 1, int32_t(name.size())});
    text.insert(text.end(), name.begin(), name.end());
    while (text.size() % 4) text.push_back(0);
    const std::string lines =
        "expected PlayerName 00 00 00 01 00 00 00 00 : " + Hex(text) + "\n" +
        "expected GameWidth 00 00 00 00 00 00 00 00 : " + Hex(Words({1, 1, 0, 0, GetGameWindowWidth()})) + "\n" +
        "expected GameHeight 00 00 00 00 00 00 00 00 : " + Hex(Words({1, 1, 0, 0, GetGameWindowHeight()})) + "\n" +
        "finished " + (run.Finished() ? "1" : "0") + "\n";
    EndSession(log, lines, code == 0 && run.Finished() ? 0 : 1);
  }
};

std::vector<std::vector<std::string>> Events(const std::string& log) {
  std::vector<std::vector<std::string>> out;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("event ", 0) != 0) continue;
    std::istringstream words(line.substr(6));
    std::vector<std::string> fields;
    for (std::string w; words >> w;) fields.push_back(w);
    out.push_back(fields);
  }
  return out;
}

// The first event with that id, from `from` on; -1 when none.
int Find(const std::vector<std::vector<std::string>>& events, const std::string& id, int from = 0) {
  for (int n = from; n < int(events.size()); ++n)
    if (events[size_t(n)][0] == id) return n;
  return -1;
}

// The two requests: the shard's encoded command 17 ("automate") as its
// value tree, and the macro export as one block holding the installation's
// macros in the export's layout.
TEST_F(AutomationRoad, TheLibraryGetsTheServersValueTreeAndTheMacroExport) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string log = ChildLog("automation-requests.log");
  setenv("HIVE_SCENARIO", "requests", 1);
  EXPECT_EXIT(RequestsSession(log), testing::ExitedWithCode(0), "");
  unsetenv("HIVE_SCENARIO");
  unsetenv("HIVE_LOG");

  const std::string written = test::ReadText(log);
  const std::string utf8 = "Kestra \xC3\xA9t\xC3\xA9 \xE2\x86\x92 ok";
  const std::string tree = "request 9 4\n"
                           "  value 0 " + Hex(LowFirst(shard::kAutomateInteger)) + "\n"
                           "  value 1 " + Hex(shard::AutomateBytes()) + "\n"
                           "  value 1 " + Hex(std::vector<uint8_t>(utf8.begin(), utf8.end())) + "\n"
                           "  value 3 \n"
                           "    value 0 " + Hex(LowFirst(shard::kAutomateListFirst)) + "\n"
                           "    value 0 " + Hex(LowFirst(shard::kAutomateListSecond)) + "\n";
  EXPECT_NE(written.find(tree), std::string::npos) << written;
  const size_t expected = written.find("expected ");
  ASSERT_NE(expected, std::string::npos) << written;
  const std::string bytes = written.substr(expected + 9, written.find('\n', expected) - expected - 9);
  EXPECT_FALSE(bytes.empty());
  EXPECT_NE(written.find("request 12 1\n  value 2 " + bytes + "\n"), std::string::npos) << written;
}

TEST_F(AutomationRoad, TheLibraryHearsTheSessionsEventsInOrder) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The process that runs the session starts this test again from the top:
  // it finds the log's place in what it inherited.
  const std::string log = ChildLog("automation-events.log");
  setenv("HIVE_SCENARIO", "events", 1);
  EXPECT_EXIT(
      {
        AskForTestLibrary();
        StartShard(StoredConfigOptions(shard::RelayPath::NewConnection));
        RoadPlayer player(shard_->loginPort(), "automation-");
        player.HideMenubar();
        std::vector<Step> steps = SessionSteps(*shard_);
        for (Step& s : ServerWindowSteps(log)) steps.push_back(std::move(s));
        StepRunner run(std::move(steps), "automation-");
        PlaySteps(player, run, kFrameLimit, [] {});
        const int code = WinMain(nullptr, nullptr, "", 1);
        EndSession(log,
                   "player " + std::to_string(int32_t(g_App.playerSerial)) + "\nfinished " +
                       (run.Finished() ? "1" : "0") + "\n",
                   code);
      },
      testing::ExitedWithCode(0), "");
  unsetenv("HIVE_SCENARIO");
  unsetenv("HIVE_LOG");

  const std::string written = test::ReadText(log);
  ASSERT_NE(written.find("finished 1\n"), std::string::npos) << written;
  const auto events = Events(written);
  // The login: the shard list, the characters, the confirmation with the
  // player's serial first.
  const int shards = Find(events, "1"), characters = Find(events, "6"), confirm = Find(events, "5");
  ASSERT_GE(shards, 0) << written;
  ASSERT_GT(characters, shards) << written;
  ASSERT_GT(confirm, characters) << written;
  EXPECT_NE(events[size_t(shards)][3], "0") << "the shard list window's handle";
  EXPECT_NE(events[size_t(characters)][3], "0") << "the character list window's handle";
  const std::string player = written.substr(written.find("player ") + 7);
  EXPECT_EQ(events[size_t(confirm)][2] + "\n", player.substr(0, player.find('\n') + 1));
  // In the world: a container window with its object's handle and its own.
  const int container = Find(events, "11", confirm);
  ASSERT_GE(container, 0) << written;
  EXPECT_NE(events[size_t(container)][2], "0");
  EXPECT_NE(events[size_t(container)][3], "0");
  // Unicode speech (0xAE): 16 with the text, then at once 8 in its Unicode
  // form, the speaker's name passed as a token.
  int speech = -1;
  for (int n = Find(events, "16"); n >= 0 && speech < 0; n = Find(events, "16", n + 1))
    if (events[size_t(n)].back() == "walk.\"") speech = n;
  ASSERT_GE(speech, 0) << written;
  ASSERT_LT(speech + 1, int(events.size()));
  const auto& unicode = events[size_t(speech) + 1];
  EXPECT_EQ(unicode[0], "8");
  EXPECT_EQ(unicode[1], "iiiiisi");
  EXPECT_EQ(unicode[2], events[size_t(speech)][2]) << "the same speaker";
  EXPECT_NE(unicode.back(), "0");
  // The paperdoll: its window and the player's serial.
  const int paperdoll = Find(events, "50", confirm);
  ASSERT_GE(paperdoll, 0) << written;
  EXPECT_NE(events[size_t(paperdoll)][2], "0");
  EXPECT_EQ(events[size_t(paperdoll)][3], events[size_t(confirm)][2]);
  // War and peace, as the server set them.
  const int war = Find(events, "0", confirm);
  ASSERT_GE(war, 0) << written;
  EXPECT_EQ(events[size_t(war)][2], "1");
  const int peace = Find(events, "0", war + 1);
  ASSERT_GE(peace, 0) << written;
  EXPECT_EQ(events[size_t(peace)][2], "0");
  // The spellbook window with its book's handle, serial and school.
  const int book = Find(events, "23", confirm);
  ASSERT_GE(book, 0) << written;
  EXPECT_NE(events[size_t(book)][2], "0");
  EXPECT_NE(events[size_t(book)][3], "0");
  EXPECT_EQ(events[size_t(book)][5], std::to_string(shard::kDemoSpellbook));
  // A target cursor: never one for a cancel.
  for (int n = Find(events, "13"); n >= 0; n = Find(events, "13", n + 1)) EXPECT_NE(events[size_t(n)][4], "3");
  // The session's target cursor, then after the spellbook the shard's
  // gump with the rest of its layout (none), its item picker with caption,
  // serial and entries, and the harmful cursor with its flag.
  const int target = Find(events, "13", confirm);
  ASSERT_GE(target, 0) << written;
  EXPECT_EQ(events[size_t(target)], (std::vector<std::string>{"13", "iii", "0",
                                                              std::to_string(int32_t(shard::kDemoTargetCursor)), "0"}));
  const int gump = Find(events, "51", book);
  ASSERT_GE(gump, 0) << written;
  EXPECT_NE(events[size_t(gump)][2], "0");
  EXPECT_EQ(events[size_t(gump)].back(), "\"\"");
  const int menu = Find(events, "21", gump);
  ASSERT_GE(menu, 0) << written;
  const std::string menuLine = EventLine(written, 21, written.find(EventLine(written, 51)));
  EXPECT_NE(events[size_t(menu)][2], "0");
  EXPECT_NE(events[size_t(menu)][2], events[size_t(gump)][2]) << "two windows, two handles";
  EXPECT_NE(menuLine.find(" \"Pick an item\" " + std::to_string(int32_t(shard::kDemoItemMenuSerial)) + " 3 [table]"),
            std::string::npos)
      << menuLine;
  const int harm = Find(events, "13", menu);
  ASSERT_GE(harm, 0) << written;
  EXPECT_EQ(events[size_t(harm)], (std::vector<std::string>{"13", "iii", "0",
                                                            std::to_string(int32_t(shard::kDemoHarmCursor)), "1"}));
  EXPECT_EQ(Find(events, "13", harm + 1), -1) << "the cancel raises none";
  // Each acknowledged step: its own sequence byte, and the player's
  // notoriety, the same for both.
  const int step = Find(events, "10", harm);
  ASSERT_GE(step, 0) << written;
  const int next = Find(events, "10", step + 1);
  ASSERT_GT(next, step) << written;
  EXPECT_NE(events[size_t(step)][2], events[size_t(next)][2]);
  EXPECT_EQ(events[size_t(step)][3], events[size_t(next)][3]);
  EXPECT_NE(events[size_t(step)][3], "0");
  // The paperdoll again, then the options window opened from it.
  const int doll = Find(events, "50", next);
  ASSERT_GE(doll, 0) << written;
  EXPECT_EQ(events[size_t(doll)][3], events[size_t(confirm)][2]);
  const int options = Find(events, "7", doll);
  ASSERT_GE(options, 0) << written;
  EXPECT_NE(events[size_t(options)][2], "0");
  EXPECT_NE(events[size_t(options)][2], events[size_t(doll)][2]);
  // The macro that F2 starts, by its place in the installation's list.
  const int macro = Find(events, "24", options);
  ASSERT_GE(macro, 0) << written;
  EXPECT_EQ(events[size_t(macro)][2], "2");
}

// In the world a character made through the creation screens has just
// entered: its skills window's use button on the first group's first usable
// skill (the shard answers with that one skill's change), the paperdoll's
// quit button and the question's "no", the backpack opened, closed and
// opened again.
std::vector<Step> CreatedCharacterSteps(const std::string& log, int32_t* usedSkill) {
  auto skills = [] { return OwnSkillGump(); };
  auto useButton = [skills]() -> CButtonGump* {
    for (CGump* c = skills() ? skills()->firstChild : nullptr; c; c = c->next)
      if (c->IsButton() && c->userWord == CSkillGump::kUseButtonTag) return static_cast<CButtonGump*>(c);
    return nullptr;
  };
  return {
      OpenOwnPaperdollStep(),
      {"open the skills window",
       [] {
         CPaperdollGump* d = FindPaperdoll(WorldLists::player);
         ClickAt(d->x + 185 + 20, d->y + 151 + 8);
         return true;
       },
       [skills] { return skills() != nullptr && g_SkillValues.value[0] != 0; }},
      {"open the first group",
       [skills] {
         ClickAt(skills()->x + CSkillGump::kListLeft + 6, skills()->y + CSkillGump::kListTop + 8);
         return true;
       },
       [useButton] { return useButton() != nullptr; }},
      {"use a skill",
       [useButton, usedSkill] {
         CButtonGump* use = useButton();
         *usedSkill = use->commandValue;
         ClickOn(use);
         return true;
       },
       [log] { return test::ReadText(log).find("event 17 ") != std::string::npos; }},
      {"close the skills window",
       [skills] {
         RightClickAt(skills()->x + 60, skills()->y + 30);
         return true;
       },
       [skills] { return skills() == nullptr; }},
      {"the quit button",
       [] {
         CPaperdollGump* d = FindPaperdoll(WorldLists::player);
         ClickAt(d->x + 185 + 8, d->y + 98 + 6);
         return true;
       },
       [] { return Open<CYesNoGump>() != nullptr; }},
      {"no",
       [] {
         CYesNoGump* box = Open<CYesNoGump>();
         ClickAt(box->x + CYesNoGump::kNoX + 8, box->y + CYesNoGump::kButtonY + 6);
         return true;
       },
       [] { return Open<CYesNoGump>() == nullptr && gInWorld; }},
      OpenBackpackStep(shard::kDemoBackpack, shard::kDemoSpellbook),
      CloseContainerStep("close the backpack", shard::kDemoBackpack),
      OpenBackpackStep(shard::kDemoBackpack, shard::kDemoSpellbook),
  };
}

// Character creation and the rest of the events the demo raises: the
// profession window's custom entry (3), the starting-city map (4), one
// skill's change (17), a yes/no box (26); the character made by the library
// on the map window event 4 named (99); and an object's handle that stays
// the same over its life while its windows come and go. (22 belongs to the
// scrolling list box, which no window of the program builds: the style lists
// of the appearance window are the plain kind, which raises none.)
TEST_F(AutomationRoad, TheLibraryHearsCreationSkillsAndQuestions) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string log = ChildLog("automation-creation.log");
  setenv("HIVE_SCENARIO", "events", 1);
  EXPECT_EXIT(
      {
        AskForTestLibrary();
        StartShard(DemoOptions(shard::RelayPath::NewConnection, true));
        RoadPlayer player(shard_->loginPort(), "automation-creation-");
        player.HideMenubar();
        // The library makes the character on the map event 4 named.
        CreationPlay creation("automation-creation-", [] { Give("create", 1); });
        int32_t usedSkill = -1;
        StepRunner run(CreatedCharacterSteps(log, &usedSkill), "automation-created-");
        auto closed = std::make_shared<bool>(false);
        test::DriveFrames([&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          MouseManager::Update();
          const RoadScreen screen = player.Frame();
          const bool played = creation.Tick(player) && run.Tick(screen, player);
          if ((played && !*closed) || player.frames() > kFrameLimit) {
            *closed = true;
            plat::Event e;
            e.type = plat::EventType::Close;
            plat::InjectEvent(e);
          }
        });
        const int code = WinMain(nullptr, nullptr, "", 1);
        EndSession(log,
                   "skill " + std::to_string(usedSkill) + "\nfinished " +
                       (creation.Done() && run.Finished() ? "1" : "0") + "\n",
                   code);
      },
      testing::ExitedWithCode(0), "");
  unsetenv("HIVE_SCENARIO");
  unsetenv("HIVE_LOG");

  const std::string written = test::ReadText(log);
  ASSERT_NE(written.find("finished 1\n"), std::string::npos) << written;
  const auto events = Events(written);
  const int custom = Find(events, "3");
  ASSERT_GE(custom, 0) << written;
  EXPECT_NE(events[size_t(custom)][2], "0") << "the profession window's handle";
  const int map = Find(events, "4", custom);
  ASSERT_GE(map, 0) << written;
  EXPECT_NE(events[size_t(map)][2], "0");
  EXPECT_NE(events[size_t(map)][2], events[size_t(custom)][2]) << "two windows, two handles";
  ASSERT_GE(Find(events, "5", map), 0) << "the world after the map";
  EXPECT_LT(written.find("character made on the map\n"), written.find("event 5 ")) << written;

  // The skill's change as the shard sent it: value and base, lock, the cap.
  const size_t at = written.find("skill ");
  ASSERT_NE(at, std::string::npos);
  const int skill = std::atoi(written.c_str() + at + 6);
  ASSERT_GE(skill, 0);
  const int value = std::min((skill + 1) * 137 % 1000 + 1, 1000);
  const int one = Find(events, "17", map);
  ASSERT_GE(one, 0) << written;
  EXPECT_EQ(events[size_t(one)], (std::vector<std::string>{"17", "iiiii", std::to_string(skill), std::to_string(value),
                                                           std::to_string(value - value % 10),
                                                           std::to_string((skill + 1) % 3), "1000"}));

  const int question = Find(events, "26", one);
  ASSERT_GE(question, 0) << written;
  EXPECT_NE(events[size_t(question)][2], "0");
  EXPECT_NE(EventLine(written, 26).find("\"Quit         Kestra Online?\""), std::string::npos)
      << EventLine(written, 26);

  // The backpack's two windows: one object, one handle; two windows, two.
  const int first = Find(events, "11", question);
  ASSERT_GE(first, 0) << written;
  const int second = Find(events, "11", first + 1);
  ASSERT_GE(second, 0) << written;
  EXPECT_NE(events[size_t(first)][2], "0");
  EXPECT_EQ(events[size_t(first)][2], events[size_t(second)][2]) << "the backpack keeps its handle";
  EXPECT_NE(events[size_t(first)][3], events[size_t(second)][3]) << "a new window, a new handle";
}

// The client-state commands whose answers change in the world, asked by
// the library once the player is there: the answers the client gives its
// own state with.
TEST_F(AutomationRoad, TheLibraryReadsTheClientsStateInTheWorld) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string log = ChildLog("automation-world-state.log");
  setenv("HIVE_SCENARIO", "state", 1);
  EXPECT_EXIT(WorldStateSession(log), testing::ExitedWithCode(0), "");
  unsetenv("HIVE_SCENARIO");
  unsetenv("HIVE_LOG");

  const std::string written = test::ReadText(log);
  ASSERT_NE(written.find("finished 1\n"), std::string::npos) << written;
  const size_t world = written.find("world\n");
  ASSERT_NE(world, std::string::npos) << written;
  const std::string inWorld = written.substr(world);
  EXPECT_NE(inWorld.find("answer InWorld 00 00 00 00 00 00 00 00 : " + Hex(Words({1, 1, 0, 0, 1})) + "\n"),
            std::string::npos)
      << inWorld;
  EXPECT_NE(inWorld.find("answer GameConnected 00 00 00 00 00 00 00 00 : " + Hex(Words({1, 1, 0, 0, 1})) + "\n"),
            std::string::npos)
      << inWorld;
  for (const char* command : {"PlayerName", "GameWidth", "GameHeight"}) {
    const size_t at = written.find(std::string("expected ") + command + " ");
    ASSERT_NE(at, std::string::npos) << written;
    const std::string line = written.substr(at + 9, written.find('\n', at) - at - 9);
    EXPECT_NE(inWorld.find("answer " + line + "\n"), std::string::npos) << line << "\n" << inWorld;
  }
  EXPECT_EQ(inWorld.find("FAIL"), std::string::npos) << inWorld;
}

}  // namespace
