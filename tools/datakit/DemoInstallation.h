// The whole demo installation: every file the client reads, written by the
// kit's writers into one folder. `make run` and the end-to-end tests use it.
#pragma once

#include <string>

#include "tools/datakit/DataKit.h"
#include "tools/datakit/NameRulesWriter.h"

namespace datakit {

// The reserved words of the name check that the demo ships.
NameRulesTable DemoNameRules();

// Writes the data-file rows and the patch file, then the tile data, the
// substitution tables, body conversion, animation data, regions, the hues,
// the palette and animation information, the 8-bit and Unicode fonts, the
// name-rules table, the configuration and login files and the language
// files. False with a message when a file cannot be written.
bool WriteDemoInstallation(const KitOptions& options, const std::string& folder, std::string* error);

}  // namespace datakit
