// The launcher hand-off on the headless backend's pretend processes and the
// virtual clock, in a folder of its own that stands for the installation.
#include <map>

#include "app/KOReport.h"
#include "app/LauncherPatch.h"
#include "app/ProductKey.h"
#include "app/Verinfo.h"
#include "platform/machine.h"
#include "support/TestSupport.h"

namespace {

// Two kinds of record: a tag with its number, and a line beginning with 0 that carries two words
// and five numbers. A patch must rewrite the file without losing the second kind or altering
// "2.1".
constexpr const char* kVerinfoText =
    "Launcher 2.1\n"
    "Win32_VTM3D_FanEvent 42\n"
    "0 keep this 1 2 3 4 5\n"
    "Win32_KO_Gold 7\n";

// The current folder plays the installation, and the registry value names a launcher in a folder
// below it. Tests with several cases call SetUp and TearDown themselves for each case, besides the
// calls the framework makes, so both must bear repeating and SetUp must put back everything a case
// can change.
class LauncherPatchTest : public testing::Test {
 protected:
  void SetUp() override {
    KOReport::resetForTests();
    plat::ChangeFolder(dir.path());
    plat::MakeFolder(dir.file("launcher"));
    plat::RegistrySetString(kProductKey, kLauncherPathValue, launcherPath);
    plat::ClearHeadlessProcesses();
    plat::ClearRecordedProcessActions();
    // The clock starts at 5000 ms in each case; the end times given to pretend processes are
    // counted from there.
    plat::SetVirtualClock(5000, 1000000000);
    plat::ClearRecordedBoxes();
    // Written again at each call, since a case may have moved the new files over the old ones or
    // changed a patch number.
    Write("verinfo", kVerinfoText);
    Write("art.mul", "old art");
    Write("art.new", "new art");
    Write("hues.mul", "old hues");
    Write("hues.new", "new hues");
  }
  void TearDown() override {
    // The facility is reset before its logs are removed. They have to go, because Log() returns
    // the first one it meets and would otherwise answer with an earlier case's report.
    KOReport::resetForTests();
    for (const std::string& name : plat::ListFolder(dir.path()))
      if (name.rfind("KOReport", 0) == 0) plat::RemoveFile(dir.file(name));
    plat::ChangeFolder(test::WorkFolder());
    plat::RegistryDelete(kProductKey, kLauncherPathValue);
    plat::ClearHeadlessProcesses();
    plat::ClearRecordedProcessActions();
  }

  void Write(const std::string& name, const std::string& text) { test::WriteText(dir.file(name), text); }
  std::string Read(const std::string& name) { return test::ReadText(dir.file(name)); }
  bool Exists(const std::string& name) {
    plat::FileInfo info;
    return plat::StatPath(dir.file(name), &info);
  }
  // The log is found by its prefix, as the number in its name depends on whether another client is
  // running. Without a log the answer is empty.
  std::string Log() {
    for (const std::string& name : plat::ListFolder(dir.path()))
      if (name.rfind("KOReport", 0) == 0) return Read(name);
    return {};
  }
  // The installation's files and their texts (the log aside).
  std::map<std::string, std::string> Files() {
    // Taken before and after a run, two of these maps show whether any file was added, lost or
    // altered. The launcher folder is left out because it has no text to read.
    std::map<std::string, std::string> files;
    for (const std::string& name : plat::ListFolder(dir.path()))
      if (name.rfind("KOReport", 0) != 0 && name != "launcher") files[name] = Read(name);
    return files;
  }
  size_t Count(plat::ProcessAction::Kind kind) {
    size_t n = 0;
    // The comparison counts as 1 when the kind matches and as 0 when it does not.
    for (const plat::ProcessAction& a : plat::RecordedProcessActions()) n += a.kind == kind;
    return n;
  }

