/*
 * Checks the platform layer from outside: events, clocks, window state, presented frames, message
 * boxes, the exit list, named objects, files and the registry store. Much of that state belongs to
 * the whole process, so tests drain or clear it before use and put back the folders, registry file
 * or clock mode they changed. Under the test's exit hook an exit arrives as a thrown
 * test::ExitCalled; real exits and a second process's view are tried in a child process. File
 * tests work in a temporary folder and then look at what is on the disk.
 */
#include <algorithm>
#include <cstring>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/ProductKey.h"
#include "platform/keptfiles.h"
#include "platform/present_seam.h"
#include "support/TestSupport.h"

namespace {

// Takes all waiting events in the order they were queued. Tests also call it first, just to drop
// what an earlier test left behind.
std::vector<plat::Event> Drain() {
  std::vector<plat::Event> out;
  plat::Event e;
  while (plat::PollEvent(&e)) out.push_back(e);
  return out;
}

TEST(Events, KeysMakeTheirControlCharacters) {
  Drain();
  // Ctrl with a letter gives the letter's place in the alphabet: kKeyA + 2 is C and makes 3, kKeyA
  // + 25 is Z and makes 0x1A even with Shift. Adding Alt stops the character, and F1 has none.
  struct Case {
    uint16_t key;
    uint8_t mods;
    char16_t text;   // 0: no text event
  } cases[] = {
      {plat::kKeyTab, 0, 0x09},        {plat::kKeyEnter, 0, 0x0D},
      {plat::kKeyEscape, 0, 0x1B},     {plat::kKeyBackspace, 0, 0x08},
      {plat::kKeyA + 2, plat::kModCtrl, 0x03},   // Ctrl+C
      {plat::kKeyA + 25, plat::kModCtrl | plat::kModShift, 0x1A},
      {plat::kKeyA, 0, 0},             // plain letters come as text input
      {plat::kKeyA, plat::kModCtrl | plat::kModAlt, 0},
      {plat::kKeyF1, plat::kModCtrl, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    plat::InjectKey(c.key, c.mods, true);
    std::vector<plat::Event> ev = Drain();
    ASSERT_EQ(ev.size(), c.text ? 2u : 1u);
    EXPECT_EQ(ev[0].type, plat::EventType::KeyDown);
    EXPECT_EQ(ev[0].key, c.key);
    EXPECT_EQ(ev[0].mods, c.mods);
    // The held state comes from the injected key and does not depend on the queue, which is
    // already empty here.
    EXPECT_TRUE(plat::KeyHeld(c.key));
    if (c.text) {
      EXPECT_EQ(ev[1].type, plat::EventType::Text);
      EXPECT_EQ(ev[1].unit, c.text);
    }
    plat::InjectKey(c.key, c.mods, false);
    ev = Drain();
    ASSERT_EQ(ev.size(), 1u);   // a key up makes no text
    EXPECT_EQ(ev[0].type, plat::EventType::KeyUp);
    EXPECT_FALSE(plat::KeyHeld(c.key));
  }
}

TEST(Events, TextMouseAndRepeat) {
  Drain();
  plat::InjectText(u"Hé\u4E2D");
  plat::InjectKey(plat::kKeyLeft, 0, true, true);
  plat::Event click;
  click.type = plat::EventType::MouseDown;
  click.button = plat::MouseButton::Right;
  click.x = 100;
  click.y = 200;
  plat::InjectEvent(click);
  plat::PostQuit(3);
  std::vector<plat::Event> ev = Drain();
  // Three text events, one for each UTF-16 unit, then the repeated key, the click and the quit.
  // The arrow key makes no text.
  ASSERT_EQ(ev.size(), 6u);
  EXPECT_EQ(ev[0].unit, u'H');
  EXPECT_EQ(ev[1].unit, u'é');
  EXPECT_EQ(ev[2].unit, u'\u4E2D');
  EXPECT_TRUE(ev[3].repeat);
  EXPECT_EQ(ev[4].button, plat::MouseButton::Right);
  int x, y;
  // A mouse event also moves the stored pointer position, without a separate call to set it.
  plat::GetMousePosition(&x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 200);
  EXPECT_EQ(ev[5].type, plat::EventType::Quit);
  EXPECT_EQ(ev[5].quitCode, 3);
}

TEST(Events, WaitingOnTheVirtualClockAdvancesIt) {
  Drain();
  uint32_t t0 = plat::Ticks();
  plat::Event e;
  // With nothing queued, the wait fails after moving the virtual clock by the whole timeout.
  EXPECT_FALSE(plat::WaitEvent(&e, 50));
  EXPECT_EQ(plat::Ticks() - t0, 50u);
  plat::InjectText(u"x");
  EXPECT_TRUE(plat::WaitEvent(&e, 50));
  EXPECT_EQ(plat::Ticks() - t0, 50u);   // an event waiting: no time passes
}

TEST(Clock, VirtualTicksWrapAndCalendarFollows) {
  plat::SetVirtualClock(0xFFFFFFF0u, 1000);
  plat::AdvanceVirtualClock(0x20);
  // 0xFFFFFFF0 + 0x20 passes 2^32 and leaves 0x10. Differences of unsigned ticks stay right across
  // this wrap.
  EXPECT_EQ(plat::Ticks(), 0x10u);
  plat::AdvanceVirtualClock(1968);   // 32 + 1968 = 2000 ms in all
  // The calendar counts the time passed and not the tick value, so the wrap does not set it back:
  // 1000 s plus 2000 ms is 1002.
  EXPECT_EQ(plat::CalendarSeconds(), 1002);
  // One day, one hour and 61 seconds after the epoch is 2 January 1970, 01:01:01.
  plat::SetVirtualClock(0, 86400 + 3600 + 61);
  plat::CalendarTime t = plat::LocalCalendarTime();
  EXPECT_EQ(t.year, 1970);
  EXPECT_EQ(t.day, 2);
  EXPECT_EQ(t.hour, 1);
  EXPECT_EQ(t.minute, 1);
  EXPECT_EQ(t.second, 1);
}

// The bias is the minutes west of Greenwich from the system's zone, 0
// under the virtual clock, or what a test set.
TEST(Clock, TimeZoneBias) {
  const bool wasVirtual = plat::VirtualClockOn();
  const char* zone = getenv("TZ");
  // Copied, because the setenv calls below may overwrite or release the text that getenv pointed
  // to.
  const std::string savedZone = zone ? zone : "";
  plat::UseVirtualClock(false);
  struct Case {
    const char* zone;
    int32_t bias;
  };
  // In a TZ string a positive offset lies west of Greenwich, the same sign as the bias: EST5 is 5
  // x 60 = 300, and IST-5:30 is -(5 x 60 + 30) = -330.
  for (const Case& c : {Case{"EST5", 300}, Case{"IST-5:30", -330}, Case{"UTC0", 0}}) {
    setenv("TZ", c.zone, 1);
    // Makes the C library read the changed TZ again.
    tzset();
    EXPECT_EQ(plat::TimeZoneBiasMinutes(), c.bias) << c.zone;
  }
  // A variable that was not set is removed again, since an empty TZ would mean UTC and not the
  // system's own zone.
  if (zone)
    setenv("TZ", savedZone.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
  plat::UseVirtualClock(true);
  EXPECT_EQ(plat::TimeZoneBiasMinutes(), 0);
  plat::SetTimeZoneBiasMinutes(-120);
  EXPECT_EQ(plat::TimeZoneBiasMinutes(), -120);
  // Drops the set bias; otherwise it would stay for the tests that follow.
  plat::SetTimeZoneBiasMinutes(std::nullopt);
  plat::UseVirtualClock(wasVirtual);
}

TEST(Window, StateFollowsTheCalls) {
  plat::WindowDesc d;
  d.title = "Kestra Online";
  d.width = 800;
  d.height = 600;
  d.resizable = true;
  ASSERT_TRUE(plat::CreateMainWindow(d));
  EXPECT_TRUE(plat::MainWindowExists());
  plat::SetWindowSize(1024, 768);
  int w, h;
  plat::GetWindowSize(&w, &h);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
  plat::SetFullScreen(true);
  EXPECT_TRUE(plat::IsFullScreen());
  // The count runs on through the whole program, so only its growth is checked.
  const int focusRequests = plat::KeyboardFocusRequests();
  plat::TakeKeyboardFocus();
  EXPECT_EQ(plat::KeyboardFocusRequests(), focusRequests + 1);
  plat::SetWindowTitle("other");
  EXPECT_EQ(plat::WindowTitle(), "other");
  EXPECT_TRUE(plat::SetClipboardText(u"copy"));
  EXPECT_EQ(plat::ClipboardText(), u"copy");
  plat::DestroyMainWindow();
  EXPECT_FALSE(plat::MainWindowExists());
}

TEST(Presentation, HeadlessKeepsTheLastFrameRowByRow) {
  // A 3x2 frame inside a pitch of 5: the padding must not reach the frame.
  const uint16_t pixels[] = {1, 2, 3, 99, 99, 4, 5, 6, 99, 99};
  // Presents are counted over the whole run, so the test compares with the count before its own.
  // The pitch below is given in pixels, not bytes.
  uint32_t before = plat::LastFrame().presents;
  plat::PresentFrame(pixels, 3, 2, 5, plat::PixelFormat::RGB565);
  const plat::Frame& f = plat::LastFrame();
  EXPECT_EQ(f.presents, before + 1);
  EXPECT_EQ(f.width, 3);
  EXPECT_EQ(f.format, plat::PixelFormat::RGB565);
  EXPECT_EQ(f.pixels, (std::vector<uint16_t>{1, 2, 3, 4, 5, 6}));
}

// A present the backend failed is owed: the same frame offered again (the
// picture did not change, so nothing else would show it) goes to the window
// whole, and only then do unchanged frames stop being shown.
TEST(Presentation, APresentThatFailedIsDoneAgainWithTheFrameUnchanged) {
  constexpr int kW = 130, kH = 70;
  const std::vector<uint16_t> pixels(size_t(kW) * kH, 0x1234);
  const uint32_t before = plat::LastFrame().presents;
  // The next two presents fail. The count of presents rises only when one succeeds.
  plat::FailPresentsForTests(2);
  // Shown after each offer of the same frame: two failures, the present
  // done again, then nothing more to show.
  const uint32_t shown[] = {0, 0, 1, 1};
  for (uint32_t expected : shown) {
    plat::PresentFrame(pixels.data(), kW, kH, kW, plat::PixelFormat::RGB555);
    EXPECT_EQ(plat::LastFrame().presents - before, expected);
  }
  const plat::Frame& f = plat::LastFrame();
  // The fourth offer showed nothing, so this still describes the third: one rectangle that covers
  // the whole frame.
  ASSERT_EQ(f.shown.size(), 1u);
  EXPECT_EQ(f.shown[0].width, kW);
  EXPECT_EQ(f.shown[0].height, kH);
  EXPECT_EQ(f.pixels, pixels);
}

TEST(MessageBoxes, RecordedWithQueuedAnswers) {
  plat::ClearRecordedBoxes();
  // With no answer queued, a Yes/No box answers Yes. A queued answer is given to the next box
  // instead.
  EXPECT_EQ(plat::MessageBox("Quit?", "Kestra Online", plat::BoxButtons::YesNo), plat::BoxAnswer::Yes);
  plat::QueueBoxAnswer(plat::BoxAnswer::No);
  EXPECT_EQ(plat::MessageBox("Quit?", "Kestra Online", plat::BoxButtons::YesNo), plat::BoxAnswer::No);
  ASSERT_EQ(plat::RecordedBoxes().size(), 2u);
  EXPECT_EQ(plat::RecordedBoxes()[1].text, "Quit?");
}

TEST(ExitList, RunsInReverseThroughTheHook) {
  plat::ClearExitList();
  // The callbacks hold a reference to this vector, so the list has to be emptied before the test
  // returns; RunExitList does that below.
  std::vector<std::string> ran;
  plat::AtExit([&] { ran.push_back("first"); }, "first");
  plat::AtExit([&] { ran.push_back("second"); }, "second");
  EXPECT_EQ(plat::ExitListNames(), (std::vector<std::string>{"first", "second"}));
  // The hook throws instead of ending the process and only reports that the list is due, so the
  // test runs the list itself afterwards.
  try {
    plat::Exit(5);
  } catch (const test::ExitCalled& e) {
    EXPECT_EQ(e.code, 5);
    EXPECT_TRUE(e.runsExitList);
  }
  plat::RunExitList();
  EXPECT_EQ(ran, (std::vector<std::string>{"second", "first"}));
  EXPECT_TRUE(plat::ExitListNames().empty());
  try {
    plat::ExitProcess(1);
  } catch (const test::ExitCalled& e) {
    EXPECT_FALSE(e.runsExitList);
  }
}

// A real process exit: the list runs on Exit and not on ExitProcess.
TEST(ExitList, RealExitRunsTheListAndExitProcessDoesNot) {
  test::TempFolder dir;
  std::string mark = dir.file("mark");
  int code = test::RunInChild([&]() -> int {
    // Without the hook, Exit really ends the child. The list is then cleared so that the mark can
    // only come from the callback added here.
    plat::SetExitHook(nullptr);
    plat::ClearExitList();
    plat::AtExit([&] { test::WriteText(mark, "ran"); });
    plat::Exit(7);
  });
  EXPECT_EQ(code, 7);
  EXPECT_EQ(test::ReadText(mark), "ran");
  // The mark of the first child must be gone, or the empty read at the end would prove nothing
  // about ExitProcess.
  plat::RemoveFile(mark);
  code = test::RunInChild([&]() -> int {
    plat::SetExitHook(nullptr);
    plat::ClearExitList();
    plat::AtExit([&] { test::WriteText(mark, "ran"); });
    plat::ExitProcess(1);
  });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(test::ReadText(mark), "");
}

TEST(NamedObjects, SeenAcrossProcessesWhileHeld) {
  test::TempFolder run;
  plat::SetRuntimeFolder(run.path());
  EXPECT_EQ(plat::OpenNamedObject("KoPatchApp"), nullptr);
  // Starts as the opposite of the expected answer, so the call has to write it; the children do
  // the same.
  bool existed = true;
  plat::NamedObject* mine = plat::CreateNamedObject("KoClientApp", &existed);
  ASSERT_NE(mine, nullptr);
  EXPECT_FALSE(existed);
  // Another process sees it, both by opening and by creating.
  int code = test::RunInChild([] {
    bool e = false;
    plat::NamedObject* o = plat::CreateNamedObject("KoClientApp", &e);
    return (o && e && plat::OpenNamedObject("KoClientApp") && !plat::OpenNamedObject("KoPatchApp")) ? 0 : 1;
  });
  EXPECT_EQ(code, 0);
  // The first child never closed its object, yet the next creator is first, so a hold also ends
  // with its process.
  plat::CloseNamedObject(mine);
  // Released: a new creator is first again.
  code = test::RunInChild([] {
    bool e = true;
    plat::NamedObject* o = plat::CreateNamedObject("KoClientApp", &e);
    return (o && !e) ? 0 : 1;
  });
  EXPECT_EQ(code, 0);
  plat::SetRuntimeFolder(test::WorkFolder() + "/run");
}

TEST(Files, NamesResolveIgnoringCaseAndBackslashes) {
  test::TempFolder dir;
  ASSERT_TRUE(plat::MakeFolders(dir.file("Data/Sub")));
  test::WriteText(dir.file("Data/Sub/TileData.MUL"), "tiles");
  auto found = plat::ResolvePath(dir.path() + "\\data\\sub\\tiledata.mul");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(*found, dir.file("Data/Sub/TileData.MUL"));
  EXPECT_FALSE(plat::ResolvePath(dir.file("data/sub/missing.mul")).has_value());
  EXPECT_FALSE(plat::ResolvePath(dir.file("nodir/tiledata.mul")).has_value());
  // A file to create keeps its own name inside the resolved folder.
  EXPECT_EQ(plat::ResolveForCreate(dir.file("data/sub/New.cfg")), dir.file("Data/Sub/New.cfg"));
  // A file that is already there is named as the disk has it, so creating it does not make a
  // second one that differs in case.
  EXPECT_EQ(plat::ResolveForCreate(dir.file("data/sub/tiledata.mul")), dir.file("Data/Sub/TileData.MUL"));
  // A missing folder keeps its name as given, and so does all after it.
  EXPECT_EQ(plat::ResolveForCreate(dir.file("data/nodir/New.cfg")), dir.file("Data/nodir/New.cfg"));
  // Resolving goes on by name even through a plain file; only the part not found keeps its given
  // spelling.
  EXPECT_EQ(plat::ResolveForCreate(dir.file("data/sub/tiledata.mul/x")), dir.file("Data/Sub/TileData.MUL/x"));
  plat::FileInfo info;
  ASSERT_TRUE(plat::StatPath(*found, &info));
  EXPECT_EQ(info.size, 5u);
  EXPECT_FALSE(info.isFolder);
  EXPECT_EQ(plat::JoinPath("a\\b", "c\\d"), "a/b/c/d");
}

TEST(Files, MapsReadOnlyAndReadWrite) {
  test::TempFolder dir;
  test::WriteText(dir.file("ro.bin"), "abcdef");
  plat::MappedFile ro;
  ASSERT_TRUE(plat::MapFileReadOnly(dir.file("ro.bin"), &ro));
  EXPECT_EQ(ro.size, 6u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(ro.data), 6), "abcdef");
  plat::UnmapFile(&ro);
  EXPECT_EQ(ro.data, nullptr);
  EXPECT_FALSE(plat::MapFileReadOnly(dir.file("none.bin"), &ro));

  plat::MappedFile rw;
  // The file does not exist yet, so mapping it for writing creates it at the full 4096 bytes. The
  // write at 4000 therefore lies inside it.
  ASSERT_TRUE(plat::MapFileReadWrite(dir.file("cache.ko"), 4096, &rw));
  memcpy(rw.data + 4000, "kept", 4);
  EXPECT_TRUE(plat::FlushMappedFile(&rw));
  plat::UnmapFile(&rw);
  std::string back = test::ReadText(dir.file("cache.ko"));
  ASSERT_EQ(back.size(), 4096u);
  EXPECT_EQ(back.substr(4000, 4), "kept");
}

// A file whose name differs in case is opened and mapped under its own
// name, as the search finds it: never a second file beside it.
TEST(Files, OpensAndMapsFollowTheCaseOfTheFileFound) {
  test::TempFolder dir;
  ASSERT_TRUE(plat::MakeFolders(dir.file("Data")));
  test::WriteText(dir.file("Data/VERDATA.MUL"), "patches");
  test::WriteText(dir.file("Data/CACHE0.KO"), std::string(4096, 'c'));
  // Differs from the real path in its separators, and from the file in case.
  const std::string asked = dir.path() + "\\data\\verdata.mul";

  plat::MappedFile ro;
  ASSERT_TRUE(plat::MapFileReadOnly(asked, &ro));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(ro.data), ro.size), "patches");
  plat::UnmapFile(&ro);

