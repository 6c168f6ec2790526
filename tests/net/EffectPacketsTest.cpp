// The effect, action, death, sequence, sound, music and weather packets
// through the dispatcher's table: what each hands to its owner.
#include <gtest/gtest.h>

#include <vector>

#include "app/EntryLinks.h"
#include "app/KOCfg.h"
#include "audio/AudioServices.h"
#include "gumps/GumpManager.h"
#include "gumps/SimpleGumps.h"
#include "net/EffectPackets.h"
#include "net/ItemPackets.h"
#include "net/PacketDispatch.h"
#include "net/PacketManager.h"
#include "render/AnimatingMobiles.h"
#include "render/EffectSequence.h"
#include "render/Effects.h"
#include "render/Weather.h"
#include "world/Mobile.h"
#include "tools/shard/ShardEffects.h"
#include "world/PacketBytes.h"
#include "windows/ItemWindows.h"
#include "support/EffectServices.h"
#include "world/WorldObjectFixture.h"

namespace {

using test::Bytes;
using test::Put16;
using test::Put32;

// The item's serial has bit 0x40000000 set and the mobile's has not; SetUp places one object under
// each.
constexpr uint32_t kMobileSerial = 0x00000050;
constexpr uint32_t kItemSerial = 0x40000060;

// The shard's effect packets, from tile (10, 10, 0) to (12, 8, 0), lasting
// 9 frames in a fixed direction; 0xC7 is 0xC0 followed by 13 bytes.
struct EffectFields : shard::EffectPacket {
  EffectFields() {
    graphic = 0x1F00;
    sx = sy = 10;
    tx = 12;
    ty = 8;
    duration = 9;
    fixedDirection = 1;
  }
};

// The plain 0x70 form has no room for hue and blend, so both are ignored there. The other two
// share the hued layout: the id byte is overwritten, and 0xC7 is padded with zeros to 49 bytes.
Bytes Effect(uint8_t id, const EffectFields& f, uint32_t hue = 0, uint32_t blend = 0) {
  if (id == 0x70) return shard::BuildEffect(f);
  Bytes b = shard::BuildHuedEffect(f, hue, blend);
  b[0] = id;
  if (id == 0xC7) b.resize(49, 0);
  return b;
}

// The drag animation 0x23: graphic 0x0EED + 2, hue and amount, from a
// serial at (10, 10, 5) to a serial at (14, 6, -3).
Bytes DragAnimation(uint32_t source, uint32_t target) {
  Bytes b{0x23};
  Put16(&b, 0x0EED);
  b.push_back(2);
  Put16(&b, 0x0021);
  Put16(&b, 7);
  Put32(&b, source);
  Put16(&b, 10);
  Put16(&b, 10);
  b.push_back(5);
  Put32(&b, target);
  Put16(&b, 14);
  Put16(&b, 6);
  // Height is one signed byte: -3 goes out as 0xFD, and the test below expects -3 back.
  b.push_back(uint8_t(-3));
  return b;
}

Bytes Sound(uint8_t mode, uint16_t id, uint16_t x, uint16_t y, uint16_t z) {
  Bytes b{0x54, mode};
  Put16(&b, id);
  Put16(&b, 0);
  Put16(&b, x);
  Put16(&b, y);
  Put16(&b, z);
  return b;
}

// Runs packets through the registered handlers against a world of one mobile and one item, with
// recording services in place of the real owners. The base SetUp runs first and its TearDown last,
// so the world outlives the effects, sequences and windows that are cleared in between.
class EffectPacketsTest : public test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    test::InstallObjectServices(&effectServices);
    ActionListServicesSlot::Set(&movement);
    CGumpManager::ResetForTests();
    WeatherManager::startup();
    ClearRecordedAudioRequests();
    g_Config.filterWeather = 0;
    RegisterPacketHandlers();
    mobile = new CMobile(kMobileSerial, 400, 0);
    // The mobile at x 20 and the item at x 30 stand away from the packets' source tile at x 10, so
    // an effect's position tells which one was used.
    mobile->PlaceAt(20, 10, 0);
    item = new CDynamicObj();
    item->SetIdentity(kItemSerial, 0x0EED, 0);
    item->PlaceAt(30, 10, 0);
  }
  // The loop that deletes the head of the gump list ends because a deleted gump takes itself off
  // the list.
  void TearDown() override {
    ClearPacketHandlers();
    CMissileGump::DeleteAll();
    CSequence::Shutdown();
    WeatherManager::shutdown();
    AnimatingMobiles::Clear();
    while (CGumpManager::head) delete CGumpManager::head;
    CGumpManager::ResetForTests();
    ClearRecordedAudioRequests();
    // The slot points at a member of this fixture, which is gone after the test.
    ActionListServicesSlot::Set(nullptr);
    WorldTest::TearDown();
  }
  // Finds the handler by the packet's first byte and calls it directly, without a socket or the
  // connection filter. A failed ASSERT returns from this function only; the calling test goes on.
  static void Deliver(const Bytes& packet) {
    PacketHandler handler = GetPacketHandler(packet[0]);
    ASSERT_NE(handler, nullptr) << "no handler for 0x" << std::hex << int(packet[0]);
    handler(PacketView(packet.data(), packet.size()));
  }
  // The pointers are good only until the effects are deleted, so each case reads them before
  // DeleteAll.
  static std::vector<CMissileGump*> Effects() {
    std::vector<CMissileGump*> found;
    for (CGump* g = CGumpManager::head; g; g = g->next)
      if (g->IsMissile()) found.push_back(static_cast<CMissileGump*>(g));
    return found;
  }
  // Counts instead of just searching, so a box opened twice is noticed as well.
  static int Boxes(const char* text) {
    int n = 0;
    for (CGump* g = CGumpManager::head; g; g = g->next)
      if (g->IsWaitingGump() && static_cast<CWaitingGump*>(g)->text == text) ++n;
    return n;
  }

  test::WithEffects<test::RecordingServices> effectServices;
  test::EffectActionListServices movement;
  CMobile* mobile = nullptr;
  CDynamicObj* item = nullptr;
};

