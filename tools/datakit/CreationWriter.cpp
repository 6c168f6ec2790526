/*
 * Builds what the character creation screens read: the profession list and credits as text files,
 * names and descriptions in two languages, and the pictures painted in code. One constant table of
 * professions feeds both the list, which refers to its texts by number, and the text table, which
 * stores them under the same numbers. For pictures, one test tells which numbers belong here, a
 * scan with that test lists them, and a dispatcher paints the number asked for. The public
 * functions share only constant tables, so none depends on another having run first.
 */
#include "tools/datakit/CreationWriter.h"

#include <cstring>
#include <iterator>

#include "platform/platform.h"
#include "tools/datakit/KitPaint.h"

namespace datakit {

namespace {

// One row gives one Begin/End block of prof.txt and one pair of texts. The number must be unique,
// because the text numbers derive from it. The art is the odd number of a pair whose even
// successor is the pressed look, so 5571 goes with 5572. A category uses only the children; any
// other row needs all three skills set.
struct KitProfession {
  const char* name;
  const char* trueName;
  int32_t number;
  int32_t art;
  bool topLevel;
  bool category;
  const char* children;
  int32_t str, dex, intel;
  const char* skills[3];
  int32_t values[3];
  const char* englishName;
  const char* englishText;
};

// Profession 4 is one of the two the client restricts.
const KitProfession kProfessions[] = {
    {"warrior", "Warrior", 1, 5571, true, false, "", 40, 30, 10, {"Swordsmanship", "Tactics", "Healing"}, {50, 30, 20},
     "Warrior", "A fighter who trusts steel and a steady hand."},
    {"mage", "Mage", 2, 5573, true, false, "", 15, 15, 50, {"Magery", "EvaluateIntelligence", "Meditation"}, {50, 30, 20},
     "Mage", "A scholar of the arcane, frail of body and sharp of mind."},
    {"crafts", "Crafts", 6, 5575, true, true, "smith, tailor", 0, 0, 0, {}, {}, "Crafts",
     "Makers of things: choose a craft."},
    {"smith", "Smith", 3, 5577, false, false, "", 50, 20, 10, {"Blacksmith", "Mining", "ArmsLore"}, {50, 30, 20},
     "Smith", "Works ore into tools and arms."},
    {"tailor", "Tailor", 7, 5579, false, false, "", 25, 35, 20, {"Tailoring", "Cooking", "Fishing"}, {50, 30, 20},
     "Tailor", "Cuts and sews cloth and leather."},
    {"necromancer", "Necromancer", 4, 5581, true, false, "", 25, 20, 35, {"Necromancy", "SpiritSpeak", "Meditation"},
     {50, 30, 20}, "Necromancer", "A dealer with the dead, for the far lands only."},
};

// Each row is one town, with two texts that become separate entries. Rows carry no number, so keep
// the German table in the same town order.
const char* const kCityTexts[9][2] = {
    {"Ashford, a market town on the western road.", "Its mills grind grain for half the coast."},
    {"Fenwick, a village of reed roofs in the marsh.", "The ferrymen know every channel."},
    {"Harrowgate, the walled town of the old kings.", "Its gate has never been taken."},
    {"Millbrook, where the river turns a dozen wheels.", "Carpenters and smiths keep busy here."},
    {"Stonehelm, a fortress town cut into the hill.", "The guard trains new blades each spring."},
    {"Oakmere, a lake town among great trees.", "Hunters and bowyers gather at its inn."},
    {"Duskvale, a quiet vale in the southern hills.", "Scholars come for its library."},
    {"Thornby, a hamlet at the forest's edge.", "Few visitors, many stories."},
    {"Wyncliff, a port on the white cliffs.", "Ships leave for the islands at every tide."},
};

// The professions and towns in German, in the order of the English tables.
const char* const kProfessionsGerman[][2] = {
    {"Krieger", "Ein Kämpfer, der auf Stahl und eine ruhige Hand vertraut."},
    {"Magier", "Ein Gelehrter des Arkanen, schwach am Leib und scharf im Geist."},
    {"Handwerk", "Leute, die Dinge machen: wähle ein Handwerk."},
    {"Schmied", "Formt Erz zu Werkzeug und Waffen."},
    {"Schneider", "Schneidet und näht Stoff und Leder."},
    {"Totenbeschwörer", "Einer, der mit den Toten handelt, nur in den fernen Landen."},
};

const char* const kCityTextsGerman[9][2] = {
    {"Ashford, eine Marktstadt an der Weststraße.", "Ihre Mühlen mahlen Korn für die halbe Küste."},
    {"Fenwick, ein Dorf mit Schilfdächern im Moor.", "Die Fährleute kennen jeden Kanal."},
    {"Harrowgate, die ummauerte Stadt der alten Könige.", "Ihr Tor wurde nie genommen."},
    {"Millbrook, wo der Fluss ein Dutzend Räder dreht.", "Tischler und Schmiede haben hier viel zu tun."},
    {"Stonehelm, eine Festungsstadt im Hügel.", "Die Wache bildet jeden Frühling neue Klingen aus."},
    {"Oakmere, eine Seestadt zwischen großen Bäumen.", "Jäger und Bogner treffen sich in ihrem Gasthaus."},
    {"Duskvale, ein stilles Tal in den südlichen Hügeln.", "Gelehrte kommen wegen der Bibliothek."},
    {"Thornby, ein Weiler am Waldrand.", "Wenige Besucher, viele Geschichten."},
    {"Wyncliff, ein Hafen an den weißen Klippen.", "Mit jeder Flut fahren Schiffe zu den Inseln."},
};

// The tables' literals must be UTF-8, umlauts included, since the language sections hold UTF-16
// texts.
std::u16string Wide(const std::string& text) { return Utf16FromUtf8(text); }

// Grey levels: the hueing spans read the source's brightness.
uint16_t Grey(int32_t level) { return Solid(level, level, level); }

// Both corners are inclusive: 0 to 23 covers 24 pixels. Swapped corners draw nothing.
void FillRect(KitPicture* p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t c) {
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x) Put(p, x, y, c);
}

// Tests the ellipse equation multiplied by both squared radii, which avoids division and its
// rounding. With radii 20 and 24 the limit is 400 * 576 = 230400, and a point 20 to the side
// reaches exactly that, so the rim is included.
void FillEllipse(KitPicture* p, int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint16_t c) {
  for (int32_t y = cy - ry; y <= cy + ry; ++y)
    for (int32_t x = cx - rx; x <= cx + rx; ++x) {
      const int64_t dx = x - cx, dy = y - cy;
      if (dx * dx * ry * ry + dy * dy * rx * rx <= int64_t(rx) * rx * ry * ry) Put(p, x, y, c);
    }
}

// The preview's layers share one canvas, so that they line up when drawn
// at one point.
constexpr int32_t kFigureWidth = 160, kFigureHeight = 300, kCx = 80;

// The garments in FigureLayer are measured against these numbers, so change them together. One
// empty column separates torso and arm: the female torso ends 24 from the centre and the arm
// starts at 26. The neck comes after the head and covers its lowest rows.
void Body(KitPicture* p, bool female) {
  const uint16_t skin = Grey(22), shade = Grey(18);
  FillEllipse(p, kCx, 40, 20, 24, skin);
  FillRect(p, kCx - 7, 60, kCx + 7, 72, shade);
  FillRect(p, kCx - (female ? 24 : 30), 72, kCx + (female ? 24 : 30), 160, skin);
  FillRect(p, kCx - (female ? 36 : 44), 76, kCx - (female ? 26 : 32), 170, shade);
  FillRect(p, kCx + (female ? 26 : 32), 76, kCx + (female ? 36 : 44), 170, shade);
  FillRect(p, kCx - 24, 160, kCx - 4, 290, skin);
  FillRect(p, kCx + 4, 160, kCx + 24, 290, skin);
}

// Takes only numbers that IsFigureLayer accepts, because the default branch draws hair for
// whatever has no case and is no beard.
KitPicture FigureLayer(int32_t number) {
  KitPicture p = Blank(kFigureWidth, kFigureHeight);
  switch (number) {
    case 1888: Body(&p, true); break;
    case 1889: Body(&p, false); break;
    case 1890:
    case 1891: FillRect(&p, kCx - 24, 150, kCx + 24, 166, Rgb(20, 18, 14)); break;
    // The legs run from 26 to 3 off the centre and so cover the body's, which run from 24 to 4.
    case 1848: FillRect(&p, kCx - 26, 150, kCx + 26, 176, Grey(20));
      FillRect(&p, kCx - 26, 176, kCx - 3, 282, Grey(20));
      FillRect(&p, kCx + 3, 176, kCx + 26, 282, Grey(20));
      break;
    case 1892:
      // The skirt gains a pixel on each side every four rows, from 26 off the centre at row 150 to
      // 50 at row 249.
      for (int32_t y = 150; y < 250; ++y) FillRect(&p, kCx - 26 - (y - 150) / 4, y, kCx + 26 + (y - 150) / 4, y, Grey(20));
      break;
    case 1849:
    case 1812: {
      // Half the shirt's width, two more than the torso below it: 26 over the female 24, 32 over
      // the male 30. The sleeves, 12 further out, hide the arms down to row 120 and leave the rest
      // bare.
      const int32_t half = number == 1812 ? 26 : 32;
      FillRect(&p, kCx - half, 70, kCx + half, 158, Grey(24));
      FillRect(&p, kCx - half - 12, 74, kCx - half, 120, Grey(24));
      FillRect(&p, kCx + half, 74, kCx + half + 12, 120, Grey(24));
      break;
    }
    default:
      if (number >= 1881 && number <= 1887) {
        // Facial hair: a beard of a length that grows with the style.
        const int32_t length = 6 + (number - 1881) * 3;
        // The length is the vertical radius, so the beard grows both up and down: style 1887 has
        // 24 and spans rows 34 to 82.
        FillEllipse(&p, kCx, 58, 14, length, Grey(26));
      } else {
        // Hair: a cap, with a length of its own per style.
        const int32_t length = 10 + (number % 7) * 6;
        FillEllipse(&p, kCx, 28, 23, 16, Grey(26));
        // The strands hang beside the face from the cap's middle row. Lengths repeat every seven
        // numbers: 1836 and 1843 both give 10 + 2 * 6 = 22, ending at row 50.
        FillRect(&p, kCx - 22, 28, kCx - 16, 28 + length, Grey(26));
        FillRect(&p, kCx + 16, 28, kCx + 22, 28 + length, Grey(26));
      }
      break;
  }
  return p;
}

// Keep in step with the switch in FigureLayer: a layer added only there would be neither listed
// nor painted as a figure. 1836 to 1847 and 1870 to 1880 are hair, 1881 to 1887 beards.
bool IsFigureLayer(int32_t n) {
  return (n >= 1888 && n <= 1892) || n == 1848 || n == 1849 || n == 1812 || (n >= 1836 && n <= 1847) ||
         (n >= 1870 && n <= 1887);
}

// The border colour fills the whole area first and the body covers all but a one-pixel frame. A
// side of two pixels or less leaves no body.
KitPicture Filled(int32_t w, int32_t h, uint16_t body, uint16_t border) {
  KitPicture p = Blank(w, h);
  FillRect(&p, 0, 0, w - 1, h - 1, border);
  FillRect(&p, 1, 1, w - 2, h - 2, body);
  return p;
}

// A profession's icon: a coloured shield with a pale rim, darker pressed.
KitPicture ProfessionIcon(int32_t number) {
  const bool pressed = number % 2 == 0;
  const uint16_t colours[] = {Rgb(20, 6, 4), Rgb(6, 8, 22), Rgb(18, 14, 4), Rgb(10, 10, 12), Rgb(6, 16, 8), Rgb(12, 4, 14)};
  // Halving gives both looks of a pair the same colour: 5573 and 5574 both give index 1, 5581 and
  // 5582 index 5.
  const uint16_t c = colours[size_t((number - 5571) / 2) % 6];
  KitPicture p = Blank(56, 56);
  FillEllipse(&p, 28, 28, 26, 26, Rgb(28, 26, 20));
  FillEllipse(&p, 28, 28, 22, 22, pressed ? Brighten(c, -4) : c);
  return p;
}

}  // namespace

