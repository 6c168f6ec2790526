/*
 * Builds the command table that the automation library calls into, and carries out the commands
 * that read client state, manage memory blocks or end the program. An entry pairs an id, made at
 * compile time from the command's name, with a handler that takes its request from a stream and
 * puts the answer on the same stream. Command numbers start at 1, so command n sits at index n - 1
 * in both the names and the table. Blocks, the player's name and the main window go out as
 * LiveObjects tokens, not as addresses.
 */
#include "automation/AutomationCommands.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <span>
#include <utility>
#include <cstdlib>
#include <cstring>

#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/MainWindow.h"
#include "app/MemoryManager.h"
#include "app/Presentation.h"
#include "audio/MusicManager.h"
#include "automation/AutomationHost.h"
#include "automation/AutomationServices.h"
#include "automation/CommandForm.h"
#include "automation/CommandTargets.h"
#include "automation/WorldCommands.h"
#include "automation/xdr/XdrStream.h"
#include "automation/xdr/XdrValues.h"
#include "net/PacketManager.h"
#include "net/Sockets.h"
#include "platform/platform.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

namespace {

// The names, in table order; a name is the command's identifier.
constexpr const char* kNames[automation::kCommandCount] = {
    "PlayerHandle",   "EditServer",     "InWorld",        "BackBufferW",    "BackBufferH",
    "Sound",          "Music",          "Footsteps",      "ReverseSpeakers", "SoundVol",
    "MusicVol",       "AllowPathfind",  "NotorietyQuery", "Allocate",       "Free",
    "Exit",           "OpenPaperdoll",  "SetWarMode",     "TargetObject",   "EndTargeting",
    "Version",        "ObjPosition",    "ObjTileName",    "AddToContainer", "RemoveFromWorld",
    "EquipOn",        "CanReach",       "OnTile",         "AddBark",        "IsMobile",
    "IsContainer",    "ScreenX",        "ScreenY",        "ObjGraphic",     "ObjAmount",
    "ObjHue",         "ObjNext",        "ObjPrev",        "IsDropOnScroll", "IsEquipped",
    "IsInside",       "IsMovable",      "ObjPair",        "SendUse",        "SendDrop",
    "ObjSerial",      "ObjParent",      "ObjWordAfter",   "ObjName",        "FirstInside",
    "WarFlag",        "IsDead",         "LayerItem",      "UseSkill",       "Say",
    "PlayerName",     "SendPacket",     "ShardName",      "GameConnected",  "MainWindow",
    "UseObject",      "PickUp",         "AlwaysOne",      "IsContainerArt", "IsMapArt",
    "FindBySerial",   "FirstObject",    "ObjShownTick",   "ObjWordAfter2",  "IsStretchedLand",
    "ElemParent",     "ElemPage",       "ElemOwnPage",    "ElemGroup",      "ElemX",
    "ElemY",          "ElemWidth",      "ElemHeight",     "ElemArt1",       "ElemArt2",
    "ElemId",         "ElemFirstChild", "ElemNext",       "ElemLink",       "ElemKind",
    "ElemPress",      "BringToFront",   "MoveTo",         "LButtonDown",    "LButtonUp",
    "RButtonUp",      "ChildEnter",     "GumpX",          "GumpY",          "GumpNothing",
    "GumpSize",       "GumpRect",       "GumpMatchBmp",   "CreateChar",     "GumpClassName",
    "IsButton",       "IsContainerGump", "IsListBox",     "GumpVisible",    "GumpClassName2",
    "GumpNext",       "GumpPrev",       "GumpFirstChild", "GumpLastChild",  "GumpArt",
    "GumpObject",     "GumpSerial",     "BookClick",      "PacketLength",   "PacketCount",
    "BuildWarMode",   "BuildEncoded",   "SelectServer",   "ShardId",        "SetInputText",
    "SetLoginFields", "BackMostGump",   "ServerList",     "AccountLogin",   "ProfessionGump",
    "OpenGump",       "FindGump",       "CloseAllGumps",  "ScreenMatchBmp", "GameWidth",
    "GameHeight",     "SendRawD7",      "ActionType",     "ActionNumber",   "ActionText",
    "ActionField1",   "ActionField2",   "MacroKey",       "MacroKeyName",   "MacroNumber1",
    "MacroNumber2",   "MacroNumber3",   "MacroActions",   "MacroFirstAct",  "MacroNext",
    "ExportMacros",   "WalkStep",       "SelectOptTab",   "CurrentSong",    "ListScroll",
    "GumpDisposable", "CastSpell",      "HtmlText",       "HtmlBox",        "GumpFirstElem",
    "PressedElem",    "FocusedEntry",
};

using Id = std::array<uint8_t, automation::kCommandIdBytes>;

// Copies at most 16 characters and leaves the rest zero: "Free" becomes its four letters and then
// zero bytes to the end. Two names with the same first 16 characters would get the same id, so a
// new name must differ within them.
constexpr Id MakeId(const char* name) {
  Id id{};
  for (size_t i = 0; i < 16 && name[i] != '\0'; ++i) id[i] = uint8_t(name[i]);
  return id;
}

template <size_t... I>
constexpr std::array<Id, sizeof...(I)> MakeIds(std::index_sequence<I...>) {
  // Expands to one MakeId call for each index. With fewer names than kCommandCount the remaining
  // pointers would be null, and reading through one is no constant expression, so the build stops
  // instead of giving out an empty id.
  return {MakeId(kNames[I])...};
}
constexpr std::array<Id, automation::kCommandCount> kIds =
    MakeIds(std::make_index_sequence<automation::kCommandCount>());

using automation::Form;
using automation::Head;
using automation::Refuse;
using automation::Accept;
using automation::ReadRequest;
using automation::Named;
using automation::Answerable;
using automation::WriteValue;
using automation::GlobalValue;

// Brings a setting down to 0 or 1 for the wire, so a stored 2 or -1 is answered as 1.
uint8_t Truth(int32_t setting) { return setting != 0 ? 1 : 0; }

// Texts the library reads by token live in the registry for the program's
// run: the player's name is the configuration's own buffer.
uint32_t PlayerNameToken() {
  // Generation 0 means the buffer is not registered yet. It is added on the first request, and
  // later requests find the same entry.
  if (LiveObjects::GenerationOf(g_Config.playerName) == 0) LiveObjects::Add(g_Config.playerName);
  return LiveObjects::TokenOf(g_Config.playerName, uint8_t(HandleKind::kText));
}

uint32_t MainWindowToken() {
  // Before the window is created the answer is token 0, and nothing is put in the registry.
  if (!g_MainWindow.created) return 0;
  if (LiveObjects::GenerationOf(&g_MainWindow) == 0) LiveObjects::Add(&g_MainWindow);
  return LiveObjects::TokenOf(&g_MainWindow, uint8_t(HandleKind::kWindow));
}

void PlayerHandle(XdrStream* s) {
  GlobalValue<XdrPlayerHandle>(s, Form::kPlain, [] { return uint32_t(ObjectHandle(WorldLists::player)); });
}
void EditServer(XdrStream* s) {
  GlobalValue<XdrAddress>(s, Form::kPlain, [] { return g_Config.editServerAddress; });
}
void InWorld(XdrStream* s) {
  GlobalValue<XdrFlag>(s, Form::kPlain, [] { return uint32_t(gInWorld != 0); });
}
// The value is the width of the game area in g_Screen, whereas command 130 answers with
// GetGameWindowWidth; the two are separate sources.
void BackBufferWidth(XdrStream* s) {
  GlobalValue<XdrInt>(s, Form::kPlain, [] { return int32_t(g_Screen.gameAreaWidth); });
}
void BackBufferHeight(XdrStream* s) {
  GlobalValue<XdrInt>(s, Form::kPlain, [] { return int32_t(g_Screen.gameAreaHeight); });
}
void Sound(XdrStream* s) {
  GlobalValue<XdrBool>(s, Form::kPlain, [] { return Truth(g_Config.sound); });
}
void Music(XdrStream* s) {
  GlobalValue<XdrBool>(s, Form::kPlain, [] { return Truth(g_Config.music); });
}
void Footsteps(XdrStream* s) {
  GlobalValue<XdrBool>(s, Form::kPlain, [] { return Truth(g_Config.footsteps); });
}
void ReverseSpeakers(XdrStream* s) {
  GlobalValue<XdrBool>(s, Form::kPlain, [] { return Truth(g_Config.reverseSpeakers); });
}
// The volume goes out as it is stored, not brought down to 0 or 1 like the switches around it.
void SoundVol(XdrStream* s) {
  GlobalValue<XdrVolume>(s, Form::kPlain, [] { return g_Config.soundVol; });
}
void MusicVol(XdrStream* s) {
  GlobalValue<XdrVolume>(s, Form::kPlain, [] { return g_Config.musicVol; });
}
void AllowPathfind(XdrStream* s) {
  GlobalValue<XdrBool>(s, Form::kPlain, [] { return Truth(g_Config.allowPathfind); });
}
void NotorietyQuery(XdrStream* s) {
  GlobalValue<XdrBool>(s, Form::kPlain, [] { return Truth(g_Config.notorietyQuery); });
}

// A block for the library, named by a token that carries its size, so that
// mode 2 reads and command 15 frees only what was given out. A size the
// block limit refuses, or a failed allocation, answers 0.
void Allocate(XdrStream* s) {
  Head head;
  XdrLength bytes;
  // A block belongs to no object, so a request that names one with a handle other than 0 is
  // refused before anything is allocated.
  if (!ReadRequest(*s, head, bytes) || head.handle != 0) return Refuse(*s);
  const uint32_t n = bytes.Get();
  uint32_t token = 0;
  if (n <= uint32_t(automation::kMaxBlockBytes)) {
    // A size of 0 still allocates one byte, since calloc(1, 0) may return null and would then look
    // like a failure; the token carries the size asked for, 0. The memory is zeroed, so the
    // library never reads what an earlier use left there.
    if (void* block = std::calloc(1, n == 0 ? 1 : n)) {
      LiveObjects::Add(block);
      token = LiveObjects::TokenOf(block, uint8_t(HandleKind::kBlock), n);
    }
  }
  const XdrBlockHandle value(token);
  // The check needs the finished value, so it comes after the allocation. If the answer cannot be
  // given, the library never learns the token and could not free the block, so the registration
  // and the memory are both undone here.
  if (!Answerable(head, value)) {
    if (token != 0) {
      // The address is looked up while the block is still registered, since the token is resolved
      // through the registry.
      void* block = const_cast<void*>(LiveObjects::FromToken(token)->object);
      LiveObjects::Remove(block);
      std::free(block);
    }
    return Refuse(*s);
  }
  Accept(*s);
  WriteValue(*s, head, Form::kFramed, value);
}

void Free(XdrStream* s) {
  Head head;
  XdrBlockHandle block;
  if (!ReadRequest(*s, head, block) || head.handle != 0) return Refuse(*s);
  // Only a token of the block kind is taken. One for the player's name or the main window is
  // refused, because that memory did not come from calloc and must not reach free.
  std::optional<LiveObjects::TokenTarget> target = Named(block.Get(), {HandleKind::kBlock});
  if (!target) return Refuse(*s);
  Accept(*s);
  void* memory = const_cast<void*>(target->object);
  // The entry leaves the registry before the memory is freed, so the registry never holds the
  // address of a freed block. The answer is the bare acceptance, with no value after it.
  LiveObjects::Remove(memory);
  std::free(memory);
}

// The end the library asks for: the report log is written as it goes, so
// nothing is left to flush; no exit list, no desktop save.
void Exit(XdrStream* s) {
  Head head;
  XdrCode code;
  // A request that cannot be read, or that carries a handle, is refused and the program runs on;
  // otherwise the request's own code becomes the exit code.
  if (!ReadRequest(*s, head, code) || head.handle != 0) return Refuse(*s);
  Accept(*s);
  plat::ExitProcess(code.Get());
}

void Version(XdrStream* s) {
  GlobalValue<XdrInt>(s, Form::kPlain, [] { return int32_t(2); });
}
void PlayerName(XdrStream* s) {
  GlobalValue<XdrTextHandle>(s, Form::kPlain, PlayerNameToken);
}
void GameConnected(XdrStream* s) {
  GlobalValue<XdrBool>(s, Form::kFramed, [] { return IsGameSockOpen(); });
}
void MainWindow(XdrStream* s) {
  GlobalValue<XdrWindowHandle>(s, Form::kPlain, MainWindowToken);
}
void GameWidth(XdrStream* s) {
  GlobalValue<XdrInt>(s, Form::kFramed, [] { return int32_t(GetGameWindowWidth()); });
}
void GameHeight(XdrStream* s) {
  GlobalValue<XdrInt>(s, Form::kFramed, [] { return int32_t(GetGameWindowHeight()); });
}
void CurrentSong(XdrStream* s) {
  GlobalValue<XdrShort>(s, Form::kFramed, [] { return MusicManager::GetCurrentSong(); });
}

// The client-state commands and the blocks; the other families are in
// files of their own.
constexpr automation::CommandHandler kStateCommands[] = {
    {1, PlayerHandle},   {2, EditServer},      {3, InWorld},        {4, BackBufferWidth},
    {5, BackBufferHeight}, {6, Sound},         {7, Music},          {8, Footsteps},
    {9, ReverseSpeakers}, {10, SoundVol},      {11, MusicVol},      {12, AllowPathfind},
    {13, NotorietyQuery}, {14, Allocate},      {15, Free},          {16, Exit},
    {21, Version},       {56, PlayerName},     {59, GameConnected}, {60, MainWindow},
    {130, GameWidth},    {131, GameHeight},    {149, CurrentSong},
};

// Works in two passes: every entry first gets its id and a null handler, then each family writes
// its handlers over the nulls. The array has one entry more than there are commands, for the end
// mark.
std::array<AutomationCommandEntry, automation::kCommandCount + 1> BuildTable() {
  std::array<AutomationCommandEntry, automation::kCommandCount + 1> table{};
  // Every number has its handler in one of the families (the table's test
  // holds that none is left null).
  for (int n = 0; n < automation::kCommandCount; ++n) table[size_t(n)] = {kIds[size_t(n)].data(), nullptr};
  // Should two families name the same number, the later one in this list wins, since PlaceHandlers
  // overwrites what it finds.
  for (auto family : {std::span<const automation::CommandHandler>(kStateCommands), automation::WorldCommands(),
                      automation::IntrospectionCommands(), automation::WindowCommands(), automation::PacketCommands()})
    automation::PlaceHandlers(table, family);
  // The null pair is how a reader of the table finds its end, as no count is passed along with it.
  table[automation::kCommandCount] = {nullptr, nullptr};
  return table;
}

}  // namespace

