// The keyboard's scan codes as the system names them: the scan code a key
// sends (set 1, without the extended prefix), the virtual-key number the
// system maps it to, and the name the system gives it. Macro files store a
// key by this name and a keyboard maps it back to the virtual key.
#pragma once

#include <cstdint>

namespace plat {

// Scan codes 0 to 88 are named; 0 and a few unused ones have an empty name.
constexpr int kScanCodeCount = 89;

// The virtual-key number of a scan code, 0 for none or one outside the table.
uint16_t VirtualKeyOfScanCode(int scanCode);
// The system's name of a scan code ("" for none), at most 19 characters.
const char* KeyNameOfScanCode(int scanCode);
// The scan code of a virtual key (the first in scan-code order), 0 for none.
int ScanCodeOfVirtualKey(uint16_t key);

}  // namespace plat
