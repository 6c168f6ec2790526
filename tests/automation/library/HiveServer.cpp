// The automation library our tests load into the client. It runs a scenario
// named by HIVE_SCENARIO from its `Update`, one step per pass and never
// blocking, and writes every event, every request and every answer it
// checks to a log (HIVE_LOG, else "automation.log" in the working folder).
// `hive_test_report` gives the verdict: "PASS" or the failures, one a line,
// then the log.
//
// Built in variants (HIVE_VARIANT): the full library; one without the
// export; one whose entry answers false; one that answers true and leaves
// the interface null; one that only writes a mark (HIVE_MARK) and answers
// false, for the search order.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "automation/AutomationAbi.h"
#include "automation/xdr/EncodedValue.h"
#include "automation/xdr/XdrStream.h"

#define HIVE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string g_log;
std::vector<std::string> g_failures;
std::string g_report;

void Log(const std::string& line) {
  g_log += line + "\n";
  const char* path = std::getenv("HIVE_LOG");
  if (FILE* f = std::fopen(path && *path ? path : "automation.log", "a")) {
    std::fputs((line + "\n").c_str(), f);
    std::fclose(f);
  }
}

// A failure goes to the log too: a session in a child process hands back
// only the log.
[[maybe_unused]] void Check(bool ok, const std::string& what) {
  if (ok) return;
  g_failures.push_back(what);
  Log("FAIL " + what);
}

#if HIVE_VARIANT == 0

const AutomationCommandEntry* g_table = nullptr;
int g_registrations = 0;
int g_updates = 0;
int g_step = 0;
std::string g_scenario;

std::string Hex(const uint8_t* bytes, size_t n) {
  std::string out;
  char b[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, i ? " %02x" : "%02x", bytes[i]);
    out += b;
  }
  return out;
}

// The bytes of a list of 32-bit integers as the stream writes them.
std::vector<uint8_t> Words(std::initializer_list<int32_t> words) {
  std::vector<uint8_t> out;
  for (int32_t w : words)
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(uint32_t(w) >> shift));
  return out;
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

AutomationCommandEntry Find(const char* name) {
  uint8_t id[20] = {};
  std::memcpy(id, name, std::strlen(name));
  for (const AutomationCommandEntry* e = g_table; e && e->id20; ++e)
    if (std::memcmp(e->id20, id, 20) == 0) return *e;
  Check(false, std::string("no command ") + name);
  return {nullptr, nullptr};
}

// Runs a command on a request and answers the bytes it appended.
std::vector<uint8_t> Run(const char* name, const std::vector<uint8_t>& request) {
  AutomationCommandEntry e = Find(name);
  if (!e.handler) return {};
  XdrStream s;
  s.Write(request.data(), uint32_t(request.size()));
  e.handler(&s);
  return std::vector<uint8_t>(s.Data(), s.Data() + s.Size());
}

// Runs and logs "answer <name> <request hex> : <answer hex>".
std::vector<uint8_t> Ask(const char* name, const std::vector<uint8_t>& request) {
  std::vector<uint8_t> answer = Run(name, request);
  Log(std::string("answer ") + name + " " + Hex(request.data(), request.size()) + " : " +
      Hex(answer.data(), answer.size()));
  return answer;
}

void Expect(const char* name, const std::vector<uint8_t>& request, const std::vector<uint8_t>& wanted) {
  std::vector<uint8_t> answer = Ask(name, request);
  Check(answer == wanted, std::string(name) + " answered " + Hex(answer.data(), answer.size()) + ", wanted " +
                              Hex(wanted.data(), wanted.size()));
}

int32_t WordAt(const std::vector<uint8_t>& bytes, size_t i) {
  if (bytes.size() < (i + 1) * 4) return -1;
  return int32_t(uint32_t(bytes[i * 4]) << 24 | uint32_t(bytes[i * 4 + 1]) << 16 | uint32_t(bytes[i * 4 + 2]) << 8 |
                 bytes[i * 4 + 3]);
}

// The client-state commands, every mode, forms and rules.
constexpr const char* kStateCommands[] = {
    "PlayerHandle", "EditServer",     "InWorld",   "BackBufferW", "BackBufferH", "Sound",
    "Music",        "Footsteps",      "ReverseSpeakers", "SoundVol", "MusicVol",  "AllowPathfind",
    "NotorietyQuery", "Version",      "PlayerName", "GameConnected", "MainWindow", "GameWidth",
    "GameHeight",   "CurrentSong",
};

void AskEveryState() {
  for (const char* name : kStateCommands) {
    Ask(name, Words({0, 0}));
    Ask(name, Words({1, 0}));
    Ask(name, Words({2, 0, 0}));
    Ask(name, Words({3, 0}));
  }
}

