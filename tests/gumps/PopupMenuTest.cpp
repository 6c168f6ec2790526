// Context menus: the request, the two forms of the server's menu, the
// placement at the click, the highlighted row under the pointer, the choice
// sent back, and menus refused for counts and entries the packet cannot
// hold.
#include <gtest/gtest.h>

#include "app/ServerFeatures.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/PopupMenu.h"
#include "net/NetServices.h"
#include "support/GumpHarness.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/WorldLists.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct RecordingNet : NetServices {
  bool SendPacket(const ClientPacket& p) override {
    sent.push_back(p);
    return true;
  }
  std::vector<ClientPacket> sent;
};

void Put16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, uint16_t(v >> 16));
  Put16(b, uint16_t(v));
}

struct Entry {
  uint16_t tag, offset, flags, colour = 0;
};

// The data of sub-command 0x14 (after the sub-command word).
Bytes Menu(uint32_t serial, const std::vector<Entry>& entries, int countOverride = -1) {
  Bytes b;
  Put16(b, 1);
  Put32(b, serial);
  b.push_back(uint8_t(countOverride >= 0 ? countOverride : int(entries.size())));
  for (const Entry& e : entries) {
    Put16(b, e.tag);
    Put16(b, e.offset);
    Put16(b, e.flags);
    if (e.flags & 0x84) Put16(b, 0x1111);
    if (e.flags & 0x40) Put16(b, 0x2222);
    if (e.flags & 0x20) Put16(b, e.colour);
  }
  return b;
}

constexpr uint32_t kMobile = 0x00002301;

class PopupMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(gumptest::StartWindowData(&error)) << error;
    desk.Begin();
    NetServicesSlot::Set(&net);
    ResetObjectManagerState();
    SetCharacterListFlags(kCharListContextMenus);
    g_ContextMenu = ContextMenuState{};
    player = new CPlayerMobile(0x1000, 400, 0);
    player->PlaceAt(100, 100, 0);
    mobile = new CMobile(kMobile, 400, 0);
    mobile->PlaceAt(101, 100, 0);
  }
  void TearDown() override {
    CloseContextMenu();
    desk.End();
    CObjectManager::ClearWorld();
    delete player;
    NetServicesSlot::Set(nullptr);
    SetCharacterListFlags(0);
    ResetObjectManagerState();
  }
  // A menu asked for at a click on (x, y) and answered.
  CPopupMenuMgr* Open(int32_t x, int32_t y, const std::vector<Entry>& entries) {
    desk.Click(x, y);
    CPopupMenuMgr::RequestMenu(mobile);
    const Bytes data = Menu(kMobile, entries);
    HandleContextMenuPacket(data.data(), data.size());
    return OpenContextMenuGump();
  }
  // The 0xBF packets sent, as {sub-command, rest}.
  std::vector<std::pair<uint16_t, Bytes>> Sent() const {
    std::vector<std::pair<uint16_t, Bytes>> out;
    for (const ClientPacket& p : net.sent)
      if (p.size() >= 5 && p[0] == 0xBF) out.push_back({uint16_t(p[3] << 8 | p[4]), Bytes(p.begin() + 5, p.end())});
    return out;
  }

  gumptest::GumpHarness desk;
  RecordingNet net;
  CPlayerMobile* player = nullptr;
  CMobile* mobile = nullptr;
};

const std::vector<Entry> kFour = {{1, 6100, 0}, {2, 6101, 0x02}, {3, 6102, 0x01}, {4, 6103, 0}};

