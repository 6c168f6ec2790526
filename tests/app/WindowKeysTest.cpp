/*
 * Sends keys, characters, mouse buttons and window events through the main loop and records who
 * receives them. The fixture puts fakes of the game, the speech line, the focused gump and others
 * into the service slots. They answer from the fixture's fields, so a test changes the routing
 * between two events by setting a field such as focused or inGame. What most of them are told goes
 * into the one list calls, whose order shows which receiver came first. A test injects events,
 * runs a loop pass with Pump and compares the list, though some call a handler directly.
 */
#include "app/EntryTestSupport.h"
#include "audio/MusicServices.h"
#include "comm/CommServices.h"
#include "login/Logout.h"
#include "support/ScopedSlot.h"
#include "support/SpeechOutStandIn.h"
#include "comm/ContextHelp.h"
#include "gumps/GumpServices.h"
#include "house/HouseServices.h"
#include "options/OptionServices.h"
#include "world/WorldServices.h"
#include "world/WorldSteps.h"

namespace {

// Key routing, characters, paste and commands, driven by injected events
// through the main loop's pass.
class WindowKeysTest : public test::EntryTest {
 protected:
  // One list for several receivers, so a test sees their order as well as the calls.
  std::vector<std::string> calls;
  bool inGame = false;
  bool focused = false;
  bool oneLine = false;
  // The war mode asked for and not yet answered, 0 or 1, or -1 when nothing is pending.
  int requested = -1;
  bool war = false;
  bool targeting = false;
  std::vector<int> cursorTypes;
  // The characters taken by the speech line or by the gump, whichever got them, for tests where
  // only the text matters.
  std::u16string typed;

  // The application object's answers, and the calls it takes.
  class Game : public ApplicationServices {
   public:
    explicit Game(WindowKeysTest* test) : test_(test) {}
    bool InGame() override { return test_->inGame; }
    int RequestedWarMode() override { return test_->requested; }
    void SetWarMode(int flag) override {
      test_->calls.push_back("war " + std::to_string(flag));
      // Leaves the request pending, with -1 resolved to the opposite of the present mode. No
      // answer ever comes by itself, so a test that needs one sets requested back to -1.
      test_->requested = flag == -1 ? !test_->war : flag;
    }
    bool Targeting() override { return test_->targeting; }
    void SendTargetCancel() override { test_->calls.push_back("cancel target"); }

   private:
    WindowKeysTest* test_;
  };
  Game game{this};
  // The world's answer about the player's war mode.
  class World : public WorldServices {
   public:
    explicit World(WindowKeysTest* test) : test_(test) {}
    bool PlayerWarMode() override { return test_->war; }

   private:
    WindowKeysTest* test_;
  };
  World world{this};
  // Members are destroyed in reverse order, so this holder goes before the world it points to. The
  // order of the two declarations matters for that reason.
  test::ScopedSlot<WorldServices> worldSlot{&world};
  // The gump framework's pointer kinds.
  class Pointer : public GumpServices {
   public:
    explicit Pointer(WindowKeysTest* test) : test_(test) {}
    void SetCursorType(int kind) override { test_->cursorTypes.push_back(kind); }

   private:
    WindowKeysTest* test_;
  };
  Pointer pointer{this};
  test::ScopedSlot<GumpServices> pointerSlot{&pointer};
  class Help : public ContextHelpServices {
   public:
    explicit Help(WindowKeysTest* test) : test_(test) {}
    void ContextHelp() override { test_->calls.push_back("help"); }

   private:
    WindowKeysTest* test_;
  };
  Help help{this};
  // The speech line, which takes the keys and characters no window takes.
  class Line : public SpeechLineServices {
   public:
    explicit Line(WindowKeysTest* test) : test_(test) {}
    bool HasSpeechLine() override { return present; }
    // Returning true reports the key as taken.
    bool SpeechLineKeyDown(uint16_t key, uint32_t) override {
      test_->calls.push_back("speech key " + std::to_string(key));
      return true;
    }
    void SpeechLineChar(char16_t c) override {
      test_->calls.push_back("speech char " + std::to_string(int(c)));
      test_->typed.push_back(c);
    }
    // While a prompt is pending, Escape answers it before anything else, as the Escape test shows.
    bool PromptPending() override { return prompt; }
    void SendPromptResponse() override { test_->calls.push_back("prompt"); }
    bool present = true;
    bool prompt = false;

