// The command table and the request and answer form of its commands, called
// as the library calls them: a stream holding one request.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/Presentation.h"
#include "automation/AutomationCommands.h"
#include "automation/AutomationHost.h"
#include "automation/AutomationServices.h"
#include "automation/CommandForm.h"
#include "automation/xdr/XdrStream.h"
#include "CommandCalls.h"

namespace {

using namespace commandcalls;

constexpr int kVersion = 21, kSound = 6, kAllocate = 14, kFree = 15, kPlayerName = 56, kGameConnected = 59,
              kGameWidth = 130;

TEST(CommandTable, Holds157CommandsWithDistinctIdsAndEndsWithTheNullEntry) {
  const AutomationCommandEntry* table = GetAutomationCommandTable();
  std::set<std::string> ids;
  for (int n = 0; n < automation::kCommandCount; ++n) {
    ASSERT_NE(table[n].id20, nullptr) << n + 1;
    ASSERT_NE(table[n].handler, nullptr) << n + 1;
    ids.insert(std::string(reinterpret_cast<const char*>(table[n].id20), 20));
    uint32_t last = 1;
    std::memcpy(&last, table[n].id20 + 16, 4);
    EXPECT_EQ(last, 0u) << n + 1;
    EXPECT_EQ(std::memcmp(table[n].id20, automation::CommandName(n + 1),
                          std::strlen(automation::CommandName(n + 1))),
              0);
  }
  EXPECT_EQ(ids.size(), size_t(automation::kCommandCount));
  EXPECT_EQ(table[automation::kCommandCount].id20, nullptr);
  EXPECT_EQ(table[automation::kCommandCount].handler, nullptr);
}

void NoAnswer(XdrStream*) {}

// A family's row whose number is no command's is left out: nothing is
// written before the table nor over its null entry, at the edges and one
// past them.
TEST(CommandTable, AFamilyRowNamingNoCommandIsLeftOut) {
  const int last = automation::kCommandCount;
  const struct Case {
    int number;
    bool placed;
  } cases[] = {{-1, false}, {0, false}, {1, true}, {last, true}, {last + 1, false}, {last + 2, false}};
  for (const Case& c : cases) {
    // One entry before the table and one after its null entry, to see
    // them untouched.
    std::array<AutomationCommandEntry, automation::kCommandCount + 3> guarded{};
    const std::span<AutomationCommandEntry> table(guarded.data() + 1, size_t(automation::kCommandCount) + 1);
    const automation::CommandHandler row[] = {{c.number, NoAnswer}};
    EXPECT_EQ(automation::PlaceHandlers(table, row), c.placed ? 0 : 1) << c.number;
    int placed = 0;
    for (const AutomationCommandEntry& e : guarded) placed += e.handler != nullptr;
    EXPECT_EQ(placed, c.placed ? 1 : 0) << c.number;
    if (c.placed) {
      EXPECT_EQ(table[size_t(c.number - 1)].handler, NoAnswer) << c.number;
    }
    EXPECT_EQ(table[size_t(automation::kCommandCount)].handler, nullptr) << c.number;
  }
  EXPECT_NE(std::string(KOReport::lastText()).find("names command 159, outside 1 to 157"), std::string::npos);
}

// The handler form's own examples, byte for byte.
TEST(CommandTable, AnswersTheFormsExamples) {
  EXPECT_EQ(Call(kVersion, Words({0, 0})), Words({1, 1, 0, 0, 2}));
  EXPECT_EQ(Call(kVersion, Words({0, 5})), Words({1, 1, 1}));
  EXPECT_EQ(Call(kVersion, Words({3, 0})), Words({1, 1, 0, 3}));
  g_Config.sound = 1;
  EXPECT_EQ(Call(kSound, Words({2, 0, 0})), (Words({1, 1, 0, 2}) + Bytes{1, 0, 0, 0}));
  g_Config.sound = 0;
  EXPECT_EQ(Call(kSound, Words({2, 0, 0})), (Words({1, 1, 0, 2}) + Bytes{0, 0, 0, 0}));
  EXPECT_EQ(Call(kGameConnected, Words({2, 0, 0})), (Words({1, 1, 0, 2, 1}) + Bytes{0, 0, 0, 0}));
  SetGameWindowSize(800, 600);
  EXPECT_EQ(Call(kGameWidth, Words({2, 0, 0})), (Words({1, 1, 0, 2, 4}) + Bytes{0x20, 0x03, 0, 0}));
  EXPECT_EQ(Call(kGameWidth, Words({0, 0})), Words({1, 1, 0, 0, 800}));
  SetGameWindowSize(640, 480);
}

// Every client-state command: a handle breaks its rule; mode 3 has no
// value; an integer answer is five words.
TEST(CommandTable, EveryClientStateCommandKeepsTheForm) {
  for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 21, 56, 59, 60, 130, 131, 149}) {
    SCOPED_TRACE(automation::CommandName(n));
    EXPECT_EQ(Call(n, Words({0, 9})), Words({1, 1, 1}));
    EXPECT_EQ(Call(n, Words({3, 0})), Words({1, 1, 0, 3}));
    const Bytes integer = Call(n, Words({0, 0}));
    EXPECT_EQ(integer.size(), 20u);
    EXPECT_EQ(Bytes(integer.begin(), integer.begin() + 16), Words({1, 1, 0, 0}));
  }
}

