#include "automation/AutomationHost.h"

#include <atomic>
#include <cstring>
#include <thread>
#include <utility>

#include "app/EntryLinks.h"
#include "app/KOReport.h"
#include "automation/AutomationCommands.h"
#include "automation/xdr/EncodedValue.h"
#include "automation/xdr/XdrValues.h"
#include "net/PaperdollPackets.h"
#include "platform/platform.h"
#include "platform/shared_library.h"

AutomationHost g_AutomationHost = {nullptr, nullptr};

namespace {

// The do-nothing interface: the operation table and a count that starts at 1.
struct NullAutomationInterface {
  AutomationInterface base;
  std::atomic<uint32_t> count{1};
};

int32_t NullQueryInterface(AutomationInterface*, const void*, void** out) {
  if (out) *out = nullptr;
  return kAutomationNoInterface;
}

uint32_t NullAddRef(AutomationInterface* self) {
  return ++reinterpret_cast<NullAutomationInterface*>(self)->count;
}

// The one do-nothing interface of the process: a start-up run again (the
// tests run many in one process) takes it up again rather than making
// another that nothing would free.
NullAutomationInterface* g_nullInterface = nullptr;

uint32_t NullRelease(AutomationInterface* self) {
  auto* object = reinterpret_cast<NullAutomationInterface*>(self);
  const uint32_t left = --object->count;
  if (left == 0) {
    if (object == g_nullInterface) g_nullInterface = nullptr;
    delete object;
  }
  return left;
}

void NullRegisterCommandTable(AutomationInterface*, const AutomationCommandEntry*) {}
void NullRequest(AutomationInterface*, int32_t, const void*) {}
void NullEvent(AutomationInterface*, int32_t, const char*, ...) {}
void NullUpdate(AutomationInterface*) {}

const AutomationInterfaceOps kNullOps = {
    NullQueryInterface, NullAddRef, NullRelease, NullRegisterCommandTable, NullRequest, NullEvent, NullUpdate,
};

void InstallNullInterface() {
  if (!g_nullInterface) {
    g_nullInterface = new NullAutomationInterface;
    g_nullInterface->base.ops = &kNullOps;
  }
  g_AutomationHost.interface = &g_nullInterface->base;
}

std::thread::id g_mainThread;

// The events the client raises, with their formats; nothing else is raised.
struct EventRow {
  int32_t id;
  const char* format;
};
// Two rows for 8: the 8-bit form and the Unicode one.
constexpr EventRow kEvents[] = {
    {0, "i"},       {1, "iii"},       {3, "i"},    {4, "i"},      {5, "iiiiiiiiiiiii"}, {6, "iii"},
    {7, "i"},       {8, "iiiiiss"},   {8, "iiiiisi"}, {10, "ii"}, {11, "ii"},   {13, "iii"},
    {14, "i"},      {16, "iiiiiss"},  {17, "iiiii"}, {18, "ii"},   {19, "iii"},  {21, "isiis"},
    {22, "i"},      {23, "iiiiii"},   {24, "i"},    {25, "isii"},  {26, "is"},   {30, "ss"},
    {50, "iisi"},   {51, "is"},
};

// The event operation takes its values as a variable argument list, whose
// types the callee reads from the format: each letter gets exactly its type
// ('i' an int32_t, 's' a pointer), never a 64-bit stand-in for both.
template <char Letter>
auto Pass(const automation::EventArg& value) {
  if constexpr (Letter == 'i') {
    return value.number;
  } else {
    return static_cast<const char*>(value.address);
  }
}

template <char... Letters, size_t... I>
void CallEvent(AutomationInterface* i, int32_t id, const char* format, const automation::EventArg* values,
               std::index_sequence<I...>) {
  i->ops->Event(i, id, format, Pass<Letters>(values[I])...);
}

using EventCaller = void (*)(AutomationInterface*, int32_t, const char*, const automation::EventArg*);

template <char... Letters>
void Call(AutomationInterface* i, int32_t id, const char* format, const automation::EventArg* values) {
  CallEvent<Letters...>(i, id, format, values, std::make_index_sequence<sizeof...(Letters)>());
}

struct Caller {
  const char* format;
  EventCaller call;
};
constexpr Caller kCallers[] = {
    {"i", Call<'i'>},
    {"ii", Call<'i', 'i'>},
    {"iii", Call<'i', 'i', 'i'>},
    {"iiiii", Call<'i', 'i', 'i', 'i', 'i'>},
    {"iiiiii", Call<'i', 'i', 'i', 'i', 'i', 'i'>},
    {"iiiiiiiiiiiii", Call<'i', 'i', 'i', 'i', 'i', 'i', 'i', 'i', 'i', 'i', 'i', 'i', 'i'>},
    {"iiiiiss", Call<'i', 'i', 'i', 'i', 'i', 's', 's'>},
    {"iiiiisi", Call<'i', 'i', 'i', 'i', 'i', 's', 'i'>},
    {"isiis", Call<'i', 's', 'i', 'i', 's'>},
    {"isii", Call<'i', 's', 'i', 'i'>},
    {"is", Call<'i', 's'>},
    {"ss", Call<'s', 's'>},
    {"iisi", Call<'i', 'i', 's', 'i'>},
};

EventCaller CallerFor(const char* format) {
  for (const Caller& c : kCallers)
    if (std::strcmp(c.format, format) == 0) return c.call;
  return nullptr;
}

}  // namespace

