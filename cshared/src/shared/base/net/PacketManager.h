// The owner of the server packet handlers: its start-up fills the
// dispatcher's table (net/PacketDispatch.h) with every handler the client
// has, and it handles the packets that place the player in the world: the
// login confirmation 0x1B, the server change 0x76, the version requests 0xBD
// and 0xBE, and the ignored 0x5C. `EnterWorld` runs at the login-complete
// packet 0x55 (or when a character is entered again from the game) and
// builds the player's desktop.
#pragma once

#include <cstdint>

#include "net/PacketCodec.h"

// Set by the login confirmation and the server change (the keep-alive and
// the desktop saver test gWorldEntered, in net/ClientSock.h); gInWorld is
// set by EnterWorld (the connection-loss handling tests it).
extern uint8_t gInWorld;

// The server's map area, stored by 0x1B and 0x76.
struct ServerMapArea {
  uint16_t x = 0, y = 0, width = 0, height = 0;
  uint8_t id = 0;
};
extern ServerMapArea g_ServerMapArea;

class PacketManager {
 public:
  // Reports its start and registers every handler.
  static void startup();
  static void shutdown();
};

// Every handler the client has, registered in the dispatcher's table.
void RegisterPacketHandlers();

void HandleLoginConfirm(const PacketView& packet);   // 0x1B
void HandleServerChange(const PacketView& packet);   // 0x76
void HandleWalkAckPacket(const PacketView& packet);  // 0x22
void HandleVersionRequest(const PacketView& packet); // 0xBD
void HandleAssistVersion(const PacketView& packet);  // 0xBE
void HandleIgnored5C(const PacketView& packet);      // 0x5C

// The client's reports after the login confirmation.
ClientPacket BuildStatusRequestPacket(uint8_t type, uint32_t serial);   // 0x34
ClientPacket BuildVersionPacket();                                      // 0xBD
ClientPacket BuildAssistVersionPacket(uint32_t value);                  // 0xBE
ClientPacket BuildScreenSizePacket(uint32_t width, uint32_t height);    // 0xBF 0x0005
ClientPacket BuildLanguagePacket(const char* code);                     // 0xBF 0x000B
ClientPacket BuildMapFileMaskPacket(uint32_t mask);                     // 0xBF 0x000F

void EnterWorld();
