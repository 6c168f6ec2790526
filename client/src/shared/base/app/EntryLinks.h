// What the program entry, the main loop, the window procedure and the
// presentation ask of the rest of the client. (The directive values they act
// on are the configuration's, app/KOCfg.h.)
//
// The hooks are the operations of managers that live in other subsystems
// (mouse, gumps, world, sound, network, macros, speech). Each manager sets
// its hooks when it starts; an empty hook is skipped, and an empty query
// answers as if the thing asked about were absent (not in the game, no
// focused gump, no macro). That way the loop and the window run whole from
// the first day and each manager joins in at its place.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/platform.h"

struct ManagerHooks {
  // Automation interface: the per-frame operation.
  std::function<void()> automationFrame;   // AutomationHost per-frame operation
  // A loaded interface is served at every pass: while one is, the loop
  // leaves no frame out.
  std::function<bool()> automationLoaded;

  // Application and world state.
  std::function<bool()> inGame;
  std::function<void()> refreshPlayerSerial;   // every 100 passes
  std::function<int()> requestedWarMode;       // -1 when no request is pending
  std::function<bool()> playerInWarMode;
  std::function<void(int flag)> setWarMode;    // CApp::SetWarMode: 1 war, 0 peace, -1 toggle
  std::function<bool()> targeting;
  std::function<void()> quitGame;              // QuitGame: logout and save, from a close in the game
  std::function<void()> saveDesktop;           // CGumpManager::SaveDesktop, before the program ends
  std::function<void()> endWeather;            // WeatherManager::DeleteParticles, when the world is left
  std::function<void()> saveOptions;
  std::function<void()> serverConfigPoll;      // ServerConfigFiles::Poll with force 0
  std::function<bool()> serverConfigInUse;

  // Mouse manager and gump manager.
  std::function<void()> mouseUpdate;   // MouseManager::Update
  std::function<void()> gumpUpdate;   // CGumpManager::Update
  // Whether the mouse's and the windows' steps at a frame at the given tick
  // would change nothing, nothing having happened since the last frame.
  std::function<bool(uint32_t at)> windowsRestAt;
  // MouseManager::OnLButtonDown, OnLButtonUp, MouseManager::OnRButtonDown, OnRButtonUp
  // (The left press says whether it is the second of a double click.)
  std::function<void(int x, int y, bool secondOfDouble)> lButtonDown;
  std::function<void(int x, int y)> lButtonUp, rButtonDown, rButtonUp;
  std::function<void(int kind)> setCursorType;
  std::function<void(int left, int top, int right, int bottom, int flag)> drawAllGumps;   // CGumpManager::DrawAllGumps
  // The windows over the world at a world step, skipped while nothing they
  // show or lies under them has changed (CGumpManager::ComposeFrame).
  std::function<void(bool worldDrawn)> composeFrame;
  std::function<bool()> statusRequestsDone;
  std::function<void()> processStatusRequests;   // CGumpManager::ProcessStatusRequests
  std::function<void(int gumpId)> openGump;   // CGumpManager::OpenGump
  std::function<void()> resetDrawSurface;      // CGumpManager::ResetDrawSurface; else a new back buffer
  std::function<void()> drawSoftwareCursor;    // into the back buffer, saving what it covers
  std::function<void()> restoreSoftwareCursor;
  // The software cursor's position and type as last drawn, and a redraw at a
  // new position (the 25 ms timer).
  std::function<bool(int* x, int* y, int* type)> softwareCursorState;
  std::function<void(int x, int y)> moveSoftwareCursor;

  // Keys and characters.
  std::function<bool()> hasFocusedGump;
  std::function<void(uint32_t code)> focusedGumpKey;
  // A typed or pasted character for the focused gump, apart from its keys.
  std::function<void(char16_t unit)> focusedGumpText;
  // The focused gump is the entry field of a window that takes raw keys:
  // calls that window's key command and answers true.
  std::function<bool()> rawKeyToFocusedEntry;
  std::function<bool()> focusedGumpIsOneLineText;
  std::function<int(uint16_t key, bool ctrl, bool shift, bool alt)> findMacro;   // -1 none
  std::function<void(int index)> runMacro;
  std::function<void()> contextHelp;           // F1
  std::function<bool(uint16_t key, uint32_t flags)> speechLineKeyDown;   // CInputWindow::OnKeyDown
  std::function<void(char16_t c)> speechLineChar;   // CInputWindow::OnChar
  // RequestWalk (direction index 0-7 from the top of the screen, key flags):
  // the navigation keys walk through it while no speech line takes them.
  std::function<void(int direction, uint32_t flags)> requestWalk;
  std::function<bool()> promptPending;
  std::function<void()> sendPromptResponse;    // with an empty text
  std::function<void()> sendTargetCancel;   // SendTargetCancel
  std::function<bool()> designingHouse;
  std::function<void()> endHouseDesign;   // CHouseComponentsGump::EndDesign

