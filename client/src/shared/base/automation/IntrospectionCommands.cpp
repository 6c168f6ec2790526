// The automation commands that measure windows, find one by class name and
// compare a window's picture or the whole screen with a reference BMP.
#include "automation/WorldCommands.h"

#include <optional>
#include <tuple>

#include "gumps/Gump.h"
#include "gumps/GumpIntrospection.h"
#include "render/BitmapCompare.h"

namespace automation {

namespace {

// A value of a window, answered framed; a token of another kind refuses.
template <class Value, class... Args, class Get>
void WindowValue(XdrStream* s, Get get) {
  Head head;
  std::tuple<Args...> args;
  const bool read = std::apply([&](Args&... a) { return ReadRequest(*s, head, a...); }, args);
  CGump* window = read ? WindowOf(head.handle) : nullptr;
  if (!window) return Refuse(*s);
  AnswerValue(*s, head, Form::kFramed, std::apply([&](Args&... a) { return Value(get(window, a...)); }, args));
}

void SizeWord(XdrStream* s) {
  WindowValue<XdrUInt>(s, [](CGump* g) { return g->GetSizeWord(); });
}
void Rect(XdrStream* s) {
  WindowValue<XdrRect>(s, [](CGump* g) {
    int32_t rect[4];
    g->GetRect(rect);
    return XdrRectValue{rect[0], rect[1], rect[2], rect[3]};
  });
}
void WindowMatchesBmp(XdrStream* s) {
  WindowValue<XdrBool, XdrText>(s, [](CGump* g, XdrText& path) { return uint8_t(g->CompareWithBitmapFile(path.Get())); });
}

// The global ones take a text and no handle.
template <class Value, class Get>
void GlobalTextValue(XdrStream* s, Get get) {
  Head head;
  XdrText text;
  if (!ReadRequest(*s, head, text) || head.handle != 0) return Refuse(*s);
  AnswerValue(*s, head, Form::kFramed, Value(get(text.Get())));
}
void FindGump(XdrStream* s) {
  // No window found, like a gone one, has the handle 0.
  GlobalTextValue<XdrWindowHandle>(s, [](const char* name) { return uint32_t(WindowHandle(FindGumpByName(name))); });
}
void ScreenMatchesBmp(XdrStream* s) {
  GlobalTextValue<XdrBool>(s, [](const char* path) { return uint8_t(CompareScreenWithBitmapFile(path)); });
}

constexpr CommandHandler kIntrospectionCommands[] = {
    {96, SizeWord}, {97, Rect}, {98, WindowMatchesBmp}, {127, FindGump}, {129, ScreenMatchesBmp},
};

}  // namespace

std::span<const CommandHandler> IntrospectionCommands() { return kIntrospectionCommands; }

}  // namespace automation
