// What the application object asks of the network subsystem: sending a built
// packet on the game connection and the internet-game-room registry and
// sessions.
#pragma once

#include <vector>

#include "app/ServiceSlot.h"
#include "net/ClientPackets.h"
#include "platform/platform.h"

class NetServices {
 public:
  virtual ~NetServices() = default;
  // Hands the packet to the game connection's send queue; false when there
  // is no usable game connection.
  virtual bool SendPacket(const ClientPacket& packet) { (void)packet; return false; }
  // The game socket object exists. It is made at start-up and lives to the
  // end of the program, so that is the answer while no network subsystem
  // says otherwise.
  virtual bool HasGameSocket() { return true; }
  // Reads the internet-game-room id and web address; true when both exist.
  virtual bool ReadIGRRegistry() { return false; }
  virtual void StopAllIGRSessions() {}
};

using NetServicesSlot = ServiceSlot<NetServices>;

// What the main loop asks of the sockets, from the socket library's start to
// its end after the loop.
class SocketServices {
 public:
  virtual ~SocketServices() = default;
  // PollSockets, every pass.
  virtual void PollSockets() {}
  // The sockets whose data ends the wait between frames.
  virtual std::vector<plat::SocketWatch> SocketsToWatch() { return {}; }
  // World entered, or game socket in game mode.
  virtual bool KeepAliveWanted() { return false; }
  // 0x73 with byte 0.
  virtual void SendKeepAlivePacket() {}
  // DestroyAllSockets, then CNetInfo, after the loop.
  virtual void DestroySockets() {}
};

using SocketServicesSlot = ServiceSlot<SocketServices>;
