// The small program-wide state that the game-master chat connection, its line
// dispatcher, the mail and contact stores and the messenger's windows share.
// Everything here is used on the main thread; the stores take the one
// messenger lock because the windows rebuild their rows under it while the
// store operations they call take it again.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

// Where the message list stands: 0 not available, 1 waiting for the list,
// 3 a list is being processed, 2 the list is complete.
extern int MessengerListState;

// Why the last message body was asked for: mode -1 none, 7 reply, 10 forward,
// 49 read; which window asked.
struct MessengerPendingReadState {
  int mode = -1;
  uint8_t fromList = 0;
  uint8_t fromReader = 0;
};
extern MessengerPendingReadState MessengerPendingRead;

// The last chat a game master offered.
struct GMChatSessionState {
  int32_t session = 0;
  std::u16string name;  // at most 255 units
};
extern GMChatSessionState GMChatSession;

// The account's number on the messenger server; -1 until the account login
// supplies it, and the connection is attempted only while it is 0 or more.
extern int32_t MessengerAccountNumber;

// Guards the message store and the contact list together.
std::recursive_mutex& MessengerLock();