  std::vector<uint8_t> bytes;
  ASSERT_TRUE(plat::ReadWholeFile(asked, &bytes));
  EXPECT_EQ(bytes.size(), 7u);
  std::FILE* f = plat::OpenStream(asked, "rb");
  ASSERT_NE(f, nullptr);
  fclose(f);
  EXPECT_EQ(plat::OpenStreamAsNamed(asked, "rb"), nullptr);   // a search's own as-given try

  plat::MappedFile rw;
  ASSERT_TRUE(plat::MapFileReadWrite(dir.file("data/cache0.ko"), 4096, &rw));
  EXPECT_EQ(rw.data[0], 'c');
  memcpy(rw.data, "kept", 4);
  plat::UnmapFile(&rw);
  // The fifth byte is still the old 'c', so mapping neither emptied nor replaced the existing
  // file.
  EXPECT_EQ(test::ReadText(dir.file("Data/CACHE0.KO")).substr(0, 5), "keptc");
  ASSERT_TRUE(plat::WriteWholeFile(dir.file("data/verdata.mul"), "new", 3));
  EXPECT_EQ(test::ReadText(dir.file("Data/VERDATA.MUL")), "new");
  // Still the two files made at the start: neither the mapping nor the write added one in lower
  // case.
  EXPECT_EQ(plat::ListFolder(dir.file("Data")).size(), 2u);
}

