// The SDL backend's key and text events, on SDL's display-less video driver:
// the events are pushed into SDL's queue as the window system would send them.
#include <SDL.h>
#include <stdlib.h>

#include "support/TestSupport.h"

namespace {

class SdlText : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (!plat::Init(plat::Backend::Sdl)) GTEST_SKIP() << "no SDL video: " << plat::LastError();
  }
  void TearDown() override {
    plat::Init(plat::Backend::Headless);
    unsetenv("SDL_VIDEODRIVER");
  }

  // A key press and the text the window system makes of it.
  static void Type(SDL_Keycode key, uint16_t mods, const char* text) {
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.state = SDL_PRESSED;
    down.key.keysym.sym = key;
    down.key.keysym.mod = mods;
    ASSERT_EQ(SDL_PushEvent(&down), 1) << SDL_GetError();
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    snprintf(typed.text.text, sizeof typed.text.text, "%s", text);
    ASSERT_EQ(SDL_PushEvent(&typed), 1) << SDL_GetError();
    SDL_Event up = down;
    up.type = SDL_KEYUP;
    up.key.state = SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&up), 1) << SDL_GetError();
  }

  static std::u16string TypedText() {
    std::u16string text;
    plat::Event e;
    while (plat::PollEvent(&e))
      if (e.type == plat::EventType::Text) text.push_back(e.unit);
    return text;
  }
};

TEST_F(SdlText, AltLetterTypesNothingAndPlainLettersType) {
  struct Case {
    uint16_t mods;
    const char* text;
    std::u16string typed;
  } cases[] = {
      {KMOD_NONE, "a", u"a"},
      {KMOD_LSHIFT, "A", u"A"},
      {KMOD_LALT, "a", u""},
      {KMOD_RALT, "x", u""},
      {KMOD_MODE, "@", u"@"},               // AltGr types its character
      {KMOD_LCTRL, "a", u"\x01"},           // the control character, made with the key
      {KMOD_NONE, "\xC3\xA9", u"\u00E9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SDL_Keycode key = (c.text[0] >= 'a' && c.text[0] <= 'z') ? SDL_Keycode(c.text[0]) : SDLK_x;
    if (c.text[0] == 'A') key = SDLK_a;
    Type(key, c.mods, c.text);
    EXPECT_EQ(TypedText(), c.typed);
  }
}

}  // namespace
