// The requests of acting on objects: each one's bytes, and each as long as
// the packet table says.
#include <gtest/gtest.h>

#include "net/ClientPackets.h"
#include "net/PacketCodec.h"

namespace {

// Each case is checked twice: against bytes written out by hand, and against the length that the
// framing code works out from the packet itself. A builder and the packet table that drift apart
// fail the second check even when the bytes look right.
TEST(ActionPackets, EachRequestHasItsLayout) {
  const ClientPacket rename = BuildRenamePacket(0x01020304, "Rex");
  ClientPacket renameBytes = {0x75, 0x01, 0x02, 0x03, 0x04, 'R', 'e', 'x'};
  // One id byte, four for the serial and 30 for the name; the bytes after "Rex" are zero.
  renameBytes.resize(35, 0);
  struct Case {
    const char* name;
    ClientPacket built, expected;
  } cases[] = {
      {"attack", BuildAttackPacket(0x00A1B2C3), {0x05, 0x00, 0xA1, 0xB2, 0xC3}},
      {"wear", BuildWearItemPacket(0x40000010, 20, 0x1000), {0x13, 0x40, 0, 0, 0x10, 20, 0, 0, 0x10, 0}},
      {"ping", BuildPingPacket(0), {0x73, 0}},
      {"rename", rename, renameBytes},
      {"hue", BuildHueChoicePacket(0x40000001, 0x0EED, 0x0481), {0x95, 0x40, 0, 0, 1, 0x0E, 0xED, 0x04, 0x81}},
      {"tip", BuildTipRequestPacket(0x0102, 1), {0xA7, 0x01, 0x02, 1}},
      {"help", BuildHelpTextRequestPacket(0x40000002, 1, "ENU"), {0xB6, 0x40, 0, 0, 2, 1, 'E', 'N', 'U'}},
      {"help short code", BuildHelpTextRequestPacket(7, 0, "E"), {0xB6, 0, 0, 0, 7, 0, 'E', 0, 0}},
      {"drop on the ground", BuildDropItemPacket(0x40000003, 100, 200, 5, 0xFFFFFFFF),
       {0x08, 0x40, 0, 0, 3, 0, 100, 0, 200, 5, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"pick up", BuildPickUpItemPacket(0x40000003, 12), {0x07, 0x40, 0, 0, 3, 0, 12}},
      {"use", BuildDoubleClickPacket(0x40000003), {0x06, 0x40, 0, 0, 3}},
      {"name", BuildNameRequestPacket(0x2001), {0x98, 0, 7, 0, 0, 0x20, 0x01}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.built, c.expected) << c.name;
    // The "name" request holds its size in bytes 1 and 2 (0, 7), and the result must be 7 as well.
    EXPECT_EQ(PacketGetLength(c.built), c.built.size()) << c.name;
  }
  // A name longer than its field is cut to 30 bytes.
  const ClientPacket longName = BuildRenamePacket(1, std::string(40, 'a'));
  EXPECT_EQ(longName.size(), 35u);
  // The last byte is still text, so a cut name has no terminator.
  EXPECT_EQ(longName.back(), 'a');
}

}  // namespace
