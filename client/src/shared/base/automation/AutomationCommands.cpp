#include "automation/AutomationCommands.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <utility>
#include <cstdlib>
#include <cstring>

#include "app/KOCfg.h"
#include "app/MainWindow.h"
#include "app/MemoryManager.h"
#include "app/Presentation.h"
#include "audio/MusicManager.h"
#include "automation/AutomationHost.h"
#include "automation/AutomationServices.h"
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

constexpr Id MakeId(const char* name) {
  Id id{};
  for (size_t i = 0; i < 16 && name[i] != '\0'; ++i) id[i] = uint8_t(name[i]);
  return id;
}

template <size_t... I>
constexpr std::array<Id, sizeof...(I)> MakeIds(std::index_sequence<I...>) {
  return {MakeId(kNames[I])...};
}
constexpr std::array<Id, automation::kCommandCount> kIds =
    MakeIds(std::make_index_sequence<automation::kCommandCount>());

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
  return !s.Failed() && automation::OnMainThread();
}

// Whatever is left of the request (the rest of one that ran short, bytes
// beyond one the command read whole) goes before the answer, so that the
// answer always stands at the front of the stream.
void Answer(XdrStream& s, int32_t status) {
  s.ClearFailure();
  s.Read(nullptr, s.Size());
  s.WriteInt(1).WriteInt(1).WriteInt(status);
}

void Refuse(XdrStream& s) { Answer(s, 1); }
void Accept(XdrStream& s) { Answer(s, 0); }

// The live object a token names, of one of the kinds asked for.
std::optional<LiveObjects::TokenTarget> Named(uint32_t token, std::initializer_list<HandleKind> kinds) {
  std::optional<LiveObjects::TokenTarget> target = LiveObjects::FromToken(token);
  if (!target) return std::nullopt;
  for (HandleKind kind : kinds)
    if (target->kind == uint8_t(kind)) return target;
  return std::nullopt;
}

// The bytes a token lets the library read: a text up to its terminator, a
// block of command 14 whole; nothing of any other object.
std::span<const uint8_t> Readable(uint32_t token) {
  std::optional<LiveObjects::TokenTarget> target = Named(token, {HandleKind::kText, HandleKind::kBlock});
  if (!target) return {};
  const auto* bytes = static_cast<const uint8_t*>(target->object);
  if (target->kind == uint8_t(HandleKind::kText))
    return {bytes, std::strlen(static_cast<const char*>(target->object)) + 1};
  return {bytes, target->size};
}

// The value's first 32 bits, as the integer answer and the address of
// modes 1 and 2 take them: narrower values widened without sign.
uint32_t FirstWord(const XDRType& value) {
  uint32_t word = 0;
  std::memcpy(&word, value.GetData(), std::min<uint32_t>(value.GetSize(), 4));
  return word;
}

// Whether the value can be written in the mode asked: a text or bytes at a
// value that names nothing readable are refused rather than read.
bool Answerable(const Head& head, const XDRType& value) {
  if (head.mode == kModeText) {
    const uint32_t token = FirstWord(value);
    if (token == 0) return true;
    std::span<const uint8_t> bytes = Readable(token);
    return !bytes.empty() && std::memchr(bytes.data(), 0, bytes.size()) != nullptr;
  }
  if (head.mode == kModeBytes && head.length != 0)
    return head.length > 0 && Readable(FirstWord(value)).size() >= size_t(head.length);
  return true;
}

void WriteValue(XdrStream& s, const Head& head, Form form, const XDRType& value) {
  s.WriteInt(head.mode);
  switch (head.mode) {
    case kModeInteger:
      s.WriteInt(int32_t(FirstWord(value)));
      return;
    case kModeText: {
      const uint32_t token = FirstWord(value);
      s.WriteString(token == 0 ? nullptr : reinterpret_cast<const char*>(Readable(token).data()));
      return;
    }
    case kModeBytes:
      if (head.length == 0) {
        if (form == Form::kFramed) s.WriteInt(int32_t(value.GetSize()));
        s.WriteBlob(value);
      } else {
        if (form == Form::kFramed) s.WriteInt(head.length);
        s.WriteOpaque(Readable(FirstWord(value)).data(), uint32_t(head.length));
      }
      return;
    default:
      return;
  }
}

