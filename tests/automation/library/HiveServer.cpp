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
#include <cctype>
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

// The demo shard's chest, which the tour opens.
constexpr int32_t kDemoChestSerial = 0x40000300;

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

// The world scenario: the library walks the world's objects and makes the
// player act, one stage per pass once the player is in the world. The
// serials it looks for come from the test (HIVE_BRENNA, HIVE_CHEST,
// HIVE_PACK).
struct WorldRun {
  int stage = 0;
  int wait = 0;
  int32_t brenna = 0, chest = 0, pack = 0, item = 0, player = 0;
  bool targetSeen = false;
};
WorldRun g_world;

uint32_t EnvSerial(const char* name) {
  const char* v = std::getenv(name);
  return v ? uint32_t(std::strtoul(v, nullptr, 0)) : 0;
}

// The value word of an integer answer (1, 1, 0, mode, value, or framed
// 1, 1, 0, 2, width, raw bytes); -1 when refused.
int32_t ValueOf(const std::vector<uint8_t>& a) { return WordAt(a, 2) == 0 ? WordAt(a, 4) : -1; }

std::vector<uint8_t> TextArg(const std::string& text) {
  std::vector<uint8_t> out = Words({1, int32_t(text.size())});
  out.insert(out.end(), text.begin(), text.end());
  while (out.size() % 4) out.push_back(0);
  return out;
}

