// What the login road and world entry ask of the hardware metrics report:
// the report is sent, when due, each time a server list arrives, and world
// entry asks the player the metrics question when the survey left it
// pending. The report's owner installs the real implementation; until then
// nothing is sent and nothing is asked.
//
// Beside it, the local time zone in whole hours, read once at start-up
// through the platform layer; the server list measures each shard's
// time-zone distance from it.
#pragma once

#include <cstdint>

#include "app/ServiceSlot.h"
#include "net/ClientPackets.h"

class MetricsServices {
 public:
  virtual ~MetricsServices() = default;
  virtual void SendMetricsIfDue() {}
  // Bit 0 of the partial-install flags; the other bits are cleared.
  virtual bool TakeMetricsFlag() { return false; }
  // The hardware report 0xD9 of this machine.
  virtual ClientPacket BuildMetricsPacket() { return {}; }
};

using MetricsServicesSlot = ServiceSlot<MetricsServices>;

// The bias of the local time zone (minutes to add to local time to get UTC)
// divided by 60, truncated toward 0.
void StoreTimeZoneOffset();
int32_t GetLocalTimeZoneHours();
