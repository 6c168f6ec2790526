#include "tools/datakit/GumpTextKit.h"

namespace datakit {

namespace {

// A run of art numbers (up, lit and pressed forms, or the pieces of one
// window) that share a text.
struct GumpText {
  int32_t first, last;
  const char* english;
  const char* german;
};

// Numbers that two windows draw for different ends (the journal's scroll is
// the skills window's too) get a text true for both or none. The bill's row
// arrows are the board's thread toggles as well, but the board draws those
// into its own picture, where their text is never shown.
constexpr GumpText kTexts[] = {
    // Containers and their minimised forms.
    {9, 9, "Corpse", "Leiche"},
    {60, 60, "Backpack", "Rucksack"},
    {61, 61, "Pouch", "Beutel"},
    {62, 62, "Chest", "Truhe"},
    {80, 80, "Backpack (double-click to open)", "Rucksack (Doppelklick öffnet)"},
    // The item-properties icon in its forms.
    {225, 225, "Properties (double-click: change mode)", "Eigenschaften (Doppelklick: Modus)"},
    {227, 227, "Properties (double-click: change mode)", "Eigenschaften (Doppelklick: Modus)"},
    {236, 236, "Properties (double-click: change mode)", "Eigenschaften (Doppelklick: Modus)"},
    {510, 510, "Book", "Buch"},
    // The bill's row arrows.
    {55, 55, "One more", "Eins mehr"},
    {56, 56, "One fewer", "Eins weniger"},
    // The check box, empty and ticked: the mail's include-quote toggle, the
    // options' and the server layouts' boxes.
    {210, 211, "Tick or untick", "An- oder abhaken"},
    // The options window's buttons along its foot.
    {238, 240, "Apply", "Übernehmen"},
    {241, 243, "Cancel", "Abbrechen"},
    {244, 246, "Defaults", "Voreinstellungen"},
    {247, 249, "OK", "OK"},
    // The options window's scroll bar; the start screens' lists draw the
    // same thumb.
    {250, 251, "Scroll up", "Nach oben blättern"},
    {252, 253, "Scroll down", "Nach unten blättern"},
    {254, 254, "Drag to scroll", "Zum Blättern ziehen"},
    // Message and question boxes.
    {1140, 1140, "Answer", "Antwort"},
    {1144, 1146, "Cancel", "Abbrechen"},
    {1147, 1149, "OK", "OK"},
    {1150, 1152, "Cancel", "Abbrechen"},
    {1153, 1155, "OK", "OK"},
    // The paperdoll, its buttons, its scroll and its minimised form.
    {2000, 2001, "Paperdoll", "Ausrüstung"},
    {2002, 2002, "Profile", "Profil"},
    {2006, 2008, "Options", "Optionen"},
    {2009, 2011, "Log out", "Abmelden"},
    {2012, 2014, "Journal", "Tagebuch"},
    {2015, 2017, "Skills", "Fertigkeiten"},
    {2018, 2020, "Chat", "Chat"},
    {2021, 2026, "War or peace", "Krieg oder Frieden"},
    {2027, 2029, "Status", "Status"},
    {2030, 2030, "Paperdoll", "Ausrüstung"},
    {2031, 2033, "Help", "Hilfe"},
    // Status bars.
    {2051, 2052, "Status bar", "Statusleiste"},
    {2055, 2055, "Status bar (war)", "Statusleiste (Krieg)"},
    // The yes/no box.
    {2070, 2070, "Question", "Frage"},
    {2071, 2073, "No", "Nein"},
    {2074, 2076, "Yes", "Ja"},
    // Scrolls of text (the journal, the skills, the tips, a board message).
    {2080, 2083, "Drag to move", "Ziehen zum Verschieben"},
    {2084, 2084, "Scroll up", "Nach oben"},
    {2085, 2085, "Scroll down", "Nach unten"},
    {2088, 2088, "Drag to scroll", "Ziehen zum Blättern"},
    {2093, 2093, "Minimise", "Verkleinern"},
    {2094, 2095, "Drag to resize", "Ziehen für die Größe"},
    {2096, 2096, "Journal", "Tagebuch"},
    {2105, 2105, "Skills", "Fertigkeiten"},
    // The amount window.
    {2117, 2118, "Drag to choose", "Ziehen zum Wählen"},
    {2140, 2140, "How many?", "Wie viele?"},
    {2141, 2142, "OK", "OK"},
    // Trade, shop and bill.
    {2150, 2150, "Trade (tick your box to accept)", "Handel (Haken setzen zum Annehmen)"},
    {2151, 2154, "Accept", "Annehmen"},
    {2160, 2160, "Shop (double-click a row to buy)", "Laden (Doppelklick auf eine Zeile kauft)"},
    {2161, 2161, "Bill (tick to buy)", "Rechnung (Haken kauft)"},
    {2162, 2162, "Shop (double-click a row to sell)", "Laden (Doppelklick auf eine Zeile verkauft)"},
    {2163, 2163, "Bill (tick to sell)", "Rechnung (Haken verkauft)"},
    // The bulletin board and its messages.
    {2170, 2170, "Bulletin board", "Anschlagbrett"},
    {2180, 2180, "Reply", "Antworten"},
    {2182, 2182, "Post", "Anschlagen"},
    // The server's windows: hue picker, item menu, tips.
    {2310, 2310, "Pick a hue", "Farbe wählen"},
    {2311, 2313, "OK", "OK"},
    {2320, 2320, "Pick an item", "Gegenstand wählen"},
    {2330, 2330, "Bulletin board", "Anschlagbrett"},
    {2443, 2443, "Click to open", "Klicken zum Öffnen"},
    {2445, 2445, "Click to open", "Klicken zum Öffnen"},
    {2508, 2508, "Previous tip", "Voriger Tipp"},
    {2509, 2509, "Next tip", "Nächster Tipp"},
    {2510, 2511, "Don't show again", "Nicht mehr zeigen"},
    // The chat windows minimised, and marked for a message that came.
    {2642, 2643, "Chat (double-click to restore)", "Chat (Doppelklick stellt wieder her)"},
    // The chat windows' close, minimise and OK buttons.
    {2708, 2709, "Close", "Schließen"},
    {2710, 2711, "Minimise", "Verkleinern"},
    {2714, 2715, "OK", "OK"},
    // The messenger's minimised icon and buttons (the party window shares
    // some: its Tell sends, its Kick deletes, its Leave goes back).
    {4000, 4000, "Messenger: new mail", "Messenger: neue Post"},
    {4001, 4001, "Messenger", "Messenger"},
    {4002, 4004, "Delete the card", "Karte löschen"},
    {4005, 4007, "Forward", "Weiterleiten"},
    {4008, 4010, "Contacts", "Kontakte"},
    {4011, 4013, "New message", "Neue Nachricht"},
    {4014, 4016, "Reply or back", "Antworten oder zurück"},
    {4017, 4019, "Delete", "Löschen"},
    {4020, 4022, "Cancel", "Abbrechen"},
    {4023, 4025, "OK", "OK"},
    {4026, 4028, "Edit", "Bearbeiten"},
    {4029, 4031, "Send", "Senden"},
    // The server layout's buttons.
    {4040, 4042, "OK", "OK"},
    {4043, 4045, "Next page", "Nächste Seite"},
    {4046, 4048, "Previous page", "Vorige Seite"},
    {4049, 4051, "Cancel", "Abbrechen"},
    // The radar and the course map.
    {5010, 5011, "Radar (double-click: size)", "Radar (Doppelklick: Größe)"},
    {5016, 5016, "Edit the course", "Kurs bearbeiten"},
    {5017, 5017, "Stop editing", "Bearbeiten beenden"},
    {5018, 5018, "Clear the course", "Kurs löschen"},
    {5021, 5021, "Course map", "Kurskarte"},
    // The text menu's buttons; the menu bar.
    {5042, 5043, "OK", "OK"},
    // The text menu's and the text entry's tick boxes.
    {5002, 5003, "Choose this", "Dies wählen"},
    {5054, 5054, "Menu bar", "Menüleiste"},
    {5200, 5201, "Cancel", "Abbrechen"},
    // The start screens' background, the window under the login's waits.
    {5500, 5500, "Kestra Online", "Kestra Online"},
    // The map of the starting cities on the last creation page.
    {5528, 5528, "Click a city to start there", "Klicke eine Stadt an, um dort zu beginnen"},
    // The menu bar's arrow, folded and unfolded (the start screens' arrows
    // that draw the same art carry tooltips of their own).
    {5537, 5537, "Show or hide the menu bar", "Menüleiste zeigen oder verbergen"},
    {5540, 5540, "Show or hide the menu bar", "Menüleiste zeigen oder verbergen"},
};

}  // namespace

const char* KitGumpTextOf(int32_t number, bool german) {
  for (const GumpText& t : kTexts)
    if (number >= t.first && number <= t.last) return german ? t.german : t.english;
  return nullptr;
}

}  // namespace datakit
