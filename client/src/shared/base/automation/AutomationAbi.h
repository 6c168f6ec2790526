// The binary meeting point of the client and the automation library, which is
// built apart and loaded at run time: plain layouts and C calls only, so that
// either side can be built by another compiler.
//
// The library exports `HIVE_CreateInstance`; the client calls it once with
// the holder, and the library stores its interface there. The interface's
// operation table has seven slots in a fixed order; the client calls only the
// last four. Every value the client passes in an event is 32 bits ('i',
// passed as int32_t) or a text address ('s', a const char*); event 21 passes
// its table of entry names (a const char* const*) in its 's' slot.
#pragma once

#include <cstdint>

class XdrStream;

extern "C" {

struct AutomationInterface;

struct AutomationInterfaceOps {
  int32_t (*QueryInterface)(AutomationInterface* self, const void* interfaceId, void** out);
  uint32_t (*AddRef)(AutomationInterface* self);
  uint32_t (*Release)(AutomationInterface* self);
  void (*RegisterCommandTable)(AutomationInterface* self, const struct AutomationCommandEntry* table);
  // The block belongs to the client and is gone when the call returns.
  void (*Request)(AutomationInterface* self, int32_t id, const void* data);
  void (*Event)(AutomationInterface* self, int32_t id, const char* format, ...);
  void (*Update)(AutomationInterface* self);
};

struct AutomationInterface {
  const AutomationInterfaceOps* ops;
};

// The program-wide holder: the interface first, the module second.
struct AutomationHost {
  AutomationInterface* interface;
  void* module;
};

// One command: the address of its 20-byte id (16 bytes that name it, then a
// 32-bit word that is 0) and the function that carries it out on a stream
// holding the request, to which it appends the answer. The table ends with
// an entry whose two fields are null.
struct AutomationCommandEntry {
  const uint8_t* id20;
  void (*handler)(XdrStream* stream);
};

// What the library exports, looked up by this name.
typedef uint8_t (*HiveCreateInstanceFunction)(AutomationHost* host);

// COM's answer for an interface not offered.
constexpr int32_t kAutomationNoInterface = int32_t(0x80004002u);

}  // extern "C"
