// A refused login with the longest reason, in the start-up's message box:
// the whole text stands above the OK button, and the OCR program reads its
// last word there. Pictures stay beside the test program
// (pictures/read-refusal-*.bmp).
#include <string>

#include "RoadReading.h"
#include "StartupRoadFixture.h"
#include "app/EntryTestSupport.h"
#include "data/FontManager.h"
#include "gumps/GumpManager.h"
#include "gumps/SimpleGumps.h"

namespace {

using namespace test::road;

class RefusalBoxRoad : public StartupRoadTest {};

TEST_F(RefusalBoxRoad, TheWrongPasswordsReasonShowsWholeAboveTheOkButton) {
  shard::ShardOptions options;
  options.script = shard::LoginDeniedScript(0);
  StartShard(std::move(options));
  std::string shown, lastLine;
  int32_t textBottom = 0, buttonTop = 0;
  int shownAt = 0;
  const int code = Run([&](int frame) {
    if (frame == 1) return VerifyAccountOnShard();
    if (frame > 15000) return false;
    auto* box = static_cast<CWaitingGump*>(CGumpManager::openMessageBox);
    if (!box || !box->firstChild) return true;
    if (shown.empty()) {
      shown = box->text;
      shownAt = frame;
    }
    // A few frames later the box is on the screen.
    if (frame < shownAt + 10) return true;
    // The wrapped text's height in the box's font, from its top at 44.
    int32_t w = 0, h = 0, base = 0;
    const int32_t font = box->large ? 2 : 1, wrap = box->width - 88;
    FontManager::CalcInfoWrap(font, box->text.c_str(), wrap, &w, &h, &base, 0);
    textBottom = 44 + h;
    buttonTop = box->firstChild->y;
    // The last line of text, just above the button.
    if (CanRead()) lastLine = ReadScreen(PartOf(box, 40, buttonTop - 30, box->width - 40, buttonTop - 1), "refusal-end");
    return false;
  });
  EXPECT_EQ(code, 0);
  ASSERT_EQ(shown.substr(0, 39), "Either the Account Name or Password you");
  EXPECT_LE(textBottom, buttonTop) << "the text runs under the OK button";
  if (!CanRead()) GTEST_SKIP() << "the OCR program tesseract is not installed: the box was not read";
  EXPECT_NE(lastLine.find("shortly"), std::string::npos) << "read \"" << lastLine << "\"";
}

}  // namespace
