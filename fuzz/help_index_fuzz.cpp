// The help index "helpindx.dat" through its line reader, then every page
// the index gives: the index page, each topic's page and related-topics
// page, and a search for a word taken from the input. Line lengths, field
// counts and numbers all come from the input.
#include <string>

#include "comm/ContextHelp.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (fuzz::Ready(), true);
  (void)ready;
  fuzz::Run([&] { ContextHelpParseIndex(data, size); });
  std::u16string page;
  ContextHelpBuildPage({kHelpIndex, 0, u""}, page);
  size_t pages = 0;
  for (const auto& [id, topic] : g_ContextHelp.index) {
    ContextHelpNavigate(kHelpTopic, id);
    ContextHelpBuildPage({kHelpTopic, id, u""}, page);
    ContextHelpBuildPage({kHelpRelated, id, u""}, page);
    if (++pages > 64) break;
  }
  ContextHelpRecentPage(page);
  std::u16string word;
  for (size_t i = 0; i < size && i < 8; ++i) word += char16_t(data[i]);
  ContextHelpSearch(word);
  g_ContextHelp = ContextHelpState{};
  return 0;
}
