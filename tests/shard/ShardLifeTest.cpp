// The demo world's life as the shard plays it: the keep-alive still comes
// back first and the day and the weather move on behind it; the words of
// the sky set it; the beast bites back, dies at its last hit, leaves its
// body and rises again whole a minute later; Brenna answers the words she
// knows, and the player still hears himself first.
#include <gtest/gtest.h>

#include <algorithm>

#include "net/ClientPackets.h"
#include "net/PacketManager.h"
#include "net/SpeechPackets.h"
#include "tools/shard/ShardCombat.h"
#include "tools/shard/ShardEffects.h"
#include "tools/shard/ShardEnvironment.h"
#include "tools/shard/ShardHunt.h"
#include "tools/shard/ShardItems.h"
#include "tools/shard/ShardSky.h"
#include "tools/shard/ShardSpeech.h"
#include "tools/shard/ShardTalk.h"

namespace {

using shard::Packet;
using Packets = std::vector<Packet>;

Packet P(const ClientPacket& c) { return Packet(c.begin(), c.end()); }

// The hue 0x02B2 and font 3 go out with each line, and the Brenna test expects them back in the
// shard's echo, so a change here must be made in its SpeechLine too.
Packet Say(const std::u16string& text) {
  return P(BuildUnicodeSpeechPacket(0, 0x02B2, 3, "ENU", text.c_str(), text.size()));
}

// Takes the first byte of each packet in the order sent, so one comparison checks both which
// packets an answer holds and their sequence. An empty packet must not be passed, since its first
// byte is read unchecked.
std::vector<uint8_t> Ids(const Packets& packets) {
  std::vector<uint8_t> ids;
  for (const Packet& p : packets) ids.push_back(p[0]);
  return ids;
}

// Reads the current hits of an 0xA1 packet, high byte first: bytes 0x01 and 0x2C at 7 and 8 give
// 300. The maximum stands before them and is not looked at here.
uint16_t HitsIn(const Packet& a1) { return uint16_t(a1[7] << 8 | a1[8]); }

// One keep-alive counts as one minute of the shard's day, so the test plays eight minutes by
// answering eight pings without waiting.
TEST(ShardLife, TheKeepAliveComesBackFirstAndTheDayMovesOn) {
  shard::Script s = shard::DemoScript();
  const Packet ping = P(BuildPingPacket(0));
  uint8_t hour = shard::kSkyStartHour;
  int weatherChanges = 0;
  for (int minute = 0; minute < 8; ++minute) {
    const Packets out = s.responders[0x73](ping);
    // The first three packets are indexed below, so a shorter answer has to end the test here.
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out[0], ping) << "minute " << minute;
    // The test keeps its own clock beside the shard's. It is back at the starting hour after eight
    // pings only if eight times the hours per minute is a multiple of 24: 3 would pass, while 2
    // would end 16 hours on.
    hour = uint8_t((hour + shard::kSkyHoursPerMinute) % 24);
    EXPECT_EQ(out[1], shard::BuildGameTime(hour, 0, 0));
    EXPECT_EQ(out[2], shard::BuildLightLevel(shard::SkyLightAt(hour)));
    if (out.size() > 3) {
      ++weatherChanges;
      EXPECT_EQ(out[3], shard::BuildWeather(shard::kWeatherTypeEnd, 0, 15)) << "the weather there was ends first";
    }
  }
  EXPECT_EQ(hour, shard::kSkyStartHour) << "eight minutes make a day";
  EXPECT_EQ(weatherChanges, 4);
}

// A higher level is darker, so the evening has to rise from 18 to 19 and the morning fall from 5
// to 6. The loop holds all 24 hours to 31, the darkest level the client knows.
TEST(ShardLife, TheLightFollowsTheHour) {
  EXPECT_EQ(shard::SkyLightAt(12), 0);
  EXPECT_EQ(shard::SkyLightAt(0), 18);
  EXPECT_GT(shard::SkyLightAt(19), shard::SkyLightAt(18));
  EXPECT_LT(shard::SkyLightAt(6), shard::SkyLightAt(5));
  for (uint8_t h = 0; h < 24; ++h) EXPECT_LE(shard::SkyLightAt(h), 31) << int(h);
}

