// What the demo installation looks like: real letters in the fonts (or the
// drawn patterns where the machine has no outline fonts), widgets of the
// right size with their labels, the walking pace of people, and statics
// drawn as what their tile data names.
#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "support/TestSupport.h"
#include "tools/datakit/BackpackGumpArt.h"
#include "tools/datakit/FontWriter.h"
#include "tools/datakit/GlyphRaster.h"
#include "tools/datakit/GumpArtWriter.h"
#include "tools/datakit/HueWriter.h"
#include "tools/datakit/KitPaint.h"
#include "tools/datakit/MobileAnimWriter.h"
#include "tools/datakit/PaletteWriter.h"
#include "tools/datakit/StaticArtStyle.h"
#include "tools/datakit/UniFontWriter.h"
#include "tools/datakit/WorldKit.h"
#include "windows/ContainerGump.h"

namespace {

size_t Lit(const datakit::KitGlyph& g) {
  size_t n = 0;
  for (uint16_t p : g.pixels) n += p != 0;
  return n;
}

TEST(DemoLook, FontsCarryOutlinedLettersOfOneLineHeight) {
  if (!datakit::KitFontsRasterised()) GTEST_SKIP() << "no outline font on this machine: the kit draws patterns";
  for (int32_t font : {0, 1, 4, 9, 24}) {
    const datakit::KitGlyph space = datakit::KitFontGlyph(1, font, ' ');
    EXPECT_GT(space.width, 0) << font;
    EXPECT_EQ(Lit(space), 0u) << font;
    const datakit::KitGlyph i = datakit::KitFontGlyph(1, font, 'i'), m = datakit::KitFontGlyph(1, font, 'M');
    // Letters have their own widths, share the font's height and descent,
    // and every lit pixel's row lies inside the glyph.
    EXPECT_LT(i.width, m.width) << font;
    EXPECT_EQ(i.height, m.height) << font;
    EXPECT_EQ(i.descent, datakit::KitFontGlyph(1, font, 'g').descent) << font;
    EXPECT_GT(Lit(m), size_t(m.height)) << font;
    // The outline: the top-left corner of an 'M' is dark, its middle is
    // the fill (bright, or grey where a hue recolours only greys).
    bool dark = false, bright = false;
    for (uint16_t p : m.pixels) {
      dark = dark || p == datakit::Rgb(0, 0, 1);
      bright = bright || ((p >> 10) & 31) >= 24;
    }
    EXPECT_TRUE(dark) << font;
    EXPECT_TRUE(bright) << font;
  }
  // The same character differs between two fonts of different sizes.
  EXPECT_NE(datakit::KitFontGlyph(1, 3, 'A').height, datakit::KitFontGlyph(1, 8, 'A').height);
}

// The lines a text takes in a font when wrapped at word boundaries to a
// width, as a text area lays it out.
int32_t WrappedLines(int32_t font, const std::string& text, int32_t wrap) {
  auto width = [&](const std::string& s) {
    int32_t w = 0;
    for (unsigned char c : s) w += datakit::KitFontGlyph(1, font, c).width;
    return w;
  };
  int32_t lines = 0;
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    const std::string joined = line.empty() ? word : line + " " + word;
    if (!line.empty() && width(joined) > wrap) {
      ++lines;
      line = word;
    } else {
      line = joined;
    }
    at = end + 1;
  }
  return lines + (line.empty() ? 0 : 1);
}

