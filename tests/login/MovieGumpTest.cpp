// The start-up movies on the headless desk: the chain of movie windows to the
// main menu, a key that skips, a missing movie that ends its window at once,
// the music switched off while a movie plays and back after it, the frames
// shown in the movie's area, the intro's subtitles, the start-up's logo whose
// decoder opens after the first frame, and no movie at all without the
// decoder's libraries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <span>

#include "app/App.h"
#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/MainLoop.h"
#include "app/Presentation.h"
#include "audio/MovieGump.h"
#include "audio/MusicManager.h"
#include "audio/MusicServices.h"
#include "login/Logout.h"
#include "data/DataServices.h"
#include "gumps/GumpManager.h"
#include "gumps/GumpTestSupport.h"
#include "login/MainMenuGump.h"
#include "net/AccountPackets.h"
#include "platform/audio.h"
#include "platform/movie.h"
#include "platform/platform.h"
#include "support/TestSupport.h"
#include "tools/datakit/MovieWriter.h"

namespace gumptest {
namespace {

class MovieTest : public HarnessTest {
 protected:
  void SetUp() override {
    HarnessTest::SetUp();
    saved = g_Config;
    SetIGREnabled(false);
    ASSERT_TRUE(datakit::WriteMovies(DataServicesSlot::Get().GetHDPath()));
    g_Config.music = 1;
    MusicManager::CMusicManager(false);
  }
  void TearDown() override {
    for (CGump* g = CGumpManager::head; g;) {
      CGump* next = g->next;
      if (std::string(g->className).find("Movie") != std::string::npos) {
        static_cast<CMovieGump*>(g)->nextStep = 0;
        delete g;
      }
      g = next;
    }
    CloseMainMenu();
    CloseMovie();
    MusicManager::Shutdown();
    SetIntroSubtitles(nullptr);
    g_Config = saved;
    HarnessTest::TearDown();
  }

  static CMovieGump* Movie() {
    CGump* g = CGumpManager::head;
    return g && std::string(g->className).find("Movie") != std::string::npos ? static_cast<CMovieGump*>(g) : nullptr;
  }
  static std::string Showing() {
    CMovieGump* m = Movie();
    return m ? m->name : GetMainMenu() ? "main menu" : "nothing";
  }
  // Frames 50 ms apart until the window on top is not `name` (at most 20 s).
  void PlayThrough(const std::string& name) {
    for (int i = 0; i < 400 && Showing() == name; ++i) {
      desk.Advance(50);
      desk.Frame();
    }
  }
  static void RemoveMovie(const char* name) {
    std::filesystem::remove(CApp::get_HDpath((std::string("music/") + name).c_str()));
  }

  ConfigState saved;
};

TEST_F(MovieTest, TheFirstStartPlaysBothLogosAndTheIntroThenTheMainMenu) {
  OpenLogoMovie(kStepSecondLogoThenIntro);
  std::vector<std::string> seen;
  for (int i = 0; i < 2000 && seen.size() < 4; ++i) {
    if (seen.empty() || seen.back() != Showing()) seen.push_back(Showing());
    desk.Advance(50);
    desk.Frame();
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"hvlogo.bik", "crvlogo.bik", "intro.bik", "main menu"}));
  EXPECT_FALSE(MovieOpen());
  EXPECT_FALSE(plat::MovieLibraryLoaded()) << "the decoder's libraries go after the last start-up movie";
}

TEST_F(MovieTest, LaterStartsPlayTheTwoLogosAndAKeySkipsTheFirst) {
  OpenLogoMovie(kStepSecondLogo);
  desk.Frame();
  ASSERT_EQ(Showing(), "hvlogo.bik");
  EXPECT_TRUE(Movie()->playing);
  EXPECT_EQ(CGumpManager::focus, Movie());
  desk.Type(u"a");
  desk.Frame();
  EXPECT_EQ(Showing(), "crvlogo.bik") << "straight to the second logo";
  ASSERT_TRUE(plat::MovieLibraryLoaded());
  desk.Press(300, 200);
  desk.Frame();
  desk.Frame();
  EXPECT_EQ(Showing(), "main menu");
  EXPECT_FALSE(MovieOpen());
  EXPECT_FALSE(plat::MovieLibraryLoaded()) << "a skipped movie lets them go as well";
}

