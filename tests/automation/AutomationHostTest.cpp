// The host's calls into an interface of the test's own, in place of a
// library: events with their values, requests with their blocks, the turn.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "app/MemoryManager.h"
#include "automation/AutomationHost.h"
#include "automation/xdr/EncodedValue.h"

namespace {

// Puts a listening interface into the global host and compares what reaches it with the expected
// text. The listener's callbacks turn each event or request into one line of g_heard before they
// return, so nothing borrowed from the caller is kept. The fixture clears that shared record and
// swaps the interface in before a test, then puts the old one back. Tests raise events through a
// host object of their own, or call automation::Update, and read g_heard afterwards.
struct Heard {
  std::vector<std::string> events;
  std::vector<std::string> requests;
  int updates = 0;
  // The text token of event 8's Unicode form, looked up during the call.
  bool tokenNamedTheText = false;
  uint32_t token = 0;
};
Heard g_heard;

void Ignore(AutomationInterface*, const AutomationCommandEntry*) {}
int32_t NoInterface(AutomationInterface*, const void*, void**) { return kAutomationNoInterface; }
uint32_t Count(AutomationInterface*) { return 1; }

void OnRequest(AutomationInterface*, int32_t id, const void* data) {
  const auto& array = *static_cast<const EncodedValueArray*>(data);
  // Id and record count come first, then each record's type and raw bytes, so one record of type 2
  // holding abc under id 12 reads "12:1 type 2 abc".
  std::string line = std::to_string(id) + ":" + std::to_string(array.size());
  for (const EncodedValue& v : array)
    line += " type " + std::to_string(v.type) + " " + std::string(v.bytes.Data(), v.bytes.Data() + v.bytes.Size());
  g_heard.requests.push_back(line);
}

void OnEvent(AutomationInterface*, int32_t id, const char* format, ...) {
  std::string line = std::to_string(id) + " " + format;
  va_list values;
  va_start(values, format);
  // The format alone tells how many values follow and of which type. Each branch must take exactly
  // one value of the type the caller passed, or the ones after it are misread.
  for (const char* f = format; *f; ++f) {
    if (*f == 'i') {
      const int32_t v = va_arg(values, int32_t);
      line += " " + std::to_string(v);
      // Position 6 is an integer only in the form "iiiiisi"; in "iiiiiss" the same place holds a
      // string and goes to the last branch. The lookup has to happen here, since the token is
      // expected to name nothing once the call is over.
      if (id == 8 && f == format + 6) {
        g_heard.token = uint32_t(v);
        std::optional<LiveObjects::TokenTarget> t = LiveObjects::FromToken(uint32_t(v));
        g_heard.tokenNamedTheText = t && t->kind == uint8_t(HandleKind::kText) &&
                                    std::string(static_cast<const char*>(t->object)) == "Dara";
      }
    } else if (id == 21 && f == format + 4) {
      // The fifth value of event 21 is an array of string pointers although its letter is s, so
      // this branch must come before the plain string one. It reads three entries, the number the
      // test sends, and spells out a null because a std::string cannot be built from one.
      const char* const* table = va_arg(values, const char* const*);
      for (int n = 0; n < 3; ++n) line += std::string(" [") + (table[n] ? table[n] : "null") + "]";
    } else {
      line += std::string(" \"") + va_arg(values, const char*) + "\"";
    }
  }
  va_end(values);
  g_heard.events.push_back(line);
}

void OnUpdate(AutomationInterface*) { ++g_heard.updates; }

// A window as the live-object registry knows one.
struct Window {
  // The registry is given this object's address, so a Window has to stay where it was built until
  // its destructor takes it out.
  Window() { LiveObjects::Add(this); }
  ~Window() { LiveObjects::Remove(this); }
  int unused = 0;
};

// The entries are matched by position, so their order must follow the fields of
// AutomationInterfaceOps.
const AutomationInterfaceOps kOps = {NoInterface, Count, Count, Ignore, OnRequest, OnEvent, OnUpdate};
AutomationInterface g_listener = {&kOps};

class AutomationHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_heard = Heard{};
    saved = g_AutomationHost.interface;
    g_AutomationHost.interface = &g_listener;
  }
  // The interface is global state; left in place, the listener would go on hearing calls made by
  // later tests of the same program.
  void TearDown() override { g_AutomationHost.interface = saved; }

  AutomationHostServices host;
  AutomationInterface* saved = nullptr;
};

