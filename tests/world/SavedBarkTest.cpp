// Saved overhead texts: an object deleted and sent again within four
// seconds gets its texts back, oldest first, with their remaining lifetime.
#include <gtest/gtest.h>

#include "world/ManagerFixture.h"

namespace {

using test::ManagerTest;

constexpr uint16_t kPlain = 300;

class SavedBarkTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    SetTile(kPlain, 0, 1);
  }

  // An object of the serial with barks "a", "b" (newest last) attached.
  CDynamicObj* Speaker(uint32_t serial, std::initializer_list<const char16_t*> texts) {
    CDynamicObj* o = NewDynamicObj(serial, kPlain, 0);
    o->PlaceAt(5, 5, 0);
    int32_t t = 1000;
    for (const char16_t* text : texts) {
      const int id = services.nextBarkId;
      o->AddBark(text, 3, 0x22);
      BarkContents c;
      c.unicodeText = text;
      c.language = "ENU";
      c.font = 3;
      c.hue = 0x22;
      c.timing[0] = t;
      c.timing[1] = t + 1;
      t += 1000;
      services.contents[id] = c;
    }
    return o;
  }
};

TEST_F(SavedBarkTest, TextsComeBackOldestFirstWithinFourSeconds) {
  CDynamicObj* o = Speaker(0x40000001, {u"old", u"new"});
  SaveBarks(o);
  o->Release();
  EXPECT_EQ(SavedBarkCount(), 2);
  for (int second = 0; second < kSavedBarkMaxAge; ++second) AgeSavedBarks();
  EXPECT_EQ(SavedBarkCount(), 2);

  CDynamicObj* other = NewDynamicObj(0x40000002, kPlain, 0);
  RestoreBarks(other);
  EXPECT_TRUE(services.restored.empty());

  CDynamicObj* again = NewDynamicObj(0x40000001, kPlain, 0);
  RestoreBarks(again);
  ASSERT_EQ(services.restored.size(), 2u);
  EXPECT_EQ(services.restored[0].unicodeText, u"old");
  EXPECT_EQ(services.restored[0].timing[0], 1000);
  EXPECT_EQ(services.restored[1].unicodeText, u"new");
  EXPECT_EQ(services.restored[1].timing[1], 2001);
  EXPECT_EQ(services.restored[1].language, "ENU");
  EXPECT_EQ(SavedBarkCount(), 0);
  EXPECT_NE(again->barks, nullptr);
}

TEST_F(SavedBarkTest, AfterFiveSecondsNothingComesBack) {
  CDynamicObj* o = Speaker(0x40000001, {u"gone"});
  SaveBarks(o);
  o->Release();
  for (int second = 0; second <= kSavedBarkMaxAge; ++second) AgeSavedBarks();
  EXPECT_EQ(SavedBarkCount(), 0);
  RestoreBarks(NewDynamicObj(0x40000001, kPlain, 0));
  EXPECT_TRUE(services.restored.empty());
}

TEST_F(SavedBarkTest, RestoredTextsPruneLikeNewOnes) {
  CDynamicObj* o = Speaker(0x40000001, {u"one", u"two"});
  SaveBarks(o);
  o->Release();
  CDynamicObj* again = Speaker(0x40000001, {u"x", u"y", u"z"});
  services.deletedBarks.clear();
  RestoreBarks(again);
  // Before each restored text at most two unkept ones stay, as before any
  // new text: each restore pushes the oldest out.
  int count = 0;
  for (CBarkGump* b = again->barks; b; b = services.NextBark(b)) ++count;
  EXPECT_EQ(count, 3);
  EXPECT_EQ(services.deletedBarks.size(), 2u);
}

}  // namespace
