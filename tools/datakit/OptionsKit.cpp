/*
 * Draws the art of an options window by number and supplies the window's texts. Labelled art comes
 * from a table that Find searches, while most unlabelled pieces have their own constants. The
 * membership test, the number list and the painter each handle those constants separately, so a
 * new piece has to be added to all three. The layout is independent of the art: it picks English
 * or German texts, converts them to UTF-16, and AddOptionsSection wraps them as a language
 * section.
 */
#include "tools/datakit/OptionsKit.h"

#include <algorithm>
#include <cstring>

#include "tools/datakit/GumpArtStyle.h"
#include "tools/datakit/KitPaint.h"

namespace datakit {

namespace {

// The kind of piece is not stored: no label means a plain frame, a label on art taller than
// kTabMinHeight means a tab, and any other label means a button.
struct OptionsArt {
  int32_t number;
  int32_t width, height;
  const char* label;   // a button's label; null for plain pieces
  int32_t state;       // 0 up, 1 lit, 2 pressed
};

// The tabs' two forms: shown (darker) and selected, each with the name of
// its page, as the window's heading names the page shown. Arts 225, 236 and
// 227 (the selected tabs 5, 4 and 6) are the property window's icons too:
// the labelled buttons' kit paints those.
constexpr OptionsArt kArts[] = {
    {5000, 24, 24, nullptr, 0}, {5001, 24, 24, nullptr, 0},
    {218, 40, 60, "Sound", 0}, {217, 40, 60, "Sound", 1}, {220, 40, 60, "Display", 0}, {219, 40, 60, "Display", 1},
    {224, 40, 60, "Interface", 0}, {223, 40, 60, "Interface", 1}, {237, 40, 60, "Macros", 0},
    {226, 40, 60, "Speech", 0}, {228, 40, 60, "Chat", 0}, {230, 40, 60, "Combat", 0}, {229, 40, 60, "Combat", 1},
    {232, 40, 60, "Game", 0}, {231, 40, 60, "Game", 1}, {235, 40, 60, "Filters", 0}, {234, 40, 60, "Filters", 1},
    {243, 80, 22, "Cancel", 0}, {241, 80, 22, "Cancel", 2}, {242, 80, 22, "Cancel", 1},
    {239, 80, 22, "Apply", 0}, {240, 80, 22, "Apply", 2}, {238, 80, 22, "Apply", 1},
    {246, 80, 22, "Defaults", 0}, {244, 80, 22, "Defaults", 2}, {245, 80, 22, "Defaults", 1},
    {249, 80, 22, "Okay", 0}, {248, 80, 22, "Okay", 2}, {247, 80, 22, "Okay", 1},
    {2450, 50, 22, "Enter", 0}, {2451, 50, 22, "Enter", 2}, {2452, 50, 22, "Enter", 1},
    {2455, 50, 22, "Back", 0}, {2454, 50, 22, "Back", 2}, {2453, 50, 22, "Back", 1},
    {2460, 50, 22, "New", 0}, {2461, 50, 22, "New", 2}, {2462, 50, 22, "New", 1},
    {2463, 50, 22, "Delete", 0}, {2464, 50, 22, "Delete", 2}, {2465, 50, 22, "Delete", 1},
    {2466, 50, 22, "<", 0}, {2467, 50, 22, "<", 2}, {2468, 50, 22, "<", 1},
    {2469, 50, 22, ">", 0}, {2470, 50, 22, ">", 2}, {2471, 50, 22, ">", 1},
    {2472, 90, 22, "Password", 0}, {2473, 90, 22, "Password", 2}, {2474, 90, 22, "Password", 1},
};
// Pieces without a label: the swatch, the toggles, the password field and
// the two lists (each with its ruled art beside it).
constexpr int32_t kSwatch = 212, kToggleOff = 2151, kToggleOn = 2153, kToggleHover = 2154, kField = 2440;
// Both are taken with their neighbours, so the lists cover 2430 to 2434; moving either number
// shifts that range in the test and in the number list.
constexpr int32_t kProfanityList = 2431, kIgnoreList = 2433;
// The radio buttons (not chosen, chosen) of the option rows and of the
// server's layouts: a ring, and a ring with a dot.
constexpr int32_t kRadioOff = 208, kRadioOn = 209, kRadioSide = 16;
// The tabs are the window's only arts taller than its buttons.
constexpr int32_t kTabMinHeight = 40;

// The pointer leads into a constant table and stays valid for the whole run. Null also comes back
// for the pieces that have their own constants.
const OptionsArt* Find(int32_t number) {
  for (const OptionsArt& a : kArts)
    if (a.number == number) return &a;
  return nullptr;
}

// Paints a border two pixels wide and fills the rest with body. With hollow set, body is ignored
// and the inside keeps what Blank left there.
KitPicture Framed(int32_t w, int32_t h, uint16_t body, uint16_t border, bool hollow) {
  KitPicture p = Blank(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const bool edge = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
      if (edge) Put(&p, x, y, border);
      else if (!hollow) Put(&p, x, y, body);
    }
  return p;
}

}  // namespace

// Null stands both for a number outside the table and for an entry without a label, such as 5000;
// IsKitOptionsGumpArt tells whether the art belongs here.
const char* KitOptionsArtLabel(int32_t number) {
  const OptionsArt* a = Find(number);
  return a ? a->label : nullptr;
}

bool IsKitOptionsGumpArt(int32_t number) {
  if (number >= kProfanityList - 1 && number <= kIgnoreList + 1) return true;
  for (int32_t n : {kRadioOff, kRadioOn, kSwatch, kToggleOff, kToggleOn, kToggleHover, kField})
    if (n == number) return true;
  return Find(number) != nullptr;
}

// Appends without clearing, so numbers already in the vector stay. None is added twice, as the
// table, the single constants and the range 2430 to 2434 do not overlap.
void AddOptionsGumpArtNumbers(std::vector<int32_t>* numbers) {
  for (const OptionsArt& a : kArts) numbers->push_back(a.number);
  for (int32_t n : {kRadioOff, kRadioOn, kSwatch, kToggleOff, kToggleOn, kToggleHover, kField}) numbers->push_back(n);
  for (int32_t n = kProfanityList - 1; n <= kIgnoreList + 1; ++n) numbers->push_back(n);
}

// Expects a number that IsKitOptionsGumpArt accepts. A foreign one is not reported: whatever
// matches no branch gets the last picture, the framed list of 160 by 100, which is how 2430 to
// 2434 reach theirs.
KitPicture KitOptionsGumpPicture(int32_t number) {
  const uint16_t ink = Solid(3, 3, 4), stone = Solid(14, 13, 11), lit = Solid(22, 20, 14);
  if (const OptionsArt* a = Find(number)) {
    KitPicture p = Blank(a->width, a->height);
    if (!a->label) return Framed(a->width, a->height, stone, ink, false);
    // Tabs are 60 high and labelled buttons 22, so the limit of 40 parts them.
    if (a->height > kTabMinHeight) {
      KitPaintTab(&p, a->label, a->state == 1 ? KitChosenTabColour() : stone);
      return p;
    }
    // A pressed button keeps the stone body; only the state passed on tells it from one that is
    // up.
    KitPaintButton(&p, a->label, a->state == 1 ? lit : stone, a->state);
    return p;
  }
  if (number == kRadioOff || number == kRadioOn) {
    KitPicture p = Blank(kRadioSide, kRadioSide);
    // With 16 pixels the centre lies at 7.5, between two pixels. Doubling all distances keeps the
    // sums whole: columns 0 and 15 become -15 and 15, so the ring comes out symmetric.
    const int32_t c2 = kRadioSide - 1;   // twice the centre
    for (int32_t y = 0; y < kRadioSide; ++y)
      for (int32_t x = 0; x < kRadioSide; ++x) {
        const int32_t dx = 2 * x - c2, dy = 2 * y - c2, d2 = dx * dx + dy * dy;
        // Pixels outside the circle stay as Blank left them. Column 0 drops out entirely, since
        // even in row 7 it gives 225 + 1 = 226, above 225; the drawn circle is 14 pixels wide.
        if (d2 > c2 * c2) continue;
        // The ring is about two pixels thick: in row 7, columns 1 and 2 (170 and 122) exceed 121
        // and get ink, while column 3 (82) does not. The dot needs 49 or less, which is columns 5
        // to 10 in that row.
        if (d2 > (c2 - 4) * (c2 - 4)) Put(&p, x, y, ink);
        else if (number == kRadioOn && d2 <= 7 * 7) Put(&p, x, y, Solid(4, 18, 4));
        else Put(&p, x, y, Solid(26, 25, 22));
      }
    return p;
  }
  // The swatch is a frame whose inside stays transparent: the window paints
  // the option's colour there.
  if (number == kSwatch) return Framed(20, 16, 0, ink, true);
  // The three toggles share one size and differ only in their fill, so one can replace another in
  // place.
  if (number == kToggleOff) return Framed(16, 16, Solid(24, 24, 22), ink, false);
  if (number == kToggleOn) return Framed(16, 16, Solid(6, 22, 6), ink, false);
  if (number == kToggleHover) return Framed(16, 16, Solid(28, 28, 12), ink, false);
  if (number == kField) return Framed(120, 22, Solid(27, 26, 22), ink, false);
  // The lists: parchment with a frame; their ruled arts beside them.
  KitPicture p = Framed(160, 100, Solid(27, 25, 19), ink, false);
  return p;
}

// The result is a flat list whose order carries the meaning. After an opening note, each page
// starts with ## and its #TAB entry, then a title and a description; pairs of a label and its
// control follow, and #END closes the list. Only the plain texts pass through t, so both languages
// have the same entries in the same places. Add a label and its control together, or the later
// pairs of that page fall out of step.
std::vector<std::u16string> KitOptionsLayout(const std::string& code) {
  // Any code but exactly deu gets English; none is refused.
  const bool de = code == "deu";
  auto t = [de](const char* en, const char* german) { return de ? german : en; };
  // In a control, brackets hold a range such as 0-255 or choices parted by a bar, and the option's
  // key, where there is one, follows the percent sign. Choices are the same in both languages.
  // Plain pointers suffice, as string literals last for the whole run.
  const std::vector<const char*> texts = {
      t("Some changes take effect only after the client restarts.",
        "Einige Änderungen wirken erst nach einem Neustart."),
      "##", "#TAB0", t("Sound", "Klang"), t("Sound, music and their volumes.", "Klang, Musik und Lautstärke."),
      t("Play sound effects", "Klänge spielen"), "#CHECKBOX%Sound",
      t("Play music", "Musik spielen"), "#CHECKBOX%Music",
      t("Play footsteps", "Schritte hören"), "#CHECKBOX%Footsteps",
      t("Combat music", "Kampfmusik"), "#CHECKBOX%CombatMusic",
      t("Sound volume", "Lautstärke der Klänge"), "#SLIDER[0-255]%SoundVol",
      t("Music volume", "Lautstärke der Musik"), "#SLIDER[0-255]%MusicVol",
      t("8-bit sound", "8-Bit-Klang"), "#CHECKBOX%Sound8Bit$",
      t("Reverse the speakers", "Lautsprecher tauschen"), "#CHECKBOX%ReverseSpeakers$",
      "##", "#TAB1", t("Display", "Anzeige"), t("The screen and the game area.", "Bildschirm und Spielbereich."),
      t("Full screen", "Vollbild"), "#CHECKBOX%FullScreen",
      t("Game area", "Spielbereich"), "#RADIO[640x480|800x600]%GamePlayWindowSize",
      t("Full screen resolution", "Vollbildauflösung"), "#RADIO[640x480|800x600]%FullScreenRes",
      t("Skip frames when slow", "Bilder auslassen"), "#CHECKBOX%FrameSkipping",
      t("Coloured lighting", "Farbiges Licht"), "#CHECKBOX%ColoredLighting",
      t("Dark nights", "Dunkle Nächte"), "#CHECKBOX%DarkNights",
      t("Page flipping", "Seitenwechsel"), "#CHECKBOX%PageFlip$",
      t("16-bit 565 colours", "16-Bit-Farben 565"), "#CHECKBOX%Use565$",
      "##", "#TAB3", t("Interface", "Oberfläche"), t("Windows, help and tooltips.", "Fenster, Hilfe und Tooltips."),
      t("Offset new windows", "Neue Fenster versetzen"), "#CHECKBOX%OffsetGumps",
      t("Arrange minimised windows", "Minimierte Fenster ordnen"), "#CHECKBOX%AutoArrangeMinimized",
      t("Show tooltips", "Tooltips zeigen"), "#CHECKBOX%UseToolTips",
      t("Tooltip delay", "Tooltip-Verzögerung"), "#SLIDER[0-5000]%ToolTipPreDelay",
      t("Tooltip colour", "Tooltip-Farbe"), "#COLOR%ToolTipTextColor",
      t("Tooltip font", "Tooltip-Schrift"), "#UNIFONT%ToolTipFont",
      t("Popup help", "Hilfe einblenden"), "#CHECKBOX%PopupHelpEnabled",
      t("Popup help colour", "Farbe der Hilfe"), "#COLOR%PopupHelpTextColor",
      t("Disable the menu bar", "Menüleiste aus"), "#CHECKBOX%DisableMenubar",
      t("Property display", "Eigenschaften"), "#RADIO[At Icon|Always Up|Follow Mouse|Single Click]%ItemPropsMode",
      "##", "#TAB4", t("Macros", "Makros"), t("Keys that run a list of actions.", "Tasten für Aktionslisten."),
      t("Key", "Taste"), "#DUMMY", t("with", "mit"), "#DUMMY", t("Shift", "Umschalt"), "#DUMMY",
      t("Alt", "Alt"), "#DUMMY", t("Ctrl", "Strg"), "#DUMMY", t("Actions", "Aktionen"), "#DUMMY",
      "##", "#TAB5", t("Speech", "Sprechen"), t("How speech looks and sounds.", "Wie Gesprochenes aussieht."),
      t("Speech colour", "Farbe beim Sprechen"), "#HUE%%SpeechHue",
      t("Emote colour", "Emotefarbe"), "#HUE%%EmoteHue",
      t("Party message colour", "Farbe der Gruppe"), "#HUE%%PartyMessageColor",
      t("Speech font", "Schrift beim Sprechen"), "#UNIFONT%BarkFontNumber",
      t("Scale speech times", "Sprechzeiten anpassen"), "#CHECKBOX%ScaleBarkTimes",
      t("Speech time", "Sprechzeit"), "#SLIDER[50-300]%BarkTimeModifier",
      t("Unicode speech", "Unicode beim Sprechen"), "#CHECKBOX%UnicodeSpeech$",
      "##", "#TAB6", t("Chat", "Chat"), t("The chat windows' colours and font.", "Farben und Schrift im Chat."),
      t("Input", "Eingabe"), "#COLOR%ChatColorInput",
      t("Names", "Namen"), "#COLOR%ChatColorName",
      t("Text", "Text"), "#COLOR%ChatColorText",
      t("System messages", "Systemmeldungen"), "#COLOR%ChatColorSystemMessage",
      t("Chat font", "Chatschrift"), "#UNIFONT%ChatFontNumber",
      t("Messenger", "Messenger"), "#CHECKBOX%EnableMessenger$",
      "##", "#TAB7", t("Combat", "Kampf"), t("Fighting and the colours of others.", "Kampf und Farben."),
      t("Hold Tab for combat", "Tab für Kampf halten"), "#CHECKBOX%HoldTabForCombat",
      t("Query before a criminal act", "Vor Verbrechen fragen"), "#CHECKBOX%NotorietyQuery",
      t("Innocent", "Unschuldig"), "#HUE%HighlightColorInnocent",
      t("Friend", "Freund"), "#HUE%HighlightColorFriend",
      t("Can be attacked", "Angreifbar"), "#HUE%HighlightColorCanAttack",
      t("Criminal", "Verbrecher"), "#HUE%HighlightColorCriminal",
      t("Enemy", "Feind"), "#HUE%HighlightColorEnemy",
      t("Murderer", "Mörder"), "#HUE%HighlightColorMurderer",
      "##", "#TAB8", t("Game", "Spiel"), t("Walking and the world.", "Laufen und die Welt."),
      t("Always run", "Immer rennen"), "#CHECKBOX%AlwaysRun",
      t("Find paths", "Wege suchen"), "#CHECKBOX%AllowPathfind",
      t("Transparency circle", "Transparenzkreis"), "#CHECKBOX%UseCircleTrans",
      t("Circle radius", "Kreisradius"), "#SLIDER[2-256]%CircleTransRadius",
      t("Tree canopies", "Baumkronen"), "#CHECKBOX%TreeCanopies",
      t("Save the journal", "Tagebuch speichern"), "#CHECKBOX%SaveJournal",
      t("Language", "Sprache"), "#RADIO[English|Deutsch]%Language",
      "##", "#TAB9", t("Filters", "Filter"), t("Speech filters and the ignore list.", "Filter und Ignorierliste."),
      t("Obscenity filter", "Schimpfwortfilter"), "#DUMMY%ObscenityFilter",
      t("Ignore list", "Ignorieren"), "#DUMMY",
      t("Password", "Passwort"), "#DUMMY%FilterPWOn",
      t("New password", "Neues Passwort"), "#DUMMY",
      "#END"};
  std::vector<std::u16string> out;
  for (const char* text : texts) out.push_back(Utf16FromUtf8(text));
  return out;
}

// Appends without looking for an earlier section, so two calls with one code leave two sections.
// An unknown code is kept as the section's code, though its texts are English.
void AddOptionsSection(std::vector<LanguageSectionData>& sections, const std::string& code) {
  LanguageSectionData s;
  s.code = code;
  s.name = "options";
  s.texts = KitOptionsLayout(code);
  sections.push_back(std::move(s));
}

}  // namespace datakit