void WorldScenario() {
  WorldRun& w = g_world;
  if (w.wait > 0) {
    --w.wait;
    return;
  }
  switch (w.stage) {
    case 0: {
      if (WordAt(Run("InWorld", Words({0, 0})), 4) != 1) return;
      w.wait = 40;   // the world's objects arrive after the confirmation
      break;
    }
    case 1: {
      Log("world");
      int count = 0;
      for (int32_t o = ValueOf(Ask("FirstObject", Words({0, 0}))); o > 0 && count < 1000; ++count)
        o = ValueOf(Run("ObjNext", Words({0, o})));
      Log("world objects " + std::to_string(count));
      Check(count > 0, "the world list walked");
      Expect("FindBySerial", Words({0, 0, 0, 0x7FFFFFF0}), Words({1, 1, 0, 0, 0}));
      w.brenna = ValueOf(Ask("FindBySerial", Words({0, 0, 0, int32_t(EnvSerial("HIVE_BRENNA"))})));
      Check(w.brenna > 0, "Brenna found by serial");
      Ask("ObjPosition", Words({0, w.brenna}));
      Ask("ObjPosition", Words({2, 0, w.brenna}));
      Ask("ObjGraphic", Words({0, w.brenna}));
      Expect("ObjSerial", Words({0, w.brenna}), Words({1, 1, 0, 0, int32_t(EnvSerial("HIVE_BRENNA"))}));
      Ask("IsMobile", Words({0, w.brenna}));
      Ask("IsDead", Words({0, w.brenna}));
      w.player = ValueOf(Run("PlayerHandle", Words({0, 0})));
      for (int layer = 0; layer < 30; ++layer) {
        const int32_t worn = ValueOf(Ask("LayerItem", Words({0, w.player, 0, layer})));
        if (worn > 0 && layer == 21) w.pack = worn;
      }
      Expect("LayerItem", Words({0, w.player, 0, 30}), Words({1, 1, 1}));
      Check(w.pack > 0, "the backpack on layer 21");
      Expect("ObjSerial", Words({0, w.pack}), Words({1, 1, 0, 0, int32_t(EnvSerial("HIVE_PACK"))}));
      // Its contents come when it is opened: the use request alone.
      Expect("SendUse", Words({0, w.pack}), Words({1, 1, 0}));
      w.chest = ValueOf(Ask("FindBySerial", Words({0, 0, 0, int32_t(EnvSerial("HIVE_CHEST"))})));
      Check(w.chest > 0, "the chest found by serial");
      // Nothing is dragged: 45 answers the status and sends nothing.
      Expect("SendDrop", Words({0, w.pack, 0, int32_t(EnvSerial("HIVE_CHEST"))}), Words({1, 1, 0}));
      w.wait = 20;
      break;
    }
    case 2: {
      int count = 0;
      for (int32_t o = ValueOf(Ask("FirstInside", Words({0, w.pack}))); o > 0 && count < 100; ++count) {
        Ask("ObjGraphic", Words({0, o}));
        Ask("ObjTileName", Words({1, o}));
        Expect("ObjParent", Words({0, o}), Words({1, 1, 0, 0, w.pack}));
        w.item = o;
        o = ValueOf(Run("ObjNext", Words({0, o})));
      }
      Log("backpack holds " + std::to_string(count));
      Check(count > 0 && w.item > 0, "the backpack's contents walked");
      Expect("UseObject", Words({0, 0, 0, w.chest}), Words({1, 1, 0}));
      // Only what a hand could lift: no mobile, the player's own least.
      Expect("PickUp", Words({0, 0, 0, w.player, 0, 1}), Words({1, 1, 1}));
      Expect("PickUp", Words({0, 0, 0, w.brenna, 0, 1}), Words({1, 1, 1}));
      Check(ValueOf(Run("PlayerHandle", Words({0, 0}))) == w.player, "the player still in the world");
      Expect("PickUp", Words({0, 0, 0, w.item, 0, 1}), Words({1, 1, 0}));
      w.wait = 10;
      break;
    }
    case 3: {
      Expect("SendDrop", Words({0, w.item, 0, int32_t(EnvSerial("HIVE_CHEST"))}), Words({1, 1, 0}));
      // A text over Brenna, read back through its window.
      const std::vector<uint8_t> bark =
          Ask("AddBark", Concat(Concat(Words({0, w.brenna}), TextArg("Over here!")), Words({0, 0x35, 0, 3, 0, 0, 0, 0})));
      const int32_t window = ValueOf(bark);
      Check(window > 0, "the overhead text's window");
      Check(ValueOf(Ask("ObjWordAfter", Words({0, window}))) > 0, "the text's display time");
      Ask("ObjShownTick", Words({0, window}));
      Check(ValueOf(Ask("ObjWordAfter2", Words({0, window}))) == ValueOf(Run("ObjWordAfter", Words({0, window}))),
            "48 and 69 agree");
      Expect("SetWarMode", Words({0, 0, 0, 2}), Words({1, 1, 1}));
      Expect("SetWarMode", Words({0, 0, 0, -1}), Words({1, 1, 0}));
      Expect("UseSkill", Words({0, 0, 0, 21}), Words({1, 1, 1}));
      Expect("UseSkill", Words({0, w.player, 0, -3}), Words({1, 1, 1}));
      Expect("UseSkill", Words({0, w.player, 0, 21}), Words({1, 1, 0}));
      Expect("Say", Concat(Concat(Words({0, 0}), TextArg("keywords")), Words({0, 8, 0, 0xC0})), Words({1, 1, 1}));
      Expect("Say", Concat(Concat(Words({0, 0}), TextArg("target")), Words({0, 200, 0, 0})), Words({1, 1, 0}));
      w.wait = 10;
      break;
    }
    case 4: {
      if (!g_world.targetSeen) return;
      Expect("TargetObject", Words({0, 0, 0, w.brenna}), Words({1, 1, 0}));
      Expect("Say", Concat(Concat(Words({0, 0}), TextArg("Good day")), Words({0, 8, 0, 0})), Words({1, 1, 0}));
      Expect("WalkStep", Words({0, 0, 0, 2, 0, 0}), Words({1, 1, 0}));
      Expect("WalkStep", Words({0, 0, 0, 2, 0, 1}), Words({1, 1, 0}));
      Expect("CastSpell", Words({0, 0, 0, 5, 0, 0}), Words({1, 1, 0}));
      w.wait = 30;
      break;
    }
    case 5:
      Log("world done");
      break;
    default:
      return;
  }
  ++w.stage;
}

// The comparison scenario: once the test has written its reference
// pictures (HIVE_COMPARE_DIR) of a window (HIVE_COMPARE_WINDOW, class name
// HIVE_COMPARE_CLASS) and of the screen, within the same pass, the library
// measures the window, finds it by its class name in capitals and compares
// each picture, logging "compare <file> <answer>".
bool g_compared = false;

