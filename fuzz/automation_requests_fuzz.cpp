// The request reader of every client-state automation command over any
// stream: the first byte picks the command, the rest is the request. The
// answer must be the refusal (1, 1, 1 alone) or begin 1, 1, 0; nothing may be
// read past the stream or allocated from a length it cannot hold (the
// sanitizers watch both). A block command 14 hands out is freed again.
#include <cstring>

#include "app/MemoryManager.h"
#include "automation/AutomationCommands.h"
#include "automation/AutomationServices.h"
#include "automation/xdr/XdrStream.h"
#include "automation/xdr/XdrValues.h"
#include "support/FuzzSupport.h"

namespace {

constexpr int kStateCommands[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 21, 56, 59, 60, 130, 131, 149};

uint32_t Word(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// A text for a value ends the process in the client; here it ends the call.
void Throw(const char*, const char*) { throw fuzz::ExitCalled{3}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  if (size == 0) return 0;
  SetXdrTypeFaultHandler(Throw);
  const int command = kStateCommands[data[0] % (sizeof kStateCommands / sizeof kStateCommands[0])];
  fuzz::Run([&] {
    XdrStream s;
    s.Write(data + 1, uint32_t(size - 1));
    GetAutomationCommandTable()[command - 1].handler(&s);
    const uint32_t n = s.Size();
    const uint8_t* a = s.Data();
    if (n < 12 || Word(a) != 1 || Word(a + 4) != 1) __builtin_trap();
    const uint32_t status = Word(a + 8);
    if (status == 1 && n != 12) __builtin_trap();
    if (status != 0 && status != 1) __builtin_trap();
    // A block handed out goes back, so the runs do not pile them up.
    if (command == 14 && status == 0 && n == 20 && Word(a + 12) == 0) {
      if (auto target = LiveObjects::FromToken(Word(a + 16))) {
        void* block = const_cast<void*>(target->object);
        LiveObjects::Remove(block);
        std::free(block);
      }
    }
  });
  return 0;
}
