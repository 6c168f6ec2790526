// The MIDI synthesiser's library, loaded when the first song opens, not when
// the program starts.
//
// midi.cpp includes this header instead of the synthesiser's: the names it
// calls then stand for the entries of `g_library`. Only the functions named
// below may be called; a new one is added to the list and to the names at
// the end.
#pragma once

#include <fluidsynth.h>

#define KO_MIDI_FUNCTIONS(X) \
  X(Synth, delete_fluid_player) \
  X(Synth, delete_fluid_settings) \
  X(Synth, delete_fluid_synth) \
  X(Synth, fluid_is_midifile) \
  X(Synth, fluid_player_add) \
  X(Synth, fluid_player_get_status) \
  X(Synth, fluid_player_play) \
  X(Synth, fluid_player_stop) \
  X(Synth, fluid_set_log_function) \
  X(Synth, fluid_settings_setint) \
  X(Synth, fluid_settings_setnum) \
  X(Synth, fluid_synth_sfload) \
  X(Synth, fluid_synth_system_reset) \
  X(Synth, fluid_synth_write_s16) \
  X(Synth, new_fluid_player) \
  X(Synth, new_fluid_settings) \
  X(Synth, new_fluid_synth)

namespace plat::midi {

// The libraries, in the order of their names.
enum LibraryIndex { Synth };

struct Library {
#define KO_MIDI_ENTRY(library, name) decltype(&::name) name = nullptr;
  KO_MIDI_FUNCTIONS(KO_MIDI_ENTRY)
#undef KO_MIDI_ENTRY
};
extern Library g_library;

// Loads the libraries and every entry once, at the first call; false (the
// reason then also in the last error) when one is missing.
bool LoadLibrary();

}  // namespace plat::midi

#ifndef KO_MIDI_LIBRARY_LOADER
#define delete_fluid_player (::plat::midi::g_library.delete_fluid_player)
#define delete_fluid_settings (::plat::midi::g_library.delete_fluid_settings)
#define delete_fluid_synth (::plat::midi::g_library.delete_fluid_synth)
#define fluid_is_midifile (::plat::midi::g_library.fluid_is_midifile)
#define fluid_player_add (::plat::midi::g_library.fluid_player_add)
#define fluid_player_get_status (::plat::midi::g_library.fluid_player_get_status)
#define fluid_player_play (::plat::midi::g_library.fluid_player_play)
#define fluid_player_stop (::plat::midi::g_library.fluid_player_stop)
#define fluid_set_log_function (::plat::midi::g_library.fluid_set_log_function)
#define fluid_settings_setint (::plat::midi::g_library.fluid_settings_setint)
#define fluid_settings_setnum (::plat::midi::g_library.fluid_settings_setnum)
#define fluid_synth_sfload (::plat::midi::g_library.fluid_synth_sfload)
#define fluid_synth_system_reset (::plat::midi::g_library.fluid_synth_system_reset)
#define fluid_synth_write_s16 (::plat::midi::g_library.fluid_synth_write_s16)
#define new_fluid_player (::plat::midi::g_library.new_fluid_player)
#define new_fluid_settings (::plat::midi::g_library.new_fluid_settings)
#define new_fluid_synth (::plat::midi::g_library.new_fluid_synth)
#endif
