// The walk code's two requests: their bytes and that they are as long as the
// packet table says.
#include <gtest/gtest.h>

#include "net/ClientPackets.h"
#include "net/PacketCodec.h"

namespace {

TEST(WalkPackets, TheWalkRequestCarriesDirectionSequenceAndKey) {
  const ClientPacket p = BuildWalkRequestPacket(0x82, 255, 0xA1B2C3D4u);
  EXPECT_EQ(p, (ClientPacket{0x02, 0x82, 0xFF, 0xA1, 0xB2, 0xC3, 0xD4}));
  EXPECT_EQ(PacketGetLength(p), p.size());
}

TEST(WalkPackets, TheResynchronisationRequestIsThreeZeroedBytes) {
  const ClientPacket p = BuildWalkResyncPacket();
  EXPECT_EQ(p, (ClientPacket{0x22, 0x00, 0x00}));
  EXPECT_EQ(PacketGetLength(p), p.size());
}

}  // namespace
