// The packet and macro commands called as the library calls them: packets
// built into and sent from blocks of command 14, the raw encoded command,
// and the macros read field by field and handed over by the export.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/AutomationCommands.h"
#include "automation/AutomationServices.h"
#include "automation/CommandTargets.h"
#include "automation/xdr/XdrStream.h"
#include "CommandCalls.h"
#include "net/NetServices.h"
#include "options/Macros.h"

namespace {

using namespace commandcalls;

// Drives the automation commands by number through Call and compares their encoded answers byte
// for byte. The fixture puts recording services in the slots, so a packet that a command sends
// ends up in net.packets and a request it hands over ends up in automation.got. Packet tests
// allocate a block, let a command fill it, read it back through its token and then send it. Macro
// tests fill g_Macros first, then walk it by the handles the commands answer.
int32_t Value(int number, int32_t handle, const Bytes& args = {}) {
  const Bytes answer = Call(number, Words({0, handle}) + args);
  EXPECT_EQ(WordAt(answer, 2), 0) << number;
  return WordAt(answer, 4);
}

constexpr int kAllocate = 14, kFree = 15, kSendPacket = 57, kPacketLength = 114, kPacketCount = 115,
              kBuildWarMode = 116, kBuildEncoded = 117, kSendRawD7 = 132, kActionType = 133, kActionNumber = 134,
              kActionText = 135, kActionField1 = 136, kMacroKey = 138, kMacroKeyName = 139, kMacroNumber1 = 140,
              kMacroNumber2 = 141, kMacroNumber3 = 142, kMacroActions = 143, kMacroFirstAct = 144,
              kMacroNext = 145, kExportMacros = 146;

// Keeps a copy of each packet in sending order and reports success, so a test can check both the
// bytes and that a refused command sent nothing.
struct Sent : NetServices {
  std::vector<Bytes> packets;
  bool SendPacket(const ClientPacket& packet) override {
    packets.push_back(packet);
    return true;
  }
};

// Copies the bytes out during the call, so the record does not depend on the block afterwards. An
// empty block is recorded as an empty Bytes; otherwise the first value alone is kept.
struct Requests : AutomationServices {
  std::vector<std::pair<int, Bytes>> got;
  void HandRequest(int request, const EncodedValueArray& block) override {
    Bytes bytes;
    if (!block.empty()) bytes.assign(block[0].bytes.Data(), block[0].bytes.Data() + block[0].bytes.Size());
    got.emplace_back(request, bytes);
  }
};

class PacketCommands : public testing::Test {
 protected:
  void SetUp() override {
    NetServicesSlot::Set(&net);
    AutomationServicesSlot::Set(&automation);
    kept = g_Macros;
  }
  // The slots hold the addresses of this fixture's members, so they are cleared before those
  // members are destroyed. g_Macros is global and would otherwise carry one test's macros into the
  // next.
  void TearDown() override {
    for (int32_t block : blocks) Call(kFree, Words({0, 0}) + Int(block));
    g_Macros = kept;
    AutomationServicesSlot::Set(nullptr);
    NetServicesSlot::Set(nullptr);
  }
  // Answers the token of a new block, not its address, and remembers it so that TearDown frees it
  // even when a test stops early at an ASSERT.
  int32_t Block(int32_t bytes) {
    const int32_t block = Value(kAllocate, 0, Int(bytes));
    blocks.push_back(block);
    return block;
  }
  // The block's first n bytes.
  static Bytes ReadBlock(int32_t block, int32_t n) {
    std::optional<LiveObjects::TokenTarget> target = LiveObjects::FromToken(uint32_t(block));
    if (!target) return {};
    const auto* bytes = static_cast<const uint8_t*>(target->object);
    // The count is cut to the block's size: asking 40 bytes of a 32-byte block gives 32. A shorter
    // result then fails the comparison instead of reading past the end.
    return Bytes(bytes, bytes + std::min<uint32_t>(uint32_t(n), target->size));
  }

