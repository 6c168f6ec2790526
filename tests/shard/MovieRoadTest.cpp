// The start-up movies through the real start-up: a first launch plays the two
// logos and the intro (the first logo skipped by a key), each with its own
// sound, then the main menu takes the keys with its song playing; a picture of
// each movie is kept.
#include <stdlib.h>

#include <algorithm>
#include <map>
#include <set>

#include "FirstLaunchMovies.h"
#include "RoadPlayer.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "audio/DigitalMusicPlayer.h"
#include "audio/MovieGump.h"
#include "audio/MusicManager.h"
#include "gumps/GumpManager.h"
#include "gumps/InputControl.h"
#include "login/AcctLoginGump.h"
#include "login/MainMenuGump.h"
#include "platform/audio.h"
#include "support/FrameDriver.h"

namespace {

using namespace test::road;

class MovieRoad : public RoadFixture {
 protected:
  void SetUp() override {
    RoadFixture::SetUp();
    ASSERT_TRUE(movies.Start());
  }
  void TearDown() override {
    movies.End();
    RoadFixture::TearDown();
  }
  FirstLaunchMovies movies;
};

TEST_F(MovieRoad, AFirstLaunchPlaysTheLogosAndTheIntroThenTheMainMenuWithItsSong) {
  uint16_t songAtClose = MusicManager::kNone;
  bool musicOnAtClose = false, digitalAtClose = false, focusOnPassword = false;
  std::vector<std::string> seen;
  std::set<std::string> musicOnDuring;
  std::map<std::string, int> loudest;   // by movie, the loudest sample heard while it showed
  int frames = 0, onMenu = 0;
  bool skipped = false;
  test::DriveFrames([&] {
    MouseManager::Update();
    plat::AdvanceAudio(256);
    const std::vector<int16_t> heard = plat::TakeCapturedAudio();
    ++frames;
    CGump* top = CGumpManager::head;
    const bool movie = top && std::string(top->className).find("Movie") != std::string::npos;
    const std::string showing = movie ? static_cast<CMovieGump*>(top)->name : "main menu";
    if (movie && MovieOpen())
      for (int16_t v : heard) loudest[showing] = std::max(loudest[showing], std::abs(int(v)));
    // Until its first drawing the logo lies under the main menu made after it.
    if (seen.empty() && !movie) return;
    if (seen.empty() || seen.back() != showing) {
      seen.push_back(showing);
      frames = 0;
    }
    if (movie && MovieOpen() && MusicManager::Enabled()) musicOnDuring.insert(showing);
    if (movie && frames == 3) KeepShownFrame("movie-road-" + showing.substr(0, showing.find('.')));
    if (showing == "hvlogo.bik" && frames == 4 && !skipped) {
      skipped = true;
      plat::InjectText(u"x");
    }
    if (!movie && ++onMenu == 5) {
      KeepShownFrame("movie-road-main-menu");
      songAtClose = MusicManager::GetCurrentSong();
      musicOnAtClose = MusicManager::Enabled();
      digitalAtClose = DigitalMusicPlayer::Instance() && DigitalMusicPlayer::Instance()->IsPlaying();
      CAcctLoginGump* login = GetAccountLoginGump();
      focusOnPassword = login && CGumpManager::focus == login->passwordField;
      plat::Event e;
      e.type = plat::EventType::Close;
      plat::InjectEvent(e);
    }
    if (frames > 5000) {
      plat::Event e;
      e.type = plat::EventType::Close;
      plat::InjectEvent(e);
    }
  });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"hvlogo.bik", "crvlogo.bik", "intro.bik", "main menu"}));
  EXPECT_TRUE(musicOnDuring.empty()) << "the music is off while a movie plays";
  // The kit's movies sound a tone at half scale of their own; the music is
  // off, so what is heard during the intro is its sound track.
  EXPECT_GT(loudest["intro.bik"], 10000) << "the intro's sound track is heard";
  EXPECT_GT(loudest["crvlogo.bik"], 10000) << "the second logo's sound track is heard";
  EXPECT_EQ(songAtClose, 0) << "the main menu's song";
  EXPECT_TRUE(musicOnAtClose);
  EXPECT_TRUE(digitalAtClose) << "the kit's song 0 is digital";
  EXPECT_TRUE(focusOnPassword) << "the main menu takes the keys again";
  EXPECT_NE(test::ReadText(movies.cfg).find("ClientFirstLaunch=no"), std::string::npos);
}

// Every key and every press of a mouse button skips the movie showing, as
// the README tells a user of the first start: the second logo follows on
// the next frames, long before the first would have ended.
struct SkipInput {
  const char* name;
  void (*give)();
};

class MovieSkip : public MovieRoad, public ::testing::WithParamInterface<SkipInput> {};