TEST_F(MovieTest, AMissingIntroEndsAtOnceAndTheMainMenuOpens) {
  RemoveMovie("intro.bik");
  new CIntroMovieGump(kStepMainMenu);
  EXPECT_FALSE(Movie()->playing);
  EXPECT_TRUE(Movie()->skip);
  desk.Frame();
  EXPECT_EQ(Showing(), "main menu");
}

TEST_F(MovieTest, WithoutTheDecoderTheLogoEndsAtOnceAndTheReportSaysWhy) {
  plat::SetMovieLibraryNames({"libko-absent.so.0"});
  OpenLogoMovie(kStepMainMenu);
  const std::string report = KOReport::lastText();
  plat::SetMovieLibraryNames({});
  EXPECT_NE(report.find("no movie decoder (movies: libko-absent.so.0"), std::string::npos) << report;
  EXPECT_FALSE(Movie()->playing);
  desk.Frame();
  EXPECT_EQ(Showing(), "main menu");
  EXPECT_FALSE(MovieOpen());
}

// A movie that is not installed ends without the decoder: loading its
// libraries for nothing would cost a start with no movies most of its time.
TEST_F(MovieTest, AMissingMovieDoesNotAskForTheDecoder) {
  RemoveMovie("hvlogo.bik");
  plat::SetMovieLibraryNames({"libko-absent.so.0"});
  KOReport::print("before the movie\n");
  OpenLogoMovie(kStepMainMenu);
  const std::string report = KOReport::lastText();
  plat::SetMovieLibraryNames({});
  EXPECT_EQ(report.find("no movie decoder"), std::string::npos) << report;
  EXPECT_FALSE(Movie()->playing);
  desk.Frame();
  EXPECT_EQ(Showing(), "main menu");
}

TEST_F(MovieTest, TheMusicIsOffDuringAMovieAndAsBeforeAfterIt) {
  for (bool on : {true, false}) {
    MusicManager::SetEnabled(on);
    OpenLogoMovie(kStepMainMenu);
    EXPECT_FALSE(MusicManager::Enabled());
    PlayThrough("hvlogo.bik");
    EXPECT_EQ(MusicManager::Enabled(), on);
    CloseMainMenu();
  }
  RemoveMovie("hvlogo.bik");
  MusicManager::SetEnabled(true);
  OpenLogoMovie(kStepMainMenu);
  EXPECT_TRUE(MusicManager::Enabled()) << "a movie that does not open leaves the music alone";
}

