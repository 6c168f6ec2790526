// Small server packets whose handlers sit with the transport: a forced
// step of the player (0x97), object help text (0xB7), the quest pointer
// (0xBA) and three packets read and dropped (0xBB, 0xC9, 0xCA). The feature
// word 0xB9 and the update range 0xC8 live with the login and world
// packets.
#pragma once

#include <cstdint>
#include <string>

#include "app/ServiceSlot.h"
#include "net/PacketCodec.h"

class CGump;

constexpr int32_t kHelpTextWidth = 160;
constexpr int32_t kHelpTextHeight = 100;

// The windows these packets open, filled by the windows at start-up; the
// defaults open nothing.
class HelpTextServices {
 public:
  virtual ~HelpTextServices() = default;
  // The language manager learns whether the user language is English.
  virtual void HelpTextIsEnglish() {}
  // A help-text window at (x, y) of the given size showing the text, or
  // null when none could be made.
  virtual CGump* OpenHelpText(int32_t x, int32_t y, int32_t width, int32_t height, const std::u16string& text) {
    (void)x, (void)y, (void)width, (void)height, (void)text;
    return nullptr;
  }
  // CGumpManager::ShowQuestPointer.
  virtual void ShowQuestPointer(uint16_t x, uint16_t y, bool show) { (void)x, (void)y, (void)show; }
};

using HelpTextServicesSlot = ServiceSlot<HelpTextServices>;

// The help-text window now open (null when none); closing it forgets it.
CGump* OpenHelpTextGump();

void HandleForcedStepPacket(const PacketView& packet);   // 0x97 (2): u8 direction
// 0xB7 (variable): u32 serial, then big-endian UTF-16 filling the rest.
void HandleObjectHelpText(const PacketView& packet);
// 0xBA (6): u8 show, u16 x, u16 y.
void HandleQuestPointer(const PacketView& packet);
// 0xBB (9): u32, u32; 0xC9 and 0xCA (6): u8, u32. Read, no effect.
void HandleIgnoredInfo(const PacketView& packet);
