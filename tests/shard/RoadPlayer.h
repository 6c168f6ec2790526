// A player at the keys of the program a user runs: every frame it looks at
// the screen the program shows and does what a person would, by injected
// input only (typing into the account window, clicks on the screens'
// buttons). It keeps a picture of every screen it reaches, beside the test
// program (pictures/), and says how far it got.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/App.h"
#include "app/EntryTestSupport.h"
#include "app/KOCfg.h"
#include "gumps/Gump.h"
#include "gumps/InputControl.h"
#include "gumps/MouseManager.h"
#include "login/AcctLoginGump.h"
#include "login/LoginGump.h"
#include "login/LoginState.h"
#include "login/ServerListGump.h"
#include "net/LoginPackets.h"
#include "net/ClientSock.h"
#include "net/PacketManager.h"
#include "net/ShardConnections.h"
#include "platform/platform.h"
#include "support/GumpHarness.h"
#include "support/FrameDriver.h"
#include "RoadState.h"
#include "tools/shard/Shard.h"
#include "world/Walking.h"

namespace test::road {

enum class RoadScreen { Starting, MainMenu, ServerList, CharacterList, World };

inline const char* RoadScreenName(RoadScreen s) {
  switch (s) {
    case RoadScreen::Starting: return "starting";
    case RoadScreen::MainMenu: return "main menu";
    case RoadScreen::ServerList: return "server list";
    case RoadScreen::CharacterList: return "character list";
    case RoadScreen::World: return "world";
  }
  return "?";
}

// The hands that give the program its input, as a person would: keys, typed
// text, the pointer moved and its buttons. They inject into the platform's
// queue; a road on the SDL backend hands them to the window system's queue
// instead, so that the same steps reach the program the way a user's do.
struct RoadHands {
  std::function<void(uint16_t key, bool down)> key;
  std::function<void(const std::u16string& text)> text;
  std::function<void(int32_t x, int32_t y)> move;
  std::function<void(plat::EventType type, plat::MouseButton button, int32_t x, int32_t y)> button;
};

inline RoadHands InjectingHands() {
  RoadHands h;
  h.key = [](uint16_t key, bool down) { plat::InjectKey(key, 0, down); };
  h.text = [](const std::u16string& text) { plat::InjectText(text); };
  h.move = [](int32_t x, int32_t y) { plat::SetMousePosition(x, y); };
  h.button = [](plat::EventType type, plat::MouseButton button, int32_t x, int32_t y) {
    plat::SetMousePosition(x, y);
    plat::Event e;
    e.type = type;
    e.button = button;
    e.x = x;
    e.y = y;
    plat::InjectEvent(e);
  };
  return h;
}

// The hands every road uses; a test that changes them puts them back.
inline RoadHands& Hands() {
  static RoadHands hands = InjectingHands();
  return hands;
}

inline void PressKey(uint16_t key) {
  Hands().key(key, true);
  Hands().key(key, false);
}

inline void Type(const std::u16string& text) { Hands().text(text); }

// A line typed and Enter pressed: said in the world.
inline void Say(const std::u16string& words) {
  Type(words);
  PressKey(plat::kKeyEnter);
}

inline void MovePointer(int32_t x, int32_t y) { Hands().move(x, y); }

inline void Button(plat::EventType type, int32_t x, int32_t y, plat::MouseButton button = plat::MouseButton::Left) {
  Hands().button(type, button, x, y);
}

inline void ClickAt(int32_t x, int32_t y) {
  Button(plat::EventType::MouseDown, x, y);
  Button(plat::EventType::MouseUp, x, y);
}

inline void RightClickAt(int32_t x, int32_t y) {
  Button(plat::EventType::MouseDown, x, y, plat::MouseButton::Right);
  Button(plat::EventType::MouseUp, x, y, plat::MouseButton::Right);
}

// A click in the middle of a window on the screen.
inline void ClickOn(CGump* gump) {
  const ScreenRect r = gump->ScreenRectangle();
  ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The frame last shown, as a picture under pictures/<name>.bmp.
inline void KeepShownFrame(const std::string& name) {
  const plat::Frame& f = plat::LastFrame();
  gumptest::KeepPicture(name, f.width, f.height, f.pixels);
}

class RoadPlayer {
 public:
  // How many frames a screen stays before the player acts on it, so that
  // the picture kept shows it drawn.
  static constexpr int kLookFrames = 5;

  RoadPlayer(uint16_t loginPort, std::string pictures) : port_(loginPort), pictures_(std::move(pictures)) {}

  // The player goes back from the character list this many times (its back
  // arrow: the client logs in again and shows the server list anew) before
  // it plays.
  void GoBackFromCharacterList(int times) { backs_ = times; }
  // How many times the road started again after going back.
  int rounds() const { return round_; }

  // One frame of the player; returns the screen reached so far.
  // The menu bar stays off in the world: for roads that press on windows
  // where it would stand, at the top of the game area.
  void HideMenubar() { hideMenubar_ = true; }
  // Before acting on each screen, `look` is asked every frame until it
  // answers true (a player who reads the screen first).
  void LookFirst(std::function<bool(RoadScreen)> look) { look_ = std::move(look); }
  // At the character list the player makes a new character (its New
  // button) instead of playing the one chosen.
  void CreateFromList() { create_ = true; }

  RoadScreen Frame() {
    ++frames_;
    if (hideMenubar_ && gInWorld) g_Config.disableMenubar = 1;
    // Back at the server list or the main menu after going back: the road
    // goes on from there.
    if (screen_ == RoadScreen::CharacterList && wentBack_ && !(GetLoginGump() && GetLoginGump()->visible)) {
      const bool menu = GetAccountLoginGump() && GetAccountLoginGump()->visible;
      if (GetServerListGump() || menu) {
        wentBack_ = false;
        ++round_;
        Reach(menu ? RoadScreen::MainMenu : RoadScreen::ServerList);
      }
    }
    if (screen_ < RoadScreen::MainMenu && GetAccountLoginGump()) Reach(RoadScreen::MainMenu);
    if (screen_ < RoadScreen::ServerList && GetServerListGump()) Reach(RoadScreen::ServerList);
    if (screen_ < RoadScreen::CharacterList && GetLoginGump() && GetLoginGump()->visible)
      Reach(RoadScreen::CharacterList);
    if (screen_ < RoadScreen::World && gInWorld) Reach(RoadScreen::World);
    if (acted_ || frames_ < reachedAt_ + kLookFrames) return screen_;
    if (look_ && screen_ != RoadScreen::World && !look_(screen_)) return screen_;
    acted_ = true;
    if (!pictures_.empty()) KeepShownFrame(pictures_ + (round_ ? "again-" : "") + PictureName());
    switch (screen_) {
      case RoadScreen::MainMenu: {
        // The login file's shard is the loopback one.
        g_LoginServers = LoginServerList();
        g_LoginServers.entries[0] = {shard::kLoopbackAddress, port_, ""};
        g_LoginServers.count = 1;
        CAcctLoginGump* account = GetAccountLoginGump();
        account->accountField->SetText("");
        account->passwordField->SetText("");
        // The password field has the focus; Tab goes to the account field.
        Type(u"secret");
        PressKey(plat::kKeyTab);
        Type(u"tester");
        ClickOn(account->nextArrow);
        break;
      }
      case RoadScreen::ServerList: ClickOn(GetServerListGump()->nextArrow); break;
      case RoadScreen::CharacterList:
        if (backs_ > 0) {
          --backs_;
          wentBack_ = true;
          ClickOn(GetLoginGump()->backArrow);
        } else {
          ClickOn(create_ ? GetLoginGump()->newButton : GetLoginGump()->nextArrow);
        }
        break;
      default: break;
    }
    return screen_;
  }

  RoadScreen screen() const { return screen_; }
  int frames() const { return frames_; }
  // The frames since the current screen was reached.
  int framesOnScreen() const { return frames_ - reachedAt_; }

 private:
  void Reach(RoadScreen s) {
    screen_ = s;
    reachedAt_ = frames_;
    acted_ = false;
  }
  std::string PictureName() const {
    switch (screen_) {
      case RoadScreen::MainMenu: return "1-main-menu";
      case RoadScreen::ServerList: return "2-server-list";
      case RoadScreen::CharacterList: return "3-character-list";
      case RoadScreen::World: return "4-world";
      default: return "0-start";
    }
  }

  bool hideMenubar_ = false;
  bool create_ = false;
  std::function<bool(RoadScreen)> look_;
  uint16_t port_;
  std::string pictures_;
  RoadScreen screen_ = RoadScreen::Starting;
  int frames_ = 0, reachedAt_ = 0;
  bool acted_ = true;
  int backs_ = 0, round_ = 0;
  bool wentBack_ = false;
};

// Holds something down that walks (an arrow key, the right button over the
// world) until `steps` walk requests have gone out or kHoldFrames have
// passed, lets it go, and is done once every request has been answered and
// the player's step is shown.
class HeldWalk {
 public:
  static constexpr int kSettleFrames = 20;
  static constexpr int kHoldFrames = 400;

  // What a person does: press, keep holding (once per frame) and let go.
  HeldWalk(std::function<void()> press, std::function<void()> hold, std::function<void()> release, size_t steps)
      : press_(std::move(press)), hold_(std::move(hold)), release_(std::move(release)), steps_(steps) {}

  // One frame, told how many walk requests the shard has had; true when
  // done.
  bool Frame(size_t requests) {
    if (!held_ && !released_) {
      held_ = true;
      press_();
      return false;
    }
    if (held_) {
      if (requests < steps_ && ++heldFrames_ < kHoldFrames) {
        hold_();
        return false;
      }
      held_ = false;
      released_ = true;
      release_();
    }
    if (g_Walk.inFlight != 0 || g_Walk.count != 0) {
      settled_ = 0;
      return false;
    }
    return ++settled_ >= kSettleFrames;
  }

 private:
  std::function<void()> press_, hold_, release_;
  size_t steps_;
  bool held_ = false, released_ = false;
  int settled_ = 0, heldFrames_ = 0;
};

// An arrow key held down: a key repeat every frame.
inline HeldWalk ArrowWalk(uint16_t key, size_t steps) {
  return HeldWalk([key] { plat::InjectKey(key, 0, true); }, [key] { plat::InjectKey(key, 0, true, true); },
                  [key] { plat::InjectKey(key, 0, false); }, steps);
}

// The right button held down at a point of the window; the pointer stays
// there.
inline HeldWalk RightButtonWalk(int32_t x, int32_t y, size_t steps) {
  auto button = [x, y](plat::EventType type) {
    plat::SetMousePosition(x, y);
    plat::Event e;
    e.type = type;
    e.button = plat::MouseButton::Right;
    e.x = x;
    e.y = y;
    plat::InjectEvent(e);
  };
  return HeldWalk([button] { button(plat::EventType::MouseDown); }, [] {},
                  [button] { button(plat::EventType::MouseUp); }, steps);
}

// Lets the player drive every frame; once it is in the world `inWorld` looks
// at it. The window closes when `done` answers true, or after 20000 frames.
inline void PlayUntil(RoadPlayer* player, std::function<void()> inWorld, std::function<bool()> done) {
  test::DriveFrames([player, inWorld = std::move(inWorld), done = std::move(done)] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    MouseManager::Update();
    if (player->Frame() == RoadScreen::World) inWorld();
    if (done() || player->frames() > 20000) {
      plat::Event e;
      e.type = plat::EventType::Close;
      plat::InjectEvent(e);
    }
  });
}

// One thing the player does once the world is on the screen and the act is
// ready: the picture kept of the screen first (none when empty).
struct Act {
  std::string picture;
  std::function<bool()> ready;
  std::function<void()> act;
};

// The acts in order, each once ready and its screen shown for kLookFrames;
// the window closes after the last, or after 40000 frames. `next` counts the
// acts played.
inline void PlayActs(RoadPlayer* player, const std::vector<Act>* acts, size_t* next) {
  test::DriveFrames([player, acts, next, actedAt = 0]() mutable {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    MouseManager::Update();
    const RoadScreen screen = player->Frame();
    if (screen == RoadScreen::World && *next < acts->size() && player->frames() - actedAt >= RoadPlayer::kLookFrames &&
        (*acts)[*next].ready()) {
      if (!(*acts)[*next].picture.empty()) KeepShownFrame((*acts)[*next].picture);
      (*acts)[*next].act();
      ++*next;
      actedAt = player->frames();
    }
    if (*next == acts->size() || player->frames() > 40000) {
      plat::Event e;
      e.type = plat::EventType::Close;
      plat::InjectEvent(e);
    }
  });
}

}  // namespace test::road
