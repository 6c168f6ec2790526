// What the application shell asks of the automation interface.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/MemoryManager.h"
#include "app/ServiceSlot.h"
#include "automation/xdr/EncodedValue.h"

class CGump;

class AutomationServices {
 public:
  virtual ~AutomationServices() = default;
  // Loads the automation library the player asked for (or, working in the
  // installation folder, the one beside it), or falls back to the
  // do-nothing interface.
  virtual void Load(const std::string& installFolder) { (void)installFolder; }
  // An event with one value described by a format ("i": a 32-bit integer).
  virtual void NotifyEvent(int event, const char* format, int value) {
    (void)event, (void)format, (void)value;
  }
  // An event with several values, in the order of its format ("i": a
  // number, "s": a text).
  // A value is a number unless its form says otherwise: an 'i' value that
  // names a text the library may read during the call (the speaker's name
  // of event 8's Unicode form), or an 's' value that is a table of texts
  // (the entry names of event 21).
  enum class Form : uint8_t { kPlain, kTextToken, kTextTable };
  struct Value {
    Value(int64_t n = 0, std::string t = {}, Form f = Form::kPlain, std::vector<std::string> entries = {})
        : number(n), text(std::move(t)), form(f), table(std::move(entries)) {}
    int64_t number;
    std::string text;
    Form form;
    std::vector<std::string> table;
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

// What a handle names; a command refuses a handle of a kind it cannot take.
enum class HandleKind : uint8_t {
  kNone,
  kWorldObject,
  kWindow,
  kGumpElement,
  kHtmlBox,
  kMacro,
  kMacroAction,
  kText,
  kBlock,
};

// The handle the library knows a client object by (0 for none): a 32-bit
// token of the live-object registry, which a 64-bit address could not be.
inline int32_t AutomationHandle(const void* object, HandleKind kind) {
  return int32_t(LiveObjects::TokenOf(object, uint8_t(kind)));
}
inline int32_t WindowHandle(const void* window) { return AutomationHandle(window, HandleKind::kWindow); }
inline int32_t ObjectHandle(const void* object) { return AutomationHandle(object, HandleKind::kWorldObject); }

// The automation interface.
class AutomationLoopServices {
 public:
  virtual ~AutomationLoopServices() = default;
  // The per-frame operation, first in each pass.
  virtual void AutomationFrame() {}
  // A loaded interface is served at every pass: while one is, the loop
  // leaves no frame out.
  virtual bool AutomationLoaded() { return false; }
};
using AutomationLoopServicesSlot = ServiceSlot<AutomationLoopServices>;
