// The outgoing lines of the game-master chat connection: any command number
// and any text, formatted and queued. A line written never exceeds its
// buffer with the terminator the socket adds, a line that is refused leaves
// the buffer as it was, and the socket's send buffer never holds more than
// its size.
#include <cstdlib>
#include <string>

#include "comm/MessengerProtocol.h"
#include "comm/MessengerState.h"
#include "net/GMSSock.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  static bool started = [] {
    CreateGMSSock();
    return true;
  }();
  (void)started;
  fuzz::Input in{data, size};
  const int32_t command = int32_t(uint32_t(in.TakeU16()) | uint32_t(in.TakeU16()) << 16);
  // A short input is repeated so that texts near the line's limit are met.
  const uint8_t repeat = in.TakeU8();
  std::u16string text;
  for (size_t i = 0; i + 1 < in.size; i += 2) text.push_back(char16_t(in.data[i] | in.data[i + 1] << 8));
  const std::u16string once = text;
  for (int r = 0; r < (repeat & 0x3F) && text.size() < 2 * kGMChatLineUnits; ++r) text += once;

  std::u16string line;
  if (GMChatFormatCommand(&line, command, text)) {
    if (line.size() + 1 > kGMChatLineUnits) std::abort();
    if (line.size() < 2 || line.compare(line.size() - 2, 2, u"\r\n") != 0) std::abort();
  } else if (!line.empty()) {
    std::abort();
  }
  GMChatSendCommandW(command, text);
  if (gGMSSock->sendLength() > CGMSSock::kSendBufferSize) std::abort();
  // A full buffer starts afresh for the next input.
  if (gGMSSock->sendLength() > CGMSSock::kSendBufferSize / 2) CreateGMSSock();
  MessengerListState = 0;
  return 0;
}