// A name holding a NUL would reach the system cut at the NUL, naming the
// file before it: it names nothing, for every call.
TEST(Files, ANameHoldingANulNamesNoFile) {
  test::TempFolder dir;
  test::WriteText(dir.file("art.mul"), "art");
  // The length is given because a string built from the literal alone would stop at its leading
  // NUL. As a C string, this path would read as art.mul.
  const std::string cut = dir.file("art.mul") + std::string("\0.patch-old", 11);
  plat::FileInfo info;
  EXPECT_FALSE(plat::StatPath(cut, &info));
  EXPECT_FALSE(plat::ResolvePath(cut).has_value());
  EXPECT_EQ(plat::OpenStream(cut, "rb"), nullptr);
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(plat::ReadWholeFile(cut, &bytes));
  plat::MappedFile map;
  EXPECT_FALSE(plat::MapFileReadOnly(cut, &map));
  EXPECT_FALSE(plat::WriteWholeFile(cut, "x", 1));
  EXPECT_FALSE(plat::RenamePath(cut, dir.file("moved")));
  EXPECT_FALSE(plat::RemoveFile(cut));
  EXPECT_EQ(test::ReadText(dir.file("art.mul")), "art");
  EXPECT_EQ(plat::ListFolder(dir.path()).size(), 1u);
}

