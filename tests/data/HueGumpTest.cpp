// The hue control's cell values and the hue gump: the grid's rule, the
// shade, what the server's request answers and the options' callback.
#include <gtest/gtest.h>

#include "data/HueGump.h"
#include "gumps/GumpTestSupport.h"
#include "net/MenuPackets.h"
#include "net/PacketCodec.h"
#include "app/MemoryManager.h"

namespace gumptest {
namespace {

// For kind 3 a column adds 5 and a row adds 100: row 3 runs 102, 107, 112 and row 4 starts at 202.
TEST(HueControlValues, FollowTheTableOfEachKind) {
  struct Case {
    int32_t kind, row, column, value;
  };
  const Case cases[] = {
      {1, 7, 5, 1148}, {0, 0, 0, 1001}, {0, 7, 7, 1057}, {9, 1, 1, 1010}, {3, 3, 0, 102},
      {3, 3, 1, 107},  {3, 3, 2, 112},  {3, 4, 0, 202},  {3, 4, 1, 207}, {4, 49, 19, 508},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CHueControl::CellValue(c.kind, c.row, c.column), c.value) << c.kind << " " << c.row << " " << c.column;
}

// Cells are 8 pixels wide and high and start at 34, 34. The point 193, 113 is column 19, row 9, so
// with shade 4 the hue is 4 + 2 + 95 + 900 = 1001.
TEST(HueGumpGrid, SelectsShadePlusTwoPlusFiveColumnsPlusAHundredRows) {
  EXPECT_EQ(CHueGump::HueAt(34, 34, 0), 2);
  EXPECT_EQ(CHueGump::HueAt(193, 113, 4), 1001);
  EXPECT_EQ(CHueGump::HueAt(42, 42, 1), 108);
}

class HueGumpTest : public CapturingNetTest {
 protected:
  void Request(uint32_t serial) {
    // The serial goes out high byte first. The last two bytes, 0x1234, end up in secondValue.
    const std::vector<uint8_t> p = {0x95, uint8_t(serial >> 24), uint8_t(serial >> 16), uint8_t(serial >> 8),
                                    uint8_t(serial), 0x0E, 0xED, 0x12, 0x34};
    HandleHuePicker(PacketView(p.data(), p.size()));
  }
};

TEST_F(HueGumpTest, TheServersRequestIsAnsweredWithTheChosenHueAndCannotBeCancelled) {
  Request(0x40002501);
  auto* g = dynamic_cast<CHueGump*>(CGumpManager::head);
  const LiveRef<CGump> gLive = g;
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->hue, 3);
  EXPECT_EQ(g->shade, 1);
  EXPECT_EQ(g->secondValue, 0x1234);
  // A second request for the same serial opens no other window.
  Request(0x40002501);
  EXPECT_EQ(CGumpManager::head, g);
  EXPECT_EQ(g->next, nullptr);
  g->ShadeDown();
  EXPECT_EQ(g->shade, 0);
  EXPECT_EQ(g->hue, 2);
  desk.Click(g->x + 34 + 8 * 3 + 2, g->y + 34 + 8 * 2 + 2);   // column 3, row 2
  EXPECT_EQ(g->hue, 0 + 2 + 15 + 200);
  // The same click closes the options' window in the next test; here the gump must outlive it,
  // because the server still waits for an answer.
  desk.Click(g->x + 100, g->y + 160, true);
  ASSERT_NE(gLive.get(), nullptr);
  // The answer leaves when the gump is destroyed, not when a cell is clicked.
  delete g;
  ASSERT_EQ(net.sent.size(), 1u);
  // The reply repeats the serial and the 0x0EED of the request, then carries the hue in two bytes:
  // 2 + 15 + 200 = 217.
  EXPECT_EQ(net.sent[0], (std::vector<uint8_t>{0x95, 0x40, 0x00, 0x25, 0x01, 0x0E, 0xED, 0x00, 217}));
}

// The callbacks capture nothing, so they hand over their result through this variable.
int32_t g_picked = 0;

TEST_F(HueGumpTest, TheOptionsWindowIsToldTheHueOrMinusOneWhenCancelled) {
  g_picked = 0;
  CHueGump* g = CHueGump::OpenForOptions(10, 10, 2310, false, "", 12, [](int32_t hue) { g_picked = hue; });
  EXPECT_EQ(g->shade, 0);
  // Hue 12 is shade 0 in column 2 (0 + 2 + 10), so one shade up gives 13.
  g->ShadeUp();
  EXPECT_EQ(g->hue, 13);
  delete g;
  EXPECT_EQ(g_picked, 13);
  g = CHueGump::OpenForOptions(10, 10, 0, true, "Sample", 7, [](int32_t hue) { g_picked = hue; });
  const LiveRef<CGump> gLive = g;
  desk.Click(g->x + 100, g->y + 160, true);
  EXPECT_EQ(gLive.get(), nullptr);
  EXPECT_EQ(g_picked, -1);
  EXPECT_TRUE(net.sent.empty());
}

TEST_F(HueGumpTest, TheHueControlClampsAnEndedHoverToItsFirstCell) {
  PlainGump* owner = Add<PlainGump>(nullptr, "owner", 0, 0, 100, 100, 1, &log);
  auto* control = new CHueControl(owner, 10, 10, 80, 80, 0, owner, 1010, false);
  CGumpManager::AddGump(control, owner);
  EXPECT_EQ(control->selectedValue, 1010);
  control->OnMouseOver(-1, -1);
  EXPECT_EQ(control->selectedRow, 0);
  EXPECT_EQ(control->selectedColumn, 0);
  EXPECT_EQ(control->selectedValue, 1001);
  control->OnLButtonDown(79, 79);
  // The press takes the last cell, row 7 and column 7, whose value for kind 0 is 1057, and also
  // hides the control.
  EXPECT_EQ(control->selectedValue, 1057);
  EXPECT_FALSE(control->visible);
}

}  // namespace
}  // namespace gumptest
