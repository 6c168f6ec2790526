/*
 * Answers two client packets with time and weather packets, both working on one shared Sky record.
 * A 0x73 moves the hour on and, at every second one, takes the next entry of the weather round; a
 * 0xAD whose text is one of the listed words sets the hour or the weather outright. A spoken hour
 * becomes the base for the next 0x73, while spoken weather leaves the round where it was.
 */
#include "tools/shard/ShardSky.h"

#include <memory>
#include <string>

#include "tools/shard/ShardEffects.h"
#include "tools/shard/ShardEnvironment.h"
#include "tools/shard/ShardSpeech.h"

namespace shard {

namespace {

constexpr uint8_t kHoursPerDay = 24;
constexpr int8_t kWarmAir = 15, kFrost = -5;
// The weather the minutes bring in turn, one change every other minute.
constexpr uint8_t kWeatherRound[] = {kWeatherTypeEnd, kWeatherTypeRain, kWeatherTypeEnd, kWeatherTypeSnow};

struct Sky {
  uint8_t hour = kSkyStartHour;
  uint32_t minutes = 0;
};

// The modulo wraps past midnight: 21 + 3 = 24 becomes hour 0. Clock and light are built from the
// same stored hour, so they agree.
std::vector<Packet> SetHour(Sky& sky, uint8_t hour) {
  sky.hour = uint8_t(hour % kHoursPerDay);
  return {BuildGameTime(sky.hour, 0, 0), BuildLightLevel(SkyLightAt(sky.hour))};
}

struct SkyWord {
  const char16_t* word;
  bool isHour;
  uint8_t value;   // the hour, or the weather type
};
constexpr SkyWord kSkyWords[] = {
    {u"dawn", true, 5},  {u"day", true, 12}, {u"dusk", true, 19}, {u"night", true, 0},
    {u"rain", false, kWeatherTypeRain}, {u"snow", false, kWeatherTypeSnow}, {u"storm", false, kWeatherTypeStorm},
    {u"clear", false, kWeatherTypeEnd},
};

}  // namespace

// Night stops at 18 of 31: darker, the world still shows the player and
// what stands near him, where a level near 31 leaves a black screen.
uint8_t SkyLightAt(uint8_t hour) {
  static constexpr uint8_t kLight[kHoursPerDay] = {
      18, 18, 18, 18, 18, 14, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 8, 12, 18, 18, 18,
  };
  return kLight[hour % kHoursPerDay];
}

std::vector<Packet> SkyWeather(uint8_t type) {
  // A type not handled below yields just this ending packet.
  std::vector<Packet> out = {BuildWeather(kWeatherTypeEnd, 0, kWarmAir)};
  if (type == kWeatherTypeRain) out.push_back(BuildWeather(type, kSkyWeatherCount, kWarmAir));
  if (type == kWeatherTypeStorm) out.push_back(BuildWeather(type, kSkyStormCount, kWarmAir));
  if (type == kWeatherTypeSnow) out.push_back(BuildWeather(type, kSkyWeatherCount, kFrost));
  return out;
}

void AddSkyDemo(Script& script, const DemoWorld&) {
  auto sky = std::make_shared<Sky>();
  AppendResponder(script, 0x73, [sky](const Packet&) {
    std::vector<Packet> out = SetHour(*sky, uint8_t(sky->hour + kSkyHoursPerMinute));
    if (sky->minutes % 2 == 1) {
      // The counts 1, 3, 5 and 7 halve to entries 0 to 3, and 9 wraps to entry 0 again.
      const uint8_t type = kWeatherRound[(sky->minutes / 2) % std::size(kWeatherRound)];
      for (Packet& p : SkyWeather(type)) out.push_back(std::move(p));
    }
    ++sky->minutes;
    return out;
  });
  AppendResponder(script, 0xAD, [sky](const Packet& request) {
    const SpokenLine said = ReadSpeechRequest(request);
    if (!said.valid) return std::vector<Packet>{};
    for (const SkyWord& w : kSkyWords) {
      // The whole line must equal the word, case included: "rain" matches, "Rain" does not.
      if (said.text != w.word) continue;
      if (w.isHour) return SetHour(*sky, w.value);
      return SkyWeather(w.value);
    }
    return std::vector<Packet>{};
  });
}

}  // namespace shard