// Gives the permission bits of the file a link leads to, or 0 when there is none.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Looks at the link itself with lstat, where stat would follow it and never see a link.
bool IsLink(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

TEST(Files, AReplacedFileKeepsItsModeAndANewPrivateOneIsTheOwners) {
  struct ModeCase {
    const char* name;
    mode_t before;   // 0: no file yet
    plat::NewFileAccess access;
    mode_t after;
  };
  const mode_t shared = [] {
    // The mask can only be read by setting it, so it is put back at once. With a mask of 022, for
    // example, a new shared file gets 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return mode_t(0666 & ~mask);
  }();
  const ModeCase cases[] = {
      {"a stored password", 0600, plat::NewFileAccess::Shared, 0600},
      {"a file for the group", 0660, plat::NewFileAccess::Shared, 0660},
      {"a kept file that now holds a password", 0644, plat::NewFileAccess::OwnerOnly, 0644},
      {"a new private file", 0, plat::NewFileAccess::OwnerOnly, 0600},
      {"a new file", 0, plat::NewFileAccess::Shared, shared},
  };
  test::TempFolder dir;
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.file("ko.cfg");
    plat::RemoveFile(file);
    if (c.before) {
      test::WriteText(file, "old");
      // The mode is set after the file is written, so the umask cannot take bits away from it.
      ASSERT_EQ(chmod(file.c_str(), c.before), 0);
    }
    // The access asked for counts only for a new file; an existing one keeps its mode, even when
    // that is the wider one.
    ASSERT_TRUE(plat::ReplaceWholeFile(file, "new", 3, c.access));
    EXPECT_EQ(test::ReadText(file), "new");
    EXPECT_EQ(ModeOf(file), c.after);
    EXPECT_FALSE(plat::ResolvePath(file + ".tmp"));
  }
}

