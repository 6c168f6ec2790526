#include "tools/shard/ShardCrowd.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "tools/datakit/MobileAnimWriter.h"
#include "tools/datakit/WorldKit.h"
#include "tools/shard/ShardCombat.h"
#include "tools/shard/ShardSpeech.h"
#include "world/StepTest.h"

namespace shard {

namespace {

constexpr uint8_t kInnocent = 1;
constexpr uint16_t kPartialHue = 0x8000;
constexpr uint16_t kCloak = 0x1515;
constexpr uint8_t kCloakLayer = 20, kMountLayer = 25;
constexpr uint8_t kStatusRequestMobile = 4;
constexpr uint16_t kCrowdHits = 25;
constexpr int32_t kMarketWidth = datakit::kKitMarket.x1 - datakit::kKitMarket.x0 + 1;
constexpr int32_t kMarketHeight = datakit::kKitMarket.y1 - datakit::kKitMarket.y0 + 1;
// No one stands this near the arrival place at first, so that the player
// lands on open ground.
constexpr int32_t kArrivalRoom = 1;
// How far from the arrival place people have their places (tiles each way).
constexpr int32_t kThrong = 11;
// The hues of skin and hair (partial: the clothes keep their colours), and
// those of the cloaks; every seventh person goes without a cloak and every
// eleventh rides.
constexpr uint16_t kSkinHues[] = {0, 1002, 1011, 1023, 1045, 1060, 1081, 1102};
constexpr uint16_t kCloakHues[] = {33, 38, 90, 137, 238, 347, 443, 542, 633, 743, 847, 1150, 1301, 1710, 2212, 2595};
constexpr char16_t kCrowdWord[] = u"square";
// Of twenty acts after a rest: standing on, a gesture, a turn, a stroll.
constexpr uint32_t kStandShare = 1, kGestureShare = 14, kTurnShare = 2;
// The gestures (the kit's acting actions of a person) and their frames. A
// gesture is played once for every kGesturePlayMs of the rest it starts, at
// most kMostGestureRepeats times: a play takes about a second at the
// client's world pace, so a gesture outlasts its rest and the next act takes
// over from it, and most of the crowd is seen gesturing at any time (enough
// steps in sight to bind the client's frames to be drawn whole).
constexpr uint16_t kGestures[] = {4, 9, 11, 12};
constexpr uint16_t kGestureFrames = 7;
constexpr uint32_t kGesturePlayMs = 100;
constexpr uint32_t kMostGestureRepeats = 60;
constexpr uint8_t kGestureDelay = 0;
constexpr const char* kCrowdNames[] = {"a townsman", "a townswoman"};

}  // namespace

Crowd::Crowd(std::shared_ptr<Mobile> player)
    : player_(std::move(player)), holders_(size_t(kMarketWidth) * size_t(kMarketHeight), -1) {
  // Thronging the plaza and the stalls around it, in sight of the arrival
  // place.
  while (int32_t(people_.size()) < kDemoCrowdSize) {
    const int32_t x = datakit::kKitMarketX - kThrong + int32_t(Next(2 * kThrong + 1));
    const int32_t y = datakit::kKitMarketY - kThrong + int32_t(Next(2 * kThrong + 1));
    if (!Open(x, y)) continue;
    if (std::abs(x - datakit::kKitMarketX) <= kArrivalRoom && std::abs(y - datakit::kKitMarketY) <= kArrivalRoom)
      continue;
    const uint32_t n = uint32_t(people_.size());
    CrowdPerson p;
    Mobile& b = p.mobile;
    b.serial = kDemoCrowdFirst + n;
    b.body = uint16_t(n % 2 ? datakit::kKitWomanBody : datakit::kKitPersonBody);
    b.x = uint16_t(x);
    b.y = uint16_t(y);
    b.z = datakit::KitLandAt(x, y).z;
    b.direction = uint8_t(Next(8));
    const uint16_t skin = kSkinHues[Next(uint32_t(std::size(kSkinHues)))];
    b.hue = skin ? uint16_t(skin | kPartialHue) : 0;
    b.statusFlags = 0;
    b.notoriety = kInnocent;
    if (n % 7 != 3)
      b.worn.push_back(WornItem{kDemoCrowdWornFirst + 2 * n, kCloak, kCloakLayer,
                                kCloakHues[Next(uint32_t(std::size(kCloakHues)))]});
    if (n % 11 == 5) b.worn.push_back(WornItem{kDemoCrowdWornFirst + 2 * n + 1, datakit::kKitMountItem, kMountLayer, 0});
    p.homeX = b.x;
    p.homeY = b.y;
    Holder(x, y) = int32_t(n);
    people_.push_back(std::move(p));
  }
}

uint32_t Crowd::Next(uint32_t below) {
  // xorshift32: the same crowd and the same strolls on every run.
  random_ ^= random_ << 13;
  random_ ^= random_ >> 17;
  random_ ^= random_ << 5;
  return below ? random_ % below : 0;
}

int32_t& Crowd::Holder(int32_t x, int32_t y) {
  const datakit::KitRect& m = datakit::kKitMarket;
  return holders_[size_t(y - m.y0) * size_t(kMarketWidth) + size_t(x - m.x0)];
}

bool Crowd::Open(int32_t x, int32_t y) const {
  if (!datakit::kKitMarket.Holds(x, y) || datakit::KitMarketStallAt(x, y)) return false;
  if (x == player_->x && y == player_->y) return false;
  const datakit::KitRect& m = datakit::kKitMarket;
  return holders_[size_t(y - m.y0) * size_t(kMarketWidth) + size_t(x - m.x0)] < 0;
}

bool Crowd::NearMarket() const {
  const datakit::KitRect& m = datakit::kKitMarket;
  const int32_t x = player_->x, y = player_->y;
  return x >= m.x0 - range_ && x <= m.x1 + range_ && y >= m.y0 - range_ && y <= m.y1 + range_;
}

bool Crowd::InRange(const Mobile& m) const {
  return std::abs(int32_t(m.x) - player_->x) <= range_ && std::abs(int32_t(m.y) - player_->y) <= range_;
}

CrowdAct Crowd::Act(CrowdPerson& p, uint64_t nowMs) {
  Mobile& b = p.mobile;
  if (p.stepsLeft > 0) {
    --p.stepsLeft;
    const int32_t x = b.x + kStepDx[b.direction], y = b.y + kStepDy[b.direction];
    const bool near = std::abs(x - p.homeX) <= kDemoCrowdStrollRange && std::abs(y - p.homeY) <= kDemoCrowdStrollRange;
    if (near && Open(x, y)) {
      Holder(b.x, b.y) = -1;
      b.x = uint16_t(x);
      b.y = uint16_t(y);
      Holder(x, y) = int32_t(b.serial - kDemoCrowdFirst);
      p.dueMs = nowMs + kDemoCrowdStepMs;
      return CrowdAct::Moved;
    }
    // Someone is in the way, or the stroll would go too far: it stops.
    p.stepsLeft = 0;
  }
  const uint32_t rest = kDemoCrowdLeastRestMs + Next(kDemoCrowdMostRestMs - kDemoCrowdLeastRestMs);
  p.dueMs = nowMs + rest;
  const uint32_t choice = Next(20);
  if (choice < kStandShare) return CrowdAct::Nothing;
  if (choice < kStandShare + kGestureShare) {
    // Haggling and chatting: the gesture lasts about as long as the rest.
    p.gestureRepeats = uint16_t(std::clamp<uint32_t>(rest / kGesturePlayMs, 1, kMostGestureRepeats));
    return CrowdAct::Gestured;
  }
  // A turn, or a stroll of one to three steps that way: the turn is sent
  // first, the steps follow at a walking pace.
  const uint8_t facing = uint8_t(Next(8));
  const bool turned = facing != b.direction;
  b.direction = facing;
  if (choice >= kStandShare + kGestureShare + kTurnShare) {
    p.stepsLeft = uint8_t(1 + Next(3));
    p.dueMs = nowMs + kDemoCrowdStepMs;
  }
  return turned ? CrowdAct::Moved : CrowdAct::Nothing;
}

std::vector<Packet> Crowd::Pulse(uint64_t nowMs, int connection) {
  std::vector<Packet> out;
  if (connection != connection_) {
    connection_ = connection;
    for (CrowdPerson& p : people_) p.known = false;
  }
  if (!NearMarket()) {
    for (CrowdPerson& p : people_) p.known = false;
    awake_ = false;
    return out;
  }
  if (!awake_) {
    // The acts of people no one saw are not played: each starts afresh,
    // their first acts spread over a rest.
    awake_ = true;
    for (CrowdPerson& p : people_) {
      p.stepsLeft = 0;
      p.dueMs = nowMs + Next(kDemoCrowdMostRestMs);
    }
  }
  for (CrowdPerson& p : people_) {
    const CrowdAct act = p.dueMs <= nowMs ? Act(p, nowMs) : CrowdAct::Nothing;
    if (act == CrowdAct::Moved && p.known) out.push_back(BuildMobileMoving(p.mobile));
    // Out of range the client lets it go by itself.
    const bool inRange = InRange(p.mobile);
    if (inRange && !p.known) out.push_back(BuildMobile(p.mobile));
    p.known = inRange;
    if (act == CrowdAct::Gestured && p.known)
      out.push_back(BuildMobileAction(p.mobile.serial, kGestures[p.mobile.serial % std::size(kGestures)],
                                      kGestureFrames, p.gestureRepeats, false, kGestureDelay));
  }
  return out;
}

void AddCrowdDemo(Script& script, const DemoWorld& world) {
  auto crowd = std::make_shared<Crowd>(world.walker);
  const std::shared_ptr<Mobile> walker = world.walker;
  const uint16_t mapArea = world.player.mapArea;
  script.pulse = [crowd](int connection) { return crowd->Pulse(ShardClockMs(), connection); };
  // The way there: the player placed on the plaza; the crowd follows at
  // the next pulse.
  AddResponder(script, 0xAD, [walker, mapArea](const Packet& p) {
    const SpokenLine said = ReadSpeechRequest(p);
    if (!said.valid || said.text != kCrowdWord)
      return std::vector<Packet>{};
    walker->x = uint16_t(datakit::kKitMarketX);
    walker->y = uint16_t(datakit::kKitMarketY);
    walker->z = datakit::KitLandAt(walker->x, walker->y).z;
    return std::vector<Packet>{BuildPlayerUpdate(*walker, mapArea), BuildSystemText("You arrive at the market square.")};
  });
  AddResponder(script, 0xC8, [crowd](const Packet& p) {
    if (p.size() >= 2) crowd->SetRange(p[1]);
    return std::vector<Packet>{};
  });
  AddResponder(script, 0x34, [](const Packet& p) {
    if (p.size() < 10 || p[5] != kStatusRequestMobile) return std::vector<Packet>{};
    const uint32_t serial = PacketU32(p, 6);
    if (serial < kDemoCrowdFirst || serial >= kDemoCrowdFirst + uint32_t(kDemoCrowdSize)) return std::vector<Packet>{};
    return std::vector<Packet>{BuildStatus(serial, kCrowdNames[serial % 2], kCrowdHits, kCrowdHits, 1)};
  });
}

}  // namespace shard
