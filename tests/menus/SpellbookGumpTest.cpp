// The spellbook, the ability book and the icons on the headless desk: the
// pages a book opens at and can turn to, what each point of a spread hits,
// the single click that waits for the double-click time, casting by double
// click, icons dragged out of the books and their own clicks, and the
// desktop records they leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "data/FontManager.h"
#include "gumps/DesktopFile.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "menus/IconGump.h"
#include "menus/SpellbookGump.h"
#include "menus/SpellbookWindows.h"
#include "platform/platform.h"
#include "render/GumpArt.h"
#include "support/BookDesk.h"
#include "tools/datakit/SpellbookArtWriter.h"
#include "tools/datakit/WorldKit.h"
#include "world/Abilities.h"
#include "world/Spells.h"
#include "world/WorldObject.h"
#include "app/MemoryManager.h"

namespace {

// Drives spellbook, ability book and icon windows with simulated mouse input and a clock moved by
// hand, then compares page fields, hit results and the packets captured in net.sent. The fixture
// sets up the spell table and the window services on top of the desk and resets g_LastSpell and
// g_Abilities, globals that the windows share. A single click on a row, tab or corner takes effect
// after the double-click time has run out and another frame has passed, so the clock must be
// advanced between separate clicks. Books are opened at 0,0, which makes desk coordinates equal to
// the book's own.
constexpr uint32_t kBookSerial = 0x40003101;
constexpr uint16_t kSchool2Graphic = 8787, kSchool3Graphic = 8786;

class SpellbookGumpTest : public gumptest::BookDesk {
 protected:
  // The desk comes first because the table and the window services are set up on top of it. The
  // globals outlive a test, so they are cleared here as well as in TearDown: a spell left in
  // g_LastSpell would change the page a book opens at.
  void SetUp() override {
    BookDesk::SetUp();
    SpellTable::startup();
    SetNewSpellbookProtocol(true);
    InstallSpellbookWindows();
    g_LastSpell = 0;
    g_Abilities = AbilityState{};
  }
  // The window services go before the desk is torn down, and the protocol flag and spell table
  // after it, so windows that the desk still holds do not outlive the table.
  void TearDown() override {
    RemoveSpellbookWindows();
    BookDesk::TearDown();
    SetNewSpellbookProtocol(false);
    SpellTable::shutdown();
    g_LastSpell = 0;
    g_Abilities = AbilityState{};
  }

  // Fills the spell list directly, without a server packet. The serial is the same for each book,
  // so a second book in one test needs the world cleared first.
  CSpellbookObj* Book(std::vector<int32_t> spells, uint16_t graphic = datakit::kKitSpellbook) {
    auto* book = static_cast<CSpellbookObj*>(NewObjectOfKind(kBookSerial, graphic, 0));
    book->spells = std::move(spells);
    return book;
  }

  // Adds the window straight to the manager instead of going through OpenSpellbookWindow, so a
  // test can have a book without the reuse of an already open window.
  CSpellbookGump* Open(CSpellbookObj* book) {
    auto* g = new CSpellbookGump(0, 0, book);
    CGumpManager::AddGump(g, nullptr);
    return g;
  }

  // A single click decided: pressed and released, then the double-click
  // time passes with the pointer resting there.
  void SingleClick(int32_t x, int32_t y) {
    desk.MoveTo(x, y);
    desk.Click(x, y);
    desk.Advance(plat::DoubleClickTime() + 1);
    desk.Frame();
  }

  // Gives a point 4 pixels below the top of a row, counted from 0, so a click lands inside the row
  // and not on its border.
  static int32_t RowY(int32_t row) { return CSpellbookGump::kFirstRowY + 4 + row * RowHeight(); }
  // Measured from the installed font rather than fixed, so the row positions follow the font data.
  // "Aq" has both a capital and a descender.
  static int32_t RowHeight() {
    int32_t w = 0, h = 0, b = 0;
    FontManager::CalcInfo(CSpellbookGump::kListFont, "Aq", &w, &h, &b);
    return h;
  }