void CompareScenario() {
  const char* dir = std::getenv("HIVE_COMPARE_DIR");
  const char* ready = std::getenv("HIVE_COMPARE_READY");
  if (g_compared || !dir || !ready) return;
  g_compared = true;
  const int32_t window = int32_t(EnvSerial("HIVE_COMPARE_WINDOW"));
  Ask("GumpSize", Words({0, window}));
  Ask("GumpRect", Words({2, 0, window}));
  Expect("GumpSize", Words({0, 0}), Words({1, 1, 1}));
  std::string upper = std::getenv("HIVE_COMPARE_CLASS") ? std::getenv("HIVE_COMPARE_CLASS") : "";
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  const int32_t top = int32_t(EnvSerial("HIVE_COMPARE_TOP"));
  Expect("FindGump", Concat(Words({0, 0}), TextArg(upper)), Words({1, 1, 0, 0, top}));
  Expect("FindGump", Concat(Words({0, 0}), TextArg("no such window")), Words({1, 1, 0, 0, 0}));
  for (const char* file : {"window", "black", "changed", "narrow", "short", "missing"}) {
    const std::vector<uint8_t> a =
        Ask("GumpMatchBmp", Concat(Words({0, window}), TextArg(std::string(dir) + "/" + file + ".bmp")));
    Log(std::string("compare ") + file + " " + std::to_string(ValueOf(a)));
  }
  for (const char* file : {"screen", "black"}) {
    const std::vector<uint8_t> a =
        Ask("ScreenMatchBmp", Concat(Words({0, 0}), TextArg(std::string(dir) + "/" + file + ".bmp")));
    Log(std::string("compare screen ") + file + " " + std::to_string(ValueOf(a)));
  }
  Log("compare done");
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
  Expect("PlayerName", Words({2, (1 << 20) + 1, 0}), Words({1, 1, 1}));
  // What names no text reads as the absent text; bytes past a text as zeros.
  Expect("Sound", Words({1, 0}), Words({1, 1, 0, 1, -1}));
  std::vector<uint8_t> beyond = Ask("PlayerName", Words({2, 4096, 0}));
  Check(beyond.size() == 4 * 5 + 4096 && WordAt(beyond, 2) == 0 && WordAt(beyond, 4) == 4096 && beyond.back() == 0,
        "PlayerName's 4096 bytes");
  std::vector<uint8_t> fromThread;
  std::thread t([&] { fromThread = Run("Version", Words({0, 0})); });
  t.join();
  Check(fromThread == Words({1, 1, 1}), "a command from another thread is refused");
  Log("answer thread : " + Hex(fromThread.data(), fromThread.size()));
}

// Values the test hands the library by `hive_give`: what no command
// answers (the first macro's handle, the player's serial).
std::vector<std::pair<std::string, int32_t>> g_given;
int32_t Given(const char* name) {
  for (const auto& [n, v] : g_given)
    if (n == name) return v;
  return 0;
}

// The bytes of a text argument: kind 1, length, bytes, padding.
std::vector<uint8_t> TextArgument(const std::string& text) {
  std::vector<uint8_t> out = Words({1, int32_t(text.size())});
  out.insert(out.end(), text.begin(), text.end());
  while (out.size() % 4) out.push_back(0);
  return out;
}

