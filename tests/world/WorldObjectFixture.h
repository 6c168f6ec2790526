// A clean world for each test: empty draw table and lists, fresh tile
// data, recording dirty-rectangle sink and world services. Whatever a test
// leaves in the world is released at its end.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/Facet.h"
#include "render/BigMobComponent.h"
#include "render/DirtyRect.h"
#include "render/DrawItem.h"
#include "render/DrawView.h"
#include "render/LandTile.h"
#include "support/ObjectServices.h"
#include "world/Mobile.h"
#include "world/ObjectPools.h"
#include "world/TileData.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"
#include "world/WorldObjectServices.h"

namespace test {

struct RecordingSink : DirtyRectSink {
  void DirtyRect(const ScreenRect& r) override { rects.push_back(r); }
  void RequestFullRedraw() override { ++fullRedraws; }
  std::vector<ScreenRect> rects;
  int fullRedraws = 0;
};

// A bark as the tests see it: the services keep the list.
struct FakeBark {
  int id = 0;
  bool keep = false;
  FakeBark* next = nullptr;
};

struct RecordingServices : ObjectServices {
  int32_t season = 0;
  bool canopies = true;
  std::vector<CObj*> lightDirtied;
  std::vector<CMobile*> aimedAtDeleted;
  // Items destroyed with the mobile they are aimed at (missiles).
  std::multimap<CMobile*, CDrawItem*> aimedAt;
  int nextBarkId = 1;
  bool nextBarkKept = false;
  std::vector<int> deletedBarks;
  std::vector<CMobile*> statusBarsRedrawn;

  int32_t CurrentSeason() override { return season; }
  bool TreeCanopies() override { return canopies; }
  void DirtyLightArea(CObj* o) override { lightDirtied.push_back(o); }
  void DeleteEffectsAimedAt(CMobile* m) override {
    aimedAtDeleted.push_back(m);
    auto range = aimedAt.equal_range(m);
    std::vector<CDrawItem*> doomed;
    for (auto it = range.first; it != range.second; ++it) doomed.push_back(it->second);
    aimedAt.erase(m);
    for (CDrawItem* d : doomed) delete d;
  }
  std::vector<std::u16string> barkTexts;
  CBarkGump* NewBark(CObj* o, const std::u16string& text, int32_t, uint16_t) override {
    barkTexts.push_back(text);
    auto* b = new FakeBark{nextBarkId++, nextBarkKept, reinterpret_cast<FakeBark*>(o->barks)};
    o->barks = reinterpret_cast<CBarkGump*>(b);
    return o->barks;
  }
  void DeleteBark(CObj* o, CBarkGump* gump, bool) override {
    auto* b = reinterpret_cast<FakeBark*>(gump);
    for (FakeBark** at = reinterpret_cast<FakeBark**>(&o->barks); *at; at = &(*at)->next)
      if (*at == b) {
        *at = b->next;
        break;
      }
    deletedBarks.push_back(b->id);
    delete b;
  }
  CBarkGump* NextBark(CBarkGump* b) override {
    return reinterpret_cast<CBarkGump*>(reinterpret_cast<FakeBark*>(b)->next);
  }
  bool IsBarkKept(CBarkGump* b) override { return reinterpret_cast<FakeBark*>(b)->keep; }
  void RedrawStatusBars(CMobile* m) override { statusBarsRedrawn.push_back(m); }

  // Container windows by their kind, spellbook refreshes, radar rebuilds.
  std::map<CContainerObj*, ContainerWindowKind> windows;
  ContainerWindowKind OpenContainerWindow(CContainerObj* c) override {
    auto it = windows.find(c);
    return it == windows.end() ? ContainerWindowKind::kNone : it->second;
  }
  std::vector<CContainerObj*> spellbookRefreshes;
  void RefreshSpellbookWindow(CContainerObj* c) override { spellbookRefreshes.push_back(c); }
  int radarRebuilds = 0;
  void RebuildRadar() override { ++radarRebuilds; }