  // The client packets of an id (and, for 0xBF and 0xD7, a sub-command).
  std::vector<ClientPacket> Sent(uint8_t id) const {
    // Matches on the first byte alone and skips empty packets. A sub-command is left for the
    // caller to compare, as the cast test does with byte 4.
    std::vector<ClientPacket> out;
    for (const ClientPacket& p : net.sent)
      if (!p.empty() && p[0] == id) out.push_back(p);
    return out;
  }

  // Takes the window kind as a pointer to one of CGump's Is... methods and walks the manager's
  // list through next, so one helper counts icons and books alike.
  static int32_t TopLevelCount(bool (CGump::*is)()) {
    int32_t n = 0;
    for (CGump* g = CGumpManager::head; g; g = g->next)
      if ((g->*is)()) ++n;
    return n;
  }
};

TEST_F(SpellbookGumpTest, PagesOpenedAndCountedBySchoolAndLastSpell) {
  struct Case {
    const char* what;
    uint16_t graphic;
    std::vector<int32_t> spells;
    int32_t lastSpell;
    int32_t page, pageCount, indexPages;
  };
  // The page count is the index pages plus one page per spell: 8 + 3 = 11 for three spells of
  // school 1, 2 + 3 = 5 for three of school 2. The opening page is the circle of the last spell
  // made odd, since a spread begins on an odd page: circle 4 gives 3, circle 5 gives 5. A last
  // spell that is not in the book leaves page 1.
  const Case cases[] = {
      {"school 1, circle 3 only, nothing cast", datakit::kKitSpellbook, {17, 18, 19}, 0, 1, 11, 8},
      {"school 1, the last spell of circle 4 held", datakit::kKitSpellbook, {17, 25, 26}, 26, 3, 11, 8},
      {"school 1, the last spell of circle 5 held", datakit::kKitSpellbook, {33}, 33, 5, 9, 8},
      {"school 1, the last spell not held", datakit::kKitSpellbook, {17}, 40, 1, 9, 8},
      {"school 2", kSchool2Graphic, {101, 102, 110}, 0, 1, 5, 2},
      {"school 3", kSchool3Graphic, {201, 210}, 0, 1, 4, 2},
  };
  for (const Case& c : cases) {
    g_LastSpell = c.lastSpell;
    CSpellbookGump* g = Open(Book(c.spells, c.graphic));
    EXPECT_EQ(g->pageNumber, c.page) << c.what;
    EXPECT_EQ(g->pageCount, c.pageCount) << c.what;
    EXPECT_EQ(g->indexPages, c.indexPages) << c.what;
    EXPECT_EQ(g->width, datakit::kKitSpellbookWidth) << c.what;
    delete g;
    // The next case creates its book under the same serial, so this one has to leave the world
    // first, after its window is gone.
    CObjectManager::ClearWorld();
  }
}

TEST_F(SpellbookGumpTest, OpeningTwiceRedrawsTheOpenBookAndClosingForgetsIt) {
  CSpellbookObj* book = Book({1});
  CGump* first = OpenSpellbookWindow(book);
  // The click below destroys the window, after which the plain pointer must not be followed. The
  // LiveRef turns null instead and shows that the window is gone.
  const LiveRef<CGump> firstLive = first;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(book->containerGump, first);
  EXPECT_EQ(OpenSpellbookWindow(book), first);
  // The last argument makes this a right click, which closes the window. The book must then drop
  // its containerGump, or it would point at a deleted window.
  desk.Click(first->x + first->width / 2, first->y + first->height / 2, true);
  EXPECT_EQ(firstLive.get(), nullptr);
  EXPECT_EQ(book->containerGump, nullptr);
}

TEST_F(SpellbookGumpTest, NoSpellbookItemShowsNoSpell) {
  // A backpack is a container without a spell list. The window still opens on it, with no spells
  // and book type 0.
  auto* pack = dynamic_cast<CContainerObj*>(NewObjectOfKind(kBookSerial, datakit::kKitBackpack, 0));
  ASSERT_NE(pack, nullptr);
  auto* g = new CSpellbookGump(0, 0, pack);
  CGumpManager::AddGump(g, nullptr);
  EXPECT_EQ(g->spellCount, 0);
  EXPECT_EQ(g->SpellAtPoint(60, RowY(0), false), -1);
  EXPECT_EQ(CSpellbookGump::GetBookType(g), 0);
}

TEST_F(SpellbookGumpTest, IndexRowsAndIconsHitAtTheirPlaces) {
  CSpellbookGump* g = Open(Book({1, 2, 9, 10, 11}));
  const int32_t h = RowHeight();
  struct Case {
    int32_t x, y, index;
  };
  // Spells 1 and 2 fill circle 1 on the left page, and 9, 10 and 11 fill circle 2 on the right, so
  // the right page's first row is index 2. Both ends of a row's x range count as hits: 56 to 195
  // on the left, 223 to 352 on the right. Rows past a circle's last spell give -1.
  const Case index[] = {
      {56, 48, 0},          {195, 48 + h - 1, 0}, {60, 48 + h, 1},   {60, 48 + 2 * h, -1},
      {223, 48, 2},         {352, 48 + 2 * h, 4}, {230, 48 + 3 * h, -1},
      {55, 48, -1},         {196, 48, -1},        {222, 48, -1},      {353, 48, -1},
      {60, 9, -1},          {60, 195, -1},
  };
  for (const Case& c : index) EXPECT_EQ(g->IndexEntryAtPoint(c.x, c.y), c.index) << c.x << "," << c.y;
  // SpellAtPoint returns the spell number where IndexEntryAtPoint returns the position in the
  // book: index 1 is spell 2. With the last argument true it looks for icons, and an index spread
  // has none.
  EXPECT_EQ(g->SpellAtPoint(60, 48 + h, false), 2);
  EXPECT_EQ(g->SpellAtPoint(60, 48 + h, true), -1);

  // Eight index pages come first, so page 9 holds the first spell. The field is set directly,
  // without a turn, hence the explicit Redraw.
  g->pageNumber = 9;   // spells 1 and 2
  g->Redraw();
  const int32_t iw = GumpArtWidth(CSpellbookGump::kIconSizeArt), ih = GumpArtHeight(CSpellbookGump::kIconSizeArt);
  // Here the third number is the spell, not an index. The icon's far edges still count: x from 56
  // to 56 + iw and y from 40 to 40 + ih hit, one pixel further misses.
  const Case icons[] = {{56, 40, 1},  {56 + iw, 40 + ih, 1}, {57 + iw, 50, -1}, {60, 39, -1},
                        {60, 41 + ih, -1}, {223, 40, 2}, {223 + iw, 60, 2}, {222, 60, -1}};
  for (const Case& c : icons) EXPECT_EQ(g->SpellAtPoint(c.x, c.y, true), c.index) << c.x << "," << c.y;
  EXPECT_EQ(g->IndexEntryAtPoint(60, 48), -1) << "no index rows on a spell spread";
}

TEST_F(SpellbookGumpTest, ThirdTabTurnsToCircleThree) {
  CSpellbookGump* g = Open(Book({17, 18, 19}));
  ASSERT_EQ(g->pageNumber, 1);
  EXPECT_EQ(g->IndexEntryAtPoint(60, 48), -1) << "circles 1 and 2 are empty";
  // The tab arrays count from 0, so entry 2 belongs to circle 3. Spell 17 is the first held spell,
  // so the first row on that spread is index 0.
  SingleClick(CSpellbookGump::kTabX[2] + 2, CSpellbookGump::kTabY + 2);
  EXPECT_EQ(g->pageNumber, 3);
  EXPECT_EQ(g->IndexEntryAtPoint(60, 48), 0);
  EXPECT_EQ(g->IndexEntryAtPoint(60, 48 + 2 * RowHeight()), 2);
  // The fourth tab is on the same spread's right page: made odd.
  SingleClick(CSpellbookGump::kTabX[3] + 2, CSpellbookGump::kTabY + 2);
  EXPECT_EQ(g->pageNumber, 3);
}

TEST_F(SpellbookGumpTest, SingleClickOnIndexRowWaitsForTheDoubleClickTime) {
  CSpellbookGump* g = Open(Book({1, 2, 3}));
  const int32_t y = RowY(1);
  desk.MoveTo(60, y);
  desk.Click(60, y);
  // Stops 100 ms short of the limit. The 101 added below take the total to one past it, and the
  // page turns on the frame that follows.
  desk.Advance(plat::DoubleClickTime() - 100);
  desk.Frame();
  EXPECT_EQ(g->pageNumber, 1) << "not yet";
  desk.Advance(101);
  desk.Frame();
  // Index 1 is on page 8 + 1 + 1 = 10, and 10 made odd is 9.
  EXPECT_EQ(g->pageNumber, 9) << "book index 1 on the second spell page, made odd";
  EXPECT_TRUE(Sent(0xBF).empty());
}

TEST_F(SpellbookGumpTest, DoubleClickOnIndexRowCastsAndMinimises) {
  CSpellbookGump* g = Open(Book({1, 2, 3}));
  const int32_t y = RowY(2);
  desk.MoveTo(60, y);
  desk.DoubleClick(60, y);
  // Lets the time of a pending single click run out. Had it survived the double click, row 2 would
  // have turned the book to page 11.
  desk.Advance(plat::DoubleClickTime() + 1);
  desk.Frame();
  const auto casts = Sent(0xBF);
  ASSERT_EQ(casts.size(), 1u);
  // The id and two length bytes come first, so the two-byte sub-command ends at byte 4.
  EXPECT_EQ(casts[0][4], 0x1C);
  EXPECT_EQ(casts[0][casts[0].size() - 1], 3) << "the spell number ends the request";
  EXPECT_EQ(g_LastSpell, 3);
  EXPECT_TRUE(g->altSize);
  EXPECT_EQ(g->pageNumber, 1) << "the delayed single click does not turn the page";
  // A double click on the minimised book restores it.
  desk.MoveTo(g->x + 5, g->y + 5);
  desk.DoubleClick(g->x + 5, g->y + 5);
  EXPECT_FALSE(g->altSize);
}

TEST_F(SpellbookGumpTest, CornersTurnBySpreadsAndJumpOnDoubleClick) {
  CSpellbookGump* g = Open(Book({101, 102, 103, 104, 105}, kSchool2Graphic));
  // Two index pages and five spells make 7 pages, so the spreads begin at 1, 3, 5 and 7.
  ASSERT_EQ(g->pageCount, 7);
  const int32_t nx = BookCorners::kNextX + 2, ny = BookCorners::kNextY + 2;
  SingleClick(nx, ny);
  EXPECT_EQ(g->pageNumber, 3) << "the first spell is on page 3";
  SingleClick(nx, ny);
  SingleClick(nx, ny);
  EXPECT_EQ(g->pageNumber, 7);
  SingleClick(nx, ny);
  EXPECT_EQ(g->pageNumber, 7) << "no spread after the last";
  desk.DoubleClick(BookCorners::kPrevX + 2, BookCorners::kPrevY + 2);
  EXPECT_EQ(g->pageNumber, 1);
  // Without this pause the next double click could be joined to the one just made.
  desk.Advance(plat::DoubleClickTime() + 1);
  desk.Frame();
  desk.DoubleClick(nx, ny);
  EXPECT_EQ(g->pageNumber, 7) << "page count 7 made odd";
}

TEST_F(SpellbookGumpTest, SpellListArrivingTurnsToTheLastSpellsCircle) {
  CSpellbookObj* book = Book({});
  CSpellbookGump* g = Open(book);
  ASSERT_EQ(g->pageNumber, 1);
  // Spell 42 lies in circle 6, whose index shares the spread of circle 5, hence page 5 below. The
  // list is changed behind the open window, which takes it up in RefreshSpellbookWindows.
  g_LastSpell = 42;   // circle 6
  book->spells = {1, 42};
  RefreshSpellbookWindows();
  EXPECT_EQ(g->pageNumber, 5);
  EXPECT_EQ(g->spellCount, 2);
  // Were spell 60 held, its circle 8 would turn the book to page 7.
  g_LastSpell = 60;   // not held: the page stays
  RefreshSpellbookWindows();
  EXPECT_EQ(g->pageNumber, 5);
}

TEST_F(SpellbookGumpTest, DraggingASpellIconOutNeedsFivePixels) {
  CSpellbookGump* g = Open(Book({1, 2}));
  g->pageNumber = 9;
  g->Redraw();
  // The point lies on the left page's icon, spell 1. The first move goes 4 pixels in both
  // directions and is still no drag; a distance of 5 in x alone then is.
  desk.MoveTo(60, 50);
  desk.Press(60, 50);
  desk.MoveTo(64, 54);
  desk.Frame();
  EXPECT_EQ(TopLevelCount(&CGump::IsSpellIcon), 0) << "4 pixels are not a drag";
  desk.MoveTo(65, 50);
  desk.Frame();
  ASSERT_EQ(TopLevelCount(&CGump::IsSpellIcon), 1);
  CIconGump* icon = FindSpellIcon(1);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->x, 65 - 20);
  // The new icon takes the mouse over from the book while the button is still down, so the same
  // gesture goes on moving the icon.
  EXPECT_EQ(MouseManager::GetCapture(), icon);
  desk.MoveTo(300, 300);
  desk.Frame();
  desk.Release(300, 300);
  EXPECT_EQ(icon->x, 300 - icon->width / 2) << "the icon followed the pointer by its centre";
  EXPECT_TRUE(Sent(0xBF).empty()) << "dropping casts nothing";

