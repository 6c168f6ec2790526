// The server's encoded command (0xD7) with an arbitrary value list, through
// the packet handler to the automation request: the tree handed over must
// nest no deeper than the limit, hold no more records than the list has
// bytes, and each record only what its tag allows.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "automation/AutomationServices.h"
#include "net/EncodedCommandPackets.h"

namespace {

size_t Walk(const EncodedValueArray& values, int depth, size_t listBytes) {
  if (depth > kEncodedMaxNesting) __builtin_trap();
  size_t records = 0;
  for (const EncodedValue& v : values) {
    ++records;
    switch (v.type) {
      case kEncodedInteger:
        if (v.bytes.Size() != 4 || !v.children.empty()) __builtin_trap();
        break;
      case kEncodedBytes:
        // A text's UTF-8 takes at most three bytes for its two.
        if (v.bytes.Size() > listBytes * 3 / 2 || !v.children.empty()) __builtin_trap();
        break;
      case kEncodedList:
        if (v.bytes.Size() != 0) __builtin_trap();
        records += Walk(v.children, depth + 1, listBytes);
        break;
      default:
        __builtin_trap();
    }
  }
  return records;
}

class CheckedRequests : public AutomationServices {
 public:
  size_t listBytes = 0;
  int requests = 0;
  void HandRequest(int request, const EncodedValueArray& block) override {
    if (request != kEncodedCommandRequest) __builtin_trap();
    ++requests;
    if (Walk(block, 0, listBytes) > listBytes) __builtin_trap();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CheckedRequests automation;
  AutomationServicesSlot::Set(&automation);
  constexpr size_t kHead = 9;
  const size_t n = size < 0xFFFF - kHead ? size : 0xFFFF - kHead;
  std::vector<uint8_t> packet = {0xD7, uint8_t((n + kHead) >> 8), uint8_t(n + kHead), 0, 0, 0, 1, 0,
                                 uint8_t(kEncodedCommandAutomation)};
  packet.insert(packet.end(), data, data + n);
  automation.listBytes = n;
  automation.requests = 0;
  HandleEncodedCommand(PacketView(packet.data(), packet.size()));
  if (automation.requests != 1) __builtin_trap();
  AutomationServicesSlot::Set(nullptr);
  return 0;
}