TEST(DemoLook, TheSmallMessageBoxFontFitsItsLongestMessagesInTheTextArea) {
  if (!datakit::KitFontsRasterised()) GTEST_SKIP() << "no outline font on this machine: the kit draws patterns";
  // The small box wraps font 1 at 115 pixels and shows 33 rows of it.
  constexpr int32_t kFont = 1, kWrap = 115, kRows = 33;
  const datakit::KitGlyph m = datakit::KitFontGlyph(1, kFont, 'M');
  // Still legible: capitals at least 8 rows tall inside their shadow.
  int32_t top = m.height, bottom = 0;
  for (int32_t y = 0; y < m.height; ++y)
    for (int32_t x = 0; x < m.width; ++x)
      if (((m.pixels[size_t(y) * m.width + size_t(x)] >> 10) & 31) >= 24) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  EXPECT_GE(bottom - top + 1, 8);
  for (const char* message : {"Couldn't connect to Kestra Online.  Please try again in a few moments.",
                              "You already have 5 characters.", "No character to login with."}) {
    const int32_t lines = WrappedLines(kFont, message, kWrap);
    EXPECT_LE(lines * m.height, kRows) << message;
  }
  // The patch file's font replaces font 1 in the demo: it keeps its sizes.
  const std::string patch = datakit::BuildPatchFontGlyphs();
  size_t at = 0;
  for (int32_t ch = 32; ch <= 255; ++ch) {
    ASSERT_LE(at + 3, patch.size()) << ch;
    const datakit::KitGlyph g = datakit::KitFontGlyph(1, kFont, ch);
    const uint8_t w = uint8_t(patch[at]), h = uint8_t(patch[at + 1]), d = uint8_t(patch[at + 2]);
    EXPECT_EQ(w, g.width) << ch;
    EXPECT_EQ(h, g.height) << ch;
    EXPECT_EQ(d, g.descent) << ch;
    at += 3 + 2 * size_t(w) * h;
  }
  EXPECT_EQ(at, patch.size());
}

TEST(DemoLook, TheCompactFontPartsEveryLetterFromTheNext) {
  if (!datakit::KitFontsRasterised()) GTEST_SKIP() << "no outline font on this machine: the kit draws patterns";
  // The last column of every glyph holds at most the letter's shadow, so
  // that two letters side by side never run into one stroke.
  for (int32_t ch = 33; ch < 127; ++ch) {
    const datakit::KitGlyph g = datakit::KitFontGlyph(1, 1, ch);
    ASSERT_GT(g.width, 1) << char(ch);
    for (int32_t y = 0; y < g.height; ++y) {
      const uint16_t p = g.pixels[size_t(y) * g.width + size_t(g.width - 1)];
      EXPECT_TRUE(p == 0 || p == datakit::Rgb(0, 0, 1)) << char(ch) << " row " << y;
    }
  }
}

TEST(DemoLook, UnicodeFontsCoverLatinGreekAndCyrillicWithSeparateShapes) {
  for (char16_t unit : {u'A', u'\u00E9', u'\u03A9', u'\u0416', u'\u2026', u'\u4E00'}) {
    datakit::KitUniGlyph g;
    ASSERT_TRUE(datakit::KitUniGlyphFor(1, 1, unit, &g)) << int(unit);
    EXPECT_GT(g.width, 0);
    EXPECT_EQ(g.bits.size(), size_t((g.width + 7) / 8) * size_t(g.height));
  }
  if (!datakit::RasterAvailable(datakit::KitFace::kSans)) GTEST_SKIP() << "no outline font on this machine";
  datakit::KitUniGlyph a, b, dot;
  ASSERT_TRUE(datakit::KitUniGlyphFor(1, 0, u'A', &a));
  ASSERT_TRUE(datakit::KitUniGlyphFor(1, 0, u'B', &b));
  ASSERT_TRUE(datakit::KitUniGlyphFor(1, 0, u'.', &dot));
  EXPECT_NE(a.bits, b.bits);
  // Capitals stand on the line's baseline (row 13), above the underline row.
  EXPECT_EQ(a.yOffset + a.height, 13);
  EXPECT_EQ(dot.yOffset + dot.height, 13);
  EXPECT_LT(dot.height, a.height);
}

