// The list of shard connections the network pass walks, and what the network
// asks of the code above it: the packet dispatcher, the connection error
// handler, the hand-over to another game server and the chat socket's poll.
//
// A record lives from the connect that opens it until the error handler
// removes it; the list is in connection order and the first record is the
// login connection.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/ServiceSlot.h"

class CGameSock;

struct ShardConnection {
  std::string name;              // none for the login connection
  CGameSock* socket = nullptr;   // owned: deleted through the delete list
  bool pendingClose = false;     // closed by the next network pass
  // A hand-over to another game server, served by the next network pass.
  uint8_t relayPending = 0;
  uint32_t relayAddress = 0;     // host order
  uint16_t relayPort = 0;
};

// The record being polled or dispatched; null outside a network pass, and
// cleared by an error handler that removes it (the pass then stops walking).
extern ShardConnection* gCurrentConnection;

// The list, first record first.
std::vector<std::unique_ptr<ShardConnection>>& ShardConnections();
ShardConnection* AddShardConnection(const std::string& name, CGameSock* socket);
// Removes and frees the record (not its socket); clears gCurrentConnection
// when it was that record.
void RemoveShardConnection(ShardConnection* record);
ShardConnection* FindShardConnection(const CGameSock* socket);
void ClearShardConnections();

// What the connection needs from the dispatcher and the application object.
// The defaults do nothing, so a client without them runs its sockets alone.
class ConnectionEvents {
 public:
  virtual ~ConnectionEvents() = default;
  // A framed packet as it came (a variable length word in wire order);
  // `length` bytes are valid until the call returns.
  virtual void DispatchPacket(CGameSock& socket, const uint8_t* packet, uint32_t length) {
    (void)socket, (void)packet, (void)length;
  }
  // The connection failed; the text says where.
  virtual void OnError(CGameSock& socket, const char* text) { (void)socket, (void)text; }
  // The hand-over to the game server at this host-order address and port.
  virtual void NetworkConnectionPass(uint32_t address, uint16_t port) { (void)address, (void)port; }
  // The game-master chat socket's step, last in every network pass.
  virtual void PollChatSocket() {}
};

using ConnectionEventsSlot = ServiceSlot<ConnectionEvents>;
