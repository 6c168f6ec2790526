// The world-object commands over a small world: a box with two items on the
// ground, a mobile wearing one, and a static, called as the library calls
// them.
#include <gtest/gtest.h>

#include "automation/AutomationCommands.h"
#include "automation/AutomationServices.h"
#include "automation/xdr/XdrStream.h"
#include "tests/world/WorldObjectFixture.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/WorldLists.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Words(std::initializer_list<int32_t> words) {
  Bytes out;
  for (int32_t w : words)
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(uint32_t(w) >> shift));
  return out;
}

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes Call(int number, const Bytes& request) {
  XdrStream s;
  s.Write(request.data(), uint32_t(request.size()));
  GetAutomationCommandTable()[number - 1].handler(&s);
  return Bytes(s.Data(), s.Data() + s.Size());
}

int32_t H(const void* object) { return ObjectHandle(object); }

// The integer a plain or framed integer answer ends with.
int32_t Value(const Bytes& b) {
  if (b.size() < 20) return -1;
  return int32_t(uint32_t(b[b.size() - 4]) << 24 | uint32_t(b[b.size() - 3]) << 16 | uint32_t(b[b.size() - 2]) << 8 |
                 b[b.size() - 1]);
}

constexpr uint16_t kBox = 0x0E75, kPlain = 0x0EED, kHeavy = 0x0EEE;

class WorldCommands : public test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    SetTile(kBox, 0, 1);
    SetTile(kPlain, 0, 1);
    MutableItemTileData(kPlain)->weight = 1;
    box = new CContainerObj(0x40000010, kBox, 0, true);
    box->PlaceAt(5, 6, 2);
    a = NewDynamicObj(0x40000011, kPlain, 0);
    b = NewDynamicObj(0x40000012, kPlain, 0);
    a->amount = 7;
    a->hue = 0x21;
    a->AddToContainer(box, 10, 20, 0);
    b->AddToContainer(box, 30, 40, 0);
    mobile = new CMobile(0x00000020, 400, 0);
    mobile->PlaceAt(7, 8, 0);
    worn = NewDynamicObj(0x40000013, kPlain, 0);
    worn->EquipOn(mobile, 2);
    still = NewStaticObj(kPlain);
    still->PlaceAt(1, 1, 0);
  }

  CContainerObj* box = nullptr;
  CDynamicObj *a = nullptr, *b = nullptr, *worn = nullptr;
  CMobile* mobile = nullptr;
  CObj* still = nullptr;
};