TEST(DemoLook, DrawnAndFlatGumpArtsHaveTheSizesTheWindowsPlaceThemAt) {
  struct Size {
    int32_t first, last, width, height;
  } sizes[] = {
      {2600, 2600, 44, 44}, {2601, 2601, 32, 44}, {2604, 2604, 32, 32},   // the message box's broad corners
      {5530, 5535, 100, 26},                                              // delete and new
      {5537, 5542, 22, 22},                                               // the arrows, side by side at 586 and 610
      {250, 253, 20, 20},   {255, 257, 20, 16},                           // the scroll column, 20 wide
      {210, 211, 16, 16},   {2360, 2362, 12, 12},                         // check box, list marks 14 apart
      {1805, 1810, 70, 22}, {5528, 5528, 390, 385}, {3600, 3600, 16, 16}, // character creation
      {213, 213, 12, 16},   {214, 214, 24, 16},   {215, 215, 12, 16},     // a slider's 96-pixel scale
      {216, 216, 16, 16},   {1888, 1892, 160, 300}, {1280, 1280, 640, 480}, // its thumb, the figure, the credits
  };
  const std::vector<int32_t>& numbers = datakit::KitGumpArtNumbers();
  const std::set<int32_t> held(numbers.begin(), numbers.end());
  for (const Size& s : sizes)
    for (int32_t n = s.first; n <= s.last; ++n) {
      EXPECT_TRUE(held.count(n)) << n;
      for (bool drawn : {false, true}) {
        const datakit::KitPicture p = datakit::KitGumpArtPicture(1, n, drawn);
        EXPECT_EQ(p.width, s.width) << n;
        EXPECT_EQ(p.height, s.height) << n;
      }
    }
  // The message box: its text area (44 from the corner, 268 wide) lies
  // inside the frame's inner part.
  const datakit::KitPicture corner = datakit::KitGumpArtPicture(1, 2600, true);
  EXPECT_GE(corner.width, 44);
}

// A dying mobile plays the death action of its animation type, and its
// body lies in it: each kit body falls in both of those actions (people 21
// and 22, monsters 2 and 3, animals 8 and 12), so that a beast killed in the
// demo falls before its body appears.
TEST(DemoLook, EveryKitBodyFallsInTheDeathActionsOfItsKind) {
  struct Body {
    int32_t body;
    int32_t deaths[2];
  };
  const Body bodies[] = {{datakit::kKitPersonBody, {21, 22}}, {datakit::kKitWomanBody, {21, 22}},
                         {datakit::kKitCreatureBody, {2, 3}},  {datakit::kKitMountBody, {8, 12}},
                         {datakit::kKitBeastBody, {8, 12}}};
  for (const Body& b : bodies)
    for (int32_t action : b.deaths) EXPECT_TRUE(datakit::KitActionLies(b.body, action)) << b.body << " " << action;
  EXPECT_FALSE(datakit::KitActionLies(datakit::kKitBeastBody, 0));
}

TEST(DemoLook, ThePasswordFieldLeavesItsLabelVisible) {
  // The play confirmation writes "Password" in font 2 at y 125 and lays its
  // field (arts 1141-1143) at y 130: the field's rows beside the label are
  // open, and its line below is drawn across its width. (The test style's
  // flat arts stay solid blocks: tests tell them by their colour.)
  constexpr int32_t kLabelY = 125, kFieldY = 130;
  const int32_t labelBottom = kLabelY + datakit::KitFontGlyph(1, 2, 'P').height;
  for (int32_t n = 1141; n <= 1143; ++n) {
    const datakit::KitPicture p = datakit::KitGumpArtPicture(1, n, true);
    ASSERT_GT(p.height, labelBottom - kFieldY) << n;
    size_t covering = 0, line = 0;
    for (int32_t y = 0; kFieldY + y < labelBottom; ++y)
      for (int32_t x = 0; x < p.width; ++x) covering += p.pixels[size_t(y) * size_t(p.width) + size_t(x)] != 0;
    for (int32_t x = 0; x < p.width; ++x) line += p.pixels[size_t(p.height - 1) * size_t(p.width) + size_t(x)] != 0;
    EXPECT_EQ(covering, 0u) << n;
    EXPECT_EQ(line, size_t(p.width)) << n;
  }
}

TEST(DemoLook, ButtonsShowTheirLabelsAndTheirStates) {
  // The up, lit and pressed arts of a button differ; a labelled button has
  // light letter pixels in its middle, which an unlabelled panel has not.
  for (int32_t up : {1153, 5530, 5533, 5540}) {
    const datakit::KitPicture a = datakit::KitGumpArtPicture(1, up, true), c = datakit::KitGumpArtPicture(1, up + 2, true);
    EXPECT_NE(a.pixels, c.pixels) << up;
  }
  if (!datakit::RasterAvailable(datakit::KitFace::kSansBold)) GTEST_SKIP() << "no outline font on this machine";
  auto light = [](const datakit::KitPicture& p) {
    size_t n = 0;
    for (int32_t x = 0; x < p.width; ++x) n += ((p.at(x, p.height / 2) >> 10) & 31) >= 26;
    return n;
  };
  EXPECT_GT(light(datakit::KitGumpArtPicture(1, 1153, true)), 2u);   // "OK"
  EXPECT_GT(light(datakit::KitGumpArtPicture(1, 5530, true)), 4u);   // "Delete"
}

