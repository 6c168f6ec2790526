// MIDI through FluidSynth: one synthesiser for the program, made with the
// first song and kept, since loading a bank takes a while; each song is a
// sequencer on it, timed by the samples the mixer asks for, and a voice of
// the mixer that renders the synthesiser's output as it plays.
#include "platform/midi.h"

#include "platform/midi_library.h"

#include <atomic>
#include <mutex>

#include "platform/audio.h"
#include "platform/platform.h"

namespace plat {

struct MidiSong {
  fluid_player_t* player = nullptr;
  AudioBuffer* voice = nullptr;
  bool port = false;
  std::atomic<bool> ended{false};
};

namespace {

// The banks of the General MIDI packages, the small one first.
const char* const kInstalledBanks[] = {
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
};

struct Synth {
  std::mutex lock;
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  uint32_t rate = 0;
  bool bankLoaded = false;
  bool bankSet = false;
  std::optional<std::string> bank;
  std::atomic<uint32_t> volume{0xFFFFFFFFu};
  std::atomic<int> endNotices{0};
};

Synth& TheSynth() {
  static Synth s;
  return s;
}

void FreeLocked(Synth& s) {
  if (s.synth) delete_fluid_synth(s.synth);
  if (s.settings) delete_fluid_settings(s.settings);
  s.synth = nullptr;
  s.settings = nullptr;
  s.rate = 0;
  s.bankLoaded = false;
}

std::optional<std::string> InstalledBank() {
  for (const char* path : kInstalledBanks)
    if (ResolvePath(path)) return std::string(path);
  return std::nullopt;
}

// The synthesiser at the output's rate, with its bank when there is one.
bool EnsureSynthLocked(Synth& s, uint32_t rate) {
  if (s.synth && s.rate == rate) return true;
  FreeLocked(s);
  // FluidSynth's own notes would go to the terminal.
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
    fluid_set_log_function(level, nullptr, nullptr);
  s.settings = new_fluid_settings();
  if (!s.settings) return false;
  fluid_settings_setnum(s.settings, "synth.sample-rate", double(rate));
  fluid_settings_setint(s.settings, "synth.reverb.active", 0);
  fluid_settings_setint(s.settings, "synth.chorus.active", 0);
  s.synth = new_fluid_synth(s.settings);
  if (!s.synth) {
    FreeLocked(s);
    return false;
  }
  s.rate = rate;
  std::optional<std::string> bank = s.bankSet ? s.bank : InstalledBank();
  s.bankLoaded = bank && !bank->empty() && fluid_synth_sfload(s.synth, bank->c_str(), 1) != FLUID_FAILED;
  return true;
}

void Render(MidiSong* song, int16_t* out, uint32_t frames) {
  Synth& s = TheSynth();
  fluid_synth_write_s16(s.synth, int(frames), out, 0, 2, out, 1, 2);
  const uint32_t levels = s.volume.load();
  const int32_t left = int32_t(levels & 0xFFFF), right = int32_t(levels >> 16);
  if (left != 0xFFFF || right != 0xFFFF)
    for (uint32_t i = 0; i < frames; ++i) {
      out[2 * i] = int16_t(out[2 * i] * left / 0xFFFF);
      out[2 * i + 1] = int16_t(out[2 * i + 1] * right / 0xFFFF);
    }
  if (!song->ended && fluid_player_get_status(song->player) == FLUID_PLAYER_DONE) {
    song->ended = true;
    ++s.endNotices;
  }
}

}  // namespace

std::optional<std::string> MidiSoundBank() {
  Synth& s = TheSynth();
  {
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.bankSet) return s.bank && !s.bank->empty() ? s.bank : std::nullopt;
  }
  return InstalledBank();
}

void SetMidiSoundBank(std::optional<std::string> path) {
  Synth& s = TheSynth();
  std::lock_guard<std::mutex> hold(s.lock);
  s.bankSet = path.has_value();
  s.bank = path;
  FreeLocked(s);
}

MidiSong* OpenMidiSong(const std::string& path) {
  const uint32_t rate = AudioOutputRate();
  if (rate == 0 || path.empty() || !midi::LoadLibrary() || !fluid_is_midifile(path.c_str())) return nullptr;
  Synth& s = TheSynth();
  std::lock_guard<std::mutex> hold(s.lock);
  if (!EnsureSynthLocked(s, rate)) return nullptr;
  auto* song = new MidiSong;
  song->port = s.bankLoaded;
  song->player = new_fluid_player(s.synth);
  if (!song->player || fluid_player_add(song->player, path.c_str()) != FLUID_OK) {
    if (song->player) delete_fluid_player(song->player);
    delete song;
    return nullptr;
  }
  return song;
}

bool MidiPortAvailable(const MidiSong* song) { return song && song->port; }

bool PlayMidiSong(MidiSong* song) {
  if (!song || !song->port) return false;
  song->voice = CreateAudioBuffer(AudioBufferDesc{4, 2, AudioOutputRate()});
  if (!song->voice) return false;
  fluid_synth_system_reset(TheSynth().synth);
  if (fluid_player_play(song->player) != FLUID_OK) {
    DestroyAudioBuffer(song->voice);
    song->voice = nullptr;
    return false;
  }
  SetAudioBufferRenderer(song->voice, [song](int16_t* out, uint32_t frames) { Render(song, out, frames); });
  PlayAudioBuffer(song->voice);
  return true;
}

bool MidiSongPlaying(const MidiSong* song) {
  return song && song->voice && !song->ended && fluid_player_get_status(song->player) == FLUID_PLAYER_PLAYING;
}

void CloseMidiSong(MidiSong* song) {
  if (!song) return;
  // The voice goes first: once it is gone the mixer no longer renders the
  // song, on any thread.
  if (song->voice) DestroyAudioBuffer(song->voice);
  fluid_player_stop(song->player);
  delete_fluid_player(song->player);
  Synth& s = TheSynth();
  {
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.synth) fluid_synth_system_reset(s.synth);
  }
  delete song;
}

int TakeMidiEndNotices() { return TheSynth().endNotices.exchange(0); }

uint32_t MidiVolume() { return TheSynth().volume.load(); }
void SetMidiVolume(uint32_t levels) { TheSynth().volume = levels; }

void ReleaseMidi() {
  Synth& s = TheSynth();
  std::lock_guard<std::mutex> hold(s.lock);
  FreeLocked(s);
}

}  // namespace plat