// The packet commands in the world: the length table; a war-mode request
// built into a block and sent from it (the shard answers it); an encoded
// command with one integer built and sent; a raw list sent; every macro
// read field by field, its actions by stepping 20 from the first; the
// export asked for.
void PacketsScenario() {
  Log("packets");
  const int32_t serial = Given("serial");
  Expect("PacketLength", Words({0, 0, 0, 0x02}), Words({1, 1, 0, 0, 7}));
  Expect("PacketLength", Words({2, 0, 0, 0, 0xB0}), Concat(Words({1, 1, 0, 2, 4}), {0, 0x80, 0, 0}));
  Expect("PacketCount", Words({0, 0}), Words({1, 1, 0, 0, 218}));
  const int32_t block = WordAt(Ask("Allocate", Words({0, 0, 0, 32})), 4);
  Check(block != 0, "a block for the packets");
  Expect("BuildWarMode", Words({0, 0, 0, block, 0, 0, 0, 0, 0, 0x32, 0, 0}), Words({1, 1, 0}));
  Expect("SendPacket", Words({0, 0, 0, block}), Words({1, 1, 0}));
  Log("sent war mode");
  Expect("BuildEncoded", Words({0, 0, 0, block, 0, serial, 0, 25, 0, 0, 0, 5}), Words({1, 1, 0}));
  Expect("SendPacket", Words({0, 0, 0, block}), Words({1, 1, 0}));
  Expect("BuildEncoded", Words({0, 0, 0, block, 0, serial, 0, 25, 0, -1, 0, 0}), Words({1, 1, 0}));
  Expect("SendRawD7", Concat(Concat(Words({0, 0, 0, serial, 0, 25}), TextArgument(std::string("\0\0\0\0\6", 5))),
                             Words({0, 5})),
         Words({1, 1, 0}));
  Expect("SendRawD7", Concat(Concat(Words({0, 0, 0, serial, 0, 25}), TextArgument("ab")), Words({0, 3})),
         Words({1, 1, 1}));
  Expect("Free", Words({0, 0, 0, block}), Words({1, 1, 0}));
  for (int32_t macro = Given("macro"); macro != 0;) {
    auto field = [&](const char* name, int32_t handle) { return WordAt(Ask(name, Words({0, handle})), 4); };
    const int32_t actions = field("MacroActions", macro);
    std::string line = "macro " + std::to_string(field("MacroKey", macro)) + " " +
                       std::to_string(field("MacroKeyName", macro)) + " " + std::to_string(field("MacroNumber1", macro)) +
                       " " + std::to_string(field("MacroNumber2", macro)) + " " +
                       std::to_string(field("MacroNumber3", macro)) + " " + std::to_string(actions);
    const int32_t first = field("MacroFirstAct", macro);
    for (int32_t k = 0; k < actions; ++k) {
      const int32_t action = first + 20 * k;
      line += " [" + std::to_string(field("ActionType", action)) + " " + std::to_string(field("ActionNumber", action)) +
              " " + std::to_string(field("ActionText", action) != 0) + " " +
              std::to_string(field("ActionField1", action)) + " " + std::to_string(field("ActionField2", action)) + "]";
    }
    Log(line);
    macro = field("MacroNext", macro);
  }
  Expect("ExportMacros", Words({0, 0}), Words({1, 1, 0}));
  Log("packets done");
}

// The class name of a window, read as a text (mode 1).
std::string ClassName(int32_t window) {
  std::vector<uint8_t> a = Run("GumpClassName", Words({1, window}));
  const int32_t length = WordAt(a, 4);
  if (WordAt(a, 2) != 0 || length < 0 || a.size() < 20 + size_t(length)) return "";
  return std::string(a.begin() + 20, a.begin() + 20 + length);
}
int32_t Plain(const char* name, int32_t handle) { return WordAt(Run(name, Words({0, handle})), 4); }

// The top-level windows from the back-most toward the front, each named.
int32_t FindWindow(const std::string& name) {
  for (int32_t w = Plain("BackMostGump", 0); w != 0; w = Plain("GumpPrev", w))
    if (ClassName(w) == name) return w;
  return 0;
}

int g_windowsPhase = 0;
int32_t g_serverGump = 0;