TEST(Files, AReplacedLinkStaysALinkAndItsFileTakesTheNewContents) {
  test::TempFolder dir;
  ASSERT_TRUE(plat::MakeFolders(dir.file("kept/deeper")));
  test::WriteText(dir.file("kept/deeper/ko.cfg"), "old");
  ASSERT_EQ(chmod(dir.file("kept/deeper/ko.cfg").c_str(), 0600), 0);
  // A relative link to a link: each is read from its own folder.
  ASSERT_EQ(symlink("deeper/ko.cfg", dir.file("kept/via").c_str()), 0);
  // The target of kept/via is relative to kept. Read from the outer folder it would name
  // deeper/ko.cfg, which is not there.
  ASSERT_EQ(symlink("kept/via", dir.file("ko.cfg").c_str()), 0);
  ASSERT_TRUE(plat::ReplaceWholeFile(dir.file("ko.cfg"), "new", 3));
  EXPECT_TRUE(IsLink(dir.file("ko.cfg")));
  EXPECT_TRUE(IsLink(dir.file("kept/via")));
  EXPECT_EQ(test::ReadText(dir.file("kept/deeper/ko.cfg")), "new");
  EXPECT_EQ(ModeOf(dir.file("kept/deeper/ko.cfg")), 0600u);
  // The new text was made beside the file the links lead to.
  EXPECT_EQ(plat::ListFolder(dir.file("kept/deeper")), std::vector<std::string>{"ko.cfg"});

  // A link to a file still to be made makes it where the link points.
  ASSERT_EQ(symlink(dir.file("kept/macros.txt").c_str(), dir.file("macros.txt").c_str()), 0);
  // The link's target does not exist yet, so replacing has to create that file and leave the link
  // in place.
  ASSERT_TRUE(plat::ReplaceWholeFile(dir.file("macros.txt"), "made", 4));
  EXPECT_TRUE(IsLink(dir.file("macros.txt")));
  EXPECT_EQ(test::ReadText(dir.file("kept/macros.txt")), "made");

  // Links that lead round in a circle name no file.
  ASSERT_EQ(symlink("loop-b", dir.file("loop-a").c_str()), 0);
  ASSERT_EQ(symlink("loop-a", dir.file("loop-b").c_str()), 0);
  EXPECT_FALSE(plat::ReplaceWholeFile(dir.file("loop-a"), "x", 1));
}

