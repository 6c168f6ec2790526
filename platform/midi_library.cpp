#define KO_MIDI_LIBRARY_LOADER
#include "platform/midi_library.h"

#include "platform/midi.h"
#include "platform/shared_library.h"

namespace plat {
namespace midi {

Library g_library;

namespace {

// The name the build found the library under.
LibrarySet& Libraries() {
  static LibrarySet set("MIDI", {KO_SONAME_FLUIDSYNTH});
  return set;
}

}  // namespace

bool LoadLibrary() {
  return Libraries().Load([](const std::vector<void*>& handles, const std::vector<std::string>& names, const char* what) {
    Library entries;
#define KO_MIDI_LOAD(library, name) \
  if (!ResolveFunction(entries.name, handles[library], what, names[library], #name)) return false;
    KO_MIDI_FUNCTIONS(KO_MIDI_LOAD)
#undef KO_MIDI_LOAD
    // Written once: a song may be rendering through it on the audio thread
    // when a test loads again.
    static bool filled = false;
    if (!filled) g_library = entries;
    filled = true;
    return true;
  });
}

}  // namespace midi

std::optional<std::string> MidiLibraryMissing() { return midi::Libraries().Missing(); }
std::vector<std::string> MidiLibraryNames() { return midi::Libraries().Names(); }
void SetMidiLibraryNames(std::vector<std::string> names) { midi::Libraries().SetNames(std::move(names)); }

}  // namespace plat
