/*
 * Runs FileManager against real folders in a temporary directory. The fixture creates an "hd" and
 * a "cd/client" folder, each test registers the ones that are to count as installed, and the first
 * startup after that turns them into search paths. Results are read back through the handles, the
 * open-file records, the log and the exit exception. The manager's state is static and outlives a
 * test, so TearDown stops it and clears the registration.
 */
#include "DataTestSupport.h"
#include "data/FileBytes.h"

using datatest::ForgetFolders;
using datatest::LogContains;
using datatest::RegisterFolders;

namespace {

class FileManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::MakeFolders(hd());
    plat::MakeFolders(cd() + "/client");
  }
  // Also runs after tests whose startup threw, so shutdown must cope with a start that was cut
  // short.
  void TearDown() override {
    FileManager::shutdown();
    ForgetFolders();
  }
  std::string hd() const { return folder.file("hd"); }
  std::string cd() const { return folder.file("cd"); }

  test::TempFolder folder;
};

// Reads from the stream's current position and neither rewinds nor closes it. With an element size
// of 1 the count is in bytes, so a short last chunk is kept.
std::string ReadAll(KOFile* f) {
  std::string s;
  char buf[64];
  size_t n;
  while ((n = FileManager::read(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  return s;
}

TEST_F(FileManagerTest, SearchOrderWithAndWithoutCd) {
  RegisterFolders(hd(), "");
  FileManager::startup();
  ASSERT_EQ(FileManager::getSearchPathCount(), 3);
  EXPECT_EQ(std::string(FileManager::getSearchPath(0)), hd() + "/");
  EXPECT_EQ(std::string(FileManager::getSearchPath(1)), hd() + "/tutorial\\");
  // An empty CD path is not listed itself, but its tutorial folder still is: "" + "tutorial\"
  // leaves a relative path. That makes three paths here and four with a CD.
  EXPECT_EQ(std::string(FileManager::getSearchPath(2)), "tutorial\\");
  EXPECT_EQ(FileManager::getSearchPath(3), nullptr);
  EXPECT_STREQ(FileManager::getCDPath(), "");
  EXPECT_TRUE(LogContains("FileManager::setCDPath: CDPath not set\n"));
  // Without this stop the second start would not begin from an empty path table.
  FileManager::shutdown();

  RegisterFolders(hd(), cd());
  FileManager::startup();
  ASSERT_EQ(FileManager::getSearchPathCount(), 4);
  EXPECT_EQ(std::string(FileManager::getSearchPath(1)), cd() + "/client\\");
  EXPECT_EQ(std::string(FileManager::getSearchPath(3)), cd() + "/client\\tutorial\\");
  FileManager::addSearchPath("extra/");
  EXPECT_EQ(std::string(FileManager::getSearchPath(4)), "extra/");
}

// The CD folder's value is read with its terminator into a buffer of 1024
// bytes; whatever was read gets "client\" appended, an empty value too.
TEST_F(FileManagerTest, CdFolderValueTakesClientAndItsLengthLimit) {
  RegisterFolders(hd(), "");
  // A value that is present but empty is not the same as no CD: it becomes "client\", which is
  // listed, so the count is four.
  plat::RegistrySetString(kProductKey, "InstCDPath", "");
  FileManager::startup();
  EXPECT_STREQ(FileManager::getCDPath(), "client\\");
  ASSERT_EQ(FileManager::getSearchPathCount(), 4);
  EXPECT_STREQ(FileManager::getSearchPath(1), "client\\");
  EXPECT_STREQ(FileManager::getSearchPath(3), "client\\tutorial\\");
  FileManager::shutdown();

  const char* tooLong = "FileManager::setCDPath: temp >= MAX_CD_PATH_LENGTH.\n";
  // 1022 characters and the terminator fit; the search path made of them is
  // then too long for its own table.
  for (size_t length : {size_t(1022), size_t(1023)}) {
    SCOPED_TRACE(length);
    plat::RegistrySetString(kProductKey, "InstCDPath", std::string(length, 'c'));
    EXPECT_THROW(FileManager::startup(), test::ExitCalled);
    // With the terminator, 1022 characters make 1023 and pass, while 1023 make 1024 and reach the
    // limit. Both lengths end the program, so only the message tells which check did it. The
    // shorter goes first because the log keeps earlier messages.
    EXPECT_EQ(LogContains(tooLong), length == 1023);
  }
}

TEST_F(FileManagerTest, MissingInstallationIsFatal) {
  ForgetFolders();
  // The program's exit arrives here as an exception carrying the exit code, which lets a fatal end
  // be checked in-process.
  try {
    FileManager::startup();
    FAIL() << "start-up went on without an installation";
  } catch (const test::ExitCalled& e) {
    EXPECT_EQ(e.code, 1);
  }
  EXPECT_TRUE(LogContains(
      "Kestra Online does not appear to be installed correctly on your system. Please reinstall its data folder, or "
      "write one with the data kit (datakit --out <folder> --register) and start the game again.\n"));
}

TEST_F(FileManagerTest, OpensAlongTheSearchPathsAndIgnoringCase) {
  RegisterFolders(hd(), cd());
  test::WriteText(cd() + "/client/only-on-cd.txt", "cd");
  test::WriteText(hd() + "/Mixed.TXT", "mixed");
  FileManager::startup();

  KOFile* f = FileManager::open("only-on-cd.txt", "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(ReadAll(f), "cd");
  FileManager::close(f);

  // No path has this exact spelling, so the first pass fails and a second one, ignoring case,
  // finds "Mixed.TXT".
  f = FileManager::open("mixed.txt", "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(ReadAll(f), "mixed");
  FileManager::close(f);
  EXPECT_TRUE(LogContains("looking for 'mixed.txt' on searchPaths, but ignoring case.\n"));

  // Records outlive close, so the two files above still count; a failed open must add none.
  size_t records = FileManager::openFiles().size();
  EXPECT_EQ(FileManager::open("nowhere.txt", "rb"), nullptr);
  EXPECT_EQ(FileManager::openFiles().size(), records);
  EXPECT_TRUE(LogContains("FileManager::open: failed to open 'nowhere.txt' with given mode 'rb' on any of paths in "
                          "searchPaths, even by ignoring case.\n"));
}

TEST_F(FileManagerTest, ReopenUsesTheRecordedPathAndKeepsOldStreamsWorking) {
  RegisterFolders(hd(), cd());
  test::WriteText(cd() + "/client/data.txt", "from the cd");
  FileManager::startup();

  KOFile* first = FileManager::open("data.txt", "rb");
  ASSERT_NE(first, nullptr);
  char c = 0;
  // Moves the first stream on by one byte, so the later read can show that the reopen left its
  // position alone.
  ASSERT_EQ(FileManager::read(&c, 1, 1, first), 1u);
  // A file of that name appears earlier on the search paths: the reopen
  // still takes the path recorded the first time.
  test::WriteText(hd() + "/data.txt", "from the hd");
  // The record is matched ignoring case. A fresh search would reach the HD folder first and return
  // "from the hd".
  KOFile* second = FileManager::open("DATA.TXT", "rb");
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(ReadAll(second), "from the cd");
  EXPECT_TRUE(LogContains("currently open. closing.\n"));

  // The first holder's stream was not closed under it.
  EXPECT_EQ(ReadAll(first), "rom the cd");
  FileManager::close(first);
  FileManager::close(second);

  // Both opens share one record: the open count is back at 0, while the times opened stay at 2.
  ASSERT_EQ(FileManager::openFiles().size(), 1u);
  const OpenFileInfo& rec = FileManager::openFiles()[0];
  EXPECT_EQ(rec.timesOpened, 2);
  EXPECT_EQ(rec.open, 0);
  EXPECT_EQ(rec.size, 11);
  // The recorded name is the search path joined to the name as first given, mixed separators
  // included.
  EXPECT_EQ(rec.actualName, cd() + "/client\\data.txt");

  // Closing twice or closing a stranger is reported, not followed.
  FileManager::close(first);
  EXPECT_TRUE(LogContains("FileManager::close: trying to close unopened or unknown file!\n"));
  // Unlike close, which only logs an unknown handle, seek ends the program.
  KOFile stranger;
  try {
    FileManager::seek(&stranger, 0, SEEK_SET);
    FAIL() << "seek on an unknown handle went on";
  } catch (const test::ExitCalled& e) {
    EXPECT_EQ(e.code, 1);
  }
}

TEST_F(FileManagerTest, LoadWholeFiles) {
  RegisterFolders(hd(), "");
  test::WriteText(hd() + "/empty.txt", "");
  test::WriteText(hd() + "/ten.txt", "0123456789");
  FileManager::startup();

  std::vector<uint8_t> out;
  EXPECT_EQ(FileManager::load("ten.txt", &out), 10);
  EXPECT_EQ(std::string(out.begin(), out.end()), "0123456789");

  // An empty file is reported as a failure, so a result of 0 does not tell it from a missing one.
  EXPECT_EQ(FileManager::load("empty.txt", &out), 0);
  EXPECT_STREQ(KOReport::lastText(), "FileManager::load: failed to load 'empty.txt'.\n");
  EXPECT_EQ(FileManager::load("missing.txt", &out), 0);

  uint8_t exact[10] = {};
  // A buffer of exactly the file's size is enough; no room for a terminator is needed.
  EXPECT_EQ(FileManager::load("ten.txt", exact, sizeof exact), 10);
  EXPECT_EQ(exact[9], '9');
  // A caller's buffer that is too small is refused, not overrun.
  uint8_t small[4] = {0xAA, 0xAA, 0xAA, 0xAA};
  EXPECT_EQ(FileManager::load("ten.txt", small, sizeof small), 0);
  EXPECT_EQ(small[0], 0xAA);
}

TEST_F(FileManagerTest, ExistsReturnsTheSharedName) {
  RegisterFolders(hd(), "");
  test::WriteText(hd() + "/Here.dat", "x");
  FileManager::startup();
  // The folder needs its own trailing separator. This local hides the fixture's member of the same
  // name.
  std::string folder = hd() + "/";
  const char* name = FileManager::exists(folder.c_str(), "here.dat");
  ASSERT_NE(name, nullptr);
  // The result has the spelling on disk, not the one asked for. It points into a shared buffer, so
  // copy it before the next call.
  EXPECT_EQ(std::string(name), hd() + "/Here.dat");
  EXPECT_EQ(FileManager::exists(folder.c_str(), "gone.dat"), nullptr);
  name = FileManager::exists(folder.c_str(), "here.dat");
  EXPECT_EQ(FileManager::open("other.dat", "rb"), nullptr);
  // The buffer now holds the last name open tried.
  EXPECT_EQ(std::string(name), "tutorial\\other.dat");
}

TEST_F(FileManagerTest, LimitsAreFatal) {
  RegisterFolders(hd(), "");
  FileManager::startup();
  int added = 0;
  try {
    // The throw skips the increment, so only calls that returned are counted.
    for (int i = 0; i < 20; ++i, ++added) FileManager::addSearchPath("p/");
    FAIL();
  } catch (const test::ExitCalled& e) {
    EXPECT_EQ(e.code, 1);
  }
  // Three from start-up; the tenth path ends the program.
  EXPECT_EQ(added, 6);
  EXPECT_TRUE(LogContains("FileManager::addSearchPath: numSearchPaths >= MAX_SEARCH_PATHS."));
  // Where the end is caught, a further path is refused, not written past
  // the table.
  EXPECT_THROW(FileManager::addSearchPath("q/"), test::ExitCalled);
  // The tenth path was counted before the exit, and "q/" added nothing.
  EXPECT_EQ(FileManager::getSearchPathCount(), 10);

  FileManager::shutdown();
  FileManager::startup();
  int files = 0;
  try {
    // Identical names still take a record each; the 1000th call ends the program.
    for (int i = 0; i < 2000; ++i, ++files) FileManager::addFile("given", "actual", "rb", nullptr);
    FAIL();
  } catch (const test::ExitCalled&) {
  }
  EXPECT_EQ(files, 999);
  EXPECT_TRUE(LogContains("FileManager::addOpenFile: numOpenFiles >= MAX_OPEN_FILES."));
}

TEST_F(FileManagerTest, StartsItselfWhenCalledEarly) {
  RegisterFolders(hd(), "");
  // Folders must be registered before this call, because it starts the manager itself.
  EXPECT_EQ(std::string(FileManager::getHDPath()), hd() + "/");
  EXPECT_TRUE(FileManager::isStarted());
  EXPECT_TRUE(LogContains("FileManager::getHDPath: had to startup FileManager. KO startup code needs to be "
                          "re-designed!\n"));
}

}  // namespace

namespace {

// A whole file's bytes, mapped, come out as stored and end at the limit;
// an empty file (which cannot be mapped) and a moved value hold what they
// should.
TEST_F(FileManagerTest, FileBytesHoldTheWholeFileUpToTheLimit) {
  RegisterFolders(hd(), "");
  FileManager::startup();
  std::string text(9000, '\0');
  // The cast keeps the low byte, so 37 * 7 = 259 is stored as 3. Zero bytes occur too, so lengths
  // must be passed along.
  for (size_t i = 0; i < text.size(); ++i) text[i] = char(i * 7);
  plat::WriteWholeFile(hd() + "/whole.bin", text.data(), text.size());
  plat::WriteWholeFile(hd() + "/empty.bin", "", 0);
  struct Case {
    const char* name;
    size_t limit;
    size_t wanted;
  };
  for (const Case& c : {Case{"whole.bin", SIZE_MAX, 9000}, Case{"whole.bin", 4100, 4100}, Case{"empty.bin", SIZE_MAX, 0}}) {
    KOFile* f = FileManager::open(c.name, "rb");
    ASSERT_NE(f, nullptr) << c.name;
    FileBytes bytes = FileBytes::Of(f, c.limit);
    // Closed before the bytes are looked at: they must stay valid without the handle.
    FileManager::close(f);
    FileBytes moved = std::move(bytes);
    // The move must empty its source, since both objects are destroyed at the end of the pass.
    EXPECT_EQ(bytes.size(), 0u);
    ASSERT_EQ(moved.size(), c.wanted) << c.name;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(moved.data()), moved.size()), text.substr(0, c.wanted))
        << c.name;
  }
}

}  // namespace
