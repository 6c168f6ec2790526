/*
 * Searches for a route over the tile grid, then feeds it to the walk queue one step at a time.
 * FindPath moves nodes from the open list to the closed list, and AddChild turns each direction
 * that CanExpand allows into a new node or a link to a known one. The result is a chain of parent
 * links inside those lists; StartPathWalk adds the forward links and StepAlongPath follows them.
 * Search and walker share the same nodes, so a new FindPath also ends a walk in progress.
 */
#include "world/PathManager.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "app/KOReport.h"
#include "app/MainWindow.h"
#include "world/StepTest.h"
#include "world/Walking.h"

PathWalker g_PathWalker;

namespace {

const char kAllocFailedText[] = "Failed to calloc memory.";
const char kAllocFailedCaption[] = "Oops.";

struct StackCell {
  PathNode* node;
  StackCell* next;
};
// The propagation stack: cells pushed and popped at its root.
struct StackRoot {
  StackCell* top = nullptr;
};

// Both list heads are dummy nodes whose `link` is the first real node, so inserting and removing
// need no special case for an empty list.
struct SearchState {
  PathNode* openHead = nullptr;
  PathNode* closedHead = nullptr;
  int32_t expansions = 0;
  StackRoot* stack = nullptr;
  PathManager::StepTestFn stepTest = CanStepTo;
  PathManager::AllocateFn allocate = nullptr;
};
SearchState g_search;

void* Calloc(size_t size) { return std::calloc(1, size); }

// Placement new turns the raw memory into a real T with its member defaults. A failure shows a
// message box and gives null, so callers have to test the result.
template <typename T>
T* Allocate() {
  void* p = (g_search.allocate ? g_search.allocate : Calloc)(sizeof(T));
  if (!p) {
    ShowMessageBox(kAllocFailedText, kAllocFailedCaption, false);
    return nullptr;
  }
  return new (p) T{};
}

// Memory goes back through std::free, so a function given to SetAllocator must hand out memory
// that std::free accepts.
template <typename T>
void Free(T* p) {
  if (!p) return;
  p->~T();
  std::free(p);
}

float Distance(int32_t x, int32_t y, int32_t z, int32_t gx, int32_t gy, int32_t gz) {
  // The squares are summed in 64 bits: an offset of 50000 squares to 2500000000, more than an
  // int32_t holds.
  const int64_t dx = x - gx, dy = y - gy, dz = z - gz;
  return float(std::sqrt(double(dx * dx + dy * dy + dz * dz)));
}

void FreeList(PathNode*& head) {
  while (head) {
    PathNode* next = head->link;
    Free(head);
    head = next;
  }
}

void ClearStack() {
  if (!g_search.stack) return;
  while (StackCell* cell = g_search.stack->top) {
    g_search.stack->top = cell->next;
    Free(cell);
  }
}

PathNode* FindIn(PathNode* head, int32_t x, int32_t y, int32_t z) {
  for (PathNode* n = head ? head->link : nullptr; n; n = n->link)
    if (n->x == x && n->y == y && n->z == z) return n;
  return nullptr;
}

// A node is expanded once, in at most eight directions, so the eight slots are enough.
void AddChildLink(PathNode* parent, PathNode* child) {
  for (PathNode*& slot : parent->children)
    if (!slot) {
      slot = child;
      return;
    }
}

// Improves the children of `node` through it; improved ones are pushed.
bool ImproveChildren(PathNode* node) {
  for (PathNode* child : node->children) {
    if (!child) break;
    // With `node` lowered to g 5, a child at 8 becomes 6 and is pushed, while a child at 6 or less
    // is left alone. Because g must strictly fall, the pushing comes to an end even where child
    // links run in a circle.
    if (node->g + 1 >= child->g) continue;
    child->parent = node;
    child->g = node->g + 1;
    child->f = child->g + child->h;
    StackCell* cell = Allocate<StackCell>();
    if (!cell) return false;
    cell->node = child;
    cell->next = g_search.stack->top;
    g_search.stack->top = cell;
  }
  return true;
}

// A closed node got a shorter way: pass it on to everything reached
// through it. Improved nodes keep their places in the open list.
bool Propagate(PathNode* from) {
  if (!g_search.stack) g_search.stack = new StackRoot;
  bool ok = ImproveChildren(from);
  while (ok && g_search.stack->top) {
    StackCell* cell = g_search.stack->top;
    g_search.stack->top = cell->next;
    PathNode* node = cell->node;
    Free(cell);
    ok = ImproveChildren(node);
  }
  // After a failed allocation cells may still be stacked; dropping them lets the next propagation
  // start empty.
  ClearStack();
  return ok;
}

void Improve(PathNode* node, PathNode* parent, float g) {
  node->g = g;
  node->f = g + node->h;
  node->parent = parent;
}

// False when memory ran out.
bool AddChild(PathNode* parent, int32_t x, int32_t y, int32_t z, int32_t gx, int32_t gy, int32_t gz) {
  const float g = parent->g + 1;
  if (PathNode* open = FindIn(g_search.openHead, x, y, z)) {
    AddChildLink(parent, open);
    if (g < open->g) Improve(open, parent, g);
    return true;
  }
  if (PathNode* closed = FindIn(g_search.closedHead, x, y, z)) {
    AddChildLink(parent, closed);
    if (g < closed->g) {
      Improve(closed, parent, g);
      return Propagate(closed);
    }
    return true;
  }
  PathNode* node = Allocate<PathNode>();
  if (!node) return false;
  node->parent = parent;
  node->g = g;
  node->x = x;
  node->y = y;
  node->z = z;
  node->h = Distance(x, y, z, gx, gy, gz);
  node->f = g + node->h;
  // The scan starts at the dummy head, so `before` is never null and a node with the smallest f
  // lands directly behind the head.
  PathNode* before = g_search.openHead;
  while (before->link && before->link->f < node->f) before = before->link;
  node->link = before->link;
  before->link = node;
  AddChildLink(parent, node);
  return true;
}

bool CanExpand(PathNode* n, int32_t d, int32_t* z) {
  const auto step = g_search.stepTest;
  if (!step(n->x + kStepDx[d], n->y + kStepDy[d], n->z, d, z)) return false;
  if (d % 2 == 0) return true;
  int32_t side = 0;
  // Odd directions are the diagonals. For d = 7 the two neighbours are 6 and, by the wrap-around,
  // 0. Their heights go to `side` and are dropped; the caller gets the diagonal tile's z.
  const int32_t right = (d + 1) % kDirectionCount;
  return step(n->x + kStepDx[d - 1], n->y + kStepDy[d - 1], n->z, d - 1, &side) &&
         step(n->x + kStepDx[right], n->y + kStepDy[right], n->z, right, &side);
}

}  // namespace

