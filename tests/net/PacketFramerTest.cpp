#include <gtest/gtest.h>

#include "app/KOReport.h"
#include "net/FramerTestSupport.h"

namespace {

using framertest::Bytes;
using framertest::Concat;
using framertest::Encode;
using framertest::EncodeAll;
using framertest::RandomPacket;
using framertest::RecordingSink;

constexpr bool kGame = true;
constexpr bool kLogin = false;

const Bytes kPause = {0x33, 0x01};
const Bytes kResume = {0x33, 0x00};
const Bytes kKeepAlive = {0x73, 0x00};
const Bytes kDoubleClick = {0x06, 0x40, 0x00, 0x00, 0x01};
const Bytes kGeneral = {0xBF, 0x00, 0x07, 0x00, 0x04, 0x12, 0x34};

// A connection made long before its server answers frames, releases and
// resets before it has received a byte, in either mode, and then frames its
// first packet as a fresh one would.
TEST(Framing, NothingReceivedYetFramesNothingInEitherMode) {
  for (const bool mode : {kLogin, kGame}) {
    RecordingSink sink;
    sink.framer.ProcessInput(mode);
    sink.framer.ReleaseHeld();
    sink.framer.Reset();
    sink.Receive({}, mode);
    EXPECT_TRUE(sink.packets.empty()) << mode;
    EXPECT_EQ(sink.framer.RawPending(), 0u) << mode;
    EXPECT_EQ(sink.framer.RawRoom(), PacketFramer::kRawBufferSize) << mode;
    sink.Receive(mode == kGame ? Encode(kDoubleClick) : kDoubleClick, mode);
    EXPECT_EQ(sink.packets, (std::vector<Bytes>{kDoubleClick})) << mode;
    EXPECT_EQ(sink.framer.droppedPackets(), 0u) << mode;
  }
}

TEST(GameFraming, PacketArrivingOneBytePerPassIsHandedOnWhenItsEndArrives) {
  RecordingSink sink;
  const Bytes encoded = Encode(kGeneral);
  for (size_t i = 0; i < encoded.size(); ++i) {
    sink.Receive({encoded[i]}, kGame);
    EXPECT_EQ(sink.packets.size(), i + 1 == encoded.size() ? 1u : 0u) << i;
  }
  sink.Receive({}, kGame);
  ASSERT_EQ(sink.packets.size(), 1u);
  EXPECT_EQ(sink.packets[0], kGeneral);
  EXPECT_EQ(sink.framer.RawPending(), 0u);
}

TEST(GameFraming, PacketsOfOneReadAreHandedOnInOrder) {
  RecordingSink sink;
  sink.Receive(EncodeAll({kDoubleClick, kGeneral, kKeepAlive}), kGame);
  EXPECT_EQ(sink.packets, (std::vector<Bytes>{kDoubleClick, kGeneral, kKeepAlive}));
}

// 0xD0 is END and four filler bits. The packet behind it in the same read is
// not left waiting for more input.
TEST(GameFraming, EmptyPacketGivesNothingAndDoesNotStallTheNext) {
  RecordingSink sink;
  sink.Receive({0xD0}, kGame);
  EXPECT_TRUE(sink.packets.empty());
  Bytes input = {0xD0};
  const Bytes next = Encode(kKeepAlive);
  input.insert(input.end(), next.begin(), next.end());
  sink.Receive(input, kGame);
  EXPECT_EQ(sink.packets, (std::vector<Bytes>{kKeepAlive}));
  EXPECT_EQ(sink.framer.droppedPackets(), 0u);
}

TEST(GameFraming, PausedPacketsAreHandedOnWhenTheResumeIsDecoded) {
  RecordingSink sink;
  sink.Receive(EncodeAll({kPause, kDoubleClick, kGeneral}), kGame);
  EXPECT_EQ(sink.packets, (std::vector<Bytes>{kPause}));
  EXPECT_TRUE(sink.framer.paused());
  EXPECT_EQ(sink.framer.heldCount(), 2u);
  EXPECT_EQ(sink.framer.heldBytes(), kDoubleClick.size() + kGeneral.size());
  sink.Receive(EncodeAll({kPause, kResume, kKeepAlive}), kGame);
  // The second pause is dropped; the resume itself is not handed on.
  EXPECT_EQ(sink.packets, (std::vector<Bytes>{kPause, kDoubleClick, kGeneral, kKeepAlive}));
  EXPECT_FALSE(sink.framer.paused());
  EXPECT_EQ(sink.framer.heldBytes(), 0u);
}

struct Malformed {
  const char* what;
  Bytes packet;
};

TEST(GameFraming, MalformedPacketsAreDroppedAndTheNextIsHandedOn) {
  const Malformed cases[] = {
      {"id without a row", {0xDA, 1, 2}},
      {"last id without a row", {0xFF}},
      {"fixed packet too short", {0x06, 1, 2, 3}},
      {"fixed packet too long", {0x73, 0, 0}},
      {"variable length below 3", {0xBF, 0x00, 0x02}},
      {"variable packet cut in its header", {0xBF, 0x00}},
      {"variable length disagrees", {0xBF, 0x00, 0x09, 1, 2, 3}},
  };
  for (const Malformed& m : cases) {
    RecordingSink sink;
    sink.Receive(EncodeAll({m.packet, kKeepAlive}), kGame);
    EXPECT_EQ(sink.packets, (std::vector<Bytes>{kKeepAlive})) << m.what;
    EXPECT_EQ(sink.framer.droppedPackets(), 1u) << m.what;
    char logged[80];
    snprintf(logged, sizeof logged, "PacketFramer: malformed packet 0x%02X (%zu bytes decoded) dropped\n",
             m.packet[0], m.packet.size());
    EXPECT_STREQ(KOReport::lastText(), logged) << m.what;
  }
}

TEST(GameFraming, PacketLongerThanTheDecodedBufferIsSkippedToItsEnd) {
  RecordingSink sink;
  const Bytes huge(PacketFramer::kDecodedBufferSize + 1000, 0x00);
  const Bytes input = EncodeAll({huge, kKeepAlive});
  for (size_t at = 0; at < input.size(); at += 4096)
    sink.Receive(Bytes(input.begin() + long(at), input.begin() + long(std::min(at + 4096, input.size()))), kGame);
  EXPECT_EQ(sink.packets, (std::vector<Bytes>{kKeepAlive}));
  EXPECT_EQ(sink.framer.droppedPackets(), 1u);
}

// Held packets fill the decoded buffer: the pause ends early so that the
// next packet has room, and nothing is lost or reordered. The resume then
// comes while not paused and goes to the dispatcher like any packet.
TEST(GameFraming, PacketThatDoesNotFitBehindTheHeldOnesEndsThePause) {
  RecordingSink sink;
  std::vector<Bytes> packets = {kPause};
  Bytes big = {0xBF, 0xFF, 0xF0};
  big.resize(0xFFF0, 0x11);
  packets.push_back(big);
  packets.push_back(big);
  packets.push_back(kResume);
  packets.push_back(kKeepAlive);
  sink.Receive(EncodeAll(packets), kGame);
  EXPECT_EQ(sink.packets, (std::vector<Bytes>{kPause, big, big, kResume, kKeepAlive}));
  EXPECT_EQ(sink.framer.droppedPackets(), 0u);
}

TEST(GameFraming, ClosingOrResettingInsideAHandlerStopsFraming) {
  for (bool reset : {false, true}) {
    RecordingSink sink;
    sink.closeAfter = 1;
    sink.resetInside = reset;
    sink.Receive(EncodeAll({kKeepAlive, kDoubleClick}), kGame);
    EXPECT_EQ(sink.packets.size(), 1u) << reset;
  }
}

// Random well-formed packets, with a pause and resume among them, cut into
// two reads at every byte, come out whole and in order.
TEST(Framing, RandomPacketsSplitAtEveryByteFrameTheSame) {
  std::mt19937 rng(17);
  for (bool game : {kGame, kLogin}) {
    std::vector<Bytes> packets;
    for (int i = 0; i < 12; ++i) packets.push_back(RandomPacket(rng));
    packets.insert(packets.begin() + 4, kPause);
    packets.insert(packets.begin() + 9, kResume);
    std::vector<Bytes> expected = packets;
    expected.erase(expected.begin() + 9);
    const Bytes input = game ? EncodeAll(packets) : Concat(packets);
    for (size_t cut = 0; cut <= input.size(); ++cut) {
      RecordingSink sink;
      sink.Receive(Bytes(input.begin(), input.begin() + long(cut)), game);
      sink.Receive(Bytes(input.begin() + long(cut), input.end()), game);
      ASSERT_EQ(sink.packets, expected) << "game " << game << " cut " << cut;
      EXPECT_EQ(sink.framer.RawPending(), 0u);
    }
  }
}

TEST(Framing, RandomPacketsOneBytePerRead) {
  std::mt19937 rng(5);
  for (bool game : {kGame, kLogin}) {
    std::vector<Bytes> packets;
    for (int i = 0; i < 40; ++i) packets.push_back(RandomPacket(rng, 300));
    const Bytes input = game ? EncodeAll(packets) : Concat(packets);
    RecordingSink sink;
    for (uint8_t b : input) sink.Receive({b}, game);
    EXPECT_EQ(sink.packets, packets) << game;
  }
}

TEST(LoginFraming, VariablePacketWaitsForItsBodyWithItsHeaderInPlace) {
  RecordingSink sink;
  sink.Receive({0xBF, 0x00, 0x07}, kLogin);
  EXPECT_TRUE(sink.packets.empty());
  EXPECT_EQ(sink.framer.RawPending(), 3u);
  sink.Receive({0x00, 0x04, 0x12, 0x34}, kLogin);
  EXPECT_EQ(sink.packets, (std::vector<Bytes>{kGeneral}));
}

TEST(LoginFraming, OneBytePacketIsFramedAtOnce) {
  RecordingSink sink;
  sink.Receive({0x55}, kLogin);
  EXPECT_EQ(sink.packets, (std::vector<Bytes>{{0x55}}));
}

TEST(LoginFraming, NeverStallsOnBadInput) {
  RecordingSink sink;
  // A byte without a row passes as a one-byte packet; a short length word
  // counts as 3.
  sink.Receive({0xEE, 0xBF, 0x00, 0x01, 0x73, 0x00}, kLogin);
  EXPECT_EQ(sink.packets, (std::vector<Bytes>{{0xEE}, {0xBF, 0x00, 0x01}, kKeepAlive}));
}

TEST(LoginFraming, PauseHoldsPacketsInTheRawBufferUntilTheResume) {
  RecordingSink sink;
  sink.Receive(Concat({kPause, kDoubleClick, kPause, kGeneral}), kLogin);
  EXPECT_EQ(sink.packets, (std::vector<Bytes>{kPause}));
  EXPECT_EQ(sink.framer.heldCount(), 2u);
  sink.Receive(Concat({kResume, kKeepAlive}), kLogin);
  EXPECT_EQ(sink.packets, (std::vector<Bytes>{kPause, kDoubleClick, kGeneral, kKeepAlive}));
  EXPECT_EQ(sink.framer.RawPending(), 0u);
}

// On a kept connection the switch to game mode comes with packets still
// held in the raw buffer: they go out before the first decoded packet.
TEST(LoginFraming, SwitchToGameModeReleasesThePacketsHeldInLoginMode) {
  RecordingSink sink;
  sink.Receive(Concat({kPause, kDoubleClick, kGeneral}), kLogin);
  EXPECT_EQ(sink.framer.heldCount(), 2u);
  sink.Receive(Encode(kKeepAlive), kGame);
  EXPECT_EQ(sink.packets, (std::vector<Bytes>{kPause, kDoubleClick, kGeneral, kKeepAlive}));
  EXPECT_FALSE(sink.framer.paused());
}

TEST(LoginFraming, PacketThatCannotFitBehindTheHeldOnesEndsThePause) {
  RecordingSink sink;
  Bytes big = {0xBF, 0xFF, 0xFF};
  big.resize(0xFFFF, 0x22);
  sink.Receive(kPause, kLogin);
  size_t held = 0;
  while (held + big.size() <= PacketFramer::kRawBufferSize) {
    sink.Receive(big, kLogin);
    held += big.size();
  }
  EXPECT_TRUE(sink.framer.paused());
  const size_t count = sink.framer.heldCount();
  // The next packet's header shows it cannot fit: the held packets go out.
  sink.Receive({0xBF, 0xFF, 0xFF}, kLogin);
  EXPECT_FALSE(sink.framer.paused());
  EXPECT_EQ(sink.packets.size(), 1 + count);
  sink.Receive(Bytes(big.begin() + 3, big.end()), kLogin);
  EXPECT_EQ(sink.packets.size(), 2 + count);
  EXPECT_EQ(sink.packets.back(), big);
}

// Held packets that leave the raw buffer too little room for the next
// packet's id or length word: no read can complete it, so the held packets
// go out at once instead of the connection hanging on a full buffer.
TEST(LoginFraming, HeldPacketsThatFillTheBufferEndThePause) {
  for (const size_t room : {size_t(0), size_t(1), size_t(2)}) {
    SCOPED_TRACE(room);
    RecordingSink sink;
    sink.Receive(kPause, kLogin);
    auto variable = [](size_t length) {
      Bytes p = {0xBF, uint8_t(length >> 8), uint8_t(length)};
      p.resize(length, 0x5A);
      return p;
    };
    std::vector<Bytes> held(8, variable(0xFFFF));
    held.push_back(variable(PacketFramer::kRawBufferSize - 8 * 0xFFFF - room));
    for (const Bytes& p : held) sink.Receive(p, kLogin);
    // The next packet's first bytes, as many as fit.
    const Bytes next = variable(5);
    const size_t first = sink.framer.Feed(next.data(), next.size());
    sink.framer.ProcessInput(kLogin);
    EXPECT_FALSE(sink.framer.paused());
    ASSERT_GE(sink.packets.size(), 1 + held.size());
    EXPECT_EQ(std::vector<Bytes>(sink.packets.begin() + 1, sink.packets.begin() + 1 + long(held.size())), held);
    EXPECT_EQ(sink.framer.Feed(next.data() + first, next.size() - first), next.size() - first);
    sink.framer.ProcessInput(kLogin);
    ASSERT_EQ(sink.packets.size(), 2 + held.size());
    EXPECT_EQ(sink.packets.back(), next);
  }
}

}  // namespace
