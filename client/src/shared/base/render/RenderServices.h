// What the configuration sets in the world renderer: the back buffer's pixel
// format and the circle of transparency.
#pragma once

#include "app/ServiceSlot.h"

class RenderServices {
 public:
  virtual ~RenderServices() = default;
  // Channel shifts back to 10 and 5 and the blend masks to their 555 values
  // (0x7BDE, 0x739C, 0x3DEF, 0x781F).
  virtual void ResetPixelFormat555() {}
  virtual void SetCircleTransCentre(int x, int y) { (void)x, (void)y; }
  virtual void SetCircleTransRadius(int radius) { (void)radius; }
};

using RenderServicesSlot = ServiceSlot<RenderServices>;

// The weather manager.
class WeatherStepServices {
 public:
  virtual ~WeatherStepServices() = default;
  // WeatherManager::Update, in the world step.
  virtual void WeatherUpdate() {}
  // WeatherManager::DeleteParticles, when the world is left.
  virtual void EndWeather() {}
};
using WeatherStepServicesSlot = ServiceSlot<WeatherStepServices>;

// The graphic manager's frame.
class FrameRenderServices {
 public:
  virtual ~FrameRenderServices() = default;
  // RenderFrame; false when nothing renders it, and the back buffer is then
  // presented as it is.
  virtual bool RenderFrame() { return false; }
};
using FrameRenderServicesSlot = ServiceSlot<FrameRenderServices>;
