// The A* search on hand-drawn grids (exact paths, the tie rule, limits and
// tolerances, improvement of closed nodes, running out of memory) and on the
// kit's world with the real step test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "world/WalkFixture.h"

namespace {

using Path = std::vector<std::pair<int32_t, int32_t>>;

// A grid of tiles: '#' blocks, a digit is the height, anything else is 0.
// Its top-left character stands at (x0, y0); everything outside blocks.
struct Grid {
  std::vector<std::string> rows;
  int32_t x0 = 0, y0 = 0;
  char At(int32_t x, int32_t y) const {
    const int32_t r = y - y0, c = x - x0;
    if (r < 0 || r >= int32_t(rows.size()) || c < 0 || c >= int32_t(rows[size_t(r)].size())) return '#';
    return rows[size_t(r)][size_t(c)];
  }
};
const Grid* g_grid = nullptr;
int g_steps = 0;

bool GridStep(int32_t x, int32_t y, int32_t, int32_t, int32_t* newZ) {
  ++g_steps;
  const char c = g_grid->At(x, y);
  if (c == '#') return false;
  *newZ = c >= '0' && c <= '9' ? c - '0' : 0;
  return true;
}

int g_allocations = 0, g_failAt = -1;
void* CountingAlloc(size_t size) {
  if (g_allocations++ == g_failAt) return nullptr;
  return std::calloc(1, size);
}

Path PathTo(const PathNode* goal) {
  Path out;
  for (const PathNode* n = goal; n; n = n->parent) out.insert(out.begin(), {n->x, n->y});
  return out;
}

class PathFindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PathManager::SetStepTest(GridStep);
    PathManager::SetAllocator(CountingAlloc);
    g_allocations = 0;
    g_failAt = -1;
    plat::ClearRecordedBoxes();
  }
  void TearDown() override {
    PathManager::FreeLists();
    PathManager::SetStepTest(nullptr);
    PathManager::SetAllocator(nullptr);
    g_grid = nullptr;
  }
  PathNode* Find(const Grid& grid, int32_t sx, int32_t sy, int32_t gx, int32_t gy, int32_t gz = 0,
                 int32_t limit = 500, int32_t tolerance = 0) {
    g_grid = &grid;
    return PathManager::FindPath(sx, sy, 0, gx, gy, gz, limit, tolerance);
  }
};

TEST_F(PathFindingTest, StartOnTheGoalIsOneExpansion) {
  const Grid grid{{"..."}, 0, 0};
  PathNode* goal = Find(grid, 1, 0, 1, 0);
  ASSERT_NE(goal, nullptr);
  EXPECT_EQ(goal->parent, nullptr);
  EXPECT_EQ(PathManager::Expansions(), 1);
}

TEST_F(PathFindingTest, AmongEqualCostsTheNewestNodeGoesFirst) {
  // Around the block at (1, 0): south and north cost the same; the south
  // neighbour is added after the north one, so it is tried first.
  const Grid grid{{"....", ".#..", "...."}, 0, -1};
  PathNode* goal = Find(grid, 0, 0, 3, 0);
  ASSERT_NE(goal, nullptr);
  EXPECT_EQ(PathTo(goal), (Path{{0, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 0}}));
  EXPECT_EQ(PathManager::Expansions(), 7);
  EXPECT_EQ(goal->g, 4.0f);
  // The counter counts the goal: a limit of 6 is one short.
  EXPECT_EQ(Find(grid, 0, 0, 3, 0, 0, 6), nullptr);
  EXPECT_NE(Find(grid, 0, 0, 3, 0, 0, 7), nullptr);
}

