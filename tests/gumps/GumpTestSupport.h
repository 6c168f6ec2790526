// Windows of the tests' own: a plain window with a solid frame that records
// what it is told, a fake overhead text, and kinds that answer one predicate.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gumps/Gump.h"
#include "gumps/GumpManager.h"
#include "net/NetServices.h"
#include "support/GumpHarness.h"

namespace gumptest {

// A window of w x h with a frame of one colour (0 leaves it transparent
// where `holes` says), recording its calls in `log`.
class PlainGump : public CGump {
 public:
  PlainGump(const char* name, int32_t x0, int32_t y0, int32_t w, int32_t h, uint16_t colour,
            std::vector<std::string>* log = nullptr)
      : tag(name), events(log) {
    className = "plain gump";
    x = x0;
    y = y0;
    width = w;
    height = h;
    rowLength = RowLengthFor(w);
    Image16& frame = MakeFrameBitmap(0, rowLength, h);
    std::fill(frame.pixels.begin(), frame.pixels.end(), colour);
  }
  ~PlainGump() override {
    Note("~");
    if (onDelete) onDelete(this);
  }
  void Note(const std::string& what) {
    if (events) events->push_back(tag + what);
  }
  void OnLButtonDown(int32_t px, int32_t py) override { Note(":down " + std::to_string(px) + "," + std::to_string(py)); }
  void OnLButtonUp(int32_t px, int32_t py) override { Note(":up " + std::to_string(px) + "," + std::to_string(py)); }
  void OnRButtonDown(int32_t px, int32_t py) override {
    Note(":rdown " + std::to_string(px) + "," + std::to_string(py));
  }
  void OnRButtonUp(int32_t px, int32_t py) override { Note(":rup " + std::to_string(px) + "," + std::to_string(py)); }
  void OnKey(uint32_t key) override { Note(":key " + std::to_string(key)); }
  void Update() override {
    Note(":update");
    if (onUpdate) onUpdate(this);
  }
  void PreDraw(const ScreenRect& dirty) override {
    pieces.push_back(dirty);
    CGump::PreDraw(dirty);
  }
  void OnFocusLost() override { Note(":commit"); }
  bool IsInGameArea() override { return inGameArea; }
  bool IsClosable() override { return closable; }

  std::string tag;
  std::vector<std::string>* events;
  std::vector<ScreenRect> pieces;
  std::function<void(PlainGump*)> onUpdate;
  std::function<void(PlainGump*)> onDelete;
  bool inGameArea = false;
  bool closable = true;
};

// A window that answers true to the predicates named in `kinds`.
class KindGump : public PlainGump {
 public:
  KindGump(std::vector<std::string> kindNames, int32_t x0 = 0, int32_t y0 = 0, int32_t w = 10, int32_t h = 10,
           uint16_t colour = 1, std::vector<std::string>* log = nullptr)
      : PlainGump(kindNames.empty() ? "kind" : kindNames[0].c_str(), x0, y0, w, h, colour, log),
        kinds(std::move(kindNames)) {}
  bool Is(const char* name) const { return std::find(kinds.begin(), kinds.end(), name) != kinds.end(); }
  bool IsInputControl() override { return Is("IsInputControl"); }
  bool IsCharCreation() override { return Is("IsCharCreation"); }
  bool IsPaperdoll() override { return Is("IsPaperdoll"); }
  bool IsContainer() override { return Is("IsContainer"); }
  bool IsStatus() override { return Is("IsStatus"); }
  bool IsTextGump() override { return Is("IsTextGump"); }
  bool IsMapGump() override { return Is("IsMapGump"); }
  bool IsGenericGump() override { return Is("IsGenericGump"); }
  bool IsRadar() override { return Is("IsRadar"); }
  bool IsSkillGump() override { return Is("IsSkillGump"); }
  bool IsShop() override { return Is("IsShop"); }
  bool IsTrade() override { return Is("IsTrade"); }
  bool IsBook() override { return Is("IsBook"); }
  bool IsGameAreaEdge() override { return Is("IsGameAreaEdge"); }
  bool IsInputGump() override { return Is("IsInputGump"); }
  bool IsPointer() override { return Is("IsPointer"); }
  bool IsHTMLFamily() override { return Is("IsHTMLFamily"); }
  bool IsNewItemProp() override { return Is("IsNewItemProp"); }
  bool IsDamageNumbers() override { return Is("IsDamageNumbers"); }
  bool IsStack() override { return Is("IsStack"); }

  std::vector<std::string> kinds;
};

// The network as the windows see it: every packet sent is kept.
class CapturingNet : public NetServices {
 public:
  bool SendPacket(const ClientPacket& packet) override {
    sent.push_back(packet);
    return true;
  }
  std::vector<ClientPacket> sent;
};

// An overhead text hanging over an owner window.
class FakeBark : public PlainGump {
 public:
  FakeBark(CGump* ownerGump, int32_t x0, int32_t y0) : PlainGump("bark", x0, y0, 10, 10, 0x1111), owner(ownerGump) {}
  bool IsBark() override { return true; }
  CGump* OwnerGump() override { return owner; }
  CGump* owner;
};

class HarnessTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(StartWindowData(&error)) << error;
  }
  void SetUp() override { desk.Begin(); }
  void TearDown() override { desk.End(); }

  template <typename G, typename... A>
  G* Add(CGump* parent, A&&... args) {
    G* g = new G(std::forward<A>(args)...);
    CGumpManager::AddGump(g, parent);
    return g;
  }

  GumpHarness desk;
  std::vector<std::string> log;
};

// A window test whose windows' packets are kept in `net` instead of sent.
class CapturingNetTest : public HarnessTest {
 protected:
  void SetUp() override {
    HarnessTest::SetUp();
    NetServicesSlot::Set(&net);
  }
  void TearDown() override {
    NetServicesSlot::Set(nullptr);
    HarnessTest::TearDown();
  }

  CapturingNet net;
};

// A window's picture of an item drawn in a hue (0: none) by `pictureOf`: a
// hue sends every pixel through its ramp, and a hue number beyond the table
// is read as the first hue rather than drawn unhued.
inline void ExpectHueBeyondTheTableReadAsTheFirst(const std::function<std::vector<uint16_t>(int hue)>& pictureOf) {
  const std::vector<uint16_t> plain = pictureOf(0), first = pictureOf(1), beyond = pictureOf(3001);
  ASSERT_FALSE(plain.empty());
  EXPECT_NE(first, plain);
  EXPECT_EQ(beyond, first);
}

}  // namespace gumptest