TEST_F(WorldCommands, WalkTheWorldListContentsAndLayers) {
  // The world list in order: box, mobile, static; 37 at the end answers 0.
  EXPECT_EQ(Call(67, Words({0, 0})), Words({1, 1, 0, 0, H(box)}));
  EXPECT_EQ(Call(37, Words({0, H(box)})), Words({1, 1, 0, 0, H(mobile)}));
  EXPECT_EQ(Call(37, Words({0, H(mobile)})), Words({1, 1, 0, 0, H(still)}));
  EXPECT_EQ(Call(37, Words({0, H(still)})), Words({1, 1, 0, 0, 0}));
  EXPECT_EQ(Call(38, Words({0, H(box)})), Words({1, 1, 0, 0, 0}));
  // The contents, newest first, and back out to the container.
  EXPECT_EQ(Call(50, Words({0, H(box)})), Words({1, 1, 0, 0, H(b)}));
  EXPECT_EQ(Call(37, Words({0, H(b)})), Words({1, 1, 0, 0, H(a)}));
  EXPECT_EQ(Call(47, Words({0, H(a)})), Words({1, 1, 0, 0, H(box)}));
  EXPECT_EQ(Call(47, Words({0, H(box)})), Words({1, 1, 0, 0, 0}));
  EXPECT_EQ(Call(50, Words({0, H(a)})), Words({1, 1, 0, 0, 0}));
  // Layers: framed; outside 0..29 refused.
  const uint32_t wornToken = uint32_t(H(worn));
  EXPECT_EQ(Call(53, Words({2, 0, H(mobile), 0, 2})),
            (Words({1, 1, 0, 2, 4}) + Bytes{uint8_t(wornToken), uint8_t(wornToken >> 8), uint8_t(wornToken >> 16),
                                           uint8_t(wornToken >> 24)}));
  EXPECT_EQ(Call(53, Words({0, H(mobile), 0, 2})), Words({1, 1, 0, 0, H(worn)}));
  EXPECT_EQ(Call(53, Words({0, H(mobile), 0, 3})), Words({1, 1, 0, 0, 0}));
  EXPECT_EQ(Call(53, Words({0, H(mobile), 0, 30})), Words({1, 1, 1}));
  EXPECT_EQ(Call(53, Words({0, H(mobile), 0, -1})), Words({1, 1, 1}));
  EXPECT_EQ(Call(53, Words({0, H(box), 0, 2})), Words({1, 1, 1})) << "not a mobile";
  EXPECT_EQ(Call(40, Words({0, H(worn)})), Words({1, 1, 0, 0, 1}));
  EXPECT_EQ(Call(40, Words({0, H(a)})), Words({1, 1, 0, 0, 0}));
  EXPECT_EQ(Call(41, Words({0, H(a), 0, H(box)})), Words({1, 1, 0, 0, 1}));
  EXPECT_EQ(Call(41, Words({0, H(box), 0, H(a)})), Words({1, 1, 0, 0, 0}));
  // By serial: known, the player's own rule aside; never seen answers 0.
  EXPECT_EQ(Call(66, Words({0, 0, 0, 0x40000012})), Words({1, 1, 0, 0, H(b)}));
  EXPECT_EQ(Call(66, Words({0, 0, 0, 0x7FFFFFF0})), Words({1, 1, 0, 0, 0}));
  EXPECT_EQ(Call(66, Words({0, 5, 0, 0x40000012})), Words({1, 1, 1}));
}

