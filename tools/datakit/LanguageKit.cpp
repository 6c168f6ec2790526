// The language folder of a seeded installation: English and German string
// tables and sections, with the numbers and entries the client's windows
// ask for. The German tables leave some strings out on purpose, so that an
// installation shows the English text merged under the German one.
#include "tools/datakit/PropertyHelpKit.h"
#include <cstdio>

#include "LanguageWriter.h"
#include "tools/datakit/CreationWriter.h"
#include "tools/datakit/GumpTextKit.h"
#include "tools/datakit/HouseKit.h"
#include "tools/datakit/OptionsKit.h"
#include "tools/datakit/RecordWriter.h"
#include "tools/datakit/SpellDataWriter.h"
#include "platform/platform.h"

namespace {

std::u16string Wide(const std::string& utf8) {
  // The kit's texts are ASCII and Latin-1 letters written as UTF-8.
  std::u16string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const uint8_t b = uint8_t(utf8[i]);
    if (b < 0x80 || i + 1 >= utf8.size()) {
      out.push_back(b);
    } else {
      out.push_back(char16_t(((b & 0x1F) << 6) | (uint8_t(utf8[++i]) & 0x3F)));
    }
  }
  return out;
}

bool German(const std::string& code) { return code == "deu"; }

const char* const kSkillsEnglish[52] = {
    "Alchemy", "Archery", "Armoury", "Astronomy", "Beast Lore", "Bowcraft",
    "Brewing", "Camping", "Carpentry", "Cartography", "Climbing", "Cooking",
    "Dancing", "Diplomacy", "Disguise", "Engraving", "Farming", "Fencing",
    "First Aid", "Fishing", "Foraging", "Glassblowing", "Heraldry", "Herbalism",
    "History", "Hunting", "Jewelcraft", "Leatherwork", "Lockpicking", "Masonry",
    "Meditation", "Mining", "Navigation", "Oratory", "Painting", "Poetry",
    "Pottery", "Riding", "Runecraft", "Sailing", "Scribing", "Sculpting",
    "Singing", "Slinging", "Spearfighting", "Stealth", "Swimming", "Tactics",
    "Tailoring", "Tracking", "Weaving", "Woodcutting",
};

const char* const kSkillsGerman[52] = {
    "Alchemie", "Bogenschießen", "Waffenkammer", "Sternkunde", "Tierkunde", "Bogenbau",
    "Brauen", "Lagern", "Tischlerei", "Kartografie", "Klettern", "Kochen",
    "Tanzen", "Diplomatie", "Verkleiden", "Gravieren", "Ackerbau", "Fechten",
    "Erste Hilfe", "Fischen", "Sammeln", "Glasblasen", "Wappenkunde", "Kräuterkunde",
    "Geschichte", "Jagen", "Juwelierkunst", "Lederarbeit", "Schlossknacken", "Steinmetzkunst",
    "Meditation", "Bergbau", "Navigation", "Redekunst", "Malen", "Dichtkunst",
    "Töpfern", "Reiten", "Runenkunde", "Segeln", "Schreiben", "Bildhauerei",
    "Singen", "Schleudern", "Speerkampf", "Schleichen", "Schwimmen", "Taktik",
    "Schneidern", "Fährtenlesen", "Weben", "Holzfällen",
};

}  // namespace

std::vector<LanguageCodeEntry> KitLanguageCodes() {
  return {
      {"enu", 101, "English", "United States"}, {"deu", 102, "German", "Germany"},
      {"fra", 103, "French", "France"},         {"jpn", 104, "Japanese", "Japan"},
      {"kor", 105, "Korean", "Korea"},          {"chs", 106, "Chinese", "China"},
      {"cht", 107, "Chinese", "Taiwan"},        {"esn", 108, "Spanish", "Spain"},
  };
}

const char* datakit::KitSkillName(int32_t skill) {
  return skill >= 0 && skill < 52 ? kSkillsEnglish[skill] : "";
}

