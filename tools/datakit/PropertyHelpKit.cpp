/*
 * Supplies the help topics twice over: as localised strings for a string table and as an index
 * whose rows hold only string numbers. Both sides derive those numbers from a topic's position in
 * one shared table, so a row always finds its own title, keywords and body. The index is therefore
 * the same for either language, and the table filled with the German flag set or clear decides
 * what is read.
 */
#include "tools/datakit/PropertyHelpKit.h"

#include "platform/platform.h"

namespace datakit {

namespace {

struct TopicText {
  int32_t id;
  const char* title[2];
  const char* keywords[2];
  const char* body[2];
};

// Text numbers: title 3011000 + 3 * n, keywords + 1, body + 2. English
// first, German second.
constexpr int32_t kTopicTextBase = 3011000;
// The position here, not the id, fixes the string numbers: the fourth entry (n = 3) owns 3011009
// to 3011011. Inserting or reordering entries renumbers those after it, so strings and index must
// then be written again together.
const TopicText kTopics[] = {
    {kHelpTopicWalking,
     {"Walking", "Laufen"},
     {"move walk run path", "bewegen laufen rennen gehen weg"},
     {"Hold the right mouse button over the world to walk toward the pointer; a right double click walks to the "
      "spot.",
      "Halte die rechte Maustaste über der Welt, um zum Zeiger zu laufen; ein rechter Doppelklick läuft zu der "
      "Stelle."}},
    {kHelpTopicItems,
     {"Items and properties", "Gegenstände und Eigenschaften"},
     {"item property tooltip chest", "gegenstand eigenschaft tooltip truhe"},
     {"Rest the pointer on an item to see its properties. A single click on a creature offers its menu.",
      "Lass den Zeiger auf einem Gegenstand ruhen, um seine Eigenschaften zu sehen. Ein Klick auf ein Wesen "
      "bietet sein Menü."}},
    {kHelpTopicSpeech,
     {"Speaking", "Sprechen"},
     {"speech talk journal", "sprechen reden tagebuch"},
     {"Type a line and press Enter to speak. Everything said is kept in the journal.",
      "Schreib eine Zeile und drück die Eingabetaste, um zu sprechen. Alles Gesagte steht im Tagebuch."}},
    {kHelpTopicHidden,
     {"Keywords", "Stichwörter"},
     {"keyword bank", "stichwort bank"},
     {"Some words, such as bank, are heard by the merchants of the world.",
      "Manche Wörter, etwa bank, hören die Händler der Welt."}},
};

}  // namespace

void AddPropertyAndHelpStrings(ClilocEntries& t, bool german) {
  // Picks the column in each title, keywords and body pair of kTopics, so every pair must keep
  // English at 0 and German at 1.
  const int de = german ? 1 : 0;
  // Property lines.
  t[1042971] = "~1_NOTHING~";
  t[1050045] = "~1_PREFIX~~2_NAME~~3_SUFFIX~";
  t[1060658] = "~1_val~: ~2_val~";
  t[1060659] = "~1_val~: ~2_val~";
  t[1060639] = german ? "Haltbarkeit ~1_val~ / ~2_val~" : "durability ~1_val~ / ~2_val~";
  t[1060636] = german ? "außergewöhnlich" : "exceptional";
  // Context-menu entries.
  t[3000000 + kMenuTalk] = german ? "Reden" : "Talk";
  t[3000000 + kMenuBuy] = german ? "Kaufen" : "Buy";
  t[3000000 + kMenuSell] = german ? "Verkaufen" : "Sell";
  t[3000000 + kMenuTrain] = german ? "Lernen" : "Train";
  // The help window and its pages.
  t[3010000] = german ? "Hilfe zum Thema" : "Context Help";
  t[3010002] = german ? "Zurück" : "Back";
  t[3010003] = german ? "Inhalt" : "Index";
  t[3010004] = german ? "Zuletzt" : "Recent";
  t[3010005] = german ? "Suchen" : "Search";
  t[3010007] = german ? "Verwandte Themen" : "Related Topics";
  t[3010011] = german ? "Keine Themen gefunden." : "No topics were found.";
  for (size_t n = 0; n < std::size(kTopics); ++n) {
    // Must stay the same formula as in BuildHelpIndex, or the index rows point at the wrong
    // strings.
    const int32_t base = kTopicTextBase + 3 * int32_t(n);
    t[base] = kTopics[n].title[de];
    t[base + 1] = kTopics[n].keywords[de];
    t[base + 2] = kTopics[n].body[de];
  }
}

std::string BuildHelpIndex() {
  std::string out = "# topic\ttitle\tkeywords\tbody\trelated...\n";
  for (size_t n = 0; n < std::size(kTopics); ++n) {
    const int32_t base = kTopicTextBase + 3 * int32_t(n);
    // The keyword topic is reached from speaking only.
    if (kTopics[n].id == kHelpTopicHidden) out += "@";
    // For the items topic (n = 1) the row is 11, 3011003, 3011004, 3011005 and then the related
    // topic 10, separated by tabs.
    out += std::to_string(kTopics[n].id) + "\t" + std::to_string(base) + "\t" + std::to_string(base + 1) + "\t" +
           std::to_string(base + 2);
    if (kTopics[n].id == kHelpTopicItems) out += "\t" + std::to_string(kHelpTopicWalking);
    // Related topics are given by id, not by string number, and the link runs one way: the hidden
    // topic's own row names no related topic.
    if (kTopics[n].id == kHelpTopicSpeech) out += "\t" + std::to_string(kHelpTopicHidden);
    out += "\n";
  }
  return out;
}

bool WriteHelpIndex(const std::string& folder) {
  const std::string text = BuildHelpIndex();
  return plat::WriteWholeFile(plat::JoinPath(folder, "helpindx.dat"), text.data(), text.size());
}

}  // namespace datakit