  Sent net;
  Requests automation;
  MacroList kept;
  std::vector<int32_t> blocks;
};

TEST_F(PacketCommands, TheLengthTableAnswersFramed) {
  // Mode 2 frames the answer: the status 0, the mode, the width 4, then the value 7 with its low
  // byte first. Value below uses mode 0, where the integer is a single word.
  EXPECT_EQ(Call(kPacketLength, Words({2, 0, 0}) + Int(0x02)), (Words({1, 1, 0, 2, 4}) + Bytes{7, 0, 0, 0}));
  EXPECT_EQ(Value(kPacketLength, 0, Int(0xB0)), 0x8000);
  EXPECT_EQ(Value(kPacketCount, 0), 218);
  EXPECT_EQ(Call(kPacketCount, Words({0, 1})), kRefused);
}

TEST_F(PacketCommands, EncodedCommandsAreBuiltWithAtMostOneValue) {
  const int32_t block = Block(32);
  // The last two arguments are the optional value. With -1 there is none, and the packet is 1 id +
  // 2 length + 4 serial bytes + 2 command + 1 closing byte = 10.
  EXPECT_EQ(Call(kBuildEncoded, Words({0, 0}) + Int(block) + Int(0x01020304) + Int(25) + Int(-1) + Int(0)), kDone);
  EXPECT_EQ(ReadBlock(block, 10), (Bytes{0xD7, 0, 10, 1, 2, 3, 4, 0, 25, 7}));
  // With 0 and 5 the value adds five bytes, the 0 and then 5 as four bytes high byte first, so the
  // length field goes from 10 to 15.
  EXPECT_EQ(Call(kBuildEncoded, Words({0, 0}) + Int(block) + Int(0x01020304) + Int(25) + Int(0) + Int(5)), kDone);
  EXPECT_EQ(ReadBlock(block, 15), (Bytes{0xD7, 0, 15, 1, 2, 3, 4, 0, 25, 0, 0, 0, 0, 5, 7}));
  EXPECT_TRUE(net.packets.empty()) << "built, not sent";
  // A packet that would not fit its block is not written.
  const int32_t small = Block(12);
  // This packet needs 15 bytes and the block has 12. The first byte still being 0 shows that not
  // even the id was written.
  EXPECT_EQ(Call(kBuildEncoded, Words({0, 0}) + Int(small) + Int(1) + Int(25) + Int(0) + Int(5)), kRefused);
  EXPECT_EQ(ReadBlock(small, 1), Bytes{0});
}

TEST_F(PacketCommands, AWarModePacketIsBuiltThenSentFromItsBlock) {
  const int32_t block = Block(16);
  EXPECT_EQ(Call(kBuildWarMode, Words({0, 0}) + Int(block) + Int(1) + Int(0) + Int(0x32) + Int(0)), kDone);
  EXPECT_EQ(ReadBlock(block, 5), (Bytes{0x72, 1, 0, 0x32, 0}));
  EXPECT_TRUE(net.packets.empty());
  // The command gets no length: five of the block's 16 bytes are sent, so the size comes from the
  // packet and not from the block.
  EXPECT_EQ(Call(kSendPacket, Words({0, 0}) + Int(block)), kDone);
  ASSERT_EQ(net.packets.size(), 1u);
  EXPECT_EQ(net.packets[0], (Bytes{0x72, 1, 0, 0x32, 0}));
}

TEST_F(PacketCommands, APacketLongerThanItsBlockIsNotSent) {
  const int32_t block = Block(8);
  // A variable packet whose own length runs past the block.
  std::optional<LiveObjects::TokenTarget> target = LiveObjects::FromToken(uint32_t(block));
  ASSERT_TRUE(target);
  // Written straight into the block, because the build commands would not produce a packet with a
  // false length.
  auto* bytes = static_cast<uint8_t*>(const_cast<void*>(target->object));
  const uint8_t packet[] = {0xD7, 0, 40, 0, 0, 0, 1, 7};
  std::memcpy(bytes, packet, sizeof packet);
  EXPECT_EQ(Call(kSendPacket, Words({0, 0}) + Int(block)), kRefused);
  // Bytes 1 and 2 are the length, high byte first. Lowering it from 40 to 8 makes it equal to the
  // block's size, which is still accepted.
  bytes[2] = 8;
  EXPECT_EQ(Call(kSendPacket, Words({0, 0}) + Int(block)), kDone);
  // An id outside the table, and a handle that is no block.
  bytes[0] = 0xFF;
  EXPECT_EQ(Call(kSendPacket, Words({0, 0}) + Int(block)), kRefused);
  EXPECT_EQ(Call(kSendPacket, Words({0, 0}) + Int(0)), kRefused);
  ASSERT_EQ(net.packets.size(), 1u);
  EXPECT_EQ(net.packets[0].size(), 8u);
}

TEST_F(PacketCommands, TheRawEncodedCommandTakesNoMoreThanItsText) {
  const Bytes head = Words({0, 0}) + Int(0x0A0B0C0D) + Int(30);
  // The count may be less than the text: 3 of "abcd" gives 9 bytes of head, "abc" and the closing
  // 7, 13 in all. A count of 5 or a negative one is refused.
  EXPECT_EQ(Call(kSendRawD7, head + Text("abcd") + Int(3)), kDone);
  ASSERT_EQ(net.packets.size(), 1u);
  EXPECT_EQ(net.packets[0], (Bytes{0xD7, 0, 13, 0x0A, 0x0B, 0x0C, 0x0D, 0, 30, 'a', 'b', 'c', 7}));
  EXPECT_EQ(Call(kSendRawD7, head + Text("abcd") + Int(5)), kRefused);
  EXPECT_EQ(Call(kSendRawD7, head + Text("abcd") + Int(-1)), kRefused);
  // The longest text taken is 8194 bytes, a packet of 8204 with the ten bytes around it; one byte
  // more is refused.
  const std::string most(8194, 'x'), over(8195, 'x');
  EXPECT_EQ(Call(kSendRawD7, head + Text(most) + Int(8194)), kDone);
  ASSERT_EQ(net.packets.size(), 2u);
  EXPECT_EQ(net.packets[1].size(), 8204u);
  EXPECT_EQ(Call(kSendRawD7, head + Text(over) + Int(8195)), kRefused);
  EXPECT_EQ(net.packets.size(), 2u);
  // A raw list holds zero bytes: the text's own length counts, not its end.
  EXPECT_EQ(Call(kSendRawD7, head + Text(std::string("\0\0\0\0\5", 5)) + Int(5)), kDone);
  // The explicit length 5 keeps the zeros in the std::string; built from the literal alone it
  // would be empty.
  ASSERT_EQ(net.packets.size(), 3u);
  EXPECT_EQ(net.packets[2], (Bytes{0xD7, 0, 15, 0x0A, 0x0B, 0x0C, 0x0D, 0, 30, 0, 0, 0, 0, 5, 7}));
}

TEST_F(PacketCommands, MacrosAreReadFieldByFieldAndActionsStepBy20) {
  g_Macros.assign(2, MacroRecord{});
  MacroRecord& m = g_Macros[0];
  m.virtualKey = 0x70;
  m.scanValue = 0x3B0000;
  // Each field gets a different value, so an answer read from the wrong field shows up.
  m.ctrl = 1;
  m.alt = 2;
  m.shift = 3;
  m.actionCount = 2;
  m.actions[0] = {5, 0, true, u"hi", {0, 0}};
  m.actions[1] = {9, 4, false, u"", {6, 0}};
  g_Macros[1].virtualKey = 0x71;
  const int32_t macro = int32_t(automation::MacroHandleAt(0));
  ASSERT_NE(macro, 0);
  EXPECT_EQ(Value(kMacroKey, macro), 0x70);
  EXPECT_EQ(Value(kMacroKeyName, macro), 0x3B0000);
  EXPECT_EQ(Value(kMacroNumber1, macro), 1);
  EXPECT_EQ(Value(kMacroNumber2, macro), 2);
  EXPECT_EQ(Value(kMacroNumber3, macro), 3);
  EXPECT_EQ(Value(kMacroActions, macro), 2);
  const int32_t first = Value(kMacroFirstAct, macro);
  ASSERT_NE(first, 0);
  EXPECT_EQ(Value(kMacroFirstAct, macro), first) << "the same run each time";
  EXPECT_EQ(Value(kActionType, first), 5);
  EXPECT_NE(Value(kActionText, first), 0);
  // Read as the 8-bit text its address would give: up to the first zero.
  EXPECT_EQ(Call(kActionText, Words({2, 2, first})), (Words({1, 1, 0, 2, 2}) + Bytes{'h', 0, 0, 0}));
  // The caller reaches the next action by adding 20 to the handle, without a command for it, so
  // handles of one macro's actions must stay 20 apart.
  EXPECT_EQ(Value(kActionType, first + 20), 9);
  EXPECT_EQ(Value(kActionNumber, first + 20), 4);
  EXPECT_EQ(Value(kActionText, first + 20), 0);
  EXPECT_EQ(Value(kActionField1, first + 20), 6);
  const int32_t next = Value(kMacroNext, macro);
  EXPECT_EQ(Value(kMacroKey, next), 0x71);
  EXPECT_EQ(Value(kMacroNext, next), 0) << "the end of the list";
  EXPECT_EQ(Call(kMacroKey, Words({0, first})), kRefused) << "an action is no macro";
  EXPECT_EQ(Call(kActionType, Words({0, macro})), kRefused) << "a macro is no action";
  g_Macros.resize(1);
  EXPECT_EQ(Call(kMacroKey, Words({0, next})), kRefused) << "a place the list no longer holds";
}

// A handle names a macro, not a place in the list: once the list is
// reloaded (here with the same macros in the other order), a handle from
// before names nothing, though a macro now stands at its place.
TEST_F(PacketCommands, AMacroHandleFromBeforeAReloadIsRefused) {
  MacroList first(2);
  first[0].virtualKey = 0x70;
  first[0].actionCount = 1;
  first[0].actions[0] = {5, 0, false, u"", {0, 0}};
  first[1].virtualKey = 0x71;
  ReplaceMacros(first);
  const int32_t macro = int32_t(automation::MacroHandleAt(0));
  const int32_t second = Value(kMacroNext, macro);
  const int32_t action = Value(kMacroFirstAct, macro);
  EXPECT_EQ(Value(kMacroKey, second), 0x71);
  EXPECT_EQ(Value(kActionType, action), 5);
  // The list keeps its length, so a handle that was merely an index would still find a macro here
  // and the checks below would fail.
  ReplaceMacros({first[1], first[0]});
  const struct {
    const char* what;
    int command;
    int32_t handle;
  } stale[] = {
      {"the first macro's key", kMacroKey, macro},        {"the second macro's key", kMacroKey, second},
      {"the first macro's next", kMacroNext, macro},      {"its first action", kMacroFirstAct, macro},
      {"its action's type", kActionType, action},         {"the next action's type", kActionType, action + 20},
  };
  for (const auto& c : stale) EXPECT_EQ(Call(c.command, Words({0, c.handle})), kRefused) << c.what;
  const int32_t now = int32_t(automation::MacroHandleAt(0));
  EXPECT_NE(now, macro);
  EXPECT_EQ(Value(kMacroKey, now), 0x71);
  EXPECT_EQ(Value(kMacroKey, Value(kMacroNext, now)), 0x70);
}

TEST_F(PacketCommands, TheExportAnswersTheStatusThenHandsRequest12) {
  g_Macros.clear();
  EXPECT_EQ(Call(kExportMacros, Words({0, 0})), kDone);
  ASSERT_EQ(automation.got.size(), 1u);
  EXPECT_EQ(automation.got[0], (std::pair<int, Bytes>{12, {}})) << "an empty list still asks";
  g_Macros.assign(1, MacroRecord{});
  g_Macros[0].virtualKey = 0x70;
  g_Macros[0].ctrl = 1;
  g_Macros[0].alt = 2;
  g_Macros[0].shift = 3;
  g_Macros[0].scanValue = 4;
  g_Macros[0].actionCount = 2;
  g_Macros[0].actions[0] = {5, 6, true, u"ab", {7, 8}};
  g_Macros[0].actions[1] = {9, 10, false, u"", {11, 12}};
  EXPECT_EQ(Call(kExportMacros, Words({0, 0})), kDone);
  ASSERT_EQ(automation.got.size(), 2u);
  // The order differs from the record's: alt 2, ctrl 1, shift 3, scanValue 4, the key, then the
  // action count 2. Each action follows as its four numbers, the text's length and its characters
  // as single bytes padded to four, so "ab" takes one word and an empty text only its length 0.
  EXPECT_EQ(automation.got[1].second, (Words({2, 1, 3, 4, 0x70, 2, 5, 6, 7, 8, 2}) + Bytes{'a', 'b', 0, 0} +
                                       Words({9, 10, 11, 12, 0})));
  // The export is a global command, so a non-zero handle is refused and no request is handed over.
  EXPECT_EQ(Call(kExportMacros, Words({0, 1})), kRefused);
  EXPECT_EQ(automation.got.size(), 2u);
}

}  // namespace
