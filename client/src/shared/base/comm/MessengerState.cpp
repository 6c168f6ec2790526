/*
 * Starts the shared messenger state idle and builds its lock on first use.
 */
#include "comm/MessengerState.h"

int MessengerListState = 0;
MessengerPendingReadState MessengerPendingRead;
GMChatSessionState GMChatSession;
int32_t MessengerAccountNumber = -1;

std::recursive_mutex& MessengerLock() {
  static std::recursive_mutex lock;
  return lock;
}
