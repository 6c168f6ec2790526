// The automation command table: 157 commands the library finds by their
// 16-byte identifiers and calls with a stream that holds one request.
//
// Every command reads the whole request (mode, a length for mode 2, the
// handle, its arguments), then appends 1, 1 and a status: 1 when the
// request is refused (handle rule broken, a handle that names no live object
// of a kind the command takes, a request that runs short or carries a bad
// length or kind, a call from another thread), else 0; a value command then
// echoes the mode and writes its value by mode, an action command acts.
#pragma once

#include <cstdint>
#include <span>

#include "automation/AutomationAbi.h"

class XdrStream;

namespace automation {

constexpr int kCommandCount = 157;
// Identifiers are the command's ASCII name, zero-padded to 16 bytes, then
// the 32-bit word 0.
constexpr size_t kCommandIdBytes = 20;

// Commands 14 and 15: a block from the client's heap, at most this large.
constexpr int32_t kMaxBlockBytes = 1 << 20;

// The ASCII name of command `number` (1 to 157).
const char* CommandName(int number);

}  // namespace automation

// The table handed to the library: 157 entries and the null entry.
const AutomationCommandEntry* GetAutomationCommandTable();
