// Parts of creatures larger than a tile.
#include <gtest/gtest.h>

#include <string>

#include "app/KOReport.h"
#include "support/TestSupport.h"
#include "world/WorldObjectFixture.h"

namespace {

using test::TallMobile;
using test::WorldTest;

class BigMobTest : public WorldTest {
 protected:
  static std::vector<CBigMobComponent*> Parts(CContainerObj* owner) {
    std::vector<CBigMobComponent*> parts;
    for (CBigMobComponent* p = owner->bigMobComponents; p; p = p->nextMobComp) parts.push_back(p);
    return parts;
  }
};

TEST_F(BigMobTest, BandsGoDownTheScreenOneTileEach) {
  CLandTile* land = NewLandTile(3, 21, 21, 0);
  land->AddToDrawList();
  auto* m = new TallMobile(1, 200, 100);   // body 200: a creature
  m->PlaceAt(20, 20, 0);
  const int32_t b = m->baseLine;
  const std::vector<CBigMobComponent*> parts = Parts(m);
  ASSERT_EQ(parts.size(), 3u);
  // Newest first: the lowest band heads the list.
  struct Band {
    int cell;
    int32_t top, bottom;
  };
  const Band bands[] = {{23, b + 88, b + 100}, {22, b + 44, b + 88}, {21, b, b + 44}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(parts[i]->x, bands[i].cell);
    EXPECT_EQ(parts[i]->y, bands[i].cell);
    EXPECT_EQ(parts[i]->bandTop, bands[i].top);
    EXPECT_EQ(parts[i]->bandBottom, bands[i].bottom);
    EXPECT_EQ(parts[i]->top, bands[i].top);
    EXPECT_EQ(parts[i]->left, m->left);
    EXPECT_EQ(parts[i]->isoColumn, m->isoColumn);
    EXPECT_EQ(parts[i]->isoRow, 2 * bands[i].cell);
    EXPECT_EQ(parts[i]->owner, m);
  }
  // The part in the land's cell goes before the land and takes its draw z.
  EXPECT_EQ(Cell(21, 21), (std::vector<CDrawItem*>{parts[2], land}));
  EXPECT_EQ(parts[2]->drawZ, land->drawZ);
  ExpectTableConsistent();

  // A body that is not a creature's makes none; nor does an image that
  // ends at the base line.
  auto* person = new TallMobile(2, 400, 100);
  person->PlaceAt(30, 30, 0);
  EXPECT_TRUE(Parts(person).empty());
  auto* flat = new TallMobile(3, 200, 0);
  flat->PlaceAt(40, 40, 0);
  EXPECT_TRUE(Parts(flat).empty());
}

// A band linked again goes right before its cell's first land item as it
// stands then: after the items before the land, and before a land item put
// in the old one's place, whose draw z it takes.
TEST_F(BigMobTest, ABandLinkedAgainStandsBeforeTheLandOfNow) {
  CLandTile* land = NewLandTile(3, 21, 21, 10);
  land->AddToDrawList();
  CObj* low = NewStaticObj(1);
  low->PlaceAt(21, 21, 0);
  auto* m = new TallMobile(1, 200, 100);
  m->PlaceAt(20, 20, 0);
  const std::vector<CBigMobComponent*> parts = Parts(m);
  ASSERT_EQ(parts.size(), 3u);
  CBigMobComponent* part = parts[2];
  ASSERT_EQ(Cell(21, 21), (std::vector<CDrawItem*>{low, part, land}));
  auto again = [&] {
    CBigMobComponent::UnlinkBands(m);
    CBigMobComponent::RelinkBands(m, 20, 20, m->baseLine, m->bottom, false);
  };
  again();
  EXPECT_EQ(Cell(21, 21), (std::vector<CDrawItem*>{low, part, land}));
  EXPECT_EQ(part->drawZ, land->drawZ);
  // The land taken out and another put in: linked at the band's draw z, it
  // goes before the band, and the band goes back before it.
  land->RemoveFromDrawList();
  CLandTile* other = NewLandTile(4, 21, 21, 10);
  other->AddToDrawList();
  ASSERT_EQ(Cell(21, 21), (std::vector<CDrawItem*>{low, other, part}));
  again();
  EXPECT_EQ(Cell(21, 21), (std::vector<CDrawItem*>{low, part, other}));
  EXPECT_EQ(part->drawZ, other->drawZ);
  ExpectTableConsistent();
  delete m;
}

TEST_F(BigMobTest, ShiftedCellsAndLargeMounts) {
  auto* m = new TallMobile(1, 200, 30, 2);
  m->PlaceAt(20, 20, 0);
  // Listed at (x + shift, y - shift); its part one tile down from there.
  EXPECT_EQ(Cell(22, 18), std::vector<CDrawItem*>{m});
  ASSERT_EQ(Parts(m).size(), 1u);
  EXPECT_EQ(Parts(m)[0]->x, 23);
  EXPECT_EQ(Parts(m)[0]->y, 19);
  m->RemoveFromDrawList();   // with the same shift: found at once
  EXPECT_TRUE(Cell(22, 18).empty());

  // A rider on a large creature mount gets a band around its base line.
  struct Mounts : test::RecordingServices {
    int32_t MountItemToBody(uint16_t) override { return 200; }
  } mounts;
  test::InstallObjectServices(&mounts);
  auto* rider = new TallMobile(4, 400, 30);
  CDynamicObj* mount = NewDynamicObj(0x40000004, 16024, 0);
  mount->EquipOn(rider, kMountLayer);
  EXPECT_TRUE(rider->IsMounted());
  rider->PlaceAt(30, 30, 0);
  const int32_t b = rider->baseLine;
  const std::vector<CBigMobComponent*> parts = Parts(rider);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[1]->bandTop, b - 22);   // made first
  EXPECT_EQ(parts[1]->bandBottom, b + 22);
  EXPECT_EQ(parts[0]->bandTop, b);
  EXPECT_EQ(parts[0]->bandBottom, b + 30);
  delete rider;
  delete m;
  test::InstallObjectServices(&services);
}

