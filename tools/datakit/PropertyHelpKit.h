// The kit's object properties, context-menu entries and context help: the
// localised strings they show and the help index "helpindx.dat".
#pragma once

#include <cstdint>
#include <string>

#include "tools/datakit/LanguageWriter.h"

namespace datakit {

// Context-menu entries of the demo: text offsets (string 3000000 + offset).
constexpr uint16_t kMenuTalk = 6100, kMenuBuy = 6101, kMenuSell = 6102, kMenuTrain = 6103;
// Help topics of the demo index.
constexpr int32_t kHelpTopicWalking = 10, kHelpTopicItems = 11, kHelpTopicSpeech = 12, kHelpTopicHidden = 13;

void AddPropertyAndHelpStrings(ClilocEntries& table, bool german);
// The text of helpindx.dat for the demo topics.
std::string BuildHelpIndex();
bool WriteHelpIndex(const std::string& folder);

}  // namespace datakit