  // A second drag of the same spell raises that icon.
  desk.Advance(plat::DoubleClickTime() + 1);
  desk.MoveTo(60, 50);
  desk.Press(60, 50);
  desk.MoveTo(70, 50);
  desk.Frame();
  desk.Release(70, 50);
  EXPECT_EQ(TopLevelCount(&CGump::IsSpellIcon), 1);
  // The head of the list is the topmost window, and it is the icon made by the first drag.
  EXPECT_EQ(CGumpManager::head, icon);
}

TEST_F(SpellbookGumpTest, IconsActOnTheSecondReleaseOnly) {
  struct Case {
    const char* what;
    CIconGump* icon;
    uint8_t id;
  };
  // The icons are created together at the same spot, but each joins the manager in its own turn
  // and is closed before the next, so they never cover one another.
  const Case cases[] = {
      {"spell", new CSpellIconGump(100, 100, 5), 0xBF},
      {"skill", new CSkillIconGump(100, 100, 7), 0x12},
      {"ability", new CAbilityIconGump(100, 100, CAbilityIconGump::kSecondary), 0xD7},
  };
  for (const Case& c : cases) {
    CGumpManager::AddGump(c.icon, nullptr);
    net.sent.clear();
    const int32_t x = c.icon->x + 5, y = c.icon->y + 5;
    desk.MoveTo(x, y);
    desk.DoubleClick(x, y);
    EXPECT_EQ(Sent(c.id).size(), 1u) << c.what;
    // A press held past the double-click time is a drag: its release does
    // nothing.
    net.sent.clear();
    // The first pause separates this press from the double click above, the second holds the
    // button down past the limit.
    desk.Advance(plat::DoubleClickTime() + 1);
    desk.Press(x, y);
    desk.Advance(plat::DoubleClickTime() + 1);
    desk.Frame();
    desk.MoveTo(x + 30, y + 30);
    desk.Frame();
    desk.Release(x + 30, y + 30);
    EXPECT_TRUE(net.sent.empty()) << c.what;
    // The icon moves by as much as the pointer and keeps the point where it was grabbed, unlike
    // one dragged out of a book, which is centred on the pointer.
    EXPECT_EQ(c.icon->x, 100 + 30) << c.what;
    // A right click closes it.
    desk.Advance(plat::DoubleClickTime() + 1);
    desk.Click(x + 30, y + 30, true);
    EXPECT_EQ(CGumpManager::head == c.icon, false) << c.what;
  }
  EXPECT_EQ(g_LastSkillUsed, 7);
}