TEST(Files, AReadOnlyFolderRefusesEveryChangeUnderIt) {
  test::TempFolder dir;
  ASSERT_TRUE(plat::MakeFolders(dir.file("install/Desktop")));
  test::WriteText(dir.file("install/ko.cfg"), "old");
  test::WriteText(dir.file("elsewhere"), "old");
  // Lifts the refusal even when an ASSERT leaves the test early. It is declared after dir and so
  // is destroyed before it.
  struct Writable {
    ~Writable() { plat::SetReadOnlyFolder(""); }
  } writable;
  plat::SetReadOnlyFolder(dir.file("install"));
  const std::string file = dir.file("install/ko.cfg");
  EXPECT_FALSE(plat::ReplaceWholeFile(file, "new", 3));
  EXPECT_FALSE(plat::WriteWholeFile(file, "new", 3));
  EXPECT_EQ(plat::OpenStream(file, "wb"), nullptr);
  EXPECT_EQ(plat::LastFileError(), EROFS);
  EXPECT_EQ(plat::OpenStreamAsNamed(file, "a"), nullptr);
  // This mode reads but may also write, so it is refused as well.
  EXPECT_EQ(plat::OpenStream(file, "r+b"), nullptr);
  // A rename changes both folders, so it is refused out of the read-only folder as well as into
  // it.
  EXPECT_FALSE(plat::RenamePath(file, dir.file("moved")));
  EXPECT_FALSE(plat::RenamePath(dir.file("elsewhere"), dir.file("install/moved")));
  EXPECT_FALSE(plat::RemoveFile(file));
  EXPECT_FALSE(plat::MakeFolder(dir.file("install/Desktop/acct")));
  EXPECT_TRUE(plat::MakeFolders(dir.file("install/Desktop"))) << "a folder that is there is there";
  plat::MappedFile map;
  EXPECT_FALSE(plat::MapFileReadWrite(dir.file("install/cache0.ko"), 64, &map));
  // Reading goes on, and so does writing beside the folder.
  std::FILE* read = plat::OpenStream(file, "rb");
  ASSERT_NE(read, nullptr);
  std::fclose(read);
  // The path begins with the same letters as the read-only folder but does not lie in it, so
  // comparing bare prefixes would wrongly refuse it.
  EXPECT_TRUE(plat::ReplaceWholeFile(dir.file("installed"), "x", 1));
  plat::SetReadOnlyFolder("");
  EXPECT_EQ(test::ReadText(file), "old");
  EXPECT_EQ(plat::ListFolder(dir.file("install/Desktop")).size(), 0u);
  EXPECT_TRUE(plat::ReplaceWholeFile(file, "new", 3));
}

