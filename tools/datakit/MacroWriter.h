// The macro files of an installation: "keynames.txt" (line n names scan
// code n, as the system names the keys) and "macros.txt" (per macro a key
// line "name ctrl alt shift", its action lines and "########"). Action lines
// are "+" and the text as UTF-16 little-endian units, or plain 8-bit text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

struct KitMacro {
  std::string key;   // a name of "keynames.txt"
  int ctrl = 0, alt = 0, shift = 0;
  std::vector<std::u16string> actions;   // "Name argument"
  bool eightBit = false;                 // lines without the "+"
};

std::string KitKeyNames();
std::vector<uint8_t> KitMacroFile(const std::vector<KitMacro>& macros);
// The installation's macros: Ctrl+V and Shift+Insert paste at every screen,
// F2 says a line and uses the last object used, and Ctrl+Alt+Shift with F5
// to F9 hold every other action once.
std::vector<KitMacro> DemoMacros();
bool WriteMacroFiles(const std::string& folder);

}  // namespace datakit
