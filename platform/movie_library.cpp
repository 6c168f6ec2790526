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
    // Only the main thread calls the decoder (the movie's sound is refilled
    // there too), so the table may be filled again after a release.
    g_library = entries;
    return true;
  });
}

void ReleaseLibrary() {
  g_library = Library{};
  Libraries().Unload();
}

bool LibraryLoaded() { return Libraries().Loaded(); }

}  // namespace movie

std::optional<std::string> MovieLibraryMissing() { return movie::Libraries().Missing(); }
std::vector<std::string> MovieLibraryNames() { return movie::Libraries().Names(); }
void SetMovieLibraryNames(std::vector<std::string> names) { movie::Libraries().SetNames(std::move(names)); }

}  // namespace plat