// A movie's own sound track plays through the mixer while its pictures show,
// from its first frame, and falls silent with its window: the kit's first
// logo sounds its 440 Hz tone on the null device, advanced as the frames
// pass. The start-up's logo, whose decoder opens after its first frame, sounds
// the same.
TEST_F(MovieTest, AMovieSoundsItsOwnTrackThroughTheMixer) {
  constexpr uint32_t kRate = 22050, kStepMs = 50;
  struct Case {
    const char* what;
    void (*open)(int32_t);
  };
  for (const Case c : {Case{"the logo", OpenLogoMovie}, Case{"the start-up's logo", OpenStartupLogoMovie}}) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(plat::OpenAudioDevice(kRate));
    plat::SetAudioOutputPlaying(true);
    plat::TakeCapturedAudio();
    c.open(0);   // no next step: nothing sounds after the movie
    std::vector<int16_t> left;
    auto step = [&] {
      desk.Advance(kStepMs);
      desk.Frame();
      plat::AdvanceAudio(kRate * kStepMs / 1000);
      const std::vector<int16_t> mix = plat::TakeCapturedAudio();
      for (size_t i = 0; i < mix.size(); i += 2) left.push_back(mix[i]);
    };
    for (int i = 0; i < 100 && Showing() == "hvlogo.bik"; ++i) step();
    ASSERT_EQ(Showing(), "nothing");
    // The movie lasts two seconds; the middle one is measured.
    ASSERT_GE(left.size(), size_t(kRate) * 3 / 2);
    const std::span<const int16_t> middle(left.data() + kRate / 2, kRate);
    double sum = 0;
    int crossings = 0;
    for (size_t i = 0; i < middle.size(); ++i) {
      sum += double(middle[i]) * middle[i];
      if (i > 0 && (middle[i - 1] < 0) != (middle[i] < 0)) ++crossings;
    }
    EXPECT_GT(std::sqrt(sum / double(middle.size())), 8000) << "the tone at half scale";
    EXPECT_NEAR(crossings, 880, 20) << "a 440 Hz tone crosses zero 880 times a second";
    left.clear();
    step();
    EXPECT_TRUE(std::all_of(left.begin(), left.end(), [](int16_t v) { return v == 0; })) << "silent after it";
    plat::CloseAudioDevice();
  }
}

TEST_F(MovieTest, EachFrameIsShownInTheMoviesAreaAndTheMovieEndsAfterItsLastFrame) {
  OpenLogoMovie(kStepMainMenu);
  desk.Frame();
  const std::vector<uint16_t> first = GumpHarness::Shown();
  ASSERT_TRUE(KeepPicture("movie-logo", 640, 480, first));
  EXPECT_NE(GumpHarness::Probe(320, 240), 0) << "the logo covers the screen";
  EXPECT_EQ(MovieCurrentFrame(), 2);
  desk.Advance(20);
  desk.Frame();
  EXPECT_EQ(MovieCurrentFrame(), 2) << "a frame lasts a tenth of a second";
  desk.Advance(80);
  desk.Frame();
  EXPECT_EQ(MovieCurrentFrame(), 3);
  EXPECT_NE(GumpHarness::Shown(), first) << "the bar moved";
  int frames = 2;
  while (Showing() == "hvlogo.bik" && frames < 100) {
    desk.Advance(100);
    desk.Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 21) << "twenty frames, then one drawing that ends the window";
}

TEST_F(MovieTest, TheStartupLogoOpensItsDecoderOnlyOnceItsFirstBlackFrameIsPresented) {
  struct Case {
    const char* what;
    bool decodes;   // a movie file, or one that is there but no movie
  };
  for (const Case c : {Case{"a movie", true}, Case{"not a movie", false}}) {
    SCOPED_TRACE(c.what);
    if (!c.decodes) test::WriteText(CApp::get_HDpath("music/hvlogo.bik"), "not a movie");
    MusicManager::SetEnabled(true);
    OpenStartupLogoMovie(kStepMainMenu);
    ASSERT_TRUE(Movie()->playing) << "the file is there";
    EXPECT_FALSE(MusicManager::Enabled());
    const uint64_t presents = PresentCount();
    desk.Frame();
    ASSERT_GT(PresentCount(), presents);
    EXPECT_EQ(GumpHarness::Probe(320, 240), 0) << "the first frame is black";
    EXPECT_EQ(MovieCurrentFrame(), 1);
    desk.Frame();
    if (c.decodes) {
      EXPECT_NE(GumpHarness::Probe(320, 240), 0) << "the logo's first frame";
      EXPECT_EQ(MovieCurrentFrame(), 2);
      PlayThrough("hvlogo.bik");
    } else {
      desk.Frame();
    }
    EXPECT_EQ(Showing(), "main menu");
    EXPECT_TRUE(MusicManager::Enabled()) << "the music is back after the movie";
    EXPECT_FALSE(MovieOpen());
    CloseMainMenu();
  }
}

