#include "net/EnvironmentPackets.h"

#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/MainLoop.h"
#include "app/Presentation.h"
#include "audio/AudioServices.h"
#include "data/CDHDCache.h"
#include "data/MultiLayouts.h"
#include "net/GameSock.h"
#include "net/PacketFields.h"
#include "net/PacketManager.h"
#include "net/ShardConnections.h"
#include "render/DrawManager.h"
#include "render/ObjectRenderServices.h"
#include "render/GraphicManager.h"
#include "windows/ObjectWindowServices.h"
#include "world/MapManager.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/Seasons.h"
#include "world/WorldLists.h"

namespace {

constexpr uint32_t kDeleteArt = 0xFFFFFFFF;
constexpr int32_t kGameHours = 24, kGameMinutes = 60, kSecondsPerTwentieth = 3;

// The connection the packet came on when it is not the game connection.
ShardConnection* OtherConnection() {
  ShardConnection* record = gCurrentConnection;
  return record && record->socket != gGameSock ? record : nullptr;
}

// The season a packet asks for: 4 only with the option on (else `kept`);
// values above 4 become 0.
int32_t SeasonFromPacket(uint8_t asked, int32_t kept) {
  if (asked > Seasons::kDesolation) return 0;
  if (asked == Seasons::kDesolation && !g_Config.desolation) return kept;
  return asked;
}

// The light the placed player adds to the world's own level.
int32_t PlacedPlayerLight() {
  const CPlayerMobile* player = WorldLists::player;
  return player && !player->notInWorld && !player->container ? player->personalLight : 0;
}

// The world made again around the player after the season changed: the
// tiles and statics take their new look only when they are made again.
void RedoWorldForSeason() {
  const int32_t area = MapManager::view.area;
  ResetWorld();
  CPlayerMobile* player = WorldLists::player;
  if (player) {
    player->RemoveFromDrawList();
    player->PlaceAt(player->x, player->y, player->z);
    MapManager::SetCenter(player->x, player->y, player->z, area);
  }
  ClearBackBuffer();
  ComputeRoofOverPlacedPlayer();
  DrawManager::RequestFullRedraw();
  if (player && Seasons::Current() == Seasons::kDesolation && gInWorld)
    Audio().PlaySoundAt(kDesolationSound, player->x, player->y, player->z, 1.0f, 0, 0, 0);
}

// Big-endian fields of a tile-data record turned to the file's order.
void Reverse(const uint8_t* from, uint8_t* to, size_t n) {
  for (size_t i = 0; i < n; ++i) to[i] = from[n - 1 - i];
}

// One record: the field widths in order; 0 widths are copied as they are
// (names, bytes).
struct FieldRun {
  size_t width;
  bool number;
};
constexpr FieldRun kLandFields[] = {{4, true}, {2, true}, {20, false}};
constexpr FieldRun kItemFields[] = {{4, true}, {2, false}, {4, true}, {2, true}, {2, true}, {2, true}, {21, false}};

template <size_t N>
void ConvertRecord(const uint8_t* from, uint8_t* to, const FieldRun (&fields)[N]) {
  for (const FieldRun& f : fields) {
    if (f.number)
      Reverse(from, to, f.width);
    else
      memcpy(to, from, f.width);
    from += f.width;
    to += f.width;
  }
}

}  // namespace

bool EditServerMode() { return g_Config.editServerAddress != 0; }

void HandleLightLevel(const PacketView& packet) {
  int32_t pos = 0;
  const int32_t level = FieldU8(packet, pos);
  // The world's level is kept with the placed player's own light added.
  const int32_t stored = level + PlacedPlayerLight();
  if (stored == WorldLists::globalLightLevel) return;
  WorldLists::globalLightLevel = stored;
  ShownWindows().RebuildRadar();
  DrawManager::RequestFullRedraw();
}

void HandleGameTime(const PacketView& packet) {
  int32_t pos = 0;
  const uint8_t hour = FieldU8(packet, pos);
  const uint8_t minute = FieldU8(packet, pos);
  const uint8_t second = FieldU8(packet, pos);
  // The clock counts twentieths of a game minute; a value out of its range
  // would run the clock past its day, so it is wrapped.
  g_GameClock.hour = hour % kGameHours;
  g_GameClock.minute = minute % kGameMinutes;
  g_GameClock.twentieth = (second % kGameMinutes) / kSecondsPerTwentieth;
}

