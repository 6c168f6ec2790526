/*
 * Runs a customisable house on the shard's side: it places the house, answers design requests and
 * edits a design as the client's encoded commands arrive. The responders share one HouseState.
 * Speech opens a design by copying the committed parts to the working ones, commands change those
 * and send them back under a new revision, and commit copies them over the committed ones. Encoded
 * commands pass a layout and value-count check first, since the handler indexes their values
 * directly. Two responders on the step packet bracket the walk, one noting the old height and the
 * other setting the new one.
 */
#include "tools/shard/ShardHouse.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <memory>

#include "tools/datakit/HouseKit.h"
#include "tools/datakit/RecordWriter.h"
#include "tools/datakit/WorldKit.h"
#include "tools/shard/ShardSpeech.h"
#include "world/TileData.h"

namespace shard {

namespace {

constexpr uint16_t kMultiGraphicBase = 0x4000;
constexpr uint16_t kGeneralInfoDesignAction = 0x20;
constexpr uint8_t kActionBegin = 4, kActionEnd = 5;
constexpr uint8_t kEncodedTag = 0, kEncodedEnd = 7;
// id, length word, serial, sub-command.
constexpr size_t kEncodedHeader = 9;
constexpr uint16_t kCommandBackup = 2, kCommandRestore = 3, kCommandCommit = 4, kCommandErase = 5,
                   kCommandPlace = 6, kCommandLeave = 12, kCommandStairs = 13, kCommandSynch = 14,
                   kCommandAcknowledge = 15, kCommandClear = 16, kCommandFloor = 18, kCommandRevert = 26;

// The highest a step climbs: the foundation's edge.
constexpr int32_t kStepClimb = 7;
// The budget of the kit's customisable house (8 x 8 tiles, 3 floors).
constexpr int32_t kDemoHouseBudget = 302;

struct HouseState {
  uint32_t player = 0;
  // The player where the shard has him, shared with walking.
  std::shared_ptr<Mobile> walker;
  uint16_t mapArea = 0;
  uint16_t x = 0, y = 0;
  int8_t z = 0;
  uint32_t revision = 1;
  bool designing = false;
  int32_t floor = 1;
  // committed is what the house shows outside a design, working is what the commands edit, and
  // backup stays empty until a backup command fills it.
  std::vector<DesignPart> committed, working, backup;
  // Acknowledgements (0xD7 15) the shard waits for.
  int32_t unacknowledged = 0;
  // The player's height before the step being answered.
  int32_t stepFromZ = 0;
};

// The foundation: the built components of the kit's customisable house.
std::vector<DesignPart> Foundation() {
  std::vector<DesignPart> parts;
  const std::vector<datakit::MultiRecord> layout = datakit::KitMultiLayout(datakit::kKitCustomHouseMulti);
  for (size_t i = 1; i < layout.size(); ++i)
    if (layout[i].flags == 1)
      parts.push_back(DesignPart{layout[i].graphic, int8_t(layout[i].x), int8_t(layout[i].y), int8_t(layout[i].z)});
  return parts;
}

bool IsFlat(uint16_t graphic) {
  // A graphic the kit does not know counts as flat, and so does a tile up to 1 high.
  const datakit::KitItemTile* tile = datakit::FindKitHouseTile(graphic);
  return !tile || tile->height <= 1;
}

void Put(std::vector<DesignPart>& design, const DesignPart& part) {
  // An identical part is not added twice, so callers may put the same piece again without looking
  // first.
  for (const DesignPart& p : design)
    if (p.graphic == part.graphic && p.x == part.x && p.y == part.y && p.z == part.z) return;
  design.push_back(part);
}

void Take(std::vector<DesignPart>& design, uint16_t graphic, int32_t x, int32_t y, int32_t z) {
  // The wide parameters are compared without narrowing: a z of 300 from the client matches no part
  // instead of wrapping to 44.
  design.erase(std::remove_if(design.begin(), design.end(),
                              [&](const DesignPart& p) {
                                return p.graphic == graphic && p.x == x && p.y == y && p.z == z;
                              }),
               design.end());
}

// A piece placed at a cell replaces what the cell holds at that floor of
// the same kind (a floor tile another floor tile, a wall another wall).
void Place(std::vector<DesignPart>& design, uint16_t graphic, int32_t x, int32_t y, int32_t z) {
  const bool flat = IsFlat(graphic);
  design.erase(std::remove_if(design.begin(), design.end(),
                              [&](const DesignPart& p) {
                                // The span of 20 is one storey: for z 7 on floor 1 it clears 7 to
                                // 26, and floor 2 begins at 27. A stair piece raised above the
                                // floor starts the span at its own height. The flat test keeps a
                                // wall standing when the floor tile in its cell is replaced.
                                return p.x == x && p.y == y && p.z >= z && p.z < z + 20 && IsFlat(p.graphic) == flat;
                              }),
               design.end());
  Put(design, DesignPart{graphic, int8_t(x), int8_t(y), int8_t(z)});
}

bool IsStairPiece(uint16_t graphic) {
  // Takes in the ids from the stair block up to the eighth stair piece, whatever lies between, so
  // it relies on the kit keeping them together.
  return graphic >= datakit::kKitStairBlock && graphic < datakit::kKitStairPiece + 8;
}

// As a server does: a stair piece takes its staircase with it (the stair
// pieces of the floor in its row or column, up to 3 cells away), and
// floor 1 keeps a floor where one was erased.
void Erase(HouseState& h, uint16_t graphic, int32_t x, int32_t y, int32_t z) {
  Take(h.working, graphic, x, y, z);
  const int32_t low = FloorLowZ(h.floor), high = low + 19;
  std::vector<std::pair<int32_t, int32_t>> emptied;
  if (IsStairPiece(graphic)) {
    h.working.erase(std::remove_if(h.working.begin(), h.working.end(),
                                   [&](const DesignPart& p) {
                                     const bool run = (p.x == x && std::abs(p.y - y) <= 3) ||
                                                      (p.y == y && std::abs(p.x - x) <= 3);
                                     const bool gone = IsStairPiece(p.graphic) && run && p.z >= low && p.z <= high;
                                     // The cells are noted while the parts are removed, since they
                                     // cannot be read back afterwards. remove_if applies the test
                                     // once to each part, so a part is noted once.
                                     if (gone) emptied.emplace_back(p.x, p.y);
                                     return gone;
                                   }),
                    h.working.end());
  } else if (IsFlat(graphic)) {
    emptied.emplace_back(x, y);
  }
  if (h.floor != 1) return;
  // A cell noted twice does no harm, because Put drops the identical tile.
  for (const auto& [ex, ey] : emptied)
    Put(h.working, DesignPart{datakit::kKitUpperFloorPiece, int8_t(ex), int8_t(ey), int8_t(low)});
}

std::vector<Packet> Resend(HouseState& h, const std::vector<DesignPart>& design) {
  ++h.revision;
  ++h.unacknowledged;
  return {BuildHouseDesign(kDemoHouse, h.revision, design, true)};
}

Packet MovePlayer(HouseState& h, int32_t x, int32_t y, int32_t z) {
  // The walker is shared with walking, so the next step starts from this place.
  h.walker->x = uint16_t(x);
  h.walker->y = uint16_t(y);
  h.walker->z = int8_t(z);
  return BuildPlayerUpdate(*h.walker, h.mapArea);
}

std::vector<Packet> Command(HouseState& h, uint16_t sub, const std::vector<int32_t>& v) {
  // Taken before the designing test, so an acknowledgement that arrives after the design has ended
  // still counts. The counter does not go below 0.
  if (sub == kCommandAcknowledge) {
    if (h.unacknowledged > 0) --h.unacknowledged;
    return {};
  }
  if (!h.designing) return {};
  const int32_t floorZ = FloorLowZ(h.floor);
  switch (sub) {
    case kCommandPlace:
      // The command carries no height; the chosen floor gives it. Erase brings its own z.
      Place(h.working, uint16_t(v[0]), v[1], v[2], floorZ);
      return Resend(h, h.working);
    case kCommandErase:
      Erase(h, uint16_t(v[0]), v[1], v[2], v[3]);
      return Resend(h, h.working);
    case kCommandStairs: {
      const std::vector<datakit::MultiRecord> layout = datakit::KitMultiLayout(v[0]);
      for (size_t i = 1; i < layout.size(); ++i)
        Place(h.working, layout[i].graphic, v[1] + layout[i].x, v[2] + layout[i].y, floorZ + layout[i].z);
      return Resend(h, h.working);
    }
    case kCommandFloor:
      // Floors outside the range are pulled in: 0 becomes 1 and 9 becomes 4, which lies 67 above
      // the house.
      h.floor = std::clamp(v[0], 1, 4);
      return {MovePlayer(h, h.walker->x, h.walker->y, h.z + FloorLowZ(h.floor))};
    case kCommandBackup:
      h.backup = h.working;
      return {BuildSystemText("Design backed up.")};
    case kCommandRestore:
      // Without a backup, restoring falls back to the committed design.
      h.working = h.backup.empty() ? h.committed : h.backup;
      return Resend(h, h.working);
    case kCommandSynch:
      return Resend(h, h.working);
    case kCommandClear:
      h.working = Foundation();
      return Resend(h, h.working);
    case kCommandRevert:
      h.working = h.committed;
      return Resend(h, h.working);
    case kCommandCommit:
      // The design stays open after a commit, and the revision does not change.
      h.committed = h.working;
      return {BuildSystemText("Design committed.")};
    case kCommandLeave:
      // The design ends here; the house shows its committed design again.
      h.designing = false;
      ++h.revision;
      return {BuildHouseDesign(kDemoHouse, h.revision, h.committed, false)};
    default:
      return {};
  }
}

// Within the house's bounds widened by `reach` tiles.
bool Within(const HouseState& h, int32_t reach) {
  const std::vector<datakit::MultiRecord> layout = datakit::KitMultiLayout(datakit::kKitCustomHouseMulti);
  if (layout.empty()) return false;
  int32_t minX = layout[0].x, maxX = minX, minY = layout[0].y, maxY = minY;
  for (const datakit::MultiRecord& r : layout) {
    minX = std::min<int32_t>(minX, r.x);
    maxX = std::max<int32_t>(maxX, r.x);
    minY = std::min<int32_t>(minY, r.y);
    maxY = std::max<int32_t>(maxY, r.y);
  }
  // The subtraction is done in int, so a player west or north of the house gives a negative
  // offset. With bounds of -3 to 4 and a reach of 3, offsets from -6 to 7 pass.
  const int32_t px = h.walker->x - h.x, py = h.walker->y - h.y;
  return px >= minX - reach && px <= maxX + reach && py >= minY - reach && py <= maxY + reach;
}

bool StandsByHouse(const HouseState& h) { return Within(h, kDemoDesignReach); }

// Where a step inside the house stands, as a server has it: while the
// house is designed, on the floor chosen (the client keeps that height
// too); otherwise on the top of the highest surface of the house's design
// at the cell that a step climbs onto, or the land the walk found.
int8_t StandingZ(const HouseState& h, int32_t landZ, int32_t fromZ) {
  if (h.designing) return int8_t(h.z + FloorLowZ(h.floor));
  int32_t z = landZ;
  const int32_t cx = h.walker->x - h.x, cy = h.walker->y - h.y;
  for (const DesignPart& p : h.committed) {
    const datakit::KitItemTile* tile = datakit::FindKitHouseTile(p.graphic);
    if (p.x != cx || p.y != cy || !tile || !(tile->flags & kTileFlagSurface)) continue;
    const int32_t top = h.z + p.z + tile->height;
    // The limit is measured from the height before the step: from 0, a top of 7 is reached and one
    // of 8 is not. Among the tops in reach the highest wins.
    if (top <= fromZ + kStepClimb && top > z) z = top;
  }
  return int8_t(z);
}

std::vector<Packet> Said(HouseState& h, const std::u16string& text) {
  if (text == u"design") {
    if (!StandsByHouse(h)) return {BuildSystemText(kDemoDesignTooFar)};
    h.designing = true;
    h.floor = 1;
    // Uncommitted edits of an earlier design are dropped here; an earlier backup stays and can
    // still be restored.
    h.working = h.committed;
    return {MovePlayer(h, h.x + kDemoDesignDx, h.y + kDemoDesignDy, h.z + FloorLowZ(1)),
            BuildHouseDesignAction(kDemoHouse, kActionBegin, 0, 0, 0, 0)};
  }
  if (text == u"done" && h.designing) {
    h.designing = false;
    return {BuildHouseDesignAction(kDemoHouse, kActionEnd, 0, 0, 0, 0)};
  }
  if (text == u"full" && h.designing) {
    // Floor 1's southern row of tiles (a replacement's place), then tiles
    // over the upper heights until the budget is spent: the rest of floor 1
    // stays empty.
    std::vector<DesignPart> full = Foundation();
    auto add = [&full](int32_t x, int32_t y, int32_t z) {
      if (int32_t(full.size()) < kDemoHouseBudget)
        full.push_back(DesignPart{datakit::kKitFloorPiece, int8_t(x), int8_t(y), int8_t(z)});
    };
    for (int32_t x = -2; x <= 4; ++x) add(x, 4, FloorLowZ(1));
    // Five heights of 49 tiles, filled from the top, follow a row of 7. That is 252 in all, so a
    // foundation of more than 50 parts leaves floor 2 incomplete. Floor 6 lies at 107, which still
    // fits int8_t.
    for (int32_t floor = 6; floor >= 2; --floor)
      for (int32_t y = -2; y <= 4; ++y)
        for (int32_t x = -2; x <= 4; ++x) add(x, y, FloorLowZ(floor));
    h.working = full;
    return Resend(h, h.working);
  }
  return {};
}

}  // namespace

const std::vector<EncodedCommandRule>& EncodedCommandRules() {
  // The counts guard the indexing in Command: a case that reads v[3] needs a count of at least 4.
  // Sub-command 25 passes the check but has no case there, so it gets no answer.
  static const std::vector<EncodedCommandRule> rules = {
      {kCommandBackup, 0, "backup"},   {kCommandRestore, 0, "restore"}, {kCommandCommit, 0, "commit"},
      {kCommandErase, 4, "erase"},     {kCommandPlace, 3, "place"},     {kCommandLeave, 0, "leave"},
      {kCommandStairs, 3, "stairs"},   {kCommandSynch, 0, "synch"},     {kCommandAcknowledge, 0, "acknowledge"},
      {kCommandClear, 0, "clear"},     {kCommandFloor, 1, "floor"},     {25, 1, "arm ability"},
      {kCommandRevert, 0, "revert"},
  };
  return rules;
}

// Nine header bytes, five for each value and the end byte: a place command with its 3 values is 25
// bytes long. On failure the outputs may already be partly written.
bool ReadEncodedCommand(const Packet& p, uint16_t* subCommand, std::vector<int32_t>* values) {
  if (p.size() < kEncodedHeader + 1 || p[0] != 0xD7 || p.back() != kEncodedEnd) return false;
  *subCommand = uint16_t(p[7] << 8 | p[8]);
  values->clear();
  size_t at = kEncodedHeader;
  while (at + 1 < p.size()) {
    // The second test keeps the end byte from being read as part of a value.
    if (p[at] != kEncodedTag || at + 5 > p.size() - 1) return false;
    values->push_back(int32_t(PacketU32(p, at + 1)));
    at += 5;
  }
  return at + 1 == p.size();
}

std::string CheckClientEncodedCommand(const Packet& p, uint32_t playerSerial) {
  // The size test has to come first, because the serial in bytes 3 to 6 is read before the layout
  // is parsed.
  if (p.size() < kEncodedHeader + 1) return "it is shorter than its header and end byte";
  if (p.back() != kEncodedEnd) return "it does not end with the end byte 7";
  char text[160];
  if (playerSerial != 0 && PacketU32(p, 3) != playerSerial) {
    snprintf(text, sizeof text, "its serial is 0x%08X, not the player's 0x%08X", PacketU32(p, 3), playerSerial);
    return text;
  }
  uint16_t sub = 0;
  std::vector<int32_t> values;
  if (!ReadEncodedCommand(p, &sub, &values)) return "its values are not each a tag 0 and four bytes";
  for (const EncodedCommandRule& rule : EncodedCommandRules()) {
    if (rule.subCommand != sub) continue;
    if (values.size() == rule.values) return std::string();
    snprintf(text, sizeof text, "sub-command %u (%s) carries %zu values, expected %u", sub, rule.name,
             values.size(), rule.values);
    return text;
  }
  snprintf(text, sizeof text, "sub-command %u is not one the client sends", sub);
  return text;
}

Packet BuildHouseDesignAction(uint32_t house, uint8_t action, uint16_t graphic, uint16_t x, uint16_t y, int8_t z) {
  PacketWriter w(0xBF, true);
  w.U16(kGeneralInfoDesignAction).U32(house).U8(action).U16(graphic).U16(x).U16(y).U8(uint8_t(z));
  return w.Finish();
}

void AddHouseDemo(Script& script, const DemoWorld& world) {
  auto h = std::make_shared<HouseState>();
  h->player = world.player.serial;
  h->walker = world.walker;
  h->mapArea = world.player.mapArea;
  h->x = uint16_t(world.player.x + kDemoHouseDx);
  h->y = uint16_t(world.player.y + kDemoHouseDy);
  h->z = datakit::KitLandAt(h->x, h->y).z;
  h->committed = Foundation();
  WorldItem house{};
  house.serial = kDemoHouse;
  house.graphic = uint16_t(kMultiGraphicBase + datakit::kKitCustomHouseMulti);
  house.x = h->x;
  house.y = h->y;
  house.z = h->z;
  script.steps.push_back(Send(BuildWorldItem(house)));
  script.steps.push_back(Send(BuildHouseRevision(kDemoHouse, h->revision)));
  AddResponder(script, 0xBF, [h](const Packet& p) {
    // 0x1E: the client asks for the house's design.
    if (p.size() != 9 || p[3] != 0x00 || p[4] != 0x1E || PacketU32(p, 5) != kDemoHouse) return std::vector<Packet>{};
    // The committed design is sent even while a working one is being edited, and the revision
    // stays as it is.
    return std::vector<Packet>{BuildHouseDesign(kDemoHouse, h->revision, h->committed, false)};
  });
  AddResponder(script, 0xD7, [h](const Packet& p) {
    uint16_t sub = 0;
    std::vector<int32_t> values;
    // The first call fills the values; the second holds their number to the table, which Command
    // relies on. A packet that fails either is ignored.
    if (!ReadEncodedCommand(p, &sub, &values) || !CheckClientEncodedCommand(p, h->player).empty())
      return std::vector<Packet>{};
    return Command(*h, sub, values);
  });
  // The walk puts the player on the land; inside the house he stands on
  // its floors, from the height he stepped from.
  AddResponder(script, 0x02, [h](const Packet&) {
    // Noted while the walker still has the old height, since the climb limit is measured from it.
    h->stepFromZ = h->walker->z;
    return std::vector<Packet>{};
  });
  AppendResponder(script, 0x02, [h](const Packet&) {
    // By now the walker's z is the land's height, which StandingZ falls back on when no surface is
    // in reach.
    if (Within(*h, 0)) h->walker->z = StandingZ(*h, h->walker->z, h->stepFromZ);
    return std::vector<Packet>{};
  });
  AddResponder(script, 0xAD, [h](const Packet& p) {
    const SpokenLine said = ReadSpeechRequest(p);
    return said.valid ? Said(*h, said.text) : std::vector<Packet>{};
  });
}

}  // namespace shard