std::string KitProfessionText() {
  std::string out = "# Professions offered to a new character\n\n";
  for (const KitProfession& p : kProfessions) {
    out += "Begin\n";
    out += std::string("\tName\t") + p.name + "\n";
    out += std::string("\tTrueName \"") + p.trueName + "\"\n";
    out += "\tDesc\t" + std::to_string(p.number) + "\n";
    // AddCreationTexts stores the texts by the same formula, so change both together. Profession 3
    // gets 1062206 for its name and 1062207 for its description.
    out += "\tNameId\t" + std::to_string(kKitProfessionTexts + 2 * p.number) + "\n";
    out += "\tDescId\t" + std::to_string(kKitProfessionTexts + 2 * p.number + 1) + "\n";
    out += "\tGump\t" + std::to_string(p.art) + "\n";
    // The line is left out rather than written as false. Smith and tailor lack it and are named in
    // the crafts entry's Children line instead.
    if (p.topLevel) out += "\tTopLevel\ttrue\n";
    out += std::string("\tType\t") + (p.category ? "Category" : "Profession") + "\n";
    // The branch also protects the skill loop: a category's skill pointers are null and must not
    // be appended to a string.
    if (p.category) {
      out += std::string("\tChildren\t") + p.children + "\n";
    } else {
      out += "\tStat\tStr " + std::to_string(p.str) + "\n";
      out += "\tStat\tDex, " + std::to_string(p.dex) + "\n";
      out += "\tStat\tInt " + std::to_string(p.intel) + "\n";
      for (int k = 0; k < 3; ++k) out += std::string("\tSkill\t") + p.skills[k] + " " + std::to_string(p.values[k]) + "\n";
    }
    out += "End\n\n";
  }
  return out;
}

