// The world fixture with the managers' services recorded: packets sent,
// windows opened, barks described and restored, actions started.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/App.h"
#include "net/NetServices.h"
#include "windows/ObjectWindowServices.h"
#include "world/DeathLinks.h"
#include "world/MapManager.h"
#include "world/ObjectManager.h"
#include "world/WorldManagerServices.h"
#include "world/WorldObjectFixture.h"

namespace test {

struct RecordingNet : NetServices {
  bool SendPacket(const ClientPacket& packet) override {
    sent.push_back(packet);
    return true;
  }
  std::vector<ClientPacket> sent;
};

struct StartedAction {
  CMobile* mobile;
  int32_t action, frames, delay, repeatCount;
  bool forwards, repeat;
};

struct RecordingManagers : WorldManagerServices {
  // Windows.
  bool stackSplitOpens = true;
  std::vector<CDynamicObj*> stackSplits;
  bool OpenStackSplit(CDynamicObj* o) override {
    stackSplits.push_back(o);
    return stackSplitOpens;
  }
  CGump* dragGump = reinterpret_cast<CGump*>(0x1000);
  std::vector<HeldObject> drags;
  std::vector<CGump*> closedDrags;
  CGump* CreateDragGump(const HeldObject& h) override {
    drags.push_back(h);
    return dragGump;
  }
  void CloseDragGump(CGump* g) override { closedDrags.push_back(g); }
  int highlightCleared = 0;
  void ClearHighlightedObject() override { ++highlightCleared; }
  std::map<CDynamicObj*, CGump*> openGumps;
  std::vector<CGump*> broughtToFront;
  CGump* FindGumpForObject(CDynamicObj* o) override {
    auto it = openGumps.find(o);
    return it == openGumps.end() ? nullptr : it->second;
  }
  void BringToFront(CGump* g) override { broughtToFront.push_back(g); }
  std::map<CContainerObj*, ContainerWindowKind> windows;
  ContainerWindowKind OpenContainerWindow(CContainerObj* c) override {
    auto it = windows.find(c);
    return it == windows.end() ? ContainerWindowKind::kNone : it->second;
  }
  std::vector<CContainerObj*> spellbookRefreshes;
  void RefreshSpellbookWindow(CContainerObj* c) override { spellbookRefreshes.push_back(c); }
  CDrawItem* picked = nullptr;
  CDrawItem* PickDrawItemAtScreenPoint(int32_t, int32_t) override { return picked; }

  // Barks: the contents of each fake bark by its id; restored ones become
  // fake barks again through the world services.
  std::map<int, BarkContents> contents;
  std::vector<BarkContents> restored;
  std::vector<std::u16string> unicodeBarks;
  std::vector<std::string> unicodeLanguages;
  void AddUnicodeBark(CObj* o, const std::u16string& text, int16_t font, int16_t hue,
                      const std::string& language) override {
    unicodeBarks.push_back(text);
    unicodeLanguages.push_back(language);
    ShownWindows().NewBark(o, text, font, uint16_t(hue));
  }
  bool DescribeBark(CBarkGump* b, BarkContents* out) override {
    auto it = contents.find(reinterpret_cast<FakeBark*>(b)->id);
    if (it == contents.end()) return false;
    *out = it->second;
    return true;
  }
  void RestoreBark(CObj* o, const BarkContents& c) override {
    restored.push_back(c);
    ShownWindows().NewBark(o, c.unicodeText, c.font, uint16_t(c.hue));
  }

  std::vector<StartedAction> actions;
  void StartAction(CMobile* m, int32_t action, int32_t frames, int32_t delay, int32_t repeatCount, bool forwards,
                   bool repeat) override {
    actions.push_back(StartedAction{m, action, frames, delay, repeatCount, forwards, repeat});
  }

  int walkResets = 0, effectsDeleted = 0, rowsCleared = 0, rangeRefreshes = 0, radarRebuilds = 0;
  void ResetWalkRequests() override { ++walkResets; }
  void DeleteAllGraphicalEffects() override { ++effectsDeleted; }
  void ClearBackBufferRows() override { ++rowsCleared; }
  void RefreshRangeColours() override { ++rangeRefreshes; }
  void RebuildRadar() override { ++radarRebuilds; }
};

class ManagerTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    NetServicesSlot::Set(&net);
    WorldManagerServicesSlot::Set(&managers);
    ResetObjectManagerState();
    ClearDeathLinks();
    ClearSavedBarks();
    g_App.playerSerial = 0;
  }
  void TearDown() override {
    ClearDeathLinks();
    ClearSavedBarks();
    WorldTest::TearDown();
    NetServicesSlot::Set(nullptr);
    WorldManagerServicesSlot::Set(nullptr);
  }

  // The player placed at a tile, the view centred on it.
  CPlayerMobile* MakePlayer(uint32_t serial, int16_t x, int16_t y, int16_t z = 0) {
    auto* p = new CPlayerMobile(serial, 400, 0);
    g_App.playerSerial = serial;
    p->PlaceAt(x, y, z);
    DrawView::centreX = x;
    DrawView::centreY = y;
    return p;
  }

  static std::vector<uint8_t> Packet(std::initializer_list<int> bytes) {
    std::vector<uint8_t> out;
    for (int b : bytes) out.push_back(uint8_t(b));
    return out;
  }

  RecordingNet net;
  RecordingManagers managers;
};

}  // namespace test
