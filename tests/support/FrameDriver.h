// A test's driver of the frames: a step in the place of the mouse manager's
// frame step, so that it runs once at each frame's input step, before the
// windows'. The window list's start leaves a driver in place (and the
// windows then never rest); the test takes it away.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "app/EntryLinks.h"
#include "gumps/GumpServices.h"

namespace test {

class FrameDriver final : public MouseStepServices {
 public:
  static FrameDriver& Instance() {
    static FrameDriver driver;
    return driver;
  }
  // A driver may put another in its place while it runs: the running one
  // lives to the end of its call, and is kept only if nothing replaced it.
  void MouseUpdate() override {
    std::function<void()> running = std::move(step_);
    const uint64_t generation = generation_;
    if (running) running();
    if (generation == generation_) step_ = std::move(running);
  }
  void Drive(std::function<void()> step) {
    ++generation_;
    step_ = std::move(step);
  }
  const std::function<void()>& step() const { return step_; }

 private:
  std::function<void()> step_;
  uint64_t generation_ = 0;
};

// Puts `step` in the mouse's place for the frames to come; an empty step
// leaves no mouse step at all.
inline void DriveFrames(std::function<void()> step) {
  FrameDriver& driver = FrameDriver::Instance();
  const bool driving = bool(step);
  driver.Drive(std::move(step));
  MouseStepServicesSlot::Set(driving ? &driver : nullptr);
}

// What steps the frames now, for a driver that runs it and more.
inline std::function<void()> CurrentFrameStep() {
  FrameDriver& driver = FrameDriver::Instance();
  if (&MouseStepServicesSlot::Get() == &driver) return driver.step();
  return [step = &MouseStepServicesSlot::Get()] { step->MouseUpdate(); };
}

}  // namespace test