   private:
    WindowKeysTest* test_;
  };
  Line line{this};
  // The focused gump, which takes the keys and characters before the speech
  // line.
  class Windows : public WindowListServices {
   public:
    explicit Windows(WindowKeysTest* test) : test_(test) {}
    bool HasFocusedGump() override { return test_->focused; }
    bool FocusedGumpIsOneLineText() override { return test_->oneLine; }
    void FocusedGumpKey(uint32_t code) override {
      test_->calls.push_back("gump " + std::to_string(code));
      // Everything the gump gets is narrowed to one unit here, including the 0xE000 codes of the
      // arrow keys.
      test_->typed.push_back(char16_t(code));
    }

   private:
    WindowKeysTest* test_;
  };
  Windows windowList{this};

  // The fakes go in before the window is created, so a call made during the creation would already
  // reach them.
  void SetUp() override {
    EntryTest::SetUp();
    ApplicationServicesSlot::Set(&game);
    ContextHelpServicesSlot::Set(&help);
    SpeechLineServicesSlot::Set(&line);
    WindowListServicesSlot::Set(&windowList);
    // The cursor timer is started by hand where a test wants it.
    g_Config.mouseThread = false;
    ASSERT_TRUE(CreateMainWindow(nullptr, nullptr, "", 1));
  }

  // Runs one pass with a fresh loop state, so nothing in that state carries over from one Pump to
  // the next. Starting lastFrame at the present tick keeps the pass from seeing a long gap since
  // the last frame.
  void Pump() {
    MainLoopState loop;
    loop.lastFrame = plat::Ticks();
    MainLoopPass(&loop);
  }

  // Injects the key alone. The character a real key press would also make has to be injected with
  // InjectText.
  void Key(uint16_t key, uint8_t mods = 0, bool repeat = false) {
    plat::InjectKey(key, mods, true, repeat);
    Pump();
  }

