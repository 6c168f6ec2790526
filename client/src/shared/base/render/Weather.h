// Rain and snow: small particles drifting over the game area, with
// lightning and thunder in rain and gusts of wind in snow.
//
// Each particle is a 3 x 3 art-only window in the game area, so the window
// manager draws it over the world. The server starts, changes and ends the
// weather with its weather packet; WeatherManager::Update, once per world
// step, moves the particles, brings their number one at a time toward the
// wanted count, fades the weather out (2 intensity every 361 updates) and
// rolls for thunder every 91 updates.
//
// The table of 70 slots holds the live particles. A particle clears its own
// slot when it is destroyed, whoever destroys it (the weather or the window
// manager closing every window), so a slot never names a dead window. Main
// thread only.
#pragma once

#include <cstdint>

#include "gumps/SimpleGumps.h"

constexpr int32_t kWeatherSlots = 70;
constexpr int32_t kParticleSize = 3;

enum WeatherState : uint8_t { kWeatherRain = 0, kWeatherSnow = 2, kWeatherNone = 255 };

// A dumb window: it never takes the mouse, wherever it drifts.
class CWeatherParticleGump : public CDumbGump {
 public:
  CWeatherParticleGump(int32_t x, int32_t y, const uint16_t* picture, int32_t slot);
  ~CWeatherParticleGump() override;
  bool IsInGameArea() override { return true; }

  int32_t life = 0;
  int32_t xSpeed = 0, ySpeed = 0;
  int32_t slot;
};

class WeatherManager {
 public:
  static void startup();
  static void shutdown();
  // The weather packet's type and count (unsigned) and temperature (signed).
  static void HandleWeatherPacket(uint8_t type, uint8_t count, int8_t temperature);
  static void Update();
  // Ends the weather at once: state none, every particle gone.
  static void DeleteParticles();
  static void ShiftParticles(int32_t dx, int32_t dy);

  static WeatherState State();
  static int32_t ParticleCount();
  static int32_t WantedCount();
  static int32_t Intensity();
  static CWeatherParticleGump* Particle(int32_t slot);
  static int32_t Season();
  static int32_t Temperature();
  // The frame motions noted in the weather's steps: particles made, moved
  // and gone, windows that never take the mouse.
  static uint64_t MotionCount();
  static bool IsParticle(const CGump* gump);
  // A particle destroyed by anyone gives back its slot.
  static void ParticleDestroyed(int32_t slot);
};