  test::TempFolder dir;
  // Members are initialised in the order they are declared, so dir must stay above this one. No
  // such file is written: the tests look at the recorded start, not at a program.
  const std::string launcherPath = dir.file("launcher") + "/KoStarter.exe";
};

// Directive words match in any case, lines end at CR or LF, and blank lines, unknown directives
// and surplus words are passed over without a complaint. A missing word, a number that does not
// begin with digits or does not fit (4294967296 is 2 to the 32nd), or a word longer than
// kPatchWordMax yields no directive and a "Malformed" report.
TEST(PatchDirectives, LinesWordsAndLimits) {
  // One character past the limit, against the longest word still accepted below it.
  const std::string longWord(kPatchWordMax + 1, 'a');
  const std::string longestWord(kPatchWordMax, 'a');
  struct Case {
    std::string text;
    std::vector<PatchDirective> expected;
    bool malformed;
  } cases[] = {
      {"moveandreplacefile a.mul a.new\n", {{PatchDirective::Kind::MoveAndReplace, "a.mul", "a.new", 0}}, false},
      {"MoveAndReplaceFile a b\r\rCHANGEPATCHNUMBER Win32_KOVL 12\r\n",
       {{PatchDirective::Kind::MoveAndReplace, "a", "b", 0},
        {PatchDirective::Kind::ChangePatchNumber, "Win32_KOVL", "", 12}},
       false},
      {"\n\n   \r\nunknown directive here\nchangepatchnumber t -5 extra",
       {{PatchDirective::Kind::ChangePatchNumber, "t", "", -5}}, false},
      // The number is read as far as it is decimal.
      {"changepatchnumber t 42abc", {{PatchDirective::Kind::ChangePatchNumber, "t", "", 42}}, false},
      {"moveandreplacefile only-one\n", {}, true},
      {"changepatchnumber t\n", {}, true},
      {"changepatchnumber t x12\n", {}, true},
      {"changepatchnumber t 4294967296\n", {}, true},
      {"moveandreplacefile " + longWord + " b\n", {}, true},
      {"moveandreplacefile " + longestWord + " b\n",
       {{PatchDirective::Kind::MoveAndReplace, longestWord, "b", 0}}, false},
      {"changepatchnumber " + longWord + " 1\n", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    // Clears the last report, so that a "Malformed" from the case before is not taken for this
    // one's.
    KOReport::resetForTests();
    const std::vector<PatchDirective> got = ParsePatchDirectives(c.text);
    // Must hold before the loop, which indexes both lists by the same position.
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].kind, c.expected[i].kind);
      EXPECT_EQ(got[i].first, c.expected[i].first);
      EXPECT_EQ(got[i].second, c.expected[i].second);
      EXPECT_EQ(got[i].number, c.expected[i].number);
    }
    const std::string last = KOReport::lastText();
    EXPECT_EQ(last.find("Malformed") != std::string::npos, c.malformed) << last;
  }
  KOReport::resetForTests();
}

// The steps of the path count, with either slash: "sub/../../x" goes down one folder and up two,
// so it ends outside, while the dots in "a..b" are part of a plain name. An empty name, a leading
// slash and a drive letter are refused too, even in "c:x", which has no slash.
TEST(PatchDirectives, NamesOutsideTheInstallationAreRecognised) {
  struct Case {
    const char* name;
    bool inside;
  } cases[] = {
      {"art.mul", true},        {"sub/art.mul", true},     {"sub\\art.mul", true}, {"./art.mul", true},
      {"a..b", true},           {"", false},               {"../art.mul", false},  {"sub/../../x", false},
      {"sub\\..\\..\\x", false}, {"/etc/passwd", false},   {"\\x", false},         {"C:\\x.mul", false},
      {"c:x", false},           {"..", false},
  };
  for (const Case& c : cases) EXPECT_EQ(NameInsideInstallation(c.name), c.inside) << c.name;
}

TEST(ProcessNames, MatchTheFileNameIgnoringCase) {
  struct Case {
    const char* name;
    bool match;
  } cases[] = {
      {"C:\\Games\\KO\\KOSTARTER.EXE", true}, {"/opt/ko/KoStarter.exe", true}, {"kostarter.exe", true},
      {"/opt/ko/KoStarter.exe.bak", false},   {"/opt/KoStarter.exe/other", false}, {"", false},
  };
  for (const Case& c : cases) {
    // A new match record for each name: found and id keep their first values unless this very name
    // matches.
    ProcessNameMatch m{"KoStarter.exe"};
    // MatchProcessName answers whether the walk should go on, so a match returns false and the
    // result is negated here.
    EXPECT_EQ(!MatchProcessName(77, 0, c.name, &m), c.match) << c.name;
    EXPECT_EQ(m.found, c.match);
    EXPECT_EQ(m.id, c.match ? 77u : 0u);
  }
}

