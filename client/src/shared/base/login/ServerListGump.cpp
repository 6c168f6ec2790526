#include "login/ServerListGump.h"

#include <cstdio>

#include "app/App.h"
#include "app/KOCfg.h"
#include "data/LanguageManager.h"
#include "gumps/GumpManager.h"
#include "gumps/InputControl.h"
#include "gumps/MouseManager.h"
#include "gumps/UnicodeInputControl.h"
#include "login/MainMenuGump.h"
#include "login/ScrollChoiceGump.h"
#include "net/AccountPackets.h"
#include "net/LoginPackets.h"
#include "net/NetServices.h"
#include "net/ShardConnections.h"
#include "net/ShardPinger.h"

namespace {

CServerListGump* g_serverList = nullptr;
int32_t g_selectedServerId = -1;

// The column headings over the list: position, hue and localised text.
struct Heading {
  int32_t x, y;
  uint16_t hue;
  int32_t text;
};
constexpr Heading kHeadings[] = {{155, 70, 88, 1044579}, {400, 70, 14, 1044577}, {470, 70, 995, 1044578}};
constexpr int32_t kHeadingWidth = 300, kHeadingHeight = 30;
constexpr int32_t kNameFieldLength = 32;

// The entries of the server list (the empty one after them not counted).
size_t EntryCount() {
  const ServerList& list = g_LoginValues.servers;
  return list.empty() ? 0 : list.size() - 1;
}

const ServerListEntry* FindServer(int32_t id) {
  const ServerList& list = g_LoginValues.servers;
  for (size_t e = 0; e < EntryCount(); ++e)
    if (list[e].used && list[e].id == id) return &list[e];
  return nullptr;
}

uint32_t SortKey(ServerSort sort, size_t entry, bool* candidate) {
  const ServerListEntry& server = g_LoginValues.servers[entry];
  *candidate = server.timeZone != CServerListGump::kUnsortedZone;
  switch (sort) {
    case ServerSort::Distance: return server.distance;
    case ServerSort::SortByte: return server.sort;
    case ServerSort::Ping: break;
  }
  const ShardPingEntry* ping = PingEntryForServer(entry);
  if (!ping) {
    *candidate = false;
    return CServerListGump::kNoReplyKey;
  }
  return ping->replies > 0 ? ping->average.load() : CServerListGump::kNoReplyKey;
}

// A column heading: a Unicode field showing its localised text.
void AddHeading(CServerListGump* parent, const Heading& h) {
  const int32_t limit = g_Config.unicodeSpeech ? 0xFFFF : 0x7FFF;
  auto* heading = CUnicodeInputControlGump::CUnicodeInputControlGumpPlain(
      h.x, h.y, parent, kHeadingWidth, kHeadingHeight, CInputFieldGump::kModeText, limit, 1, h.hue, 0, 0, 0);
  if (const char16_t* text = GetGumpText(h.text)) heading->SetText(text);
  heading->Redraw();
  CGumpManager::AddGump(heading, parent);
}

}  // namespace

ShardPingEntry* PingEntryForServer(size_t entry) {
  ShardPinger* pinger = GetShardPinger();
  if (!pinger || entry >= EntryCount() || !g_LoginValues.servers[entry].used) return nullptr;
  // The 0xA8 handler adds a pinger entry for each named shard in list order.
  int32_t index = 0;
  for (size_t e = 0; e < entry; ++e) index += g_LoginValues.servers[e].used ? 1 : 0;
  return pinger->GetEntry(index);
}

CServerListGump* GetServerListGump() { return g_serverList; }
int32_t SelectedServerId() { return g_selectedServerId; }

int32_t GetServerIdAt(int32_t index) {
  if (index < 0 || size_t(index) >= EntryCount()) return -1;
  return g_LoginValues.servers[size_t(index)].id;
}

CServerListGump* OpenServerListGump() {
  // A list replaced by a newer one was not closed by the player: its shard
  // list must neither drop the connection nor reopen the main menu.
  if (g_serverList && g_serverList->list) g_serverList->list->serverMode = 0;
  delete g_serverList;
  auto* gump = new CServerListGump;
  CGumpManager::AddGump(gump, nullptr);
  return gump;
}

CServerListGump::CServerListGump() {
  className = "ServerList gump";
  g_serverList = this;
  MakeLoginScreenFrame(this);
  if (ShardPinger* pinger = GetShardPinger()) pinger->SetCallback(OnPingerChange);
  refreshNeeded = false;
  CGumpManager::SetFocus(this);

  // The default: the last server chosen when it is still listed with a
  // name, else the first entry.
  const ServerListEntry* last = FindServer(g_Config.lastServerID);
  if (last) {
    defaultId = last->id;
  } else {
    defaultId = EntryCount() > 0 ? g_LoginValues.servers[0].id : 0;
  }
  highlightedId = defaultId;
  const ServerListEntry* lit = FindServer(highlightedId);
  highlightedName = lit ? lit->name : std::string();

  list = new CScrollChoiceGump(this, 3500, 150, 90, 400, 316, nullptr, true, false);
  list->closeOnRightClick = 0;
  CGumpManager::AddGump(list, this);
  AddLoginScreenButton(this, 150, 390, nullptr, 1417, 0, 0, CGump::kNoTooltip);
  selectButton = AddLoginScreenButton(
      this, 160, 400,
      [](CGump* g) { static_cast<CServerListGump*>(g)->SelectHighlighted(); },
      5608, 5609, 5610, 100015);
  nextArrow = AddLoginScreenButton(
      this, 610, 445,
      [](CGump* g) { static_cast<CServerListGump*>(g)->SelectDefault(); },
      5540, 5541, 5542, 100019);
  backArrow = AddLoginScreenButton(
      this, 586, 445, [](CGump* g) { static_cast<CServerListGump*>(g)->Back(); }, 5537, 5538, 5539, 100018);
  // The highlighted server's name; the selection never reads it back.
  nameField = CInputControlGump::CInputControlGumpPlain(240, 418, this, 160, 30, CInputFieldGump::kModeText,
                                                        kNameFieldLength, 9, 1153, 1, 0, 0);
  nameField->SetText(highlightedName.c_str());
  nameField->Redraw();
  CGumpManager::AddGump(nameField, this);
  for (const Heading& h : kHeadings) AddHeading(this, h);
  AddLoginScreenButtons(this);
  SortServers();
}