  // The contents of each fake bark by its id; Unicode and restored texts
  // become fake barks.
  std::map<int, BarkContents> contents;
  std::vector<BarkContents> restored;
  std::vector<std::u16string> unicodeBarks;
  std::vector<std::string> unicodeLanguages;
  void AddUnicodeBark(CObj* o, const std::u16string& text, int16_t font, int16_t hue,
                      const std::string& language) override {
    unicodeBarks.push_back(text);
    unicodeLanguages.push_back(language);
    NewBark(o, text, font, uint16_t(hue));
  }
  bool DescribeBark(CBarkGump* b, BarkContents* out) override {
    auto it = contents.find(reinterpret_cast<FakeBark*>(b)->id);
    if (it == contents.end()) return false;
    *out = it->second;
    return true;
  }
  void RestoreBark(CObj* o, const BarkContents& c) override {
    restored.push_back(c);
    NewBark(o, c.unicodeText, c.font, uint16_t(c.hue));
  }
};

// A plain draw item standing for a missile effect.
struct TestMissile : CDrawItem {
  bool IsMissile() override { return true; }
};

// A mobile whose rectangle reaches `below` pixels under its base line and
// whose cell is shifted by `shift` tiles.
struct TallMobile : CMobile {
  TallMobile(uint32_t serial, uint16_t body, int32_t reach, int32_t cellShiftTiles = 0)
      : CMobile(serial, body, 0), below(reach), shiftTiles(cellShiftTiles) {}
  void ComputeRect() override {
    CMobile::ComputeRect();
    left -= 20;
    right += 20;
    top -= 60;
    bottom = baseLine + below;
    cellShift = shiftTiles;
  }
  int32_t below;
  int32_t shiftTiles;
};

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FreeTileData();
    AllocateTileData();
    DrawMapThingie::Clear();
    DrawMapThingie::prunedCellCount = 0;
    DrawView::offsetX = DrawView::offsetY = 0;
    DrawView::viewColumn = 64;
    DrawView::centreX = DrawView::centreY = 0;
    WorldLists::globalLightLevel = 0;
    SetDirtyRectSink(&sink);
    InstallObjectServices(&services);
  }

  void TearDown() override {
    ReleaseWorld();
    SetDirtyRectSink(nullptr);
    InstallObjectServices(nullptr);
    FreeTileData();
  }

  static void ReleaseWorld() {
    if (CPlayerMobile* p = WorldLists::player) delete p;
    while (CDynamicObj* o = WorldLists::all.head) o->Release();
    while (CObj* o = WorldLists::world.head) o->Release();
    DrawMapThingie::PruneAll();
    // Statics stay in the table through prunes; whatever is left goes.
    for (auto& row : DrawMapThingie::table)
      for (CDrawItem*& head : row)
        while (CDrawItem* item = head) item->Release();
    DrawMapThingie::Clear();
  }

  static void SetTile(uint16_t graphic, uint32_t flags, uint8_t height) {
    ItemTileData* t = MutableItemTileData(graphic);
    t->flags = flags;
    t->height = height;
  }

  static std::vector<CDrawItem*> Cell(int32_t column, int32_t row) {
    std::vector<CDrawItem*> items;
    for (CDrawItem* r = DrawMapThingie::table[row & 63][column & 63]; r; r = r->nextDraw) items.push_back(r);
    return items;
  }

  // Every cell list is doubly linked right, holds only linked items, and
  // holds each item once.
  static void ExpectTableConsistent() {
    std::map<CDrawItem*, int> seen;
    for (auto& row : DrawMapThingie::table)
      for (CDrawItem* head : row) {
        if (head) {
          EXPECT_EQ(head->prevDraw, nullptr);
        }
        for (CDrawItem* r = head; r; r = r->nextDraw) {
          EXPECT_EQ(r->checkWord, 0xFEEDBEEFu);
          EXPECT_EQ(r->inDrawList, 1);
          if (r->nextDraw) {
            EXPECT_EQ(r->nextDraw->prevDraw, r);
          }
          EXPECT_EQ(++seen[r], 1);
        }
      }
  }

  RecordingSink sink;
  RecordingServices services;
};

}  // namespace test