std::string KitCreditsText() {
  return "! defaultcolor #C8C8C8 song 8 song 9\n"
         "! color #FFD040 font 1\n"
         "Kestra Online\n"
         "\n"
         "! color #80C0FF\n"
         "Design and programming\n"
         "The client team\n"
         "\n"
         "! color #80C0FF\n"
         "World and art\n"
         "The makers of the demo kit\n"
         "\n"
         "! color #80C0FF\n"
         "Music\n"
         "The loopback orchestra\n"
         "\n"
         "\n"
         "! color #FFD040\n"
         "Thank you for playing\n";
}

// Stops at the first failure: if prof.txt cannot be written, credits.dat is not tried, and if
// credits.dat fails, prof.txt stays behind.
bool WriteCreationFiles(const std::string& folder) {
  const std::string professions = KitProfessionText(), credits = KitCreditsText();
  return plat::WriteWholeFile(plat::JoinPath(folder, "prof.txt"), professions.data(), professions.size()) &&
         plat::WriteWholeFile(plat::JoinPath(folder, "credits.dat"), credits.data(), credits.size());
}

void AddCreationTexts(ClilocEntries& table, bool german) {
  // Only the row count is checked here. The German rows are matched by position, so a profession
  // inserted in one table must go to the same place in the other.
  static_assert(std::size(kProfessionsGerman) == std::size(kProfessions));
  for (size_t n = 0; n < std::size(kProfessions); ++n) {
    const KitProfession& p = kProfessions[n];
    table[kKitProfessionTexts + 2 * p.number] = german ? kProfessionsGerman[n][0] : p.englishName;
    table[kKitProfessionTexts + 2 * p.number + 1] = german ? kProfessionsGerman[n][1] : p.englishText;
  }
}