TEST_P(MovieSkip, TheFirstLogoGivesWayToTheSecondAtOnce) {
  int frames = 0, givenAt = -1, secondAt = -1;
  test::DriveFrames([&] {
    MouseManager::Update();
    plat::AdvanceAudio(256);
    plat::TakeCapturedAudio();
    ++frames;
    CGump* top = CGumpManager::head;
    const bool movie = top && std::string(top->className) == "CMovieGump";
    const std::string showing = movie ? static_cast<CMovieGump*>(top)->name : "";
    if (showing == "hvlogo.bik" && givenAt < 0 && MovieCurrentFrame() > 2) {
      GetParam().give();
      givenAt = frames;
    }
    if (showing == "crvlogo.bik" && secondAt < 0) secondAt = frames;
    if (secondAt >= 0 || frames > 5000) {
      plat::Event e;
      e.type = plat::EventType::Close;
      plat::InjectEvent(e);
    }
  });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_GE(givenAt, 0) << "the first logo showed";
  ASSERT_GE(secondAt, 0) << "the second logo followed";
  EXPECT_LE(secondAt - givenAt, 5);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, MovieSkip,
    ::testing::Values(SkipInput{"AKeyThatTypes", [] { PressKey(plat::kKeySpace); Type(u" "); }},
                      SkipInput{"Escape", [] { PressKey(plat::kKeyEscape); }},
                      SkipInput{"Enter", [] { PressKey(plat::kKeyEnter); }},
                      SkipInput{"ALeftClick", [] { ClickAt(320, 240); }},
                      SkipInput{"ARightClick", [] { RightClickAt(320, 240); }}),
    [](const ::testing::TestParamInfo<SkipInput>& i) { return std::string(i.param.name); });

// The logo covers the whole first frame, so the main menu and its login
// window are built once that frame is shown, or before an input that comes
// first, which finds them as it did when they were built at start-up: keys
// typed then reach the password field. Either way the first frame is black,
// and after it the logo is on top with the keys and the menu beneath it.
struct StartInput {
  const char* name;
  std::u16string typed;
  bool menuBeforeFirstFrame;
  const char* password;
};

class MovieRoadStart : public MovieRoad, public ::testing::WithParamInterface<StartInput> {};

TEST_P(MovieRoadStart, TheMainMenuUnderTheLogoIsBuiltAfterTheFirstFrameOrBeforeTheFirstInput) {
  const StartInput& start = GetParam();
  bool menuBeforeFirstFrame = true, logoOnTopWithTheKeys = false, menuBeneath = false;
  std::vector<uint16_t> firstFrame;
  std::string password;
  int frames = 0;
  // The pointer rests over the login window.
  plat::SetMousePosition(330, 390);
  if (!start.typed.empty()) plat::InjectText(start.typed);
  test::DriveFrames([&] {
    MouseManager::Update();
    if (++frames == 1) {
      menuBeforeFirstFrame = GetMainMenu() != nullptr;
      return;
    }
    CGump* top = CGumpManager::head;
    firstFrame = plat::LastFrame().pixels;
    logoOnTopWithTheKeys = top && std::string(top->className) == "CMovieGump" && CGumpManager::focus == top;
    menuBeneath = top && GetMainMenu() && top->next == GetMainMenu();
    if (CAcctLoginGump* login = GetAccountLoginGump()) password = login->passwordField->Text();
    plat::Event e;
    e.type = plat::EventType::Close;
    plat::InjectEvent(e);
  });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  EXPECT_EQ(menuBeforeFirstFrame, start.menuBeforeFirstFrame);
  EXPECT_EQ(firstFrame.size(), size_t(640 * 480));
  EXPECT_TRUE(std::all_of(firstFrame.begin(), firstFrame.end(), [](uint16_t p) { return p == 0; }));
  EXPECT_TRUE(logoOnTopWithTheKeys);
  EXPECT_TRUE(menuBeneath);
  EXPECT_EQ(password, start.password) << "the keys typed during the start-up reach the password field";
}

INSTANTIATE_TEST_SUITE_P(Starts, MovieRoadStart,
                         ::testing::Values(StartInput{"NothingTyped", u"", false, ""},
                                           StartInput{"AKeyTypedDuringTheStartUp", u"q7", true, "q7"}),
                         [](const ::testing::TestParamInfo<StartInput>& i) { return std::string(i.param.name); });

// The same chain on the SDL backend in the test display, with SDL's silent
// audio driver: the movies decode and show at the real clock's pace, the
// audio device opens, and the main menu follows. Skipped without a display.
TEST_F(MovieRoad, OnTheDisplayWithSilentAudioTheChainReachesTheMainMenu) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!plat::Init(plat::Backend::Sdl)) {
    unsetenv("SDL_AUDIODRIVER");
    GTEST_SKIP() << "SDL cannot start here";
  }
  std::vector<std::string> seen;
  int frames = 0;
  test::DriveFrames([&] {
    MouseManager::Update();
    CGump* top = CGumpManager::head;
    const bool movie = top && std::string(top->className).find("Movie") != std::string::npos;
    const std::string showing = movie ? static_cast<CMovieGump*>(top)->name : "main menu";
    if (seen.empty() && !movie && ++frames < 200) return;
    if (seen.empty() || seen.back() != showing) seen.push_back(showing);
    // The main menu reached, or far too long: the window is closed.
    if (!movie || ++frames > 2000) {
      plat::Event e;
      e.type = plat::EventType::Close;
      plat::InjectEvent(e);
    }
  });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  // The program's exit list stops the music's refill thread before the
  // audio device of the SDL backend goes.
  plat::RunExitList();
  plat::Init(plat::Backend::Headless);
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_EQ(seen, (std::vector<std::string>{"hvlogo.bik", "crvlogo.bik", "intro.bik", "main menu"}));
}

}  // namespace