// The mount slot is kept exact, so a relink follows it without asking the
// registry: a mount given back to its pool leaves its slot as it goes.
TEST_F(BigMobTest, AMountThatEndedLeavesItsSlotAndIsNotFollowed) {
  struct Mounts : test::RecordingServices {
    int32_t MountItemToBody(uint16_t) override { return 200; }
  } mounts;
  test::InstallObjectServices(&mounts);
  struct Rider : TallMobile {
    using TallMobile::TallMobile;
    using CMobile::WantsComponents;
  };
  auto* rider = new Rider(4, 400, 30);
  CDynamicObj* mount = NewDynamicObj(0x40000004, 16024, 0);
  mount->EquipOn(rider, kMountLayer);
  rider->PlaceAt(30, 30, 0);
  bool band = false;
  EXPECT_TRUE(rider->WantsComponents(&band));
  EXPECT_TRUE(band);
  mount->Release();
  EXPECT_EQ(rider->layers[kMountLayer], nullptr) << "the mount's release empties its slot";
  EXPECT_FALSE(rider->WantsComponents(&band));
  EXPECT_FALSE(band);
  delete rider;
  test::InstallObjectServices(&services);
}

TEST_F(BigMobTest, RemovingTheOwnerReleasesEveryPart) {
  auto* m = new TallMobile(1, 200, 150);
  m->PlaceAt(20, 20, 0);
  ASSERT_EQ(Parts(m).size(), 4u);
  m->RemoveFromDrawList();
  EXPECT_EQ(m->bigMobComponents, nullptr);
  for (int i = 21; i <= 24; ++i) EXPECT_TRUE(Cell(i, i).empty());
  // Re-adding makes them anew.
  m->AddToDrawList();
  EXPECT_EQ(Parts(m).size(), 4u);
  // A corpse makes them too, and its removal releases them.
  struct TallCorpse : CCorpse {
    TallCorpse() : CCorpse(0x40000010, CCorpse::kGraphic) {}
    void ComputeRect() override {
      CCorpse::ComputeRect();
      bottom = baseLine + 50;
    }
  };
  auto* corpse = new TallCorpse;
  corpse->PlaceAt(40, 40, 0);
  EXPECT_EQ(Parts(corpse).size(), 2u);
  corpse->RemoveFromDrawList();
  EXPECT_EQ(corpse->bigMobComponents, nullptr);
  ExpectTableConsistent();
  delete corpse;
  delete m;
  ExpectTableConsistent();
}

// A part inside its owner's rectangle is covered by the owner's own
// dirtying at insertion and removal; a part that reaches outside it (the
// owner's rectangle changed under it) still dirties its band.
TEST_F(BigMobTest, APartDirtiesOnlyWhatItsOwnerDoesNot) {
  auto* m = new TallMobile(1, 200, 150);
  sink.rects.clear();
  m->PlaceAt(20, 20, 0);
  ASSERT_EQ(Parts(m).size(), 4u);
  EXPECT_EQ(sink.rects, std::vector<ScreenRect>{m->Rect()});
  sink.rects.clear();
  m->RemoveFromDrawList();
  EXPECT_EQ(sink.rects, std::vector<ScreenRect>{m->Rect()});

  m->AddToDrawList();
  const std::vector<CBigMobComponent*> parts = Parts(m);
  ASSERT_EQ(parts.size(), 4u);
  const ScreenRect lowest = parts[0]->Rect();
  const ScreenRect owner = m->Rect();
  m->bottom = lowest.top;   // the lowest band now lies below the owner
  sink.rects.clear();
  m->RemoveFromDrawList();
  EXPECT_EQ(sink.rects, (std::vector<ScreenRect>{lowest, ScreenRect{owner.left, owner.top, owner.right, lowest.top}}));
  delete m;
  ExpectTableConsistent();
}