TEST(Files, AFullDiskFailsEveryWriteWithItsOwnErrorAndKeepsTheOldFile) {
  test::TempFolder dir;
  test::WriteText(dir.file("ko.cfg"), "old");
  // Ends the pretended full disk however the test is left, so that later tests can write.
  struct Room {
    ~Room() { plat::SetFullFolder(""); }
  } room;
  plat::SetFullFolder(dir.path());
  EXPECT_FALSE(plat::ReplaceWholeFile(dir.file("ko.cfg"), "new", 3));
  EXPECT_EQ(plat::LastFileError(), ENOSPC);
  EXPECT_EQ(test::ReadText(dir.file("ko.cfg")), "old");
  EXPECT_FALSE(plat::WriteWholeFile(dir.file("made"), "new", 3));
  EXPECT_EQ(plat::LastFileError(), ENOSPC);
  std::vector<std::string> names = plat::ListFolder(dir.path());
  // Sorted so that the comparison does not depend on the order in which the folder is listed.
  std::sort(names.begin(), names.end());
  // Writing a file directly leaves the one it had begun, while a failed replacement leaves only
  // the old file.
  EXPECT_EQ(names, (std::vector<std::string>{"ko.cfg", "made"})) << "no temporary file stays";
}

TEST(Registry, AFullDiskLeavesTheStoreAsItWasAndSaysSo) {
  test::TempFolder dir;
  plat::SetRegistryFile(dir.file("registry"));
  ASSERT_TRUE(plat::RegistrySetString("k", "kept", "v"));
  // Earlier tests may have left output, so only a line added after this point counts as the
  // report.
  const size_t said = plat::RecordedDebugOutput().size();
  plat::SetFullFolder(dir.path());
  EXPECT_FALSE(plat::RegistrySetString("k", "lost", "w"));
  plat::SetFullFolder("");
  EXPECT_EQ(plat::ListFolder(dir.path()), std::vector<std::string>{"registry"}) << "no temporary file stays";
  ASSERT_GT(plat::RecordedDebugOutput().size(), said);
  const std::string& report = plat::RecordedDebugOutput().back();
  EXPECT_NE(report.find(dir.file("registry")), std::string::npos) << report;
  EXPECT_NE(report.find(strerror(ENOSPC)), std::string::npos) << report;
  // Reading the file again shows what reached the disk and not just what was in memory.
  plat::RegistryReload();
  std::string s;
  EXPECT_TRUE(plat::RegistryGetString("k", "kept", &s));
  EXPECT_FALSE(plat::RegistryGetString("k", "lost", &s));
  plat::SetRegistryFile(test::WorkFolder() + "/registry");
}

