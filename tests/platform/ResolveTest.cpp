#include "platform/platform.h"
#include "support/TestSupport.h"

TEST(HostResolver, InjectedResolverAndSystemFallback) {
  plat::SetHostResolver([](const std::string& host) {
    return host == "shard.test" ? std::vector<uint32_t>{0x7F000002} : std::vector<uint32_t>{};
  });
  EXPECT_EQ(plat::ResolveHostIPv4("shard.test"), std::vector<uint32_t>{0x7F000002});
  EXPECT_TRUE(plat::ResolveHostIPv4("other.test").empty());
  EXPECT_TRUE(plat::ResolveHostIPv4("").empty());
  plat::SetHostResolver(nullptr);
  // A dotted address needs no name service.
  EXPECT_EQ(plat::ResolveHostIPv4("127.0.0.1"), std::vector<uint32_t>{0x7F000001});
}
