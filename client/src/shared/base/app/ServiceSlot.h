// The seam between the application object and the subsystems it calls into.
// A subsystem publishes a small interface of virtual operations with a
// default body (do nothing, or keep the value); the application calls through
// ServiceSlot<Interface>::Get(). The subsystem, once built, installs its real
// implementation with Set(); tests install one that records the calls.
#pragma once

template <class Interface>
class ServiceSlot {
 public:
  static Interface& Get() { return current_ ? *current_ : fallback_; }
  // Null puts the default back. The slot does not own the object.
  static void Set(Interface* implementation) { current_ = implementation; }
  // Whether an owner (or a test) has installed its implementation.
  static bool Installed() { return current_ != nullptr; }

 private:
  static inline Interface fallback_{};
  static inline Interface* current_ = nullptr;
};
