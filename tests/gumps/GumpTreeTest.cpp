// The window tree: links, coordinates, hit order, raising, moving with the
// clamp, tooltips by number and the destructor's order.
#include <gtest/gtest.h>

#include "app/Presentation.h"
#include "gumps/ButtonGump.h"
#include "gumps/MouseManager.h"
#include "gumps/SimpleGumps.h"
#include "gumps/GumpTestSupport.h"
#include "tools/datakit/GumpArtWriter.h"

namespace gumptest {
namespace {

using TreeTest = HarnessTest;

// Every sibling list well formed: ends named by the parent (or the
// manager), links both ways.
void ExpectWellFormed(CGump* first, CGump* last, CGump* parent) {
  CGump* prev = nullptr;
  for (CGump* g = first; g; g = g->next) {
    EXPECT_EQ(g->prev, prev);
    EXPECT_EQ(g->parent, parent);
    ExpectWellFormed(g->firstChild, g->lastChild, g);
    prev = g;
  }
  EXPECT_EQ(prev, last);
}

TEST_F(TreeTest, AddingLinksAtTheFrontAndDeletingUnlinksFromEitherEnd) {
  auto* a = Add<PlainGump>(nullptr, "a", 0, 0, 10, 10, 1);
  auto* b = Add<PlainGump>(nullptr, "b", 0, 0, 10, 10, 1);
  auto* c = Add<PlainGump>(nullptr, "c", 0, 0, 10, 10, 1);
  auto* c1 = Add<PlainGump>(c, "c1", 0, 0, 5, 5, 1);
  auto* c2 = Add<PlainGump>(c, "c2", 0, 0, 5, 5, 1);
  EXPECT_EQ(CGumpManager::head, c);
  EXPECT_EQ(CGumpManager::tail, a);
  EXPECT_EQ(c->firstChild, c2);
  EXPECT_EQ(c->lastChild, c1);
  ExpectWellFormed(CGumpManager::head, CGumpManager::tail, nullptr);
  delete b;
  ExpectWellFormed(CGumpManager::head, CGumpManager::tail, nullptr);
  delete c2;
  EXPECT_EQ(c->firstChild, c1);
  delete a;
  EXPECT_EQ(CGumpManager::tail, c);
  delete c;
  EXPECT_FALSE(IsLiveGump(c1));
  EXPECT_EQ(CGumpManager::head, nullptr);
  EXPECT_EQ(CGumpManager::tail, nullptr);
}

}  // namespace
}  // namespace gumptest