ClilocEntries KitClilocTable(const std::string& code) {
  const bool de = German(code);
  ClilocEntries t;
  for (int n = 0; n < 52; ++n) t[1044060 + n] = de ? kSkillsGerman[n] : kSkillsEnglish[n];
  // Weapon abilities 1 to 13 and the invalid one.
  t[1028838] = de ? "Ungültig" : "Invalid";
  for (int n = 1; n <= datakit::kKitAbilityCount; ++n) {
    t[1028837 + n] = datakit::KitAbilityName(n);
    t[1061692 + n] = std::string(datakit::KitAbilityName(n)) + ": a special move of the weapon in hand.";
  }
  for (int32_t spell : datakit::KitSpellNumbers()) t[datakit::KitSpellNameString(spell)] = datakit::KitSpellName(spell);
  // Item names: string 1020000 + graphic.
  t[1020000 + 3821] = de ? "Goldmünze" : "gold coin";
  t[1020000 + 3701] = de ? "Rucksack" : "backpack";
  // Every house piece is named: the world's tooltip over one asks for it.
  for (const datakit::KitItemTile& tile : datakit::KitHouseTiles()) t[1020000 + tile.graphic] = tile.name;
  t[1037009] = de ? "Haltbarkeit" : "Durability";
  t[1038000] = de ? "Nicht identifiziert" : "Unidentified";
  t[1043323] = "Use the server's copies of the configuration files";
  t[1043327] = de ? "Die Welt wird gespeichert. Bitte warten..." : "Saving the world. Please wait...";
  // The shard list's column headings: the shard, its ping and its loss.
  t[1044577] = "Ping";
  t[1044578] = "Loss";
  t[1044579] = "Shard";
  t[1044580] = "Search";
  t[1050039] = "~1_NUMBER~ ~2_ITEMNAME~";
  t[datakit::kKitShardWindowTooltip] = de ? "Ein Fenster, das die Welt entworfen hat" : "A window the shard designed";
  datakit::AddPropertyAndHelpStrings(t);
  t[1062042] = "You cannot do that while the house is being customised.";
  // The stairs page: whole staircases in its first row, single pieces in
  // its second.
  t[1062113] = "Stairs, full";
  t[1062114] = "Stairs, one tile";
  t[1062552] = de ? "Dürfen wir Angaben über Ihren Rechner sammeln?"
                  : "May we collect a report of your computer's hardware?";
  t[1061225] = "Select a profession";
  t[1061226] = "Advanced: choose your own skills and stats";
  t[1061170] = "Requires ~1_VALUE~";
  // The house window's counters: the budget is all the tooltip is given.
  t[1061038] = "The cost of the design";
  t[1061039] = "At most ~1_MAX~ components and ~2_MAX~ fixtures";
  static const char* const kHouseTools[] = {
      "Walls",         "Doors",          "Floors",        "Stairs",       "Teleporters",
      "Miscellaneous", "Erase",          "Pick",          "Actions",      "Back",
      "Alternate pieces", "Next page",   "Previous page", "View floor 1", "View floor 2",
      "View floor 3",  "View floor 4",   "Floor 1",       "Floor 2",      "Floor 3",
      "Floor 4",       "Help"};
  for (int n = 0; n < 22; ++n) t[1061016 + n] = kHouseTools[n];
  static const char* const kHouseActions[] = {"Backup", "Commit", "Restore", "Synch", "Clear"};
  for (int n = 0; n < 5; ++n) t[1061041 + n] = kHouseActions[n];
  t[1061047] = "Revert";
  for (int n = 1061146; n <= 1061162; ++n) t[n] = "Design help " + std::to_string(n - 1061145);
  for (int n = 1; n <= 64; ++n) t[1061289 + n] = "Spell " + std::to_string(n);
  for (int n = 0; n < 16; ++n) t[1051000 + n] = "Level " + std::to_string(n + 1);
  // The menu bar's labels.
  t[3000430] = de ? "Karte" : "Map";
  t[3001020] = de ? "Figur" : "Paperdoll";
  t[3000431] = de ? "Rucksack" : "Backpack";
  t[3000129] = de ? "Journal" : "Journal";
  t[3000130] = de ? "Talente" : "Skills";
  t[3000134] = de ? "Hilfe" : "Help";
  // Embedded-string cases of the formatter: a text that names another.
  t[1000001] = "~1_NAME~ has ~2_COUNT~ coins.";
  t[1000002] = "You learn ~#1044060~.";
  if (de) {
    // Left out so that the English texts show through the German table.
    t.erase(1043323);
    t.erase(1061039);
    t[1000001] = "~1_NAME~ hat ~2_COUNT~ Münzen.";
    t[1000002] = "Du lernst ~#1044060~.";
  }
  datakit::AddCreationTexts(t, de);
  return t;
}

