/*
 * Runs the rain and snow from one shared state, g, whose slot table holds each particle window.
 * HandleWeatherPacket turns a packet into a state, a wanted count and usually a first batch of
 * particles. From then on each Update runs one Step, which corrects the number by one, counts
 * toward the next fade and thunder roll, and moves the particles. A particle's destructor reports
 * to ParticleDestroyed, so the table and the count stay right whoever deletes it. startup
 * registers the object through which the world's steps arrive, and shutdown takes it away before
 * it deletes the particles.
 */
#include "render/Weather.h"

#include <algorithm>
#include <typeinfo>

#include "app/App.h"
#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/Presentation.h"
#include "audio/AudioServices.h"
#include "comm/CommServices.h"
#include "gumps/GumpManager.h"
#include "render/Effects.h"
#include "render/GumpArt.h"
#include "render/RenderServices.h"

namespace {

constexpr uint16_t kRainPicture[kParticleSize * kParticleSize] = {0x01A5, 0x001E, 0x001E, 0x01A5, 0x001E,
                                                                  0x01A5, 0x001E, 0x001E, 0x01A5};
constexpr uint16_t kSnowPicture[kParticleSize * kParticleSize] = {0x001E, 0x7FFF, 0x001E, 0x7FFF, 0x7FFF,
                                                                  0x7FFF, 0x001E, 0x7FFF, 0x001E};
// Snow needs this gump art to exist; a restarting flake is drawn from the
// one before it.
constexpr int32_t kSnowNeedsArt = 6001;
constexpr int32_t kSnowRestartArt = 6000;
constexpr int32_t kRainStartIntensity = 23;
constexpr int32_t kFadeUpdates = 360;     // a fade step when the counter exceeds it
constexpr int32_t kThunderUpdates = 90;   // a thunder roll when the counter exceeds it
constexpr int32_t kRainSpeed = 16;
constexpr int32_t kStartTemperature = 72;
constexpr uint8_t kPacketSeason = 254;
constexpr uint8_t kPacketEnd = 255;
constexpr int32_t kSoundLightning = 41;
constexpr int32_t kSoundThunder = 40;
constexpr int32_t kSoundWindFirst = 20;
constexpr int32_t kSoundSnowStart = 22;

// One gust. The field order matters, because StepParticle starts a gust by listing the values in
// place.
struct Wind {
  int32_t current = 0, maximum = 0, step = 0;
  int32_t length = 0, clock = 0;
  bool active = false;
};

struct WeatherData {
  CWeatherParticleGump* slots[kWeatherSlots] = {};
  int32_t count = 0;
  // The default has to be spelled out: rain is 0, so a zeroed state would mean rain.
  WeatherState state = kWeatherNone;
  int32_t wanted = 0;
  int8_t intensity = 0;
  int32_t fadeCounter = 0, thunderCounter = 0;
  int32_t season = 0, temperature = kStartTemperature;
  Wind wind;
};
// Kept outside WeatherData, so the total is not reset when startup and shutdown replace g.
uint64_t g_motions = 0;
WeatherData g;

// Every sound and strike of the weather sounds at one spot of the map.
void WeatherSpot(int32_t* x, int32_t* y) {
  *x = 22 + RandomBelow(30);
  *y = 103;
}

void DistantThunder() {
  int32_t x = 0, y = 0;
  WeatherSpot(&x, &y);
  Audio().PlaySoundAt(kSoundThunder, x, y, 0, 1.0f, 0, 0, 0);
}

// The flash and its sound share one spot, so the place is drawn once for both.
void LightningStrike() {
  int32_t x = 0, y = 0;
  WeatherSpot(&x, &y);
  NewLightningAt(EffectPoint{x, y, 4});
  Audio().PlaySoundAt(kSoundLightning, x, y, 0, 1.0f, 0, 0, 0);
}

void WindSound() {
  int32_t x = 0, y = 0;
  WeatherSpot(&x, &y);
  Audio().PlaySoundAt(kSoundWindFirst + RandomBelow(3), x, y, 0, 1.0f, 0, 0, 0);
}


// The lower bound of 1 keeps the range valid while the game window has no size.
void RandomPlace(CWeatherParticleGump* p) {
  p->x = RandomBelow(std::max(1, GetGameWindowWidth()));
  p->y = RandomBelow(std::max(1, GetGameWindowHeight()));
}

// Makes nothing when the table is full or the snow art is absent. The count then stays as it was,
// and Step tries again at its next update if particles are still wanted.
void CreateParticle(bool snow) {
  if (g.intensity > kWeatherSlots) return;
  int32_t slot = 0;
  while (slot < kWeatherSlots && g.slots[slot]) ++slot;
  if (slot == kWeatherSlots) return;
  if (snow && GumpArtWidth(kSnowNeedsArt) == 0) return;
  auto* p = new CWeatherParticleGump(0, 0, snow ? kSnowPicture : kRainPicture, slot);
  RandomPlace(p);
  if (snow) {
    p->xSpeed = 2 + RandomBelow(4);
    p->ySpeed = 2 + RandomBelow(4);
    p->life = 40 + RandomBelow(40);
  } else {
    p->xSpeed = p->ySpeed = kRainSpeed;
    p->life = 10 + RandomBelow(10);
  }
  g.slots[slot] = p;
  ++g.count;
  // A drop falls on the world, never on a window over it.
  CGumpManager::AddGumpAtBack(p);
}

// The particle's destructor gives back the slot.
void DeleteFirstParticle() {
  // Takes the lowest occupied slot, which need not hold the oldest particle, since CreateParticle
  // refills the lowest gap. The loop works on a copy of the pointer, as the destructor empties the
  // slot during the delete.
  for (CWeatherParticleGump* p : g.slots)
    if (p) {
      delete p;
      return;
    }
}

void DeleteAllParticles() {
  for (CWeatherParticleGump* p : g.slots) delete p;
  g.count = 0;
}

// Called once for each flake stepped, not once per update, so the clock runs faster in thicker
// snow: with 50 flakes a length of 15000 lasts 300 updates. The strength changes every 100 ticks.
// With a maximum of 7 it climbs 2, 4, 6, 7, and past half the length it falls 5, 3, 1, 0.
void StepWind() {
  Wind& w = g.wind;
  if (!w.active) return;
  if (++w.clock % 100 == 0) w.current = std::clamp(w.current + w.step, 0, w.maximum);
  if (w.clock > w.length / 2 && w.step > 0) w.step = -w.step;
  // The reset clears active, which lets StepParticle start another gust.
  if (w.clock > w.length) w = Wind{};
}

void StepParticle(CWeatherParticleGump* p) {
  const bool snow = g.state == kWeatherSnow;
  if (snow) {
    if (!g.wind.active && RandomBelow(25000) == 10) {
      g.wind = Wind{0, RandomBelow(10), 2, 15000 + RandomBelow(500), 0, true};
      WindSound();
    }
    StepWind();
  } else {
    g.wind = Wind{};
  }
  --p->life;
  p->x = p->x - p->xSpeed - g.wind.current;
  p->y = p->y + p->ySpeed;
  if (snow && RandomBelow(10) == 2) p->xSpeed = p->xSpeed + RandomBelow(2) - 1;
  // A particle still alive and inside the window is done here. Otherwise the same window is
  // reused: it gets a new place and life, and neither its slot nor the count changes.
  if (p->life >= 1 && p->x >= 0 && p->y >= 0 && p->x < GetGameWindowWidth() && p->y < GetGameWindowHeight()) return;
  if (snow) {
    p->xSpeed = 2 + RandomBelow(4);
    p->ySpeed = 2 + RandomBelow(4);
  }
  RandomPlace(p);
  if (snow) {
    p->life = 40 + RandomBelow(40);
    if (Image16* frame = p->FrameBitmap(0))
      DrawGumpArt(SpanCopy, kSnowRestartArt, 0, 0, frame->data(), frame->width, frame->height);
  } else {
    p->life = 10 + RandomBelow(10);
  }
}

}  // namespace