TEST_F(SpellbookGumpTest, SkillIconSendsItsNumberAsText) {
  net.sent.clear();
  // This icon stays outside the manager's list, and Activate is called directly, so no mouse input
  // or window order plays a part.
  CSkillIconGump icon(0, 0, 21);
  icon.Activate();
  const auto sent = Sent(0x12);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0][3], 0x24);
  // The text starts after the id, two length bytes and the type byte, and the packet's last byte
  // is left out of the comparison.
  EXPECT_EQ(std::string(sent[0].begin() + 4, sent[0].end() - 1), "21 0");
  EXPECT_EQ(icon.width, 2 * GumpArtWidth(CSkillIconGump::kSizeArt));
}

TEST_F(SpellbookGumpTest, SpellIconOutsideTheSchoolsHasNoArtNorTooltip) {
  CSpellIconGump inside(0, 0, 3), outside(0, 0, 99);
  EXPECT_EQ(inside.tooltipNumber, GetSpellClilocId(3));
  // The frame's width is a multiple of 8.
  EXPECT_EQ(inside.width % 8, 0);
  EXPECT_EQ(outside.tooltipNumber, CGump::kNoTooltip);
}

TEST_F(SpellbookGumpTest, AbilityIconFollowsTheWeaponAndShowsTheArmedOne) {
  auto* icon = new CAbilityIconGump(0, 0, CAbilityIconGump::kSecondary);
  CGumpManager::AddGump(icon, nullptr);
  // The fixture has reset g_Abilities, so this is the second ability without a weapon.
  const int32_t bare = icon->Ability();
  // A copy is needed, since a redraw changes the frame's pixels.
  const std::vector<uint16_t> before = icon->FrameBitmap(0)->pixels;
  EXPECT_EQ(icon->tooltipNumber, GetAbilityNameCliloc(bare));
  g_Abilities.weaponGraphic = 3909;   // a weapon whose second ability differs
  RefreshAbilityGumps();
  ASSERT_NE(icon->Ability(), bare);
  EXPECT_EQ(icon->tooltipNumber, GetAbilityNameCliloc(icon->Ability()));
  const std::vector<uint16_t> plain = icon->FrameBitmap(0)->pixels;
  EXPECT_NE(plain, before);
  // Setting the field tells no window about it, so the icon has to be redrawn by hand.
  g_Abilities.armed = icon->Ability();
  icon->Redraw();
  EXPECT_NE(icon->FrameBitmap(0)->pixels, plain) << "the armed ability is hued";
}