TEST(DemoLook, PeopleWalkAtAPlayersPaceAndNoBodyRunsSlowerThanItWalks) {
  for (int body : {400, 401, 402, 403, 183, 605}) {
    EXPECT_EQ(datakit::KitAnimInfo(1, body).first, 4) << body;
    EXPECT_EQ(datakit::KitAnimInfo(1, body).second, 2) << body;
  }
  for (int body = 0; body < kAnimInfoBodies; ++body) {
    const AnimInfoEntry e = datakit::KitAnimInfo(3, body);
    EXPECT_GT(e.first, 0) << body;
    EXPECT_GT(e.second, 0) << body;
    EXPECT_LT(e.second, e.first) << body;
  }
}

TEST(DemoLook, HuesAreBrightFromTheirSecondColourOn) {
  for (int index : {0, 13, 87, 901, 994}) {
    const HueEntry h = datakit::KitHue(1, index);
    const auto peak = [](uint16_t c) { return std::max({(c >> 10) & 31, (c >> 5) & 31, c & 31}); };   // brightest channel
    EXPECT_LT(peak(h.colours[0]), peak(h.colours[1])) << index;
    EXPECT_GE(peak(h.colours[1]), 15) << index;
    EXPECT_GE(peak(h.colours[31]), 26) << index;
  }
}

TEST(DemoLook, StaticsAreDrawnAsWhatTheirTileDataNames) {
  // A wall stands on its tile as a block higher than a floor tile; items
  // are smaller than a tile; the notice board stands on posts; a graphic
  // without a look keeps the plain art.
  datakit::KitPicture wall, floor, coins, tree, none;
  ASSERT_TRUE(datakit::KitDrawnStatic(datakit::kKitWall, &wall));
  ASSERT_TRUE(datakit::KitDrawnStatic(datakit::kKitFloor, &floor));
  ASSERT_TRUE(datakit::KitDrawnStatic(datakit::kKitCoins, &coins));
  ASSERT_TRUE(datakit::KitDrawnStatic(datakit::kKitSeasonTree, &tree));
  EXPECT_EQ(wall.width, 44);
  EXPECT_EQ(floor.width, 44);
  EXPECT_GT(wall.height, floor.height + 40);
  EXPECT_LT(coins.width, 44);
  EXPECT_GT(tree.height, wall.height);
  // The town's notice board stands on its posts, taller than wide.
  datakit::KitPicture board;
  ASSERT_TRUE(datakit::KitDrawnStatic(datakit::kKitBoard, &board));
  EXPECT_GT(board.height, board.width);
  EXPECT_LT(board.width, 44);
  EXPECT_FALSE(datakit::KitDrawnStatic(0x0002, &none));
}

// The colour most of a picture's pixels have (transparent ones left out).
uint16_t MostCommonColour(const datakit::KitPicture& p) {
  std::map<uint16_t, size_t> counts;
  for (uint16_t c : p.pixels)
    if (c) ++counts[c];
  uint16_t most = 0;
  size_t best = 0;
  for (const auto& [colour, n] : counts)
    if (n > best) most = colour, best = n;
  return most;
}

TEST(DemoLook, TheSpellbookIsAShutBookInTheOpenBooksLeather) {
  // A picture of its own, about as big as the other small items and lying
  // flat (wider than tall); its cover in the leather of the open book's
  // window, gold on it, and another book than the almanac.
  datakit::KitPicture spellbook, almanac;
  ASSERT_TRUE(datakit::KitDrawnStatic(datakit::kKitSpellbook, &spellbook));
  ASSERT_TRUE(datakit::KitDrawnStatic(datakit::kKitBook, &almanac));
  EXPECT_GT(spellbook.width, spellbook.height);
  EXPECT_LE(spellbook.width, 26);
  EXPECT_LE(spellbook.height, 22);
  const datakit::KitPicture open = datakit::KitGumpArtPicture(1, 2220, true);
  const uint16_t leather = open.at(1, open.height / 2);
  EXPECT_EQ(MostCommonColour(spellbook), leather);
  EXPECT_NE(MostCommonColour(almanac), leather);
  const uint16_t gold = datakit::Rgb(28, 22, 6);
  EXPECT_NE(std::find(spellbook.pixels.begin(), spellbook.pixels.end(), gold), spellbook.pixels.end());
}