namespace automation {

bool Load(std::span<const char* const> paths) {
  g_mainThread = std::this_thread::get_id();
  g_AutomationHost.module = nullptr;
  for (const char* path : paths) {
    if (g_AutomationHost.module) break;
    g_AutomationHost.module = plat::OpenSharedLibrary("automation", path);
  }
  if (!g_AutomationHost.module) {
    InstallNullInterface();
    return true;
  }
  HiveCreateInstanceFunction create = nullptr;
  if (!plat::ResolveFunction(create, g_AutomationHost.module, "automation", "hive_server.so",
                             kCreateInstanceName)) {
    InstallNullInterface();
    return true;
  }
  if (create(&g_AutomationHost) && g_AutomationHost.interface) {
    AutomationInterface* i = g_AutomationHost.interface;
    i->ops->RegisterCommandTable(i, GetAutomationCommandTable());
    return true;
  }
  // What the library may have left in the holder is not released: it
  // refused to start, and its state is its own.
  InstallNullInterface();
  return false;
}

void Reset() { g_AutomationHost.interface = nullptr; }

bool UsingNullInterface() {
  return g_AutomationHost.interface && g_AutomationHost.interface->ops == &kNullOps;
}

void Update() {
  if (AutomationInterface* i = g_AutomationHost.interface) i->ops->Update(i);
}

const char* EventFormat(int32_t id, const char* candidate) {
  const char* found = nullptr;
  for (const EventRow& row : kEvents) {
    if (row.id != id) continue;
    if (!candidate || std::strcmp(candidate, row.format) == 0) return row.format;
    found = found ? found : row.format;
  }
  return candidate ? nullptr : found;
}

void RaiseEvent(int32_t id, const char* format, std::span<const EventArg> values) {
  AutomationInterface* i = g_AutomationHost.interface;
  if (!i || !format) return;
  const char* listed = EventFormat(id, format);
  if (!listed || std::strlen(listed) != values.size()) {
    KOReport::warning("automation: event %d with format '%s' is not in the event table\n", int(id), format);
    return;
  }
  if (EventCaller call = CallerFor(listed)) call(i, id, listed, values.data());
}

void Request(int32_t id, const void* data) {
  if (AutomationInterface* i = g_AutomationHost.interface) i->ops->Request(i, id, data);
}

// Before the library is loaded nothing can call from elsewhere.
bool OnMainThread() { return g_mainThread == std::thread::id() || std::this_thread::get_id() == g_mainThread; }

}  // namespace automation

void AutomationHostServices::Load() { automation::Load(); }

void AutomationHostServices::NotifyEvent(int event, const char* format, int value) {
  const automation::EventArg arg{int32_t(value), nullptr};
  automation::RaiseEvent(event, format, {&arg, 1});
}

void AutomationHostServices::NotifyEventValues(int event, const char* format, const std::vector<Value>& values) {
  // Texts and tables keep their storage for the call; a text passed as an
  // 'i' value is named by a token that is dropped when the call returns.
  std::vector<automation::EventArg> args(values.size());
  std::vector<std::vector<const char*>> tables;
  tables.reserve(values.size());
  std::vector<const void*> tokened;
  for (size_t n = 0; n < values.size(); ++n) {
    const Value& v = values[n];
    const char letter = format && n < std::strlen(format) ? format[n] : 'i';
    switch (v.form) {
      case Form::kPlain:
        if (letter == 's') args[n].address = v.text.c_str();
        else args[n].number = int32_t(v.number);
        break;
      case Form::kTextToken:
        LiveObjects::Add(v.text.c_str());
        tokened.push_back(v.text.c_str());
        args[n].number = AutomationHandle(v.text.c_str(), HandleKind::kText);
        break;
      case Form::kTextTable: {
        std::vector<const char*>& table = tables.emplace_back();
        for (const std::string& entry : v.table) table.push_back(entry.empty() ? nullptr : entry.c_str());
        args[n].address = table.data();
        break;
      }
    }
  }
  automation::RaiseEvent(event, format, args);
  for (const void* text : tokened) LiveObjects::Remove(text);
}

void AutomationHostServices::NotifyWindowEvent(int event, CGump* window, const char* text) {
  const automation::EventArg args[] = {{WindowHandle(window), nullptr}, {0, text ? text : ""}};
  const char* format = automation::EventFormat(event);
  if (!format) return;
  automation::RaiseEvent(event, format, {args, std::strlen(format) == 1 ? 1u : 2u});
}

// The library gets the address of the caller's array, which goes when the
// call returns.
void AutomationHostServices::HandRequest(int request, const EncodedValueArray& block) {
  automation::Request(request, &block);
}

namespace {
AutomationHostServices g_hostServices;

// The paperdoll packet's event: the window, the serial, the title, the war
// flag.
class PaperdollEvents : public PaperdollPacketServices {
 public:
  void PaperdollOpened(CGump* window, uint32_t serial, const char* title, int32_t war) override {
    const automation::EventArg args[] = {
        {WindowHandle(window), nullptr}, {int32_t(serial), nullptr}, {0, title ? title : ""}, {war, nullptr}};
    automation::RaiseEvent(50, "iisi", args);
  }
};
PaperdollEvents g_paperdollEvents;

// A text sent for a value that is not one breaks the library's side of the
// contract: the box, then the end of the process with a code that says so.
constexpr int kTextForValueExitCode = 3;

void EndForTextInValue(const char* caption, const char* text) {
  plat::MessageBox(text, caption, plat::BoxButtons::Ok, plat::BoxIcon::Error);
  plat::ExitProcess(kTextForValueExitCode);
}
}  // namespace

void InstallAutomationHost() {
  SetXdrTypeFaultHandler(EndForTextInValue);
  AutomationServicesSlot::Set(&g_hostServices);
  PaperdollPacketServicesSlot::Set(&g_paperdollEvents);
}
