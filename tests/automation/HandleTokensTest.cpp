// The 32-bit names the automation library knows client objects by.
#include <gtest/gtest.h>

#include <cstdint>

#include "app/MemoryManager.h"
#include "automation/AutomationServices.h"

namespace {

// An object of the registry, as a gump or a world object enters it.
struct Registered {
  Registered() { LiveObjects::Add(this); }
  ~Registered() { LiveObjects::Remove(this); }
  uint64_t payload = 0;
};

TEST(HandleTokens, AreNonZeroStableWhileTheObjectLivesAndGoWithIt) {
  auto* window = new Registered;
  const int32_t token = WindowHandle(window);
  EXPECT_NE(token, 0);
  EXPECT_EQ(WindowHandle(window), token);
  std::optional<LiveObjects::TokenTarget> target = LiveObjects::FromToken(uint32_t(token));
  ASSERT_TRUE(target);
  EXPECT_EQ(target->object, window);
  EXPECT_EQ(target->kind, uint8_t(HandleKind::kWindow));
  // Only the address is asked about after the delete, kept where the
  // optimiser does not follow it.
  void* volatile address = window;
  delete window;
  EXPECT_FALSE(LiveObjects::FromToken(uint32_t(token)));
  EXPECT_EQ(LiveObjects::ExistingToken(address), 0u);
  // Asked afresh, a gone object is named by nothing: the commands hand out
  // its handle without a liveness test of their own.
  EXPECT_EQ(WindowHandle(address), 0);
  EXPECT_EQ(ObjectHandle(address), 0);
}

TEST(HandleTokens, NameNothingForNullOrAnObjectOutsideTheRegistry) {
  uint64_t loose = 0;
  EXPECT_EQ(WindowHandle(nullptr), 0);
  EXPECT_EQ(ObjectHandle(&loose), 0);
  EXPECT_FALSE(LiveObjects::FromToken(0));
}

// A new object at a freed object's address gets a new token, and the old
// token stays dead: the library cannot reach the new object through it.
TEST(HandleTokens, AreNotGivenAgainToTheNextObjectAtTheSameAddress) {
  alignas(16) static unsigned char storage[sizeof(Registered)];
  auto* first = new (storage) Registered;
  const int32_t old = ObjectHandle(first);
  first->~Registered();
  auto* second = new (storage) Registered;
  const int32_t fresh = ObjectHandle(second);
  EXPECT_NE(fresh, old);
  EXPECT_FALSE(LiveObjects::FromToken(uint32_t(old)));
  ASSERT_TRUE(LiveObjects::FromToken(uint32_t(fresh)));
  second->~Registered();
}

// The counter runs on past the top, skipping 0 and every token still live.
TEST(HandleTokens, SkipZeroAndLiveTokensWhenTheCounterWraps) {
  LiveObjects::SetNextToken(0xFFFFFFFEu);
  Registered a, b, c;
  EXPECT_EQ(uint32_t(WindowHandle(&a)), 0xFFFFFFFEu);
  EXPECT_EQ(uint32_t(WindowHandle(&b)), 0xFFFFFFFFu);
  const uint32_t wrapped = uint32_t(WindowHandle(&c));
  EXPECT_NE(wrapped, 0u);
  EXPECT_LT(wrapped, 0xFFFFFFFEu);
  // Put back on a live token, the counter passes it.
  LiveObjects::SetNextToken(wrapped);
  Registered d;
  const uint32_t next = uint32_t(WindowHandle(&d));
  EXPECT_GT(next, wrapped);
  EXPECT_TRUE(LiveObjects::FromToken(wrapped));
}

TEST(HandleTokens, CarryTheKindAndSizeTheyWereGivenWith) {
  Registered block;
  const uint32_t token = LiveObjects::TokenOf(&block, uint8_t(HandleKind::kBlock), 48);
  std::optional<LiveObjects::TokenTarget> target = LiveObjects::FromToken(token);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->kind, uint8_t(HandleKind::kBlock));
  EXPECT_EQ(target->size, 48u);
  // Asked again under another kind, the object keeps its one token.
  EXPECT_EQ(uint32_t(WindowHandle(&block)), token);
}

}  // namespace
