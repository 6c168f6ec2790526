// The request and answer form every automation command follows, shared by
// the command families' files: the head of a request, the refusal, the
// value written by mode, and the lookup of a handle's live object.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>

#include "app/MemoryManager.h"
#include "automation/AutomationAbi.h"
#include "automation/AutomationHost.h"
#include "automation/AutomationServices.h"
#include "automation/xdr/XdrStream.h"
#include "automation/xdr/XdrValues.h"

class CDrawItem;
class CGump;

namespace automation {

// How a value command answers: a stored value plainly, one obtained by
// calling an operation framed (its width or length first).
enum class Form : uint8_t { kPlain, kFramed };

// The head of every request.
struct Head {
  int32_t mode = 0;
  int32_t length = 0;
  uint32_t handle = 0;
};

constexpr int32_t kModeInteger = 0;
constexpr int32_t kModeText = 1;
constexpr int32_t kModeBytes = 2;

// Reads the head and the arguments; false when the request is refused
// before any handle is looked at.
template <class... Args>
bool ReadRequest(XdrStream& s, Head& head, Args&... args) {
  s.ReadInt(head.mode);
  if (head.mode == kModeBytes) s.ReadInt(head.length);
  s.ReadIntAlias(head.handle);
  (s.ReadInto(args), ...);
  return !s.Failed() && OnMainThread();
}

void Refuse(XdrStream& s);
void Accept(XdrStream& s);

// The live object a token names, of one of the kinds asked for.
std::optional<LiveObjects::TokenTarget> Named(uint32_t token, std::initializer_list<HandleKind> kinds);

// Whether the value can be written in the mode asked.
bool Answerable(const Head& head, const XDRType& value);
void WriteValue(XdrStream& s, const Head& head, Form form, const XDRType& value);

// The common tail of a value command: refuse what cannot be answered, else
// the status, the mode and the value.
void AnswerValue(XdrStream& s, const Head& head, Form form, const XDRType& value);

// The objects handles name: a world object of class T (null for a token of
// another kind or class), a window.
CDrawItem* DrawItemOf(uint32_t token);
template <class T>
T* WorldObjectOf(uint32_t token) {
  return dynamic_cast<T*>(DrawItemOf(token));
}
CGump* WindowOf(uint32_t token);

// A text the library reads by token: a copy kept for one owner and purpose
// while it says the same, so that its token stays while the text does (0
// for no text). Copies of owners that are gone are dropped as new ones come.
uint32_t TextToken(const void* owner, int purpose, const char* text);

// A command of a family's table, by its number (1 to 157).
struct CommandHandler {
  int number;
  void (*handler)(XdrStream*);
};

// Puts a family's handlers into the command table (157 entries and the null
// entry) at their numbers. A row whose number is no command's is reported
// and left out, so that it writes neither before the table nor over its null
// entry; answers how many rows were left out.
int PlaceHandlers(std::span<AutomationCommandEntry> table, std::span<const CommandHandler> family);

// The bytes a token lets the library read: a text up to its terminator, a
// block of command 14 whole; nothing of any other object.
std::span<const uint8_t> Readable(uint32_t token);

}  // namespace automation
