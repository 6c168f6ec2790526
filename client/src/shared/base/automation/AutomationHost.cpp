#include "automation/AutomationHost.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>

#include "app/KOReport.h"
#include "automation/AutomationCommands.h"
#include "automation/AutomationServices.h"
#include "automation/xdr/EncodedValue.h"
#include "automation/xdr/XdrValues.h"
#include "net/PaperdollPackets.h"
#include "platform/folders.h"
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

std::string g_askedLibrary;

std::string ParentFolder(const std::string& path) {
  const size_t cut = path.find_last_of('/');
  if (cut == std::string::npos) return ".";
  return cut == 0 ? std::string("/") : path.substr(0, cut);
}

// Whether `path` lies below `folder` (both canonical).
bool Below(const std::string& path, const std::string& folder) {
  if (folder == "/") return path.size() > 1;
  return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

// Why a user other than the player or the superuser could change the file
// or folder; empty when none can.
std::string OthersMayChange(const std::string& path, const char* what) {
  plat::FileOwner owner;
  if (!plat::StatOwner(path, &owner)) return std::string(what) + " '" + path + "' cannot be examined";
  const std::string named = std::string(what) + " '" + path + "'";
  if (owner.user != plat::CurrentUser() && owner.user != 0)
    return named + " belongs to another user (" + std::to_string(owner.user) + ")";
  if (owner.othersWritable) return named + " can be written by every user";
  if (owner.groupWritable) return named + " can be written by its group";
  return {};
}

// A library found or asked for and not loaded: the player reads why in the
// log and on the terminal. The one he asked for is the only one tried.
void ReportRefusal(const std::string& path, const std::string& why, bool asked) {
  const char* after = asked ? "; the client starts without automation" : "";
  KOReport::warning("automation: the library '%s' is not loaded: %s%s.\n", path.c_str(), why.c_str(), after);
  fprintf(stderr, "ko: the automation library '%s' is not loaded: %s%s.\n", path.c_str(), why.c_str(), after);
}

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

void AskForLibrary(const std::string& path) { g_askedLibrary = path; }

std::string AskedLibrary() {
  return g_askedLibrary.empty() ? plat::EnvironmentValue(kLibraryVariable) : g_askedLibrary;
}

std::string LibraryRefusal(const std::string& path, const std::string& installFolder, bool relativeAllowed) {
  const std::optional<std::string> file = plat::CanonicalPath(path);
  if (!file) return "there is no such file";
  if (!relativeAllowed && !path.starts_with('/')) {
    const std::optional<std::string> install = plat::CanonicalPath(installFolder);
    if (!install || !Below(*file, *install))
      return "a relative path must lead below the installation folder '" + installFolder + "'";
  }
  if (std::string why = OthersMayChange(*file, "the file"); !why.empty()) return why;
  return OthersMayChange(ParentFolder(*file), "its folder");
}

std::vector<std::string> LibraryPlaces(const std::string& installFolder) {
  if (std::string asked = AskedLibrary(); !asked.empty()) return {asked};
  const std::optional<std::string> here = plat::CanonicalPath(plat::CurrentFolder());
  const std::optional<std::string> install =
      installFolder.empty() ? std::nullopt : plat::CanonicalPath(installFolder);
  if (!here || !install || *here != *install) return {};
  return {std::begin(kLibraryPaths), std::end(kLibraryPaths)};
}

bool Load(const std::string& installFolder) {
  g_mainThread = std::this_thread::get_id();
  g_AutomationHost.module = nullptr;
  // A place the client looks at by itself may hold nothing; a library the
  // player named must be there.
  const bool asked = !AskedLibrary().empty();
  for (const std::string& path : LibraryPlaces(installFolder)) {
    if (!asked && !plat::CanonicalPath(path)) continue;
    if (std::string why = LibraryRefusal(path, installFolder, !asked); !why.empty()) {
      ReportRefusal(path, why, asked);
      continue;
    }
    // The path checked is the one opened: no link is followed again.
    const std::string checked = *plat::CanonicalPath(path);
    g_AutomationHost.module = plat::OpenSharedLibrary("automation", checked);
    if (g_AutomationHost.module) {
      // The log names the file alone, not the folders of the machine.
      KOReport::message("automation: loaded the library '%s'.\n", checked.substr(checked.find_last_of('/') + 1).c_str());
      break;
    }
    ReportRefusal(path, plat::LastError(), asked);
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

void AutomationHostServices::Load(const std::string& installFolder) { automation::Load(installFolder); }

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

namespace {
// The loaded library's frame, from the host's start to the end of the
// process (the library is never unloaded).
class AutomationLoop : public AutomationLoopServices {
 public:
  void AutomationFrame() override { automation::Update(); }
  bool AutomationLoaded() override { return g_AutomationHost.module != nullptr; }
};
AutomationLoop g_automationLoop;
}  // namespace

void InstallAutomationHost() {
  SetXdrTypeFaultHandler(EndForTextInValue);
  AutomationServicesSlot::Set(&g_hostServices);
  PaperdollPacketServicesSlot::Set(&g_paperdollEvents);
  AutomationLoopServicesSlot::Set(&g_automationLoop);
}