TEST(Registry, ValuesSurviveARestart) {
  test::TempFolder dir;
  plat::SetRegistryFile(dir.file("registry"));
  const std::string key = kProductKey;
  // The tab also parts the fields of a line in the store, so this value comes back only if it is
  // escaped there.
  ASSERT_TRUE(plat::RegistrySetString(key, "ExePath", "C:\\Games\\Kestra\tTab"));
  ASSERT_TRUE(plat::RegistrySetNumber(key, "UniqueInstanceId", 0xFFFFFFFEu));
  // A new start reads the file again.
  plat::RegistryReload();
  std::string s;
  uint32_t n = 0;
  ASSERT_TRUE(plat::RegistryGetString(key, "exepath", &s));   // names ignore case
  EXPECT_EQ(s, "C:\\Games\\Kestra\tTab");
  ASSERT_TRUE(plat::RegistryGetNumber(key, "UniqueInstanceId", &n));
  EXPECT_EQ(n, 0xFFFFFFFEu);
  EXPECT_FALSE(plat::RegistryGetNumber(key, "ExePath", &n));   // wrong kind
  EXPECT_FALSE(plat::RegistryGetString(key, "InstCDPath", &s));
  EXPECT_TRUE(plat::RegistryDelete(key, "ExePath"));
  // The deletion must have reached the file, or reading it again would bring the value back.
  plat::RegistryReload();
  EXPECT_FALSE(plat::RegistryGetString(key, "ExePath", &s));
  plat::SetRegistryFile(test::WorkFolder() + "/registry");
}

TEST(Registry, ForeignLinesAreSkipped) {
  test::TempFolder dir;
  // A line is key, name, kind and value with tabs between. The first line has no fields and the
  // third an unknown kind; the good one between them is still read.
  test::WriteText(dir.file("registry"), "garbage\nk\tn\ts\tv\nk\tbad\tx\t1\n");
  plat::SetRegistryFile(dir.file("registry"));
  std::string s;
  EXPECT_TRUE(plat::RegistryGetString("k", "n", &s));
  EXPECT_EQ(s, "v");
  EXPECT_FALSE(plat::RegistryGetString("k", "bad", &s));
  plat::SetRegistryFile(test::WorkFolder() + "/registry");
}

}  // namespace
