/*
 * Answers spoken "music" lines with the packet that names a song: the 0xAD responder reads the
 * speech, SongRequested takes the number from it, and a line it rejects produces no packets.
 */
#include "tools/shard/ShardMusic.h"

#include "tools/shard/ShardSpeech.h"

namespace shard {

Packet BuildMusic(uint16_t song) { return PacketWriter(0x6D, false).U16(song).Finish(); }

std::optional<uint16_t> SongRequested(const std::u16string& text) {
  static const std::u16string kWord = u"music";
  if (text.compare(0, kWord.size(), kWord) != 0) return std::nullopt;
  std::u16string rest = text.substr(kWord.size());
  if (rest.empty()) return kDemoDefaultSong;
  if (rest[0] != u' ') return std::nullopt;
  uint32_t song = 0;
  size_t digits = 0;
  // Stopping after five digits keeps the sum at 99999 or less, so it cannot wrap; 70000 is read
  // whole and then refused.
  for (size_t i = 1; i < rest.size() && rest[i] >= u'0' && rest[i] <= u'9' && digits < 5; ++i, ++digits)
    song = song * 10 + uint32_t(rest[i] - u'0');
  if (digits == 0 || song > 0xFFFF) return std::nullopt;
  return uint16_t(song);
}

void AddMusicDemo(Script& s, const DemoWorld&) {
  AddResponder(s, 0xAD, [](const Packet& p) {
    const SpokenLine line = ReadSpeechRequest(p);
    std::optional<uint16_t> song = SongRequested(line.text);
    if (!song) return std::vector<Packet>{};
    return std::vector<Packet>{BuildMusic(*song)};
  });
}

}  // namespace shard
