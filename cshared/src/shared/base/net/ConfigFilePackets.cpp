/*
 * Carries configuration files and the logout exchange between the server and ServerConfigFiles.
 * The two builders fill the caller's packet only while that store is enabled and leave it
 * untouched when they return false. The handlers work the other way: one passes a received file to
 * the store, the other resets the store's upload state and then leaves the game.
 */
#include "net/ConfigFilePackets.h"

#include <cstdio>

#include "app/KOCfg.h"
#include "app/ServerConfigFiles.h"
#include "comm/CommServices.h"
#include "login/Logout.h"
#include "net/PacketFields.h"

namespace {

constexpr uint8_t kPacketConfigFile = 0xD0;
constexpr uint8_t kPacketLogout = 0xD1;
constexpr uint8_t kLogoutRequest = 1;

void DebugMessage(const char* text) {
  if (g_Config.runtimeDebugMsg) SpeechOut().SystemMessage(text, 33, 3);
}

}  // namespace

bool BuildConfigFilePacket(ClientPacket* out, uint8_t slot, size_t length, const uint8_t* data) {
  char text[64];
  snprintf(text, sizeof text, "Sending config file packet to server!  File %d.", slot);
  DebugMessage(text);
  // A null pointer is accepted only with length 0; the packet then carries the slot byte alone.
  if (!ServerConfigFiles::IsEnabled() || length > ServerConfigFiles::kMaxUploadBytes || (length && !data)) return false;
  PacketBuilder p(kPacketConfigFile);
  PacketWriteByte(p, slot);
  PacketWriteBytes(p, data, length);
  *out = p.Finish();
  return true;
}

bool BuildLogoutPacket(ClientPacket* out) {
  DebugMessage("Sending Logout OK packet!");
  if (!ServerConfigFiles::IsEnabled()) return false;
  PacketBuilder p(kPacketLogout);
  PacketWriteByte(p, kLogoutRequest);
  *out = p.Finish();
  return true;
}

void HandleConfigFile(const PacketView& packet) {
  int32_t pos = 0;
  const uint8_t slot = FieldU8(packet, pos);
  // The file starts at offset 1, just past the slot byte, and runs to the packet's end.
  const ByteReader file = PacketReaderAt(packet, 1);
  const size_t length = file.remaining();
  char text[64];
  snprintf(text, sizeof text, "Got config file packet from server!  File %d.", slot);
  DebugMessage(text);
  if (ServerConfigFiles::IsEnabled()) ServerConfigFiles::Receive(slot, file.current(), length);
}

void HandleLogoutReply(const PacketView& packet) {
  DebugMessage("Got Logout OK packet!");
  int32_t pos = 0;
  (void)FieldU8(packet, pos);
  ServerConfigFiles::ForgetPendingUploads();
  ServerConfigFiles::SetUseServerCopy(false);
  // A pending quit closes the game; otherwise the player returns to the main menu.
  if (ServerConfigFiles::QuitPending())
    QuitGame(ServerConfigFiles::PendingQuitSender());
  else
    LogoutToMainMenu();
}

uint16_t GetPacketLengthWord(int id) {
  // The range is tested before the cast to a byte, which would turn id 256 into row 0.
  if (id < 0 || id >= PacketTableRowCount()) return 0;
  return PacketTableLengthWord(uint8_t(id));
}

int GetPacketTableCount() { return PacketTableRowCount(); }
