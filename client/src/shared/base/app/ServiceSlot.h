// The seam between the application object and the subsystems it calls into.
// A subsystem publishes a small interface of virtual operations with a
// default body (do nothing, or keep the value); the application calls through
// ServiceSlot<Interface>::Get(). The subsystem, once built, installs its real
// implementation with Set(); tests install one that records the calls.
#pragma once

#include <string>
#include <typeinfo>
#include <vector>

// What the start-up's steps filled: the start-up names the step that runs
// (app/WinMain.cpp), and each slot filled meanwhile is noted under it, so
// that a test can hold each step's row to what the step installs.
struct SlotFill {
  std::string step;
  std::string interface;   // as the compiler names the type (typeid)
};
void BeginStepFills(const char* step);
void EndStepFills();
void NoteSlotFilled(const std::type_info& interface);
const std::vector<SlotFill>& StepFills();
void ClearStepFills();

template <class Interface>
class ServiceSlot {
 public:
  static Interface& Get() { return current_ ? *current_ : fallback_; }
  // Null puts the default back. The slot does not own the object.
  static void Set(Interface* implementation) {
    current_ = implementation;
    if (implementation) NoteSlotFilled(typeid(Interface));
  }
  // Whether an owner (or a test) has installed its implementation.
  static bool Installed() { return current_ != nullptr; }

 private:
  static inline Interface fallback_{};
  static inline Interface* current_ = nullptr;
};
