// The world fixture with the managers' services recorded: packets sent,
// windows opened, objects picked on the screen.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/App.h"
#include "gumps/GumpServices.h"
#include "net/NetServices.h"
#include "render/ObjectRenderServices.h"
#include "windows/ObjectWindowServices.h"
#include "world/DeathLinks.h"
#include "world/MapManager.h"
#include "world/ObjectManager.h"
#include "world/WorldObjectFixture.h"

namespace test {

// Each packet is copied in send order and reported as sent, so a test can compare whole packets
// afterwards and the calling code carries on as after a success.
struct RecordingNet : NetServices {
  bool SendPacket(const ClientPacket& packet) override {
    sent.push_back(packet);
    return true;
  }
  std::vector<ClientPacket> sent;
};

// The pick-up's windows and the world's drawing, recorded.
struct RecordingManagers : ObjectGumpServices, WorldViewServices {
  // Windows.
  bool stackSplitOpens = true;
  // An object is recorded even when stackSplitOpens is false, so a refused window still shows up
  // as an attempt.
  std::vector<CDynamicObj*> stackSplits;
  bool OpenStackSplit(CDynamicObj* o) override {
    stackSplits.push_back(o);
    return stackSplitOpens;
  }
  // A made-up non-null address that stands for a created window; it may be compared but must not
  // be dereferenced.
  CGump* dragGump = reinterpret_cast<CGump*>(0x1000);
  std::vector<HeldObject> drags;
  std::vector<CGump*> closedDrags;
  CGump* CreateDragGump(const HeldObject& h) override {
    drags.push_back(h);
    return dragGump;
  }
  void CloseDragGump(CGump* g) override { closedDrags.push_back(g); }
  std::map<CDynamicObj*, CGump*> openGumps;
  std::vector<CGump*> broughtToFront;
  // Looks up with find, not operator[], so that asking about an object adds no entry to the map.
  CGump* FindGumpForObject(CDynamicObj* o) override {
    auto it = openGumps.find(o);
    return it == openGumps.end() ? nullptr : it->second;
  }
  void BringToFront(CGump* g) override { broughtToFront.push_back(g); }

  // The world's drawing.
  int highlightCleared = 0;
  void ClearHighlightedObject() override { ++highlightCleared; }
  CDrawItem* picked = nullptr;
  // The point is ignored: the answer stays whatever the test last put in picked, so clear it
  // before releasing that object.
  CDrawItem* PickDrawItemAtScreenPoint(int32_t, int32_t) override { return picked; }
  int effectsDeleted = 0, rowsCleared = 0;
  void DeleteAllGraphicalEffects() override { ++effectsDeleted; }
  void ClearBackBufferRows() override { ++rowsCleared; }
};

class ManagerTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    NetServicesSlot::Set(&net);
    ObjectGumpServicesSlot::Set(&managers);
    WorldViewServicesSlot::Set(&managers);
    ResetObjectManagerState();
    ClearDeathLinks();
    ClearSavedBarks();
    g_App.playerSerial = 0;
  }
  // The slots point at members of this fixture, so they are emptied before it is destroyed, but
  // only after the base teardown, which still reaches the recorders.
  void TearDown() override {
    ClearDeathLinks();
    ClearSavedBarks();
    WorldTest::TearDown();
    NetServicesSlot::Set(nullptr);
    WorldViewServicesSlot::Set(nullptr);
    ObjectGumpServicesSlot::Set(nullptr);
  }

  // The player placed at a tile, the view centred on it.
  CPlayerMobile* MakePlayer(uint32_t serial, int16_t x, int16_t y, int16_t z = 0) {
    // The view's centre is written directly, not through MapManager::SetCenter, so this call
    // itself loads no map blocks.
    auto* p = new CPlayerMobile(serial, 400, 0);
    g_App.playerSerial = serial;
    p->PlaceAt(x, y, z);
    DrawView::centreX = x;
    DrawView::centreY = y;
    return p;
  }

  // Each value is cut to its low byte, so -1 becomes 0xFF.
  static std::vector<uint8_t> Packet(std::initializer_list<int> bytes) {
    std::vector<uint8_t> out;
    for (int b : bytes) out.push_back(uint8_t(b));
    return out;
  }

  RecordingNet net;
  RecordingManagers managers;
};

}  // namespace test
