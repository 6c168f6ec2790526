// What the window and packet commands act on: the live object a handle
// names, of the kind the command takes, and the texts the library reads
// through a handle. A handle of another kind, or one that names nothing
// live, gives no target, and the command refuses as for a broken handle
// rule.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "app/MainWindow.h"
#include "automation/CommandForm.h"
#include "gumps/Gump.h"

namespace automation::command {

// A window of class T (CGump for any). The main window carries a window
// handle too but is no CGump.
template <class T>
T* WindowNamed(uint32_t token) {
  std::optional<LiveObjects::TokenTarget> target = Named(token, {HandleKind::kWindow});
  if (!target || target->object == &g_MainWindow) return nullptr;
  auto* gump = static_cast<CGump*>(const_cast<void*>(target->object));
  if constexpr (std::is_same_v<T, CGump>)
    return gump;
  else
    return dynamic_cast<T*>(gump);
}

// A copy of a text the library may read by its handle, kept until the same
// holder is asked for the next one: the library reads it within the answer
// (mode 1) or not at all, and a copy never names freed memory.
class HeldText {
 public:
  HeldText() = default;
  HeldText(const HeldText&) = delete;
  HeldText& operator=(const HeldText&) = delete;
  ~HeldText() { Drop(); }

  uint32_t Token(std::string_view text) {
    Drop();
    text_ = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(text_.get(), text.data(), text.size());
    text_[text.size()] = '\0';
    LiveObjects::Add(text_.get());
    return LiveObjects::TokenOf(text_.get(), uint8_t(HandleKind::kText));
  }

 private:
  void Drop() {
    if (text_) LiveObjects::Remove(text_.get());
    text_.reset();
  }
  std::unique_ptr<char[]> text_;
};

// A value command on an object: the handle must name a target, whose value
// `get` gives.
template <class Value, class Target, class Get>
void TargetValue(XdrStream* s, Form form, Target* (*resolve)(uint32_t), Get get) {
  Head head;
  if (!ReadRequest(*s, head) || head.handle == 0) return Refuse(*s);
  Target* target = resolve(head.handle);
  if (!target) return Refuse(*s);
  const Value value(get(*target));
  if (!Answerable(head, value)) return Refuse(*s);
  Accept(*s);
  WriteValue(*s, head, form, value);
}

// An action command on an object with arguments of the classes Args; the
// action runs after the status. `act` answers false to refuse a request
// whose arguments name nothing it can take: it answers the action to run,
// or an empty one, and then nothing is done.
using Action = std::function<void()>;
template <class Target, class... Args, class Act>
void TargetAction(XdrStream* s, Target* (*resolve)(uint32_t), Act act) {
  Head head;
  std::tuple<Args...> args;
  const bool read = std::apply([&](auto&... a) { return ReadRequest(*s, head, a...); }, args);
  if (!read || head.handle == 0) return Refuse(*s);
  Target* target = resolve(head.handle);
  if (!target) return Refuse(*s);
  auto run = std::apply([&](const auto&... a) { return act(*target, a...); }, args);
  if (!run) return Refuse(*s);
  Accept(*s);
  run();
}

}  // namespace automation::command
