// The double-click time: the system's (500 ms without a window system) until
// a test sets its own.
#include <gtest/gtest.h>

#include "platform/platform.h"

TEST(DoubleClickTime, IsTheSystemsUntilOneIsSet) {
  EXPECT_EQ(plat::DoubleClickTime(), 500u);
  plat::SetDoubleClickTime(120);
  EXPECT_EQ(plat::DoubleClickTime(), 120u);
  plat::SetDoubleClickTime(0);
  EXPECT_EQ(plat::DoubleClickTime(), 500u);
}
