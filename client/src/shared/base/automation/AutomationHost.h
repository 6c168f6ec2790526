// The automation host: the optional library beside the client, found once at
// start-up, or a do-nothing interface in its place, so that the rest of the
// client calls it without asking whether one is there.
//
// The client gives the library its command table once, calls its `Update`
// first in every pass of the main loop, tells it of events and hands it
// blocks of encoded values. Everything runs on the main thread; the library
// calls the commands from inside those calls.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "automation/AutomationAbi.h"
#include "automation/AutomationServices.h"

// The program's holder; its interface is null until `Load` ran and never
// null after. Nothing here unloads the library or releases the interface.
extern AutomationHost g_AutomationHost;

namespace automation {

// The library runs as the player, so it is loaded only when he asks for it:
// the option or the variable names its path. Without either, the two places
// relative to the working folder are tried only when the client works in
// its installation's own folder, as the program once always did: anywhere
// else the working folder is whatever folder the player happens to be in,
// and a file someone put there would run with his rights.
inline constexpr const char* kLibraryOption = "--automation-library";
inline constexpr const char* kLibraryVariable = "KO_AUTOMATION_LIBRARY";
// Each holds a slash, so the loader searches no other place.
inline constexpr const char* kLibraryPaths[] = {"./hive_server.so", "../Hive_Server/release/hive_server.so"};
inline constexpr const char* kCreateInstanceName = "HIVE_CreateInstance";

// The path the command line's option named (the program's entry reads it
// before the start-up); it comes before the variable.
void AskForLibrary(const std::string& path);
// The path asked for: the option's, else the variable's; empty when neither.
std::string AskedLibrary();
// Why the library at `path` is not loaded, or empty when it may be: the
// file or its folder can be changed by another user than the player or the
// superuser (a group or everyone may write it, or another user owns it),
// or a relative path does not lead below the installation folder.
std::string LibraryRefusal(const std::string& path, const std::string& installFolder, bool relativeAllowed);
// The paths tried, in order: the one asked for alone, else the two places
// when the working folder is the installation folder, else none.
std::vector<std::string> LibraryPlaces(const std::string& installFolder);

// Finds and starts the library for the installation in `installFolder`
// (false when it refused to start); every failure leaves the do-nothing
// interface in the holder.
bool Load(const std::string& installFolder = {});
// Nulls the holder's interface, as the program's start does.
void Reset();
// True while the holder has the do-nothing interface.
bool UsingNullInterface();

// The library's turn at the start of a main-loop pass.
void Update();

// One event value: a number or a text address ('s'; event 21 passes a table
// of texts there).
struct EventArg {
  int32_t number = 0;
  const void* address = nullptr;
};
// Raises an event of the event table with values in the order of its
// format; an id or format not in the table is not raised.
void RaiseEvent(int32_t id, const char* format, std::span<const EventArg> values);
// The format the event table gives an id (null when the id is not raised).
const char* EventFormat(int32_t id, const char* candidate = nullptr);

// A request with a block that lives only until the call returns.
void Request(int32_t id, const void* data);

// True on the thread that loaded the library (the main thread).
bool OnMainThread();

}  // namespace automation

// The host behind the application's automation seam.
class AutomationHostServices : public AutomationServices {
 public:
  void Load(const std::string& installFolder) override;
  void NotifyEvent(int event, const char* format, int value) override;
  void NotifyEventValues(int event, const char* format, const std::vector<Value>& values) override;
  void NotifyWindowEvent(int event, CGump* window, const char* text) override;
  void HandRequest(int request, const EncodedValueArray& block) override;
};

// Installs the host, its paperdoll event and the main loop's per-pass call,
// for the rest of the process.
void InstallAutomationHost();
