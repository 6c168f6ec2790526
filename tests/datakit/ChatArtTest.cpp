// The chat scroll bar is as wide as its track (art 256) while the windows
// built on it set aside the width of its down arrow (art 252): the kit keeps
// the two equally wide, drawn or flat, so that a bar fills its column.
#include <gtest/gtest.h>

#include "tools/datakit/GumpArtWriter.h"

TEST(KitChatArt, TheScrollBarsTrackIsAsWideAsItsDownArrow) {
  for (uint32_t seed : {1u, 7u, 11u})
    for (bool drawn : {false, true}) {
      const datakit::KitPicture arrow = datakit::KitGumpArtPicture(seed, 252, drawn);
      const datakit::KitPicture track = datakit::KitGumpArtPicture(seed, 256, drawn);
      EXPECT_GT(arrow.width, 0);
      EXPECT_EQ(arrow.width, track.width) << "seed " << seed << (drawn ? " drawn" : " flat");
    }
}
