/*
 * Turns the server's login packets into stored login values and window changes. A handler walks
 * one position through its packet, so the order of reads is the wire order, and a field that is
 * not kept must still be read to reach the next. Results go to g_LoginValues and g_LoginFlags,
 * which the handlers share, and the windows are driven through Road(). The server list and the
 * 0xA9 character list take one of two routes: on an added connection the handler answers the
 * server itself and opens no window, otherwise it fills and shows the login windows. A denied
 * login clears gConnectionActive and closes the game socket.
 */
#include "net/LoginPackets.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "app/App.h"
#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/MainWindow.h"
#include "app/Metrics.h"
#include "app/ServerFeatures.h"
#include "comm/CommServices.h"
#include "login/LoginRoadServices.h"
#include "net/AccountPackets.h"
#include "net/GameSock.h"
#include "net/PacketFields.h"
#include "net/PacketManager.h"
#include "net/ShardConnections.h"

LoginValues g_LoginValues;
LoginFlags g_LoginFlags;
bool gConnectionActive = false;

namespace {

constexpr const char* kServersDown =
    "The Kestra Online servers are currently down.  Please try again in a few moments.";
// The page named by the blocked-account message.
constexpr const char* kAccountPage = "https://account.kestra-online.example";
constexpr size_t kServerNameField = 32;
constexpr size_t kCombinedServerNameField = 16;
constexpr size_t kCityField = 31;

LoginRoadServices& Road() { return LoginRoadServicesSlot::Get(); }


// A fixed text field of n bytes at pos, cut to `keep` characters; a field
// past the end of the packet reads as far as the packet goes.
std::string ReadField(const PacketView& packet, int32_t& pos, size_t n, size_t keep) {
  return FieldText(packet, pos, n).substr(0, keep);
}


void SetLoginCaption() {
  std::string caption = std::string(g_Config.acctID) + " " + g_Config.acctLastName;
  if (g_LoginFlags.shardActive) caption += std::string(" (") + g_App.shardName + ")";
  SetMainWindowCaption(caption.c_str());
}

// The key replaces the configuration's value, which every account login
// sends: the next login of this run sends it, and the file keeps it for the
// next start.
void StoreLoginKey(uint8_t key) {
  g_Config.nextLoginKey = key;
  char text[16];
  snprintf(text, sizeof text, "%d", key);
  saveConfigDirective(kCfgNextLoginKey, text);
}

// Without an account window to show the message on, only the status window is closed: the flag and
// the socket stay as they are.
void ServersDown() {
  Road().CloseStatus();
  if (!Road().AccountGumpExists()) return;
  Road().HideAccountGump();
  Road().ShowStatusOnAccountGump(kServersDown);
  // The flag goes down before the socket closes, because a connection lost while it is set ends in
  // the "Connection lost" box.
  gConnectionActive = false;
  CloseGameSock();
}

// The five name and password entries at pos.
void ReadCharacters(const PacketView& packet, int32_t& pos, bool store) {
  for (int slot = 0; slot < kLoginCharacterSlots; ++slot) {
    const std::string name = ReadField(packet, pos, kLoginNameField, kLoginNameKeep);
    const std::string password = ReadField(packet, pos, kLoginNameField, kLoginNameKeep);
    // Both fields have been read by now, so a call that stores nothing still moves pos past all 5
    // x 60 = 300 bytes to what follows.
    if (!store) continue;
    // Clearing all 30 bytes and copying at most 29 keeps each text zero-terminated and leaves
    // nothing of a longer earlier name behind.
    memset(g_LoginValues.characters.names[slot], 0, kLoginNameField);
    memset(g_LoginValues.characters.passwords[slot], 0, kLoginNameField);
    memcpy(g_LoginValues.characters.names[slot], name.data(), name.size());
    memcpy(g_LoginValues.characters.passwords[slot], password.data(), password.size());
  }
}

// One start-city record: index byte, city and building names.
StartCity ReadCity(const PacketView& packet, int32_t& pos, bool* empty) {
  StartCity city;
  city.index = int8_t(FieldU8(packet, pos));
  const std::string name = ReadField(packet, pos, kCityField, kCityNameKeep);
  const std::string building = ReadField(packet, pos, kCityField, kCityNameKeep);
  *empty = name.empty();
  // The separator goes in even when the name is empty, so callers can't tell an empty record by an
  // empty text and are given the flag instead.
  city.text = name + ": " + building;
  return city;
}

bool OnAddedConnection() {
  return gCurrentConnection && gCurrentConnection->socket && gCurrentConnection->socket->addedConnection;
}

// Closes the added connection that received the packet and forgets it.
void DropCurrentConnection() {
  ShardConnection* record = gCurrentConnection;
  if (!record) return;
  if (record->socket)
    DiscardSocket(record->socket);
  else
    RemoveShardConnection(record);
}

}  // namespace

