// The kit's writers of the launcher's files, read back by the client's
// readers: the directive file with every directive kind, and the demo
// installation's "verinfo" with its edition.
#include "app/LauncherPatch.h"
#include "app/Metrics.h"
#include "app/Verinfo.h"
#include "support/TestSupport.h"
#include "tools/datakit/DemoInstallation.h"
#include "tools/datakit/PatchDirectiveWriter.h"

namespace {

TEST(PatchDirectiveWriter, TheClientReadsBackWhatTheKitWrites) {
  PatchDirectiveFile file;
  // One name carries a folder with a backslash and one number is negative, so both must survive
  // writing and parsing unchanged.
  file.moves = {{"art.mul", "art.new"}, {"sub\\hues.mul", "hues.new"}};
  file.patchNumbers = {{"Win32_KO_Gold", 8}, {"Win32_KOVL", -1}};
  test::TempFolder dir;
  ASSERT_TRUE(WritePatchDirectiveFile(dir.path(), file));
  const std::vector<PatchDirective> read = ParsePatchDirectives(test::ReadText(dir.file("patpat.def")));
  // Two moves and two patch numbers. The assertion stops the test before the loops index a shorter
  // list.
  ASSERT_EQ(read.size(), 4u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(read[i].kind, PatchDirective::Kind::MoveAndReplace);
    EXPECT_EQ(read[i].first, file.moves[i].replaced);
    EXPECT_EQ(read[i].second, file.moves[i].replacement);
  }
  for (size_t i = 0; i < 2; ++i) {
    // The patch numbers follow all the moves, so number `i` is directive `2 + i`: the -1 is
    // expected at index 3.
    EXPECT_EQ(read[2 + i].kind, PatchDirective::Kind::ChangePatchNumber);
    EXPECT_EQ(read[2 + i].first, file.patchNumbers[i].tag);
    EXPECT_EQ(read[2 + i].number, file.patchNumbers[i].number);
  }
}

TEST(PatchDirectiveWriter, TheDemoVersionFileReadsWhole) {
  std::vector<VerinfoRecord> records;
  ASSERT_TRUE(ParseVerinfo(datakit::kDemoVerinfo, &records));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1].tag, "Win32_VTM3D_FanEvent");
  // Formatting the parsed records must give back the identical text, so anything the parser
  // dropped or altered shows up here.
  EXPECT_EQ(FormatVerinfo(records), datakit::kDemoVerinfo);
  EXPECT_EQ(EditionCodeOf(datakit::kDemoVerinfo), 6);
}

}  // namespace
