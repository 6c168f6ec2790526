/*
 * Checks read-only and writable file mappings on small files in a temporary folder. A CMMF is
 * opened, read through its view and by range, closed and opened again, while a CMMF_Wr is filled
 * through its view and the file read back once the object is gone. Failures are judged by the
 * message boxes the platform layer records, so that record is cleared before each test.
 */
#include "data/MMF.h"

#include "DataTestSupport.h"

namespace {

class MMFTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::ClearRecordedBoxes(); }
  test::TempFolder folder;
};

TEST_F(MMFTest, MapsAWholeFileReadOnly) {
  test::WriteText(folder.file("a.bin"), "abcdef");
  CMMF m(folder.file("a.bin").c_str());
  const uint8_t* view = m.Open(true);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(m.size(), 6u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(view), 6), "abcdef");
  char out[3] = {};
  // The range ends at 3 + 3 = 6, exactly the file's size, and is copied whole; 4 + 3 = 7 below
  // passes the end by one byte.
  EXPECT_EQ(m.read(3, 3, out), 3);
  EXPECT_EQ(std::string(out, 3), "def");
  // A range outside the file copies nothing.
  EXPECT_EQ(m.read(4, 3, out), 0);
  EXPECT_EQ(m.read(-1, 1, out), 0);
  m.close();
  EXPECT_EQ(m.view(), nullptr);
  EXPECT_NE(m.Open(false), nullptr);   // the name is kept
  EXPECT_TRUE(plat::RecordedBoxes().empty());
}

TEST_F(MMFTest, FailuresShowTheirBoxOnlyWhenAsked) {
  struct Case {
    const char* file;
    bool create;
    const char* textStart;
  };
  const Case cases[] = {
      {"missing.bin", false, "Failed to open mmf "},
      {"empty.bin", true, "Failed to create mapping for mmf "},
  };
  for (const Case& c : cases) {
    std::string path = folder.file(c.file);
    // An empty file can be opened but not mapped, so this case reaches the second message.
    if (c.create) test::WriteText(path, "");
    CMMF quiet(path.c_str());
    // The loud open of the previous case left a box behind.
    plat::ClearRecordedBoxes();
    EXPECT_EQ(quiet.Open(false), nullptr) << c.file;
    EXPECT_TRUE(plat::RecordedBoxes().empty()) << c.file;
    EXPECT_EQ(quiet.size(), 0u);

    CMMF loud(path.c_str());
    EXPECT_EQ(loud.Open(true), nullptr);
    ASSERT_EQ(plat::RecordedBoxes().size(), 1u) << c.file;
    const plat::RecordedBox& box = plat::RecordedBoxes()[0];
    EXPECT_EQ(box.caption, "MMF Error");
    // rfind from position 0 tests only the start of the text, leaving the error number free.
    EXPECT_EQ(box.text.rfind(std::string(c.textStart) + path + ": Error ", 0), 0u) << box.text;
    EXPECT_EQ(box.text.back(), '.');
  }
}

TEST_F(MMFTest, CloseBeforeOpenDoesNothing) {
  test::WriteText(folder.file("b.bin"), "b");
  CMMF m(folder.file("b.bin").c_str());
  m.close();
  EXPECT_NE(m.Open(true), nullptr);
}

TEST_F(MMFTest, WritableMapIsFlushedOnDestroy) {
  std::string path = folder.file("w.bin");
  {
    // The inner block destroys the map before the file is read back.
    CMMF_Wr w(path.c_str(), 100);
    uint8_t* view = w.Open();
    ASSERT_NE(view, nullptr);
    view[0] = 'K';
    view[99] = 'O';
  }
  std::string back = test::ReadText(path);
  ASSERT_EQ(back.size(), 100u);
  EXPECT_EQ(back[0], 'K');
  EXPECT_EQ(back[99], 'O');
}

TEST_F(MMFTest, WritableMapFailures) {
  std::string path = folder.file("no/such/folder/w.bin");
  CMMF_Wr w(path.c_str(), 100);
  EXPECT_EQ(w.Open(), nullptr);
  ASSERT_EQ(plat::RecordedBoxes().size(), 1u);
  EXPECT_EQ(plat::RecordedBoxes()[0].text.rfind("Failed to open mmf_wr " + path + ": Error ", 0), 0u);

  // A size of zero gets past opening and fails at the mapping step.
  CMMF_Wr zero(folder.file("zero.bin").c_str(), 0);
  EXPECT_EQ(zero.Open(), nullptr);
  EXPECT_EQ(std::string(KOReport::lastText()).rfind("CMMF_Wr::Open: Failed to create mapping for mmf_wr ", 0), 0u);
}

}  // namespace
