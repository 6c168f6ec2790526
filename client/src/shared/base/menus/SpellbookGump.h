// The spellbook and the ability book: two windows of the book family that
// show no text pages but the spells of a spellbook item and the thirteen
// weapon abilities.
//
// The spellbook lists the book's spells on index spreads, one circle per
// page (school 1 has eight circles on eight index pages, the other schools
// two index pages), and gives every spell a page of its own; the left page
// of a spread is always odd. A click on an index row turns to the spell's
// page, a double click casts it, and dragging a spell's icon out of its page
// leaves a spell icon on the desktop. The ability book has one index spread
// and a spread per ability naming its weapons; the icons of the weapon's two
// abilities arm them on a double click and can be dragged out as ability
// icons.
//
// Both keep the book's click timing: the single-click action waits for the
// double-click time, so a double click never turns a page first. Page
// numbers, counts and every row are computed again on each redraw from the
// book's spell list, which the server may replace at any time. Main thread
// only.
#pragma once

#include <cstdint>
#include <string>

#include "menus/BookGump.h"

class CContainerObj;
class CSpellbookObj;

// What the two books share: the page corners and how a spread turns.
namespace BookCorners {
constexpr int32_t kPrevArt = 2235, kNextArt = 2236;
constexpr int32_t kPrevX = 50, kPrevY = 8, kNextX = 321, kNextY = 8;
constexpr int32_t kPageSound = 85;
constexpr int32_t kMinimiseLeft = 3, kMinimiseTop = 100, kMinimiseRight = 21, kMinimiseBottom = 118;
// Whether the point lies on the art placed at (x0, y0): x0 <= x < x0 + w,
// y0 <= y < y0 + h.
bool InsideArt(int32_t art, int32_t x0, int32_t y0, int32_t x, int32_t y);
bool OnPrev(int32_t x, int32_t y);
bool OnNext(int32_t x, int32_t y);
// The next or previous spread, when there is one: redrawn, with the page
// sound.
void TurnNext(CBookGump& book);
void TurnPrev(CBookGump& book);
}  // namespace BookCorners

class CSpellbookGump : public CBookGump {
 public:
  static constexpr int32_t kFirstTabArt = 2225, kTabCount = 8, kTabY = 175;
  static constexpr int32_t kTabX[kTabCount] = {58, 93, 130, 164, 227, 260, 297, 332};
  static constexpr int32_t kLeftRibbonTop = 2221, kRightRibbonTop = 2222, kLeftRibbon = 2223, kRightRibbon = 2224;
  static constexpr int32_t kRuleArt = 2101, kIconSizeArt = 2240;
  static constexpr int32_t kLeftPageX = 56, kRightPageX = 223;
  static constexpr int32_t kLeftPageRight = 195, kRightPageRight = 352, kPageTop = 10, kPageBottom = 194;
  static constexpr int32_t kIconY = 40, kFirstRowY = 46, kRowHitTop = 48;
  static constexpr int32_t kHeadingFont = 6, kListFont = 9, kSyllableFont = 8;
  static constexpr int32_t kHeadingHue = 0, kListHue = 648;
  static constexpr int32_t kAutomationEvent = 23;
  // The school whose index shows the player's tithing points.
  static constexpr int32_t kTithingSchool = 3;

  // x = -1 centres the window in the game window. An item that holds no
  // spell list shows an empty book.
  CSpellbookGump(int32_t x, int32_t y, CContainerObj* book);
  ~CSpellbookGump() override;
  // Tells the automation interface of the window (event 23), once its
  // opener has filed it: the library may close it inside the event.
  void AnnounceOpened();

  bool HitTest(int32_t x, int32_t y) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  std::u16string& GetTooltip(std::u16string& text, int32_t x, int32_t y) override;
  bool AcceptsDrop() override { return true; }
  bool IsSpellbook() override { return true; }

  void Redraw() override;
  void NextPage() override;
  void PrevPage() override;
  void OnClick(int32_t x, int32_t y) override;
  void OnDoubleClick(int32_t x, int32_t y) override;

  // The book's spell list changed: the circle of the last spell cast, when
  // the book holds it; the page made odd.
  void SetSpellPage();
  // The book index of the index row at a point, or -1.
  int32_t IndexEntryAtPoint(int32_t x, int32_t y);
  // The spell id at a point (on an index spread its row, unless only icons
  // count; on a spell spread the spell's icon), or -1.
  int32_t SpellAtPoint(int32_t x, int32_t y, bool iconsOnly);
  // The school of the shown book (1 to 3, 0 for an item that is none).
  int32_t School();
  // The school of a spellbook window; 0 for any other window.
  static int32_t GetBookType(CGump* window);
  CSpellbookObj* Spellbook();
  bool OnIndexSpread() const { return pageNumber <= indexPages; }

  uint16_t spellCount = 0;
  uint16_t indexPages = 8;
  int32_t dragCandidate = -1;

 private:
  void Recount();
  int32_t SpellCountOf();
  int32_t SpellAt(int32_t n);
  bool HoldsLastSpell();
  void DrawIndexPage(Image16& frame, int32_t circle, bool left);
  void DrawSpellPage(Image16& frame, int32_t spell, bool left);
};

class CAbilityBookGump : public CBookGump {
 public:
  static constexpr int32_t kOpenArt = 11010, kMinimisedArt = 11013, kRuleArt = 2101;
  static constexpr int32_t kIndexPages = 2, kLeftRows = 9, kRightRows = 4;
  static constexpr int32_t kLeftPageX = 56, kRightPageX = 218, kLeftPageRight = 199, kRightPageRight = 361;
  static constexpr int32_t kPageTop = 5, kPageBottom = 199;
  static constexpr int32_t kPrimaryY = 105, kSecondaryY = 150, kFirstRowY = 41, kRowHitTop = 43;
  static constexpr int32_t kWeaponsPerLeftPage = 6;
  static constexpr int32_t kHeadingFont = 6, kListFont = 9, kHeadingHue = 0, kListHue = 648;
  enum Candidate : int32_t { kNone = 0, kPrimary = 1, kSecondary = 2 };

  // x = -1 centres the window in the game window; the window links itself.
  CAbilityBookGump(int32_t x, int32_t y);

  bool HitTest(int32_t x, int32_t y) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  void CheckClick() override;
  bool IsAbilityBook() override { return true; }

  void Redraw() override;
  void NextPage() override;
  void PrevPage() override;
  void OnClick(int32_t x, int32_t y) override;
  void OnDoubleClick(int32_t x, int32_t y) override;

  // The ability (1 to 13) of the index row at a point, or 0.
  int32_t IndexEntryAtPoint(int32_t x, int32_t y);
  // kPrimary or kSecondary for a point on that icon of the index spread.
  int32_t IconAtPoint(int32_t x, int32_t y);
  bool OnIndexSpread() const { return pageNumber <= kIndexPages; }

  int32_t dragCandidate = kNone;

 private:
  void DrawWeapons(Image16& frame, int32_t ability);
};

// The windows of the spellbook family the rest of the client asks for: the
// spellbook of an item (redrawn when open, else made and placed where the
// restored desktop wants it), every open spellbook after a spell list
// changed, every ability book and ability icon after the weapon or the armed
// ability changed.
CGump* OpenSpellbookWindow(CDynamicObj* book);
void RefreshSpellbookWindows();
// Every open book of the tithing school, after the player's tithing points
// changed: redrawn on the spread it shows.
void RefreshTithingBooks();
void RefreshAbilityBooks();
