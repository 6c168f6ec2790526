// What the program entry, the main loop, the window procedure and the
// presentation ask of the rest of the client. (The directive values they act
// on are the configuration's, app/KOCfg.h.)
//
// Each owner (the application object, the network, the weather, ...) answers
// through one service slot whose interface it fills; the start-up installs
// each at the owner's step (app/WinMain.cpp) and takes it back at the same
// step of the shut-down. An operation's default skips, and a query's default
// answers as if the thing asked about were absent (not in the game, no
// focused gump, no macro). That way the loop and the window run whole from
// the first day and each manager joins in at its place.
#pragma once

#include <cstdint>
#include <vector>

#include "app/ServiceSlot.h"
#include "platform/platform.h"

// The application object (CApp), from CApp::Init to its shut-down: the game
// state the loop, the window and the windows ask about.
class ApplicationServices {
 public:
  virtual ~ApplicationServices() = default;
  virtual bool InGame() { return false; }
  // Every 100 passes of the loop.
  virtual void RefreshPlayerSerial() {}
  // -1 when no request is pending.
  virtual int RequestedWarMode() { return -1; }
  // CApp::SetWarMode: 1 war, 0 peace, -1 toggle.
  virtual void SetWarMode(int flag) { (void)flag; }
  virtual bool Targeting() { return false; }
  // SendTargetCancel, from Escape under a target cursor.
  virtual void SendTargetCancel() {}
  virtual bool ServerConfigInUse() { return false; }
  // ServerConfigFiles::Poll with force 0.
  virtual void ServerConfigPoll() {}
};
using ApplicationServicesSlot = ServiceSlot<ApplicationServices>;
inline ApplicationServices& Application() { return ApplicationServicesSlot::Get(); }
// Whether the player is in the game, as every window and manager asks it.
inline bool InGame() { return Application().InGame(); }

// The weather manager.
class WeatherStepServices {
 public:
  virtual ~WeatherStepServices() = default;
  // WeatherManager::Update, in the world step.
  virtual void WeatherUpdate() {}
  // WeatherManager::DeleteParticles, when the world is left.
  virtual void EndWeather() {}
};
using WeatherStepServicesSlot = ServiceSlot<WeatherStepServices>;

// The language manager and the translation client.
class LanguageServices {
 public:
  virtual ~LanguageServices() = default;
  // LanguageTranslationServer::Packet::update.
  virtual void TranslationUpdate() {}
  // LanguageTranslationServer::linked: while the link is up, the loop
  // leaves no frame out.
  virtual bool TranslationLinked() { return false; }
  // The localised-string sections, after the loop.
  virtual void FreeLanguageSections() {}
};
using LanguageServicesSlot = ServiceSlot<LanguageServices>;



// The sound manager, from its start to its shut-down.
class SoundLoopServices {
 public:
  virtual ~SoundLoopServices() = default;
  // SoundManager::Update: after each event, each pass and each world step.
  virtual void SoundUpdate() {}
  // SoundManager::AmbientFading: while an ambient sound fades, the loop
  // leaves no frame out.
  virtual bool AmbientFading() { return false; }
  virtual bool SoundEnabled() { return false; }
  // SoundManager::SetEnabled.
  virtual void SetSoundEnabled(bool on) { (void)on; }
};
using SoundLoopServicesSlot = ServiceSlot<SoundLoopServices>;

// The music manager, from its start to its shut-down.
class MusicLoopServices {
 public:
  virtual ~MusicLoopServices() = default;
  // MusicManager::Update, in the world step.
  virtual void MusicUpdate() {}
  virtual bool MusicEnabled() { return false; }
  // MusicManager::SetEnabled.
  virtual void SetMusicEnabled(bool on) { (void)on; }
  // The end notices of MIDI songs, each passed to MusicManager::OnSongEnded.
  virtual void MusicNotices() {}
};
using MusicLoopServicesSlot = ServiceSlot<MusicLoopServices>;

// The logo movie gump (CMovieGump "hvlogo.bik") with the state that follows
// it (1: the intro movie, 4: the main menu).
class LogoMovieServices {
 public:
  virtual ~LogoMovieServices() = default;
  virtual void OpenLogoMovie(int nextState) { (void)nextState; }
};
using LogoMovieServicesSlot = ServiceSlot<LogoMovieServices>;

