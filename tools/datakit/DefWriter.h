// The data kit's substitution tables (the ten .def files) and bodyconv.def.
// Each file starts with a comment and a few fixed lines, then seeded lines.
#pragma once

#include <cstdint>
#include <string>

namespace datakit {

// Writes the ten tables: sound.def, gump.def, anim1.def to anim4.def,
// art.def, texterr.def, body.def and corpse.def.
bool WriteDefTables(const std::string& folder, uint32_t seed);

// Writes bodyconv.def: "body second third" per line, -1 for none.
bool WriteBodyConv(const std::string& folder, uint32_t seed);

}  // namespace datakit
