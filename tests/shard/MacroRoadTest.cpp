// Macros on the road a user takes, against the loopback shard. In the world
// the character's own macro file binds F3 to a line said and the last object
// used again: the player opens the chest with a double click, presses Ctrl+F3
// (another key, nothing happens) and F3; the shard hears the line, then the
// chest's use once more. At the login screen the installation's macros make
// Ctrl+V and Shift+Insert paste into the field that has the focus, and the
// pasted account logs in. A macro recorded in the options window (a key,
// Shift, a line said and the last object used again) runs in the world and
// again after a restart, read back from the file Apply saved, every
// character of its line with it.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "ClientRoadPackets.h"
#include "OptionsSteps.h"
#include "RoadInput.h"
#include "RoadPlayer.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "app/KOCfg.h"
#include "gumps/InputControl.h"
#include "gumps/ListBox.h"
#include "gumps/MouseManager.h"
#include "gumps/ToggleControl.h"
#include "gumps/UnicodeInputControl.h"
#include "login/AcctLoginGump.h"
#include "login/ServerListGump.h"
#include "net/PacketManager.h"
#include "options/MacroGumps.h"
#include "options/Macros.h"
#include "options/OptionsMacroTab.h"
#include "tools/datakit/MacroWriter.h"
#include "tools/shard/ShardItems.h"
#include "world/ObjectManager.h"
#include "world/UpdateRange.h"
#include "support/FilePutBack.h"
#include "support/FrameDriver.h"

