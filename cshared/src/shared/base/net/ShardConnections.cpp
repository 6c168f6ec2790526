#include "net/ShardConnections.h"

#include <algorithm>

ShardConnection* gCurrentConnection = nullptr;

std::vector<std::unique_ptr<ShardConnection>>& ShardConnections() {
  static std::vector<std::unique_ptr<ShardConnection>> list;
  return list;
}

ShardConnection* AddShardConnection(const std::string& name, CGameSock* socket) {
  auto record = std::make_unique<ShardConnection>();
  record->name = name;
  record->socket = socket;
  ShardConnections().push_back(std::move(record));
  return ShardConnections().back().get();
}

void RemoveShardConnection(ShardConnection* record) {
  auto& list = ShardConnections();
  auto it = std::find_if(list.begin(), list.end(), [record](const auto& r) { return r.get() == record; });
  if (it == list.end()) return;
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