void StateScenario() {
  // The examples of the handler form, byte for byte.
  Expect("Version", Words({0, 0}), Words({1, 1, 0, 0, 2}));
  Expect("Version", Words({0, 5}), Words({1, 1, 1}));
  Expect("Version", Words({3, 0}), Words({1, 1, 0, 3}));
  std::vector<uint8_t> sound = Ask("Sound", Words({2, 0, 0}));
  Check(sound.size() == 20 && WordAt(sound, 0) == 1 && WordAt(sound, 1) == 1 && WordAt(sound, 2) == 0 &&
            WordAt(sound, 3) == 2 && sound[17] == 0 && sound[18] == 0 && sound[19] == 0,
        "Sound in bytes");
  std::vector<uint8_t> link = Ask("GameConnected", Words({2, 0, 0}));
  Check(link.size() == 24 && WordAt(link, 4) == 1 && link[21] == 0 && link[22] == 0 && link[23] == 0,
        "GameConnected in bytes");
  std::vector<uint8_t> width = Ask("GameWidth", Words({2, 0, 0}));
  Check(width.size() == 24 && WordAt(width, 3) == 2 && WordAt(width, 4) == 4, "GameWidth in bytes");
  AskEveryState();
  // Every client-state command refuses a handle.
  for (const char* name : kStateCommands) Expect(name, Words({0, 7}), Words({1, 1, 1}));
  // A block, asked for and given back with the size and the block sent as
  // kind 0 and as kind 2 (the raw bytes in the client's order).
  auto arg = [](int kind, int32_t value) {
    if (kind == 0) return Words({0, value});
    const uint32_t v = uint32_t(value);
    return Concat(Words({2}), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
  };
  for (int kind : {0, 2}) {
    std::vector<uint8_t> got = Ask("Allocate", Concat(Words({0, 0}), arg(kind, 64)));
    Check(got.size() == 20 && WordAt(got, 2) == 0 && WordAt(got, 4) != 0, "Allocate");
    const int32_t block = WordAt(got, 4);
    Expect("Free", Concat(Words({0, 0}), arg(kind, block)), Words({1, 1, 0}));
    Expect("Free", Concat(Words({0, 0}), arg(kind, block)), Words({1, 1, 1}));
  }
  std::vector<uint8_t> framed = Ask("Allocate", Concat(Words({2, 0, 0}), arg(0, 8)));
  Check(framed.size() == 24 && WordAt(framed, 3) == 2 && WordAt(framed, 4) == 4, "Allocate framed");
  std::vector<uint8_t> eight = Ask("Allocate", Concat(Words({2, 8, 0}), arg(0, 8)));
  Check(eight == Words({1, 1, 0, 2, 8, 8, 0, 0}), "Allocate's eight zero bytes framed");
  Expect("Allocate", Concat(Words({0, 0}), Words({0, (1 << 20) + 1})), Words({1, 1, 0, 0, 0}));
}

// Once in the world, the answers that differ there: in the world, the
// connection open, the player's name, the game window's size (the road
// test compares the last two with the client's own values).
void WorldStateScenario() {
  Log("world");
  Expect("InWorld", Words({0, 0}), Words({1, 1, 0, 0, 1}));
  Expect("GameConnected", Words({0, 0}), Words({1, 1, 0, 0, 1}));
  std::vector<uint8_t> link = Ask("GameConnected", Words({2, 0, 0}));
  Check(link.size() == 24 && WordAt(link, 4) == 1 && link[20] == 1, "GameConnected in bytes in the world");
  std::vector<uint8_t> name = Ask("PlayerName", Words({1, 0}));
  Check(name.size() > 20 && WordAt(name, 3) == 1 && WordAt(name, 4) > 0, "PlayerName as text in the world");
  Expect("PlayerName", Words({0, 5}), Words({1, 1, 1}));
  Ask("GameWidth", Words({0, 0}));
  Ask("GameHeight", Words({0, 0}));
  Log("world done");
}

void BadScenario() {
  // Short requests, bad kinds and lengths, a wrong kind of token, another
  // thread: each is refused and does nothing.
  Expect("Version", {}, Words({1, 1, 1}));
  Expect("Version", {0, 0, 0}, Words({1, 1, 1}));
  Expect("Allocate", Words({0, 0, 0}), Words({1, 1, 1}));
  Expect("Allocate", Words({0, 0, 7, 1}), Words({1, 1, 1}));
  Expect("Allocate", Concat(Words({0, 0, 2}), {1, 0}), Words({1, 1, 1}));
  Expect("Free", Words({0, 0, 0, 12345}), Words({1, 1, 1}));
  std::vector<uint8_t> window = Ask("MainWindow", Words({0, 0}));
  Expect("Free", Concat(Words({0, 0, 0}), Words({WordAt(window, 4)})), Words({1, 1, 1}));
  Expect("PlayerName", Words({2, -1, 0}), Words({1, 1, 1}));
  Expect("PlayerName", Words({2, 4096, 0}), Words({1, 1, 1}));
  Expect("Sound", Words({1, 0}), Words({1, 1, 1}));
  std::vector<uint8_t> fromThread;
  std::thread t([&] { fromThread = Run("Version", Words({0, 0})); });
  t.join();
  Check(fromThread == Words({1, 1, 1}), "a command from another thread is refused");
  Log("answer thread : " + Hex(fromThread.data(), fromThread.size()));
}

void Step() {
  const char* code = std::getenv("HIVE_EXIT_CODE");
  if (g_scenario == "state" && g_step == 0) StateScenario();
  if (g_scenario == "state" && g_step > 0 && WordAt(Run("InWorld", Words({0, 0})), 4) == 1) {
    WorldStateScenario();
    g_step = -1000000;
  }
  if (g_scenario == "bad" && g_step == 0) BadScenario();
  if (g_scenario == "exit" && g_step == 0) {
    Log("exit");
    Run("Exit", Words({0, 0, 0, code ? std::atoi(code) : 0}));
  }
  if (g_scenario == "kind1" && g_step == 0) {
    Log("kind1");
    Run("Allocate", Words({0, 0, 1, 3, 0x61626300}));
    Log("kind1 returned");
  }
  if (g_scenario == "tour") {
    // Once in the world, the client's state, once; then it only listens.
    std::vector<uint8_t> in = Run("InWorld", Words({0, 0}));
    if (g_step >= 0 && WordAt(in, 4) == 1) {
      AskEveryState();
      g_step = -1000000;
    }
  }
  ++g_step;
}

struct Library {
  AutomationInterface base;
  uint32_t count = 1;
};
Library g_library;

int32_t QueryInterface(AutomationInterface*, const void*, void** out) {
  if (out) *out = nullptr;
  return kAutomationNoInterface;
}
uint32_t AddRef(AutomationInterface*) { return ++g_library.count; }
uint32_t Release(AutomationInterface*) { return --g_library.count; }

void RegisterCommandTable(AutomationInterface*, const AutomationCommandEntry* table) {
  ++g_registrations;
  g_table = table;
  int entries = 0;
  for (const AutomationCommandEntry* e = table; e->id20 || e->handler; ++e) {
    ++entries;
    Check(e->id20 && e->handler, "an entry with one null field");
    if (!e->id20) break;
    uint32_t last = 0;
    std::memcpy(&last, e->id20 + 16, 4);
    Check(last == 0, "an id whose last word is not 0");
    for (const AutomationCommandEntry* f = table; f != e; ++f)
      Check(std::memcmp(f->id20, e->id20, 20) != 0, "two commands with one id");
  }
  Log("table " + std::to_string(entries));
}

void LogTree(const EncodedValue& v, const std::string& indent) {
  std::string line = indent + "value " + std::to_string(v.type) + " " + Hex(v.bytes.Data(), v.bytes.Size());
  Log(line);
  for (const EncodedValue& child : v.children) LogTree(child, indent + "  ");
}

void Request(AutomationInterface*, int32_t id, const void* data) {
  const auto* array = static_cast<const EncodedValueArray*>(data);
  Log("request " + std::to_string(id) + " " + std::to_string(array ? array->size() : 0));
  if (array)
    for (const EncodedValue& v : *array) LogTree(v, "  ");
}

void Event(AutomationInterface*, int32_t id, const char* format, ...) {
  std::string line = "event " + std::to_string(id) + " " + format;
  va_list values;
  va_start(values, format);
  for (const char* f = format; *f; ++f) {
    if (*f == 'i') {
      line += " " + std::to_string(va_arg(values, int32_t));
    } else if (id == 21 && f == format + 4) {
      va_arg(values, const char* const*);
      line += " [table]";
    } else {
      const char* text = va_arg(values, const char*);
      line += " \"" + std::string(text ? text : "(null)") + "\"";
    }
  }
  va_end(values);
  Log(line);
}

void Update(AutomationInterface*) {
  ++g_updates;
  Step();
}

const AutomationInterfaceOps kOps = {QueryInterface, AddRef, Release, RegisterCommandTable, Request, Event, Update};

#endif

}  // namespace

#if HIVE_VARIANT != 1
HIVE_EXPORT uint8_t HIVE_CreateInstance(AutomationHost* host) {
#if HIVE_VARIANT == 0
  const char* scenario = std::getenv("HIVE_SCENARIO");
  g_scenario = scenario ? scenario : "load";
  g_library.base.ops = &kOps;
  host->interface = &g_library.base;
  Log("created " + g_scenario);
  return 1;
#elif HIVE_VARIANT == 2
  (void)host;
  Log("created false");
  return 0;
#elif HIVE_VARIANT == 3
  host->interface = nullptr;
  Log("created null");
  return 1;
#else
  (void)host;
  Log(std::string("mark ") + HIVE_MARK);
  return 0;
#endif
}
#endif

HIVE_EXPORT const char* hive_test_report() {
  g_report = g_failures.empty() ? "PASS\n" : "";
  for (const std::string& f : g_failures) g_report += "FAIL " + f + "\n";
#if HIVE_VARIANT == 0
  g_report += "registrations " + std::to_string(g_registrations) + "\n";
  g_report += "updates " + std::to_string(g_updates) + "\n";
#endif
  g_report += g_log;
  return g_report.c_str();
}