TEST(ProcessNames, TheWalkStopsAtTheFirstMatch) {
  plat::ClearHeadlessProcesses();
  plat::AddHeadlessProcess({10, "/bin/sh", true, std::nullopt, true});
  plat::AddHeadlessProcess({11, "/opt/ko/KoStarter.exe", true, std::nullopt, true});
  // This one would match as well; its id missing from the list of those seen shows that the walk
  // ended at 11.
  plat::AddHeadlessProcess({12, "/opt/ko/kostarter.exe", true, std::nullopt, true});
  std::vector<uint32_t> seen;
  ProcessNameMatch m{"KoStarter.exe"};
  // The walk reports success even though the callback cut it short.
  EXPECT_TRUE(EnumerateProcesses([&](uint32_t id, uint16_t task, const std::string& name) {
    seen.push_back(id);
    return MatchProcessName(id, task, name, &m);
  }));
  EXPECT_EQ(seen, (std::vector<uint32_t>{10, 11}));
  EXPECT_EQ(m.id, 11u);
  plat::ClearHeadlessProcesses();
}

// Without patpat.def the hand-off ends before it touches the launcher: a line in the log, no
// process action, and false, which lets the client start normally.
TEST_F(LauncherPatchTest, WithoutTheFileNothingIsLookedAt) {
  EXPECT_FALSE(IsLauncherPatchPending());
  EXPECT_FALSE(ApplyLauncherPatch());
  EXPECT_NE(Log().find("Couldn't find patpat.def\n"), std::string::npos);
  EXPECT_TRUE(plat::RecordedProcessActions().empty());
}

TEST_F(LauncherPatchTest, ALauncherNotRunningIsNotWaitedForAndTheDirectivesApply) {
  Write("patpat.def",
        "moveandreplacefile art.mul art.new\r\n"
        "changepatchnumber Win32_VTM3D_FanEvent 43\n"
        "MOVEANDREPLACEFILE HUES.MUL hues.new\n");
  ASSERT_TRUE(IsLauncherPatchPending());
  // Time here is virtual, so an unchanged tick count proves that no wait took place at all.
  const uint32_t before = plat::Ticks();
  EXPECT_TRUE(ApplyLauncherPatch());
  EXPECT_EQ(plat::Ticks(), before) << "no launcher, no wait";
  EXPECT_EQ(Read("art.mul"), "new art");
  EXPECT_EQ(Read("hues.mul"), "new hues");
  EXPECT_FALSE(Exists("art.new"));
  EXPECT_FALSE(Exists("hues.new"));
  EXPECT_FALSE(Exists("patpat.def"));
  // Only the matching record changed; the launcher's own records stay.
  EXPECT_EQ(Read("verinfo"),
            "Launcher 2.1\n"
            "Win32_VTM3D_FanEvent 43\n"
            "0 keep this 1 2 3 4 5\n"
            "Win32_KO_Gold 7\n");
  // The three are art.mul, hues.mul and verinfo; both .new files and patpat.def are gone.
  EXPECT_EQ(Files().size(), 3u) << "nothing left beside the files: no kept copies";
  // The launcher is started again from its own folder, its path its only
  // argument.
  const std::vector<plat::ProcessAction> actions = plat::RecordedProcessActions();
  // back() needs at least one recorded action.
  ASSERT_FALSE(actions.empty());
  EXPECT_EQ(actions.back().kind, plat::ProcessAction::Kind::Replace);
  EXPECT_EQ(actions.back().program, launcherPath);
  EXPECT_TRUE(actions.back().args.empty());
  // Both sides are resolved, since one folder can be spelled in more than one way.
  EXPECT_EQ(plat::ResolvePath(actions.back().folder), plat::ResolvePath(dir.file("launcher")));
  EXPECT_EQ(Count(plat::ProcessAction::Kind::Terminate), 0u);
}

