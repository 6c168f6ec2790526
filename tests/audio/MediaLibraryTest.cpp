// The movie decoder's and the MIDI synthesiser's libraries, loaded when the
// first movie or song opens: the real ones are found under the names the
// build took from them, and a missing library, or one without a function the
// program calls, leaves the feature off with the reason, until the right
// names are back.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <functional>

#include "MusicTestSupport.h"
#include "audio/MusicManager.h"
#include "platform/midi.h"
#include "platform/movie.h"
#include "tools/datakit/MovieWriter.h"

namespace {

using music_test::kOutputRate;

struct Feature {
  const char* name;
  std::function<std::vector<std::string>()> names;
  std::function<void(std::vector<std::string>)> setNames;
  std::function<std::optional<std::string>()> missing;
  // Opens one of the kit's files and closes it again; true when it opened.
  std::function<bool(const std::string& folder)> open;
};

bool OpenKitMovie(const std::string& folder) {
  plat::Movie* movie = plat::OpenMovie(folder + "/music/hvlogo.bik");
  const bool opened = movie && plat::MovieFrameCount(movie) > 0 && plat::DecodeNextMovieFrame(movie);
  plat::CloseMovie(movie);
  return opened;
}

bool OpenKitSong(const std::string& folder) {
  plat::MidiSong* song = plat::OpenMidiSong(folder + "/music/" + MusicManager::SongFileName(0));
  plat::CloseMidiSong(song);
  return song != nullptr;
}

const Feature kFeatures[] = {
    {"movies", plat::MovieLibraryNames, plat::SetMovieLibraryNames, plat::MovieLibraryMissing, OpenKitMovie},
    {"MIDI", plat::MidiLibraryNames, plat::SetMidiLibraryNames, plat::MidiLibraryMissing, OpenKitSong},
};

class MediaLibraryTest : public ::testing::TestWithParam<Feature> {
 protected:
  void SetUp() override { ASSERT_TRUE(datakit::WriteMovies(folder.path())); }
  void TearDown() override { GetParam().setNames({}); }
  music_test::NullDevice device;
  music_test::MusicFolder folder{"", true};
};

TEST_P(MediaLibraryTest, TheRealLibrariesLoadUnderTheNamesTheBuildFound) {
  const Feature& f = GetParam();
  for (const std::string& name : f.names()) EXPECT_NE(name.find(".so."), std::string::npos) << name;
  EXPECT_TRUE(f.open(folder.path())) << plat::LastError();
  EXPECT_FALSE(f.missing().has_value());
}

TEST_P(MediaLibraryTest, AMissingLibraryOrFunctionLeavesTheFeatureOffAndSaysWhy) {
  const Feature& f = GetParam();
  const std::vector<std::string> real = f.names();
  struct Case {
    const char* what;
    std::string replacement;   // in place of the last library
    std::string expected;      // in the reason
  };
  // The compression library is there on every machine that runs the
  // program, and has none of the media functions.
  const Case cases[] = {
      {"a missing library", "libko-absent.so.0", "libko-absent.so.0"},
      {"a library without the functions", "libz.so.1", "libz.so.1 has no "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> names = real;
    names.back() = c.replacement;
    f.setNames(names);
    EXPECT_FALSE(f.missing().has_value()) << "nothing is loaded before it is needed";
    EXPECT_FALSE(f.open(folder.path()));
    ASSERT_TRUE(f.missing().has_value());
    EXPECT_NE(f.missing()->find(std::string(f.name) + ": "), std::string::npos) << *f.missing();
    EXPECT_NE(f.missing()->find(c.expected), std::string::npos) << *f.missing();
    EXPECT_FALSE(f.open(folder.path())) << "a failed load stays failed";
    f.setNames({});
    EXPECT_EQ(f.names(), real);
    EXPECT_TRUE(f.open(folder.path())) << "the real names work again";
    EXPECT_FALSE(f.missing().has_value());
  }
}

INSTANTIATE_TEST_SUITE_P(Features, MediaLibraryTest, ::testing::ValuesIn(kFeatures),
                         [](const auto& info) { return std::string(info.param.name) == "MIDI" ? "Midi" : "Movies"; });

}  // namespace

// Whether the process still has the library mapped (looked at without
// loading it).
bool Mapped(const std::string& soname) {
  void* handle = dlopen(soname.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

TEST(MovieLibraryRelease, TheLibrariesGoOnceNoMovieIsOpenAndALaterMovieLoadsThemAgain) {
  music_test::NullDevice device;
  music_test::MusicFolder folder{"", true};
  ASSERT_TRUE(datakit::WriteMovies(folder.path()));
  const std::string format = plat::MovieLibraryNames().front();
  plat::Movie* movie = plat::OpenMovie(folder.path() + "/music/hvlogo.bik");
  ASSERT_NE(movie, nullptr) << plat::LastError();
  ASSERT_TRUE(plat::MovieLibraryLoaded());
  EXPECT_FALSE(plat::ReleaseMovieLibrary()) << "an open movie reads through them";
  EXPECT_TRUE(plat::MovieLibraryLoaded());
  EXPECT_TRUE(plat::DecodeNextMovieFrame(movie));
  plat::CloseMovie(movie);

  EXPECT_TRUE(plat::ReleaseMovieLibrary());
  EXPECT_FALSE(plat::MovieLibraryLoaded());
  EXPECT_FALSE(Mapped(format)) << format << " stays in memory";
  EXPECT_FALSE(plat::MovieLibraryMissing().has_value());
  EXPECT_TRUE(plat::ReleaseMovieLibrary()) << "nothing loaded: nothing to let go";

  EXPECT_TRUE(OpenKitMovie(folder.path())) << plat::LastError();
  EXPECT_TRUE(plat::MovieLibraryLoaded());
  EXPECT_TRUE(plat::ReleaseMovieLibrary());
}