uint32_t ServerListEntry::HostAddress() const {
  // The cast comes before the shift so that a first byte of 128 or more doesn't reach the sign bit
  // of an int. Bytes 1, 2, 3, 4 give 0x01020304.
  return uint32_t(address[0]) << 24 | uint32_t(address[1]) << 16 | uint32_t(address[2]) << 8 | address[3];
}

void ResetLoginValues() {
  g_LoginValues = LoginValues();
  g_LoginFlags = LoginFlags();
  gConnectionActive = false;
}

uint8_t TimeZoneDistance(int8_t shard, int32_t local) {
  const uint8_t d = uint8_t(abs(shard - local));
  // w is the way round the other side of the day. Shard 10 and local -8 give d = 18 and w = -8 -
  // 10 + 24 = 6, so the distance is 6; shard -5 and local 1 give d = 6 and w = 18, and again 6.
  const int32_t w = shard > 0 ? local - shard + 24 : shard - local + 24;
  return d < w ? d : uint8_t(w);
}

const char* LoginDeniedText(uint8_t reason, bool* disconnect) {
  // Static so that the pointer returned for reason 2 outlives the call; the next call with that
  // reason rewrites the text.
  static std::string blocked;
  *disconnect = false;
  switch (reason) {
    case 0:
      *disconnect = true;
      return "Either the Account Name or Password you provided were incorrect.  If this is a new account your "
             "account may not be active yet.  Please try again shortly.";
    case 1: return "Someone is already using this account.";
    case 2:
      blocked = std::string("Your account has been blocked. Please visit ") + kAccountPage +
                " for information on reactivating your account.";
      return blocked.c_str();
    case 3: return "Your account credentials are invalid. Check your user ID and password and try again.";
    case 5: return "The IGR concurrency limit has been met.";
    case 6: return "The IGR time limit has been met.";
    case 7: return "A general IGR authentication failure has occured.";
    case 254: return nullptr;
    default:
      *disconnect = true;
      return "There is some problem communicating with Corvid. Please restart Kestra Online and try again.";
  }
}

const char* DeleteResultText(uint8_t reason) {
  switch (reason) {
    case 0: return "That character password is invalid.";
    case 1: return "That character does not exist.";
    case 2: return "That character is being played right now.";
    case 3: return "That character is not old enough to delete. The character must be 7 days old before it can be deleted.";
    case 4: return "That character is currently queued for backup and cannot be deleted.";
    default: return "Couldn't carry out your request.";
  }
}