std::vector<LanguageSectionData> KitLanguageSections(const std::string& code) {
  const bool de = German(code);
  std::vector<LanguageSectionData> out;
  auto section = [&](const char* name) -> LanguageSectionData& {
    out.push_back(LanguageSectionData{});
    out.back().code = code;
    out.back().name = name;
    return out.back();
  };

  // Intro subtitles, shown by frame from frame 127 of the movie (+554).
  {
    LanguageSectionData& s = section("intro");
    const char* lines[][2] = {
        {"The river remembers every town it passes.", "Der Fluss erinnert sich an jede Stadt."},
        {"Some of them still stand.", "Manche stehen noch."},
        {"Others wait to be built again.", "Andere warten darauf, neu gebaut zu werden."},
        {"Your road starts at the ford.", "Dein Weg beginnt an der Furt."},
    };
    int32_t first = 127 + 554;   // the first frame that shows a subtitle
    for (const auto& l : lines) {
      s.texts.push_back(Wide(l[de ? 1 : 0]));
      s.frames.push_back({first, first + 179});
      s.positions.push_back({40, 400});
      s.colours.push_back({255, 255, 255});
      s.fonts.push_back(0);
      first += 180;
    }
  }

  // Gump texts, one section per range of numbers; gt_5000 holds 400 so that
  // 5399 is its last, gt_2400 400 so that the chat windows' buttons (2708 to
  // 2715) have theirs.
  const std::pair<const char*, int> gumps[] = {{"gt_0000", 1010}, {"gt_1010", 200},
                                               {"gt_2000", 310},  {"gt_2310", 90},
                                               {"gt_2400", 400},  {"gt_4000", 200},
                                               {"gt_5000", 400},  {"gt_5400", 200}};
  // The texts a window shows as its tooltip from its art's number, where
  // the kit's windows use that art; every other number names itself, but
  // for those from 2600 on: the strips and frames drawn there (the chat
  // windows', the game area's edge) are no buttons and say nothing.
  constexpr int kSilentFrom = 2600, kSilentTo = 2799;
  for (const auto& [name, count] : gumps) {
    LanguageSectionData& s = section(name);
    const int base = atoi(name + 3);
    for (int i = 0; i < count; ++i) {
      const int number = base + i;
      const char* named = datakit::KitGumpTextOf(number, de);
      const bool silent = number >= kSilentFrom && number <= kSilentTo;
      s.texts.push_back(Wide(named    ? named
                             : silent ? ""
                                      : (de ? "Fenstertext " : "Gump text ") + std::to_string(number)));
    }
  }

  // Tooltips 100000 and up.
  {
    LanguageSectionData& s = section("tooltips");
    std::map<int, std::pair<const char*, const char*>> named = {
        {8, {"Log in", "Anmelden"}},
        {9, {"Account name", "Kontoname"}},
        {10, {"Password", "Passwort"}},
        {15, {"Select this shard", "Diese Welt wählen"}},
        {18, {"Back", "Zurück"}},
        {19, {"Select the recommended shard", "Empfohlene Welt wählen"}},
        {22, {"Character", "Figur"}},
        {23, {"Empty slot", "Freier Platz"}},
        {24, {"Delete this character", "Diese Figur löschen"}},
        {25, {"Create a new character", "Neue Figur erstellen"}},
        {26, {"Reconnect", "Neu verbinden"}},
        {27, {"Play", "Spielen"}},
        {58, {"Sort by name", "Nach Namen sortieren"}},
        {59, {"Sort by ping", "Nach Antwortzeit sortieren"}},
        {60, {"Sort by load", "Nach Auslastung sortieren"}},
        // The messenger's Reply and the party window's leave button, which
        // draw the same arrow as the web window's Back (18).
        {61, {"Reply", "Antworten"}},
        {62, {"Leave or disband the party", "Gruppe verlassen oder auflösen"}},
        // The shop's and the bill's areas, which have no art to name them.
        {63, {"Scroll up", "Nach oben blättern"}},
        {64, {"Scroll down", "Nach unten blättern"}},
        {65, {"Buy what the bill lists", "Kaufen, was die Rechnung nennt"}},
        {66, {"Sell what the bill lists", "Verkaufen, was die Rechnung nennt"}},
        {67, {"Clear the bill", "Rechnung leeren"}},
        // The conference chat's arrows that open its lists.
        {68, {"Choose a conference", "Konferenz wählen"}},
        {69, {"Choose a command", "Befehl wählen"}},
        // The hue picker's shade arrows, the board's new-message spot and
        // the paperdoll's minimise spot (63 and 64 serve the board's
        // arrows too).
        {70, {"Previous shade", "Vorige Schattierung"}},
        {71, {"Next shade", "Nächste Schattierung"}},
        {72, {"Post a new message", "Neue Nachricht anschlagen"}},
        {73, {"Minimise", "Verkleinern"}},
    };
    for (int i = 0; i < 100; ++i) {
      auto it = named.find(i);
      s.texts.push_back(Wide(it != named.end() ? (de ? it->second.second : it->second.first)
                                                : ("Tooltip " + std::to_string(100000 + i))));
    }
  }

  // Conference chat: labels, menu items, the command words (entries 65 to
  // 93) and the message templates of the server's sub-commands.
  {
    LanguageSectionData& s = section("chat");
    std::vector<std::string> e(110);
    e[0] = de ? "Neue Konferenz" : "New Conference";
    e[1] = de ? "Keine Konferenz" : "No Conference";
    e[2] = de ? "Befehle" : "Commands";
    // The command menu's items and the command words they put in the input
    // line: a word ends in a space when an argument follows it and in '$'
    // when the line goes at once.
    const char* menu[] = {"Private message", "Ignore",           "Stop ignoring", "Emote", "Whois",
                          "Who is here",     "Leave conference", "Kick",          "Give voice", "Help"};
    const int menuEntries[] = {3, 4, 5, 6, 7, 9, 10, 11, 12, 14};
    for (int i = 0; i < 10; ++i) e[size_t(menuEntries[i])] = menu[i];
    e[8] = "-";
    e[13] = "-";
    e[15] = "";
    e[16] = de ? "Chat-Name" : "Chat Name";
    e[17] = de ? "Name:" : "Name:";
    e[18] = de ? "Neue Konferenz" : "New Conference";
    e[19] = de ? "Name:" : "Name:";
    e[20] = de ? "Passwort:" : "Password:";
    for (int k = 1; k <= 41; ++k)
      e[size_t(20 + k)] = "Message " + std::to_string(k) + ": %1 %2";
    e[21] = de ? "%1 ist bereits in dieser Konferenz." : "%1 is already in this conference.";
    e[22] = de ? "%1 hat dich ignoriert." : "%1 is ignoring you.";
    e[57] = "%1: %2";
    e[58] = "%1: %2";
    e[59] = de ? "%1 (privat): %2" : "%1 (private): %2";
    e[62] = e[63] = e[64] = "";
    // Entry 65 + i is the word of code 'b' + i; no word starts another one
    // that an earlier entry would take first.
    const char* words[] = {"/join ",     "/create ", "/topic ",  "/msg ",    "/password ", "/list$",
                           "/ignore ",   "/users$",  "/leave$",  "/op ",     "/kick ",     "/voice ",
                           "/deop ",     "/mute ",   "/unmute ", "/whois ",  "/ban ",      "/unban ",
                           "/me ",       "/unignore ", "/help$", "/private$", "/public$",  "/away ",
                           "/ping$",     "/rename ", "/invite ", "/quit$",   "/bye$"};
    for (int i = 0; i < 29; ++i) e[size_t(65 + i)] = words[i];
    e[94] = de ? "Willkommen im Chat." : "Welcome to the chat.";
    e[95] = de ? "Du bist jetzt in der Konferenz %1." : "You have joined the conference %1.";
    // The argument dialogs' titles, one for each item whose word wants one.
    const char* titles[] = {"Private message to:", "Ignore whom?", "Stop ignoring whom?", "Emote:",
                            "Whois:",              "Kick whom?",   "Give a voice to whom?"};
    for (int k = 0; k < 7; ++k) e[size_t(96 + k)] = titles[k];
    e.resize(106);
    for (const std::string& text : e) s.texts.push_back(Wide(text));
  }

  // The options window's layout, in its own little grammar.
  {
    LanguageSectionData& s = section("optnkovl");
    const char* layout[] = {
        de ? "Einige Änderungen werden erst nach einem Neustart wirksam."
           : "Some changes take effect only after the client restarts.",
        "##", "#TAB0", de ? "Klang" : "Sound", de ? "Klang und Musik" : "Sound and music",
        de ? "Klang an" : "Sound on", "#CHECKBOX%Sound",
        de ? "Musik an" : "Music on", "#CHECKBOX%Music",
        de ? "Schritte hörbar" : "Play footsteps", "#CHECKBOX%Footsteps",
        "##", "#TAB1", de ? "Anzeige" : "Display", de ? "Bildschirm und Schrift" : "Screen and text",
        de ? "Vollbild" : "Full screen", "#CHECKBOX%FullScreen$",
        de ? "Schattierte Schrift" : "Shaded fonts", "#CHECKBOX%ShadedFonts",
        de ? "Tooltips zeigen" : "Show tooltips", "#CHECKBOX%UseToolTips",
        de ? "Tooltip-Farbe" : "Tooltip colour", "#COLOR%ToolTipTextColor",
        "##", "#TAB4", "Macros", de ? "Makros bearbeiten" : "Edit macros",
        "", "#DUMMY", "", "#DUMMY", "", "#DUMMY", "", "#DUMMY", "", "#DUMMY", "", "#DUMMY",
        "##", "#TAB9", de ? "Filter" : "Filters", de ? "Sprachfilter" : "Speech filters",
        de ? "Schimpfwortfilter" : "Obscenity filter", "#CHECKBOX%ObscenityFilter",
        "", "#DUMMY", "", "#DUMMY", "", "#DUMMY", "", "#DUMMY",
        "#END"};
    for (const char* text : layout) s.texts.push_back(Wide(text));
  }
  datakit::AddCreationSections(out, code);
  datakit::AddOptionsSection(out, code);
  return out;
}

bool WriteLanguageFolder(const std::string& installFolder, std::string* error) {
  const std::string folder = plat::JoinPath(installFolder, "language");
  if (!plat::MakeFolders(folder)) {
    if (error) *error = "cannot make folder '" + folder + "'";
    return false;
  }
  auto write = [&](const std::string& path, const std::vector<uint8_t>& bytes) {
    if (!bytes.empty() && plat::WriteWholeFile(path, bytes.data(), bytes.size())) return true;
    if (error) *error = "cannot write '" + path + "'";
    return false;
  };
  if (!write(plat::JoinPath(folder, "langcode.iff"), BuildLangCodeFile(KitLanguageCodes())))
    return false;
  for (const char* code : {"enu", "deu"}) {
    if (!write(plat::JoinPath(installFolder, std::string("cliloc.") + code),
               BuildClilocFile(KitClilocTable(code))))
      return false;
    for (const LanguageSectionData& s : KitLanguageSections(code))
      if (!write(plat::JoinPath(folder, s.name + "." + code), BuildLanguageSection(s))) return false;
  }
  return true;
}
