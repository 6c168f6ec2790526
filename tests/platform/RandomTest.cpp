#include "support/TestSupport.h"

// The game depends on the classic runtime's exact sequence.
TEST(Random, SequenceAfterSeedingZero) {
  plat::SeedRandom(0);
  const int expected[] = {38, 7719, 21238, 2437, 8855, 11797, 8365, 32285};
  for (int v : expected) EXPECT_EQ(plat::Random(), v);
}
