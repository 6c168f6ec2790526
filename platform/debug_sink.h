// Where the text of plat::DebugOutput goes besides the headless record: the
// program's log. The terminal a user started the program from is not a
// debugger, so nothing goes there.
#pragma once

#include <functional>
#include <string>

namespace plat {

using DebugSink = std::function<void(const std::string& text)>;
// An empty sink drops the text (the headless record stays).
void SetDebugSink(DebugSink sink);

}  // namespace plat