// In the world: the tree walked and named; once the shard's gump stands,
// its elements walked and its buttons pressed until the reply goes (a page
// button answers and does nothing); then a window opened by id and every
// closable one closed.
void WindowsScenario() {
  if (g_windowsPhase == 0) {
    Log("windows");
    Check(Ask("BackMostGump", Words({0, 0})).size() == 20, "BackMostGump");
    int count = 0;
    int32_t front = 0;
    for (int32_t w = Plain("BackMostGump", 0); w != 0 && count < 1000; w = Plain("GumpPrev", w), ++count) {
      front = w;
      std::string line = "window " + ClassName(w);
      for (int32_t c = Plain("GumpFirstChild", w); c != 0; c = Plain("GumpNext", c)) line += " [" + ClassName(c) + "]";
      Log(line);
    }
    Check(count > 0, "windows stand in the world");
    Expect("GumpPrev", Words({0, front}), Words({1, 1, 0, 0, 0}));
    Log("windows walked " + std::to_string(count));
    g_windowsPhase = 1;
    return;
  }
  if (g_windowsPhase == 1) {
    g_serverGump = FindWindow("generic gump");
    if (g_serverGump == 0) return;
    Log("generic gump found");
    std::vector<int32_t> buttons;
    std::vector<int32_t> walk = {Plain("GumpFirstElem", g_serverGump)};
    while (!walk.empty()) {
      const int32_t e = walk.back();
      walk.pop_back();
      if (e == 0) continue;
      const int32_t kind = Plain("ElemKind", e);
      Log("element " + std::to_string(kind) + " " + std::to_string(Plain("ElemId", e)));
      if (kind == 5) buttons.push_back(e);
      walk.push_back(Plain("ElemNext", e));
      walk.push_back(Plain("ElemFirstChild", e));
    }
    for (int32_t b : buttons) {
      if (Run("GumpVisible", Words({0, g_serverGump})) == Words({1, 1, 1})) break;
      const int32_t id = Plain("ElemId", b);
      Expect("ElemPress", Words({0, b, 0, id, 0, g_serverGump}), Words({1, 1, 0}));
      Log("pressed " + std::to_string(id));
    }
    Check(Run("GumpVisible", Words({0, g_serverGump})) == Words({1, 1, 1}), "the reply ended the gump");
    g_windowsPhase = 2;
    return;
  }
  if (g_windowsPhase == 2) {
    std::vector<uint8_t> opened = Ask("OpenGump", Words({0, 0, 0, 0, 0, 5000, 0, 0, 0, 0, 0, 0}));
    const int32_t options = WordAt(opened, 4);
    Check(options != 0 && ClassName(options) != "", "OpenGump opened the options window");
    Log("opened " + ClassName(options));
    Expect("SelectOptTab", Words({0, options, 0, 2}), Words({1, 1, 0}));
    Expect("ListScroll", Words({0, options, 0, 1}), Words({1, 1, 1}));
    Expect("CloseAllGumps", Words({0, 0}), Words({1, 1, 0}));
    g_windowsPhase = 3;
    return;
  }
  if (g_windowsPhase == 3) {
    int count = 0;
    for (int32_t w = Plain("BackMostGump", 0); w != 0 && count < 1000; w = Plain("GumpPrev", w), ++count)
      Log("left " + ClassName(w));
    Log("windows done");
    g_windowsPhase = 4;
    return;
  }
  // A real book the test opened: a click on its upper right corner turns
  // the page, one at a point of the size word's width; a window of another
  // kind refuses the click.
  if (g_windowsPhase == 4) {
    const int32_t book = Given("book");
    if (book == 0) return;
    const int32_t width = int32_t(uint32_t(Plain("GumpSize", book)) >> 16);
    Expect("BookClick", Words({0, Plain("BackMostGump", 0), 0, width - 4, 0, 4}), Words({1, 1, 1}));
    Expect("BookClick", Words({0, book, 0, width - 4, 0, 4}), Words({1, 1, 0}));
    Log("book clicked");
    g_windowsPhase = 5;
    return;
  }
  // The options window's drop-down list the test opened: two rows down,
  // one up.
  if (g_windowsPhase == 5) {
    const int32_t list = Given("list");
    if (list == 0) return;
    Check(Plain("IsListBox", list) == 1, "the options window's list is a list box");
    Expect("ListScroll", Words({0, list, 0, 1}), Words({1, 1, 0}));
    Expect("ListScroll", Words({0, list, 0, 1}), Words({1, 1, 0}));
    Expect("ListScroll", Words({0, list, 0, -1}), Words({1, 1, 0}));
    Log("list scrolled");
    g_windowsPhase = 6;
  }
}

// The number values of the events heard, by id, the last of each.
std::vector<std::pair<int32_t, std::vector<int32_t>>> g_heard;
const std::vector<int32_t>* Heard(int32_t id) {
  for (auto it = g_heard.rbegin(); it != g_heard.rend(); ++it)
    if (it->first == id) return &it->second;
  return nullptr;
}

int g_loginPhase = 0;
int g_loginWait = 0;

