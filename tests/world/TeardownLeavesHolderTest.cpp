// A world object leaves its holder (the container it lies in, the mobile
// that wears it) as its teardown begins: whatever the rest of the teardown
// calls out to (a window forgetting the item, an action stopping, a trade
// closing) walks its holder and never meets it half torn down.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/WorldObjectFixture.h"

namespace {

// Services that look, at each call a teardown makes, whether any holder the
// test made still holds the object.
struct HolderWatch : test::RecordingServices {
  std::vector<CContainerObj*> boxes;
  std::vector<CMobile*> wearers;
  std::vector<std::string> stillHeld;

  void Look(CDynamicObj* object, const char* call) {
    if (object->container) stillHeld.push_back(std::string(call) + ": names its holder");
    for (CContainerObj* box : boxes)
      for (CObj* o = box->contents; o; o = o->next)
        if (o == object) stillHeld.push_back(std::string(call) + ": in a container");
    for (CMobile* m : wearers)
      for (CDynamicObj* worn : m->layers)
        if (worn == object) stillHeld.push_back(std::string(call) + ": worn");
  }
  void ForgetContainerItem(CDynamicObj* o) override { Look(o, "ForgetContainerItem"); }
  void StopAction(CMobile* m) override { Look(m, "StopAction"); }
  void DeleteAttachedEffects(CMobile* m) override { Look(m, "DeleteAttachedEffects"); }
};

class TeardownLeavesHolderTest : public test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    test::InstallObjectServices(&watch);
  }
  void TearDown() override {
    watch.boxes.clear();
    watch.wearers.clear();
    WorldTest::TearDown();
  }
  HolderWatch watch;
};

TEST_F(TeardownLeavesHolderTest, AReleasedItemHasLeftItsContainerAndItsWearerFirst) {
  auto* box = new CContainerObj(0x40000010, 0x0E75, 0, true);
  box->PlaceAt(5, 5, 0);
  auto* m = new CMobile(0x00000020, 400, 0);
  m->PlaceAt(7, 7, 0);
  watch.boxes = {box};
  watch.wearers = {m};
  CDynamicObj* inBox = NewDynamicObj(0x40000011, 0x0EED, 0);
  inBox->AddToContainer(box, 10, 20, 0);
  CDynamicObj* worn = NewDynamicObj(0x40000012, 0x1515, 0);
  worn->EquipOn(m, 20);
  CDynamicObj* other = NewDynamicObj(0x40000013, 0x0EED, 0);
  other->AddToContainer(box, 30, 40, 0);

  inBox->Release();
  worn->Release();
  EXPECT_EQ(watch.stillHeld, std::vector<std::string>{});
  EXPECT_EQ(box->contents, other);
  EXPECT_EQ(box->CountContents(), 1);
  EXPECT_EQ(m->GetLayer(20), nullptr);
}

TEST_F(TeardownLeavesHolderTest, ADeletedContainerOrMobileHasLeftTheContainerHoldingItFirst) {
  auto* outer = new CContainerObj(0x40000030, 0x0E75, 0, true);
  outer->PlaceAt(5, 5, 0);
  auto* inner = new CContainerObj(0x40000031, 0x0E75, 0, true);
  inner->AddToContainer(outer, 10, 10, 0);
  CDynamicObj* content = NewDynamicObj(0x40000032, 0x0EED, 0);
  content->AddToContainer(inner, 20, 20, 0);
  auto* carried = new CMobile(0x00000040, 400, 0);
  carried->AddToContainer(outer, 30, 30, 0);
  watch.boxes = {outer};

  // The inner container's contents go with it; each of them, and the
  // container itself, is out of its holder by then.
  delete inner;
  delete carried;
  EXPECT_EQ(watch.stillHeld, std::vector<std::string>{});
  EXPECT_EQ(outer->contents, nullptr);
}

}  // namespace
