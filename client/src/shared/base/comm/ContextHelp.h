// Context help: the index of help topics read from "helpindx.dat", the
// recent topics (newest first, 16 at most), the history of visited pages
// (newest first, 31 at most) with the last search's results, and the help
// pages built from them as HTML for the help window (ContextHelpGump.h).
// Every text of the help is a localised string; the index holds numbers
// only. Program-wide, main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/ServiceSlot.h"

class ContextHelp;
class CGump;

struct HelpTopic {
  int32_t title = 0;
  int32_t keywords = 0;
  int32_t body = 0;
  uint8_t indexed = 1;   // listed on the index page
  std::vector<int32_t> related;
};

enum HelpPageKind : int32_t { kHelpIndex = 0, kHelpTopic = 1, kHelpRelated = 2, kHelpSearch = 3 };

struct HelpHistoryEntry {
  int32_t kind = kHelpIndex;
  int32_t value = 0;
  std::u16string text;
};

struct ContextHelpState {
  std::map<int32_t, HelpTopic> index;
  std::vector<int32_t> recent;
  std::vector<HelpHistoryEntry> history;
  std::vector<int32_t> results;
  ContextHelp* window = nullptr;
  // The menu bar's help button wants attention (its owner reads this).
  bool indicator = false;
};
extern ContextHelpState g_ContextHelp;

constexpr size_t kHelpRecentMax = 16;
constexpr size_t kHelpHistoryMax = 31;
constexpr size_t kHelpLineBuffer = 512;
constexpr size_t kHelpLongestLine = 510;
constexpr const char* kHelpIndexFile = "helpindx.dat";
// Localised strings of the pages.
constexpr int32_t kHelpRelatedLabel = 3010007;
constexpr int32_t kHelpNoResults = 3010011;

// The index from the text of the file (tests and the fuzz target feed it
// directly); replaces the index.
void ContextHelpParseIndex(const uint8_t* data, size_t size);
void ContextHelpLoadIndex();
// The index, and F1's and the menu bar's way to the help from here on.
void ContextHelpStartup();
void ContextHelpShutdown();
void ContextHelpNavigate(int32_t kind, int32_t value = 0, const std::u16string& text = {});
void ContextHelpShowTopic(int32_t topic, bool open);
void ContextHelpShowCurrent(std::u16string& page);
void ContextHelpBack(std::u16string& page);
void ContextHelpBuildPage(const HelpHistoryEntry& entry, std::u16string& page);
void ContextHelpRecentPage(std::u16string& page);
size_t ContextHelpSearch(const std::u16string& text);
void ContextHelpClearIndicator();
// F1 and the menu bar's help button.
void ContextHelpKey();

// The help's answer to the window procedure and the menu bar, from the
// help's start to its shut-down.
class ContextHelpServices {
 public:
  virtual ~ContextHelpServices() = default;
  // ContextHelpKey.
  virtual void ContextHelp() {}
};
using ContextHelpServicesSlot = ServiceSlot<ContextHelpServices>;

// 0xBF sub-command 0x17, from the byte after the sub-command.
void HandleContextHelpPacket(const uint8_t* data, size_t size);