TEST_F(EffectPacketsTest, TheEffectPacketsMakeTheirEffects) {
  struct Case {
    const char* name;
    uint8_t id;
    EffectFields fields;
    uint32_t hue, blend;
    bool made;
    bool towardMobile;
    int32_t hueMade;
  };
  EffectFields toMobile;
  toMobile.target = kMobileSerial;
  EffectFields fromItem;   // an item as the source: its location is used
  fromItem.source = kItemSerial;
  EffectFields graphicOne;
  graphicOne.graphic = 1;
  EffectFields fixedOn;
  // A fixed-on effect names its mobile in the source field, yet the check below expects to find it
  // in targetMobile.
  fixedOn.kind = kEffectFixedOn;
  fixedOn.source = kMobileSerial;
  const Case cases[] = {
      {"0x70 location to location", 0x70, EffectFields{}, 0, 0, true, false, 0},
      {"0x70 to a mobile", 0x70, toMobile, 0, 0, true, true, 0},
      {"0x70 from an item", 0x70, fromItem, 0, 0, true, false, 0},
      {"0xC0 with hue and blend", 0xC0, toMobile, 33, 3, true, true, 33},
      {"0xC7 with hue", 0xC7, EffectFields{}, 44, 0, true, false, 44},
      {"0xC7 graphic 1 makes nothing", 0xC7, graphicOne, 44, 0, false, false, 0},
      {"0x70 on a mobile", 0x70, fixedOn, 0, 0, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Deliver(Effect(c.id, c.fields, c.hue, c.blend));
    const std::vector<CMissileGump*> made = Effects();
    ASSERT_EQ(made.size(), c.made ? 1u : 0u);
    // Nothing was made, so there is no made[0] to look at and nothing to delete.
    if (!c.made) continue;
    EXPECT_EQ(made[0]->targetMobile, c.towardMobile || c.fields.kind == kEffectFixedOn ? mobile : nullptr);
    EXPECT_EQ(made[0]->hue, c.hueMade);
    if (c.fields.kind == kEffectMoving && !c.towardMobile) {
      // From the packet's source location, not the item's.
      double x = 0, y = 0;
      // The screen point comes back as doubles while the effect keeps whole numbers, hence the
      // same truncation before comparing.
      LocationScreenPoint(EffectPoint{10, 10, 0}, false, &x, &y);
      EXPECT_EQ(made[0]->x, int32_t(x));
      EXPECT_EQ(made[0]->y, int32_t(y));
    }
    // The next case counts the effects from zero.
    CMissileGump::DeleteAll();
  }
}

// The drag animation with the windows the start-up installs: one missile of
// the item's art that flies in a fixed direction without exploding, from a
// known mobile or the packet's place to a known mobile or the packet's
// place; an item's serial counts as a place.
TEST_F(EffectPacketsTest, TheDragAnimationFliesTheItemsArtBetweenMobilesAndPlaces) {
  InstallItemWindows();
  CMobile* other = new CMobile(0x00000051, 400, 0);
  other->PlaceAt(24, 12, 0);
  // A null homing means the missile flies to a place. Serials 0x77 and 0x78 belong to no object
  // here, so those ends fall back to the packet's coordinates, as the item's serial does even
  // though the item exists.
  struct Case {
    uint32_t source, target;
    CMobile* homing;
    int fromX, fromZ, toX, toY, toZ;
  } cases[] = {
      {kMobileSerial, 0x00000051, other, 20, 0, 24, 12, 0},
      {kMobileSerial, kItemSerial, nullptr, 20, 0, 14, 6, -3},
      {0x00000077, 0x00000051, other, 10, 5, 24, 12, 0},
      {kItemSerial, 0x00000078, nullptr, 10, 5, 14, 6, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.source << " -> " << c.target);
    Deliver(DragAnimation(c.source, c.target));
    const std::vector<CMissileGump*> made = Effects();
    ASSERT_EQ(made.size(), 1u);
    const CMissileGump* m = made[0];
    EXPECT_TRUE(m->IsMoving());
    EXPECT_EQ(m->firstGraphic, 0x0EED + 2);
    EXPECT_FALSE(m->aim) << "a fixed direction";
    EXPECT_FALSE(m->explode);
    EXPECT_EQ(m->targetMobile, c.homing);
    // A known mobile's own position wins over the packet's: toward 0x51 the target is (24, 12, 0),
    // although the packet says (14, 6, -3).
    EXPECT_EQ(std::vector<int>({m->targetX, m->targetY, m->targetZ}), std::vector<int>({c.toX, c.toY, c.toZ}));
    ASSERT_NE(m->drawItem, nullptr);
    // Only x and z are compared, since y is 10 for the mobile and for the packet's source alike
    // and would tell nothing.
    EXPECT_EQ(int(m->drawItem->posX), c.fromX);
    EXPECT_EQ(int(m->drawItem->posZ), c.fromZ);
    CMissileGump::DeleteAll();
  }
  // The windows were installed by this test and not by SetUp, so the fixture does not remove them.
  RemoveItemWindows();
}

TEST_F(EffectPacketsTest, SequencePacketsRecordTheEffectsBetweenThem) {
  Deliver(Bytes{0x7B, 0});
  // A second start while recording opens a box and leaves the running sequence in place, as the
  // three events recorded afterwards show.
  Deliver(Bytes{0x7B, 0});
  EXPECT_EQ(Boxes("already sequencing!"), 1);
  Deliver(Effect(0x70, EffectFields{}));
  Deliver(Sound(1, 300, 5, 6, 7));
  Bytes action{0x6E};
  Put32(&action, kMobileSerial);
  Put16(&action, 12);   // action
  Put16(&action, 4);    // frames
  Put16(&action, 1);    // repeat count
  action.insert(action.end(), {0, 0, 2});
  Deliver(action);
  // While a sequence records, the packets are held: no effect exists, no sound was asked for and
  // the mobile stands still.
  EXPECT_TRUE(Effects().empty());
  EXPECT_TRUE(RecordedAudioRequests().empty());
  EXPECT_FALSE(mobile->actionPlaying);
  CSequence* s = CSequence::CurrentSequence();
  ASSERT_NE(s, nullptr);
  // Has to hold before the events are read by index.
  ASSERT_EQ(s->EventCount(), 3u);
  EXPECT_EQ(s->EventType(0), uint32_t(kSeqLocToLoc));
  EXPECT_EQ(s->EventType(1), uint32_t(kSeqSound));
  EXPECT_EQ(s->EventType(2), uint32_t(kSeqAction));
  // Closing the sequence plays it, and the held effect now appears. The second close below finds
  // nothing open and opens the other box.
  Deliver(Bytes{0x7B, 1});
  EXPECT_EQ(Effects().size(), 1u);
  Deliver(Bytes{0x7B, 1});
  EXPECT_EQ(Boxes("not sequencing!"), 1);
}

TEST_F(EffectPacketsTest, ActionAndDeathReachTheMobile) {
  Bytes action{0x6E};
  Put32(&action, kMobileSerial);
  Put16(&action, 12);
  Put16(&action, 4);
  Put16(&action, 2);
  // The last three bytes are the reverse flag, the repeat flag and the timing, which makes the
  // packet 14 bytes long.
  action.insert(action.end(), {1, 1, 3});
  Deliver(action);
  EXPECT_TRUE(mobile->actionPlaying);
  EXPECT_EQ(mobile->actionId, 12);
  EXPECT_EQ(mobile->actionFrameCount, 4);
  EXPECT_EQ(mobile->actionRepeat, 2);
  EXPECT_EQ(mobile->actionReverse, 1);
  EXPECT_EQ(mobile->actionRepeatFlag, 1);
  EXPECT_EQ(mobile->actionTiming, 3);

  Bytes death{0xAF};
  Put32(&death, kMobileSerial);
  Put32(&death, 0);
  Put32(&death, 1);
  Deliver(death);
  EXPECT_EQ(mobile->dying, 1);
  EXPECT_NE(mobile->serial(), kMobileSerial);   // it gave up its serial
  // An item's serial plays nothing.
  Bytes itemAction{0x6E};
  Put32(&itemAction, kItemSerial);
  // Padded with zeros to the full 14 bytes, so the handler can read each field. Nothing is
  // expected afterwards; the point is that the call returns.
  itemAction.resize(14, 0);
  Deliver(itemAction);
}

TEST_F(EffectPacketsTest, SoundMusicAndWeatherGoToTheirManagers) {
  // 1500 lies above the limit that stops 1238 in mode 1, yet it is played, so that limit does not
  // apply to mode 0. The ambient request keeps the id but not the position.
  Deliver(Sound(0, 1500, 1, 2, 3));      // mode 0: the ambient loop, any id
  Deliver(Sound(1, 1237, 10, 20, 30));   // the last that plays
  Deliver(Sound(1, 1238, 10, 20, 30));   // dropped
  Bytes music{0x6D};
  Put16(&music, 8);
  Deliver(music);
  const std::vector<AudioRequest> expected = {
      {AudioRequest::Kind::kAmbient, 1500},
      {AudioRequest::Kind::kSoundAt, 1237, 10, 20, 30, 1.0f},
      {AudioRequest::Kind::kServerSong, 8},
  };
  // The whole list is compared, order included, so the dropped sound would show as an extra entry.
  EXPECT_EQ(RecordedAudioRequests(), expected);

  // Type, particle count and temperature, one byte each. The temperature is signed: 0xF6 is 246,
  // and 246 - 256 = -10.
  Deliver(Bytes{0x65, 1, 12, 0xF6});
  EXPECT_EQ(WeatherManager::State(), kWeatherRain);
  EXPECT_EQ(WeatherManager::ParticleCount(), 12);
  Deliver(Bytes{0x65, 254, 2, 0xF6});
  EXPECT_EQ(WeatherManager::Temperature(), -10);
}

}  // namespace
