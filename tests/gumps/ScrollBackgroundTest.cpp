// The scroll background: top piece, middle pieces in turn down to the bottom
// line, bottom piece; only the top piece without middles.
#include <gtest/gtest.h>

#include "GumpTestSupport.h"
#include "gumps/ScrollBackground.h"
#include "tools/datakit/GumpArtWriter.h"

namespace gumptest {
namespace {

class ScrollBackgroundTest : public HarnessTest {};

constexpr int32_t kBase = 9380;

TEST_F(ScrollBackgroundTest, MiddlePiecesRepeatInTurnDownToTheBottomPiece) {
  // Kit pieces: top and bottom 16 rows, middles 16, 10 and 16 rows.
  Image16 image(120, 120);
  DrawScrollBackground(kBase, 3, image, 0, 0);
  const int32_t cx = 60;
  auto body = [](int32_t art) { return datakit::KitGumpColour(art); };
  EXPECT_EQ(image.at(cx, 8), body(kBase));
  // Middles from row 15: 15..30, 31..40, 41..56, then 57.. again.
  EXPECT_EQ(image.at(cx, 20), body(kBase + 1));
  EXPECT_EQ(image.at(cx, 35), body(kBase + 2));
  EXPECT_EQ(image.at(cx, 50), body(kBase + 3));
  EXPECT_EQ(image.at(cx, 65), body(kBase + 1));
  // The bottom piece ends at the image's last row.
  EXPECT_EQ(image.at(cx, 112), body(kBase + 4));
}

TEST_F(ScrollBackgroundTest, WithoutAMiddlePieceOnlyTheTopIsDrawn) {
  Image16 image(200, 200);
  DrawScrollBackground(2703, 3, image, 0, 0);
  int32_t w = 0, h = 0;
  GetGumpArtSize(2703, &w, &h);
  ASSERT_GT(h, 0);
  for (int32_t row = h; row < 200; ++row) EXPECT_EQ(image.at(w / 2, row), 0) << row;
}

}  // namespace
}  // namespace gumptest
