// What the application shell asks of the communication subsystem.
#pragma once

#include "app/ServiceSlot.h"
#include "data/Regions.h"

class CommServices {
 public:
  virtual ~CommServices() = default;
  // Redraws the speech line at its position, when it is shown.
  virtual void RedrawSpeechLine(int hue, int font) { (void)hue, (void)font; }
  // Frees the wide strings kept by the messenger's web-page windows.
  virtual void FreeMessengerPages() {}
  // The speech command table ({number, word}, ended by number -1), which the
  // region start-up searches for "goto"; null while there is none.
  virtual const SpeechCommandEntry* SpeechCommandTable() { return nullptr; }
};

using CommServicesSlot = ServiceSlot<CommServices>;