  void KeyUp(uint16_t key) {
    plat::InjectKey(key, 0, false);
    Pump();
  }
};

TEST_F(WindowKeysTest, ArrowsGoToTheFocusedGumpAsE000CodesElseToTheSpeechLine) {
  focused = true;
  // A gump gets 0xE000 plus the key's number: Left is 37, and 57344 + 37 = 57381. The speech line,
  // in the last entry, gets the bare 37.
  for (uint16_t key : {plat::kKeyLeft, plat::kKeyUp, plat::kKeyRight, plat::kKeyDown, plat::kKeyPageUp,
                       plat::kKeyHome, plat::kKeyInsert, plat::kKeyDelete})
    Key(key);
  focused = false;
  Key(plat::kKeyLeft);
  std::vector<std::string> expected = {"gump 57381", "gump 57382", "gump 57383", "gump 57384",
                                       "gump 57377", "gump 57380", "gump 57389", "gump 57390",
                                       "speech key 37"};
  EXPECT_EQ(calls, expected);
}

TEST_F(WindowKeysTest, WithoutASpeechLineTheNavigationKeysWalk) {
  // A speech line would take these keys, as the test above shows for Left, so it has to be absent
  // for walking.
  line.present = false;
  struct Walks : WalkStepServices {
    explicit Walks(std::vector<std::string>* calls) : calls(calls) {}
    void RequestWalk(int direction, uint32_t flags) override {
      calls->push_back("walk " + std::to_string(direction) + ((flags & kKeyFlagRepeat) ? " repeat" : ""));
    }
    std::vector<std::string>* calls;
  } walks(&calls);
  test::ScopedSlot<WalkStepServices> walking(&walks);
  // Outside the world (the login screens, a window without the focus) they
  // walk nobody.
  inGame = false;
  // Neither key leaves an entry, so the expected list starts with the walks made in the game.
  Key(plat::kKeyUp);
  Key(plat::kKeyLeft);
  inGame = true;
  // Up and the seven keys after it go clockwise and give directions 0 to 7. Insert and A stand for
  // the keys that walk nowhere and add no entry.
  for (uint16_t key : {plat::kKeyUp, plat::kKeyPageUp, plat::kKeyRight, plat::kKeyPageDown, plat::kKeyDown,
                       plat::kKeyEnd, plat::kKeyLeft, plat::kKeyHome, plat::kKeyInsert, plat::kKeyA})
    Key(key);
  Key(plat::kKeyRight, 0, true);
  // A focused gump takes them first.
  focused = true;
  Key(plat::kKeyUp);
  std::vector<std::string> expected = {"walk 0", "walk 1", "walk 2", "walk 3", "walk 4", "walk 5",
                                       "walk 6", "walk 7", "walk 2 repeat", "gump 57382"};
  EXPECT_EQ(calls, expected);
}

TEST_F(WindowKeysTest, OtherKeysOfAFocusedGumpReachItOnlyAsCharacters) {
  focused = true;
  // The key and its character are two separate events. Only the second reaches the gump, as 97,
  // the code of 'a'.
  plat::InjectKey(plat::kKeyA, 0, true);
  plat::InjectText(u"a");
  Pump();
  EXPECT_EQ(calls, std::vector<std::string>{"gump 97"});
}

TEST_F(WindowKeysTest, AltMacroRunsAndItsCharacterIsSwallowed) {
  struct Macros : MacroServices {
    int FindMacro(uint16_t key, bool ctrl, bool shift, bool alt) override {
      // Matches only when Alt is the sole modifier. The -1 for all else means that no macro is
      // bound.
      return (key == plat::kKeyA + 2 && !ctrl && !shift && alt) ? 4 : -1;
    }
    void RunMacro(int index) override { ran.push_back(index); }
    std::vector<int> ran;
  } macros;
  test::ScopedSlot<MacroServices> installed(&macros);
  const std::vector<int>& ran = macros.ran;
  plat::InjectKey(plat::kKeyA + 2, plat::kModAlt, true);
  plat::InjectText(u"c");   // the character the key makes
  Pump();
  EXPECT_EQ(ran, std::vector<int>{4});
  EXPECT_TRUE(calls.empty());
  // Without Alt the same key is not that macro and types.
  plat::InjectKey(plat::kKeyA + 2, 0, true);
  // This one must get through: the swallowing ends with the macro's own character.
  plat::InjectText(u"c");
  Pump();
  EXPECT_EQ(calls, (std::vector<std::string>{"speech key 67", "speech char 99"}));
}

TEST_F(WindowKeysTest, HoldingTabEntersWarOnceAndReleasingReturnsToPeace) {
  inGame = true;
  Key(plat::kKeyTab);
  // War mode is already asked for at this point, so the repeats must not ask again.
  Key(plat::kKeyTab, 0, true);
  Key(plat::kKeyTab, 0, true);
  // Together with the next line this is the state after an answered request: at war and nothing
  // pending. Releasing Tab then asks for peace with 0 and not with a toggle.
  war = true;
  requested = -1;   // the server answered
  KeyUp(plat::kKeyTab);
  std::vector<std::string> wars;
  // Searching backwards from position 0 can match only at the start, so this keeps the entries
  // that begin with "war" and leaves out whatever else Tab caused.
  for (const std::string& c : calls)
    if (c.rfind("war", 0) == 0) wars.push_back(c);
  EXPECT_EQ(wars, (std::vector<std::string>{"war 1", "war 0"}));
}

// With the hold rule on, a fresh Tab press that cannot enter war mode (the
// player is in it already) toggles as without the rule; its auto-repeat
// does not.
TEST_F(WindowKeysTest, HeldTabThatCannotEnterWarTogglesUnlessRepeated) {
  inGame = true;
  war = true;
  // The repeat must add nothing and the fresh press below one toggle, hence a single entry for two
  // events.
  Key(plat::kKeyTab, 0, true);
  Key(plat::kKeyTab);
  std::vector<std::string> wars;
  for (const std::string& c : calls)
    if (c.rfind("war", 0) == 0) wars.push_back(c);
  EXPECT_EQ(wars, std::vector<std::string>{"war -1"});
}

TEST_F(WindowKeysTest, TabTogglesWithoutHoldAndIgnoresRepeats) {
  // Without the hold rule only the fresh press in the game counts. The repeat, the release and the
  // press outside the game add nothing, which leaves one "war -1".
  g_Config.holdTabForCombat = false;
  inGame = true;
  Key(plat::kKeyTab);
  Key(plat::kKeyTab, 0, true);
  KeyUp(plat::kKeyTab);
  inGame = false;
  Key(plat::kKeyTab);
  std::vector<std::string> wars;
  for (const std::string& c : calls)
    if (c.rfind("war", 0) == 0) wars.push_back(c);
  EXPECT_EQ(wars, std::vector<std::string>{"war -1"});
}

TEST_F(WindowKeysTest, F1OpensHelpAndGoesOn) {
  // Plain F1 gives two entries, help first and then the key itself, since opening help does not
  // use the key up. With Shift only the key, 112, is passed on.
  Key(plat::kKeyF1);
  Key(plat::kKeyF1, plat::kModShift);
  EXPECT_EQ(calls, (std::vector<std::string>{"help", "speech key 112", "speech key 112"}));
}

TEST_F(WindowKeysTest, RawKeyEntryTakesTheKeyBeforeMacros) {
  struct Options : OptionsWindowServices {
    // Claims the key for a focused entry field, which ends the routing.
    bool RawKeyToFocusedEntry() override { return true; }
  } options;
  test::ScopedSlot<OptionsWindowServices> keyField(&options);
  struct Macros : MacroServices {
    // Counts the lookups and would answer with a real index, so that a macro search made too early
    // shows up.
    int FindMacro(uint16_t, bool, bool, bool) override {
      ++lookups;
      return 0;
    }
    int lookups = 0;
  } macros;
  test::ScopedSlot<MacroServices> installed(&macros);
  Key(plat::kKeyA + 3, 0, true);
  EXPECT_EQ(macros.lookups, 0);
  // The key and its repeat flag are kept in the window object, and the empty list below shows that
  // neither gump nor speech line saw them.
  EXPECT_EQ(g_MainWindow.lastKey, plat::kKeyA + 3);
  EXPECT_EQ(g_MainWindow.lastKeyFlags, kKeyFlagRepeat);
  EXPECT_TRUE(calls.empty());
}

TEST_F(WindowKeysTest, EscapeAnswersPromptElseCancelsTargetElseGoesToTheGump) {
  // Each row drops the condition that won in the row before, which fixes the order of precedence.
  // In the third row Escape does two things: the gump gets 27 and the house design ends. In the
  // last one nobody wants it, and the speech line gets no character either.
  struct Case {
    bool prompt, targeting, focus, designing;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {true, true, true, false, {"prompt"}},
      {false, true, true, false, {"cancel target"}},
      {false, false, true, true, {"gump 27", "end design"}},
      {false, false, false, false, {}},
  };
  class Designer : public HouseDesignServices {
   public:
    explicit Designer(std::vector<std::string>* calls) : calls_(calls) {}
    bool DesigningHouse() override { return designing; }
    void EndHouseDesign() override { calls_->push_back("end design"); }
    bool designing = false;

   private:
    std::vector<std::string>* calls_;
  } designer(&calls);
  // Set by hand and not scoped, so it has to be taken out again at the end, before the designer
  // goes.
  HouseDesignServicesSlot::Set(&designer);
  for (const Case& c : cases) {
    calls.clear();
    line.prompt = c.prompt;
    targeting = c.targeting;
    focused = c.focus;
    designer.designing = c.designing;
    // Goes straight to the character handler, without an event or a loop pass. 0x1B is Escape, the
    // 27 of the table.
    OnChar(0x1B);
    EXPECT_EQ(calls, c.calls);
  }
  HouseDesignServicesSlot::Set(nullptr);
}

TEST_F(WindowKeysTest, PasteKeepsItsLimits) {
  // The limit depends on the receiver: 240 characters for the speech line, 80 for a one-line gump
  // and 1000 for other gumps. A one-line gump also stops at the first carriage return or line
  // feed, while the others get both unchanged.
  struct Case {
    bool focus, oneLine;
    std::u16string clip;
    std::u16string typed;
  };
  std::u16string longText;
  // Neighbouring letters differ, so a skipped or doubled character changes the text and not just
  // its length.
  for (int i = 0; i < 1200; ++i) longText.push_back(char16_t(u'a' + i % 26));
  const Case cases[] = {
      {false, false, longText.substr(0, 300), longText.substr(0, 240)},
      {true, true, longText.substr(0, 100), longText.substr(0, 80)},
      {true, true, u"abc\rdef", u"abc"},
      {true, true, u"abc\ndef", u"abc"},
      {true, true, u"abc\r\ndef", u"abc"},
      {true, false, longText, longText.substr(0, 1000)},
      {true, false, u"abc\rdef", u"abc\rdef"},
      {true, false, u"abc\ndef", u"abc\ndef"},
      {false, false, u"", u""},
  };
  for (const Case& c : cases) {
    typed.clear();
    focused = c.focus;
    oneLine = c.oneLine;
    plat::SetClipboardText(c.clip);
    PasteClipboardText();
    EXPECT_EQ(typed, c.typed);
  }
}

TEST_F(WindowKeysTest, MouseButtonsCaptureAndReachTheMouseManager) {
  std::vector<std::string> mouse;
  // A local struct cannot use the variables of the function around it, so it reaches the list
  // through a pointer set below.
  struct Buttons : MouseServices {
    void LButtonDown(int x, int y, bool secondOfDouble) override {
      Note(secondOfDouble ? "L double " : "L down ", x, y);
    }
    void LButtonUp(int x, int y) override { Note("L up ", x, y); }
    void RButtonDown(int x, int y) override { Note("R down ", x, y); }
    void Note(const char* what, int x, int y) {
      mouse->push_back(std::string(what) + std::to_string(x) + "," + std::to_string(y));
    }
    std::vector<std::string>* mouse = nullptr;
  } buttons;
  buttons.mouse = &mouse;
  test::ScopedSlot<MouseServices> managed(&buttons);
  plat::Event e;
  e.type = plat::EventType::MouseDown;
  e.x = 10;
  e.y = 20;
  plat::InjectEvent(e);
  // Pumped with the button still down, because the capture is to be seen before the release.
  Pump();
  EXPECT_TRUE(plat::MouseCaptured());
  e.type = plat::EventType::MouseUp;
  plat::InjectEvent(e);
  // A double click arrives in place of the second press and is passed on as a press with
  // secondOfDouble set. It is followed by a release of its own.
  e.type = plat::EventType::MouseDoubleClick;
  plat::InjectEvent(e);
  e.type = plat::EventType::MouseUp;
  plat::InjectEvent(e);
  e.type = plat::EventType::MouseDown;
  e.button = plat::MouseButton::Right;
  // The low 16 bits are 0xFFFF, which is -1 as a signed number. y keeps the 20 set earlier.
  e.x = 0x1FFFF;   // the message keeps 16 signed bits
  plat::InjectEvent(e);
  Pump();
  EXPECT_EQ(mouse, (std::vector<std::string>{"L down 10,20", "L up 10,20", "L double 10,20", "L up 10,20", "R down -1,20"}));
}

TEST_F(WindowKeysTest, CommandsAndAccelerators) {
  struct Desktop : DesktopWindowServices {
    void OpenGump(int gumpId) override { opened.push_back(gumpId); }
    std::vector<int> opened;
  } desktop;
  test::ScopedSlot<DesktopWindowServices> windows(&desktop);
  const std::vector<int>& gumps = desktop.opened;
  struct Music : MusicLoopServices {
    bool MusicEnabled() override { return on; }
    void SetMusicEnabled(bool enabled) override { on = enabled; }
    bool on = true;
  } musicManager;
  test::ScopedSlot<MusicLoopServices> installed(&musicManager);
  const bool& music = musicManager.on;
  // True says that the command is known, not that it did something. The unknown 12345 below gives
  // false.
  EXPECT_TRUE(OnCommand(kCmdOptions));   // not in the game: nothing
  inGame = true;
  EXPECT_TRUE(OnCommand(kCmdOptionsToo));
  EXPECT_TRUE(OnCommand(kCmdRadar));
  // Two gumps for three commands so far, as the first came outside the game.
  EXPECT_EQ(gumps, (std::vector<int>{5000, 5010}));
  EXPECT_TRUE(OnCommand(kCmdMusic));
  // The fake starts with music on, so one command turns it off.
  EXPECT_FALSE(music);
  EXPECT_TRUE(OnCommand(kCmdObscenityFilter));
  EXPECT_FALSE(g_Config.obscenityFilter);
  EXPECT_FALSE(OnCommand(12345));

  // Ctrl+Z and Alt+Z are in the table but do nothing.
  plat::Event z;
  z.type = plat::EventType::KeyDown;
  z.key = plat::kKeyA + 25;
  z.mods = plat::kModCtrl;
  // Asks the table directly, without injecting the event. Without a modifier the same key gives 0,
  // for no command.
  EXPECT_EQ(TranslateAccelerator(z), kCmdUndo);
  z.mods = plat::kModAlt;
  EXPECT_EQ(TranslateAccelerator(z), kCmdAltZ);
  z.mods = 0;
  EXPECT_EQ(TranslateAccelerator(z), 0);
}

TEST_F(WindowKeysTest, AltEnterSwitchesToFullScreenAndBack) {
  g_Config.runtimeDebugMsg = true;
  std::vector<std::string> messages;
  // Checks hue and font on each message as it comes and keeps the texts for the comparison at the
  // end.
  test::SpeechOutStandIn speech([&](const char* text, int hue, int font) {
    EXPECT_EQ(hue, 33);
    EXPECT_EQ(font, 3);
    messages.push_back(text);
  });
  speech.Install();
  plat::Event resize;
  resize.type = plat::EventType::Resize;
  // A window size unlike 640x480, so that going back can be told from staying at the full screen
  // size.
  resize.width = 900;
  resize.height = 700;
  plat::InjectEvent(resize);
  Pump();
  EXPECT_EQ(g_Screen.gameAreaWidth, 900);

  plat::InjectKey(plat::kKeyEnter, plat::kModAlt, true);
  Pump();
  EXPECT_TRUE(g_Screen.fullScreen);
  EXPECT_TRUE(plat::IsFullScreen());
  EXPECT_TRUE(g_Config.fullScreen);
  // Outside the game the full screen is always 640x480.
  EXPECT_EQ(g_Screen.gameAreaWidth, 640);
  // The key is dispatched as well, but its Enter types nothing.
  EXPECT_EQ(calls, std::vector<std::string>{"speech key 13"});

  // The same key again goes the other way and must bring back the window size from before the
  // first switch.
  plat::InjectKey(plat::kKeyEnter, plat::kModAlt, true);
  Pump();
  EXPECT_FALSE(g_Screen.fullScreen);
  EXPECT_FALSE(plat::IsFullScreen());
  EXPECT_EQ(g_Screen.gameAreaWidth, 900);
  EXPECT_EQ(g_Screen.gameAreaHeight, 700);
  EXPECT_EQ(messages, (std::vector<std::string>{"Switching to Full Screen Mode 640x480",
                                                "Switching to Windowed Mode 900x700"}));
  EXPECT_TRUE(plat::MainWindowExists());   // the switch does not end the program
}

// In the game a close is the logout, which ends the program itself; outside
// it, and in the game of a client without that logout (a window that refused
// every close would leave the player no way out), the close saves the
// desktop and ends the loop.
TEST_F(WindowKeysTest, CloseInTheGameLogsOutAndOutsideEndsTheLoop) {
  struct Case {
    bool inGame, logout;
    int quits;
    bool ends;
  } cases[] = {{true, true, 1, false}, {false, true, 0, true}, {true, false, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "in game " << c.inGame << ", logout " << c.logout);
    // The cases that end the loop also destroy the window, so the next one needs a new window.
    if (!plat::MainWindowExists()) {
      ASSERT_TRUE(CreateMainWindow(nullptr, nullptr, "", 1));
    }
    struct Logout : QuitServices {
      bool QuitGame() override {
        ++quits;
        return true;
      }
      int quits = 0;
    } logout;
    // A null slot stands for the client without a logout.
    QuitServicesSlot::Set(c.logout ? &logout : nullptr);
    struct Desktop : DesktopWindowServices {
      void SaveDesktop() override { ++saves; }
      int saves = 0;
    } desktop;
    test::ScopedSlot<DesktopWindowServices> windows(&desktop);
    const int &quits = logout.quits, &saves = desktop.saves;
    inGame = c.inGame;
    plat::Event close;
    close.type = plat::EventType::Close;
    plat::InjectEvent(close);
    // The close, then the quit it posts.
    MainLoopState loop;
    loop.lastFrame = plat::Ticks();
    // The first pass handles the close and the second the quit posted by it. The loop stops as
    // soon as the quit is seen.
    for (int pass = 0; pass < 2 && !loop.quit; ++pass) MainLoopPass(&loop);
    EXPECT_EQ(quits, c.quits);
    // The desktop is saved just once, and only on the way that ends the loop. The logout way
    // leaves it alone.
    EXPECT_EQ(saves, c.ends ? 1 : 0);
    EXPECT_EQ(plat::MainWindowExists(), !c.ends);
    EXPECT_EQ(loop.quit, c.ends);
    EXPECT_EQ(loop.quitCode, 0);
    // The logout object lives for one round only, so the slot must be emptied before it is gone.
    QuitServicesSlot::Set(nullptr);
  }
}

TEST_F(WindowKeysTest, CaptionAndCursorKinds) {
  EXPECT_EQ(plat::WindowTitle(), "Kestra Online");
  SetMainWindowCaption("Shard");
  EXPECT_EQ(plat::WindowTitle(), "Kestra Online - Shard");
  // The part after the separator is cut to 500 characters, so of these 600 the last 100 are lost.
  SetMainWindowCaption(std::string(600, 'x').c_str());
  EXPECT_EQ(plat::WindowTitle().size(), std::string("Kestra Online - ").size() + 500);
  // Latin-1 letters of an account name become their UTF-8 forms.
  SetMainWindowCaption("J\xF6rg \xC9lise");
  EXPECT_EQ(plat::WindowTitle(), "Kestra Online - J\xC3\xB6rg \xC3\x89lise");
  // Back at the main menu the title is the program's name alone.
  SetMainWindowCaption("");
  EXPECT_EQ(plat::WindowTitle(), "Kestra Online");

  // Drops what the fixture's own setup may have recorded.
  cursorTypes.clear();
  // Kinds from both sides of each limit: 1, 8, 31 and 38 select pointer 0, while their outer
  // neighbours 0, 9, 30 and 39 select 17.
  for (int kind : {0, 1, 8, 9, 30, 31, 38, 39}) SetCursorForKind(kind);
  EXPECT_EQ(cursorTypes, (std::vector<int>{17, 0, 0, 17, 17, 0, 0, 17}));
}

TEST_F(WindowKeysTest, AccountCaptionAtCreation) {
  // The window made in SetUp is given up so that a new one can take its title from the account
  // fields filled in below.
  DestroyMainWindowObject();
  snprintf(g_Config.acctID, sizeof g_Config.acctID, "%s", "acct");
  snprintf(g_Config.acctLastName, sizeof g_Config.acctLastName, "%s", "Smith");
  ASSERT_TRUE(CreateMainWindow(nullptr, nullptr, "", 1));
  EXPECT_EQ(plat::WindowTitle(), "Kestra Online - acct Smith");
}

TEST_F(WindowKeysTest, SystemCursorHidesOverTheGameAreaWhileActive) {
  plat::SetMousePosition(10, 10);
  Pump();
  plat::Event e;
  e.type = plat::EventType::Activate;
  plat::InjectEvent(e);
  Pump();
  EXPECT_FALSE(plat::SystemCursorShown());
  // A position left of the window, so another activation must show the system cursor again.
  plat::SetMousePosition(-5, 10);
  plat::InjectEvent(e);
  Pump();
  EXPECT_TRUE(plat::SystemCursorShown());
  plat::SetMousePosition(10, 10);
  e.type = plat::EventType::Deactivate;
  plat::InjectEvent(e);
  // Sent twice, for a repeated deactivation must leave the cursor shown as well.
  plat::InjectEvent(e);
  Pump();
  EXPECT_TRUE(plat::SystemCursorShown());
}

TEST_F(WindowKeysTest, OpenWebPageStartsTheDesktopOpener) {
  std::vector<std::string> started;
  plat::StartResult answer = plat::StartResult::Started;
  // Records the program followed by its arguments. answer is captured by reference, so the
  // assignment further down changes what later starts return.
  plat::SetStartProgramHook([&](const std::string& program, const std::vector<std::string>& args) {
    started.push_back(program);
    started.insert(started.end(), args.begin(), args.end());
    return answer;
  });
  // 1 reports a started program and 0, below, one that could not be found.
  EXPECT_EQ(OpenWebPage("http://example.invalid/page"), 1);
  EXPECT_EQ(started, (std::vector<std::string>{"xdg-open", "http://example.invalid/page"}));
  EXPECT_TRUE(plat::RecordedBoxes().empty());

  struct Windows : WindowListServices {
    bool MessageWindow(const char* text) override {
      shown.push_back(text);
      return true;
    }
    std::vector<std::string> shown;
  } windows;
  // Takes the place of the fixture's window list, so that the message lands in shown and not in a
  // system box.
  WindowListServicesSlot::Set(&windows);
  answer = plat::StartResult::NotFound;
  EXPECT_EQ(OpenWebPage("http://example.invalid/"), 0);
  EXPECT_EQ(windows.shown, std::vector<std::string>{"Web browser not found!"});
  // The local object is about to go, so the slot may not keep pointing to it.
  WindowListServicesSlot::Set(nullptr);
}

// A tick would only move the pointer, which the platform moves by itself: the
// timer has its number, one at a time, until it is killed, and no thread
// wakes for it.
TEST_F(WindowKeysTest, TheMouseTimerHasOneNumberUntilItIsKilled) {
  StartMouseTimer();
  const uint32_t id = MouseTimerId();
  EXPECT_NE(id, 0u);
  // Starting while a timer runs keeps its number. Number 0 is left for the time when there is
  // none, as after the kill below.
  StartMouseTimer();   // one timer at a time
  EXPECT_EQ(MouseTimerId(), id);
  KillMouseTimer();
  EXPECT_EQ(MouseTimerId(), 0u);
  StartMouseTimer();
  EXPECT_NE(MouseTimerId(), 0u);
  EXPECT_NE(MouseTimerId(), id);   // a new timer, a new number
  KillMouseTimer();
}

TEST_F(WindowKeysTest, WindowPlaceAndClientSize) {
  SetClientAreaSize(12, 34, 800, 600);
  // Start at 0, unlike any expected value, so a call that fills nothing in is noticed.
  int left = 0, top = 0, w = 0, h = 0;
  GetMainWindowPos(&left, &top);
  plat::GetWindowSize(&w, &h);
  EXPECT_EQ(left, 12);
  EXPECT_EQ(top, 34);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
}

}  // namespace
