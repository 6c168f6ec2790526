// SDL audio. The library is the one the SDL backend loaded; its audio calls
// are looked up here, apart from the window's, so that a backend without
// sound (SDL's dummy driver, no device at all) still starts its window.
#include <SDL.h>
#include <dlfcn.h>

#include <string>

#include "platform/audio.h"
#include "platform/audio_local.h"
#include "platform/platform_local.h"

namespace plat::sdlaudio {

namespace {

struct Entries {
  decltype(&::SDL_InitSubSystem) initSubSystem = nullptr;
  decltype(&::SDL_QuitSubSystem) quitSubSystem = nullptr;
  decltype(&::SDL_OpenAudioDevice) openDevice = nullptr;
  decltype(&::SDL_CloseAudioDevice) closeDevice = nullptr;
  decltype(&::SDL_PauseAudioDevice) pauseDevice = nullptr;
  decltype(&::SDL_GetError) getError = nullptr;
};

Entries g_sdl;
SDL_AudioDeviceID g_device = 0;

bool Load() {
  if (g_sdl.openDevice) return true;
  void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    State().lastError = "SDL audio: the library cannot be loaded";
    return false;
  }
  Entries e;
  e.initSubSystem = reinterpret_cast<decltype(e.initSubSystem)>(dlsym(library, "SDL_InitSubSystem"));
  e.quitSubSystem = reinterpret_cast<decltype(e.quitSubSystem)>(dlsym(library, "SDL_QuitSubSystem"));
  e.openDevice = reinterpret_cast<decltype(e.openDevice)>(dlsym(library, "SDL_OpenAudioDevice"));
  e.closeDevice = reinterpret_cast<decltype(e.closeDevice)>(dlsym(library, "SDL_CloseAudioDevice"));
  e.pauseDevice = reinterpret_cast<decltype(e.pauseDevice)>(dlsym(library, "SDL_PauseAudioDevice"));
  e.getError = reinterpret_cast<decltype(e.getError)>(dlsym(library, "SDL_GetError"));
  if (!e.initSubSystem || !e.quitSubSystem || !e.openDevice || !e.closeDevice || !e.pauseDevice || !e.getError) {
    State().lastError = "SDL audio: the library lacks its audio calls";
    dlclose(library);
    return false;
  }
  // Kept loaded for the rest of the process, like the window's calls.
  g_sdl = e;
  return true;
}

// ALSA reports every device it fails to open on stderr through its own
// error handler, once per probe, before SDL moves on to the next driver: a
// machine without a sound card would print a screenful at every start. The
// handler is the library's, so it is set in the library SDL is about to
// load (the same one, by its name); the failure that matters reaches the
// caller through SDL's own error.
void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
  static bool done = false;
  if (done) return;
  done = true;
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!alsa) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
  // Kept loaded: the handler lives in the library for the rest of the process.
  if (set) set(SilentAlsaError);
}

void Pull(void*, Uint8* stream, int length) {
  MixAudio(reinterpret_cast<int16_t*>(stream), uint32_t(length) / 4);
}

}  // namespace

bool Open(uint32_t rate) {
  if (!Load()) return false;
  QuietAlsa();
  if (g_sdl.initSubSystem(SDL_INIT_AUDIO) != 0) {
    State().lastError = std::string("SDL audio: ") + g_sdl.getError();
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = int(rate);
  want.format = AUDIO_S16LSB;
  want.channels = 2;
  want.samples = 1024;
  want.callback = Pull;
  // No changes allowed: SDL converts our format to the device's.
  SDL_AudioSpec have{};
  g_device = g_sdl.openDevice(nullptr, 0, &want, &have, 0);
  if (g_device == 0) {
    State().lastError = std::string("SDL audio: ") + g_sdl.getError();
    g_sdl.quitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  g_sdl.pauseDevice(g_device, 0);
  return true;
}

void Close() {
  if (g_device == 0) return;
  g_sdl.closeDevice(g_device);
  g_device = 0;
  g_sdl.quitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace plat::sdlaudio
