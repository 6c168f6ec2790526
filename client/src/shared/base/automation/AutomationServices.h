// What the application shell asks of the automation interface.
#pragma once

#include "app/ServiceSlot.h"

class AutomationServices {
 public:
  virtual ~AutomationServices() = default;
  // Loads the automation library or falls back to the do-nothing interface.
  virtual void Load() {}
  // An event with one value described by a format ("i": a 32-bit integer).
  virtual void NotifyEvent(int event, const char* format, int value) {
    (void)event, (void)format, (void)value;
  }
};

using AutomationServicesSlot = ServiceSlot<AutomationServices>;