CWeatherParticleGump::CWeatherParticleGump(int32_t x0, int32_t y0, const uint16_t* picture, int32_t slotIndex)
    : CDumbGump(x0, y0, 0, kParticleSize, kParticleSize, 0, picture, -1), slot(slotIndex) {
  className = "weather particle gump";
}

CWeatherParticleGump::~CWeatherParticleGump() { WeatherManager::ParticleDestroyed(slot); }

void WeatherManager::ParticleDestroyed(int32_t slot) {
  // An empty slot is passed over, so the count drops once for each particle held in the table.
  if (slot < 0 || slot >= kWeatherSlots || !g.slots[slot]) return;
  g.slots[slot] = nullptr;
  --g.count;
}

namespace {
// The weather steps with the world and ends when the world is left.
class WeatherStep : public WeatherStepServices {
 public:
  void WeatherUpdate() override { WeatherManager::Update(); }
  void EndWeather() override { WeatherManager::DeleteParticles(); }
};
WeatherStep g_weatherStep;
}  // namespace

void WeatherManager::startup() {
  KOReport::message("WeatherManager::startup: begin.\n");
  for (CWeatherParticleGump*& p : g.slots) p = nullptr;
  g = WeatherData{};
  WeatherStepServicesSlot::Set(&g_weatherStep);
}

void WeatherManager::shutdown() {
  WeatherStepServicesSlot::Set(nullptr);
  // The particles go before g is replaced: clearing the table first would lose the only pointers
  // to them held here.
  DeleteAllParticles();
  g = WeatherData{};
}

