/*
 * Fills one folder with a whole installation by running the kit's writers in a row.
 * `BuildInstallation` makes the first files in memory and `WriteInstallation` puts them on disk,
 * which goes first because it also makes a missing folder. The other writers then add their files
 * straight to that folder, and the language files come last. The seeded writers get the same
 * `options.seed`, so equal options ask each of them for the same data.
 */
#include "tools/datakit/DemoInstallation.h"

#include "tools/datakit/AnimDataWriter.h"
#include "tools/datakit/CreationWriter.h"
#include "tools/datakit/DefWriter.h"
#include "tools/datakit/DesktopArtWriter.h"
#include "tools/datakit/FontWriter.h"
#include "tools/datakit/HouseKit.h"
#include "tools/datakit/HueWriter.h"
#include "tools/datakit/LanguageWriter.h"
#include "tools/datakit/LightWriter.h"
#include "tools/datakit/MacroWriter.h"
#include "tools/datakit/MovieWriter.h"
#include "tools/datakit/MusicWriter.h"
#include "tools/datakit/NameRulesWriter.h"
#include "tools/datakit/PaletteWriter.h"
#include "tools/datakit/PropertyHelpKit.h"
#include "tools/datakit/RegionWriter.h"
#include "tools/datakit/SpeechWriter.h"
#include "tools/datakit/SpellDataWriter.h"
#include "tools/datakit/TileDataWriter.h"
#include "tools/datakit/UniFontWriter.h"

#include "platform/platform.h"

namespace datakit {

namespace {

// The global configuration file and the login file of a fresh installation:
// a windowed client that logs in to a server on this machine.
constexpr const char kDemoConfig[] =
    "FullScreen=off\n"
    "UseVerData=on\n";
constexpr const char kDemoLogin[] = "LoginServer=127.0.0.1,2593\n";

// `strlen` leaves out the closing zero byte, so the file ends with the text's last line break.
bool WriteText(const std::string& folder, const char* name, const char* text) {
  return plat::WriteWholeFile(plat::JoinPath(folder, name), text, strlen(text));
}

}  // namespace

NameRulesTable DemoNameRules() {
  NameRulesTable t;
  // The client writes all but one word of the title and staff lists itself:
  // the table holds the first ruler's initials and the maker's.
  t.lists[0] = {"QX"};
  t.lists[1] = {"ZV"};
  t.lists[2] = {"rudeword"};
  t.lists[3] = {"crudeword"};
  return t;
}

bool WriteDemoInstallation(const KitOptions& options, const std::string& folder, std::string* error) {
  KitInstallation kit = BuildInstallation(options);
  if (!WriteInstallation(kit, folder, error)) return false;
  // The writers run while this array is being filled, in the order of its rows. A failed row does
  // not stop the rows below it, so a failure can leave the later files written. With
  // `options.movies` off the movies row counts as done without calling its writer.
  struct Step {
    const char* what;
    bool ok;
  } steps[] = {
      {"tiledata.mul", WriteTileData(folder, options.seed)},
      {"the .def tables", WriteDefTables(folder, options.seed)},
      {"bodyconv.def", WriteBodyConv(folder, options.seed)},
      {"animdata.mul", WriteAnimData(folder, options.seed)},
      {"the light files", WriteLights(folder)},
      {"regions.mul", WriteRegions(folder, options.seed)},
      {"hues.mul", WriteHues(folder, options.seed)},
      {"palette.mul", WritePalette(folder, options.seed)},
      {"animinfo.mul", WriteAnimInfo(folder, options.seed)},
      {"fonts.mul", WriteFonts(folder, options.seed, options.testStyle)},
      {"the unifont files", WriteUniFonts(folder, options.seed, options.testStyle)},
      {"namerule.dat", WriteNameRulesTable(folder, DemoNameRules())},
      {"spells.dat", WriteSpellData(folder)},
      {"radarcol.mul and mvizarep.rle", WriteDesktopFiles(folder, options.seed)},
      {"speech.mul", WriteSpeechKeywords(folder, DemoSpeechKeywords())},
      {"prof.txt and credits.dat", WriteCreationFiles(folder)},
      {"the music", WriteMusic(folder)},
      {"the movies", !options.movies || WriteMovies(folder)},
      {"ko.cfg", WriteText(folder, "ko.cfg", kDemoConfig)},
      {"login.cfg", WriteText(folder, "login.cfg", kDemoLogin)},
      {"verinfo", WriteText(folder, "verinfo", kDemoVerinfo)},
      {"helpindx.dat", datakit::WriteHelpIndex(folder)},
      {"keynames.txt and macros.txt", WriteMacroFiles(folder)},
      {"the house part lists and suppinfo.txt", WriteHouseFiles(folder)},
  };
  // Only the first failed row is reported, even when several failed.
  for (const Step& s : steps) {
    if (!s.ok) {
      if (error) *error = std::string("cannot write ") + s.what + " into '" + folder + "'";
      return false;
    }
  }
  // This writer fills `error` itself, so it stands outside the array, whose rows keep just true or
  // false.
  return WriteLanguageFolder(folder, error);
}

}  // namespace datakit