TEST_F(PopupMenuTest, RequestCarriesTheSerialAndTheMenuOpensAtTheClick) {
  CPopupMenuMgr* menu = Open(100, 80, kFour);
  ASSERT_NE(menu, nullptr);
  ASSERT_FALSE(Sent().empty());
  EXPECT_EQ(Sent()[0].first, kInfoOutContextMenuRequest);
  EXPECT_EQ(Sent()[0].second, (Bytes{0x00, 0x00, 0x23, 0x01}));
  EXPECT_EQ(net.sent[0].size(), 9u);
  EXPECT_TRUE(IsContextMenuOpen());
  EXPECT_EQ(menu->x, 100);
  EXPECT_EQ(menu->y, 80);
  EXPECT_TRUE(IsPointOverContextMenu(menu->x + 1, menu->y + 1));
  EXPECT_FALSE(IsPointOverContextMenu(menu->x - 1, menu->y));
  desk.MoveTo(menu->x + CPopupMenuMgr::kMargin + 2, menu->y + CPopupMenuMgr::kMargin + 2);
  desk.Frame();
  gumptest::KeepPicture("context-menu", 640, 480, gumptest::GumpHarness::Shown());
}

// The short form leaves out the "more" entry and offers the button; the full
// form shows all four; a click on the short form's third row chooses the
// fourth entry.
TEST_F(PopupMenuTest, ShortAndFullForms) {
  CPopupMenuMgr* menu = Open(50, 50, kFour);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->ShownTags(), (std::vector<uint16_t>{1, 3, 4}));
  ASSERT_NE(menu->MoreButton(), nullptr);
  const int32_t lh = menu->LineHeight();
  EXPECT_EQ(menu->height, 3 * lh + 2 * CPopupMenuMgr::kMargin + menu->MoreButton()->height + CPopupMenuMgr::kMargin);

  OpenContextMenu(CPopupMenuMgr::kFull);
  CPopupMenuMgr* full = OpenContextMenuGump();
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->ShownTags(), (std::vector<uint16_t>{1, 2, 3, 4}));
  EXPECT_EQ(full->MoreButton(), nullptr);
  EXPECT_EQ(full->height, 4 * lh + 2 * CPopupMenuMgr::kMargin);

  OpenContextMenu(CPopupMenuMgr::kShort);
  menu = OpenContextMenuGump();
  net.sent.clear();
  const int32_t rowY = menu->y + CPopupMenuMgr::kMargin + 2 * lh + lh / 2;
  desk.Click(menu->x + CPopupMenuMgr::kMargin + 1, rowY);
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0].first, kInfoOutContextMenuChoice);
  EXPECT_EQ(Sent()[0].second, (Bytes{0x00, 0x00, 0x23, 0x01, 0x00, 0x04}));
  EXPECT_EQ(net.sent[0].size(), 11u);
  EXPECT_FALSE(IsContextMenuOpen());
  EXPECT_EQ(OpenContextMenuGump(), nullptr);
}

TEST_F(PopupMenuTest, TheMoreButtonOpensTheFullForm) {
  CPopupMenuMgr* menu = Open(50, 50, kFour);
  ASSERT_NE(menu, nullptr);
  CButtonGump* more = menu->MoreButton();
  int32_t bx = 0, by = 0;
  more->GumpToScreenCoords(&bx, &by);
  desk.Click(bx + more->width / 2, by + more->height / 2);
  ASSERT_NE(OpenContextMenuGump(), nullptr);
  EXPECT_EQ(OpenContextMenuGump()->kind, CPopupMenuMgr::kFull);
}

TEST_F(PopupMenuTest, ADisabledEntryStillSendsItsTagAndARightClickCloses) {
  CPopupMenuMgr* menu = Open(50, 50, kFour);
  const int32_t lh = menu->LineHeight();
  net.sent.clear();
  desk.Click(menu->x + CPopupMenuMgr::kMargin + 1, menu->y + CPopupMenuMgr::kMargin + lh + 1);
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0].second.back(), 3);
  menu = Open(50, 50, kFour);
  net.sent.clear();
  desk.Click(menu->x + 20, menu->y + 20, true);
  EXPECT_TRUE(Sent().empty());
  EXPECT_FALSE(IsContextMenuOpen());
}