// 0xA8: login key (byte), server count (u16, only its low byte counts, as a
// signed value), then 40-byte entries {u16 id, name[32], sort byte,
// time-zone byte, IPv4 address in network order}.
void HandleServerList(const PacketView& packet) {
  MetricsServicesSlot::Get().SendMetricsIfDue();
  SetLoginCaption();
  int32_t pos = 0;
  StoreLoginKey(FieldU8(packet, pos));
  // 0x0005 gives 5, 0x0100 gives 0 and so the servers-down case, and 0x00FF gives -1.
  const int8_t count = int8_t(FieldU16(packet, pos) & 0xFF);
  if (count == 0) return ServersDown();

  // A negative count is an empty list, not the servers-down case: the
  // server did send a list.
  const int entries = count > 0 ? count : 0;
  g_LoginValues.servers.assign(size_t(entries) + 1, ServerListEntry());
  Road().RecreateShardPinger();
  for (int k = 0; k < entries; ++k) {
    ServerListEntry entry;
    entry.id = int16_t(FieldU16(packet, pos));
    entry.name = ReadField(packet, pos, kServerNameField, kServerNameKeep);
    entry.sort = FieldU8(packet, pos);
    entry.timeZone = int8_t(FieldU8(packet, pos));
    for (uint8_t& b : entry.address) b = FieldU8(packet, pos);
    // The test comes after the whole entry is read, so pos is already at the next one. The slot
    // keeps its default with used false, and later entries keep their packet positions.
    if (entry.name.empty()) continue;
    entry.used = true;
    g_LoginValues.servers[size_t(k)] = entry;
    Road().AddShardPingerEntry(entry.HostAddress());
  }

  if (OnAddedConnection()) {
    const std::string& wanted = gCurrentConnection->name;
    for (const ServerListEntry& entry : g_LoginValues.servers) {
      if (!entry.used || strcasecmp(entry.name.c_str(), wanted.c_str()) != 0) continue;
      // The id was stored signed; the cast restores the 16 bits the server sent, so -2 goes back
      // as 0xFFFE.
      const ClientPacket choice = BuildSelectServerPacket(uint16_t(entry.id));
      gCurrentConnection->socket->QueuePacket(choice.data(), choice.size());
      return;
    }
    char text[128];
    // Built before the drop, because wanted refers to a name held by the connection that is about
    // to go.
    snprintf(text, sizeof text, "%s is not in the server list!", wanted.c_str());
    SpeechOut().SystemMessage(text, 33, 3);
    DropCurrentConnection();
    return;
  }

  Road().CloseStatus();
  Road().CloseCharacterGump();
  Road().HideAccountGump();
  for (ServerListEntry& entry : g_LoginValues.servers)
    if (entry.used) entry.distance = TimeZoneDistance(entry.timeZone, GetLocalTimeZoneHours());
  Road().OpenServerList();
  Road().AutomationEvent(1, {entries, 0, g_Config.autoLogIn});
}

// 0x8C: IPv4 address (u32), port (u16), key (u32, the next seed).
void HandleRelay(const PacketView& packet) {
  int32_t pos = 0;
  const uint32_t address = FieldU32(packet, pos);
  const uint16_t port = FieldU16(packet, pos);
  gConnectSeed = FieldU32(packet, pos);
  SetRelayTarget(address, port);
}

// 0xA9: count byte (unused), five {name[30], password[30]}, start-city
// count n, n records {index, city[31], building[31]}, flag word.
void HandleCharacterList(const PacketView& packet) {
  SetLoginCaption();
  int32_t pos = 0;
  g_LoginValues.characterCount = FieldU8(packet, pos);
  ReadCharacters(packet, pos, true);

  // An added connection enters with its first named character. The cities and flags that follow in
  // the packet are left unread on this route.
  if (OnAddedConnection()) {
    ShardConnection* record = gCurrentConnection;
    int slot = 0;
    while (slot < kLoginCharacterSlots && !g_LoginValues.characters.names[slot][0]) ++slot;
    char text[160];
    if (slot == kLoginCharacterSlots) {
      snprintf(text, sizeof text, "You have no characters on %s!", record->name.c_str());
      SpeechOut().SystemMessage(text, 0, 3);
      record->pendingClose = true;
      return;
    }
    const char* name = g_LoginValues.characters.names[slot];
    snprintf(g_Config.playerName, sizeof g_Config.playerName, "%s", name);
    g_App.speechHue = g_App.charData.speechHues[slot];
    g_App.emoteHue = g_App.charData.emoteHues[slot];
    g_LoginFlags.currentSlot = slot;
    const uint32_t mask = CApp::GetMapFileMask();
    const ClientPacket play = BuildPlayCharacterPacket(name, MakeClientInfoBlock(uint16_t(mask), 0, 0, 0), uint32_t(slot));
    record->socket->QueuePacket(play.data(), play.size());
    // The added socket becomes the game socket only when the present one is not connected, so a
    // running game connection keeps its place.
    if (!IsGameSockConnected()) gGameSock = record->socket;
    snprintf(text, sizeof text, "Connected to %s with %s", record->name.c_str(), name);
    SpeechOut().SystemMessage(text, 0, 3);
    return;
  }

  // Slot numbers are kept rather than a running count: names in slots 0 and 3 give rows for 0 and
  // 3, the numbers AddCharacter receives.
  std::vector<int> slots;
  for (int slot = 0; slot < kLoginCharacterSlots; ++slot)
    if (g_LoginValues.characters.names[slot][0]) slots.push_back(slot);
  const uint8_t cityCount = FieldU8(packet, pos);
  g_LoginValues.cities.assign(cityCount ? size_t(cityCount) + 1 : 0, StartCity());
  for (int j = 0; j < cityCount; ++j) {
    bool empty = false;
    StartCity city = ReadCity(packet, pos, &empty);
    // Records are placed in packet order here, not by their index byte, and a nameless one leaves
    // an empty entry in its place.
    if (!empty) g_LoginValues.cities[size_t(j)] = city;
  }
  SetCharacterListFlags(FieldU32(packet, pos));

  Road().CreateCharacterGump();
  for (int slot : slots) Road().AddCharacter(g_LoginValues.characters.names[slot], slot);
  Road().CloseStatus();
  Road().HideAccountGump();
  if (Road().CharacterRows() > 0) Road().ShowCharacterGump();
  else Road().NewCharacter();
  Road().AutomationEvent(6, {Road().CharacterRows(), 0, 0});
}

