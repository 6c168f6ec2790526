// The fixture of every test that runs the shard: it starts one on free
// ports and, when the test ends, fails it for every report the test did not
// take (a malformed client packet, a script the client did not follow, a
// connection that does not fit the road).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "tools/shard/Shard.h"

namespace test {

// How long a test waits for the shard's thread before it gives up.
constexpr uint32_t kShardPatienceMs = 10000;

class ShardFixture : public ::testing::Test {
 protected:
  shard::Shard& StartShard(shard::ShardOptions options) {
    shard_ = std::make_unique<shard::Shard>(std::move(options));
    std::string error;
    EXPECT_TRUE(shard_->Start(&error)) << error;
    return *shard_;
  }

  // The reports not taken yet; taking them tells the fixture they were
  // expected.
  std::vector<shard::ShardReport> TakeReports() {
    std::vector<shard::ShardReport> all = shard_->Reports();
    std::vector<shard::ShardReport> fresh(all.begin() + long(taken_), all.end());
    taken_ = all.size();
    return fresh;
  }

  void TearDown() override {
    if (!shard_) return;
    shard_->Stop();
    for (const shard::ShardReport& r : TakeReports())
      ADD_FAILURE() << shard::ReportKindName(r.kind) << " on connection " << r.connection << ": " << r.text << " ["
                    << shard::HexBytes(r.bytes) << "]";
  }

  std::unique_ptr<shard::Shard> shard_;
  size_t taken_ = 0;
};

}  // namespace test
