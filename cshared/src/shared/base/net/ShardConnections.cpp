/*
 * Keeps the shard connection records in one list that owns them and hands out plain pointers.
 * Those pointers survive growth of the list, since each record is allocated separately, but end
 * when the record is removed.
 */
#include "net/ShardConnections.h"

#include <algorithm>
#include <strings.h>

ShardConnection* gCurrentConnection = nullptr;

std::vector<std::unique_ptr<ShardConnection>>& ShardConnections() {
  static std::vector<std::unique_ptr<ShardConnection>> list;
  return list;
}

ShardConnection* AddShardConnection(const std::string& name, CGameSock* socket) {
  static int32_t nextId = 1;
  auto record = std::make_unique<ShardConnection>();
  // Ids count up from 1 and are not given out again after a removal.
  record->id = nextId++;
  record->name = name;
  record->socket = socket;
  ShardConnections().push_back(std::move(record));
  return ShardConnections().back().get();
}

void RemoveShardConnection(ShardConnection* record) {
  auto& list = ShardConnections();
  auto it = std::find_if(list.begin(), list.end(), [record](const auto& r) { return r.get() == record; });
  if (it == list.end()) return;
  // Cleared before the erase frees the record, so it never dangles. A record not in the list
  // changes nothing.
  if (gCurrentConnection == record) gCurrentConnection = nullptr;
  list.erase(it);
}

ShardConnection* FindShardConnection(const CGameSock* socket) {
  for (auto& record : ShardConnections())
    if (record->socket == socket) return record.get();
  return nullptr;
}

void ClearShardConnections() {
  gCurrentConnection = nullptr;
  ShardConnections().clear();
}

// The first match in connection order wins.
ShardConnection* FindShardConnectionByName(const std::string& name) {
  for (auto& record : ShardConnections())
    if (strcasecmp(record->name.c_str(), name.c_str()) == 0) return record.get();
  return nullptr;
}

ShardConnection* FindShardConnectionById(int32_t id) {
  for (auto& record : ShardConnections())
    if (record->id == id) return record.get();
  return nullptr;
}
