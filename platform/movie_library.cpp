#define KO_MOVIE_LIBRARY_LOADER
#include "platform/movie_library.h"

#include "platform/movie.h"
#include "platform/shared_library.h"

namespace plat {
namespace movie {

Library g_library;

namespace {

// The names the build found the libraries under.
LibrarySet& Libraries() {
  static LibrarySet set("movies", {KO_SONAME_AVFORMAT, KO_SONAME_AVCODEC, KO_SONAME_SWSCALE, KO_SONAME_AVUTIL});
  return set;
}

}  // namespace

bool LoadLibrary() {
  return Libraries().Load([](const std::vector<void*>& handles, const std::vector<std::string>& names, const char* what) {
    Library entries;
#define KO_MOVIE_LOAD(library, name) \
  if (!ResolveFunction(entries.name, handles[library], what, names[library], #name)) return false;
    KO_MOVIE_FUNCTIONS(KO_MOVIE_LOAD)
#undef KO_MOVIE_LOAD
    // Written once: a song may be rendering through it on the audio thread
    // when a test loads again.
    static bool filled = false;
    if (!filled) g_library = entries;
    filled = true;
    return true;
  });
}

}  // namespace movie

std::optional<std::string> MovieLibraryMissing() { return movie::Libraries().Missing(); }
std::vector<std::string> MovieLibraryNames() { return movie::Libraries().Names(); }
void SetMovieLibraryNames(std::vector<std::string> names) { movie::Libraries().SetNames(std::move(names)); }

}  // namespace plat
