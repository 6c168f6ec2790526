/*
 * Reads the help index into g_ContextHelp and turns its topics, lists and search results into HTML
 * pages for the help window. Moving to a page takes two steps: ContextHelpNavigate puts an entry
 * at the front of the history, then ContextHelpShowCurrent builds the page of that front entry
 * into the caller's string. The pages hold "?" links, which the window's OnLink reads back and
 * turns into the next navigation. Topics are kept as string numbers, so their texts are looked up
 * when a page is built or a search runs. Server packets and the help key come in through the
 * functions at the end.
 */
#include "comm/ContextHelp.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "app/KOReport.h"
#include "app/UniString.h"
#include "comm/ContextHelpGump.h"
#include "data/FileManager.h"
#include "data/LanguageManager.h"
#include "gumps/GumpManager.h"
#include "src/ByteReader.h"

ContextHelpState g_ContextHelp;

namespace {

// A localised string, upper-cased or lower-cased on request.
enum class Case { kAsIs, kUpper, kLower };
// A string object without text gives a null c_str(), which becomes an empty string here, so
// callers can join and search the result without a check.
std::u16string Text(int32_t number, Case c = Case::kAsIs) {
  UniString s;
  GetClilocString(s, number, 0);
  if (c == Case::kUpper) s.ToUpper();
  if (c == Case::kLower) s.ToLower();
  return s.c_str() ? std::u16string(s.c_str()) : std::u16string();
}

std::u16string Number(int32_t n) {
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

// Null for an id not in the index, which can happen since related ids and packet topics are not
// checked on arrival. The pointer is into the map and lasts until the index is cleared.
const HelpTopic* Topic(int32_t id) {
  auto it = g_ContextHelp.index.find(id);
  return it == g_ContextHelp.index.end() ? nullptr : &it->second;
}

// Topic 12 gives the target "?12"; ContextHelp::OnLink skips the first character and reads the
// number, so the two must change together.
std::u16string Link(int32_t id, const std::u16string& label) {
  return u"<A HREF=\"?" + Number(id) + u"\">" + label + u"</A>";
}

// One entry of the index and related lists: "[+]" leads to the topic's own
// related topics when it has any; otherwise three blanks keep the column.
std::u16string ListEntry(int32_t id, const HelpTopic& t, Case titleCase) {
  std::u16string out;
  if (!t.related.empty())
    out = u"<A HREF=\"?RelatedTopics" + Number(id) + u"\">[+]</A> ";
  else
    out = u"   ";
  return out + Link(id, Text(t.title, titleCase)) + u"<BR>";
}

// An unknown topic leaves the page empty, and ShowPage then keeps what the window already shows.
void TopicPage(int32_t id, std::u16string& page) {
  const HelpTopic* t = Topic(id);
  if (!t) return;
  page = u"<U>" + Text(t->title, Case::kUpper) + u"</U>";
  if (!t->related.empty())
    page += u" <A HREF=\"?RelatedTopics" + Number(id) + u"\">" + Text(kHelpRelatedLabel) + u"</A>";
  page += u"<BR>" + Text(t->body);
}

// The heading links back to the topic itself. Related ids that are not in the index are left out
// of the list.
void RelatedPage(int32_t id, std::u16string& page) {
  const HelpTopic* t = Topic(id);
  if (!t) return;
  page = Link(id, Text(t->title, Case::kUpper)) + u"<BR>";
  for (int32_t r : t->related)
    if (const HelpTopic* rt = Topic(r)) page += ListEntry(r, *rt, Case::kAsIs);
}

// The map's order lists the topics by ascending number; those whose line began with "@" are left
// out here but can still be found by links and searches.
void IndexPage(std::u16string& page) {
  for (const auto& [id, t] : g_ContextHelp.index)
    if (t.indexed) page += ListEntry(id, t, Case::kAsIs);
}

void ResultsPage(std::u16string& page) {
  if (g_ContextHelp.results.empty()) {
    page = Text(kHelpNoResults);
    return;
  }
  for (int32_t id : g_ContextHelp.results)
    if (const HelpTopic* t = Topic(id)) page += Link(id, Text(t->title)) + u"<BR>";
}

// The usual decimal conversion: leading blanks, a sign, digits; 0 for none.
int32_t ToInt(std::string_view field) { return int32_t(std::strtol(std::string(field).c_str(), nullptr, 10)); }

// Tab-separated numbers: id, title, keywords, body, then related topics. "12\t500\t501\t502\t7\t9"
// sets topic 12 with related topics 7 and 9, replacing an earlier topic 12. A line with a zero
// among the first four leaves the texts alone and adds its related topics to those already there,
// so "12\t0\t0\t0\t8" afterwards makes the list 7, 9, 8.
void ParseLine(std::string_view line) {
  uint8_t indexed = 1;
  if (!line.empty() && line[0] == '@') {
    indexed = 0;
    line.remove_prefix(1);
  }
  std::vector<std::string_view> fields;
  // The field after the last tab is stored before the loop ends, so a line without tabs gives one
  // field and a trailing tab gives an empty last one, which reads as 0.
  for (size_t at = 0;;) {
    const size_t tab = line.find('\t', at);
    fields.push_back(line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
    if (tab == std::string_view::npos) break;
    at = tab + 1;
  }
  // Missing fields read as 0, so a short line fails the test for a full topic below.
  auto field = [&](size_t i) { return i < fields.size() ? ToInt(fields[i]) : 0; };
  const int32_t id = field(0), title = field(1), keywords = field(2), body = field(3);
  if (id && title && keywords && body) {
    HelpTopic& t = g_ContextHelp.index[id];
    t.title = title;
    t.keywords = keywords;
    t.body = body;
    t.indexed = indexed;
    t.related.clear();
  }
  if (fields.size() >= 4) {
    HelpTopic& t = g_ContextHelp.index[id];   // made with zeros when new
    for (size_t i = 4; i < fields.size(); ++i) t.related.push_back(ToInt(fields[i]));
  }
}

}  // namespace

// Splits the bytes at newlines; a last line without one still counts. Comment lines are dropped
// before the length test, so a long comment gives no warning, and the carriage return is removed
// before the length is measured.
void ContextHelpParseIndex(const uint8_t* data, size_t size) {
  g_ContextHelp.index.clear();
  ByteReader r(data, size);
  while (!r.atEnd()) {
    const uint8_t* start = r.current();
    size_t length = 0;
    while (!r.atEnd() && *r.current() != '\n') {
      r.skip(1);
      ++length;
    }
    if (!r.atEnd()) r.skip(1);   // the newline
    std::string_view line(reinterpret_cast<const char*>(start), length);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line[0] == '#') continue;
    // A line the 512-byte line buffer could not hold is dropped whole.
    if (line.size() > kHelpLongestLine) {
      // Just the first 16 characters, after a leading "@", are converted: enough to name the entry
      // without copying the whole overlong line.
      KOReport::warning("Context Help Manager : Bad index data likely, discarding entry for index: %d\n",
                        ToInt(line.substr(line[0] == '@' ? 1 : 0, 16)));
      continue;
    }
    if (line.empty()) continue;
    ParseLine(line);
  }
}

// The index is emptied before the read, so a file that can't be loaded or is empty leaves no
// topics from an earlier load.
void ContextHelpLoadIndex() {
  std::vector<uint8_t> bytes;
  g_ContextHelp.index.clear();
  if (FileManager::load(kHelpIndexFile, &bytes) <= 0) {
    KOReport::warning("Context Help Manager : Couldn't open help index file\n");
    return;
  }
  ContextHelpParseIndex(bytes.data(), bytes.size());
}

namespace {
// Carries the service slot's call to ContextHelpKey, so that callers of the slot need not know
// this module.
class HelpKey : public ContextHelpServices {
 public:
  void ContextHelp() override { ContextHelpKey(); }
};
HelpKey g_helpKey;
}  // namespace

// The history starts with the index page, so the first opening of the help shows the index. The
// slot is set last, when index and history are ready.
void ContextHelpStartup() {
  ContextHelpLoadIndex();
  ContextHelpNavigate(kHelpIndex);
  ContextHelpServicesSlot::Set(&g_helpKey);
}

// The slot is cleared first so that no key press reaches the help while it is taken down. The
// window must go before the state is reset: the reset would lose the pointer, and the window's
// destructor still reads it.
void ContextHelpShutdown() {
  ContextHelpServicesSlot::Set(nullptr);
  delete g_ContextHelp.window;
  g_ContextHelp = ContextHelpState{};
}

// Records a visit but draws nothing. A topic seen before moves to the front of the recent list
// instead of appearing twice; the history does keep repeats. Each list drops its oldest entry
// before the insertion, so they stay within 16 and 31.
void ContextHelpNavigate(int32_t kind, int32_t value, const std::u16string& text) {
  if (kind == kHelpTopic) {
    auto& recent = g_ContextHelp.recent;
    std::erase(recent, value);
    if (recent.size() > kHelpRecentMax - 1) recent.pop_back();
    recent.insert(recent.begin(), value);
  }
  auto& history = g_ContextHelp.history;
  if (history.size() > kHelpHistoryMax - 1) history.pop_back();
  history.insert(history.begin(), HelpHistoryEntry{kind, value, text});
}

// With the help closed and open false, the topic is still recorded and the indicator set, so the
// next ContextHelpKey opens on this topic unless something else is visited first. Topic 0 does
// nothing.
void ContextHelpShowTopic(int32_t topic, bool open) {
  if (topic == 0) return;
  ContextHelpNavigate(kHelpTopic, topic);
  std::u16string page;
  ContextHelpShowCurrent(page);
  if (!g_ContextHelp.window) {
    if (!open) {
      g_ContextHelp.indicator = true;
      return;
    }
    // The constructor stores the new window in g_ContextHelp.window, which the lines below rely
    // on.
    new ContextHelp;
  }
  if (!page.empty()) g_ContextHelp.window->ShowPage(page);
  g_ContextHelp.window->ClampToScreen();
  g_ContextHelp.window->BringToFront(false);
}

void ContextHelpShowCurrent(std::u16string& page) {
  page.clear();
  if (g_ContextHelp.history.empty())
    IndexPage(page);
  else
    ContextHelpBuildPage(g_ContextHelp.history.front(), page);
}

// Drops the current entry and shows the one before it: from topic 7 then index, newest first, only
// the index entry remains. The last entry is never dropped; the index page is shown instead and
// the history stays as it was.
void ContextHelpBack(std::u16string& page) {
  if (g_ContextHelp.history.size() > 1) {
    g_ContextHelp.history.erase(g_ContextHelp.history.begin());
    page.clear();
    ContextHelpBuildPage(g_ContextHelp.history.front(), page);
    return;
  }
  page.clear();
  IndexPage(page);
}

// The entry is usually a reference to the front of the history, so nothing called from here may
// change the history while the page is built. An unknown kind leaves the page empty.
void ContextHelpBuildPage(const HelpHistoryEntry& entry, std::u16string& page) {
  page.clear();
  switch (entry.kind) {
    case kHelpIndex: IndexPage(page); break;
    case kHelpTopic: TopicPage(entry.value, page); break;
    case kHelpRelated: RelatedPage(entry.value, page); break;
    case kHelpSearch:
      if (entry.text.empty()) break;
      // The entry keeps the words and not the matches, so coming back to a search runs it again
      // and replaces the shared results.
      ContextHelpSearch(entry.text);
      ResultsPage(page);
      break;
    default: break;
  }
}

// Built without a history entry, so the front of the history is still the page visited before this
// list.
void ContextHelpRecentPage(std::u16string& page) {
  page.clear();
  for (int32_t id : g_ContextHelp.recent)
    if (const HelpTopic* t = Topic(id)) page += Link(id, Text(t->title)) + u"<BR>";
}

// A topic matches when any one word occurs in its title, keywords or body, even inside a longer
// word. Results are ordered by the first word that found them, then by topic number: "red key"
// lists the topics with "red" first, then those with only "key". Returns the number of topics
// found.
size_t ContextHelpSearch(const std::u16string& text) {
  g_ContextHelp.results.clear();
  if (text.empty()) return 0;
  UniString lowered(text.c_str());
  lowered.ToLower();
  const std::u16string all = lowered.c_str() ? lowered.c_str() : u"";
  size_t added = 0;
  for (size_t at = 0; at < all.size();) {
    const size_t end = all.find_first_of(u"\t ", at);
    const std::u16string word = all.substr(at, end == std::u16string::npos ? std::u16string::npos : end - at);
    at = end == std::u16string::npos ? all.size() : end + 1;
    // Two blanks in a row give an empty word, which would be found in every text and so list the
    // whole index.
    if (word.empty()) continue;
    for (const auto& [id, t] : g_ContextHelp.index) {
      const bool found = Text(t.title, Case::kLower).find(word) != std::u16string::npos ||
                         Text(t.keywords, Case::kLower).find(word) != std::u16string::npos ||
                         Text(t.body, Case::kLower).find(word) != std::u16string::npos;
      // A topic already found by an earlier word is not listed again.
      if (found && std::find(g_ContextHelp.results.begin(), g_ContextHelp.results.end(), id) ==
                       g_ContextHelp.results.end()) {
        g_ContextHelp.results.push_back(id);
        ++added;
      }
    }
  }
  return added;
}

void ContextHelpClearIndicator() { g_ContextHelp.indicator = false; }

// An open window is only brought into view and keeps its page; otherwise a new one opens on the
// newest history entry.
void ContextHelpKey() {
  if (ContextHelp* w = g_ContextHelp.window) {
    w->ClampToScreen();
    w->BringToFront(false);
    return;
  }
  std::u16string page;
  ContextHelpShowCurrent(page);
  (new ContextHelp)->ShowPage(page);
}

// The first byte selects the command. The reads of a command come before its failure test, so a
// packet cut short changes nothing. Commands 3 to 5 act on an open window and are ignored without
// one.
void HandleContextHelpPacket(const uint8_t* data, size_t size) {
  ByteReader r(data, size);
  const uint8_t command = r.ReadU8();
  if (r.failed()) return;
  ContextHelp* w = g_ContextHelp.window;
  switch (command) {
    case 1: {
      const uint32_t topic = r.ReadU32BE();
      const uint8_t open = r.ReadU8();
      if (r.failed()) return;
      ContextHelpShowTopic(int32_t(topic), open != 0);
      break;
    }
    case 2: ContextHelpClearIndicator(); break;
    case 3: {
      const uint8_t position = r.ReadU8();
      if (r.failed() || !w) return;
      w->PlaceAt(position);
      w->ClampToScreen();
      w->BringToFront(false);
      break;
    }
    case 4: {
      const uint8_t value = r.ReadU8();
      // The byte has the opposite sense of the flag: 0 lets the player drag the window, any other
      // value holds it in place.
      if (!r.failed() && w) w->movable = value == 0;
      break;
    }
    case 5: {
      const uint8_t value = r.ReadU8();
      if (!r.failed() && w) w->keepOpen = value != 0;
      break;
    }
    default: break;
  }
}