namespace {

using namespace test::road;

constexpr uint8_t kSpeechRequest = 0xAD;
constexpr uint8_t kUseRequest = 0x06;
// Past this many frames a test asks the client to close, so a road that gets stuck ends in a
// failed assertion and not in a hang. In the tests that sleep 1 ms in each frame the limit lies at
// least 30 seconds away.
constexpr int kFrameLimit = 30000;

// The modifiers travel as a mask on the key's own two events; no separate press of Ctrl or Shift
// is injected.
void PressWith(uint16_t key, uint8_t mods) {
  plat::InjectKey(key, mods, true);
  plat::InjectKey(key, mods, false);
}

// Ends the client's main loop from within a frame, so that WinMain returns and the test can go on
// to its assertions.
void InjectClose() {
  plat::Event e;
  e.type = plat::EventType::Close;
  plat::InjectEvent(e);
}

// The UTF-16 text of a plain speech request (0xAD without keywords).
std::u16string SpokenText(const Packet& p) {
  std::u16string text;
  // The text starts at byte 12, high byte first: 00 41 gives 'A'. It ends at a zero unit or at the
  // packet's end, and i + 1 keeps a lone last byte from being read as half a unit. A packet of 13
  // bytes or fewer gives an empty text.
  for (size_t i = 12; i + 1 < p.size(); i += 2) {
    const char16_t unit = char16_t((p[i] << 8) | p[i + 1]);
    if (!unit) break;
    text += unit;
  }
  return text;
}

// Counts the use requests for one object. The serial stands in bytes 1 to 4, high byte first, so
// 40 00 00 05 matches 0x40000005; shorter packets are passed over.
size_t UsesOf(const shard::Shard& s, uint32_t serial) {
  size_t n = 0;
  for (const Packet& p : ReceivedOf(s, kUseRequest))
    if (p.size() >= 5 && ((uint32_t(p[1]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 8) | p[4]) == serial) ++n;
  return n;
}

// The selected macro of the options window's edited copy.
MacroRecord* EditedMacro() {
  // Gives null while the window is closed, the macro tab is not built or nothing valid is
  // selected. The result points into the list's own storage, so look it up again in each step and
  // do not keep it while macros are added or removed.
  OptionsGump* g = OpenOptions();
  if (!g || !g->macros) return nullptr;
  OptionsMacroEdit& m = *g->macros;
  return m.selected >= 0 && m.selected < int32_t(m.list.size()) ? &m.list[size_t(m.selected)] : nullptr;
}

// Looks the row up afresh on each call and gives null while the row does not exist yet, which lets
// a step simply try again in a later frame.
CMacroCmdGump* ActionRow(size_t n) {
  OptionsGump* g = OpenOptions();
  if (!g || !g->macros || !g->macros->actions) return nullptr;
  const std::vector<CMacroCmdGump*>& rows = g->macros->actions->rows;
  return n < rows.size() ? rows[n] : nullptr;
}

// The drop-down list a chooser opened.
CListBoxControlGump* ChoiceList() {
  // Takes the first list box in the gump chain, so it relies on no other list box being open. A
  // null result is also how the steps learn that the list has closed.
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (g->IsListBox()) return static_cast<CListBoxControlGump*>(g);
  return nullptr;
}

// The index counts from the top of the whole list, scrolled-off rows included; -1 means the list
// does not offer the value.
int32_t ChoiceIndex(const CListBoxControlGump* list, int32_t value) {
  for (int32_t i = 0; i < list->itemCount; ++i)
    if (list->values[i] == value) return i;
  return -1;
}

// Tells whether the value's row is scrolled into view. With firstShown 5 and 8 visible rows,
// indexes 5 to 12 count as shown and 13 does not. A closed list or an absent value gives -1 and so
// false.
bool ChoiceShown(int32_t value) {
  const CListBoxControlGump* list = ChoiceList();
  const int32_t i = list ? ChoiceIndex(list, value) : -1;
  return i >= 0 && i >= list->firstShown && i < list->firstShown + list->visibleRows;
}

// The steps that choose an action on a row: the chooser opened, the pointer
// held below the list until the action's name shows, then on it (it lights
// up), a press.
void AddChooseActionSteps(std::vector<Step>& steps, size_t row, int32_t action, const char* opened,
                          const char* shown, const char* chosen) {
  // The lambdas run frames later, when this function has returned, so row and action are captured
  // by value. A row that is missing or hidden makes the step's action return false.
  steps.push_back({opened,
                   [row] {
                     CMacroCmdGump* r = ActionRow(row);
                     if (!r || !r->visible) return false;
                     ClickOn(r->actionChooser);
                     return true;
                   },
                   [] { return ChoiceList() != nullptr; }});
  steps.push_back({shown,
                   [action] {
                     CListBoxControlGump* list = ChoiceList();
                     if (!list) return false;
                     // The pointer is moved below the list just when the name is out of view; when
                     // it already shows, the check below places the pointer on it.
                     if (!ChoiceShown(action)) {
                       const ScreenRect r = list->ScreenRectangle();
                       plat::SetMousePosition((r.left + r.right) / 2, r.bottom + 4);
                     }
                     return true;
                   },
                   [action] {
                     // Once the name shows, the pointer goes onto it (the
                     // list stops scrolling) and it lights up.
                     CListBoxControlGump* list = ChoiceList();
                     if (!list || !ChoiceShown(action)) return false;
                     const int32_t index = ChoiceIndex(list, action);
                     if (list->highlighted == index) return true;
                     // The rows stand inside the list's frame.
                     const ScreenRect r = list->ScreenRectangle();
                     const int32_t top = r.top + static_cast<CListBoxControlGump2*>(list)->Inside().top;
                     // Aims at the middle of the row: index 9 with firstShown 5 lies four row
                     // heights and a half below the inner top edge.
                     plat::SetMousePosition((r.left + r.right) / 2, top + (index - list->firstShown) *
                                                                              CListBoxControlGump::kRowHeight +
                                                                          CListBoxControlGump::kRowHeight / 2);
                     // The list needs to see the new pointer position before it lights the row, so
                     // success is left to a later call of this check.
                     return false;
                   }});
  steps.push_back({chosen,
                   [] {
                     // Clicks where the pointer already stands, which is the row the step before
                     // saw lit, so the position need not be worked out again.
                     int32_t x = 0, y = 0;
                     MouseManager::GetHotspotPosition(&x, &y);
                     Button(plat::EventType::MouseDown, x, y);
                     Button(plat::EventType::MouseUp, x, y);
                     return true;
                   },
                   [row, action] {
                     CMacroCmdGump* r = ActionRow(row);
                     // Waits for the list to go as well as for the row to take the action;
                     // otherwise a following chooser step could find this old list and take it for
                     // its own.
                     return !ChoiceList() && r && r->Action() == action;
                   }});
}

// Compares the whole text, so a line that arrives cut short or with damaged characters is not
// counted.
size_t SpeechesOf(const shard::Shard& s, const std::u16string& text) {
  size_t n = 0;
  for (const Packet& p : ReceivedOf(s, kSpeechRequest))
    if (SpokenText(p) == text) ++n;
  return n;
}

// Where the line said comes before the chest's use by the macro.
void ExpectSaidThenUsed(const shard::Shard& s, const std::u16string& line) {
  // Uses the shard's log of all packets and not a list for one id, because just the common log
  // gives the order between a speech and a use.
  const std::vector<shard::ReceivedPacket> got = s.Received();
  int said = -1, usedAgain = -1, uses = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    const Packet p(got[i].bytes.begin(), got[i].bytes.end());
    if (p[0] == kSpeechRequest && SpokenText(p) == line && said < 0) said = int(i);
    // The first use is the player's own double click, so the second one is the macro's. The test
    // for exactly 2 keeps a later use from moving the index.
    if (p.size() >= 5 && p[0] == kUseRequest && U32At(p, 1) == shard::kDemoChest && ++uses == 2) usedAgain = int(i);
  }
  // Both must be found before they are compared: a line that was not said leaves -1, which would
  // pass as earlier than the use.
  ASSERT_GE(said, 0);
  ASSERT_GE(usedAgain, 0);
  EXPECT_LT(said, usedAgain);
}

class MacroRoad : public RoadFixture {};

TEST_F(MacroRoad, AKeyRunsTheCharactersMacroInTheWorld) {
  // The character's own file, where the client looks for it first.
  const std::string folder = test::DemoInstallation() + "/Desktop/" + SafeFolderName("tester") + "/" +
                             SafeFolderName("Loopback Shard") + "/" + SafeFolderName("Aldric");
  ASSERT_TRUE(plat::MakeFolders(folder));
  const std::string file = folder + "/macros.txt";
  const std::vector<uint8_t> bytes =
      datakit::KitMacroFile({{"F3", 0, 0, 0, {u"Say A macro speaks!", u"LastObject "}, false}});
  // The file has to be in place before WinMain starts the client that reads it.
  ASSERT_TRUE(plat::WriteWholeFile(file, bytes.data(), bytes.size()));

  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "");
  // This local enum hides the road helpers' Step type inside this test, which drives its frames by
  // hand and needs no StepRunner.
  enum class Step { Arriving, Opening, WrongKey, Pressing, Running, Done } step = Step::Arriving;
  int stepFrame = 0;
  size_t speechBefore = 0;
  bool wrongKeyIdle = false;
  // Changes the step and notes the frame, so that `since` below counts the frames spent in the
  // current step.
  auto next = [&](Step s) {
    step = s;
    stepFrame = player.frames();
  };
  // The callback is set up here but runs during WinMain, once a frame. It holds the locals by
  // reference, so they must live until WinMain has returned.
  test::DriveFrames([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    MouseManager::Update();
    const RoadScreen screen = player.Frame();
    const int since = player.frames() - stepFrame;
    // Before the world is reached, player.Frame() alone does the work and the step stays at
    // Arriving.
    if (screen == RoadScreen::World) switch (step) {
        case Step::Arriving:
          // The double click is tried once the world has been on screen for a while, and again in
          // later frames until it succeeds; only then does the step change.
          if (player.framesOnScreen() > RoadPlayer::kLookFrames &&
              DoubleClickInWorld(FindObjectBySerial(shard::kDemoChest)))
            next(Step::Opening);
          break;
        case Step::Opening:
          if (UsesOf(*shard_, shard::kDemoChest) == 1 && since > RoadPlayer::kLookFrames) {
            KeepShownFrame("macro-1-chest-used");
            // The count before the key is the baseline, so speech sent earlier does not disturb
            // the comparison.
            speechBefore = shard_->CountReceived(kSpeechRequest);
            PressWith(plat::kKeyF1 + 2, plat::kModCtrl);
            next(Step::WrongKey);
          }
          break;
        case Step::WrongKey:
          // Waits four look periods, giving a wrongly started macro time to reach the shard. The
          // exact comparison with the frame count makes the step act at one frame.
          if (since == 4 * RoadPlayer::kLookFrames) {
            // A negative `running` means that no macro is under way, which also catches one that
            // has started but sent nothing yet.
            wrongKeyIdle = shard_->CountReceived(kSpeechRequest) == speechBefore && g_MacroRunner.running < 0;
            PressKey(plat::kKeyF1 + 2);
            next(Step::Pressing);
          }
          break;
        case Step::Pressing:
          // The use is the macro's last action, so once it arrives the line should be in the log
          // too; the order is checked after the run.
          if (UsesOf(*shard_, shard::kDemoChest) == 2) next(Step::Running);
          break;
        case Step::Running:
          if (since == 2 * RoadPlayer::kLookFrames) {
            KeepShownFrame("macro-2-macro-ran");
            next(Step::Done);
          }
          break;
        case Step::Done: break;
      }
    if (step == Step::Done || player.frames() > kFrameLimit) InjectClose();
  });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  // Removed ahead of the ASSERTs, since a failing one leaves the test at once and the macro file
  // would remain for the tests that follow.
  plat::RemoveFile(file);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  ASSERT_EQ(step, Step::Done);
  EXPECT_TRUE(wrongKeyIdle) << "Ctrl+F3 is another key";