TEST(DemoLook, TheBackpackWindowIsAnOpenPackAroundItsItemArea) {
  const datakit::KitPicture pack = datakit::KitGumpArtPicture(1, CContainerGump::kBackpackArt, true);
  const datakit::KitPicture plain = datakit::KitGumpArtPicture(1, CContainerGump::kBackpackArt, false);
  ASSERT_EQ(pack.width, plain.width);
  ASSERT_EQ(pack.height, plain.height);
  // Its hits are pixel-exact: the outline is the frame's, every pixel drawn
  // but the three outermost ones of each corner.
  for (int32_t y = 0; y < pack.height; ++y)
    for (int32_t x = 0; x < pack.width; ++x) {
      const int32_t dx = std::min(x, pack.width - 1 - x), dy = std::min(y, pack.height - 1 - y);
      ASSERT_EQ(pack.at(x, y) != 0, dx + dy >= 2) << x << ", " << y;
    }
  // The items lie in the opening, darker than the leather round it; the
  // minimise button is the front strap's brass buckle.
  const ScreenRect items = ContainerGumpItemRect(CContainerGump::kBackpackArt);
  const datakit::KitRect& opening = datakit::kKitBackpackOpening;
  EXPECT_TRUE(opening.Holds(items.left, items.top) && opening.Holds(items.right, items.bottom));
  auto light = [](uint16_t c) { return datakit::RedOf(c) + datakit::GreenOf(c) + datakit::BlueOf(c); };
  int32_t inside = 0, leather = 0;
  for (int32_t y = items.top; y <= items.bottom; ++y)
    for (int32_t x = items.left; x <= items.right; ++x) inside = std::max(inside, light(pack.at(x, y)));
  for (int32_t y = 0; y < pack.height; ++y) leather = std::max(leather, light(pack.at(2 + pack.width / 3, y)));
  EXPECT_LT(inside, leather);
  const datakit::KitRect& buckle = datakit::kKitBackpackBuckle;
  EXPECT_TRUE(buckle.Holds(CContainerGump::kMinimiseLeft, CContainerGump::kMinimiseTop) &&
              buckle.Holds(CContainerGump::kMinimiseRight, CContainerGump::kMinimiseBottom));
  // Brass: the buckle's top bar, inside its dark outline, all of it.
  for (int32_t x = buckle.x0 + 1; x < buckle.x1; ++x) {
    const uint16_t c = pack.at(x, buckle.y0 + 1);
    EXPECT_TRUE(datakit::RedOf(c) >= 20 && datakit::RedOf(c) > datakit::BlueOf(c) + 10) << x;
  }
}

}  // namespace

namespace {

// Without the outline fonts (here: a folder that does not hold them) the
// kit still writes everything, with its drawn patterns.
TEST(DemoLook, WithoutTheOutlineFontsTheKitDrawsItsPatterns) {
  datakit::SetRasterFontFolder("/nonexistent-font-folder");
  EXPECT_FALSE(datakit::KitFontsRasterised());
  for (int32_t ch : {int('A'), int(' '), 200}) {
    const datakit::KitGlyph real = datakit::KitFontGlyph(1, 0, ch), pattern = datakit::KitPatternGlyph(1, 0, ch);
    EXPECT_EQ(real.width, pattern.width) << ch;
    EXPECT_EQ(real.pixels, pattern.pixels) << ch;
  }
  datakit::KitUniGlyph a, p;
  EXPECT_TRUE(datakit::KitUniGlyphFor(1, 0, u'A', &a));
  EXPECT_TRUE(datakit::KitUniGlyphFor(1, 0, u'A', &p, true));
  EXPECT_EQ(a.bits, p.bits);
  // Buttons lose their letters but keep their size and look.
  const datakit::KitPicture ok = datakit::KitGumpArtPicture(1, 1153, true);
  EXPECT_EQ(ok.width, datakit::KitGumpArtPicture(1, 1153, false).width);
  EXPECT_FALSE(datakit::BuildFonts(1).empty());
  datakit::SetRasterFontFolder("");
}

}  // namespace