  // Commands.
  std::function<bool()> musicEnabled;
  std::function<void(bool on)> setMusicEnabled;   // MusicManager::SetEnabled
  std::function<bool()> soundEnabled;
  std::function<void(bool on)> setSoundEnabled;   // SoundManager::SetEnabled
  std::function<void(int)> requestOpenSpellbook;   // RequestOpenSpellbook
  std::function<void()> sendHelpRequest;   // SendHelpRequest
  std::function<void(const char* text, int hue, int font)> systemMessage;   // SystemMessage
  std::function<void(const char* text)> messageWindow;   // a simple message gump
  std::function<void()> requestFullRedraw;   // DrawManager::RequestFullRedraw
  std::function<void()> openMessengerWeb;   // CGumpManager::OpenMessengerWeb (Ctrl+Shift+M)

  // Main-loop services.
  std::function<void()> soundUpdate;   // SoundManager::Update
  std::function<void()> translationUpdate;   // LanguageTranslationServer::Packet::update
  // The polls above count passes or wait for one: while an ambient sound
  // fades or the translation link is up, the loop leaves no frame out.
  std::function<bool()> ambientFading;       // SoundManager::AmbientFading
  std::function<bool()> translationLinked;   // LanguageTranslationServer::linked
  std::function<void()> pollSockets;   // PollSockets
  // The sockets whose data ends the wait between frames.
  std::function<std::vector<plat::SocketWatch>()> socketsToWatch;
  std::function<void()> objectAgeing;          // once a game-clock second
  // The end notices of MIDI songs, each passed to MusicManager::OnSongEnded.
  std::function<void()> musicNotices;

  // The world step, in its order.
  std::function<void()> stepAlongPath;   // StepAlongPath
  std::function<void()> musicUpdate;   // MusicManager::Update
  std::function<void()> walkStep;   // the player's walking step
  std::function<void()> updateMovement;   // CObjectManager::UpdateMovement
  std::function<void()> weatherUpdate;   // WeatherManager::Update
  std::function<void()> macroStep;   // the macro step
  std::function<void()> updateRangeStep;   // UpdateRangeTick
  std::function<void()> abilitiesUpdate;   // Abilities::Update
  std::function<void()> itemPropUpdate;   // CItemPropManager::Update
  std::function<void()> macroDelayStep;   // the macro delay counter, when not 0, less one
  std::function<void()> renderFrame;           // RenderFrame; else the back buffer is presented as it is
  std::function<bool()> moviePlaying;
  std::function<bool()> keepAliveWanted;       // world entered, or game socket in game mode
  std::function<void()> sendKeepAlivePacket;   // 0x73 with byte 0

  // Speech out (the flood queue speaks its lines again through these).
  std::function<void(const char* text, uint32_t value, uint32_t type)> speakText;            // SpeakText
  std::function<void(const char16_t* text, uint32_t value, uint32_t type)> speakUnicode;    // SpeakUnicode

  // The logo movie gump with the state that follows it (1: the intro
  // movie, 4: the main menu).
  std::function<void(int nextState)> openLogoMovie;   // CMovieGump "hvlogo.bik"

  // Shut-down of the window-bound objects.
  std::function<void()> freeLanguageSections;   // the localised-string sections
  std::function<void()> deletePlayerAndSpeechLine;   // the player object, CInputWindow
  std::function<void()> destroySockets;   // DestroyAllSockets, then CNetInfo
  std::function<void()> closeMovie;   // CloseMovie
  std::function<void()> closeJournal;   // the journal-save file (SaveJournal)
  std::function<void()> deletePreviewAndChatSocket;   // MultiPreviewManager, CGMSSock
};

extern ManagerHooks g_ManagerHooks;

// Calls a hook when it is set.
template <typename F, typename... A>
inline void CallHook(const F& hook, A&&... args) {
  if (hook) hook(std::forward<A>(args)...);
}

// Asks a query hook; an empty one gives `absent`.
template <typename R, typename F, typename... A>
inline R AskHook(const F& hook, R absent, A&&... args) {
  return hook ? R(hook(std::forward<A>(args)...)) : absent;
}
