// What the application shell asks of the communication subsystem.
#pragma once

#include "app/ServiceSlot.h"

class CommServices {
 public:
  virtual ~CommServices() = default;
  // Redraws the speech line at its position, when it is shown.
  virtual void RedrawSpeechLine(int hue, int font) { (void)hue, (void)font; }
  // Frees the wide strings kept by the messenger's web-page windows.
  virtual void FreeMessengerPages() {}
};

using CommServicesSlot = ServiceSlot<CommServices>;
