// The server packets of the login road: the server list (0xA8), the denial
// (0x82), the hand-over to a game server (0x8C), the character lists (0xA9,
// the combined list 0x81, the list after a deletion 0x86), the deletion
// result (0x85), the feature flags (0xB9) and the login-complete signal
// (0x55). They fill the login values below and drive the login windows
// through LoginRoadServices (login/LoginRoadServices.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/PacketCodec.h"

constexpr int kLoginCharacterSlots = 5;
constexpr size_t kLoginNameField = 30;
// Names and passwords are cut to 29 characters, server names to 15, city and
// building names to 30.
constexpr size_t kLoginNameKeep = 29;
constexpr size_t kServerNameKeep = 15;
constexpr size_t kCityNameKeep = 30;

// One shard of the server list. Its address is kept as it came (network
// order); HostAddress turns it to host order, the one place that does.
struct ServerListEntry {
  bool used = false;   // an empty name leaves the slot empty
  int16_t id = 0;
  std::string name;
  uint8_t sort = 0;
  int8_t timeZone = 0;
  uint8_t distance = 0;
  uint16_t extra = 0;
  uint8_t address[4] = {};
  uint32_t HostAddress() const;
};

struct StartCity {
  std::string text;    // "%s: %s", city and building
  int32_t index = 0;
};

// The server list: one entry per listed shard and an empty one after them.
using ServerList = std::vector<ServerListEntry>;

// The character tables by slot, each text zero-terminated within 30 bytes.
struct CharacterList {
  char names[kLoginCharacterSlots][kLoginNameField] = {};
  char passwords[kLoginCharacterSlots][kLoginNameField] = {};
};

// What the login packets told the client; the login windows read it.
struct LoginValues {
  ServerList servers;
  CharacterList characters;
  int32_t characterCount = 0;
  std::vector<StartCity> cities;
};
extern LoginValues g_LoginValues;

// The login road's flags.
// Set when the login connection is opened; cleared when the road ends in a
// failure, a denial or a return to the main menu. While it is set a lost
// connection ends in the "Connection lost" box.
extern bool gConnectionActive;

struct LoginFlags {
  bool shardActive = false;       // a shard has been chosen
  bool gameServer = false;        // handed over to a game server
  bool returnToStart = false;     // the login flow starts again
  int32_t currentSlot = -1;
};
extern LoginFlags g_LoginFlags;

void ResetLoginValues();

// The time-zone distance of a shard: d = |s - L|, w = L - s + 24 when s > 0,
// else s - L + 24; the smaller of d and w (d as a byte).
uint8_t TimeZoneDistance(int8_t shard, int32_t local);

// "Either the Account Name ..." and the others, by reason; null for 254.
const char* LoginDeniedText(uint8_t reason, bool* disconnect);
const char* DeleteResultText(uint8_t reason);

void HandleServerList(const PacketView& packet);          // 0xA8
void HandleRelay(const PacketView& packet);               // 0x8C
void HandleCharacterList(const PacketView& packet);       // 0xA9
void HandleCombinedList(const PacketView& packet);        // 0x81
void HandleLoginDenied(const PacketView& packet);         // 0x82
void HandleDeleteResult(const PacketView& packet);        // 0x85
void HandleCharacterListAfterDelete(const PacketView& packet);   // 0x86
void HandleFeatureFlags(const PacketView& packet);        // 0xB9
void HandleLoginComplete(const PacketView& packet);       // 0x55
