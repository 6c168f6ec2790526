// The server packets of graphical effects, mobile actions and deaths, effect
// sequences, sounds, music and the weather. Each handler reads its fixed
// fields and hands them to the owner's entry point: the effect factories and
// the sequence recorder, the mobile's action and death, the audio managers
// and the weather manager.
#pragma once

#include "net/PacketCodec.h"

void HandleGraphicalEffect(const PacketView& packet);        // 0x70
void HandleGraphicalEffectHued(const PacketView& packet);    // 0xC0
void HandleGraphicalEffectLong(const PacketView& packet);    // 0xC7
void HandleMobileAction(const PacketView& packet);           // 0x6E
void HandleDeath(const PacketView& packet);                  // 0xAF
void HandleSequence(const PacketView& packet);               // 0x7B
void HandleSound(const PacketView& packet);                  // 0x54
void HandleMusic(const PacketView& packet);                  // 0x6D
void HandleWeather(const PacketView& packet);                // 0x65

// The last sound id that plays; ids above it are dropped.
constexpr int32_t kLastSoundId = 1237;