// A global command that answers a value obtained by `get`.
template <class Value, class Get>
void GlobalValue(XdrStream* s, Form form, Get get) {
  Head head;
  if (!ReadRequest(*s, head) || head.handle != 0) return Refuse(*s);
  const Value value(get());
  if (!Answerable(head, value)) return Refuse(*s);
  Accept(*s);
  WriteValue(*s, head, form, value);
}

// The commands of the families not built yet: each still reads its request
// head and refuses.
void NotBuilt(XdrStream* s) {
  Head head;
  ReadRequest(*s, head);
  Refuse(*s);
}

uint8_t Truth(int32_t setting) { return setting != 0 ? 1 : 0; }

// Texts the library reads by token live in the registry for the program's
// run: the player's name is the configuration's own buffer.
uint32_t PlayerNameToken() {
  if (LiveObjects::GenerationOf(g_Config.playerName) == 0) LiveObjects::Add(g_Config.playerName);
  return LiveObjects::TokenOf(g_Config.playerName, uint8_t(HandleKind::kText));
}

uint32_t MainWindowToken() {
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
  if (!ReadRequest(*s, head, bytes) || head.handle != 0) return Refuse(*s);
  const uint32_t n = bytes.Get();
  uint32_t token = 0;
  if (n <= uint32_t(automation::kMaxBlockBytes)) {
    if (void* block = std::calloc(1, n == 0 ? 1 : n)) {
      LiveObjects::Add(block);
      token = LiveObjects::TokenOf(block, uint8_t(HandleKind::kBlock), n);
    }
  }
  const XdrBlockHandle value(token);
  if (!Answerable(head, value)) {
    if (token != 0) {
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
  std::optional<LiveObjects::TokenTarget> target = Named(block.Get(), {HandleKind::kBlock});
  if (!target) return Refuse(*s);
  Accept(*s);
  void* memory = const_cast<void*>(target->object);
  LiveObjects::Remove(memory);
  std::free(memory);
}

// The end the library asks for: the report log is written as it goes, so
// nothing is left to flush; no exit list, no desktop save.
void Exit(XdrStream* s) {
  Head head;
  XdrCode code;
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

struct Built {
  int number;
  void (*handler)(XdrStream*);
};
constexpr Built kBuilt[] = {
    {1, PlayerHandle},   {2, EditServer},      {3, InWorld},        {4, BackBufferWidth},
    {5, BackBufferHeight}, {6, Sound},         {7, Music},          {8, Footsteps},
    {9, ReverseSpeakers}, {10, SoundVol},      {11, MusicVol},      {12, AllowPathfind},
    {13, NotorietyQuery}, {14, Allocate},      {15, Free},          {16, Exit},
    {21, Version},       {56, PlayerName},     {59, GameConnected}, {60, MainWindow},
    {130, GameWidth},    {131, GameHeight},    {149, CurrentSong},
};

std::array<AutomationCommandEntry, automation::kCommandCount + 1> BuildTable() {
  std::array<AutomationCommandEntry, automation::kCommandCount + 1> table{};
  for (int n = 0; n < automation::kCommandCount; ++n) table[size_t(n)] = {kIds[size_t(n)].data(), NotBuilt};
  for (const Built& b : kBuilt) table[size_t(b.number - 1)].handler = b.handler;
  table[automation::kCommandCount] = {nullptr, nullptr};
  return table;
}

}  // namespace

const char* automation::CommandName(int number) {
  return number >= 1 && number <= kCommandCount ? kNames[number - 1] : nullptr;
}

const AutomationCommandEntry* GetAutomationCommandTable() {
  static const std::array<AutomationCommandEntry, automation::kCommandCount + 1> table = BuildTable();
  return table.data();
}
