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
// property icon's three forms; the options window's tabs.
constexpr Words kWords[] = {
    {4000, 4000, "new", 18},  {4001, 4001, "mail", 18}, {4002, 4004, "card"},   {4005, 4007, "fwd"},
    {4008, 4010, "addr"},     {4011, 4013, "new"},      {4017, 4019, "delete"}, {4020, 4022, "x"},
    {4023, 4025, "ok"},       {4026, 4028, "edit"},     {4029, 4031, "send"},   {236, 236, "macros info"},
    {225, 225, "speech info"}, {227, 227, "chat info"},
    // The options window's tabs, shown and selected (a word broken only
    // where it may be, one syllable never); the messenger windows' close
    // button; the minimised conference chat with a message waiting.
    {217, 218, "sound"},      {219, 220, "display"},    {223, 224, "inter face"}, {237, 237, "macros"},
    {226, 226, "speech"},     {228, 228, "chat"},       {229, 230, "combat"},   {231, 232, "game"},
    {234, 235, "filters"},    {2708, 2709, "x"},        {2643, 2643, "new chat"},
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

// The property icon's numbers are the options window's selected tabs 4, 5
// and 6: among the tabs it has the selected tabs' face (the window's heading
// and the tab's tooltip name its page), not a face of its own, and it reads
// no number in the world's corner.
TEST(ButtonWords, ThePropertyIconHasTheSelectedTabsFaceAndNoNumber) {
  const datakit::KitPicture chosen = datakit::KitGumpArtPicture(1, 217, true);   // the selected first tab
  for (int32_t n : {236, 225, 227}) {
    const datakit::KitPicture art = datakit::KitGumpArtPicture(1, n, true);
    ASSERT_EQ(art.width, chosen.width) << n;
    ASSERT_EQ(art.height, chosen.height) << n;
    // The face beside the mark and the word: where neither picture has
    // letters.
    for (int32_t y : {4, 8, art.height - 5})
      for (int32_t x : {3, 5, art.width - 4}) EXPECT_EQ(art.at(x, y), chosen.at(x, y)) << n << " at " << x << "," << y;
  }
  if (!datakit::RasterAvailable(datakit::KitFace::kSansBold)) GTEST_SKIP() << "no outline font on this machine";
  if (!test::road::CanRead()) GTEST_SKIP() << "the OCR program tesseract is not installed: the arts were not read";
  for (int32_t n : {236, 225, 227}) {
    const std::string whole = test::road::ReadPicture(Shown(datakit::KitGumpArtPicture(1, n, true), 0),
                                                      "icon-" + std::to_string(n));
    EXPECT_EQ(whole.find_first_of("0123456789"), std::string::npos) << n << ": read \"" << whole << "\"";
  }
}

// The party window's loot box shows the messenger's card deleted when off
// and its addresses button lit when on: a cross and a tick left of their
// words say the box's state; the addresses button's other faces have none.
TEST(ButtonWords, TheLootBoxArtsCarryACrossAndATick) {
  constexpr int32_t kMarkColumns = 14;
  auto marks = [](int32_t number, auto is) {
    const datakit::KitPicture p = datakit::KitGumpArtPicture(1, number, true);
    std::vector<int32_t> rows;
    for (int32_t y = 3; y < p.height - 3; ++y)
      for (int32_t x = 3; x < kMarkColumns; ++x)
        if (is(p.at(x, y))) rows.push_back(y);
    return rows;
  };
  const auto green = [](uint16_t c) { return ((c >> 5) & 31) >= 28 && ((c >> 10) & 31) <= 14; };
  const auto light = [](uint16_t c) { return ((c >> 10) & 31) >= 28 && ((c >> 5) & 31) >= 27 && (c & 31) >= 20; };
  EXPECT_GE(marks(4009, green).size(), 8u);
  for (int32_t n : {4008, 4010}) EXPECT_TRUE(marks(n, green).empty()) << n;
  for (int32_t n = 4002; n <= 4004; ++n) {
    const std::vector<int32_t> rows = marks(n, light);
    ASSERT_GE(rows.size(), 12u) << n;
    // Two strokes crossing: light pixels from the mark's top to its foot.
    EXPECT_GE(*std::max_element(rows.begin(), rows.end()) - *std::min_element(rows.begin(), rows.end()), 6) << n;
    EXPECT_TRUE(marks(n, green).empty()) << n;
  }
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
