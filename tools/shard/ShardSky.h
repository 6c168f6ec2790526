// The demo's sky: the day passes and the weather turns while the player is
// in the world, and the player can ask for a change by saying a word.
//
// Time moves on the client's keep-alive (one a minute): each brings the
// clock kSkyHoursPerMinute hours on, with the light that hour has, and
// every other one turns the weather (clear, rain, clear, snow, ...). The
// words "dawn", "day", "dusk" and "night" set the clock and its light;
// "rain", "snow", "storm" and "clear" set the weather. A change of weather
// first ends the weather there was, since a client keeps its present kind
// of weather until it has ended.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/shard/ShardScript.h"

namespace shard {

constexpr uint8_t kSkyHoursPerMinute = 3;
constexpr uint8_t kSkyStartHour = 12;
constexpr uint8_t kWeatherTypeRain = 0, kWeatherTypeStorm = 1, kWeatherTypeSnow = 2, kWeatherTypeEnd = 0xFF;
constexpr uint8_t kSkyWeatherCount = 40, kSkyStormCount = 70;

// The world's light at an hour of the day (0 bright .. 31 dark): full
// daylight from 7 to 17, night from 21 to 4, a ramp between.
uint8_t SkyLightAt(uint8_t hour);

// The packets that set the weather to `type` (kWeatherTypeEnd: none).
std::vector<Packet> SkyWeather(uint8_t type);

void AddSkyDemo(Script& script, const DemoWorld& world);

}  // namespace shard