TEST_F(WorldCommands, ReadTheObjectsState) {
  // The position: six bytes plainly; as an integer x low, y high.
  EXPECT_EQ(Call(22, Words({0, H(box)})), Words({1, 1, 0, 0, 6 << 16 | 5}));
  EXPECT_EQ(Call(22, Words({2, 0, H(box)})), (Words({1, 1, 0, 2}) + Bytes{5, 0, 6, 0, 2, 0, 0, 0}));
  EXPECT_EQ(Call(34, Words({2, 0, H(mobile)})), (Words({1, 1, 0, 2}) + Bytes{0x90, 0x01, 0, 0}));
  EXPECT_EQ(Call(35, Words({0, H(a)})), Words({1, 1, 0, 0, 7}));
  EXPECT_EQ(Call(36, Words({0, H(a)})), Words({1, 1, 0, 0, 0x21}));
  EXPECT_EQ(Call(46, Words({0, H(b)})), Words({1, 1, 0, 0, 0x40000012}));
  EXPECT_EQ(Call(46, Words({0, H(still)})), Words({1, 1, 0, 0, 0}));
  EXPECT_EQ(Call(28, Words({0, H(box), 0, 5, 0, 6})), Words({1, 1, 0, 0, 1}));
  EXPECT_EQ(Call(28, Words({0, H(box), 0, 6, 0, 5})), Words({1, 1, 0, 0, 0}));
  EXPECT_EQ(Call(30, Words({2, 0, H(mobile)})), (Words({1, 1, 0, 2, 4}) + Bytes{1, 0, 0, 0}));
  EXPECT_EQ(Call(31, Words({0, H(box)})), Words({1, 1, 0, 0, 1}));
  EXPECT_EQ(Call(39, Words({0, H(still)})), Words({1, 1, 0, 0, 0}));
  EXPECT_EQ(Call(39, Words({0, H(a)})), Words({1, 1, 0, 0, 1}));
  EXPECT_EQ(Call(42, Words({0, H(a)})), Words({1, 1, 0, 0, 1}));
  EXPECT_EQ(Call(63, Words({0, 0, 0, 3, 0, 4})), Words({1, 1, 0, 0, 1}));
  // The war flag and death are a mobile's only.
  mobile->warMode = 1;
  EXPECT_EQ(Call(51, Words({0, H(mobile)})), Words({1, 1, 0, 0, 1}));
  EXPECT_EQ(Call(51, Words({0, H(box)})), Words({1, 1, 1}));
  EXPECT_EQ(Call(52, Words({0, H(mobile)})), Words({1, 1, 0, 0, 0}));
  mobile->dead = 1;
  EXPECT_EQ(Call(52, Words({0, H(mobile)})), Words({1, 1, 0, 0, 1}));
  mobile->dead = 0;
  mobile->graphic = 403;
  EXPECT_EQ(Call(52, Words({0, H(mobile)})), Words({1, 1, 0, 0, 1}));
  EXPECT_EQ(Call(52, Words({0, H(a)})), Words({1, 1, 1}));
  // The name the object owns, read as a text; none is the absent text, and
  // the word after it is 0 for objects.
  a->name = strdup("Brenna's cup");
  EXPECT_EQ(Call(49, Words({1, H(a)})), (Words({1, 1, 0, 1, 12}) + Bytes{'B', 'r', 'e', 'n', 'n', 'a', '\'', 's', ' ', 'c', 'u', 'p'}));
  EXPECT_EQ(Value(Call(68, Words({0, H(a)}))), Value(Call(49, Words({0, H(a)}))));
  EXPECT_EQ(Call(49, Words({1, H(b)})), Words({1, 1, 0, 1, -1}));
  EXPECT_EQ(Call(48, Words({0, H(a)})), Words({1, 1, 0, 0, 0}));
  EXPECT_EQ(Call(69, Words({0, H(a)})), Words({1, 1, 0, 0, 0}));
  // Mode 1 on what is no text: the absent text; mode 2 with n: n bytes,
  // zeros past what the value names.
  EXPECT_EQ(Call(35, Words({1, H(a)})), Words({1, 1, 0, 1, -1}));
  EXPECT_EQ(Call(49, Words({2, 16, H(a)})),
            (Words({1, 1, 0, 2, 16}) + Bytes{'B', 'r', 'e', 'n', 'n', 'a', '\'', 's', ' ', 'c', 'u', 'p', 0, 0, 0, 0}));
}

TEST_F(WorldCommands, ChangeTheModelWithoutPackets) {
  // 24 into the box at the position's x and y; a container argument only.
  EXPECT_EQ(Call(24, Words({0, H(worn), 0, H(box), 0, 44 << 16 | 33})), Words({1, 1, 0}));
  EXPECT_EQ(worn->container, box);
  EXPECT_EQ(worn->x, 33);
  EXPECT_EQ(worn->y, 44);
  EXPECT_EQ(mobile->GetLayer(2), nullptr);
  EXPECT_EQ(Call(24, Words({0, H(a), 0, H(still), 0, 0})), Words({1, 1, 1}));
  EXPECT_EQ(a->container, box);
  // 26 onto a mobile's layer; another kind or a layer past 29 refused.
  EXPECT_EQ(Call(26, Words({0, H(a), 0, H(mobile), 0, 5})), Words({1, 1, 0}));
  EXPECT_EQ(mobile->GetLayer(5), a);
  EXPECT_EQ(Call(26, Words({0, H(b), 0, H(box), 0, 5})), Words({1, 1, 1}));
  EXPECT_EQ(Call(26, Words({0, H(b), 0, H(mobile), 0, 30})), Words({1, 1, 1}));
  EXPECT_EQ(Call(26, Words({0, H(mobile), 0, H(mobile), 0, 5})), Words({1, 1, 1})) << "a mobile is not worn";
  EXPECT_EQ(Call(24, Words({0, H(mobile), 0, H(box), 0, 0})), Words({1, 1, 1})) << "nor put into a box";
  EXPECT_EQ(b->container, box);
  // 25 out of every world list.
  EXPECT_EQ(Call(25, Words({0, H(still)})), Words({1, 1, 0}));
  EXPECT_EQ(still->notInWorld, 1);
  EXPECT_EQ(Call(37, Words({0, H(mobile)})), Words({1, 1, 0, 0, 0}));
}

