// The whole demo installation: every file the client reads, written by the
// kit's writers into one folder. `make run` and the end-to-end tests use it.
#pragma once

#include <string>

#include "tools/datakit/DataKit.h"
#include "tools/datakit/NameRulesWriter.h"

namespace datakit {

// The reserved words of the name check that the demo ships.
NameRulesTable DemoNameRules();

// The launcher's version file: a line before the edition tag, the tag line
// with the patch number, and a later tag line that is never read.
constexpr int32_t kDemoPatchNumber = 42;
constexpr const char kDemoVerinfo[] =
    "Launcher 2.1\n"
    "Win32_VTM3D_FanEvent 42\n"
    "Win32_KO_Gold 7\n";

// Writes the data-file rows and the patch file, then the tile data, the
// substitution tables, body conversion, animation data, regions, the hues,
// the palette and animation information, the 8-bit and Unicode fonts, the
// name-rules table, the configuration, login and version files and the language
// files. False with a message when a file cannot be written.
bool WriteDemoInstallation(const KitOptions& options, const std::string& folder, std::string* error);

}  // namespace datakit
