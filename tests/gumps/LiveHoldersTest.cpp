// Every kind of holder of a window or a world object it does not own, with
// the address of what it held handed out again at once: a window's heap
// block built over by a new window of the same size, a pool's element taken
// again from the free list by a new object. No holder names the newcomer.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include "comm/BBGump.h"
#include "comm/HTMLGump.h"
#include "comm/MailWindows.h"
#include "gumps/GumpTestSupport.h"
#include "gumps/SimpleGumps.h"
#include "menus/TradeGump.h"
#include "windows/ContainerGump.h"
#include "windows/ObjectWindowServices.h"
#include "world/Mobile.h"
#include "world/ObjectPools.h"
#include "world/WorldObject.h"

namespace gumptest {
namespace {

// A holder's member, set to what it should hold and read back.
struct Holder {
  const char* name;
  std::function<void(void*)> hold;
  std::function<const void*()> held;
};

class LiveHoldersTest : public HarnessTest {
 protected:
  void SetUp() override {
    HarnessTest::SetUp();
    chest = new CContainerObj(0x40007001, 0x0E75, 0, true);
    mobile = new CMobile(0x00007002, 400, 0);
    map = new CMapObj(0x40007003, 0x14EB, 0, true);
    plain = Add<CGump>(nullptr);
    line = Add<CBBLineGump>(nullptr, 0, 0, 100, nullptr, nullptr, u"", u"", u"");
    trade = Add<CTradeGump>(nullptr, nullptr, 0u, 0u, std::string("someone"));
    view = Add<CContainerGump>(nullptr, 0, 0, nullptr, nullptr, 1, 40, 40, 0x3C);
    box = CGumpManager::OpenMessageBox("a box", nullptr, false, false, false);
  }
  void TearDown() override {
    for (CGump* g : std::initializer_list<CGump*>{box, view, trade, line, plain}) delete g;
    chest->Release();
    mobile->Release();
    map->Release();
    HarnessTest::TearDown();
  }

  // The holders of a window.
  std::vector<Holder> WindowHolders() {
    auto gump = [](void* p) { return static_cast<CGump*>(p); };
    return {
        {"an object's status window", [=, this](void* p) { chest->statusGump = gump(p); },
         [this] { return chest->statusGump.get(); }},
        {"an object's second window", [=, this](void* p) { chest->secondGump = gump(p); },
         [this] { return chest->secondGump.get(); }},
        {"an object's third window", [=, this](void* p) { chest->thirdGump = gump(p); },
         [this] { return chest->thirdGump.get(); }},
        {"a container's window", [=, this](void* p) { chest->containerGump = gump(p); },
         [this] { return chest->containerGump.get(); }},
        {"a map's window", [=, this](void* p) { map->mapGump = gump(p); }, [this] { return map->mapGump.get(); }},
        {"a mobile's trade", [=, this](void* p) { mobile->tradeGump = gump(p); },
         [this] { return mobile->tradeGump.get(); }},
        {"a message box's owner", [=, this](void* p) { box->owner = gump(p); }, [this] { return box->owner.get(); }},
        {"a message box's focus to give back", [=, this](void* p) { box->previousFocus = gump(p); },
         [this] { return box->previousFocus.get(); }},
    };
  }

  // The holders of a world object.
  std::vector<Holder> ObjectHolders() {
    auto object = [](void* p) { return static_cast<CDynamicObj*>(p); };
    return {
        {"a window's shown object", [=, this](void* p) { plain->object = object(p); },
         [this] { return plain->object.get(); }},
        {"a container window's hovered item", [=, this](void* p) { view->hovered = object(p); },
         [this] { return view->hovered.get(); }},
    };
  }

