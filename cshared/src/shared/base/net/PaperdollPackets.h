// The world packets of the character's own windows and the few others that
// have no family of their own: the paperdoll (0x88), a web page (0xA5), the
// map-block reports switch (0xC6), two packets read and ignored (0x69,
// 0x6A) and a sign's text (0x8B). The 0x88 handler
// opens the paperdoll; the rest hand their values to their owners.
#pragma once

#include <cstdint>
#include <string>

#include "app/ServiceSlot.h"
#include "net/ClientPackets.h"

class PacketView;
class CGump;

constexpr uint8_t kPacketPaperdoll = 0x88;
constexpr uint8_t kPacketWebPage = 0xA5;
constexpr uint8_t kPacketBlockReports = 0xC6;
constexpr uint8_t kPacketGumpAnswer = 0xB1;
constexpr size_t kPaperdollTitleBytes = 60;

// What these handlers ask of the automation host, which fills the slot at
// start-up; the defaults do nothing.
class PaperdollPacketServices {
 public:
  virtual ~PaperdollPacketServices() = default;
  // 0x88: the automation event 50 of an opened paperdoll.
  virtual void PaperdollOpened(CGump* window, uint32_t serial, const char* title, int32_t war) {
    (void)window, (void)serial, (void)title, (void)war;
  }
};
using PaperdollPacketServicesSlot = ServiceSlot<PaperdollPacketServices>;

// Fields of the paperdoll packet: serial, 60-byte title, flags.
struct PaperdollRecord {
  uint32_t serial = 0;
  char title[kPaperdollTitleBytes + 1] = {};
  uint8_t flags = 0;
};
bool ReadPaperdollPacket(const PacketView& packet, PaperdollRecord* out);

void HandlePaperdoll(const PacketView& packet);
void HandleWebPage(const PacketView& packet);
void HandleBlockReports(const PacketView& packet);
void HandleIgnoredPair(const PacketView& packet);
void HandleSignText(const PacketView& packet);

// The gump answer of the paperdoll's medallion: the player's serial, the
// gump id, button 1, one switch (the mobile's serial), no texts.
ClientPacket BuildVirtueRequestPacket(uint32_t playerSerial, uint32_t gumpId, uint32_t mobileSerial);