void LinkPathForward(PathNode* goal) {
  if (goal) goal->next = nullptr;
  for (PathNode* n = goal; n && n->parent; n = n->parent) n->parent->next = n;
}

void StartPathWalk(PathNode* goal, int32_t facing) {
  LinkPathForward(goal);
  PathNode* first = goal;
  while (first && first->parent) first = first->parent;
  g_PathWalker.active = first != nullptr;
  g_PathWalker.first = first;
  g_PathWalker.current = first;
  g_PathWalker.x = first ? first->x : 0;
  g_PathWalker.y = first ? first->y : 0;
  g_PathWalker.z = first ? first->z : 0;
  g_PathWalker.facing = facing;
}

void EndPathWalk() { PathManager::FreeLists(); }

void StepAlongPath() {
  PathWalker& w = g_PathWalker;
  if (!w.active || g_Walk.inFlight >= kPathStepsInFlight) return;
  PathNode* n = w.current;
  if (!n || !n->next) {
    // This frees the node `n` points to, so nothing of the path may be touched afterwards.
    EndPathWalk();
    return;
  }
  PathNode* to = n->next;
  int32_t d = 0;
  while (d < kDirectionCount && (kStepDx[d] != to->x - n->x || kStepDy[d] != to->y - n->y)) ++d;
  if (d == kDirectionCount) {
    // A path whose nodes do not touch would be stepped on forever.
    EndPathWalk();
    return;
  }
  // Facing the next node already: this step moves onto it. Otherwise it
  // only turns, and the move follows in the next frame.
  if (d == w.facing) {
    w.current = to;
    w.x = to->x;
    w.y = to->y;
    w.z = to->z;
  }
  // Storing the direction after a mere turn makes the next call find `d` equal to the facing and
  // move onto the node.
  w.facing = d;
  QueueWalkStep(d + 1, -1, 1);
}