void HandleSeason(const PacketView& packet) {
  int32_t pos = 0;
  const uint8_t asked = FieldU8(packet, pos);
  const uint8_t sound = FieldU8(packet, pos);
  if (ShardConnection* other = OtherConnection()) {
    if ((other->season == Seasons::kDesolation && sound) || Seasons::Current() != Seasons::kDesolation)
      other->season = uint8_t(SeasonFromPacket(asked, other->season));
    return;
  }
  const int32_t current = Seasons::Current();
  if (current == Seasons::kDesolation && !sound) return;
  if (asked == current) return;
  Seasons::Set(SeasonFromPacket(asked, current));
  if (ShardConnection* record = gCurrentConnection) record->season = uint8_t(Seasons::Current());
  // Redone even when the season stayed: the server expects the world made
  // again after any season packet that was not a repeat.
  RedoWorldForSeason();
}

void HandleTileDataUpdate(const PacketView& packet) {
  if (!EditServerMode()) return;
  int32_t pos = 0;
  const uint32_t group = FieldU32(packet, pos);
  const bool land = group < uint32_t(kFirstItemGroup);
  const size_t record = land ? kLandGroupRecord : kItemGroupRecord;
  const size_t size = 4 + kGroupRecords * record;
  const uint8_t* bytes = nullptr;
  if (!PacketReadBytes(packet, pos, bytes, size)) {
    KOReport::warning("HandleTileDataUpdate: group %u needs %zu bytes, the packet holds %zu; nothing changed.\n",
                      unsigned(group), size, PacketReaderAt(packet, pos).remaining());
    return;
  }
  std::vector<uint8_t> converted(size);
  Reverse(bytes, converted.data(), 4);
  for (size_t i = 0; i < kGroupRecords; ++i) {
    const uint8_t* from = bytes + 4 + i * record;
    uint8_t* to = converted.data() + 4 + i * record;
    if (land)
      ConvertRecord(from, to, kLandFields);
    else
      ConvertRecord(from, to, kItemFields);
  }
  if (land)
    CObjectManager::SetLandTileData(int(group), converted.data(), converted.size());
  else
    CObjectManager::SetItemTileData(int(group), converted.data(), converted.size());
}

void HandleArtUpdate(const PacketView& packet) {
  if (!EditServerMode()) return;
  int32_t pos = 0;
  const int32_t id = int32_t(FieldU32(packet, pos));
  const int32_t extra = int32_t(FieldU32(packet, pos));
  const uint32_t length = FieldU32(packet, pos);
  if (length == kDeleteArt) {
    UpdateArt(nullptr, id, -1, extra);
    return;
  }
  const uint8_t* image = nullptr;
  if (!PacketReadBytes(packet, pos, image, length)) {
    KOReport::warning("HandleArtUpdate: art %d states %u bytes that the packet does not hold; nothing stored.\n", id,
                      unsigned(length));
    return;
  }
  // The land size and the item image's own header are checked there.
  UpdateArt(image, id, int32_t(length), extra);
}

void HandleMultiUpdate(const PacketView& packet) {
  if (!EditServerMode()) return;
  int32_t pos = 0;
  const int32_t multi = int32_t(FieldU32(packet, pos));
  const int32_t extra = int32_t(FieldU32(packet, pos));
  const ByteReader layout = PacketReaderAt(packet, pos);
  if (layout.failed()) return;
  StoreServerMultiLayout(multi, extra, layout.data() + layout.position(), layout.remaining());
}

void HandleSkillUpdate(const PacketView& packet) {
  if (!EditServerMode()) return;
  int32_t pos = 0;
  const uint8_t skill = FieldU8(packet, pos);
  const int32_t extra = int32_t(FieldU32(packet, pos));
  const ByteReader entry = PacketReaderAt(packet, pos);
  if (entry.failed()) return;
  CDHDCache::AddVersionedItem(kRowSkillsIndex, kRowSkills, skill, extra, entry.data() + entry.position(),
                              int32_t(entry.remaining()));
}

void HandleIgnoredEditUpdate(const PacketView& packet) { (void)packet; }
