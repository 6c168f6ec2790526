// What the window and packet commands act on: the live object a handle
// names, of the kind the command takes, and the forms of their value and
// action commands. A handle of another kind, or one that names nothing
// live, gives no target, and the command refuses as for a broken handle
// rule.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <tuple>
#include <type_traits>

#include "automation/CommandForm.h"
#include "gumps/Gump.h"

namespace automation {

// A window of class T (CGump for any).
template <class T>
T* WindowNamed(uint32_t token) {
  CGump* gump = WindowOf(token);
  if constexpr (std::is_same_v<T, CGump>)
    return gump;
  else
    return dynamic_cast<T*>(gump);
}

// A global command that answers a value obtained by `get`.
template <class Value, class Get>
void GlobalValue(XdrStream* s, Form form, Get get) {
  Head head;
  if (!ReadRequest(*s, head) || head.handle != 0) return Refuse(*s);
  AnswerValue(*s, head, form, Value(get()));
}

// A value command on an object: the handle must name a target, whose value
// `get` gives.
template <class Value, class Target, class Get>
void TargetValue(XdrStream* s, Form form, Target* (*resolve)(uint32_t), Get get) {
  Head head;
  if (!ReadRequest(*s, head) || head.handle == 0) return Refuse(*s);
  Target* target = resolve(head.handle);
  if (!target) return Refuse(*s);
  AnswerValue(*s, head, form, Value(get(*target)));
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

// The window and packet families, beside the world's and the
// introspection's (automation/WorldCommands.h).
std::span<const CommandHandler> WindowCommands();
std::span<const CommandHandler> PacketCommands();

// The handle of the macro at a place of the list, 0 past its end. No
// command answers the first macro; the library starts from a handle given
// to it (the road test's).
uint32_t MacroHandleAt(size_t index);

}  // namespace automation
