// The macro file and the key names: the input read as "keynames.txt" and as
// "macros.txt" against those names; then against the system's names, written
// and read again, which must come out the same.
#include "options/Macros.h"
#include "platform/keynames.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::Run([&] {
    MacroKeyNames names;
    ParseKeyNames(data, size, &names);
    ParseMacroFile(data, size, names);

    MacroKeyNames system;
    for (int scan = 0; scan < kMacroKeyNameCount; ++scan) system.names[scan] = plat::KeyNameOfScanCode(scan);
    const std::vector<uint8_t> once = WriteMacroFile(ParseMacroFile(data, size, system));
    const std::vector<uint8_t> twice = WriteMacroFile(ParseMacroFile(once.data(), once.size(), system));
    if (once != twice) __builtin_trap();
  });
  return 0;
}
