#include <atomic>
#include <memory>
#include <thread>

#include "platform/host_lookup.h"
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

// The lookup off the caller's thread: a dotted address is answered at once;
// a name is answered by the resolver set when the lookup started, on
// another thread, and the caller only asks.
TEST(HostLookup, DottedAtOnceNamesFromAnotherThread) {
  plat::HostLookup* dotted = plat::StartHostLookup("127.0.0.1");
  std::vector<uint32_t> found;
  ASSERT_TRUE(plat::HostLookupAnswered(dotted, &found));
  EXPECT_EQ(found, std::vector<uint32_t>{0x7F000001});
  plat::EndHostLookup(dotted);

  const std::thread::id caller = std::this_thread::get_id();
  auto askedOn = std::make_shared<std::atomic<bool>>(false);
  plat::SetHostResolver([caller, askedOn](const std::string& host) {
    *askedOn = std::this_thread::get_id() == caller;
    return host == "shard.test" ? std::vector<uint32_t>{0x7F000002} : std::vector<uint32_t>{};
  });
  plat::HostLookup* named = plat::StartHostLookup("shard.test");
  plat::HostLookup* unknown = plat::StartHostLookup("other.test");
  plat::SetHostResolver(nullptr);
  for (int i = 0; i < 500 && !(plat::HostLookupAnswered(named, nullptr) && plat::HostLookupAnswered(unknown, nullptr));
       ++i)
    plat::SleepRealTime(10);
  ASSERT_TRUE(plat::HostLookupAnswered(named, &found));
  EXPECT_EQ(found, std::vector<uint32_t>{0x7F000002});
  ASSERT_TRUE(plat::HostLookupAnswered(unknown, &found));
  EXPECT_TRUE(found.empty());
  EXPECT_FALSE(*askedOn) << "asked on the caller's thread";
  plat::EndHostLookup(named);
  plat::EndHostLookup(unknown);
  EXPECT_FALSE(plat::HostLookupAnswered(nullptr, &found));
}
