// The language folder of a seeded installation: English and German string
// tables and sections, with the numbers and entries the client's windows
// ask for. Every text written in English is written in German too, one
// German name for one thing.
#include "tools/datakit/PropertyHelpKit.h"
#include <cstdio>
#include <map>
#include <string>

#include "LanguageWriter.h"
#include "tools/datakit/CreationWriter.h"
#include "tools/datakit/GumpTextKit.h"
#include "tools/datakit/HouseKit.h"
#include "tools/datakit/OptionsKit.h"
#include "tools/datakit/RecordWriter.h"
#include "tools/datakit/SpellDataWriter.h"
#include "platform/platform.h"

namespace {

std::u16string Wide(const std::string& utf8) { return Utf16FromUtf8(utf8); }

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

// The German words of the texts the tables below take from other parts of
// the kit in English: the house pieces' names, the weapon abilities (in
// their order) and the spell schools.
const std::map<std::string, std::string> kGermanTileNames = {
    {"foundation", "Fundament"},   {"stone wall", "Steinmauer"}, {"cobblestones", "Kopfsteinpflaster"},
    {"door", "Tür"},               {"stairs", "Treppe"},         {"lamp post", "Laternenpfahl"},
    {"moongate", "Mondtor"},       {"floor marker", "Bodenmarke"},
};
// In the order of the English names (datakit::KitAbilityName).
const char* const kAbilitiesGerman[13] = {
    "Rüstung ignorieren", "Blutender Angriff", "Erschütternder Schlag", "Zermalmender Schlag", "Entwaffnen",
    "Vom Reittier stoßen", "Doppelschlag",      "Infizieren",            "Tödlicher Stoß",      "Schuss in Bewegung",
    "Lähmender Schlag",   "Schattenstoß",      "Wirbelangriff"};
const std::map<std::string, std::string> kGermanSchools = {{"Arcana", "Arkana"}, {"Oath", "Eid"}, {"Way", "Weg"}};

std::string GermanTileName(const std::string& name) {
  auto it = kGermanTileNames.find(name);
  return it != kGermanTileNames.end() ? it->second : name;
}

// "Arcana 3" in German: the school's German name, the number kept.
std::string GermanSpellName(const std::string& name) {
  const size_t space = name.find(' ');
  auto it = kGermanSchools.find(name.substr(0, space));
  return it != kGermanSchools.end() ? it->second + name.substr(space) : name;
}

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
  for (int32_t spell : datakit::KitSpellNumbers())
    t[datakit::KitSpellNameString(spell)] =
        de ? GermanSpellName(datakit::KitSpellName(spell)) : datakit::KitSpellName(spell);
  // Item names: string 1020000 + graphic.
  t[1020000 + 3821] = de ? "Goldmünze" : "gold coin";
  t[1020000 + 3701] = de ? "Rucksack" : "backpack";
  // Every house piece is named: the world's tooltip over one asks for it.
  for (const datakit::KitItemTile& tile : datakit::KitHouseTiles())
    t[1020000 + tile.graphic] = de ? GermanTileName(tile.name) : tile.name;
  t[1037009] = de ? "Haltbarkeit" : "Durability";
  t[1038000] = de ? "Nicht identifiziert" : "Unidentified";
  t[1043323] = de ? "Die Kopien der Konfigurationsdateien auf dem Server verwenden"
                  : "Use the server's copies of the configuration files";
  t[1043327] = de ? "Die Welt wird gespeichert. Bitte warten..." : "Saving the world. Please wait...";
  // The shard list's column headings: the shard, its ping and its loss.
  t[1044577] = de ? "Antwortzeit" : "Ping";
  t[1044578] = de ? "Verlust" : "Loss";
  t[1044579] = de ? "Welt" : "Shard";
  t[1044580] = de ? "Suche" : "Search";
  t[1050039] = "~1_NUMBER~ ~2_ITEMNAME~";
  t[datakit::kKitShardWindowTooltip] = de ? "Ein Fenster, das die Welt entworfen hat" : "A window the shard designed";
  datakit::AddPropertyAndHelpStrings(t, de);
  t[1062042] = de ? "Das geht nicht, während das Haus umgebaut wird."
                  : "You cannot do that while the house is being customised.";
  // The stairs page: whole staircases in its first row, single pieces in
  // its second.
  t[1062113] = de ? "Treppe, ganz" : "Stairs, full";
  t[1062114] = de ? "Treppe, ein Feld" : "Stairs, one tile";
  t[1062552] = de ? "Dürfen wir Angaben über Ihren Rechner sammeln?"
                  : "May we collect a report of your computer's hardware?";
  t[1061225] = de ? "Wähle einen Beruf" : "Select a profession";
  t[1061226] = de ? "Eigene Wahl: Fertigkeiten und Werte selbst bestimmen" : "Advanced: choose your own skills and stats";
  t[1061170] = de ? "Erfordert ~1_VALUE~" : "Requires ~1_VALUE~";
  // The house window's counters: the budget is all the tooltip is given.
  t[1061038] = de ? "Die Kosten des Entwurfs" : "The cost of the design";
  t[1061039] = de ? "Höchstens ~1_MAX~ Bauteile und ~2_MAX~ Einbauten" : "At most ~1_MAX~ components and ~2_MAX~ fixtures";
  static const char* const kHouseTools[][2] = {
      {"Walls", "Wände"},           {"Doors", "Türen"},
      {"Floors", "Böden"},          {"Stairs", "Treppen"},
      {"Teleporters", "Teleporter"}, {"Miscellaneous", "Verschiedenes"},
      {"Erase", "Entfernen"},       {"Pick", "Aufnehmen"},
      {"Actions", "Aktionen"},      {"Back", "Zurück"},
      {"Alternate pieces", "Andere Teile"}, {"Next page", "Nächste Seite"},
      {"Previous page", "Vorige Seite"},    {"View floor 1", "Stockwerk 1 ansehen"},
      {"View floor 2", "Stockwerk 2 ansehen"}, {"View floor 3", "Stockwerk 3 ansehen"},
      {"View floor 4", "Stockwerk 4 ansehen"}, {"Floor 1", "Stockwerk 1"},
      {"Floor 2", "Stockwerk 2"},   {"Floor 3", "Stockwerk 3"},
      {"Floor 4", "Stockwerk 4"},   {"Help", "Hilfe"}};
  for (int n = 0; n < 22; ++n) t[1061016 + n] = kHouseTools[n][de];
  static const char* const kHouseActions[][2] = {
      {"Backup", "Sichern"}, {"Commit", "Übernehmen"}, {"Restore", "Wiederherstellen"}, {"Synch", "Abgleichen"},
      {"Clear", "Leeren"}};
  for (int n = 0; n < 5; ++n) t[1061041 + n] = kHouseActions[n][de];
  t[1061047] = de ? "Zurücksetzen" : "Revert";
  for (int n = 1061146; n <= 1061162; ++n) t[n] = (de ? "Bauhilfe " : "Design help ") + std::to_string(n - 1061145);
  // A spell icon's tooltip names the spell as the book does. Numbers 1 to
  // 13 are also the tooltips of the ability book's icons: they name both.
  for (int n = 1; n <= 64; ++n) {
    t[1061289 + n] = de ? GermanSpellName(datakit::KitSpellName(n)) : datakit::KitSpellName(n);
    if (n <= datakit::kKitAbilityCount)
      t[1061289 + n] += std::string(" / ") + (de ? kAbilitiesGerman[n - 1] : datakit::KitAbilityName(n));
  }
  for (int n = 0; n < 16; ++n) t[1051000 + n] = (de ? "Stufe " : "Level ") + std::to_string(n + 1);
  // The menu bar's labels.
  t[3000430] = de ? "Karte" : "Map";
  t[3001020] = de ? "Ausrüstung" : "Paperdoll";
  t[3000431] = de ? "Rucksack" : "Backpack";
  t[3000129] = de ? "Tagebuch" : "Journal";
  t[3000130] = de ? "Fertigkeiten" : "Skills";
  t[3000134] = de ? "Hilfe" : "Help";
  // Embedded-string cases of the formatter: a text that names another.
  t[1000001] = "~1_NAME~ has ~2_COUNT~ coins.";
  t[1000002] = "You learn ~#1044060~.";
  if (de) {
    for (int n = 1; n <= 13; ++n) {
      t[1028837 + n] = kAbilitiesGerman[n - 1];
      t[1061692 + n] = t[1028837 + n] + ": eine besondere Bewegung der Waffe in der Hand.";
    }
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
        // The main menu's buttons.
        {0, {"Log in with your account", "Mit deinem Konto anmelden"}},
        {1, {"Open a new account", "Ein neues Konto eröffnen"}},
        {2, {"Help and support", "Hilfe und Unterstützung"}},
        {5, {"Play the intro movie", "Den Einleitungsfilm zeigen"}},
        {6, {"Who made the game", "Wer das Spiel gemacht hat"}},
        {8, {"Log in", "Anmelden"}},
        {9, {"Account name", "Kontoname"}},
        {10, {"Password", "Passwort"}},
        {11, {"Quit the game", "Das Spiel beenden"}},
        {15, {"Select this shard", "Diese Welt wählen"}},
        {18, {"Back", "Zurück"}},
        {19, {"Select the recommended shard", "Empfohlene Welt wählen"}},
        {22, {"Character", "Figur"}},
        {23, {"Empty slot", "Freier Platz"}},
        {24, {"Delete this character", "Diese Figur löschen"}},
        {25, {"Create a new character", "Neue Figur erstellen"}},
        {26, {"Reconnect", "Neu verbinden"}},
        {27, {"Play", "Spielen"}},
        // The appearance page: its colours, styles, gender, name and arrows.
        {35, {"Hair colour", "Haarfarbe"}},
        {36, {"Hair style", "Frisur"}},
        {37, {"Facial hair", "Bart"}},
        {38, {"Man or woman", "Mann oder Frau"}},
        {39, {"Skin tone", "Hautton"}},
        {40, {"Shirt colour", "Hemdfarbe"}},
        {41, {"Trousers colour", "Hosenfarbe"}},
        {42, {"Skirt colour", "Rockfarbe"}},
        {43, {"Your character's name", "Der Name deiner Figur"}},
        {44, {"Back", "Zurück"}},
        {45, {"Next", "Weiter"}},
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
        // The party window's loot toggle and the help window's buttons.
        {74, {"Let the party loot your corpse", "Die Gruppe darf deine Leiche plündern"}},
        {75, {"Back to the topic before", "Zurück zum vorigen Thema"}},
        {76, {"Every topic", "Alle Themen"}},
        {77, {"Topics read lately", "Zuletzt gelesene Themen"}},
        {78, {"Search the topics", "Themen durchsuchen"}},
        // The party window's other buttons, which draw the messenger's
        // Send, Delete and Addresses arts.
        {79, {"Tell this member", "Diesem Mitglied etwas sagen"}},
        {80, {"Send the party a message", "Der Gruppe eine Nachricht senden"}},
        {81, {"Remove this member from the party", "Dieses Mitglied aus der Gruppe entfernen"}},
        {82, {"Add a new member", "Ein neues Mitglied aufnehmen"}},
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
    const char* menu[][2] = {{"Private message", "Private Nachricht"}, {"Ignore", "Ignorieren"},
                             {"Stop ignoring", "Nicht mehr ignorieren"}, {"Emote", "Geste"},
                             {"Whois", "Wer ist das"},                   {"Who is here", "Wer ist hier"},
                             {"Leave conference", "Konferenz verlassen"}, {"Kick", "Hinauswerfen"},
                             {"Give voice", "Stimme geben"},             {"Help", "Hilfe"}};
    const int menuEntries[] = {3, 4, 5, 6, 7, 9, 10, 11, 12, 14};
    for (int i = 0; i < 10; ++i) e[size_t(menuEntries[i])] = menu[i][de];
    e[8] = "-";
    e[13] = "-";
    e[15] = "";
    e[16] = de ? "Chat-Name" : "Chat Name";
    e[17] = de ? "Name:" : "Name:";
    e[18] = de ? "Neue Konferenz" : "New Conference";
    e[19] = de ? "Name:" : "Name:";
    e[20] = de ? "Passwort:" : "Password:";
    for (int k = 1; k <= 41; ++k)
      e[size_t(20 + k)] = (de ? "Nachricht " : "Message ") + std::to_string(k) + ": %1 %2";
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
    const char* titles[][2] = {{"Private message to:", "Private Nachricht an:"}, {"Ignore whom?", "Wen ignorieren?"},
                               {"Stop ignoring whom?", "Wen nicht mehr ignorieren?"}, {"Emote:", "Geste:"},
                               {"Whois:", "Wer ist:"}, {"Kick whom?", "Wen hinauswerfen?"},
                               {"Give a voice to whom?", "Wem eine Stimme geben?"}};
    for (int k = 0; k < 7; ++k) e[size_t(96 + k)] = titles[k][de];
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
        "##", "#TAB4", de ? "Makros" : "Macros", de ? "Makros bearbeiten" : "Edit macros",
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
