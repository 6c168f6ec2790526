// The character profile: a scroll with the title line, the body the owner
// writes and the footer the server supplies. The server's profile packet
// (0xB8) opens it; the player's own body can be edited in place and is sent
// back with 0xB8 when the window closes, only when it changed.
//
// Each text keeps at most kProfileUnits - 1 units: longer fields of the
// packet are cut, and typing stops at kProfileBodyMax characters.
#pragma once

#include <cstdint>
#include <string>

#include "gumps/Gump.h"
#include "net/ClientPackets.h"
#include "gumps/ClickState.h"

class CThumbGump;
class PacketView;

constexpr size_t kProfileUnits = 1024;
constexpr size_t kProfileBodyMax = 511;
constexpr uint8_t kPacketProfile = 0xB8;

// The request (u8 0, u32 serial) and the update (u8 1, u32 serial, u16 1,
// u16 n, n big-endian units).
ClientPacket BuildProfileRequestPacket(uint32_t serial);
ClientPacket BuildProfileUpdatePacket(uint32_t serial, const std::u16string& body);

// The fields of the server's 0xB8, each cut to kProfileUnits - 1 units.
struct ProfileRecord {
  uint32_t serial = 0;
  std::u16string title, footer, body;
};
bool ReadProfilePacket(const PacketView& packet, ProfileRecord* out);
void HandleProfilePacket(const PacketView& packet);

class CProfileGump : public CGump {
 public:
  static constexpr int32_t kOpenX = 170, kOpenY = 90, kHeight = 300;
  static constexpr int32_t kBaseArt = 2080, kMinimisedArt = 2516;

  CProfileGump(const std::u16string& title, const std::u16string& footer, const std::u16string& body, bool editable,
               uint32_t serial);
  ~CProfileGump() override;

  void Layout();
  void CommitEdit();

  void Draw(const ScreenRect& dirty) override;
  bool HitTest(int32_t x, int32_t y) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  void OnThumbMove(int32_t x, int32_t y, CGump* thumb) override;
  void SetSize(int32_t w, int32_t h, int32_t flag) override;
  void OnKey(uint32_t key) override;
  void OnFocusLost() override { CommitEdit(); }
  bool IsProfile() override { return true; }

  uint32_t editable = 0;
  LiveRef<CThumbGump> thumb;
  uint32_t serial = 0;
  int32_t pressX = 0, pressY = 0, buttonDown = 0;
  ClickCount click;
  int32_t scrollOffset = 0, scrollRange = 0;
  int32_t editing = 0;
  std::u16string header, footer, footerReceived, body, bodyReceived;
  int32_t caret = 0;

 private:
  void BuildChildren();
};

// The open profile window of a serial, or null.
CProfileGump* FindProfileGump(uint32_t serial);