TEST_F(BigMobTest, APartPrunedBeforeItsOwnerLeavesTheListConsistent) {
  auto* m = new TallMobile(1, 200, 130);
  m->PlaceAt(20, 20, 0);
  std::vector<CBigMobComponent*> parts = Parts(m);
  ASSERT_EQ(parts.size(), 3u);
  DrawMapThingie::PruneCell(22, 22);   // the middle one
  EXPECT_EQ(Parts(m), (std::vector<CBigMobComponent*>{parts[0], parts[2]}));
  EXPECT_EQ(parts[2]->prevMobComp, parts[0]);
  DrawMapThingie::PruneCell(23, 23);   // the head
  EXPECT_EQ(Parts(m), std::vector<CBigMobComponent*>{parts[2]});
  EXPECT_EQ(parts[2]->prevMobComp, nullptr);
  m->RemoveFromDrawList();
  EXPECT_EQ(m->bigMobComponents, nullptr);
  ExpectTableConsistent();
  delete m;
}

struct DrawRecorder : TallMobile {
  using TallMobile::TallMobile;
  void DrawClip(const ScreenRect* clip) override {
    clips.push_back(*clip);
    duringComponent.push_back(CBigMobComponent::drawingComponent);
  }
  bool IsHidden() override { return hidden || inDrawList == 0; }
  std::vector<ScreenRect> clips;
  std::vector<bool> duringComponent;
  bool hidden = false;
};

TEST_F(BigMobTest, APartDrawsItsOwnerClippedToItsBand) {
  DrawView::offsetY = 1000;
  auto* m = new DrawRecorder(1, 200, 40);
  m->PlaceAt(20, 20, 0);
  CBigMobComponent* part = m->bigMobComponents;
  ASSERT_NE(part, nullptr);
  const ScreenRect clip{0, -10000, 640, 10000};
  part->DrawClip(&clip);
  ASSERT_EQ(m->clips.size(), 1u);
  EXPECT_EQ(m->clips[0].top, part->bandTop - 1000);
  EXPECT_EQ(m->clips[0].bottom, part->bandBottom - 1000);
  EXPECT_EQ(m->clips[0].left, 0);
  EXPECT_TRUE(m->duringComponent[0]);
  EXPECT_FALSE(CBigMobComponent::drawingComponent);
  // A band outside the dirty rectangle draws nothing.
  const ScreenRect above{0, -10000, 640, part->bandTop - 1000};
  part->DrawClip(&above);
  EXPECT_EQ(m->clips.size(), 1u);
  // A hidden owner hides its parts.
  EXPECT_FALSE(part->IsHidden());
  m->hidden = true;
  EXPECT_TRUE(part->IsHidden());
  // A missing clip rectangle ends the program.
  EXPECT_THROW(part->DrawClip(nullptr), test::ExitCalled);
  EXPECT_STREQ(KOReport::lastText(), "CBigMobComponent::DrawClip: r == NULL\n");
  delete m;
}

TEST_F(BigMobTest, CorruptLinksAreNotFollowed) {
  EXPECT_THROW(CBigMobComponent(1, 1, 0, 10, nullptr), test::ExitCalled);
  EXPECT_STREQ(KOReport::lastText(), "CBigMobComponent::CBigMobComponent: myOwner == NULL\n");

  auto* owner = new CMobile(1, 200, 0);
  auto* part = new CBigMobComponent(1, 1, 0, 10, owner);
  part->owner = reinterpret_cast<CContainerObj*>(uintptr_t(0xDDDDDDDD));
  part->Release();   // refused: the owner is corrupt
  EXPECT_NE(std::string(KOReport::lastText()).find("CBigMobComponent::Release: owner =="), std::string::npos);
  part->owner = owner;
  part->nextMobComp = reinterpret_cast<CBigMobComponent*>(uintptr_t(0xDDDDDDDD));
  delete part;
  EXPECT_NE(std::string(KOReport::lastText()).find("nextMobComp == reinterpret_cast"), std::string::npos);
  EXPECT_EQ(owner->bigMobComponents, nullptr);

  auto* corpse = new CCorpse(0x40000002, CCorpse::kGraphic);
  corpse->PlaceAt(5, 5, 0);
  corpse->bigMobComponents = reinterpret_cast<CBigMobComponent*>(uintptr_t(0xDDDDDDDD));
  corpse->RemoveFromDrawList();
  EXPECT_STREQ(KOReport::lastText(),
               "CCorpse::RemoveFromDrawList: bigMobComponents == reinterpret_cast<CBigMobComponent*>(0xdddddddd). "
               "code would have crashed. continuing...\n");
  EXPECT_EQ(corpse->bigMobComponents, nullptr);
  EXPECT_EQ(corpse->inDrawList, 0);
  delete corpse;
  delete owner;
}

}  // namespace