TEST(ShardLife, TheSkysWordsSetTheClockAndTheWeather) {
  struct Case {
    const char16_t* word;
    Packets after;   // behind the echo of what was said
  };
  // The last word begins with "night" but must change nothing, which shows that the sky listens
  // for whole words and not for beginnings.
  const Case cases[] = {
      {u"night", {shard::BuildGameTime(0, 0, 0), shard::BuildLightLevel(shard::SkyLightAt(0))}},
      {u"day", {shard::BuildGameTime(12, 0, 0), shard::BuildLightLevel(0)}},
      {u"dusk", {shard::BuildGameTime(19, 0, 0), shard::BuildLightLevel(shard::SkyLightAt(19))}},
      {u"snow", shard::SkyWeather(shard::kWeatherTypeSnow)},
      {u"rain", shard::SkyWeather(shard::kWeatherTypeRain)},
      {u"storm", shard::SkyWeather(shard::kWeatherTypeStorm)},
      {u"clear", {shard::BuildWeather(shard::kWeatherTypeEnd, 0, 15)}},
      {u"nightfall", {}},
  };
  for (const Case& c : cases) {
    // A new script for each word keeps the hour and weather set by one case out of the next.
    shard::Script s = shard::DemoScript();
    const Packets out = s.responders[0xAD](Say(c.word));
    const std::u16string word = c.word;
    // The size is settled first because std::equal below reads as many packets from the answer as
    // the case lists, without checking that they are there.
    ASSERT_EQ(out.size(), 1 + c.after.size()) << std::string(word.begin(), word.end());
    EXPECT_EQ(out[0][0], 0xAE) << "the player hears what he said";
    EXPECT_TRUE(std::equal(c.after.begin(), c.after.end(), out.begin() + 1));
  }
  // The table compares the weather with SkyWeather's own result, so this check alone pins what
  // snow ends in: the full count at five degrees below zero.
  EXPECT_EQ(shard::SkyWeather(shard::kWeatherTypeSnow).back(),
            shard::BuildWeather(shard::kWeatherTypeSnow, shard::kSkyWeatherCount, -5));
}