// Every command of the table reads a request that runs short whole and
// refuses it, doing nothing.
TEST(CommandTable, EveryCommandRefusesARequestThatRunsShort) {
  for (int n = 1; n <= automation::kCommandCount; ++n) {
    EXPECT_EQ(Call(n, {}), Words({1, 1, 1})) << n;
    EXPECT_EQ(Call(n, Bytes{0, 0, 0}), Words({1, 1, 1})) << n;
  }
}

TEST(CommandTable, ThePlayersNameIsATextTheLibraryReadsByMode) {
  std::snprintf(g_Config.playerName, sizeof g_Config.playerName, "%s", "Ana");
  const Bytes address = Call(kPlayerName, Words({0, 0}));
  ASSERT_EQ(address.size(), 20u);
  EXPECT_NE(Bytes(address.begin() + 16, address.end()), Words({0}));
  EXPECT_EQ(Call(kPlayerName, Words({1, 0})), (Words({1, 1, 0, 1, 3}) + Bytes{'A', 'n', 'a', 0}));
  // Plain: n, then the n bytes at the address, padded.
  EXPECT_EQ(Call(kPlayerName, Words({2, 2, 0})), (Words({1, 1, 0, 2, 2}) + Bytes{'A', 'n', 0, 0}));
  // More bytes than the text holds: the text, then zeros; a length below 0
  // or beyond the largest block is refused.
  Bytes ana(64, 0);
  ana[0] = 'A', ana[1] = 'n', ana[2] = 'a';
  EXPECT_EQ(Call(kPlayerName, Words({2, 64, 0})), Words({1, 1, 0, 2, 64}) + ana);
  EXPECT_EQ(Call(kPlayerName, Words({2, -1, 0})), Words({1, 1, 1}));
  EXPECT_EQ(Call(kPlayerName, Words({2, automation::kMaxBlockBytes + 1, 0})), Words({1, 1, 1}));
  // A value that names no text reads as the absent text.
  EXPECT_EQ(Call(kSound, Words({1, 0})), Words({1, 1, 0, 1, -1}));
  g_Config.playerName[0] = 0;
}

int32_t LastWord(const Bytes& b) {
  return int32_t(uint32_t(b[b.size() - 4]) << 24 | uint32_t(b[b.size() - 3]) << 16 | uint32_t(b[b.size() - 2]) << 8 |
                 b[b.size() - 1]);
}

// A block of command 14 is named by a token of its kind; 15 frees only such
// a token, once.
TEST(CommandTable, BlocksAreGivenAndTakenBackByToken) {
  const Bytes got = Call(kAllocate, Words({0, 0, 0, 16}));
  ASSERT_EQ(got.size(), 20u);
  const int32_t block = LastWord(got);
  EXPECT_NE(block, 0);
  std::optional<LiveObjects::TokenTarget> target = LiveObjects::FromToken(uint32_t(block));
  ASSERT_TRUE(target);
  EXPECT_EQ(target->kind, uint8_t(HandleKind::kBlock));
  EXPECT_EQ(target->size, 16u);
  EXPECT_EQ(Call(kAllocate, Words({2, 16, 0, 0, 16})), Words({1, 1, 0, 2, 16, 16, 0, 0, 0, 0}));
  EXPECT_EQ(Call(kFree, Words({0, 0, 0, block})), Words({1, 1, 0}));
  EXPECT_EQ(Call(kFree, Words({0, 0, 0, block})), Words({1, 1, 1}));
  // Too large: the answer 0, and nothing to free.
  EXPECT_EQ(Call(kAllocate, Words({0, 0, 0, automation::kMaxBlockBytes + 1})), Words({1, 1, 0, 0, 0}));
  EXPECT_EQ(Call(kAllocate, Words({0, 0, 0, -1})), Words({1, 1, 0, 0, 0}));
  // A token of another kind is not a block.
  const Bytes name = Call(kPlayerName, Words({0, 0}));
  EXPECT_EQ(Call(kFree, Words({0, 0, 0, LastWord(name)})), Words({1, 1, 1}));
}

// Requests the library got wrong are refused and do nothing: cut short, a
// kind the value cannot take, a length the stream cannot hold.
TEST(CommandTable, RefusesRequestsThatRunShortOrCarryBadKinds) {
  const struct {
    int command;
    Bytes request;
  } cases[] = {
      {kVersion, {}},
      {kVersion, {0, 0, 0}},
      {kVersion, Words({2})},
      {kVersion, Words({2, 0})},
      {kAllocate, Words({0, 0})},
      {kAllocate, Words({0, 0, 0})},
      {kAllocate, Words({0, 0, 7, 5})},
      {kAllocate, Words({0, 0, -1, 5})},
      {kAllocate, (Words({0, 0, 2}) + Bytes{8, 0})},
      {kFree, Words({0, 0, 2, 1})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.request));
    EXPECT_EQ(Call(c.command, c.request), Words({1, 1, 1}));
  }
}

TEST(CommandTable, RefusesACallFromAnotherThread) {
  Bytes answer;
  // Loading (here: finding no library) names the main thread.
  automation::Load({});
  std::thread other([&] { answer = Call(kVersion, Words({0, 0})); });
  other.join();
  EXPECT_EQ(answer, Words({1, 1, 1}));
}

}  // namespace