TEST_F(PathFindingTest, StraightAndDiagonalPathsAreExact) {
  const Grid open{{".....", ".....", ".....", "....."}, 0, 0};
  EXPECT_EQ(PathTo(Find(open, 0, 0, 4, 0)), (Path{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}));
  EXPECT_EQ(PathTo(Find(open, 0, 0, 3, 3)), (Path{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
  // A corner is never cut: the diagonal past the block waits a step.
  const Grid corner{{"..", "#."}, 0, 0};
  EXPECT_EQ(PathTo(Find(corner, 0, 0, 1, 1)), (Path{{0, 0}, {1, 0}, {1, 1}}));
  // A diagonal between two blocks is no way at all.
  const Grid pinch{{".#", "#."}, 0, 0};
  EXPECT_EQ(Find(pinch, 0, 0, 1, 1), nullptr);
}

TEST_F(PathFindingTest, AWalkedPathGoesWithTheListsThatHoldIt) {
  const Grid open{{".....", "....."}, 0, 0};
  StartPathWalk(Find(open, 0, 0, 4, 0), 2);
  ASSERT_TRUE(g_PathWalker.active);
  ASSERT_NE(g_PathWalker.first, nullptr);
  EXPECT_EQ(g_PathWalker.first->x, 0);
  EXPECT_EQ(g_PathWalker.first->next->x, 1);
  // Another search (the follow code's, the server's) frees the nodes the
  // walker stood on: it stops rather than step through freed memory.
  Find(open, 0, 1, 4, 1);
  EXPECT_FALSE(g_PathWalker.active);
  EXPECT_EQ(g_PathWalker.current, nullptr);
  StartPathWalk(Find(open, 0, 0, 4, 0), 2);
  EndPathWalk();
  EXPECT_FALSE(g_PathWalker.active);
  EXPECT_EQ(PathManager::FirstOpen(), nullptr);
  EXPECT_EQ(PathManager::FirstClosed(), nullptr);
}

TEST_F(PathFindingTest, ABlockedGoalIsReachedBesideItOnlyWithTolerance) {
  const Grid grid{{"...#"}, 0, 0};
  PathNode* goal = Find(grid, 0, 0, 3, 0, 0, 500, 1);
  ASSERT_NE(goal, nullptr);
  EXPECT_EQ(PathTo(goal), (Path{{0, 0}, {1, 0}, {2, 0}}));
  EXPECT_EQ(Find(grid, 0, 0, 3, 0, 0, 500, 0), nullptr);
}

TEST_F(PathFindingTest, TheGoalHeightMayBeUpTo8Off) {
  const Grid grid{{"..2."}, 0, 0};
  PathNode* goal = Find(grid, 0, 0, 2, 0, 10);
  ASSERT_NE(goal, nullptr);
  EXPECT_EQ(goal->z, 2);
  EXPECT_EQ(Find(grid, 0, 0, 2, 0, 11), nullptr);
  EXPECT_NE(Find(grid, 0, 0, 3, 0, 8), nullptr);
  EXPECT_EQ(Find(grid, 0, 0, 3, 0, 9), nullptr);
}

TEST_F(PathFindingTest, NoSearchExpandsMoreThan5000Nodes) {
  const Grid corridor{{std::string(6000, '.')}, 0, 0};
  EXPECT_EQ(Find(corridor, 0, 0, 5999, 0, 100, 1000000), nullptr);
  EXPECT_EQ(PathManager::Expansions(), 5001);
  EXPECT_EQ(Find(corridor, 0, 0, 5999, 0, 100, 100), nullptr);
  EXPECT_EQ(PathManager::Expansions(), 101);
}

// Every node's g is its parent's plus one, and no child of a closed node
// costs more than the node plus one: a closed node that was reached again
// by a shorter way has passed the gain on.
TEST_F(PathFindingTest, ImprovedNodesPassTheGainToTheirChildren) {
  uint32_t seed = 7;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  int found = 0;
  for (int round = 0; round < 40; ++round) {
    Grid grid;
    for (int r = 0; r < 14; ++r) {
      std::string row;
      for (int c = 0; c < 14; ++c) row += next() % 4 == 0 ? '#' : '.';
      grid.rows.push_back(row);
    }
    grid.rows[0][0] = '.';
    PathNode* goal = Find(grid, 0, 0, 13, 13);
    found += goal != nullptr;
    for (PathNode* list : {PathManager::FirstOpen(), PathManager::FirstClosed()})
      for (PathNode* n = list; n; n = n->link) {
        if (n->parent) {
          EXPECT_EQ(n->g, n->parent->g + 1) << round;
        }
        for (PathNode* c : n->children) {
          if (c) {
            EXPECT_LE(c->g, n->g + 1) << round;
          }
        }
      }
  }
  EXPECT_GT(found, 5);
}

TEST_F(PathFindingTest, RunningOutOfMemoryFreesBothListsAndFindsNothing) {
  const Grid open{{"......", "......", "......"}, 0, 0};
  ASSERT_NE(Find(open, 0, 0, 5, 2), nullptr);
  const int needed = g_allocations;
  for (int failAt : {0, 1, 2, 3, needed / 2, needed - 1}) {
    g_allocations = 0;
    g_failAt = failAt;
    plat::ClearRecordedBoxes();
    EXPECT_EQ(Find(open, 0, 0, 5, 2), nullptr) << failAt;
    EXPECT_EQ(PathManager::FirstOpen(), nullptr);
    EXPECT_EQ(PathManager::FirstClosed(), nullptr);
    ASSERT_EQ(plat::RecordedBoxes().size(), 1u);
    EXPECT_EQ(plat::RecordedBoxes()[0].text, "Failed to calloc memory.");
    EXPECT_EQ(plat::RecordedBoxes()[0].caption, "Oops.");
  }
}

// The real step test on the kit's world: around the wall at x 20.
class KitPathTest : public test::WalkTest {};

TEST_F(KitPathTest, APathGoesAroundTheWallWithoutCuttingCorners) {
  Stand(19, 12);
  PathNode* goal = PathManager::FindPath(19, 12, 0, 21, 12, 0, 500, 0);
  ASSERT_NE(goal, nullptr);
  const Path path = PathTo(goal);
  ASSERT_GE(path.size(), 2u);
  EXPECT_EQ(path.front(), std::make_pair(19, 12));
  EXPECT_EQ(path.back(), std::make_pair(21, 12));
  auto wall = [](int32_t x, int32_t y) { return x == datakit::kKitWallX && y >= 10 && y <= 14; };
  for (size_t i = 1; i < path.size(); ++i) {
    const int32_t dx = path[i].first - path[i - 1].first, dy = path[i].second - path[i - 1].second;
    EXPECT_LE(std::abs(dx), 1);
    EXPECT_LE(std::abs(dy), 1);
    EXPECT_FALSE(wall(path[i].first, path[i].second));
    if (dx != 0 && dy != 0) {
      EXPECT_FALSE(wall(path[i - 1].first + dx, path[i - 1].second));
      EXPECT_FALSE(wall(path[i - 1].first, path[i - 1].second + dy));
    }
  }
}

}  // namespace