TEST_F(AutomationHostTest, PassesEventsWithTheirValuesInOrder) {
  host.NotifyEvent(0, "i", 1);
  host.NotifyEventValues(8, "iiiiiss", {{7, {}}, {400, {}}, {0, {}}, {52, {}}, {3, {}}, {0, "Ana"}, {0, "hi"}});
  host.NotifyEventValues(17, "iiiii", {{5, {}}, {512, {}}, {500, {}}, {1, {}}, {1000, {}}});
  host.NotifyEventValues(30, "ss", {{0, "Title"}, {0, "Body"}});
  const std::vector<std::string> wanted = {
      "0 i 1",
      "8 iiiiiss 7 400 0 52 3 \"Ana\" \"hi\"",
      "17 iiiii 5 512 500 1 1000",
      "30 ss \"Title\" \"Body\"",
  };
  EXPECT_EQ(g_heard.events, wanted);
}

// An id or a format outside the event table is not raised.
TEST_F(AutomationHostTest, RaisesNothingOutsideTheEventTable) {
  host.NotifyEvent(2, "i", 1);
  // Id 0 is raised with "i" in the test above, so only the format can be the reason for silence
  // here. The next call does the same for id 8 with its two strings left off.
  host.NotifyEvent(0, "ii", 1);
  host.NotifyEventValues(8, "iiiii", {{1, {}}, {2, {}}, {3, {}}, {4, {}}, {5, {}}});
  EXPECT_TRUE(g_heard.events.empty());
}

// The speaker's name of the Unicode form is a text token that names the
// text during the call and nothing after it.
TEST_F(AutomationHostTest, NamesAnIntegerPassedTextByATokenForTheCallOnly) {
  host.NotifyEventValues(8, "iiiiisi",
                         {{7, {}}, {400, {}}, {0, {}}, {52, {}}, {3, {}}, {0, "ENU"},
                          {0, "Dara", AutomationServices::Form::kTextToken}});
  ASSERT_EQ(g_heard.events.size(), 1u);
  EXPECT_TRUE(g_heard.tokenNamedTheText);
  EXPECT_NE(g_heard.token, 0u);
  // The number was kept from inside the callback; looking it up again after the return must find
  // nothing.
  EXPECT_FALSE(LiveObjects::FromToken(g_heard.token));
}

TEST_F(AutomationHostTest, PassesAPickersNamesAsATableWithNullForAnEmptyName) {
  Window window;
  const int32_t handle = WindowHandle(&window);
  host.NotifyEventValues(21, "isiis",
                         {{handle, {}}, {0, "Pick"}, {99, {}}, {3, {}},
                          {0, {}, AutomationServices::Form::kTextTable, {"one", "", "three"}}});
  // Stops the test here if nothing was heard, since the next line reads the first element.
  ASSERT_EQ(g_heard.events.size(), 1u);
  EXPECT_EQ(g_heard.events[0], "21 isiis " + std::to_string(handle) + " \"Pick\" 99 3 [one] [null] [three]");
}

// A window event: the window's token, and its text where the event has one.
TEST_F(AutomationHostTest, GivesWindowsTheirTokens) {
  Window window;
  auto* gump = reinterpret_cast<CGump*>(&window);
  host.NotifyWindowEvent(26, gump, "Sure?");
  host.NotifyWindowEvent(3, gump, "");
  // The expected token is asked for after the events, so it matches only if the same live window
  // gets the same token each time. The check against 0 keeps two failed lookups from passing as
  // equal.
  const std::string token = std::to_string(WindowHandle(&window));
  ASSERT_NE(token, "0");
  const std::vector<std::string> wanted = {"26 is " + token + " \"Sure?\"", "3 i " + token};
  EXPECT_EQ(g_heard.events, wanted);
}

TEST_F(AutomationHostTest, HandsTheMacroExportAsOneBlockRecord) {
  EncodedValueArray block(1);
  block[0].type = kEncodedBlock;
  // Three bytes go in without a terminator; the listener takes the length from the block's size.
  block[0].bytes.Write("abc", 3);
  host.HandRequest(12, block);
  ASSERT_EQ(g_heard.requests.size(), 1u);
  EXPECT_EQ(g_heard.requests[0], "12:1 type 2 abc");
}

TEST_F(AutomationHostTest, UpdateGivesTheLibraryItsTurn) {
  automation::Update();
  automation::Update();
  EXPECT_EQ(g_heard.updates, 2);
}

}  // namespace
