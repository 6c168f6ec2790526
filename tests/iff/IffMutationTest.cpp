// Random mutations of a valid file, walked the way a loader walks: whatever
// the bytes, the walk ends without reading outside the buffer (the
// sanitizer build watches that) and every misstep comes out as a report.
#include <random>
#include <string>
#include <vector>

#include "app/KOReport.h"
#include "platform/platform.h"
#include "src/IffReader.h"
#include "support/TestSupport.h"
#include "tools/datakit/IffWriter.h"

namespace {

std::vector<uint8_t> ValidFile() {
  IffWriter w;
  w.beginForm(IffTagOf("DATA"));
  w.beginForm(IffTagOf("LANG"));
  w.beginChunk(IffTagOf("INFO"));
  w.writeString("enu");
  w.writeInt32(1, false);
  w.writeInt32(0, false);
  w.writeString("intro");
  w.writeInt32(0, false);
  w.writeInt32(3, false);
  w.endChunk();
  w.beginChunk(IffTagOf("TEXT"));
  for (const char* s : {"one", "two", "three"}) w.writeString(s);
  w.endChunk();
  w.chunk(IffTagOf("ODD1"), "ab", 3);   // with its zero byte
  w.chunk(IffTagOf("NONE"), nullptr, 0);
  // Deeper than the first stack, so mutations meet the stack's growth too.
  for (int d = 0; d < 70; ++d) w.beginForm(IffTagOf("NEST"));
  w.chunk(IffTagOf("LEAF"), "wxyz", 5);
  for (int d = 0; d < 70; ++d) w.endForm();
  w.endForm();
  w.endForm();
  EXPECT_TRUE(w.complete()) << w.error();
  return w.data();
}

// A generic walk of the blocks inside the innermost FORM.
void Walk(Iff& iff) {
  while (!iff.atEndOfForm()) {
    IffTag tag = iff.getCurrentTag();
    if (iff.isForm(0)) {
      iff.enterForm(0);
      Walk(iff);
      iff.exitForm(tag);
    } else if (iff.isChunk(tag)) {
      iff.enterChunk(tag);
      while (iff.charsLeft() >= 4) iff.readInt32(0);
      while (iff.charsLeft()) {
        char s[64];
        iff.readString(s, sizeof s);
      }
      iff.exitChunk(tag, 1);
    } else {
      iff.error("Walk", "Very Strange Error. Maybe Premature EOF?", 0);
      return;
    }
  }
}

// Walks the file; true when a report was made.
bool WalkReports(const std::vector<uint8_t>& file) {
  KOReport::print("-");
  std::string before = KOReport::lastText();
  Iff iff(file.data(), file.size());
  iff.setFileName("mutant.iff");
  try {
    if (iff.enterForm(0)) {
      Walk(iff);
      iff.exitForm(0);
    }
  } catch (const test::ExitCalled& e) {
    EXPECT_EQ(e.code, 1);
    // The error line, or the report of a reader with no bytes at all.
    std::string text = KOReport::lastText();
    EXPECT_TRUE(text.rfind("File:mutant.iff, Path:", 0) == 0 || text.rfind("FILE:Iff,", 0) == 0)
        << text;
    return true;
  }
  return KOReport::lastText() != before;
}

}  // namespace

TEST(IffMutation, ValidFileWalksWithoutReports) {
  EXPECT_FALSE(WalkReports(ValidFile())) << KOReport::lastText();
}

TEST(IffMutation, RandomMutationsNeverReadOutOfBounds) {
  const std::vector<uint8_t> valid = ValidFile();
  std::mt19937 rng(20240611);
  int reported = 0;
  const int kRuns = 5000;
  for (int run = 0; run < kRuns; ++run) {
    std::vector<uint8_t> file = valid;
    int edits = 1 + int(rng() % 4);
    for (int e = 0; e < edits && !file.empty(); ++e) {
      size_t at = rng() % file.size();
      switch (rng() % 4) {
        case 0:   // one byte anything
          file[at] = uint8_t(rng());
          break;
        case 1:   // a size-like field anything, big or small
          for (size_t i = 0; i < 4 && at + i < file.size(); ++i) file[at + i] = uint8_t(rng() >> (8 * i));
          break;
        case 2:   // one bit
          file[at] ^= uint8_t(1u << (rng() % 8));
          break;
        default:   // the file cut short
          file.resize(at);
          break;
      }
    }
    // A buffer of exactly the file's size, so the sanitizer sees any overrun.
    std::vector<uint8_t> exact(file.begin(), file.end());
    exact.shrink_to_fit();
    if (WalkReports(exact)) ++reported;
  }
  plat::ClearRecordedBoxes();
  // Most mutations break something; a few land in text and stay valid.
  EXPECT_GT(reported, kRuns / 2);
}
