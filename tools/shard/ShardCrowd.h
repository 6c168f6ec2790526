// The demo's market crowd: townsfolk on the kit's market square
// (datakit::kKitMarket), far south of the town, so that nothing of it comes
// within the update range of the places near the start.
//
// Saying "square" takes the player there (the shard places him on the
// plaza, as a gate would), and walking there does as well: the shard sends
// each person when he comes within the client's update range of the player
// and the moves of those in range as they make them, as a server does. Each
// person stands for a few seconds, gestures (most of the time: haggling
// and chatting), turns, or strolls a few steps at a walking pace around a
// place of its own, never onto a stall, another person or the player.
// Nothing is sent or worked out while the player is away from the market.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "tools/shard/ShardScript.h"

namespace shard {

constexpr uint32_t kDemoCrowdFirst = 0x00005000;
constexpr int32_t kDemoCrowdSize = 150;
// The worn items' serials: two for each person (cloak, mount).
constexpr uint32_t kDemoCrowdWornFirst = 0x40005000;
// The client's update range until it asks for another (0xC8).
constexpr int32_t kDemoCrowdRange = 18;
// The walking pace of a stroll's steps, and how long a person stands.
constexpr uint32_t kDemoCrowdStepMs = 400;
constexpr uint32_t kDemoCrowdLeastRestMs = 1500, kDemoCrowdMostRestMs = 6000;
// How far a person strolls from its own place (tiles each way).
constexpr int32_t kDemoCrowdStrollRange = 3;

struct CrowdPerson {
  Mobile mobile;            // where the shard has it now
  uint16_t homeX = 0, homeY = 0;
  uint64_t dueMs = 0;       // when it acts next
  uint8_t stepsLeft = 0;    // of the stroll under way
  uint16_t gestureRepeats = 0;   // of the gesture it started last
  bool known = false;       // sent to the client, which keeps it in range
};

enum class CrowdAct : uint8_t { Nothing, Moved, Gestured };

class Crowd {
 public:
  // The people placed on open tiles of the market around the plaza, in
  // sight of the arrival place (none on it or beside it), the same each
  // time.
  explicit Crowd(std::shared_ptr<Mobile> player);

  // What the client is to be sent at `nowMs` on `connection` (a new
  // connection knows no one): the people who came within range of the
  // player, then the moves that were due. Nothing while the player is
  // farther from the market than the range.
  std::vector<Packet> Pulse(uint64_t nowMs, int connection);
  // The client's update range (0xC8).
  void SetRange(int32_t range) { range_ = range; }

  const std::vector<CrowdPerson>& people() const { return people_; }
  // Whether a person may stand on the tile: open market ground, no one
  // there, not the player.
  bool Open(int32_t x, int32_t y) const;

 private:
  bool NearMarket() const;
  bool InRange(const Mobile& m) const;
  // The person's next act at `nowMs`: a step of its stroll, or after a
  // rest standing on, a gesture, a turn or a new stroll (whose turn comes
  // first).
  CrowdAct Act(CrowdPerson& p, uint64_t nowMs);
  uint32_t Next(uint32_t below);
  int32_t& Holder(int32_t x, int32_t y);

  std::shared_ptr<Mobile> player_;
  std::vector<CrowdPerson> people_;
  // The person on each tile of the market (-1: none), row by row.
  std::vector<int32_t> holders_;
  int32_t range_ = kDemoCrowdRange;
  int connection_ = 0;
  bool awake_ = false;
  uint32_t random_ = 0x2545F491u;
};

// The command "square", the crowd's pulse, and its people's status.
void AddCrowdDemo(Script& script, const DemoWorld& world);

}  // namespace shard