TEST_F(MovieTest, TheIntroShowsInItsBandWithItsSubtitles) {
  std::vector<int32_t> asked;
  SetIntroSubtitles([&](int32_t frame) {
    asked.push_back(frame);
    return std::u16string(u"The river remembers");
  });
  new CIntroMovieGump(kStepMainMenu);
  for (int i = 0; i < 130; ++i) {
    desk.Advance(50);
    desk.Frame();
  }
  ASSERT_EQ(Showing(), "intro.bik");
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.front(), CIntroMovieGump::kFirstSubtitleFrame + CIntroMovieGump::kSubtitleFrameOffset);
  ASSERT_TRUE(KeepPicture("movie-intro", 640, 480, GumpHarness::Shown()));
  EXPECT_EQ(GumpHarness::Probe(320, 20), 0) << "black above the band";
  EXPECT_NE(GumpHarness::Probe(320, 200), 0) << "the movie in its band";
  int white = 0;
  for (int32_t y = 400; y < 420; ++y)
    for (int32_t x = 40; x < 200; ++x) white += GumpHarness::Probe(x, y) == 0xFFFF;
  EXPECT_GT(white, 0) << "the subtitle's letters";
}

// The subtitles by frame from the kit's "intro" section: four texts of 180
// frames from the first subtitled frame.
TEST_F(MovieTest, TheIntroSubtitlesComeFromTheIntroSectionByFrame) {
  const int32_t first = CIntroMovieGump::kFirstSubtitleFrame + CIntroMovieGump::kSubtitleFrameOffset;
  const std::pair<int32_t, std::u16string> cases[] = {
      {first - 1, u""},
      {first, u"The river remembers every town it passes."},
      {first + 179, u"The river remembers every town it passes."},
      {first + 180, u"Some of them still stand."},
      {first + 4 * 180 - 1, u"Your road starts at the ford."},
      {first + 4 * 180, u""},
  };
  for (const auto& [frame, text] : cases) EXPECT_EQ(IntroSubtitleForFrame(frame), text) << "frame " << frame;
}

// The main menu's intro button replays the intro, then the main menu.
TEST_F(MovieTest, TheIntroButtonPlaysTheIntroAgainThenTheMainMenu) {
  StoredFilesLogout logout;
  logout.PlayIntroMovie(kIntroMovie);
  EXPECT_EQ(Showing(), "intro.bik");
  // Played after the start-up's movies let the libraries go: they load again.
  desk.Frame();
  desk.Frame();
  EXPECT_TRUE(plat::MovieLibraryLoaded());
  PlayThrough("intro.bik");
  EXPECT_EQ(Showing(), "main menu");
  EXPECT_FALSE(plat::MovieLibraryLoaded());
}

TEST_F(MovieTest, TheWrapperRefusesASecondMovieAndAMissingFile) {
  SetMovieSoundSystem(true);
  const std::string logo = CApp::get_HDpath("music/hvlogo.bik");
  EXPECT_EQ(LoadMovie("/nowhere/none.bik", 320, 240, true, 0), -2);
  ASSERT_EQ(LoadMovie(logo.c_str(), 320, 240, true, 0), 0);
  EXPECT_EQ(LoadMovie(logo.c_str(), 320, 240, true, 0), -1);
  std::vector<uint16_t> screen(640 * 480);
  int32_t result = 1, calls = 0;
  while (result == 1 && calls < 100) {
    plat::AdvanceVirtualClock(100);
    result = DecodeMovieFrame(screen.data(), 640 * 2, 480, 0, 0);
    ++calls;
  }
  EXPECT_EQ(result, 3);
  EXPECT_EQ(calls, 20);
  EXPECT_EQ(DecodeMovieFrame(screen.data(), 640 * 2, 480, 0, 0), 3);
  CloseMovie();
  EXPECT_EQ(DecodeMovieFrame(screen.data(), 640 * 2, 480, 0, 0), 0);
  SetMovieSoundSystem(false);
  EXPECT_EQ(LoadMovie(logo.c_str(), 320, 240, true, 0), -1);
}

}  // namespace
}  // namespace gumptest
