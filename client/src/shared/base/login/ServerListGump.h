// The server-list window: the full-screen window in which the player picks a
// shard once the login server has sent its list. The shards stand in a
// scroll-choice list with the ping and loss the shard pinger measured, sorted
// by time-zone distance; the list's sort buttons order them by distance, by
// the server's sort byte or by ping. A pick (a row, the select button, Enter
// or the next arrow's default) sends the server choice and closes the window;
// the back arrow returns to a fresh main menu. One exists at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "gumps/ButtonGump.h"

class CInputControlGump;
class CScrollChoiceGump;

enum class ServerSort : uint8_t { Distance, SortByte, Ping };

class CServerListGump : public CGump {
 public:
  // A time-zone byte of this value keeps an entry out of every sort's picks.
  static constexpr int8_t kUnsortedZone = 0x32;
  static constexpr uint32_t kNoReplyKey = 999999;

  CServerListGump();
  ~CServerListGump() override;

  void Draw(const ScreenRect& dirty) override;
  // The pinger's news asks for the next frame (its rows are rebuilt as
  // it is drawn); otherwise the window's look stays. The news comes on the
  // pinger's thread at most twice a second: a frame left out meanwhile
  // shows it one frame later.
  void Update() override;
  bool StepsOnItsOwn() override { return refreshNeeded.load(); }
  // The plain hover of every window, and no click to check.
  bool StepsUnderPointer() override { return false; }
  void OnKey(uint32_t key) override;
  void OnChildEnter() override;
  // A press on the window itself holds the mouse until its release, as in
  // the other windows of the login road.
  void OnLButtonUp(int32_t, int32_t) override;
  // The black frame is drawn and hit as a whole.
  bool IsPixelHit() override { return false; }

  // The rows rebuilt from the server list in display order, with the ping
  // and loss texts.
  void RefreshList();
  // The display order rebuilt with one key (a selection sort), then the
  // rows; the list remembers the sort.
  void Sort(ServerSort sort);
  void SortServers() { Sort(ServerSort::Distance); }
  void SortBySortByte() { Sort(ServerSort::SortByte); }
  void SortByPing() { Sort(ServerSort::Ping); }
  // The highlighted or the default shard chosen, the window hidden first;
  // nothing at all when no named shard has that id.
  void SelectHighlighted();
  void SelectDefault();
  void Back();

  // The shard with this id chosen: shard name, LastServerID, 0xA0, and the
  // window (when open) closed. `name` is the picked row's text, unused: the
  // name comes from the server list.
  static void SelectServer(int32_t id, const char* name = nullptr);
  // A sort button of the shard list (the list is the button's owner).
  static void SortFromList(CGump* list, ServerSort sort);
  // The shard pinger's change notification (its thread, its lock held).
  static void OnPingerChange(int32_t);

  std::atomic<bool> refreshNeeded{false};
  std::string highlightedName;
  int32_t defaultId = 0;
  int32_t highlightedId = 0;
  CButtonGump* nextArrow = nullptr;
  CButtonGump* backArrow = nullptr;
  CButtonGump* selectButton = nullptr;
  CScrollChoiceGump* list = nullptr;
  CInputControlGump* nameField = nullptr;
  // Server-list entry numbers in display order.
  std::vector<uint8_t> order;
  ServerSort currentSort = ServerSort::Distance;
};

// The open server-list window, or null.
CServerListGump* GetServerListGump();
// Opens it (replacing an open one) for the server list in the login values.
CServerListGump* OpenServerListGump();
// The id of server-list entry `index` (the automation interface's).
int32_t GetServerIdAt(int32_t index);
// The id the last pick sent, -1 before any.
int32_t SelectedServerId();

// The pinger's record of a server-list entry: entries are pinged in list
// order, one per named shard.
struct ShardPingEntry;
ShardPingEntry* PingEntryForServer(size_t entry);
