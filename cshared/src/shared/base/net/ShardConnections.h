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
  static constexpr uint8_t kDefaultUpdateRange = 18;
  static constexpr size_t kPlayerStateSize = 20;

  std::string name;              // none for the login connection
  CGameSock* socket = nullptr;   // owned: deleted through the delete list
  // The id the shard menu uses for the connection (its socket's number).
  int32_t id = 0;
  bool pendingClose = false;     // closed by the next network pass
  // The player on this shard, saved when the client leaves it and restored
  // when it comes back.
  uint32_t playerSerial = 0xFFFFFFFF;
  int16_t x = 0, y = 0, z = 0;
  int32_t z32 = 0;
  int16_t facet = 0;
  uint8_t direction = 0;
  uint8_t mapArea = 0;
  uint32_t worldValue = 0;
  uint8_t stateByte = 0;
  uint32_t playerValue = 0;
  uint8_t playerState[kPlayerStateSize] = {};
  uint8_t updateRange = kDefaultUpdateRange;
  // Walk keys and season sent while this is not the game connection (or
  // before its player exists).
  uint32_t walkKeys[5] = {};
  uint8_t season = 1;
  bool loggedIn = false;          // its login confirmation has come
  // Who added the connection (-1: the speech line, not a window).
  intptr_t owner = -1;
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
// By name, case-insensitive; null when none.
ShardConnection* FindShardConnectionByName(const std::string& name);
ShardConnection* FindShardConnectionById(int32_t id);
void ClearShardConnections();

// What the connection needs from the dispatcher, the application object
// and the windows. The dispatch and the error handling are the dispatcher's
// (net/PacketDispatch.h and GameSock.cpp); the other defaults do nothing, so
// a client without an application runs its sockets alone.
class ConnectionEvents {
 public:
  virtual ~ConnectionEvents() = default;
  // A framed packet that passed the connection's filter (a variable length
  // word in wire order); `length` bytes are valid until the call returns.
  // Calls the handler of its id.
  virtual void DispatchPacket(CGameSock& socket, const uint8_t* packet, uint32_t length);
  // The connection failed; the text says where. Removes the current record
  // and either switches to another connection or shows "Connection lost".
  virtual void OnError(CGameSock& socket, const char* text);
  // The game socket failed while another connection remains: the world is
  // emptied and that connection becomes the game connection.
  virtual void ClearWorldForShardSwitch() {}
  virtual void ActivateShardConnection(ShardConnection& record) { (void)record; }
  // A session is under way (a lost connection is worth telling).
  virtual bool ConnectionActive() { return false; }
  // The player has entered the world (a lost game socket is then kept).
  virtual bool InWorld() { return false; }
  virtual bool MessageBoxOpen() { return false; }
  // The drag window of an item being dragged closes.
  virtual void CloseItemDrag() {}
  // A modal message box, remembered as the open one, whose dismissal logs
  // out to the main menu.
  virtual void OpenMessageBox(const char* text) { (void)text; }
  // One frame drawn so that a message shows.
  virtual void DrawFrame() {}
  // The client switches to the connection with this id (-1: the player
  // chooses from the shard menu).
  virtual void SwitchShard(int32_t id) { (void)id; }
  // The hand-over to the game server at this host-order address and port.
  virtual void NetworkConnectionPass(uint32_t address, uint16_t port) { (void)address, (void)port; }
  // The game-master chat socket's step, last in every network pass.
  virtual void PollChatSocket() {}
};

using ConnectionEventsSlot = ServiceSlot<ConnectionEvents>;