// Adds the ability book to the spellbook fixture, whose window services and cleared ability state
// it needs as well.
class AbilityBookTest : public SpellbookGumpTest {
 protected:
  // Opens the book by graphic 11010 with no item behind it, then moves it to 0,0 so the points in
  // the tests are the book's own.
  CAbilityBookGump* OpenBook() {
    auto* g = static_cast<CAbilityBookGump*>(CGumpManager::OpenGump(nullptr, 11010, nullptr, false, false));
    g->MoveTo(0, 0, true, nullptr, false);
    return g;
  }
  static int32_t IconHeight() { return GumpArtHeight(GetAbilityIconGump(1)); }
};

TEST_F(AbilityBookTest, PagesRowsAndIcons) {
  CAbilityBookGump* g = OpenBook();
  // Two index pages and two pages for each of 13 abilities: 2 + 2 * 13 = 28.
  EXPECT_EQ(g->pageCount, 28);
  EXPECT_EQ(CGumpManager::OpenGump(nullptr, 11010, nullptr, false, false), g) << "one ability book";
  const int32_t h = RowHeight();
  struct Case {
    int32_t x, y, ability;
  };
  // Ability numbers start at 1, and 0 means no row. The left page holds 1 to 9 and the right 10 to
  // 13, so the tenth row on the left and the fifth on the right are empty.
  const Case rows[] = {{56, 43, 1},   {199, 43 + 8 * h, 9}, {60, 43 + 9 * h, 0}, {218, 43, 10},
                       {361, 43 + 3 * h, 13}, {220, 43 + 4 * h, 0}, {200, 43, 0}, {60, 4, 0}};
  for (const Case& c : rows) EXPECT_EQ(g->IndexEntryAtPoint(c.x, c.y), c.ability) << c.x << "," << c.y;
  // The icons' tops are at 105 and 150. The lower edge does not count: the last row hit is 150 +
  // height - 1.
  EXPECT_EQ(g->IconAtPoint(218, 105), CAbilityBookGump::kPrimary);
  EXPECT_EQ(g->IconAtPoint(218, 104), CAbilityBookGump::kNone);
  EXPECT_EQ(g->IconAtPoint(218, 150 + IconHeight() - 1), CAbilityBookGump::kSecondary);
  EXPECT_EQ(g->IconAtPoint(218, 150 + IconHeight()), CAbilityBookGump::kNone);

  // The third row is ability 3, and 2 * 3 + 1 = 7 is the page its spread begins at.
  SingleClick(60, 43 + 2 * h);
  EXPECT_EQ(g->pageNumber, 7) << "ability 3's spread";
  SingleClick(BookCorners::kNextX + 2, BookCorners::kNextY + 2);
  EXPECT_EQ(g->pageNumber, 9);
  // The jump goes to the last page, 28, made odd.
  desk.DoubleClick(BookCorners::kNextX + 2, BookCorners::kNextY + 2);
  EXPECT_EQ(g->pageNumber, 27);
  // No next corner is drawn on the last spread.
  const Image16* frame = g->FrameBitmap(0);
  // Draws the bare open book into an image of the same size, so a pixel inside the corner can be
  // compared with the background.
  const Image16 open = [&] {
    Image16 i(frame->width, frame->height);
    DrawGumpArt(SpanCopyTransparent, CAbilityBookGump::kOpenArt, 0, 0, i.data(), i.width, i.height);
    return i;
  }();
  const int32_t cx = BookCorners::kNextX + 1, cy = BookCorners::kNextY + 1;
  EXPECT_EQ(frame->at(cx, cy), open.at(cx, cy));
}