// Handle rules and kinds: the global ones take 0, the object ones a live
// world object; 54 needs a handle it does not use; a gone object's token
// names nothing.
TEST_F(WorldCommands, RefuseBrokenHandleRulesAndStaleTokens) {
  for (int n : {22, 23, 27, 30, 34, 35, 36, 37, 38, 40, 42, 46, 47, 48, 49, 50, 68, 69, 70})
    EXPECT_EQ(Call(n, Words({0, 0})), Words({1, 1, 1})) << n;
  for (int n : {17, 20, 67}) EXPECT_EQ(Call(n, Words({0, H(box)})), Words({1, 1, 1})) << n;
  EXPECT_EQ(Call(54, Words({0, 0, 0, 3})), Words({1, 1, 1}));
  EXPECT_EQ(Call(54, Words({0, H(mobile), 0, -1})), Words({1, 1, 1}));
  // A war flag but -1, 0 and 1 has no request to go out in, nor a speech
  // type beyond the type byte's low six bits.
  for (int32_t flag : {2, 255, -2}) EXPECT_EQ(Call(18, Words({0, 0, 0, flag})), Words({1, 1, 1})) << flag;
  for (int32_t type : {0xC0, 0x40, -1})
    EXPECT_EQ(Call(55, Words({0, 0, 1, 2, 0x68690000, 0, 2, 0, type})), Words({1, 1, 1})) << type;
  // 45 while nothing is dragged: the status and nothing else.
  ASSERT_EQ(CObjectManager::held.dragGump, nullptr);
  EXPECT_EQ(Call(45, Words({0, H(a), 0, 0x40000010})), Words({1, 1, 0}));
  EXPECT_EQ(a->container, box);
  const int32_t gone = H(b);
  b->RemoveFromWorld();
  b->Release();
  EXPECT_EQ(Call(22, Words({0, gone})), Words({1, 1, 1}));
  EXPECT_EQ(Call(41, Words({0, H(a), 0, gone})), Words({1, 1, 1}));
  EXPECT_EQ(Call(61, Words({0, 0, 0, gone})), Words({1, 1, 1}));
  EXPECT_EQ(Call(62, Words({0, 0, 0, gone, 0, 1})), Words({1, 1, 1}));
}

// 62 lifts only what a hand could: a movable item, loose, in a container or
// worn by the player. A mobile (the player's own above all, which the lift
// would take out of the world), what another wears, a fixed item or a
// static is refused. The player stands out of reach, so that an accepted
// lift sends nothing here.
TEST_F(WorldCommands, PickUpLiftsOnlyWhatTheHandCouldLift) {
  auto* player = new CPlayerMobile(0x00000010, 400, 0);
  player->PlaceAt(100, 100, 0);
  CDynamicObj* own = NewDynamicObj(0x40000014, kPlain, 0);
  own->EquipOn(player, 3);
  SetTile(kHeavy, 0, 1);
  MutableItemTileData(kHeavy)->weight = 255;
  CDynamicObj* fixed = NewDynamicObj(0x40000015, kHeavy, 0);
  fixed->PlaceAt(5, 7, 0);
  const struct {
    const char* what;
    const void* object;
    bool lifted;
  } cases[] = {
      {"an item in a box", a, true},     {"an item the player wears", own, true},
      {"the player", player, false},     {"another mobile", mobile, false},
      {"what another wears", worn, false}, {"a fixed item", fixed, false},
      {"a static", still, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Call(62, Words({0, 0, 0, H(c.object), 0, 1})), Words({1, 1, c.lifted ? 0 : 1})) << c.what;
  EXPECT_EQ(WorldLists::player, player);
  EXPECT_EQ(player->notInWorld, 0) << "the player stays in the world";
  EXPECT_EQ(worn->container, mobile);
}

}  // namespace