TEST_F(PopupMenuTest, AMenuBesideTheRightEdgeKeepsTenPixelsAway) {
  CPopupMenuMgr* menu = Open(630, 470, kFour);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->x + menu->width, 640 - 10);
  EXPECT_EQ(menu->y + menu->height, 480 - 10);
}

TEST_F(PopupMenuTest, TheHighlightedBandChangesOncePerRow) {
  CPopupMenuMgr* menu = Open(50, 50, kFour);
  const int32_t lh = menu->LineHeight();
  const int32_t px = menu->x + CPopupMenuMgr::kMargin + 1;
  std::vector<int32_t> rows;
  for (int32_t y = menu->y + CPopupMenuMgr::kMargin; y < menu->y + CPopupMenuMgr::kMargin + 3 * lh; ++y) {
    desk.MoveTo(px, y);
    desk.Frame();
    if (rows.empty() || rows.back() != menu->HighlightedRow()) rows.push_back(menu->HighlightedRow());
  }
  EXPECT_EQ(rows, (std::vector<int32_t>{0, 1, 2}));
  // The band is drawn from the highlight picture: its background colour.
  const Image16& picture = *menu->FrameBitmap(0);
  EXPECT_EQ(picture.at(menu->width - CPopupMenuMgr::kMargin - 1, CPopupMenuMgr::kMargin + 2 * lh + 1),
            CPopupMenuMgr::kHighlightColour);
  EXPECT_NE(picture.at(menu->width - CPopupMenuMgr::kMargin - 1, CPopupMenuMgr::kMargin + 1),
            CPopupMenuMgr::kHighlightColour);
  EXPECT_EQ(player->highlightedTarget, kMobile);
  desk.MoveTo(5, 5);
  desk.Frame();
  EXPECT_EQ(menu->HighlightedRow(), -1);
}

// Menus that cannot be what they say are refused whole; menus for another
// object than the one asked about are ignored.
TEST_F(PopupMenuTest, BadMenusAreRefused) {
  desk.Click(50, 50);
  CPopupMenuMgr::RequestMenu(mobile);
  const struct {
    const char* what;
    Bytes data;
  } cases[] = {
      {"count beyond the packet", Menu(kMobile, {{1, 6100, 0}}, 200)},
      {"entry past the end", [] {
         Bytes b = Menu(kMobile, {{1, 6100, 0x20, 0x7FFF}, {2, 6101, 0x84}});
         b.resize(b.size() - 2);
         return b;
       }()},
      {"header cut short", Bytes{0, 1, 0, 0}},
      {"another object", Menu(0x00002302, {{1, 6100, 0}})},
  };
  for (const auto& c : cases) {
    HandleContextMenuPacket(c.data.data(), c.data.size());
    EXPECT_FALSE(IsContextMenuOpen()) << c.what;
    EXPECT_EQ(OpenContextMenuGump(), nullptr) << c.what;
  }
  // The optional fields are read as the flags announce them.
  const Bytes good = Menu(kMobile, {{1, 6100, 0x20 | 0x84 | 0x40, 0x7C00}, {2, 6101, 0}});
  HandleContextMenuPacket(good.data(), good.size());
  ASSERT_TRUE(IsContextMenuOpen());
  ASSERT_EQ(g_ContextMenu.entries.size(), 2u);
  EXPECT_EQ(g_ContextMenu.entries[0].colour, 0x7C00);
  EXPECT_EQ(g_ContextMenu.entries[0].extraA, 0x1111);
  EXPECT_EQ(g_ContextMenu.entries[0].extraB, 0x2222);
  EXPECT_EQ(g_ContextMenu.entries[1].tag, 2);
  EXPECT_EQ(g_ContextMenu.entries[1].textNumber, 3006101u);
}

TEST_F(PopupMenuTest, NoRequestWithoutTheMenuSwitch) {
  SetCharacterListFlags(0);
  CPopupMenuMgr::RequestMenu(mobile);
  EXPECT_TRUE(net.sent.empty());
}

}  // namespace