// Appends two sections for one language and keeps those already in the list. Only the exact code
// "deu" selects German; any other gets the English texts.
void AddCreationSections(std::vector<LanguageSectionData>& sections, const std::string& code) {
  LanguageSectionData professions;
  professions.code = code;
  professions.name = "professn";
  professions.texts = {Wide(code == "deu" ? "Eigene Wahl" : "Advanced")};
  sections.push_back(professions);

  LanguageSectionData cities;
  cities.code = code;
  cities.name = "citytext";
  const bool german = code == "deu";
  // Each group of texts closes with its own ".END": first the introduction, then two texts per
  // town. That makes 2 + 9 * 3 = 29 entries, with town n, counted from 0, starting at entry 2 + 3
  // * n.
  cities.texts = {Wide(german ? "Wähle die Stadt, in der dein Weg beginnt." : "Choose the town where your road starts."),
                  Wide(".END")};
  // Both tables must have the same dimensions; otherwise the conditional would yield a pointer,
  // which a range loop cannot walk.
  for (const auto& text : german ? kCityTextsGerman : kCityTexts) {
    cities.texts.push_back(Wide(text[0]));
    cities.texts.push_back(Wide(text[1]));
    cities.texts.push_back(Wide(".END"));
  }
  sections.push_back(cities);
}

