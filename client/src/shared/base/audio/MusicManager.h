// The game's music by song number (0 to 48): the digital music player when it
// has the song, else the song's MIDI file. At most one song is current; songs
// do not change more often than every 10 seconds unless forced; war mode
// brings the battle songs; a MIDI song that ends makes way for the next.
#pragma once

#include <cstdint>

class MusicManager {
 public:
  static constexpr uint16_t kNone = 0xFFFF;
  static constexpr uint16_t kHighestSong = 48;
  static constexpr uint16_t kFirstBattleSong = 38, kLastBattleSong = 40;
  static constexpr uint16_t kDeathSong = 42;
  static constexpr uint16_t kGeneralSongs = 9;   // songs 0-8
  static constexpr uint32_t kChangeGuardMs = 10000;
  static constexpr int32_t kWarCheckSteps = 36;

  // The start-up: enabled and volume from the options, the digital player
  // made, song 0 started when music is on. `refillThread` false leaves the
  // digital player's refills to the caller (tests).
  static void CMusicManager(bool refillThread = true);
  // The start-up in two parts, for a program whose audio device opens after
  // it: the manager's state from the options (the manager exists, and a
  // movie may silence it), then the digital player on the device and song 0
  // when music is still on.
  static void StartState();
  static void StartPlayer(bool refillThread = true);
  static void Shutdown();
  static bool Exists();

  // Non-zero on success; the one way to start a song.
  static int32_t PlaySong(uint32_t song, bool force);
  // The server's music packet.
  static void PlayServerSong(uint32_t song);
  // The world step's part.
  static void Update();
  // A MIDI song's end notice.
  static void OnSongEnded();
  // Fades the digital music, closes the MIDI song; nothing is current.
  static void Stop();
  static void SetVolume(int32_t volume);
  static void SetEnabled(bool on);
  static bool Enabled();
  static uint16_t GetCurrentSong();

  // The MIDI file of a song ("" above 48).
  static const char* SongFileName(uint32_t song);
  // Whether music plays: the digital player has a stream that is not fading
  // out, or the MIDI song plays.
  static bool IsPlaying();
  // For tests.
  static bool MidiOpen();
  static uint16_t NextSong();
};
