// Weapon abilities: the tables walked for their invariants, the weapon in
// hand followed per frame, and the arm request told to the server.
#include <gtest/gtest.h>

#include <set>

#include "world/Abilities.h"
#include "world/ManagerFixture.h"

namespace {

// Checks the ability tables through their lookup functions, then the state in g_Abilities as
// weapons change and abilities are toggled. Abilities::Update looks at the player's hands and
// calls the window service when the weapon differs, which this counter makes visible.
// ToggleAbility changes the armed ability, sends a packet and refreshes as well. The fixture
// installs the counter after the base is set up and removes it before the base is torn down.
struct CountingWindows : AbilityWindowServices {
  void RefreshAbilityWindows() override { ++refreshes; }
  int refreshes = 0;
};

class AbilitiesTest : public test::ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    g_Abilities = AbilityState{};
    AbilityWindowServicesSlot::Set(&windows);
  }
  void TearDown() override {
    // The slot holds a pointer to a member of the fixture, so it is cleared before that member
    // goes away.
    AbilityWindowServicesSlot::Set(nullptr);
    g_Abilities = AbilityState{};
    ManagerTest::TearDown();
  }
  // Makes an item and puts it on the player. Layer 1 is the first hand and layer 2 the second.
  CDynamicObj* Hold(CPlayerMobile* player, uint16_t graphic, uint8_t layer, uint32_t serial) {
    CDynamicObj* item = NewObjectOfKind(serial, graphic, 0);
    item->EquipOn(player, layer);
    return item;
  }
  // The ability values of the 0xD7 packets sent.
  std::vector<int32_t> ArmRequests(uint32_t serial) const {
    // Checks the frame of each matching packet while collecting, so a test that compares the
    // returned values has checked the layout too. Numbers are read with the high byte first: the
    // serial at 3 to 6, the ability at 10 to 13.
    std::vector<int32_t> out;
    for (const ClientPacket& p : net.sent) {
      if (p[0] != 0xD7) continue;
      EXPECT_EQ(p.size(), 15u);
      EXPECT_EQ((p[1] << 8) | p[2], 15);
      EXPECT_EQ(uint32_t((p[3] << 24) | (p[4] << 16) | (p[5] << 8) | p[6]), serial);
      EXPECT_EQ((p[7] << 8) | p[8], 25);
      EXPECT_EQ(p[9], 0);     // the int32 tag
      EXPECT_EQ(p[14], 7);    // the end of the list
      out.push_back(int32_t((p[10] << 24) | (p[11] << 16) | (p[12] << 8) | p[13]));
    }
    return out;
  }
  CountingWindows windows;
};

TEST_F(AbilitiesTest, EveryWeaponShownForAnAbilityGrantsIt) {
  for (int32_t a = 1; a <= kAbilityCount; ++a) {
    int32_t weapons[kMaxAbilityWeapons];
    const int32_t n = GetAbilityWeapons(a, weapons);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_GT(n, 0) << a;
    for (int32_t i = 0; i < n; ++i)
      EXPECT_TRUE(GetWeaponPrimaryAbility(weapons[i]) == a || GetWeaponSecondaryAbility(weapons[i]) == a)
          << "ability " << a << " weapon " << weapons[i];
  }
  int32_t none[kMaxAbilityWeapons];
  // 0 and 14 lie just outside the valid ids 1 to 13.
  EXPECT_EQ(GetAbilityWeapons(0, none), 0);
  EXPECT_EQ(GetAbilityWeapons(14, none), 0);
}

TEST_F(AbilitiesTest, NamesIconsAndStringNumbers) {
  struct Row {
    int32_t id;
    const char* name;
    int32_t icon, nameCliloc;
  };
  // Icons and string numbers run along with the id: 13 gives 20992 + 12 = 21004 and 1028838 + 12 =
  // 1028850. Ids out of range get the name "Invalid" but the icon and string of ability 1.
  const Row rows[] = {{1, "Armor Ignore", 20992, 1028838}, {13, "Whirlwind Attack", 21004, 1028850},
                      {0, "Invalid", 20992, 1028838},      {14, "Invalid", 20992, 1028838}};
  for (const Row& r : rows) {
    EXPECT_STREQ(GetAbilityName(r.id), r.name);
    EXPECT_EQ(GetAbilityIconGump(r.id), r.icon);
    EXPECT_EQ(GetAbilityNameCliloc(r.id), r.nameCliloc);
  }
  EXPECT_EQ(GetAbilityClilocId(20), 1061712);   // no range check
}

TEST_F(AbilitiesTest, TheHeldWeaponDecidesBothAbilities) {
  CPlayerMobile* player = MakePlayer(0x55, 10, 10);
  Abilities::Update();
  EXPECT_EQ(GetAbilityPrimary(), kAbilityDisarm);   // bare hands
  EXPECT_EQ(GetAbilitySecondary(), kAbilityParalyzingBlow);
  // Empty hands match the reset state, so the first update has nothing to tell the windows.
  EXPECT_EQ(windows.refreshes, 0);

  CDynamicObj* shield = Hold(player, 7026, 2, 0x40000010);   // any item in the second hand counts
  Abilities::Update();
  EXPECT_EQ(g_Abilities.weaponGraphic, 7026);
  // The graphic changed and caused a refresh, though the abilities are the same as with bare
  // hands.
  EXPECT_EQ(GetAbilityPrimary(), kAbilityDisarm);
  CDynamicObj* sword = Hold(player, 3936, 1, 0x40000011);   // the first hand goes first
  Abilities::Update();
  EXPECT_EQ(GetAbilityPrimary(), 1);
  EXPECT_EQ(GetAbilitySecondary(), 3);
  EXPECT_EQ(GetPrimaryAbilityIcon(), 20992);
  EXPECT_EQ(GetSecondaryAbilityIcon(), 20994);
  EXPECT_EQ(windows.refreshes, 2);
  Abilities::Update();
  // A second update with the same weapon stays quiet; otherwise the windows would be refreshed
  // every frame.
  EXPECT_EQ(windows.refreshes, 2);

  sword->Release();
  shield->Release();
  Abilities::Update();
  EXPECT_EQ(g_Abilities.weaponGraphic, 0);
  // Both items go before one update, so this counts as a single change.
  EXPECT_EQ(windows.refreshes, 3);
}

TEST_F(AbilitiesTest, ASecondToggleSendsZeroAndLeavesNothingArmed) {
  MakePlayer(0x55, 10, 10);
  ToggleAbility(4);
  EXPECT_EQ(g_Abilities.armed, 4);
  ToggleAbility(4);
  EXPECT_EQ(g_Abilities.armed, 0);
  ToggleAbility(0);
  ToggleAbility(14);
  // Ids 0 and 14 sent nothing; the 0 in the list is from the second toggle of ability 4.
  EXPECT_EQ(ArmRequests(0x55), (std::vector<int32_t>{4, 0}));
  EXPECT_EQ(windows.refreshes, 2);
  ToggleAbility(9);
  // This call drops the armed ability besides refreshing, so nothing stays armed after it.
  RefreshAbilityGumps();
  EXPECT_EQ(g_Abilities.armed, 0);
}

}  // namespace
