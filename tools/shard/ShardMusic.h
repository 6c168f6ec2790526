// The demo's music: the player says "music" and a song number ("music 38")
// and the shard answers with the music packet, so that the client's songs
// (digital or MIDI) can be heard on demand; "music" alone asks for song 12.
#pragma once

#include <cstdint>
#include <optional>

#include "tools/shard/ShardPackets.h"
#include "tools/shard/ShardScript.h"

namespace shard {

constexpr uint16_t kDemoDefaultSong = 12;

// 0x6D: the song number.
Packet BuildMusic(uint16_t song);
// The song a spoken line asks for, or nothing when it is no music request.
std::optional<uint16_t> SongRequested(const std::u16string& text);

void AddMusicDemo(Script& s, const DemoWorld& world);

}  // namespace shard
