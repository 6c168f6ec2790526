// Path finding for the player: an A* search over the eight walking
// directions whose only knowledge of the world is the step test
// (CanStepTo). Every step, straight or diagonal, costs 1; the estimate is
// the straight-line distance in x, y and z. A diagonal is taken only when
// both tiles beside it can be entered too, so a path never cuts a corner.
//
// The open list is kept in ascending f, a new node going before the first
// node of equal or greater f (so among equal f the newest comes first); the
// closed list is newest first. A node found again by a shorter way takes
// the new parent, and a closed node passes the gain on to its children.
// Nodes live until FreeLists. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

struct PathNode {
  float f = 0, h = 0, g = 0;
  int32_t x = 0, y = 0, z = 0;
  PathNode* parent = nullptr;
  PathNode* next = nullptr;          // forward along a found path (LinkPathForward)
  PathNode* children[8] = {};        // filled from the first empty slot
  PathNode* link = nullptr;          // the next node of the open or closed list
};

// The path walker of the world view: a found path handed over to be walked
// step by step (StepAlongPath queues the steps).
struct PathWalker {
  bool active = false;
  PathNode* first = nullptr;
  PathNode* current = nullptr;
  int32_t x = 0, y = 0, z = 0;
  int32_t facing = 0;
};
extern PathWalker g_PathWalker;

// Sets the forward links from the start node to the goal.
void LinkPathForward(PathNode* goal);
// Links a found path forward from its start to `goal` and hands it, from
// its start node, to the path walker with the player's facing.
void StartPathWalk(PathNode* goal, int32_t facing);
// The walker forgets its path and the search's nodes are freed.
void EndPathWalk();
// Once per world frame while a path is walked: the next step along it, a
// turn first where the facing differs, and the end of the walk at the goal.
// Waits while three requests are unanswered.
void StepAlongPath();
constexpr int32_t kPathStepsInFlight = 3;

constexpr int32_t kMaxPathExpansions = 5000;
// A goal counts as reached within this many z units.
constexpr int32_t kPathGoalZTolerance = 8;

class PathManager {
 public:
  // The step test of the search (CanStepTo).
  using StepTestFn = bool (*)(int32_t x, int32_t y, int32_t z, int32_t direction, int32_t* newZ);
  // Where nodes and stack cells come from: zero-filled memory or null.
  using AllocateFn = void* (*)(size_t size);

  // Logs its start, clears the path walker and makes the propagation
  // stack's root.
  static void startup();
  static void shutdown();

  // The goal node, or null when no path was found within the limit (never
  // more than 5000 expansions). The path is the chain of parent links from
  // the goal back to the start. A previous search's nodes are freed first.
  static PathNode* FindPath(int32_t startX, int32_t startY, int32_t startZ, int32_t goalX, int32_t goalY,
                            int32_t goalZ, int32_t limit, int32_t tolerance);
  // Frees every node of both lists, their heads included. A path being
  // walked lives in them, so the walker stops too.
  static void FreeLists();

  // Nodes taken from the open list by the last search, the goal included.
  static int32_t Expansions();
  // The first node of each list (null when empty or freed).
  static PathNode* FirstOpen();
  static PathNode* FirstClosed();

  // Tests replace these; null puts the default back.
  static void SetStepTest(StepTestFn fn);
  static void SetAllocator(AllocateFn fn);
};
