// What the application shell asks of the automation interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/ServiceSlot.h"
#include "automation/xdr/EncodedValue.h"

class CGump;

class AutomationServices {
 public:
  virtual ~AutomationServices() = default;
  // Loads the automation library or falls back to the do-nothing interface.
  virtual void Load() {}
  // An event with one value described by a format ("i": a 32-bit integer).
  virtual void NotifyEvent(int event, const char* format, int value) {
    (void)event, (void)format, (void)value;
  }
  // An event with several values, in the order of its format ("i": a
  // number, "s": a text).
  struct Value {
    int64_t number = 0;
    std::string text;
  };
  virtual void NotifyEventValues(int event, const char* format, const std::vector<Value>& values) {
    (void)event, (void)format, (void)values;
  }
  // An event about a window: the window (the interface gives it its handle)
  // and a text.
  virtual void NotifyWindowEvent(int event, CGump* window, const char* text) {
    (void)event, (void)window, (void)text;
  }
  // A request that hands the library a block of encoded values (9: the
  // server's encoded command 17, its decoded list; 12: the macro export, one
  // type-2 record). The block is the caller's and dies when this returns.
  virtual void HandRequest(int request, const EncodedValueArray& block) { (void)request, (void)block; }
};

using AutomationServicesSlot = ServiceSlot<AutomationServices>;