// 0x81: count byte, login key, five {name[30], password[30]}, server count
// m (signed), m {id byte, name[16]}, start-city count n, n city records.
void HandleCombinedList(const PacketView& packet) {
  // direct means the characters in this packet can be used now, because a server address is
  // configured or a shard is chosen. Otherwise the player still has to choose, and the characters
  // are passed over.
  const bool direct = g_Config.editServerAddress != 0 || g_LoginFlags.shardActive;
  SetLoginCaption();
  if (direct) Road().CreateCharacterGump();
  int32_t pos = 0;
  const uint8_t count = FieldU8(packet, pos);
  if (direct) g_LoginValues.characterCount = count;
  const uint8_t key = FieldU8(packet, pos);
  if (!g_LoginFlags.shardActive) StoreLoginKey(key);
  ReadCharacters(packet, pos, direct);
  if (direct)
    for (int slot = 0; slot < kLoginCharacterSlots; ++slot)
      if (g_LoginValues.characters.names[slot][0]) Road().AddCharacter(g_LoginValues.characters.names[slot], slot);

  const int8_t servers = int8_t(FieldU8(packet, pos));
  // Zero servers matters only when one still has to be chosen. A negative count is not that case:
  // the loop below then reads no server.
  if (!direct && servers == 0) return ServersDown();
  // Once a shard is chosen the earlier server and city lists stay; the entries are still read, to
  // reach the cities behind them.
  const bool keep = !g_LoginFlags.shardActive;
  if (servers > 0 && keep) g_LoginValues.servers.assign(size_t(servers) + 1, ServerListEntry());
  for (int k = 0; k < servers; ++k) {
    ServerListEntry entry;
    entry.id = int8_t(FieldU8(packet, pos));
    entry.name = ReadField(packet, pos, kCombinedServerNameField, kServerNameKeep);
    if (!keep || entry.name.empty()) continue;
    entry.used = true;
    g_LoginValues.servers[size_t(k)] = entry;
  }

  const uint8_t cityCount = FieldU8(packet, pos);
  std::vector<StartCity> cities(cityCount ? size_t(cityCount) + 1 : 0);
  for (int j = 0; j < cityCount; ++j) {
    bool empty = false;
    StartCity city = ReadCity(packet, pos, &empty);
    // An index byte outside the list has no place in it: the entry is
    // skipped rather than written past the end.
    if (city.index < 0 || city.index >= int32_t(cityCount)) continue;
    // The index byte chooses the place, so a repeated index overwrites the earlier record and one
    // that never came leaves an empty entry.
    cities[size_t(city.index)] = city;
  }
  if (keep && cityCount) {
    // Entries with equal consecutive city names form groups; the groups go
    // in a random order, each group's entries keeping theirs, and the index
    // table receives each entry's position in the packet.
    std::vector<std::string> names;
    for (int j = 0; j < cityCount; ++j) names.push_back(cities[size_t(j)].text.substr(0, cities[size_t(j)].text.find(':')));
    std::vector<std::pair<int, int>> groups;   // first entry, entry count
    // Only neighbours are joined: names A, A, B give the groups {0, 2} and {2, 1}, while A, B, A
    // give three groups.
    for (int j = 0; j < cityCount; ++j) {
      if (j > 0 && names[size_t(j)] == names[size_t(j) - 1]) ++groups.back().second;
      else groups.push_back({j, 1});
    }
    std::vector<StartCity> shuffled;
    while (!groups.empty()) {
      const int r = RandomBelow(int(groups.size()));
      // The pair is copied out before the last group is moved into its place, which keeps the
      // vector free of gaps. With {0, 2} and {2, 1}, drawing 1 and then 0 gives the order 2, 0, 1.
      const auto [first, n] = groups[size_t(r)];
      groups[size_t(r)] = groups.back();
      groups.pop_back();
      for (int j = first; j < first + n; ++j) {
        StartCity city = cities[size_t(j)];
        // j is the place in cities; setting it also gives an entry that never came its own number
        // instead of the default 0.
        city.index = j;
        shuffled.push_back(city);
      }
    }
    shuffled.emplace_back();
    g_LoginValues.cities = std::move(shuffled);
  }

  Road().CloseStatus();
  if (!direct) Road().CloseCharacterGump();
  Road().HideAccountGump();
  if (!direct) {
    Road().OpenScrollChoice();
  } else if (Road().CharacterRows() > 0) {
    Road().ShowCharacterGump();
  } else {
    Road().NewCharacter();
  }
  // The window is asked for again, since the steps above may have closed it; without one nothing
  // is entered and the event reports 0 rows.
  if (g_Config.autoLogIn && Road().CharacterGumpExists()) Road().EnterOnCharacterGump();
  Road().AutomationEvent(6, {Road().CharacterGumpExists() ? Road().CharacterRows() : 0, 0, 0});
}