// Must accept exactly the numbers that KitCreationGumpPicture has a branch for. The last range is
// the six icon pairs of the professions.
bool IsKitCreationGumpArt(int32_t n) {
  return (n >= 213 && n <= 216) || IsFigureLayer(n) || n == 1800 || n == 1280 || (n >= 5504 && n <= 5506) ||
         (n >= 5571 && n <= 5582);
}

void AddCreationGumpArtNumbers(std::vector<int32_t>* numbers) {
  // Scanning upwards appends the numbers in ascending order without duplicates. The highest is now
  // 5582; an art numbered 6000 or more needs a higher bound.
  for (int32_t n = 0; n < 6000; ++n)
    if (IsKitCreationGumpArt(n)) numbers->push_back(n);
}

// Call it only for numbers that IsKitCreationGumpArt accepts, since whatever matches no branch is
// painted as a profession icon.
KitPicture KitCreationGumpPicture(int32_t number) {
  // The slider: two 12-pixel ends and three 24-pixel middles make the
  // 96-pixel scale; the thumb is 16 wide.
  if (number == 213 || number == 215) return Filled(12, 16, Rgb(8, 7, 5), Rgb(20, 16, 8));
  if (number == 214) {
    KitPicture p = Filled(24, 16, Rgb(8, 7, 5), Rgb(20, 16, 8));
    // The groove crosses the full width, side borders included, so that it runs on unbroken
    // through adjoining middle pieces.
    FillRect(&p, 0, 7, 23, 8, Rgb(24, 20, 10));
    return p;
  }
  if (number == 216) return Filled(16, 16, Rgb(26, 22, 8), Rgb(12, 8, 2));
  if (IsFigureLayer(number)) return FigureLayer(number);
  // Has the size of the figure's canvas, so the layers fit over it at the same point.
  if (number == 1800) return Filled(kFigureWidth, kFigureHeight, Rgb(4, 4, 6), Rgb(14, 12, 8));
  if (number == 1280) {
    KitPicture p = Blank(640, 480);
    // Integer division makes flat bands instead of a smooth fade: the levels go from 1, 1, 3 in
    // the top row to 8, 6, 14 in the bottom one.
    for (int32_t y = 0; y < 480; ++y)
      for (int32_t x = 0; x < 640; ++x) Put(&p, x, y, Solid(1 + y / 60, 1 + y / 80, 3 + y / 40));
    return p;
  }
  if (number >= 5504 && number <= 5506) {
    KitPicture p = Blank(56, 56);
    FillEllipse(&p, 28, 28, 26, 26, Rgb(28, 26, 20));
    FillEllipse(&p, 28, 28, 22, 22, number == 5506 ? Rgb(14, 14, 16) : Rgb(18, 18, 22));
    // The two bars form a cross centred on 28, 28 and are painted last, over the face. 5504 and
    // 5505 come out identical; only 5506 has a darker face.
    FillRect(&p, 26, 12, 30, 44, Rgb(28, 26, 20));
    FillRect(&p, 12, 26, 44, 30, Rgb(28, 26, 20));
    return p;
  }
  return ProfessionIcon(number);
}

}  // namespace datakit
