// The SDL backend's key and text events, on SDL's display-less video driver:
// the events are pushed into SDL's queue as the window system would send them.
#include "support/SdlEvents.h"
#include "support/TestSupport.h"

namespace {

class SdlText : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::StartSdlWithoutDisplay()) GTEST_SKIP() << "no SDL video: " << plat::LastError();
  }
  void TearDown() override { test::StopSdlWithoutDisplay(); }

  // A key press and the text the window system makes of it.
  static void Type(SDL_Keycode key, uint16_t mods, const char* text) {
    test::PushSdlKey(key, true, mods);
    test::PushSdlText(text);
    test::PushSdlKey(key, false, mods);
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