TEST_F(AbilityBookTest, DoubleClickOnAnIconArmsItsAbility) {
  CAbilityBookGump* g = OpenBook();
  (void)g;
  const int32_t iconW = GumpArtWidth(GetAbilityIconGump(1));
  // Ten pixels to the right of the secondary icon, at the height of its label.
  desk.MoveTo(218 + iconW + 10, 155);
  desk.DoubleClick(218 + iconW + 10, 155);
  EXPECT_TRUE(Sent(0xD7).empty()) << "the label does not arm";
  desk.Advance(plat::DoubleClickTime() + 1);
  desk.MoveTo(220, 155);
  desk.DoubleClick(220, 155);
  const auto sent = Sent(0xD7);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(g_Abilities.armed, GetAbilitySecondary());
  // The dragged primary icon becomes an ability icon of kind 1.
  desk.Advance(plat::DoubleClickTime() + 1);
  // This point is on the primary icon, whose top is at 105, and the move of 18 pixels is well past
  // the drag distance.
  desk.MoveTo(222, 110);
  desk.Press(222, 110);
  desk.MoveTo(240, 110);
  desk.Frame();
  desk.Release(240, 110);
  ASSERT_NE(FindAbilityIcon(CAbilityIconGump::kPrimary), nullptr);
}

TEST_F(SpellbookGumpTest, DesktopRecordsOfIconsAndBooksRoundTrip) {
  CGumpManager::AddGump(new CSpellIconGump(10, 20, 1), nullptr);
  CGumpManager::AddGump(new CSkillIconGump(30, 40, 51), nullptr);
  CGumpManager::AddGump(new CAbilityIconGump(50, 60, CAbilityIconGump::kSecondary), nullptr);
  CGump* book = CGumpManager::OpenGump(nullptr, 11010, nullptr, false, false);
  book->MoveTo(70, 80, true, nullptr, false);
  // The page is not among the three values compared below, so it is checked on the restored window
  // instead.
  static_cast<CAbilityBookGump*>(book)->pageNumber = 5;
  ASSERT_TRUE(SpellbookWindowServicesSlot::Installed());
  SpellbookWindowServices& books = SpellbookWindowServicesSlot::Get();
  struct Want {
    uint8_t tag;
    CGump* gump;
    std::vector<int64_t> values;
  };
  std::vector<Want> wants;
  for (CGump* g = CGumpManager::head; g; g = g->next) {
    // Each window is offered under each tag, and DescribeWindow accepts it under its own. Four
    // windows therefore give exactly four records.
    for (uint8_t tag : {DSK_SPELLICON, DSK_SKILLICON, DSK_ABILITYICON, DSK_ABILITYBOOK}) {
      DesktopRecord r;
      if (books.DescribeWindow(tag, g, &r)) wants.push_back({tag, g, {r.v[0], r.v[1], r.v[2]}});
    }
  }
  ASSERT_EQ(wants.size(), 4u);
  auto find = [&](uint8_t tag) {
    for (const Want& w : wants)
      if (w.tag == tag) return w.values;
    return std::vector<int64_t>{};
  };
  EXPECT_EQ(find(DSK_SPELLICON), (std::vector<int64_t>{10, 20, 0})) << "spell 1 is written as 0";
  EXPECT_EQ(find(DSK_SKILLICON), (std::vector<int64_t>{30, 40, 51}));
  EXPECT_EQ(find(DSK_ABILITYICON), (std::vector<int64_t>{50, 60, 2}));
  EXPECT_EQ(find(DSK_ABILITYBOOK), (std::vector<int64_t>{70, 80, 0}));

  // Through the file's bytes and back.
  std::vector<DesktopRecord> records;
  for (CGump* g = CGumpManager::head; g; g = g->next)
    for (uint8_t tag : {DSK_SPELLICON, DSK_SKILLICON, DSK_ABILITYICON, DSK_ABILITYBOOK}) {
      DesktopRecord r;
      if (books.DescribeWindow(tag, g, &r)) records.push_back(r);
    }
  // The records hold plain values, so they stay usable once the windows are deleted and the desk
  // is rebuilt from the bytes alone.
  const std::vector<uint8_t> bytes = WriteDesktopFile(1, records);
  while (CGumpManager::head) delete CGumpManager::head;
  for (const DesktopRecord& r : ParseDesktopFile(bytes.data(), bytes.size()).records)
    EXPECT_TRUE(books.RestoreRecord(r)) << int(r.tag);
  // Written as 0, the spell has to come back as 1.
  CIconGump* spell = FindSpellIcon(1);
  ASSERT_NE(spell, nullptr);
  EXPECT_EQ(spell->x, 10);
  EXPECT_EQ(TopLevelCount(&CGump::IsSkillIcon), 1);
  ASSERT_NE(FindAbilityIcon(2), nullptr);
  EXPECT_EQ(TopLevelCount(&CGump::IsAbilityBook), 1);
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (g->IsAbilityBook()) {
      EXPECT_EQ(static_cast<CAbilityBookGump*>(g)->pageNumber, 5);
    }

  // Kinds and skills outside their ranges are refused.
  EXPECT_FALSE(books.RestoreRecord(MakeDesktopRecord(DSK_ABILITYICON, {0, 0, 3})));
  EXPECT_FALSE(books.RestoreRecord(MakeDesktopRecord(DSK_SKILLICON, {0, 0, 52})));
}

TEST_F(SpellbookGumpTest, SpellbookRecordCarriesPageAndSerial) {
  CSpellbookGump* g = Open(Book({1, 9, 17}));
  g->MoveTo(-30, 40, true, nullptr, false);
  // Set without a redraw: the record takes the page from the field, not from what is drawn.
  g->pageNumber = 3;
  DesktopRecord r;
  ASSERT_TRUE(SpellbookWindowServicesSlot::Get().DescribeWindow(DSK_SPELLBOOK, g, &r));
  EXPECT_EQ(r.v[0], 0) << "a negative position is written as 0";
  EXPECT_EQ(r.v[1], 40);
  EXPECT_EQ(r.v[3], 3);
  // The serial ties the record to the book item. It follows the position and the page.
  EXPECT_EQ(r.v[4], int64_t(kBookSerial));
  EXPECT_EQ(CSpellbookGump::GetBookType(g), 1);
}

}  // namespace