  // The line went out, then the chest was used again.
  ExpectSaidThenUsed(*shard_, u"A macro speaks!");
}

TEST_F(MacroRoad, AMacroRecordedInTheOptionsWindowRunsAndComesBackAfterARestart) {
  // Two ideographs whose low bytes are a carriage return and a line feed.
  const std::u16string line = u"Recorded words! \u4E0D\u4E0A more words";
  const uint16_t key = plat::kKeyF1 + 3;
  const std::string folder = test::DemoInstallation() + "/Desktop/" + SafeFolderName("tester") + "/" +
                             SafeFolderName("Loopback Shard") + "/" + SafeFolderName("Aldric");
  const std::string file = folder + "/macros.txt";
  const std::string shared = test::DemoInstallation() + "/macros.txt";
  // The character's file goes and the installation's stays as it was.
  const test::FilePutBack sharedBack(shared);
  // Without an installed file at the start, the comparison at the end of the first run would have
  // nothing to compare with.
  ASSERT_TRUE(sharedBack.existed());
  const std::vector<uint8_t>& installed = sharedBack.bytes();
  // Deleted before fileBack looks at it, so the state to put back is "no file". It also means that
  // a file found after Apply was written by this run.
  plat::RemoveFile(file);
  const test::FilePutBack fileBack(file);
  ASSERT_TRUE(plat::MakeFolders(folder));

  // First run: recorded, applied, run.
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "");
  player.HideMenubar();
  // The steps below hold these by reference and fill them while WinMain runs; the assertions read
  // them afterwards.
  size_t macrosBefore = 0, speechBefore = 0;
  int idle = 0;
  bool plainKeyIdle = false;
  std::vector<Step> steps;
  steps.push_back({"use the chest", [] { return DoubleClickInWorld(FindObjectBySerial(shard::kDemoChest)); },
                   [this] { return UsesOf(*shard_, shard::kDemoChest) == 1; }});
  steps.push_back(OpenOwnPaperdollStep());
  steps.push_back(OpenOptionsStep());
  steps.push_back(OptionsTabStep("macro tab", 4));
  // A step of its own, so the count is taken with the tab open and before the New button is
  // pressed.
  steps.push_back({"count macros",
                   [&] {
                     macrosBefore = OpenOptions()->macros->list.size();
                     return true;
                   },
                   [] { return true; }});
  // Done when the list has grown by exactly one and the selected record is blank: no action and no
  // key.
  steps.push_back(OptionsButtonStep("new macro", OptionsGump::kNewMacro, [&] {
    const MacroRecord* m = EditedMacro();
    return OpenOptions()->macros->list.size() == macrosBefore + 1 && m && m->actionCount == 0 && !m->virtualKey;
  }));
  steps.push_back({"key field",
                   [] {
                     ClickOn(OpenOptions()->keyField);
                     // The key pressed in the next step is recorded only if this field has the
                     // focus, so the step waits for it.
                     return true;
                   },
                   [] { return CGumpManager::focus == OpenOptions()->keyField; }});
  steps.push_back({"key pressed",
                   [key] {
                     PressKey(key);
                     return true;
                   },
                   [key] { return EditedMacro()->virtualKey == key; }});
  steps.push_back({"shift on",
                   [] {
                     ClickOn(OpenOptions()->shiftToggle);
                     // Checks all three modifiers, so a click that switched on a neighbouring
                     // toggle does not pass.
                     return true;
                   },
                   [] { return EditedMacro()->shift == 1 && !EditedMacro()->ctrl && !EditedMacro()->alt; }});
  AddChooseActionSteps(steps, 0, kMacroSay, "say chooser", "say lit", "say chosen");
  steps.push_back({"line typed",
                   [&line] {
                     CMacroCmdGump* r = ActionRow(0);
                     if (!r || !r->textField) return false;
                     ClickOn(r->textField);
                     // The click gives the field the focus that the injected text needs. The check
                     // then reads the record and not the field, which proves that the line has
                     // reached the edited macro.
                     plat::InjectText(line);
                     return true;
                   },
                   [&line] {
                     const MacroRecord* m = EditedMacro();
                     return m->actionCount == 1 && m->actions[0].action == kMacroSay && m->actions[0].text == line;
                   }});
  // Row 1 may not be there until row 0 has its action; the first of these steps keeps trying until
  // the row is visible.
  AddChooseActionSteps(steps, 1, kMacroLastObject, "use chooser", "use lit", "use chosen");
  // The file was deleted at the start, so its being there with some content shows that Apply has
  // written it.
  steps.push_back(OptionsButtonStep("apply", OptionsGump::kApply, [&file] {
    std::vector<uint8_t> bytes;
    return plat::ReadWholeFile(file, &bytes) && !bytes.empty();
  }));
  // Cancel comes after Apply and closes the window; the macro has to survive that, because the
  // next steps run it.
  steps.push_back(OptionsButtonStep("close", OptionsGump::kCancel, [] { return OpenOptions() == nullptr; }));
  steps.push_back({"plain key",
                   [&, key] {
                     speechBefore = shard_->CountReceived(kSpeechRequest);
                     PressKey(key);
                     idle = 0;
                     return true;
                   },
                   [&] {
                     // Counts its own calls to let the time pass. It ends in true whatever was
                     // found, so a macro that wrongly ran shows up in the EXPECT on plainKeyIdle
                     // and not as a stalled step.
                     if (++idle < 4 * RoadPlayer::kLookFrames) return false;
                     plainKeyIdle = shard_->CountReceived(kSpeechRequest) == speechBefore && g_MacroRunner.running < 0;
                     return true;
                   }});
  // The second use of the chest is the macro's last action, so the step ends when the whole macro
  // has run.
  steps.push_back({"shift key",
                   [key] {
                     PressWith(key, plat::kModShift);
                     return true;
                   },
                   [this] { return UsesOf(*shard_, shard::kDemoChest) == 2; }});
  StepRunner run(std::move(steps), "macro-record-", {.firstNumber = 1});
  PlaySteps(player, run, kFrameLimit);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  // The number of steps reached is the index of the first one not reached: with 3 done, NameAt(3)
  // names the fourth.
  ASSERT_TRUE(run.Finished()) << "stopped before: " << run.NameAt(run.reached().size());
  EXPECT_TRUE(plainKeyIdle) << "the macro wants Shift";
  // Exactly one: the press without Shift said nothing, and the press with it ran the macro a
  // single time.
  EXPECT_EQ(SpeechesOf(*shard_, line), 1u);
  ExpectSaidThenUsed(*shard_, line);
  std::vector<uint8_t> saved;
  ASSERT_TRUE(plat::ReadWholeFile(file, &saved)) << "Apply saves the character's macros";
  std::vector<uint8_t> stillInstalled;
  ASSERT_TRUE(plat::ReadWholeFile(shared, &stillInstalled));
  // The recorded macro went to the character's file, so the installation's must be the same byte
  // for byte.
  EXPECT_EQ(stillInstalled, installed);

  // Second run: a new program reads the macro back from the file.
  Restart();
  // The macro list is global to the process. It is emptied so that what the second run finds
  // cannot be left over from the first.
  FreeMacroList();
  // A new shard has a new log, so the uses are counted from one again.
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer again(shard_->loginPort(), "");
  again.HideMenubar();
  bool readBack = false;
  std::vector<Step> second;
  second.push_back({"use the chest again", [] { return DoubleClickInWorld(FindObjectBySerial(shard::kDemoChest)); },
                    [this] { return UsesOf(*shard_, shard::kDemoChest) == 1; }});
  second.push_back({"shift key again",
                    [&, key] {
                      const int at = FindMacroForKey(key, false, true, false);
                      // Looked up in the world, before the key is pressed. The text comparison
                      // matters most for the two ideographs: 0x4E0D is stored as 0D 4E, and a
                      // reader that ended lines at single bytes would cut the line there.
                      readBack = at >= 0 && g_Macros[size_t(at)].actionCount == 2 &&
                                 g_Macros[size_t(at)].actions[0].text == line &&
                                 g_Macros[size_t(at)].actions[1].action == kMacroLastObject;
                      PressWith(key, plat::kModShift);
                      return true;
                    },
                    [this] { return UsesOf(*shard_, shard::kDemoChest) == 2; }});
  StepRunner runAgain(std::move(second), "macro-record-again-", {.firstNumber = 1});
  PlaySteps(again, runAgain, kFrameLimit);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(again.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(again.screen());
  ASSERT_TRUE(runAgain.Finished()) << "stopped before: " << runAgain.NameAt(runAgain.reached().size());
  EXPECT_TRUE(readBack) << "the macro came back from the character's file";
  ExpectSaidThenUsed(*shard_, line);
}

