// The demo's music requests: which spoken lines ask for a song, and the
// packet that answers them.
#include <gtest/gtest.h>

#include "tools/shard/ShardMusic.h"

namespace {

TEST(ShardMusic, ASpokenLineAsksForASongByNumber) {
  struct Case {
    std::u16string text;
    std::optional<uint16_t> song;
  };
  const Case cases[] = {
      {u"music", shard::kDemoDefaultSong}, {u"music 38", 38},   {u"music 0", 0},
      {u"music 42 please", 42},           {u"musical", std::nullopt}, {u"music x", std::nullopt},
      {u"hello", std::nullopt},           {u"music 99999999", std::nullopt}, {u"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(shard::SongRequested(c.text), c.song);
  EXPECT_EQ(shard::BuildMusic(0x0126), (shard::Packet{0x6D, 0x01, 0x26}));
}

}  // namespace
