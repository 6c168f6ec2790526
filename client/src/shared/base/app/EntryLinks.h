// What the program entry, the main loop, the window procedure and the
// presentation read from the rest of the client.
//
// The settings are the directive values these files act on; the
// configuration file fills them (ko.cfg), and the window code changes a few
// of them (Footsteps, ObscenityFilter, FullScreen) as the player asks.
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
#include <string>
#include <utility>

struct EntrySettings {
  bool allowWindowResize = true;            // AllowWindowResize
  std::string gamePlayWindowSize = "640x480";  // GamePlayWindowSize
  std::string fullScreenRes = "640x480";    // FullScreenRes
  int spamLimit = 30;                       // SpamLimit, characters per second
  bool frameSkipping = false;               // FrameSkipping
  bool mouseThread = true;                  // MouseThread: the 25 ms cursor timer
  bool holdTabForCombat = true;             // HoldTabForCombat
  bool fullScreen = false;                  // FullScreen
  bool footsteps = true;                    // Footsteps
  bool obscenityFilter = true;              // ObscenityFilter
  bool runtimeDebugMsg = false;             // RuntimeDebugMsg
  bool use565 = false;                      // use565
  bool pageFlip = true;                     // PageFlip
  bool gdiFullScreen = false;               // GDIFullScreen
  std::string acctID;                       // AcctID
  std::string acctLastName;                 // AcctLastName
};

extern EntrySettings g_EntrySettings;

struct ManagerHooks {
  // Automation interface: the per-frame operation.
  std::function<void()> automationFrame;

  // Application and world state.
  std::function<bool()> inGame;
  std::function<void()> refreshPlayerSerial;   // every 100 passes
  std::function<int()> requestedWarMode;       // -1 when no request is pending
  std::function<bool()> playerInWarMode;
  std::function<void(int flag)> setWarMode;    // 1 war, 0 peace, -1 toggle
  std::function<bool()> targeting;
  std::function<void()> quitGame;              // logout and save, from a close in the game
  std::function<void()> saveDesktop;           // the gump layout, before the program ends
  std::function<void()> saveOptions;
  std::function<void()> serverConfigPoll;      // when the server keeps the files
  std::function<bool()> serverConfigInUse;

  // Mouse manager and gump manager.
  std::function<void()> mouseUpdate;
  std::function<void()> gumpUpdate;
  std::function<void(int x, int y)> lButtonDown, lButtonUp, rButtonDown, rButtonUp;
  std::function<void(int kind)> setCursorType;
  std::function<void(int left, int top, int right, int bottom, int flag)> drawAllGumps;
  std::function<bool()> statusRequestsDone;
  std::function<void()> processStatusRequests;
  std::function<void(int gumpId)> openGump;
  std::function<void()> resetDrawSurface;      // else the back buffer is made anew
  std::function<void()> drawSoftwareCursor;    // into the back buffer, saving what it covers
  std::function<void()> restoreSoftwareCursor;
  // The software cursor's position and type as last drawn, and a redraw at a
  // new position (the 25 ms timer).
  std::function<bool(int* x, int* y, int* type)> softwareCursorState;
  std::function<void(int x, int y)> moveSoftwareCursor;

  // Keys and characters.
  std::function<bool()> hasFocusedGump;
  std::function<void(uint32_t code)> focusedGumpKey;
  // The focused gump is the entry field of a window that takes raw keys:
  // calls that window's key command and answers true.
  std::function<bool()> rawKeyToFocusedEntry;
  std::function<bool()> focusedGumpIsOneLineText;
  std::function<int(uint16_t key, bool ctrl, bool shift, bool alt)> findMacro;   // -1 none
  std::function<void(int index)> runMacro;
  std::function<void()> contextHelp;           // F1
  std::function<bool(uint16_t key, uint32_t flags)> speechLineKeyDown;
  std::function<void(char16_t c)> speechLineChar;
  std::function<bool()> promptPending;
  std::function<void()> sendPromptResponse;    // with an empty text
  std::function<void()> sendTargetCancel;
  std::function<bool()> designingHouse;
  std::function<void()> endHouseDesign;

  // Commands.
  std::function<bool()> musicEnabled;
  std::function<void(bool on)> setMusicEnabled;
  std::function<bool()> soundEnabled;
  std::function<void(bool on)> setSoundEnabled;
  std::function<void(int)> requestOpenSpellbook;
  std::function<void()> sendHelpRequest;
  std::function<void(const char* text, int hue, int font)> systemMessage;
  std::function<void(const char* text)> messageWindow;   // a simple message gump
  std::function<void()> requestFullRedraw;

  // Main-loop services.
  std::function<void()> soundUpdate;
  std::function<void()> translationUpdate;
  std::function<void()> pollSockets;
  std::function<void()> objectAgeing;          // once a game-clock second

  // The world step, in its order.
  std::function<void()> stepAlongPath;
  std::function<void()> musicUpdate;
  std::function<void()> walkStep;
  std::function<void()> updateMovement;
  std::function<void()> weatherUpdate;
  std::function<void()> macroStep;
  std::function<void()> updateRangeStep;
  std::function<void()> abilitiesUpdate;
  std::function<void()> itemPropUpdate;
  std::function<void()> macroDelayStep;
  std::function<void()> renderFrame;           // else the back buffer is presented as it is
  std::function<bool()> moviePlaying;
  std::function<bool()> keepAliveWanted;       // game socket in game mode, or forced
  std::function<void()> sendKeepAlivePacket;

  // Speech out (the flood queue speaks its lines again through these).
  std::function<void(const std::string& text, uint32_t value, uint32_t type)> speakText;
  std::function<void(const std::u16string& text, uint32_t value, uint32_t type)> speakUnicode;

  // Shut-down of the window-bound objects.
  std::function<void()> freeLanguageSections;
  std::function<void()> deletePlayerAndSpeechLine;
  std::function<void()> destroySockets;
  std::function<void()> closeMovie;
  std::function<void()> closeJournal;
  std::function<void()> deletePreviewAndChatSocket;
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