// The file with a byte put into every line of the action `text`, after its
// first unit: each such line then holds an odd count of bytes.
std::vector<uint8_t> Damaged(std::vector<uint8_t> file, const std::u16string& text) {
  // The pattern is built low byte first, as the units stand in the file: 'S' becomes 53 00.
  std::vector<uint8_t> units;
  for (char16_t u : text) {
    units.push_back(uint8_t(u & 0xFF));
    units.push_back(uint8_t(u >> 8));
  }
  // A line starting 53 00 61 00 becomes 53 00 78 61 00, which shifts the units after the first by
  // one byte. insert() can move the vector's storage, so `at` is taken from its result and the end
  // is asked for anew; adding 1 resumes the search behind the new byte.
  for (auto at = file.begin(); (at = std::search(at, file.end(), units.begin(), units.end())) != file.end();)
    at = file.insert(at + 2, 'x') + 1;
  return file;
}

// The ranges the shard was asked for, in order.
std::vector<int> RangeRequests(const shard::Shard& s) {
  // The range is byte 1 of the request; a packet too short to hold it is left out.
  std::vector<int> ranges;
  for (const Packet& p : ReceivedOf(s, 0xC8))
    if (p.size() >= 2) ranges.push_back(p[1]);
  return ranges;
}

TEST_F(MacroRoad, ADamagedLineCostsOnlyItselfAndAHugeRangeChangeGivesTheBound) {
  const std::string folder = test::DemoInstallation() + "/Desktop/" + SafeFolderName("tester") + "/" +
                             SafeFolderName("Loopback Shard") + "/" + SafeFolderName("Aldric");
  ASSERT_TRUE(plat::MakeFolders(folder));
  const std::string file = folder + "/macros.txt";
  // Deletes the file when the test ends, also when an ASSERT leaves it early, and is therefore set
  // up before the file is written. It holds a reference to `file`, which is declared earlier and
  // so outlives it.
  struct RemoveAfter {
    const std::string& file;
    ~RemoveAfter() { plat::RemoveFile(file); }
  } removeAfter{file};
  // Lines of an odd byte count: a unit cut in half by a damaged file.
  const std::vector<uint8_t> bytes = Damaged(
      datakit::KitMacroFile({{"F3", 0, 0, 0, {u"ModifyUpdateRange -3"}, false},
                             {"F4", 0, 0, 0, {u"Say never said", u"Say after the damaged line"}, false},
                             {"F5", 0, 0, 0, {u"Say never said"}, false},
                             {"F6", 0, 0, 0, {u"ModifyUpdateRange 99999999999", u"Say the widest range"}, false}}),
      u"Say never said");
  ASSERT_TRUE(plat::WriteWholeFile(file, bytes.data(), bytes.size()));

  // The shard grants the range asked for.
  shard::ShardOptions options = DemoOptions(shard::RelayPath::NewConnection);
  // Echoes the requested range back as the grant. The first step needs this answer, since it waits
  // for the client's current range to change and not just for the request.
  shard::AddResponder(options.script, 0xC8, [](const Packet& p) {
    return p.size() >= 2 ? std::vector<Packet>{shard::BuildUpdateRange(p[1])} : std::vector<Packet>{};
  });
  StartShard(std::move(options));
  RoadPlayer player(shard_->loginPort(), "");
  player.HideMenubar();
  std::vector<Step> steps;
  // A change of -3 that ends at 15 means the range stood at 18. Waiting for the grant as well lets
  // the last step begin from a settled range.
  steps.push_back({"narrower range",
                   [] {
                     PressKey(plat::kKeyF1 + 2);
                     return true;
                   },
                   [this] { return RangeRequests(*shard_) == std::vector<int>{15} && CurrentUpdateRange() == 15; }});
  steps.push_back({"line after the damaged one",
                   [] {
                     // This is F4, whose first line is damaged and whose second is whole: hearing
                     // the second shows that the macro goes on past the bad line.
                     PressKey(plat::kKeyF1 + 3);
                     return true;
                   },
                   [this] { return SpeechesOf(*shard_, u"after the damaged line") == 1; }});
  steps.push_back({"widest range",
                   [] {
                     // This is F6; F5 is not pressed. F5 holds nothing but a damaged line, so F6
                     // working shows that the macros behind such a record are still read.
                     PressKey(plat::kKeyF1 + 5);
                     // 99999999999 does not fit in 32 bits. The speech after it shows that the
                     // macro carried on, and the second request holds the range checked after the
                     // run.
                     return true;
                   },
                   [this] { return SpeechesOf(*shard_, u"the widest range") == 1 && RangeRequests(*shard_).size() == 2; }});
  StepRunner run(std::move(steps), "macro-damaged-", {.firstNumber = 1});
  PlaySteps(player, run, kFrameLimit);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  ASSERT_TRUE(run.Finished()) << "stopped before: " << run.NameAt(run.reached().size());
  // A sum that wrapped round would have asked for the narrowest.
  EXPECT_EQ(RangeRequests(*shard_), (std::vector<int>{15, kMaxUpdateRange}));
  // Looks for a part of the text and not the whole, so a damaged line that was said in part is
  // caught too.
  for (const Packet& p : ReceivedOf(*shard_, kSpeechRequest))
    EXPECT_EQ(SpokenText(p).find(u"never"), std::u16string::npos) << "a damaged line is not run";
}