void WeatherManager::HandleWeatherPacket(uint8_t type, uint8_t count, int8_t temperature) {
  if (g_Config.filterWeather) return;
  // Any packet that passes the filter restarts both counters, even one for the season, so regular
  // packets hold off the fade.
  g.fadeCounter = 0;
  g.thunderCounter = 0;
  if (type == kPacketSeason) {
    g.season = count;
    g.temperature = temperature;
    return;
  }
  // The cap of 70 also lets the value fit the signed 8-bit intensity: a count of 200 becomes 70.
  const int32_t wanted = std::min<int32_t>(count, kWeatherSlots);
  g.wanted = wanted;
  if (g.state == kWeatherNone) {
    switch (type) {
      case 0:
        SpeechOut().SystemMessage("It begins to rain.", 0, 3);
        g.state = kWeatherRain;
        // Plain rain starts with 23 drops whatever the count. For a count of 40, Step adds the
        // other 17, one per update.
        g.intensity = int8_t(kRainStartIntensity);
        for (int32_t i = 0; i < kRainStartIntensity; ++i) CreateParticle(false);
        break;
      case 1:
        SpeechOut().SystemMessage("A fierce storm approaches.", 0, 3);
        DistantThunder();
        g.state = kWeatherRain;
        g.intensity = int8_t(wanted);
        for (int32_t i = 0; i < wanted; ++i) CreateParticle(false);
        break;
      case 2:
        SpeechOut().SystemMessage("It begins to snow.", 0, 3);
        Audio().PlaySound(kSoundSnowStart, 0, 0, 0, 0, 0);
        g.state = kWeatherSnow;
        g.intensity = int8_t(wanted);
        for (int32_t i = 0; i < wanted; ++i) CreateParticle(true);
        break;
      case 3:
        SpeechOut().SystemMessage("A storm is brewing.", 0, 3);
        DistantThunder();
        break;
      default: break;
    }
    return;
  }
  // In running weather this packet only strikes, but its count has already become the wanted
  // number that Step works toward.
  if (type == 3) {
    LightningStrike();
    return;
  }
  if (type == kPacketEnd) {
    g.state = kWeatherNone;
    DeleteAllParticles();
  }
  const bool rain = type == 0 || type == 1;
  // At most one of these two loops runs. Going from intensity 23 to 30 makes 7 particles, and from
  // 23 to 10 deletes 13.
  for (int32_t i = g.intensity; i < wanted; ++i) CreateParticle(!rain);
  for (int32_t i = wanted; i < g.intensity; ++i) DeleteFirstParticle();
  g.intensity = int8_t(wanted);
}

namespace {
void Step() {
  if (g.state == kWeatherNone) {
    DeleteAllParticles();
    return;
  }
  const bool snow = g.state == kWeatherSnow;
  if (g.count < g.wanted)
    CreateParticle(snow);
  else if (g.count > g.wanted)
    DeleteFirstParticle();
  // Without further packets, rain begun at 23 reaches 1 after 11 fades and ends at the twelfth,
  // after 12 x 361 = 4332 updates. The particles still move in that update and are deleted at the
  // start of the next.
  if (++g.fadeCounter > kFadeUpdates) {
    g.intensity = int8_t(g.intensity - 2);
    if (g.intensity <= 0) {
      g.intensity = 0;
      g.state = kWeatherNone;
    }
    g.fadeCounter = 0;
  }
  if (++g.thunderCounter > kThunderUpdates) {
    if (g.state == kWeatherRain) {
      // With r from 0 to 99, a roll gives lightning for 20 values, distant thunder for 9 (91 to
      // 99) and nothing for the rest.
      const int32_t r = RandomBelow(100);
      if (r < 20)
        LightningStrike();
      else if (r > 90)
        DistantThunder();
    }
    g.thunderCounter = 0;
  }
  for (CWeatherParticleGump* p : g.slots)
    if (p) StepParticle(p);
  // The particles moved without the world changing: the windows over the
  // world are composed again at this step, where the particles were and are.
  if (g.count > 0) NoteFrameMotion();
}
}  // namespace

// Adds only the motions counted while Step ran, so those noted elsewhere between updates are left
// out.
void WeatherManager::Update() {
  const uint64_t before = FrameMotionCount();
  Step();
  g_motions += FrameMotionCount() - before;
}

// The state is set to none as well, or the next Step would fill the table again toward the wanted
// count.
void WeatherManager::DeleteParticles() {
  g.state = kWeatherNone;
  DeleteAllParticles();
}

// Positions are not checked here. A particle pushed outside the window is placed anew by
// StepParticle, unless its next move brings it back in.
void WeatherManager::ShiftParticles(int32_t dx, int32_t dy) {
  for (CWeatherParticleGump* p : g.slots)
    if (p) {
      p->x += dx;
      p->y += dy;
    }
}

WeatherState WeatherManager::State() { return g.state; }
int32_t WeatherManager::ParticleCount() { return g.count; }
int32_t WeatherManager::WantedCount() { return g.wanted; }
int32_t WeatherManager::Intensity() { return g.intensity; }
CWeatherParticleGump* WeatherManager::Particle(int32_t slot) {
  return slot >= 0 && slot < kWeatherSlots ? g.slots[slot] : nullptr;
}
int32_t WeatherManager::Season() { return g.season; }
int32_t WeatherManager::Temperature() { return g.temperature; }
uint64_t WeatherManager::MotionCount() { return g_motions; }
// Asked of every window at every composition: the exact type, which no
// class derives from, is one comparison where a cast would walk the classes.
bool WeatherManager::IsParticle(const CGump* gump) { return gump && typeid(*gump) == typeid(CWeatherParticleGump); }