// The movie windows.
class MovieServices {
 public:
  virtual ~MovieServices() = default;
  virtual bool MoviePlaying() { return false; }
  // CloseMovie, after the loop.
  virtual void CloseMovie() {}
};
using MovieServicesSlot = ServiceSlot<MovieServices>;

// The automation interface.
class AutomationLoopServices {
 public:
  virtual ~AutomationLoopServices() = default;
  // The per-frame operation, first in each pass.
  virtual void AutomationFrame() {}
  // A loaded interface is served at every pass: while one is, the loop
  // leaves no frame out.
  virtual bool AutomationLoaded() { return false; }
};
using AutomationLoopServicesSlot = ServiceSlot<AutomationLoopServices>;

// The graphic manager's frame.
class FrameRenderServices {
 public:
  virtual ~FrameRenderServices() = default;
  // RenderFrame; false when nothing renders it, and the back buffer is then
  // presented as it is.
  virtual bool RenderFrame() { return false; }
};
using FrameRenderServicesSlot = ServiceSlot<FrameRenderServices>;

// The draw manager's redraw.
class RedrawRequestServices {
 public:
  virtual ~RedrawRequestServices() = default;
  // DrawManager::RequestFullRedraw.
  virtual void RequestFullRedraw() {}
};
using RedrawRequestServicesSlot = ServiceSlot<RedrawRequestServices>;

// The macros.
class MacroServices {
 public:
  virtual ~MacroServices() = default;
  // The first macro with this key and exactly these modifiers; -1 none.
  virtual int FindMacro(uint16_t key, bool ctrl, bool shift, bool alt) {
    (void)key;
    (void)ctrl;
    (void)shift;
    (void)alt;
    return -1;
  }
  virtual void RunMacro(int index) { (void)index; }
  // The macro step, in the world step.
  virtual void MacroStep() {}
  // The macro delay counter, when not 0, less one.
  virtual void MacroDelayStep() {}
};
using MacroServicesSlot = ServiceSlot<MacroServices>;

// The logout exchange.
class QuitServices {
 public:
  virtual ~QuitServices() = default;
  // QuitGame: logout and save, from a close in the game; false when no
  // logout is there to do it.
  virtual bool QuitGame() { return false; }
};
using QuitServicesSlot = ServiceSlot<QuitServices>;

// Speech out and the journal (the flood queue speaks its lines again
// through these).
class SpeechOutServices {
 public:
  virtual ~SpeechOutServices() = default;
  // SpeakText.
  virtual void SpeakText(const char* text, uint32_t value, uint32_t type) {
    (void)text;
    (void)value;
    (void)type;
  }
  // SpeakUnicode.
  virtual void SpeakUnicode(const char16_t* text, uint32_t value, uint32_t type) {
    (void)text;
    (void)value;
    (void)type;
  }
  // SystemMessage.
  virtual void SystemMessage(const char* text, int hue, int font) {
    (void)text;
    (void)hue;
    (void)font;
  }
  // The journal-save file (SaveJournal), after the loop.
  virtual void CloseJournal() {}
};
using SpeechOutServicesSlot = ServiceSlot<SpeechOutServices>;
inline SpeechOutServices& SpeechOut() { return SpeechOutServicesSlot::Get(); }

// The speech line (CInputWindow), which takes the keys no window takes.
class SpeechLineServices {
 public:
  virtual ~SpeechLineServices() = default;
  virtual bool HasSpeechLine() { return false; }
  // CInputWindow::OnKeyDown.
  virtual bool SpeechLineKeyDown(uint16_t key, uint32_t flags) {
    (void)key;
    (void)flags;
    return false;
  }
  // CInputWindow::OnChar.
  virtual void SpeechLineChar(char16_t c) { (void)c; }
  virtual bool PromptPending() { return false; }
  // With an empty text.
  virtual void SendPromptResponse() {}
  // SendHelpRequest.
  virtual void SendHelpRequest() {}
  // The player object and the speech line, after the loop.
  virtual void DeletePlayerAndSpeechLine() {}
};
using SpeechLineServicesSlot = ServiceSlot<SpeechLineServices>;

// The messenger's web window.
class MessengerWebServices {
 public:
  virtual ~MessengerWebServices() = default;
  // CGumpManager::OpenMessengerWeb (Ctrl+Shift+M).
  virtual void OpenMessengerWeb() {}
};
using MessengerWebServicesSlot = ServiceSlot<MessengerWebServices>;

// Every slot of this header back at its default (a test's fresh start).
void ResetEntryServices();