void PathManager::startup() {
  KOReport::print("PathManager::startup: begin.\n");
  g_PathWalker = PathWalker{};
  if (!g_search.stack) g_search.stack = new StackRoot;
}

void PathManager::shutdown() {
  FreeLists();
  ClearStack();
  delete g_search.stack;
  g_search.stack = nullptr;
}

void PathManager::FreeLists() {
  FreeList(g_search.openHead);
  FreeList(g_search.closedHead);
  // The walker's pointers lead into the nodes just freed, so it is reset together with them.
  g_PathWalker = PathWalker{};
}

int32_t PathManager::Expansions() { return g_search.expansions; }
PathNode* PathManager::FirstOpen() { return g_search.openHead ? g_search.openHead->link : nullptr; }
PathNode* PathManager::FirstClosed() { return g_search.closedHead ? g_search.closedHead->link : nullptr; }

void PathManager::SetStepTest(StepTestFn fn) { g_search.stepTest = fn ? fn : CanStepTo; }
void PathManager::SetAllocator(AllocateFn fn) { g_search.allocate = fn; }

PathNode* PathManager::FindPath(int32_t startX, int32_t startY, int32_t startZ, int32_t goalX, int32_t goalY,
                                int32_t goalZ, int32_t limit, int32_t tolerance) {
  FreeLists();
  g_search.expansions = 0;
  g_search.openHead = Allocate<PathNode>();
  g_search.closedHead = Allocate<PathNode>();
  PathNode* start = Allocate<PathNode>();
  // `start` is in no list yet and FreeLists would not reach it, hence its own Free; either call
  // copes with null pointers.
  if (!g_search.openHead || !g_search.closedHead || !start) {
    Free(start);
    FreeLists();
    return nullptr;
  }
  start->x = startX;
  start->y = startY;
  start->z = startZ;
  start->h = Distance(startX, startY, startZ, goalX, goalY, goalZ);
  start->f = start->h;
  g_search.openHead->link = start;

  for (;;) {
    PathNode* n = g_search.openHead->link;
    if (!n) return nullptr;
    g_search.openHead->link = n->link;
    n->link = g_search.closedHead->link;
    g_search.closedHead->link = n;
    ++g_search.expansions;
    // The count includes the node just taken and is tested before the goal: with a limit of 10, a
    // goal taken as the eleventh node is not returned. The lists stay allocated until the next
    // FreeLists.
    if (g_search.expansions > limit || g_search.expansions > kMaxPathExpansions) return nullptr;
    if (std::abs(goalX - n->x) <= tolerance && std::abs(goalY - n->y) <= tolerance &&
        std::abs(goalZ - n->z) <= kPathGoalZTolerance)
      return n;
    for (int32_t d = 0; d < kDirectionCount; ++d) {
      int32_t z = 0;
      if (!CanExpand(n, d, &z)) continue;
      if (!AddChild(n, n->x + kStepDx[d], n->y + kStepDy[d], z, goalX, goalY, goalZ)) {
        // Out of memory: the search cannot go on; nothing of it is kept.
        FreeLists();
        return nullptr;
      }
    }
  }
}