// 0x82: reason byte.
void HandleLoginDenied(const PacketView& packet) {
  int32_t pos = 0;
  const uint8_t reason = FieldU8(packet, pos);
  bool disconnect = false;
  const char* text = LoginDeniedText(reason, &disconnect);
  Road().CloseStatus();
  if (text) {
    if (reason >= 5 && reason <= 7)
      KOReport::print("ZOZOZ: IGR acct login fail reason %d.  IsIGREnabled(%d)\n", reason, IsIGREnabled() ? 1 : 0);
    Road().OpenMessageBox(text, MessageOwner::AccountGump, disconnect);
  } else {
    SetMainWindowCaption("");
    g_App.shardName[0] = 0;
    g_Config.playerName[0] = 0;
    Road().ReturnToMainMenu();
  }
  // Both routes end here, with the flag cleared before the socket closes as in ServersDown.
  gConnectionActive = false;
  Road().FocusAccountGump();
  g_LoginFlags.shardActive = false;
  CloseGameSock();
}

// 0x85: reason byte.
void HandleDeleteResult(const PacketView& packet) {
  if (!Road().CharacterGumpExists()) return;
  int32_t pos = 0;
  const char* text = DeleteResultText(FieldU8(packet, pos));
  Road().CloseStatus();
  Road().OpenMessageBox(text, MessageOwner::CharacterGump, false);
}

// 0x86: count byte (unused), five {name[30], password[30]}.
void HandleCharacterListAfterDelete(const PacketView& packet) {
  if (!Road().CharacterGumpExists()) return;
  // All rows go first and are then added again by slot, so a deleted character leaves no row
  // behind.
  for (int slot = 0; slot < kLoginCharacterSlots; ++slot) Road().RemoveCharacter(slot);
  memset(g_LoginValues.characters.names, 0, sizeof g_LoginValues.characters.names);
  memset(g_LoginValues.characters.passwords, 0, sizeof g_LoginValues.characters.passwords);
  int32_t pos = 0;
  g_LoginValues.characterCount = FieldU8(packet, pos);
  ReadCharacters(packet, pos, true);
  for (int slot = 0; slot < kLoginCharacterSlots; ++slot)
    if (g_LoginValues.characters.names[slot][0]) Road().AddCharacter(g_LoginValues.characters.names[slot], slot);
  Road().CloseStatus();
  Road().ShowCharacterGump();
}

// 0xB9: u16 feature flags. With bit 15 the word is the flags less bit 15;
// otherwise bit 0 gives 0x0002 and bit 1 gives 0x0008.
void HandleFeatureFlags(const PacketView& packet) {
  int32_t pos = 0;
  const uint16_t flags = FieldU16(packet, pos);
  uint32_t word = 0;
  // 0x8003 gives 0x0003, while 0x0003 without the top bit gives 0x0002 + 0x0008 = 0x000A.
  if (flags & 0x8000) word = flags & 0x7FFF;
  else word = (flags & 1 ? 0x0002 : 0) | (flags & 2 ? 0x0008 : 0);
  SetServerFeatures(word);
}

// 0x55: no payload.
void HandleLoginComplete(const PacketView& packet) {
  (void)packet;
  EnterWorld();
}
