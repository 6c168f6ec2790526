// Installs a test's implementation in a service slot for a scope, and puts
// the default back at its end.
#pragma once

#include "app/ServiceSlot.h"

namespace test {

template <class Interface>
class ScopedSlot {
 public:
  explicit ScopedSlot(Interface* implementation) { ServiceSlot<Interface>::Set(implementation); }
  ~ScopedSlot() { ServiceSlot<Interface>::Set(nullptr); }
  ScopedSlot(const ScopedSlot&) = delete;
  ScopedSlot& operator=(const ScopedSlot&) = delete;
};

}  // namespace test