// The library alone logs in, as a player would through the windows: the
// account window's fields and Enter; the shard list's first shard by its
// name and id; the character list's next arrow pressed and released. True
// once in the world.
bool LogInThroughTheWindows() {
  if (g_loginPhase == 0) {
    // A few passes on the window first, as a person looks before typing.
    const int32_t login = Plain("AccountLogin", 0);
    if (login == 0 || ++g_loginWait < 20) return false;
    Expect("SetLoginFields", Concat(Concat(Words({0, login}), TextArgument("tester")), TextArgument("secret")),
           Words({1, 1, 0}));
    Expect("ChildEnter", Words({0, login}), Words({1, 1, 0}));
    g_loginPhase = 1;
  } else if (g_loginPhase == 1) {
    const std::vector<int32_t>* shards = Heard(1);
    const int32_t list = Plain("ServerList", 0);
    if (!shards || list == 0) return false;
    std::vector<uint8_t> name = Ask("ShardName", Words({1, 0, 0, 0}));
    Check(WordAt(name, 2) == 0 && WordAt(name, 4) > 0, "the first shard's name");
    std::vector<uint8_t> beyond = Ask("ShardName", Words({1, 0, 0, (*shards)[0]}));
    Check(std::string(beyond.begin() + 20, beyond.end()).find("shard number out of range") == 0,
          "a shard past the list");
    const int32_t id = WordAt(Ask("ShardId", Words({0, list, 0, 0})), 4);
    Expect("SelectServer", Words({0, list, 0, id, 0, 0}), Words({1, 1, 0}));
    g_loginPhase = 2;
  } else if (g_loginPhase == 2) {
    const std::vector<int32_t>* characters = Heard(6);
    if (!characters || characters->size() < 2 || (*characters)[1] == 0) return false;
    for (int32_t c = Plain("GumpFirstChild", (*characters)[1]); c != 0; c = Plain("GumpNext", c)) {
      if (Plain("GumpArt", c) != 5540 || WordAt(Run("IsButton", Words({0, c})), 4) != 1) continue;
      Expect("LButtonDown", Words({0, c, 0, 2, 0, 2}), Words({1, 1, 0}));
      Expect("LButtonUp", Words({0, c, 0, 2, 0, 2}), Words({1, 1, 0}));
      g_loginPhase = 3;
      return false;
    }
  } else if (g_loginPhase == 3 && Plain("InWorld", 0) == 1 && Heard(5)) {
    Log("logged in");
    g_loginPhase = 4;
  }
  return g_loginPhase == 4;
}

// In the world, the client ends with the exit code 0.
void LoginScenario() {
  if (g_loginPhase < 4 && LogInThroughTheWindows()) Run("Exit", Words({0, 0, 0, 0}));
}

int g_tourPhase = 0;
int g_tourWait = 0;
int g_tourSteps = 0;
int32_t g_tourDoll = 0;

// The tour, once in the world, one act a few passes apart so that each
// shows on the screen: the client's state; a line said; the paperdoll
// opened, then moved; the shard's chest found by its serial and opened;
// four steps walked. Each act goes to the log.
void TourScenario() {
  if (++g_tourWait < 30) return;
  g_tourWait = 0;
  switch (g_tourPhase) {
    case 0:
      AskEveryState();
      Expect("Say", Concat(Concat(Words({0, 0}), TextArgument("Hello from the tour.")), Words({0, 20, 0, 0})),
             Words({1, 1, 0}));
      Log("tour: said a line");
      break;
    case 1:
      Expect("OpenPaperdoll", Words({0, 0}), Words({1, 1, 0}));
      Log("tour: opened the paperdoll");
      break;
    case 2: {
      const int32_t chest = WordAt(Ask("FindBySerial", Words({0, 0, 0, kDemoChestSerial})), 4);
      Check(chest > 0, "the chest found by its serial");
      if (chest > 0) Expect("UseObject", Words({0, 0, 0, chest}), Words({1, 1, 0}));
      Log("tour: opened the chest " + std::to_string(chest));
      break;
    }
    case 3: {
      std::vector<uint8_t> found = Ask("FindGump", Concat(Words({0, 0}), TextArgument("paperdoll gump")));
      g_tourDoll = WordAt(found, 4);
      if (g_tourDoll == 0) return;
      Expect("MoveTo", Words({0, g_tourDoll, 0, 320, 0, 60}), Words({1, 1, 0}));
      Log("tour: moved the paperdoll");
      break;
    }
    case 4:
      Expect("WalkStep", Words({0, 0, 0, 2, 0, 0}), Words({1, 1, 0}));
      if (++g_tourSteps < 4) return;
      Log("tour: walked four steps");
      // A run that checks the tour ends the client; a user's stays.
      if (const char* code = std::getenv("HIVE_EXIT_CODE")) Run("Exit", Words({0, 0, 0, std::atoi(code)}));
      break;
    default:
      return;
  }
  ++g_tourPhase;
}

