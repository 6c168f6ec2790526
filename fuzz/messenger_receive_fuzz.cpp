// The game-master chat connection's receive path: bytes put into the
// socket's receive buffer as a stream delivers them (pieces of any length,
// odd ones included, runs of zero units, a flood without a terminator),
// cut into lines and dispatched. The receive buffer never holds more than
// its size, the offered session's name never more than 255 units, and the
// lines the dispatcher sends fit the send buffer; with and without a
// game-master chat window open.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "comm/GMChatGump.h"
#include "comm/MessengerProtocol.h"
#include "comm/MessengerState.h"
#include "gumps/GumpManager.h"
#include "net/GMSSock.h"
#include "support/FuzzSupport.h"
#include "support/WindowInput.h"

namespace {

void Check() {
  if (!gGMSSock) std::abort();
  if (gGMSSock->receiveLength() > CGMSSock::kReceiveBufferSize) std::abort();
  if (gGMSSock->sendLength() > CGMSSock::kSendBufferSize) std::abort();
  if (GMChatSession.name.size() > kGMChatNameUnits) std::abort();
  if (GMChatGump* chat = TheGMChatGump(); chat && !IsLiveGump(chat)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::BeginDesk();
  CreateGMSSock();
  fuzz::Input in{data, size};
  const uint8_t steer = in.TakeU8();

  fuzz::Run([&] {
    // With a chat window open, "/m" lines reach its history, "/e" closes it
    // behind its notice, and "/i" is ignored.
    if (steer & 2) new GMChatGump(0, 0, GMChatGump::kDefaultWidth, GMChatGump::kDefaultHeight);
    // A flood of one unit without a terminator, as a server that never ends
    // its line sends it: the buffer fills and takes nothing more.
    if (steer & 1) {
      const std::vector<uint8_t> flood(CGMSSock::kReceiveBufferSize - 1, 0x41);
      gGMSSock->TakeReceivedForTests(flood.data(), flood.size());
      Check();
    }
    while (in.size > 0) {
      const size_t length = std::min<size_t>(in.TakeU8() % 97u, in.size);
      if (!gGMSSock->TakeReceivedForTests(in.data, length)) CreateGMSSock();
      in.data += length;
      in.size -= length;
      Check();
    }
  });

  fuzz::EndDesk();
  GMChatSession = GMChatSessionState();
  MessengerListState = 0;
  return 0;
}
