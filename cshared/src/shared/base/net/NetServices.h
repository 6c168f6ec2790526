// What the application object asks of the network subsystem: sending a built
// packet on the game connection and the internet-game-room registry and
// sessions.
#pragma once

#include "app/ServiceSlot.h"
#include "net/ClientPackets.h"

class NetServices {
 public:
  virtual ~NetServices() = default;
  // Hands the packet to the game connection's send queue; false when there
  // is no usable game connection.
  virtual bool SendPacket(const ClientPacket& packet) { (void)packet; return false; }
  // Reads the internet-game-room id and web address; true when both exist.
  virtual bool ReadIGRRegistry() { return false; }
  virtual void StopAllIGRSessions() {}
};

using NetServicesSlot = ServiceSlot<NetServices>;