TEST(ShardLife, TheBeastFightsBackDiesAndRisesAgain) {
  shard::Script s = shard::DemoScript();
  const shard::DemoWorld w = shard::BuildDemoWorld();
  const shard::Mobile& beast = shard::DemoBeast(w);
  const Packet attack = P(BuildAttackPacket(beast.serial));
  const Packet status = P(BuildStatusRequestPacket(4, beast.serial));
  // Rounds up, so the last blow may find fewer hits than it takes. With 50 hits and 12 a blow, (50
  // + 11) / 12 gives 5: four blows leave 2 hits and the fifth kills. The loop therefore stops one
  // blow short.
  const int blows = (shard::kDemoBeastMaxHits + shard::kDemoBeastBlow - 1) / shard::kDemoBeastBlow;
  for (int b = 1; b < blows; ++b) {
    const Packets out = s.responders[0x05](attack);
    // The first four packets are the player's blow and the last three the beast's answer, in the
    // same order of swing, damage and hits. The indexes 3, 5 and 6 below rest on this order.
    EXPECT_EQ(Ids(out), (std::vector<uint8_t>{0xAA, 0x2F, 0xBF, 0xA1, 0x2F, 0xBF, 0xA1})) << "blow " << b;
    EXPECT_EQ(HitsIn(out[3]), shard::kDemoBeastMaxHits - b * shard::kDemoBeastBlow);
    EXPECT_EQ(out[5], shard::BuildDamage(w.player.serial, shard::kDemoBeastBite)) << "the beast bites back";
    EXPECT_EQ(out[6], shard::BuildHits(w.player.serial, shard::kDemoPlayerMaxHits,
                                       uint16_t(shard::kDemoPlayerMaxHits - b * shard::kDemoBeastBite)))
        << "and the player's bar goes down";
  }
  const Packets own = s.responders[0x34](P(BuildStatusRequestPacket(4, w.player.serial)));
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0], shard::BuildStatus(w.player.serial, "Aldric",
                                       uint16_t(shard::kDemoPlayerMaxHits - (blows - 1) * shard::kDemoBeastBite),
                                       shard::kDemoPlayerMaxHits, 4))
      << "the player's status counts the bites";
  // Asked for before the killing blow, so the bar still shows what blows - 1 have left.
  const Packets bar = s.responders[0x34](status);
  ASSERT_EQ(bar.size(), 1u);
  EXPECT_EQ(bar[0], shard::BuildStatus(beast.serial, shard::kDemoBeastName,
                                       uint16_t(shard::kDemoBeastMaxHits - (blows - 1) * shard::kDemoBeastBlow),
                                       shard::kDemoBeastMaxHits, 0));

  // After the beast's hits no second 0x2F follows: a beast that dies of the blow does not bite
  // back.
  const Packets last = s.responders[0x05](attack);
  // The corpse is followed by its property revision.
  EXPECT_EQ(Ids(last), (std::vector<uint8_t>{0xAA, 0x2F, 0xBF, 0xA1, 0xAF, 0x1A, 0xBF, 0xAA, 0x1C}));
  // The hits stop at zero even when the blow is larger than what was left. In 16 bits, 2 less 12
  // would otherwise show as 65526.
  EXPECT_EQ(HitsIn(last[3]), 0);
  EXPECT_TRUE(s.responders[0x05](attack).empty()) << "a dead beast is not fought";
  EXPECT_TRUE(s.responders[0x34](status).empty());

  const Packet ping = P(BuildPingPacket(0));
  const Packets minute = s.responders[0x73](ping);
  EXPECT_EQ(minute[0], ping);
  // Looked up by its whole content, because a weather change may stand before it and shift its
  // place in the answer.
  const auto risen = std::find(minute.begin(), minute.end(), shard::BuildMobile(beast));
  ASSERT_NE(risen, minute.end()) << "the beast stands again";
  // The search ends at the risen beast and returns that end when it finds nothing, so a corpse
  // deleted too late fails just like one never deleted.
  EXPECT_NE(std::find(minute.begin(), risen, shard::BuildDeleteObject(shard::kDemoBeastCorpse)), risen)
      << "its body goes first";
  // Seven packets are a blow the beast survives; the killing one gave nine. With its hits still at
  // zero there would be no answer at all.
  EXPECT_EQ(Ids(s.responders[0x05](attack)).size(), 7u) << "whole again";
  const Packets next = s.responders[0x73](ping);
  EXPECT_EQ(std::count(next.begin(), next.end(), shard::BuildMobile(beast)), 0) << "it rises once";
}

TEST(ShardLife, BrennaAnswersTheWordsSheKnows) {
  struct Case {
    const char16_t* said;
    bool answered;
  };
  // Case and punctuation do not matter, but the word must stand alone: "this" holds "hi" and
  // "newspaper" holds "news", and neither is answered.
  const Case cases[] = {
      {u"Hail, Brenna!", true}, {u"what is your NAME?", true}, {u"any news", true}, {u"hi", true},
      {u"this", false},         {u"newspaper", false},          {u"", false},        {u"farewell", true},
  };
  for (const Case& c : cases) EXPECT_EQ(!shard::BrennaAnswer(c.said).empty(), c.answered);

  shard::Script s = shard::DemoScript();
  const shard::DemoWorld w = shard::BuildDemoWorld();
  const Packets out = s.responders[0xAD](Say(u"hello there"));
  ASSERT_EQ(out.size(), 2u);
  shard::SpeechLine player{w.player.serial, w.player.body, 0, 0x02B2, 3, "Aldric"};
  EXPECT_EQ(out[0], shard::BuildUnicodeSpeech(player, "ENU", u"hello there"));
  // Brenna is found by her place in the demo world's list, so a mobile put in before her breaks
  // this check.
  shard::SpeechLine brenna{w.mobiles[1].serial, w.mobiles[1].body, 0, 0x0035, 3, "Brenna"};
  // The answer to "hello there" is the one for "hello" alone: the known word chooses it, not the
  // rest of the line.
  EXPECT_EQ(out[1], shard::BuildUnicodeSpeech(brenna, "ENU", shard::BrennaAnswer(u"hello")));
}

}  // namespace