// Character creation: once the test says the starting city is chosen, the
// map window event 4 named creates the character (no handle: refused).
bool g_characterMade = false;

void EventsScenario() {
  const std::vector<int32_t>* map = Heard(4);
  if (g_characterMade || !map || map->empty() || Given("create") == 0) return;
  Expect("CreateChar", Words({0, 0}), Words({1, 1, 1}));
  Expect("CreateChar", Words({0, (*map)[0]}), Words({1, 1, 0}));
  Log("character made on the map");
  g_characterMade = true;
}

void Step() {
  const char* code = std::getenv("HIVE_EXIT_CODE");
  if (g_scenario == "state" && g_step == 0) StateScenario();
  if (g_scenario == "state" && g_step > 0 && WordAt(Run("InWorld", Words({0, 0})), 4) == 1) {
    WorldStateScenario();
    g_step = -1000000;
  }
  if (g_scenario == "bad" && g_step == 0) BadScenario();
  if (g_scenario == "windows" && Given("ready") != 0) WindowsScenario();
  if (g_scenario == "login") LoginScenario();
  if (g_scenario == "packets" && g_step >= 0 && Given("macro") != 0) {
    PacketsScenario();
    g_step = -1000000;
  }
  if (g_scenario == "world") WorldScenario();
  if (g_scenario == "events") EventsScenario();
  if (g_scenario == "compare") CompareScenario();
  if (g_scenario == "exit" && g_step == 0) {
    Log("exit");
    Run("Exit", Words({0, 0, 0, code ? std::atoi(code) : 0}));
  }
  if (g_scenario == "kind1" && g_step == 0) {
    Log("kind1");
    Run("Allocate", Words({0, 0, 1, 3, 0x61626300}));
    Log("kind1 returned");
  }
  // Nobody need be at the keys: the tour logs in by itself.
  if (g_scenario == "tour" && LogInThroughTheWindows()) TourScenario();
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

// The answering scenario answers a window inside the event that reports it,
// as a library may: a question's No (its front-most child, let go); the
// options window (7), a container's (11, the window second) and a
// spellbook's (23) closed by a right release.
void AnswerInsideTheEvent(int32_t id, const std::vector<int32_t>& values) {
  if (id == 26 && !values.empty()) {
    const int32_t no = Plain("GumpFirstChild", values[0]);
    Expect("LButtonUp", Words({0, no, 0, 2, 0, 2}), Words({1, 1, 0}));
    Log("answered 26");
    return;
  }
  const size_t at = id == 11 ? 1 : 0;
  if ((id == 7 || id == 11 || id == 23) && values.size() > at) {
    Expect("RButtonUp", Words({0, values[at], 0, 5, 0, 5}), Words({1, 1, 0}));
    Log("closed " + std::to_string(id));
  }
}

void Event(AutomationInterface*, int32_t id, const char* format, ...) {
  std::string line = "event " + std::to_string(id) + " " + format;
  va_list values;
  va_start(values, format);
  std::vector<int32_t> numbers;
  for (const char* f = format; *f; ++f) {
    if (*f == 'i') {
      numbers.push_back(va_arg(values, int32_t));
      line += " " + std::to_string(numbers.back());
    } else if (id == 21 && f == format + 4) {
      va_arg(values, const char* const*);
      line += " [table]";
    } else {
      const char* text = va_arg(values, const char*);
      line += " \"" + std::string(text ? text : "(null)") + "\"";
    }
  }
  va_end(values);
  if (id == 13) g_world.targetSeen = true;
  Log(line);
  if (g_scenario == "answer") AnswerInsideTheEvent(id, numbers);
  g_heard.emplace_back(id, std::move(numbers));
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

// What the test hands the library by name (see `Given`).
HIVE_EXPORT void hive_give(const char* name, int32_t value) {
#if HIVE_VARIANT == 0
  g_given.emplace_back(name, value);
#else
  (void)name, (void)value;
#endif
}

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