// Writes only the handler of each row and leaves the id alone, so the ids must be in place from
// elsewhere. The row {130, GameWidth} goes to index 129, where the id of "GameWidth" stands.
// Returns how many rows were left out.
int automation::PlaceHandlers(std::span<AutomationCommandEntry> table, std::span<const CommandHandler> family) {
  int leftOut = 0;
  for (const CommandHandler& c : family) {
    // The number is checked before it becomes an index, as 0 would turn into a huge size_t.
    // Comparing with >= keeps the span's last entry for the end mark: a span of 5 entries takes
    // commands 1 to 4, at indexes 0 to 3.
    if (c.number < 1 || c.number > kCommandCount || size_t(c.number) >= table.size()) {
      KOReport::error("automation: a command family's row names command %d, outside 1 to %d; it is left out.\n",
                      c.number, kCommandCount);
      ++leftOut;
      // A bad row is reported and counted, and the rows after it are still placed.
      continue;
    }
    table[size_t(c.number - 1)].handler = c.handler;
  }
  return leftOut;
}

const char* automation::CommandName(int number) {
  // Takes the command's number, not an index: 15 gives "Free", while 0 or a number above
  // kCommandCount gives null, which the caller must expect.
  return number >= 1 && number <= kCommandCount ? kNames[number - 1] : nullptr;
}

const AutomationCommandEntry* GetAutomationCommandTable() {
  // Built at the first call and kept for the program's run, so the returned pointer stays good and
  // later calls return the same table. Its id pointers lead into kIds, which also lasts for the
  // whole run.
  static const std::array<AutomationCommandEntry, automation::kCommandCount + 1> AutomationCommandTable = BuildTable();
  return AutomationCommandTable.data();
}