  CContainerObj* chest = nullptr;
  CMobile* mobile = nullptr;
  CMapObj* map = nullptr;
  CGump* plain = nullptr;
  CBBLineGump* line = nullptr;
  CTradeGump* trade = nullptr;
  CContainerGump* view = nullptr;
  CWaitingGump* box = nullptr;
};

TEST_F(LiveHoldersTest, AWindowBuiltInAGoneWindowsBlockIsNamedByNoHolder) {
  void* block = ::operator new(sizeof(CGump));
  for (const Holder& h : WindowHolders()) {
    SCOPED_TRACE(h.name);
    CGump* first = ::new (block) CGump();
    h.hold(first);
    ASSERT_EQ(h.held(), first);
    first->~CGump();
    CGump* newcomer = ::new (block) CGump();
    ASSERT_EQ(static_cast<void*>(newcomer), block);
    EXPECT_EQ(h.held(), nullptr);
    newcomer->~CGump();
  }
  ::operator delete(block);
}

TEST_F(LiveHoldersTest, AnObjectTakenAgainFromThePoolsFreeListIsNamedByNoHolder) {
  for (const Holder& h : ObjectHolders()) {
    SCOPED_TRACE(h.name);
    CDynamicObj* first = NewDynamicObj(0x40007100, 0x0EED, 0);
    ASSERT_NE(first, nullptr);
    h.hold(first);
    ASSERT_EQ(h.held(), first);
    first->Release();
    CDynamicObj* newcomer = NewDynamicObj(0x40007101, 0x0EED, 0);
    ASSERT_EQ(newcomer, first) << "the free list hands the element out again at once";
    EXPECT_EQ(h.held(), nullptr);
    newcomer->Release();
  }
}

TEST_F(LiveHoldersTest, AMobileBuiltInAGoneMobilesBlockIsNotATradesPartner) {
  void* block = ::operator new(sizeof(CMobile));
  CMobile* first = ::new (block) CMobile(0x00007200, 400, 0);
  trade->partner = first;
  ASSERT_EQ(trade->partner.get(), first);
  first->~CMobile();
  CMobile* newcomer = ::new (block) CMobile(0x00007201, 400, 0);
  EXPECT_EQ(trade->partner.get(), nullptr);
  newcomer->~CMobile();
  ::operator delete(block);
}

// A mail window whose construction a fatal report ended never ran the
// destructor that clears its slot; a window built next in its block is not
// that mail window, and closing the slot leaves it alone.
TEST_F(LiveHoldersTest, AWindowBuiltInAGoneMailWindowsBlockIsNotThatMailWindow) {
  const struct {
    const char* name;
    LiveRef<HTMLGump>* slot;
  } slots[] = {
      {"the list", &MessengerListWindow},           {"the compose window", &MessengerComposeWindow},
      {"the read window", &MessengerReadWindow},    {"the address book", &MessengerAddressWindow},
      {"the recipient picker", &MessengerRecipientWindow}, {"the web window", &MessengerWebWindow},
  };
  void* block = ::operator new(sizeof(HTMLGump));
  for (const auto& s : slots) {
    SCOPED_TRACE(s.name);
    HTMLGump* first = ::new (block) HTMLGump();
    *s.slot = first;
    first->~HTMLGump();
    HTMLGump* newcomer = ::new (block) HTMLGump();
    EXPECT_EQ(s.slot->get(), nullptr);
    CloseMessengerWindow(*s.slot);
    EXPECT_TRUE(IsLiveGump(newcomer)) << "closing the slot deleted the newcomer";
    if (IsLiveGump(newcomer)) newcomer->~HTMLGump();
    *s.slot = nullptr;
  }
  ::operator delete(block);
}

// What a dying object's teardown sees of it: its own windows and the world's
// services it calls are told of an object no longer live.
struct ProbeGump : CGump {
  bool* liveInTeardown = nullptr;
  LiveRef<CGump>* ref = nullptr;
  ~ProbeGump() override { *liveInTeardown = IsLiveGump(this) || ref->get() != nullptr; }
};

struct ProbeItem : CDrawItem {
  bool* liveInTeardown = nullptr;
  ~ProbeItem() override { *liveInTeardown = IsLivePointer(this); }
};

TEST_F(LiveHoldersTest, AnObjectIsGoneAsItsTeardownBegins) {
  bool live = true;
  LiveRef<CGump> ref;
  auto* gump = new ProbeGump;
  gump->liveInTeardown = &live;
  gump->ref = &ref;
  ref = gump;
  delete gump;
  EXPECT_FALSE(live) << "a window inside its own destructor";

  live = true;
  auto* item = new ProbeItem;
  item->liveInTeardown = &live;
  item->Release();
  EXPECT_FALSE(live) << "a draw item inside its own destructor";

  // A pooled object's release: the window services it calls on its way out
  // see it gone.
  struct Windows : ObjectWindowServices {
    bool live = true;
    void DetachGump(CGump*, CDynamicObj* object) override { live = IsLivePointer(object); }
  } windows;
  ObjectWindowServicesSlot::Set(&windows);
  CDynamicObj* pooled = NewDynamicObj(0x40007300, 0x0EED, 0);
  pooled->statusGump = plain;
  pooled->Release();
  ObjectWindowServicesSlot::Set(nullptr);
  EXPECT_FALSE(windows.live) << "a pooled object as its release begins";
}

}  // namespace
}  // namespace gumptest
