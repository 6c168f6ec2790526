#include "tools/datakit/PropertyHelpKit.h"

#include "platform/platform.h"

namespace datakit {

namespace {

struct TopicText {
  int32_t id;
  const char* title;
  const char* keywords;
  const char* body;
};

// Text numbers: title 3011000 + 3 * n, keywords + 1, body + 2.
constexpr int32_t kTopicTextBase = 3011000;
const TopicText kTopics[] = {
    {kHelpTopicWalking, "Walking", "move walk run path",
     "Hold the right mouse button over the world to walk toward the pointer; a right double click walks to the "
     "spot."},
    {kHelpTopicItems, "Items and properties", "item property tooltip chest",
     "Rest the pointer on an item to see its properties. A single click on a creature offers its menu."},
    {kHelpTopicSpeech, "Speaking", "speech talk journal",
     "Type a line and press Enter to speak. Everything said is kept in the journal."},
    {kHelpTopicHidden, "Keywords", "keyword bank",
     "Some words, such as bank, are heard by the merchants of the world."},
};

}  // namespace

void AddPropertyAndHelpStrings(ClilocEntries& t) {
  // Property lines.
  t[1042971] = "~1_NOTHING~";
  t[1050045] = "~1_PREFIX~~2_NAME~~3_SUFFIX~";
  t[1060658] = "~1_val~: ~2_val~";
  t[1060659] = "~1_val~: ~2_val~";
  t[1060639] = "durability ~1_val~ / ~2_val~";
  t[1060636] = "exceptional";
  // Context-menu entries.
  t[3000000 + kMenuTalk] = "Talk";
  t[3000000 + kMenuBuy] = "Buy";
  t[3000000 + kMenuSell] = "Sell";
  t[3000000 + kMenuTrain] = "Train";
  // The help window and its pages.
  t[3010000] = "Context Help";
  t[3010002] = "Back";
  t[3010003] = "Index";
  t[3010004] = "Recent";
  t[3010005] = "Search";
  t[3010007] = "Related Topics";
  t[3010011] = "No topics were found.";
  for (size_t n = 0; n < std::size(kTopics); ++n) {
    const int32_t base = kTopicTextBase + 3 * int32_t(n);
    t[base] = kTopics[n].title;
    t[base + 1] = kTopics[n].keywords;
    t[base + 2] = kTopics[n].body;
  }
}

std::string BuildHelpIndex() {
  std::string out = "# topic\ttitle\tkeywords\tbody\trelated...\n";
  for (size_t n = 0; n < std::size(kTopics); ++n) {
    const int32_t base = kTopicTextBase + 3 * int32_t(n);
    // The keyword topic is reached from speaking only.
    if (kTopics[n].id == kHelpTopicHidden) out += "@";
    out += std::to_string(kTopics[n].id) + "\t" + std::to_string(base) + "\t" + std::to_string(base + 1) + "\t" +
           std::to_string(base + 2);
    if (kTopics[n].id == kHelpTopicItems) out += "\t" + std::to_string(kHelpTopicWalking);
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
