// Seasons: the land tables, the static substitutions and the season value
// rules, and the world services that ask them by default.
#include <gtest/gtest.h>

#include "world/Seasons.h"
#include "world/WorldObjectServices.h"

namespace {

// Checks the Seasons lookups by setting a season and then asking for land or static graphics. The
// current season is state shared by the whole process, so each test sets what it needs and the
// fixture puts the start value back afterwards.
class SeasonTest : public ::testing::Test {
 protected:
  // Without this reset, the value rules test, which expects to start at season 1, would depend on
  // which test ran before it.
  void TearDown() override { Seasons::ResetForTests(); }
};

TEST_F(SeasonTest, WinterTurnsTheListedLandToSnowOneToOne) {
  struct Case {
    int32_t land, winter;
  } cases[] = {{196, 282}, {197, 283}, {199, 285}, {206, 1472}, {251, 285}, {804, 913},  {809, 918},
               {1521, 282}, {1532, 285}, {1533, 283}, {1535, 285}, {1538, 285}, {1539, 284}, {1540, 285},
               {195, 195},  {200, 200},  {3, 3}};
  for (const Case& c : cases) {
    // The same graphics must come back untouched in the other four seasons, so a substitution that
    // leaks out of winter fails here.
    for (int32_t season : {0, 1, 2, 4}) {
      Seasons::Set(season);
      EXPECT_EQ(Seasons::GetLandGraphic(c.land), c.land) << season << " " << c.land;
    }
    Seasons::Set(3);
    EXPECT_EQ(Seasons::GetLandGraphic(c.land), c.winter) << c.land;
  }
}

TEST_F(SeasonTest, LandOutsideTheTablesIsUnchangedInEverySeason) {
  for (int32_t season = 0; season < Seasons::kSeasonCount; ++season) {
    Seasons::Set(season);
    // Graphics beyond the tables, a negative one included, come back as given.
    EXPECT_EQ(Seasons::GetLandGraphic(20000), 20000);
    EXPECT_EQ(Seasons::GetLandGraphic(-1), -1);
    EXPECT_EQ(Seasons::GetLandGraphic(16384), 16384);
  }
}

TEST_F(SeasonTest, StaticsBySeason) {
  // The substitute depends on season and graphic together: 3211 becomes 3270 in season 2 but 7044
  // in season 4.
  struct Case {
    int32_t season, graphic, substitute;
  } cases[] = {
      {0, 3239, 3204}, {0, 3348, 3371}, {0, 3204, 3204},                                     // spring
      {2, 3204, 6946}, {2, 3211, 3270}, {2, 3214, 3270}, {2, 3481, 3483}, {2, 3482, 3482},   // autumn
      {4, 3248, 7086}, {4, 3252, 7086}, {4, 3127, 7086}, {4, 3375, 7086}, {4, 3141, 7068},   // desolation
      {4, 3254, 7069}, {4, 3148, 6934}, {4, 3211, 7044}, {4, 3262, 7053}, {4, 3230, 4482},
      {4, 3245, 6881}, {4, 3256, 7402}, {4, 3271, 6925}, {4, 3305, 3799}, {4, 3306, 3391},
      {4, 3343, 6940}, {4, 3351, 4651}, {4, 3371, 6933}, {4, 7038, 7732}, {4, 3126, 3126},
  };
  for (const Case& c : cases) {
    Seasons::Set(c.season);
    EXPECT_EQ(Seasons::GetStaticGraphic(c.graphic), c.substitute) << c.season << " " << c.graphic;
  }
  // Summer and winter never substitute statics.
  for (int32_t season : {1, 3}) {
    Seasons::Set(season);
    // The range spans every graphic listed above, and ASSERT stops at the first mismatch instead
    // of reporting thousands.
    for (int32_t g = 3100; g < 7800; ++g) ASSERT_EQ(Seasons::GetStaticGraphic(g), g) << season;
  }
}

TEST_F(SeasonTest, TheSeasonValueRules) {
  EXPECT_EQ(Seasons::Current(), 1);   // the start
  Seasons::SetFromPacket(2, false);
  EXPECT_EQ(Seasons::Current(), 2);
  // An out-of-range value falls back to 0; it is not clamped to 4.
  Seasons::SetFromPacket(7, false);
  EXPECT_EQ(Seasons::Current(), 0);
  Seasons::SetFromPacket(4, false);   // not allowed: unchanged
  EXPECT_EQ(Seasons::Current(), 0);
  Seasons::SetFromPacket(4, true);
  EXPECT_EQ(Seasons::Current(), 4);
  // Set applies the same fallback, seen here as a change from 4 to 0.
  Seasons::Set(9);
  EXPECT_EQ(Seasons::Current(), 0);
}

TEST_F(SeasonTest, TheWorldAsksTheSeasonsByDefault) {
  Seasons::Set(3);
  EXPECT_EQ(Seasons::GetLandGraphic(196), 282);
  Seasons::Set(4);
  // With null in the slot, World() answers from Seasons. TearDown leaves the slot as it is.
  WorldObjectServicesSlot::Set(nullptr);
  EXPECT_EQ(World().CurrentSeason(), 4);
  EXPECT_EQ(World().SeasonStaticGraphic(3248), 7086);
}

}  // namespace
