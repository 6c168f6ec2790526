// The words on the kit's button arts as a player reads them: each art is
// handed to the OCR program, which must find its label in every state (up,
// lit, pressed). The messenger's buttons share their numbers with the party
// window's, and the property icon's with the options window's selected tabs,
// so one picture has to say what both windows mean. Pictures of every art
// read stay beside the test program (pictures/read-art-*.bmp).
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "shard/RoadReading.h"
#include "support/TestSupport.h"
#include "tools/datakit/GlyphRaster.h"
#include "tools/datakit/GumpArtWriter.h"

namespace {

struct Words {
  int32_t first, last;
  const char* expected;   // each of its words must read
  int32_t top = 0;        // the first row read: the mail icons' word stands under an envelope
};

// The messenger's buttons (up, lit, pressed) and minimised icons; the
// property icon's three forms.
constexpr Words kWords[] = {
    {4000, 4000, "new", 18},  {4001, 4001, "mail", 18}, {4002, 4004, "card"},   {4005, 4007, "fwd"},
    {4008, 4010, "addr"},     {4011, 4013, "new"},      {4017, 4019, "delete"}, {4020, 4022, "x"},
    {4023, 4025, "ok"},       {4026, 4028, "edit"},     {4029, 4031, "send"},   {236, 236, "info"},
    {225, 225, "info"},       {227, 227, "info"},
};

// Letters set apart read as two words ("co ntacts"): a person reads one.
std::string Joined(std::string words) {
  std::erase(words, ' ');
  return words;
}

// The art as a window shows it, inside its 2-pixel bevel and the pressed
// look's 1-pixel shift: the program takes the bevel's lines for letters, a
// person does not.
datakit::WorldPicture Shown(const datakit::KitPicture& art, int32_t top) {
  constexpr int32_t kBevel = 3;
  top = std::max(top, kBevel);
  datakit::WorldPicture p{art.width - 2 * kBevel, art.height - kBevel - top, {}};
  for (int32_t y = top; y < art.height - kBevel; ++y)
    for (int32_t x = kBevel; x < art.width - kBevel; ++x) p.pixels.push_back(art.at(x, y));
  return p;
}

TEST(ButtonWords, EveryStateOfTheMessengersButtonsAndThePropertyIconReadsItsLabel) {
  if (!datakit::RasterAvailable(datakit::KitFace::kSansBold)) GTEST_SKIP() << "no outline font on this machine";
  if (!test::road::CanRead()) GTEST_SKIP() << "the OCR program tesseract is not installed: the arts were not read";
  for (const Words& w : kWords)
    for (int32_t n = w.first; n <= w.last; ++n) {
      const std::string read = test::road::ReadPicture(Shown(datakit::KitGumpArtPicture(1, n, true), w.top),
                                                       "art-" + std::to_string(n));
      std::istringstream words(w.expected);
      for (std::string word; words >> word;)
        EXPECT_NE(Joined(read).find(word), std::string::npos) << n << ": read \"" << read << "\" for " << word;
    }
}

// The property icon reads as its word; read whole, the tab number it also
// carries is too faint to be read beside the word. Its corner, looked at
// closely as a player looks along the options window's tabs, says which tab
// it is: the three corners in a row read as their numbers.
TEST(ButtonWords, ThePropertyIconSaysInfoAndItsCornerTheTabNumber) {
  if (!datakit::RasterAvailable(datakit::KitFace::kSansBold)) GTEST_SKIP() << "no outline font on this machine";
  if (!test::road::CanRead()) GTEST_SKIP() << "the OCR program tesseract is not installed: the arts were not read";
  constexpr int32_t kTabs[] = {236, 225, 227};   // the selected tabs 4, 5 and 6
  constexpr int32_t kCorner = 13;                 // above the mark's ring
  datakit::WorldPicture corners{kCorner * 3, kCorner, {}};
  corners.pixels.assign(size_t(corners.width) * size_t(corners.height), 0x7FFF);
  for (int32_t k = 0; k < 3; ++k) {
    const datakit::KitPicture art = datakit::KitGumpArtPicture(1, kTabs[k], true);
    const std::string whole = test::road::ReadPicture(Shown(art, 0), "icon-" + std::to_string(kTabs[k]));
    EXPECT_EQ(whole.find_first_of("0123456789"), std::string::npos) << kTabs[k] << ": read \"" << whole << "\"";
    // The corner's shades stretched apart, as an eye picks the lighter
    // figure out of the face: dark ink where it is lighter than halfway.
    std::vector<int32_t> light;
    for (int32_t y = 0; y < kCorner; ++y)
      for (int32_t x = 0; x < kCorner; ++x) {
        const uint16_t c = art.at(x + 2, y + 2);
        light.push_back(((c >> 10) & 31) + ((c >> 5) & 31) + (c & 31));
      }
    const auto [darkest, lightest] = std::minmax_element(light.begin(), light.end());
    const int32_t half = (*darkest + *lightest) / 2;
    for (int32_t y = 0; y < kCorner; ++y)
      for (int32_t x = 0; x < kCorner; ++x)
        if (light[size_t(y * kCorner + x)] > half) corners.pixels[size_t(y * corners.width + k * kCorner + x)] = 0;
  }
  EXPECT_EQ(Joined(test::road::ReadPicture(corners, "tab-numbers")), "456");
}

TEST(ButtonWords, TheReplyArtIsAnArrowAndTheMinimisedIconsDiffer) {
  // Reply, the web window's Back and the party's Leave share 4014-4016:
  // no word says all three, a left arrow does: its gold narrows from the
  // base on the right to the tip on the left.
  for (int32_t n = 4014; n <= 4016; ++n) {
    const datakit::KitPicture p = datakit::KitGumpArtPicture(1, n, true);
    std::vector<size_t> gold(size_t(p.width), 0);
    for (int32_t y = 3; y < p.height - 3; ++y)
      for (int32_t x = 3; x < p.width - 3; ++x) {
        const uint16_t c = p.at(x, y);
        if (((c >> 10) & 31) >= 30 && ((c >> 5) & 31) >= 24 && (c & 31) < 16) ++gold[size_t(x)];
      }
    const auto first = std::find_if(gold.begin(), gold.end(), [](size_t g) { return g > 0; });
    const auto last = std::find_if(gold.rbegin(), gold.rend(), [](size_t g) { return g > 0; });
    ASSERT_NE(first, gold.end()) << n;
    EXPECT_GE(*last, *first + 4) << n;
  }
  const datakit::KitPicture unread = datakit::KitGumpArtPicture(1, 4000, true), read = datakit::KitGumpArtPicture(1, 4001, true);
  ASSERT_EQ(unread.width, read.width);
  size_t differ = 0;
  for (size_t i = 0; i < unread.pixels.size() && i < read.pixels.size(); ++i) differ += unread.pixels[i] != read.pixels[i];
  EXPECT_GT(differ, unread.pixels.size() / 2);
}

}  // namespace