TEST_F(LauncherPatchTest, TheLauncherIsWaitedForThenTerminatedThenGivenUp) {
  // The launcher is tested once every 1000 ms. In the first case it ends at 7500: the tests at
  // 6000 and 7000 still find it, the one at 8000 does not, which makes 3000 ms. One that ignores
  // its termination costs 15000 + 9900 = 24900 ms before the client gives up.
  struct Case {
    const char* name;
    plat::HeadlessProcess launcher;
    bool holdObject;
    bool applied;
    uint32_t waitedMs;
    size_t terminations;
  } cases[] = {
      // Ends by itself after three ticks: found gone at the third test.
      {"ends by itself", {40, "/x/KoStarter.exe", true, 5000 + 2500}, false, true, 3000, 0},
      // Never ends by itself: terminated at the 15th tick, gone at once.
      {"terminated", {41, "C:\\x\\kostarter.EXE", true, std::nullopt}, false, true, 15000, 1},
      // Its object outlives it: five more seconds.
      {"object held", {42, "/x/KoStarter.exe", true, std::nullopt}, true, true, 15000 + 5000, 1},
      // Ignores the termination: 99 tests 100 ms apart, then the hand-off
      // gives up and the client starts normally.
      {"stays", {43, "/x/KoStarter.exe", false, std::nullopt}, false, false, 15000 + 99 * 100, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the clock back to 5000 and the files back to their old texts; without it the end times
    // and the art.mul check would hold for the first case alone.
    SetUp();
    Write("patpat.def", "moveandreplacefile art.mul art.new\n");
    // A process with another name comes first in the list, so the search has to pass over it.
    plat::AddHeadlessProcess({7, "/usr/bin/other", true, std::nullopt, true});
    plat::AddHeadlessProcess(c.launcher);
    plat::NamedObject* object = nullptr;
    if (c.holdObject) {
      bool existed = false;
      // Kept open by the test, the object looks like one the launcher has not let go of. The wait
      // for it is bounded: after its five seconds the patch is applied all the same.
      object = plat::CreateNamedObject(kLauncherObject, &existed);
    }
    const uint32_t before = plat::Ticks();
    EXPECT_EQ(ApplyLauncherPatch(), c.applied);
    EXPECT_EQ(plat::Ticks() - before, c.waitedMs);
    EXPECT_EQ(Count(plat::ProcessAction::Kind::Terminate), c.terminations);
    EXPECT_FALSE(Exists("patpat.def")) << "deleted whatever happened";
    EXPECT_EQ(Read("art.mul"), c.applied ? "new art" : "old art");
    EXPECT_EQ(Log().find("Launcher failed to shutdown.\n") != std::string::npos, !c.applied);
    EXPECT_TRUE(plat::RecordedBoxes().empty()) << "the failure is no fatal report";
    // Closed before the next case, which would otherwise find the object still held.
    if (object) plat::CloseNamedObject(object);
    TearDown();
  }
}

TEST_F(LauncherPatchTest, ALauncherThatCannotBeFoundOrControlledLeavesEverything) {
  Write("patpat.def", "moveandreplacefile art.mul art.new\n");
  // The last value makes the process visible in the list but impossible to open, so the hand-off
  // can neither wait for it nor end it and leaves the files as they are.
  plat::AddHeadlessProcess({50, "/x/KoStarter.exe", true, std::nullopt, false});
  EXPECT_FALSE(ApplyLauncherPatch());
  EXPECT_NE(Log().find("OpenProcess() failed.\n"), std::string::npos);
  EXPECT_EQ(Read("art.mul"), "old art");
  EXPECT_FALSE(Exists("patpat.def"));

  // The attempt before has deleted the directives, so they are written anew. This time the
  // registry holds no launcher path.
  Write("patpat.def", "moveandreplacefile art.mul art.new\n");
  plat::RegistryDelete(kProductKey, kLauncherPathValue);
  EXPECT_FALSE(ApplyLauncherPatch());
  EXPECT_NE(Log().find("getKOPath(\"StartExePath\") failed.\n"), std::string::npos);
  // One character more than a launcher path may have; it is refused like a missing one.
  plat::RegistrySetString(kProductKey, kLauncherPathValue, std::string(kLauncherPathMax + 1, 'x'));
  Write("patpat.def", "moveandreplacefile art.mul art.new\n");
  EXPECT_FALSE(ApplyLauncherPatch());
  EXPECT_EQ(Read("art.mul"), "old art");
}

// Both limits are tried from the refused side, 0 bytes and one byte too many, and the largest size
// allowed is accepted. The file is deleted in all three cases, so a refused one is not met again
// at the next start.
TEST_F(LauncherPatchTest, SizeLimitsRefuseAndDeleteTheFile) {
  struct Case {
    size_t size;
    bool applied;
  } cases[] = {{0, false}, {kPatchDirectiveMaxSize + 1, false}, {kPatchDirectiveMaxSize, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    SetUp();
    std::string text = "moveandreplacefile art.mul art.new\n";
    // Cuts the text to nothing or pads it with spaces up to the size wanted. The padding forms a
    // blank line of its own, which the parser skips, so the one directive stays valid.
    text.resize(c.size, ' ');
    Write("patpat.def", text);
    EXPECT_EQ(ApplyLauncherPatch(), c.applied);
    EXPECT_FALSE(Exists("patpat.def"));
    EXPECT_EQ(Read("art.mul"), c.applied ? "new art" : "old art");
    // The message must be absent exactly when the patch was applied.
    EXPECT_EQ(Log().find("patpat.def was outside the allowable size limits.\n") == std::string::npos, c.applied);
    TearDown();
  }
}

// One name outside the installation, whether as target or as replacement, refuses the whole file.
// The names are therefore checked before the first move: the valid hues directive ahead of the bad
// line must leave no trace either.
TEST_F(LauncherPatchTest, AHostileFileChangesNoFile) {
  const char* hostile[] = {
      "moveandreplacefile ../outside.txt art.new\n",
      "moveandreplacefile art.mul ../outside.txt\n",
      "moveandreplacefile /etc/hostname art.new\n",
      "moveandreplacefile art.mul C:\\windows\\x.dll\n",
      "moveandreplacefile sub\\..\\..\\outside.txt art.new\n",
  };
  // Lies one folder above the installation, just where "../outside.txt" leads, so a move through
  // that name would show in its text.
  test::WriteText(dir.path() + "/../outside.txt", "outside");
  for (const char* line : hostile) {
    SCOPED_TRACE(line);
    SetUp();
    // A good directive first and a patch number after: neither happens.
    Write("patpat.def", std::string("moveandreplacefile hues.mul hues.new\n") + line +
                            "changepatchnumber Win32_KO_Gold 8\n");
    std::map<std::string, std::string> before = Files();
    // The directives file is deleted by the run, so it is taken out of the picture to compare
    // with.
    before.erase("patpat.def");
    EXPECT_FALSE(ApplyLauncherPatch());
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(test::ReadText(dir.path() + "/../outside.txt"), "outside");
    EXPECT_NE(Log().find("outside the installation"), std::string::npos);
    EXPECT_EQ(Count(plat::ProcessAction::Kind::Replace), 0u) << "the client starts instead";
    TearDown();
  }
  // It stands outside the fixture's folder, so the test removes it itself.
  plat::RemoveFile(dir.path() + "/../outside.txt");
}

// A name cut short by a NUL once named the file before the NUL, so the free
// name for its backup was never found.
TEST_F(LauncherPatchTest, ANameHoldingANulIsNotAFile) {
  const char text[] = "moveandreplacefile art.mul\0\0 art.new\nmoveandreplacefile hues.mul hues.new\n";
  // The length is given because a string built from the pointer alone would end at the first NUL.
  // The array's own closing NUL is left off.
  Write("patpat.def", std::string(text, sizeof text - 1));
  // The word with the NULs in it matches no file, so its directive is skipped with a report and
  // the next one is still carried out.
  EXPECT_TRUE(ApplyLauncherPatch());
  EXPECT_EQ(Read("art.mul"), "old art");
  EXPECT_EQ(Read("hues.mul"), "new hues");
  EXPECT_NE(Log().find(" is not a file; it is not replaced."), std::string::npos);
}

// The first directive has already put art.new in place of art.mul when missing.new turns out not
// to exist. The old art.mul and art.new must both return under their own names, and the patch
// number, which comes last, must stay at 7.
TEST_F(LauncherPatchTest, AMoveThatFailsHalfWayPutsEveryFileBack) {
  // The second move's replacement is missing: the first move is undone.
  Write("patpat.def",
        "moveandreplacefile art.mul art.new\n"
        "moveandreplacefile hues.mul missing.new\n"
        "changepatchnumber Win32_KO_Gold 8\n");
  std::map<std::string, std::string> before = Files();
  // Comparing whole maps also catches a backup copy left behind by the undoing.
  before.erase("patpat.def");
  EXPECT_FALSE(ApplyLauncherPatch());
  EXPECT_EQ(Files(), before);
  EXPECT_NE(Log().find("missing.new could not be moved to hues.mul; no file was changed."), std::string::npos);
}

// A target that is missing or is a folder skips that one directive, unlike a missing replacement,
// which undoes them all. art.new is named twice and must still be there, as neither directive may
// use it up.
TEST_F(LauncherPatchTest, AMissingTargetOrAFolderMovesNothingAndTheRestApplies) {
  plat::MakeFolder(dir.file("folder"));
  Write("patpat.def",
        "moveandreplacefile nothere.mul art.new\n"
        "moveandreplacefile folder art.new\n"
        "moveandreplacefile hues.mul hues.new\n");
  EXPECT_TRUE(ApplyLauncherPatch());
  EXPECT_EQ(Read("art.new"), "new art");
  EXPECT_FALSE(Exists("nothere.mul"));
  plat::FileInfo info;
  EXPECT_TRUE(plat::StatPath(dir.file("folder"), &info) && info.isFolder);
  EXPECT_EQ(Read("hues.mul"), "new hues");
}

TEST_F(LauncherPatchTest, PatchNumbersOfAbsentTagsOrAnUnreadableFileChangeNothing) {
  plat::FileInfo info;
  ASSERT_TRUE(plat::StatPath(dir.file("verinfo"), &info));
  // A tag that is not in the file is not added to it.
  SetVerinfoPatchNumber("Win32_QRN3D", 5);
  SetVerinfoPatchNumber("win32_ko_gold", 5);   // tags compare with case
  EXPECT_EQ(Read("verinfo"), kVerinfoText);

  // The first record is sound and matches, yet nothing may be written: the file does not parse as
  // a whole, and rewriting it from the records read so far would lose the rest.
  Write("verinfo", "Win32_KO_Gold 7\nWin32_KOVL");   // a tag without its number
  SetVerinfoPatchNumber("Win32_KO_Gold", 8);
  EXPECT_EQ(Read("verinfo"), "Win32_KO_Gold 7\nWin32_KOVL");
  EXPECT_NE(Log().find("Could not read version info file.\n"), std::string::npos);

  plat::RemoveFile(dir.file("verinfo"));
  // With no file to read, none is created.
  SetVerinfoPatchNumber("Win32_KO_Gold", 8);
  EXPECT_FALSE(Exists("verinfo"));
}

// Records are split at any white space, not by line, and written back one to a line with single
// spaces. A leading 0 calls for two words and five numbers, so the text with four numbers is
// refused; a tag without a number is refused too. Numbers are kept as written, "2.1" included.
TEST(VerinfoRecords, ReadWithTheirLimitsAndWrittenBackWhole) {
  std::string many;
  // Exactly as many records as allowed; the last case adds one more and is refused.
  for (size_t i = 0; i < kVerinfoMaxRecords; ++i) many += "t" + std::to_string(i) + " 1\n";
  struct Case {
    std::string text;
    bool ok;
    size_t records;
    std::string written;
  } cases[] = {
      {"", true, 0, ""},
      {"a 1 b\t2\n\n c -3", true, 3, "a 1\nb 2\nc -3\n"},
      {"0 w1 w2 1 2 3 4 5 Win32_KOVL 9", true, 2, "0 w1 w2 1 2 3 4 5\nWin32_KOVL 9\n"},
      {"0 w1 w2 1 2 3 4", false, 0, ""},
      {"Launcher 2.1", true, 1, "Launcher 2.1\n"},
      {"lonely", false, 0, ""},
      {std::string(kVerinfoMaxTag, 'x') + " 1", true, 1, std::string(kVerinfoMaxTag, 'x') + " 1\n"},
      {std::string(kVerinfoMaxTag + 1, 'x') + " 1", false, 0, ""},
      {many, true, kVerinfoMaxRecords, many},
      {many + "one 1\n", false, 0, ""},
  };
  for (const Case& c : cases) {
    // Some texts are very long, so the trace shows just their beginning.
    SCOPED_TRACE(c.text.substr(0, 40));
    std::vector<VerinfoRecord> records;
    EXPECT_EQ(ParseVerinfo(c.text, &records), c.ok);
    // After a refusal nothing is expected of the records, so they are not looked at.
    if (!c.ok) continue;
    EXPECT_EQ(records.size(), c.records);
    EXPECT_EQ(FormatVerinfo(records), c.written);
  }
}

}  // namespace
