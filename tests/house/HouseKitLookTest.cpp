// What the data kit gives the house designer to show: the hues it asks for
// in the colours their use needs, and the walls page's title clear of the
// alternate-pieces toggle the window puts over its banner.
#include <gtest/gtest.h>

#include <algorithm>

#include "house/HouseDesignManager.h"
#include "house/HouseDesignTools.h"
#include "tools/datakit/HouseGumpArt.h"
#include "tools/datakit/HueWriter.h"

namespace {

struct Rgb {
  int r, g, b;
};

// A hue's brightest colour, the one its brightest pixels take.
Rgb Top(uint32_t seed, int32_t hue) {
  const uint16_t c = datakit::KitHue(seed, hue - 1).colours[31];
  return Rgb{(c >> 10) & 31, (c >> 5) & 31, c & 31};
}

bool Red(const Rgb& c) { return c.r >= 26 && c.g * 3 <= c.r && c.b * 3 <= c.r; }
bool Yellow(const Rgb& c) { return c.r >= 24 && c.g >= 24 && c.b * 3 <= c.g; }

TEST(HouseKitLook, TheDesignersHuesShowWhatTheyMean) {
  struct Case {
    const char* meaning;
    int32_t hue;
    bool (*looks)(const Rgb&);
  };
  const Case cases[] = {
      {"a piece that breaks the rules", HouseDesignManager::kIllegalHue, Red},
      {"a refused piece under the pointer", housetools::kPreviewRefusedHue, Red},
      {"a piece blocking a staircase or under the eraser", housetools::kBlockingHue, Red},
      {"a piece the pointer's would replace", housetools::kReplacedHue, Yellow},
  };
  for (uint32_t seed : {1u, 7u, 12345u})
    for (const Case& c : cases) EXPECT_TRUE(c.looks(Top(seed, c.hue))) << c.meaning << ", seed " << seed;
}

// The upper floors' markers tell the floors apart, and none looks like a
// refusal.
TEST(HouseKitLook, TheFloorMarkersDifferByFloorAndAreNotRed) {
  std::vector<uint16_t> colours;
  for (int32_t floor = 2; floor <= 4; ++floor) {
    const int32_t hue = CDesignPreviewObj::HueOfFloor(floor);
    EXPECT_FALSE(Red(Top(1, hue))) << floor;
    colours.push_back(datakit::KitHue(1, hue - 1).colours[31]);
  }
  std::sort(colours.begin(), colours.end());
  EXPECT_EQ(std::unique(colours.begin(), colours.end()), colours.end());
}

// The window draws the walls banner at x 218 and its alternate-pieces toggle
// over the banner's left part: nothing but the banner's ground lies there,
// and its title stands to the right.
TEST(HouseKitLook, TheWallsTitleIsClearOfTheAlternateToggle) {
  const datakit::KitPicture p = datakit::KitHouseGumpPicture(22004);
  ASSERT_GT(p.width, datakit::kKitWallsBannerToggleRight);
  const uint16_t ground = p.at(0, p.height / 2);
  bool titled = false;
  for (int32_t y = 1; y + 1 < p.height; ++y)
    for (int32_t x = 0; x < p.width; ++x) {
      if (x < datakit::kKitWallsBannerToggleRight)
        EXPECT_EQ(p.at(x, y), ground) << x << ", " << y;
      else
        titled |= p.at(x, y) != ground;
    }
  EXPECT_TRUE(titled);
}

}  // namespace