CServerListGump::~CServerListGump() {
  if (ShardPinger* pinger = GetShardPinger()) pinger->ClearCallback();
  DestroyShardPinger();
  if (g_serverList == this) g_serverList = nullptr;
  if (CGumpManager::focus == this) CGumpManager::ReleaseFocus();
}

void CServerListGump::OnPingerChange(int32_t) {
  if (g_serverList) g_serverList->refreshNeeded = true;
}

void CServerListGump::Update() {
  if (!refreshNeeded.load()) KeptLook();
}

void CServerListGump::Draw(const ScreenRect& dirty) {
  if (refreshNeeded.exchange(false)) RefreshList();
  CGump::Draw(dirty);
}

void CServerListGump::OnKey(uint32_t key) {
  if (key == 13) OnChildEnter();
}

void CServerListGump::OnChildEnter() { SelectHighlighted(); }

void CServerListGump::RefreshList() {
  refreshNeeded = false;
  if (!list) return;
  list->ClearRows();
  list->ResetCount();
  for (uint8_t e : order) {
    const ServerListEntry& server = g_LoginValues.servers[e];
    char ping[32] = "-", loss[32] = "-";
    if (const ShardPingEntry* record = PingEntryForServer(e)) {
      if (record->replies > 0) snprintf(ping, sizeof ping, "%3.1dms", int(record->average.load()));
      const uint32_t sent = record->pingsSent;
      if (sent > 0) {
        const double lost = 100.0 - double(record->replies.load()) / double(sent) * 100.0;
        if (lost < 100.0) snprintf(loss, sizeof loss, "%3.0f%%", lost);
      }
    }
    list->AddRow(server.id, server.name.c_str(), 0, ping, loss);
  }
  list->Redraw();
}

void CServerListGump::Sort(ServerSort sort) {
  // Only named shards are rows: an empty slot of the list is no server.
  order.clear();
  for (size_t e = 0; e < EntryCount() && e <= 0xFF; ++e)
    if (g_LoginValues.servers[e].used) order.push_back(uint8_t(e));
  const size_t n = order.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    size_t chosen = n;
    uint32_t best = 0;
    for (size_t j = i; j < n; ++j) {
      bool candidate = false;
      const uint32_t key = SortKey(sort, order[j], &candidate);
      if (!candidate) continue;
      // Ties keep the earlier entry: only a strictly smaller key wins.
      if (chosen == n || key < best) {
        chosen = j;
        best = key;
      }
    }
    if (chosen != n && chosen != i) std::swap(order[i], order[chosen]);
  }
  currentSort = sort;
  RefreshList();
}

void CServerListGump::SortFromList(CGump* listGump, ServerSort sort) {
  CGump* owner = static_cast<CScrollChoiceGump*>(listGump)->owner.get();
  if (owner && owner == g_serverList) g_serverList->Sort(sort);
}

void CServerListGump::SelectServer(int32_t id, const char*) {
  const ServerListEntry* server = FindServer(id);
  snprintf(g_App.shardName, sizeof g_App.shardName, "%s", server ? server->name.c_str() : "");
  char text[16];
  snprintf(text, sizeof text, "%d", id);
  saveGlobalConfigDirective(kCfgLastServerID, text);
  if (!ShardConnections().empty()) ShardConnections().front()->name = g_App.shardName;
  NetServicesSlot::Get().SendPacket(BuildSelectServerPacket(uint16_t(id)));
  g_selectedServerId = id;
  g_Config.lastServerID = id;
  if (g_serverList && g_serverList->list) g_serverList->list->closedByUser = 0;
  for (size_t end = strlen(g_App.shardName); end > 0 && g_App.shardName[end - 1] == ' ';) g_App.shardName[--end] = 0;
  delete g_serverList;
}

void CServerListGump::OnLButtonUp(int32_t, int32_t) { MouseManager::SetCapture(nullptr); }

namespace {

// An id the list never named (an empty list's default) is no shard to ask
// the server for: the window stays as it is.
void SelectNamed(CServerListGump* window, int32_t id) {
  const ServerListEntry* server = FindServer(id);
  if (!server || server->name.empty()) return;
  window->visible = 0;
  CServerListGump::SelectServer(id);
}

}  // namespace

void CServerListGump::SelectHighlighted() { SelectNamed(this, highlightedId); }

void CServerListGump::SelectDefault() { SelectNamed(this, defaultId); }

void CServerListGump::Back() {
  NetServicesSlot::Get().StopAllIGRSessions();
  // The shard list's destructor opens a main menu when none is left: the old
  // one goes first, so the new one is the only one.
  CloseMainMenu();
  delete this;
  if (!GetMainMenu()) OpenMainMenu();
}