TEST_F(MacroRoad, PasteKeysFillTheLoginFields) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  enum class Step { Waiting, Password, Account, Sent, Done } step = Step::Waiting;
  int frames = 0, stepFrame = 0;
  // Copied out of the fields while the login screen is up, as the assertions run after WinMain has
  // returned.
  std::string password, account;
  auto next = [&](Step s) {
    step = s;
    stepFrame = frames;
  };
  // No RoadPlayer here: it would log in by itself, while this test has to fill the fields through
  // the paste keys. The callback therefore counts its own frames.
  test::DriveFrames([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    MouseManager::Update();
    ++frames;
    const int since = frames - stepFrame;
    CAcctLoginGump* login = GetAccountLoginGump();
    switch (step) {
      case Step::Waiting:
        if (login && login->visible && since > RoadPlayer::kLookFrames) {
          // The server list is replaced by a single entry for the loopback shard before the arrow
          // is clicked, so the login goes there.
          g_LoginServers = LoginServerList();
          g_LoginServers.entries[0] = {shard::kLoopbackAddress, shard_->loginPort(), ""};
          g_LoginServers.count = 1;
          // Both fields are emptied first, so the text found in them later can come from the paste
          // alone.
          login->accountField->SetText("");
          login->passwordField->SetText("");
          // The password field has the focus.
          plat::SetClipboardText(u"secret\r\nsecond line");
          PressWith('V', plat::kModCtrl);
          next(Step::Password);
        }
        break;
      case Step::Password:
        // The first paste needs time to land before the field is read, and also because the
        // clipboard gets new text a few lines down.
        if (since == 2 * RoadPlayer::kLookFrames) {
          password = login->passwordField->Text();
          // Tab moves the focus from the password field to the account field, where the second
          // paste goes.
          PressKey(plat::kKeyTab);
          plat::SetClipboardText(u"tester");
          PressWith(plat::kKeyInsert, plat::kModShift);
          next(Step::Account);
        }
        break;
      case Step::Account:
        if (since == 2 * RoadPlayer::kLookFrames) {
          account = login->accountField->Text();
          KeepShownFrame("macro-3-pasted-login");
          // Clicked once the account has been read and the frame kept, since a successful login
          // leaves this screen.
          ClickOn(login->nextArrow);
          next(Step::Sent);
        }
        break;
      case Step::Sent:
        // The server list appears after the shard has accepted the login, so reaching it proves
        // that the pasted text works as an account and password.
        if (GetServerListGump()) next(Step::Done);
        break;
      case Step::Done: break;
    }
    if (step == Step::Done || frames > kFrameLimit) InjectClose();
  });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  EXPECT_EQ(password, "secret") << "a one-line field takes the first line";
  EXPECT_EQ(account, "tester");
  EXPECT_EQ(step, Step::Done) << "the pasted account logs in";
  const std::vector<Packet> logins = ReceivedOf(*shard_, 0x80);
  ASSERT_FALSE(logins.empty());
  // The account starts at byte 1 and ends at its first zero byte, where the string constructor
  // stops.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(logins[0].data()) + 1), "tester");
  // The account field is 30 bytes wide, so the password starts at 1 + 30 = 31.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(logins[0].data()) + 31), "secret");
}

}  // namespace
