/*
 * Draws and runs two page-turning books, the spellbook of an item and the combat ability book, and
 * keeps their open windows up to date. Each paints its whole spread into frame 0 from the page
 * number, the odd left page of the pair, while frame 1 holds the put-down face. Clicks, drags and
 * tooltips are resolved by recomputing the layout the painting used, so positions and row filters
 * must change in both places together. Input handlers change the page number first and then call
 * Redraw. Icons dragged out of a book become windows of their own.
 */
#include "menus/SpellbookGump.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/MainWindow.h"
#include "app/MemoryManager.h"
#include "app/Presentation.h"
#include "app/UniString.h"
#include "automation/AutomationServices.h"
#include "data/FontManager.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "menus/IconGump.h"
#include "net/StatusPackets.h"
#include "render/GumpArt.h"
#include "render/ImageClip.h"
#include "render/Spans.h"
#include "windows/ContainerGump.h"
#include "windows/ItemPropManager.h"
#include "world/Abilities.h"
#include "world/ObjectManager.h"
#include "world/Spells.h"
#include "world/TileData.h"
#include "world/WorldObject.h"

namespace {

// Distance in pixels, on either axis, that a press may wander before it counts as a drag: a shift
// of 4 is still a click, 5 pulls the icon out.
constexpr int32_t kDragSlop = 4;
constexpr int32_t kIconGrabOffset = 20;
// The frame is this many rows taller than the open art. Rows that nothing is painted on stay 0,
// and PixelHit lets the pointer through there.
constexpr int32_t kFrameBelowArt = 20;
constexpr int32_t kCircles = 8;
constexpr const char* kCircleNames[kCircles] = {"First Circle", "Second Circle", "Third Circle",
                                                "Fourth Circle", "Fifth Circle", "Sixth Circle",
                                                "Seventh Circle", "Eighth Circle"};

// Gump art numbers of one book: the picture of the open spread and the face shown while it is put
// down.
struct SchoolArt {
  int32_t open, minimised;
};
// School 2 and school 3 have their own book; every other school the first.
constexpr SchoolArt kSchoolArt[] = {{2220, 2234}, {11008, 11011}, {11009, 11012}};

// School 2 picks entry 1 and school 3 entry 2; school 0, the answer for a missing book, and school
// 1 both fall to entry 0, so the index stays within the table whatever number comes in.
const SchoolArt& ArtOfSchool(int32_t school) { return kSchoolArt[school == 2 || school == 3 ? school - 1 : 0]; }

// A free function because the constructor needs the art's size for its base class, before the
// window exists and School() can be asked. A null or dead book gets the art of school 0.
int32_t OpenArtOf(CDynamicObj* book) {
  return ArtOfSchool(IsLivePointer(book) ? GetSpellbookType(book->graphic) : 0).open;
}

// Turns a page into the left page of its spread: 4 becomes 3, 5 stays 5. Page 0 becomes -1, which
// would wrap to 65535 in the 16-bit page number, so callers that can meet 0 clamp the result to 1.
int32_t MadeOdd(int32_t page) { return (page & 1) ? page : page - 1; }

// Row height of a font, measured on a tall letter and one with a descender. It is at least 1
// because the hit tests divide by it.
int32_t FontHeight(int32_t font) {
  int32_t w = 0, h = 0, b = 0;
  FontManager::CalcInfo(font, "Aq", &w, &h, &b);
  return h > 0 ? h : 1;
}

int32_t FontBaseline(int32_t font) {
  int32_t w = 0, h = 0, b = 0;
  FontManager::CalcInfo(font, "Aq", &w, &h, &b);
  return b;
}

int32_t TextWidth(int32_t font, const std::string& text) {
  int32_t w = 0, h = 0, b = 0;
  FontManager::CalcInfo(font, text.c_str(), &w, &h, &b);
  return w;
}

ScreenRect Whole(const Image16& frame) { return ScreenRect{0, 0, frame.width, frame.height}; }

// A line of 8-bit text whose top stands at y.
void Text(Image16& frame, int32_t font, int32_t hue, const std::string& text, int32_t x, int32_t y,
          const ScreenRect& clip) {
  // Drawstring is handed the baseline, so the font's baseline offset is added to the top the
  // caller gives.
  FontManager::Drawstring(x, y + FontBaseline(font), font, hue, text.c_str(), frame.data(), frame.width,
                          ClipToImage(frame, clip));
}

// The same, cut with "..." where it leaves the clip rectangle.
void TextCut(Image16& frame, int32_t font, int32_t hue, const std::string& text, int32_t x, int32_t y,
             const ScreenRect& clip) {
  FontManager::DrawStringBufEllips(x, y + FontBaseline(font), font, hue, text.c_str(), frame.data(), frame.width,
                                   ClipToImage(frame, clip));
}

// Word-wrapped in `width` pixels from (x, y); answers the height it took.
int32_t TextWrapped(Image16& frame, int32_t font, int32_t hue, const std::string& text, int32_t x, int32_t y,
                    int32_t width) {
  // A width of 0 or less, as a wide icon could leave beside it, is raised to 1 before wrapping.
  // The returned height lets the caller place the next text below however many lines this one
  // took.
  return FontManager::DrawstringBuf(x, y, font, hue, text.c_str(), std::max(width, 1), frame.data(), frame.width,
                                    Whole(frame), 0, 0, false);
}

void Art(Image16& frame, int32_t art, int32_t x, int32_t y, SpanRoutine span = SpanCopyTransparent) {
  DrawGumpArt(span, art, x, y, frame.data(), frame.width, frame.height);
}

// The rule tiled from x0 to x1 (its last piece cut there).
void Rule(Image16& frame, int32_t art, int32_t x0, int32_t x1, int32_t y) {
  const int32_t step = GumpArtWidth(art);
  // Art without a width would never advance x, and the loop below would not end.
  if (step <= 0) return;
  const ScreenRect clip{x0, 0, x1, frame.height};
  for (int32_t x = x0; x < x1; x += step)
    DrawGumpArtClipped(SpanCopyTransparent, art, clip, x, y, frame.data(), frame.width, frame.height);
}

std::string Printed(const char* format, int32_t value) {
  char buffer[64];
  // Output longer than 63 characters is cut, not overrun.
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// The short form of a spell's words under its name: the first letter of
// each word, so that a page shows what is spoken without room for the
// whole words.
std::string Syllables(int32_t spell) {
  // A letter is taken only when a blank or the beginning came before it, so "Ab Cd Ef" gives "ACE"
  // and doubled blanks add nothing.
  std::string out;
  bool start = true;
  for (const char* p = GetSpellPowerWords(spell); *p; ++p) {
    if (*p == ' ') {
      start = true;
    } else if (start) {
      out.push_back(*p);
      start = false;
    }
  }
  return out;
}

// The newline-separated reagents, one leading blank removed from each.
std::vector<std::string> Reagents(int32_t spell) {
  std::vector<std::string> out;
  std::string all = GetSpellReagents(spell);
  size_t at = 0;
  // An empty string yields no entries. After the last entry, end is the string's size and at
  // becomes size + 1, which ends the loop; a trailing newline gives one more, empty, entry that is
  // dropped. " A\nB\n" yields "A" and "B".
  while (at <= all.size() && !all.empty()) {
    size_t end = all.find('\n', at);
    if (end == std::string::npos) end = all.size();
    std::string entry = all.substr(at, end - at);
    if (!entry.empty() && entry[0] == ' ') entry.erase(0, 1);
    if (!entry.empty()) out.push_back(entry);
    at = end + 1;
  }
  return out;
}

std::string WeaponName(int32_t graphic) {
  // Graphic 0 stands for no weapon and has its own wording instead of a tile name.
  std::string name = graphic == 0 ? "bare hands" : std::string(GetItemTileData(uint32_t(graphic)).name);
  // The name goes through the wide string just for Capitalize, then back to 8 bits by keeping each
  // character's low byte, as the text routines here take 8-bit strings.
  UniString wide(name.c_str());
  wide.Capitalize();
  std::string out;
  for (const char16_t* p = wide.c_str(); p && *p; ++p) out.push_back(char(*p & 0xFF));
  return out;
}

// x = -1 centres a window of width x height in the game window.
void Centre(CGump* g, int32_t x0, int32_t y0) {
  // With any other x the position is left as the base class was given it, even if y is -1. With x
  // = -1, a y other than -1 is kept and just x is centred.
  if (x0 != -1) return;
  g->x = g_Screen.gameAreaWidth / 2 - g->width / 2;
  g->y = y0 == -1 ? g_Screen.gameAreaHeight / 2 - g->height / 2 : y0;
}

void AddBookMinimiseArea(CGump* book) {
  using namespace BookCorners;
  AddMinimiseArea(book, kMinimiseLeft, kMinimiseTop, kMinimiseRight, kMinimiseBottom);
}

bool PixelHit(CGump* g, int32_t px, int32_t py) {
  // Tests the picture on show, the put-down face or the open spread. Pixel value 0 is transparent,
  // so clicks pass through the book's uneven outline; the bounds must be checked before the pixel
  // is read.
  const Image16* bitmap = g->FrameBitmap(g->altSize ? 1 : 0);
  if (!bitmap || px < 0 || py < 0 || px >= bitmap->width || py >= bitmap->height) return false;
  return bitmap->at(px, py) != 0;
}

bool BeyondSlop(int32_t px, int32_t py, int32_t fromX, int32_t fromY) {
  return std::abs(px - fromX) > kDragSlop || std::abs(py - fromY) > kDragSlop;
}

// The icon raised or made under the pointer and handed the drag.
template <typename Make>
void DragOutIcon(CGump* book, CIconGump* existing, int32_t px, int32_t py, Make make) {
  // The pointer comes in window coordinates but icons stand on the screen, hence the conversion. A
  // new icon is set 20 pixels up and left of the pointer, so that the pointer holds it inside its
  // picture.
  int32_t sx = px, sy = py;
  book->GumpToScreenCoords(&sx, &sy);
  CIconGump* icon = existing;
  // An icon already out is raised and moved instead of making a second one for the same spell or
  // ability. A new one is filed with the manager before it starts following the pointer.
  if (icon) {
    icon->BringToFront(false);
  } else {
    icon = make(sx - kIconGrabOffset, sy - kIconGrabOffset);
    CGumpManager::AddGump(icon, nullptr);
  }
  icon->FollowPointer();
}

// The minimised face: its art in frame 1, the alternate size its size.
void MakeMinimisedFace(CGump* g, int32_t art) {
  GetGumpArtSize(art, &g->altWidth, &g->altHeight);
  // Missing art may measure 0; the bitmap still gets at least one pixel each way, while the
  // alternate size keeps the measured value.
  Image16& face = g->MakeFrameBitmap(1, std::max(g->altWidth, 1), std::max(g->altHeight, 1));
  Art(face, art, 0, 0);
}

}  // namespace

bool BookCorners::InsideArt(int32_t art, int32_t x0, int32_t y0, int32_t px, int32_t py) {
  int32_t w = 0, h = 0;
  GetGumpArtSize(art, &w, &h);
  // The left and top edges count, the right and bottom ones do not, so a piece of zero size is
  // never hit.
  return px >= x0 && px < x0 + w && py >= y0 && py < y0 + h;
}
bool BookCorners::OnPrev(int32_t px, int32_t py) { return InsideArt(kPrevArt, kPrevX, kPrevY, px, py); }
bool BookCorners::OnNext(int32_t px, int32_t py) { return InsideArt(kNextArt, kNextX, kNextY, px, py); }

void BookCorners::TurnNext(CBookGump& book) {
  // The right page is pageNumber + 1; once it reaches the count there is nothing further. With 10
  // pages, 7 turns to 9 and 9 stays. DrawCorners shows the corner under the same condition, so a
  // hidden corner turns nothing and makes no sound.
  if (book.pageNumber + 1 >= book.pageCount) return;
  book.pageNumber = uint16_t(book.pageNumber + 2);
  book.Redraw();
  PlayGumpSound(kPageSound);
}

void BookCorners::TurnPrev(CBookGump& book) {
  // Page 1 has no earlier spread, and subtracting 2 from it would wrap the unsigned page number.
  if (book.pageNumber < 2) return;
  book.pageNumber = uint16_t(book.pageNumber - 2);
  book.Redraw();
  PlayGumpSound(kPageSound);
}

namespace {

void DrawCorners(Image16& frame, int32_t pageNumber, int32_t pageCount) {
  using namespace BookCorners;
  if (pageNumber > 1) Art(frame, kPrevArt, kPrevX, kPrevY);
  if (pageNumber + 1 < pageCount) Art(frame, kNextArt, kNextX, kNextY);
}

}  // namespace

// ---------------------------------------------------------------------------
// The spellbook

CSpellbookGump::CSpellbookGump(int32_t x0, int32_t y0, CContainerObj* book)
    : CBookGump(x0, y0, GumpArtWidth(OpenArtOf(book)), GumpArtHeight(OpenArtOf(book)) + kFrameBelowArt, book,
                "spellbook gump") {
  // The item remembers its window; OpenSpellbookWindow looks here first, which keeps one window
  // per book.
  if (IsLivePointer(book)) book->containerGump = this;
  const int32_t school = School();
  // Must be set before the first Redraw, whose page count and spell positions are worked out from
  // it.
  indexPages = uint16_t(GetSpellbookIndexPages(school));
  gumpArtId = -1;
  Centre(this, x0, y0);
  pageNumber = 1;
  // Opens at the spread listing the last spell cast, if this book holds it: index pages are
  // numbered by circle, so a spell of circle 6 opens page 5, with 5 on the left and 6 on the
  // right.
  if (HoldsLastSpell()) pageNumber = uint16_t(MadeOdd(GetSpellCircle(g_LastSpell)));
  MakeMinimisedFace(this, ArtOfSchool(school).minimised);
  AddBookMinimiseArea(this);
  Redraw();
  PlayGumpSound(BookCorners::kPageSound);
}

void CSpellbookGump::AnnounceOpened() {
  CDynamicObj* shown = Book();
  // Sends six integers matching the format string: window, item, graphic, serial, index pages and
  // school. The graphic and serial are 0 when the book is gone.
  AutomationServicesSlot::Get().NotifyEventValues(
      kAutomationEvent, "iiiiii",
      {{WindowHandle(this), {}},
       {ObjectHandle(shown), {}},
       {shown ? shown->graphic : 0, {}},
       {shown ? int64_t(shown->serial()) : 0, {}},
       {indexPages, {}},
       {School(), {}}});
}

// The book family's clean-up lets go of the item before the window base
// would clear the item's pointer to its open window: cleared here.
CSpellbookGump::~CSpellbookGump() {
  auto* book = dynamic_cast<CContainerObj*>(Book());
  // The pointer is cleared only while it still names this window, so that a newer window of the
  // same item is not forgotten.
  if (book && book->containerGump == this) book->containerGump = nullptr;
}

CSpellbookObj* CSpellbookGump::Spellbook() {
  CDynamicObj* book = Book();
  // The item is asked whether it is a spellbook before the unchecked cast; the callers below treat
  // null as an empty book.
  return book && book->IsSpellbook() ? static_cast<CSpellbookObj*>(book) : nullptr;
}

int32_t CSpellbookGump::School() {
  CDynamicObj* book = Book();
  return book ? GetSpellbookType(book->graphic) : 0;
}

int32_t CSpellbookGump::GetBookType(CGump* window) {
  // Answers 0 for null, dead or other windows, so a caller may pass any gump and compare the
  // result before casting.
  if (!IsLiveGump(window) || !window->IsSpellbook()) return 0;
  return static_cast<CSpellbookGump*>(window)->School();
}

int32_t CSpellbookGump::SpellCountOf() {
  CSpellbookObj* book = Spellbook();
  return book ? std::max(book->GetSpellCount(), 0) : 0;
}

int32_t CSpellbookGump::SpellAt(int32_t n) {
  CSpellbookObj* book = Spellbook();
  // -1 means no book. Callers take every value below 1 as no spell, which also covers empty
  // places.
  return book ? book->GetSpellAt(n) : -1;
}

bool CSpellbookGump::HoldsLastSpell() {
  if (g_LastSpell < 1) return false;
  const int32_t count = SpellCountOf();
  for (int32_t n = 0; n < count; ++n)
    if (SpellAt(n) == g_LastSpell) return true;
  return false;
}

void CSpellbookGump::Recount() {
  // The cap leaves 16 pages of headroom so that adding the index pages does not wrap the 16-bit
  // page count.
  spellCount = uint16_t(std::min(SpellCountOf(), 0xFFFF - 16));
  // An odd number of index pages is padded with a blank one, so that the first spell starts on a
  // left page: 8 index pages and 64 spells make 72 pages, 3 and 16 make 3 + 1 + 16 = 20.
  pageCount = uint16_t(spellCount + indexPages + (indexPages & 1));
}

void CSpellbookGump::SetSpellPage() {
  // Turns to the last spell's circle if the book holds it, otherwise stays where it is. The next
  // line makes the page odd in both cases and at least 1.
  if (HoldsLastSpell()) pageNumber = uint16_t(GetSpellCircle(g_LastSpell));
  pageNumber = uint16_t(std::max(MadeOdd(pageNumber), 1));
}

void CSpellbookGump::DrawIndexPage(Image16& frame, int32_t circle, bool left) {
  const int32_t x0 = left ? kLeftPageX : kRightPageX;
  const ScreenRect page{x0, kPageTop, left ? kLeftPageRight : kRightPageRight, kPageBottom};
  if (School() == 1)
    Text(frame, kHeadingFont, kHeadingHue, circle >= 1 && circle <= kCircles ? kCircleNames[circle - 1] : "Bad Circle",
         x0, 30, Whole(frame));
  const int32_t rowHeight = FontHeight(kListFont);
  int32_t y = kFirstRowY;
  const int32_t count = SpellCountOf();
  for (int32_t n = 0; n < count; ++n) {
    const int32_t spell = SpellAt(n);
    // Only spells of this circle take a row; y moves on for them alone. IndexEntryAtPoint filters
    // in the same way, which keeps a click on the name drawn under it.
    if (spell < 1 || GetSpellCircle(spell) != circle) continue;
    TextCut(frame, kListFont, kListHue, GetSpellName(spell), x0, y, page);
    // The ribbon is hung at this row's y, so it has to be drawn before y advances to the next row.
    if (spell == g_LastSpell) {
      if (left) {
        Art(frame, kLeftRibbonTop, 184, 2);
        Art(frame, kLeftRibbon, 184, y + 6);
      } else {
        Art(frame, kRightRibbon, 203, y + 6);
      }
    }
    y += rowHeight;
  }
  // The right page's ribbon top marks a last spell of its circle that lies
  // within the book's range of spells.
  if (!left && g_LastSpell >= 1 && GetSpellCircle(g_LastSpell) == circle && count > 0 &&
      g_LastSpell >= SpellAt(0) && g_LastSpell <= SpellAt(count - 1))
    Art(frame, kRightRibbonTop, 203, 3);
}

void CSpellbookGump::DrawSpellPage(Image16& frame, int32_t spell, bool left) {
  const int32_t school = School();
  const int32_t x0 = left ? kLeftPageX : kRightPageX;
  const ScreenRect page{x0, kPageTop, left ? kLeftPageRight : kRightPageRight, kPageBottom};
  const int32_t iconW = GumpArtWidth(kIconSizeArt), iconH = GumpArtHeight(kIconSizeArt);
  // Room kept for the icon plus a gap of 4. With an icon 44 wide, w is 48, the text starts 50
  // pixels into the page and has 89 pixels on the left page or 79 on the right.
  const int32_t w = iconW + 4;
  if (spell == g_LastSpell) {
    if (left) {
      Art(frame, kLeftRibbonTop, 184, 2);
      Art(frame, kLeftRibbon, 184, 40);
    } else {
      Art(frame, kRightRibbonTop, 200, 3);
      Art(frame, kRightRibbon, 203, 40);
    }
  }
  const int32_t circle = GetSpellCircle(spell);
  const std::string circleName = circle >= 1 && circle <= kCircles ? kCircleNames[circle - 1] : "Bad Circle";
  const int32_t nameWidth = TextWidth(kListFont, circleName);
  int32_t cx = 0;
  if (left) {
    // Centred in 139 pixels, but never closer to the left than 50 pixels past the width of the
    // page-turning corner. A name 59 wide would start 40 pixels into the page.
    cx = std::max(kLeftPageX + (139 - nameWidth) / 2, GumpArtWidth(BookCorners::kPrevArt) + 50);
  } else {
    // Centred in 129 pixels and pushed left if it would end beyond x = 321. The inner max keeps
    // the upper bound from falling below the lower one, which std::clamp requires, when a name is
    // very wide.
    cx = std::clamp(kRightPageX + (129 - nameWidth) / 2, kRightPageX, std::max(321 - nameWidth, kRightPageX));
  }
  const int32_t textX = x0 + 2 + w;
  const int32_t textWidth = (left ? 137 : 127) - w;
  if (school == 1) {
    TextCut(frame, kHeadingFont, kHeadingHue, circleName, cx, 10, page);
    const int32_t used = TextWrapped(frame, kHeadingFont, kHeadingHue, GetSpellName(spell), textX, 34, textWidth);
    // The name starts at 34 and may wrap, so the letters go 4 pixels below the height it really
    // took.
    TextWrapped(frame, kSyllableFont, kListHue, Syllables(spell), textX, 38 + used, textWidth);
  } else {
    if (left)
      TextWrapped(frame, kHeadingFont, kHeadingHue, GetSpellName(spell), cx, 6, 195 - cx);
    else
      TextWrapped(frame, kHeadingFont, kHeadingHue, GetSpellName(spell), kRightPageX, 6, 109);
    TextWrapped(frame, kHeadingFont, kListHue, GetSpellPowerWords(spell), textX, 38, textWidth);
  }
  Art(frame, GetSpellIconGump(spell), x0, kIconY, SpanCopy);
  // School 3 pays with tithing points and shows that cost in place of the reagent list. With an
  // icon 44 high the rule lies at 88, the heading at 92 and the reagents at 108, 122, 136 and so
  // on.
  if (school != 3) {
    Rule(frame, kRuleArt, x0, left ? 185 : 352, iconH + 44);
    Text(frame, kHeadingFont, kHeadingHue, "Reagents:", x0, iconH + 48, page);
    int32_t k = 0;
    for (const std::string& reagent : Reagents(spell)) Text(frame, kListFont, kListHue, reagent, x0, iconH + 64 + 14 * k++, page);
  } else {
    Text(frame, kHeadingFont, kHeadingHue, Printed("Tithing Cost:  %d", GetSpellTithingCost(spell)), x0, 164, page);
  }
  if (school != 1) {
    Text(frame, kHeadingFont, kHeadingHue, Printed("Mana Cost:  %d", GetSpellManaCost(spell)), x0, 178, Whole(frame));
    Text(frame, kHeadingFont, kHeadingHue, Printed("Min. Skill:  %d", GetSpellMinSkill(spell)), x0, 192, Whole(frame));
  }
}

void CSpellbookGump::Redraw() {
  Image16* frame = FrameBitmap(0);
  if (!frame) return;
  // Counted afresh on each drawing, as the book's contents may have changed; the corners below
  // depend on the page count.
  Recount();
  const int32_t school = School();
  // Clears the last spread to transparent, otherwise its text and ribbons would show through and
  // still catch the pointer.
  std::fill(frame->pixels.begin(), frame->pixels.end(), uint16_t(0));
  Art(*frame, ArtOfSchool(school).open, 0, 0);
  DrawCorners(*frame, pageNumber, pageCount);
  if (school == 1)
    for (int32_t c = 0; c < kTabCount; ++c) Art(*frame, kFirstTabArt + c, kTabX[c], kTabY);
  if (OnIndexSpread()) {
    Text(*frame, kHeadingFont, kHeadingHue, "INDEX", 100, 10, Whole(*frame));
    Text(*frame, kHeadingFont, kHeadingHue, "INDEX", 267, 10, Whole(*frame));
    DrawIndexPage(*frame, pageNumber, true);
    DrawIndexPage(*frame, pageNumber + 1, false);
    if (school == kTithingSchool) {
      Text(*frame, kHeadingFont, kHeadingHue, "Tithing Points", kLeftPageX, 170, Whole(*frame));
      Text(*frame, kHeadingFont, kHeadingHue, Printed("Available: %d", int32_t(g_PlayerStats.tithing)), kLeftPageX,
           170 + FontHeight(kHeadingFont), Whole(*frame));
    }
  } else {
    // Index of the left page's spell in the book. With 8 index pages, page 9 gives 0 and page 11
    // gives 2; with 3, the blank page is subtracted too and page 5 gives 0.
    const int32_t first = pageNumber - indexPages - (indexPages & 1) - 1;
    const int32_t left = SpellAt(first);
    if (left >= 1) DrawSpellPage(*frame, left, true);
    // A book with an odd number of spells ends on a left page and leaves the right one bare.
    if (pageNumber + 1 <= pageCount) {
      const int32_t right = SpellAt(first + 1);
      if (right >= 1) DrawSpellPage(*frame, right, false);
    }
  }
  NoteFrameChange();
}

// Answers the position in the book, usable with SpellAt, not the spell number; -1 when no name
// lies there. Index spread only.
int32_t CSpellbookGump::IndexEntryAtPoint(int32_t px, int32_t py) {
  if (!OnIndexSpread() || py < kPageTop || py > kPageBottom) return -1;
  int32_t circle = 0;
  if (px >= kLeftPageX && px <= kLeftPageRight)
    circle = pageNumber;
  else if (px >= kRightPageX && px <= kRightPageRight)
    circle = pageNumber + 1;
  else
    return -1;
  const int32_t row = (py - kRowHitTop) / FontHeight(kListFont);
  // The division rounds toward zero, so this catches points at least one whole row above the
  // first; nearer ones fall to row 0.
  if (row < 0) return -1;
  const int32_t count = SpellCountOf();
  for (int32_t n = 0, seen = 0; n < count; ++n) {
    const int32_t spell = SpellAt(n);
    if (spell < 1 || GetSpellCircle(spell) != circle) continue;
    // Counts just the rows drawn on that page: row 2 is the third spell of the circle, wherever it
    // stands in the book.
    if (seen++ == row) return n;
  }
  return -1;
}

int32_t CSpellbookGump::SpellAtPoint(int32_t px, int32_t py, bool iconsOnly) {
  if (OnIndexSpread()) {
    // Names in the index can be double-clicked but not dragged, so a search for icons finds
    // nothing on this spread.
    if (iconsOnly) return -1;
    const int32_t n = IndexEntryAtPoint(px, py);
    return n >= 0 && SpellAt(n) >= 1 ? SpellAt(n) : -1;
  }
  const int32_t iconW = GumpArtWidth(kIconSizeArt), iconH = GumpArtHeight(kIconSizeArt);
  if (py < kIconY || py > kIconY + iconH) return -1;
  const int32_t first = pageNumber - indexPages - (indexPages & 1) - 1;
  int32_t n = -1;
  if (px >= kLeftPageX && px <= kLeftPageX + iconW)
    n = first;
  else if (px >= kRightPageX && px <= kRightPageX + iconW && pageNumber + 1 <= pageCount)
    n = first + 1;
  const int32_t spell = n >= 0 ? SpellAt(n) : -1;
  return spell >= 1 ? spell : -1;
}

bool CSpellbookGump::HitTest(int32_t px, int32_t py) { return PixelHit(this, px, py); }

void CSpellbookGump::OnLButtonDown(int32_t px, int32_t py) {
  CountPress(px, py);
  // Remembered at the press, since the pointer may have left the icon by the time the drag is
  // recognised.
  dragCandidate = SpellAtPoint(px, py, true);
}

void CSpellbookGump::OnMouseMove(int32_t px, int32_t py) {
  if (!pressed) return;
  // Without an icon under the press, the drag moves the whole window by the distance from the
  // pressed point.
  if (dragCandidate < 1) {
    Move(px - pressX, py - pressY, true, nullptr, true);
    return;
  }
  if (!BeyondSlop(px, py, pressX, pressY)) return;
  const int32_t spell = dragCandidate;
  DragOutIcon(this, FindSpellIcon(spell), px, py,
              [spell](int32_t x0, int32_t y0) { return new CSpellIconGump(x0, y0, spell); });
  // Ends the press, so further movement neither pulls out the icon again nor moves the book.
  pressed = 0;
}

std::u16string& CSpellbookGump::GetTooltip(std::u16string& text, int32_t px, int32_t py) {
  // Put down, the book is named as the item it shows (its property list's
  // first line): its art carries no text of its own.
  if (CDynamicObj* book = altSize ? Book() : nullptr) {
    CItemPropManager::GetPropertyText(book->serial(), text, false, true);
    // An item without property text falls through to the base class's tooltip at the end.
    if (!text.empty()) return text;
  }
  if (!altSize && !OnIndexSpread()) {
    const int32_t spell = SpellAtPoint(px, py, true);
    if (spell >= 1) {
      const char16_t* found = GetGumpText(GetSpellTooltipCliloc(spell));
      text = found ? found : u"";
      return text;
    }
  }
  return CGump::GetTooltip(text, px, py);
}

void CSpellbookGump::NextPage() { BookCorners::TurnNext(*this); }
void CSpellbookGump::PrevPage() { BookCorners::TurnPrev(*this); }

void CSpellbookGump::OnClick(int32_t px, int32_t py) {
  if (altSize) return;
  if (School() == 1 && py >= kTabY && py < kTabY + GumpArtHeight(kFirstTabArt)) {
    const int32_t tabWidth = GumpArtWidth(kFirstTabArt);
    for (int32_t c = 0; c < kTabCount; ++c)
      if (px >= kTabX[c] && px < kTabX[c] + tabWidth) {
        // Two neighbouring tabs share a spread: the fifth and the sixth both lead to page 5.
        pageNumber = uint16_t(MadeOdd(c + 1));
        Redraw();
        return;
      }
  }
  if (BookCorners::OnPrev(px, py)) {
    PrevPage();
  } else if (BookCorners::OnNext(px, py)) {
    NextPage();
  } else if (OnIndexSpread()) {
    const int32_t n = IndexEntryAtPoint(px, py);
    if (n < 0) return;
    // The inverse of the arithmetic in Redraw. With 8 index pages, entry 3 is on page 12, so the
    // spread opens at 11 with entries 2 and 3.
    pageNumber = uint16_t(MadeOdd(indexPages + ((indexPages & 1) ? 2 : 1) + n));
    Redraw();
  }
}

void CSpellbookGump::OnDoubleClick(int32_t px, int32_t py) {
  if (altSize) {
    Maximize();
    return;
  }
  if (BookCorners::OnPrev(px, py) && pageNumber > 1) {
    pageNumber = 1;
  } else if (BookCorners::OnNext(px, py)) {
    // Jumps to the last spread: 72 pages open at 71. An empty count would give -1 and is raised to
    // 1.
    pageNumber = uint16_t(std::max(MadeOdd(pageCount), 1));
  } else {
    const int32_t spell = SpellAtPoint(px, py, false);
    if (spell < 1) return;
    // Reached from an icon on a spell page or a name in the index. The book puts itself down after
    // asking for the spell, out of the way of the game view.
    SendCastSpellRequest(spell, 0, true);
    Minimize();
    Redraw();
    return;
  }
  Redraw();
  PlayGumpSound(BookCorners::kPageSound);
}

// ---------------------------------------------------------------------------
// The ability book

CAbilityBookGump::CAbilityBookGump(int32_t x0, int32_t y0)
    : CBookGump(x0, y0, GumpArtWidth(kOpenArt), GumpArtHeight(kOpenArt) + kFrameBelowArt, nullptr,
                "combat ability book gump") {
  Centre(this, x0, y0);
  pageNumber = 1;
  // Every ability fills a whole spread, hence two pages each, after an index padded to an even
  // number of pages.
  pageCount = uint16_t(kIndexPages + 2 * kAbilityCount + (kIndexPages & 1));
  MakeMinimisedFace(this, kMinimisedArt);
  AddBookMinimiseArea(this);
  Redraw();
  PlayGumpSound(BookCorners::kPageSound);
  // This window files itself with the manager, unlike the spellbook, which OpenSpellbookWindow
  // files; whoever creates it must not add it a second time.
  CGumpManager::AddGump(this, nullptr);
}

void CAbilityBookGump::DrawWeapons(Image16& frame, int32_t ability) {
  int32_t graphics[kMaxAbilityWeapons] = {};
  const int32_t count = GetWeaponAbilities(ability, graphics);
  const int32_t step = FontHeight(kListFont) + 2;
  for (int32_t i = 0; i < count; ++i) {
    const bool left = i < kWeaponsPerLeftPage;
    const int32_t x0 = left ? kLeftPageX : kRightPageX;
    // Left rows begin one step below 85, under the ability's name and icon; with a step of 16 the
    // first stands at 101. The right page has no heading, so its rows start higher, counted from
    // 20.
    const int32_t y0 = left ? 85 + (i + 1) * step : 20 + (i - 5) * step;
    Text(frame, kListFont, kListHue, WeaponName(graphics[i]), x0, y0, Whole(frame));
  }
}

void CAbilityBookGump::Redraw() {
  Image16* frame = FrameBitmap(0);
  if (!frame) return;
  std::fill(frame->pixels.begin(), frame->pixels.end(), uint16_t(0));
  Art(*frame, kOpenArt, 0, 0);
  DrawCorners(*frame, pageNumber, pageCount);
  const int32_t iconW = GumpArtWidth(GetAbilityIconGump(1)), iconH = GumpArtHeight(GetAbilityIconGump(1));
  const int32_t labelX = iconW + 4 + 220, labelWidth = 141 - (iconW + 4);
  if (OnIndexSpread()) {
    Text(*frame, kHeadingFont, kHeadingHue, "INDEX", 100, 10, Whole(*frame));
    Text(*frame, kHeadingFont, kHeadingHue, "INDEX", 262, 10, Whole(*frame));
    const int32_t rowHeight = FontHeight(kListFont);
    for (int32_t a = 1; a <= kAbilityCount; ++a) {
      const bool left = a <= kLeftRows;
      const int32_t row = left ? a - 1 : a - kLeftRows - 1;
      const ScreenRect page = left ? ScreenRect{kLeftPageX, kPageTop, kLeftPageRight, kPageBottom}
                                   : ScreenRect{kRightPageX, kPageTop, kRightPageRight, kPageBottom};
      TextCut(*frame, kListFont, kListHue, GetAbilityName(a), left ? kLeftPageX : kRightPageX,
              kFirstRowY + row * rowHeight, page);
    }
    Art(*frame, GetPrimaryAbilityIcon(), kRightPageX, kPrimaryY, SpanCopy);
    TextWrapped(*frame, kHeadingFont, kHeadingHue, "Primary Ability Icon", labelX, kPrimaryY, labelWidth);
    Art(*frame, GetSecondaryAbilityIcon(), kRightPageX, kSecondaryY, SpanCopy);
    TextWrapped(*frame, kHeadingFont, kHeadingHue, "Secondary Ability Icon", labelX, kSecondaryY, labelWidth);
  } else {
    // Ability of the spread: page 3 gives 1 / 2 + 1 = 1 and page 5 gives 3 / 2 + 1 = 2. CheckClick
    // repeats this for the tooltip, and OnClick computes the page the other way round.
    const int32_t ability = (pageNumber - 2) / 2 + 1;
    TextWrapped(*frame, kHeadingFont, kHeadingHue, GetAbilityName(ability), iconW + 4 + 58, 29, labelWidth);
    Art(*frame, GetAbilityIconGump(ability), kLeftPageX, 35, SpanCopy);
    Rule(*frame, kRuleArt, kLeftPageX, 189, iconH + 39);
    DrawWeapons(*frame, ability);
  }
  NoteFrameChange();
}

int32_t CAbilityBookGump::IndexEntryAtPoint(int32_t px, int32_t py) {
  if (!OnIndexSpread() || py < kPageTop || py > kPageBottom) return 0;
  const int32_t row = (py - kRowHitTop) / FontHeight(kListFont);
  if (row < 0) return 0;
  // Abilities are numbered from 1, so 0 can mean no entry, and OnClick tests the result directly
  // as a condition. Rows below the last name on either page answer 0.
  if (px >= kLeftPageX && px <= kLeftPageRight) return row < kLeftRows ? row + 1 : 0;
  if (px >= kRightPageX && px <= kRightPageRight) return kLeftRows + 1 + row <= kAbilityCount ? kLeftRows + 1 + row : 0;
  return 0;
}

int32_t CAbilityBookGump::IconAtPoint(int32_t px, int32_t py) {
  // The primary and secondary icons are drawn on the index spread alone; the size of ability 1's
  // icon stands for all of them.
  if (!OnIndexSpread()) return kNone;
  const int32_t iconW = GumpArtWidth(GetAbilityIconGump(1)), iconH = GumpArtHeight(GetAbilityIconGump(1));
  if (px < kRightPageX || px >= kRightPageX + iconW) return kNone;
  if (py >= kPrimaryY && py < kPrimaryY + iconH) return kPrimary;
  if (py >= kSecondaryY && py < kSecondaryY + iconH) return kSecondary;
  return kNone;
}

bool CAbilityBookGump::HitTest(int32_t px, int32_t py) { return PixelHit(this, px, py); }

void CAbilityBookGump::OnLButtonDown(int32_t px, int32_t py) {
  CountPress(px, py);
  // The put-down face shows no icons, so a press on it can only move the window.
  dragCandidate = altSize ? kNone : IconAtPoint(px, py);
}

void CAbilityBookGump::OnMouseMove(int32_t px, int32_t py) {
  if (!pressed) return;
  if (dragCandidate == kNone) {
    Move(px - pressX, py - pressY, true, nullptr, true);
    return;
  }
  if (!BeyondSlop(px, py, pressX, pressY)) return;
  const int32_t kind = dragCandidate;
  DragOutIcon(this, FindAbilityIcon(kind), px, py,
              [kind](int32_t x0, int32_t y0) { return new CAbilityIconGump(x0, y0, kind); });
  pressed = 0;
}

void CAbilityBookGump::CheckClick() {
  // The base class handles the pending click here, and that may close this window. The live
  // reference tells whether it still exists before any member is touched again.
  const LiveRef<CGump> self = this;
  CBookGump::CheckClick();
  if (!self) return;
  int32_t px = 0, py = 0;
  MouseManager::GetHotspotPosition(&px, &py);
  ScreenToGumpCoords(&px, &py);
  int32_t number = kNoTooltip;
  // Chosen anew from the pointer's present place on each call, so the tooltip follows the pointer
  // off an icon and after a page turn.
  if (!altSize && OnIndexSpread()) {
    const int32_t icon = IconAtPoint(px, py);
    if (icon != kNone) number = GetAbilityNameCliloc(icon == kPrimary ? GetAbilityPrimary() : GetAbilitySecondary());
  } else if (!altSize && BookCorners::InsideArt(GetAbilityIconGump(1), kLeftPageX, 35, px, py)) {
    number = GetAbilityClilocId((pageNumber - 2) / 2 + 1);
  }
  tooltipNumber = number;
}

void CAbilityBookGump::NextPage() { BookCorners::TurnNext(*this); }
void CAbilityBookGump::PrevPage() { BookCorners::TurnPrev(*this); }

void CAbilityBookGump::OnClick(int32_t px, int32_t py) {
  if (altSize) return;
  if (BookCorners::OnPrev(px, py)) {
    PrevPage();
  } else if (BookCorners::OnNext(px, py)) {
    NextPage();
  } else if (const int32_t n = IndexEntryAtPoint(px, py)) {
    // The left page of ability n's spread: after an even index, ability 1 is at page 3 and ability
    // 2 at page 5.
    pageNumber = uint16_t((kIndexPages & 1) ? 2 * n : 2 * n + 1);
    Redraw();
  }
}

void CAbilityBookGump::OnDoubleClick(int32_t px, int32_t py) {
  if (altSize) {
    Maximize();
    return;
  }
  if (BookCorners::OnPrev(px, py) && pageNumber > 1) {
    pageNumber = 1;
  } else if (BookCorners::OnNext(px, py)) {
    pageNumber = uint16_t(MadeOdd(pageCount));
  } else {
    const int32_t icon = IconAtPoint(px, py);
    // Toggles whichever ability is now primary or secondary, looked up at the click, and leaves
    // without the page sound, as no page turned.
    if (icon == kPrimary) ToggleAbility(GetAbilityPrimary());
    if (icon == kSecondary) ToggleAbility(GetAbilitySecondary());
    return;
  }
  Redraw();
  PlayGumpSound(BookCorners::kPageSound);
}

// ---------------------------------------------------------------------------
// The family's windows as the rest of the client asks for them

CGump* OpenSpellbookWindow(CDynamicObj* book) {
  if (!IsLivePointer(book) || !book->IsSpellbook()) return nullptr;
  auto* spellbook = static_cast<CSpellbookObj*>(book);
  // A book already open is redrawn and returned as it stands, without a second window or another
  // announcement.
  if (CGump* g = spellbook->containerGump.get(); g && g->IsSpellbook()) {
    auto* open = static_cast<CSpellbookGump*>(g);
    open->Redraw();
    return open;
  }
  auto* window = new CSpellbookGump(-1, -1, spellbook);
  CGumpManager::AddGump(window, nullptr);
  // Announced once filed, the window may be closed inside the event.
  const LiveRef<CGump> filed = window;
  window->AnnounceOpened();
  // Null when a handler of the event has closed the window, so the caller must check the result.
  return filed.get();
}

void RefreshSpellbookWindows() {
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (g->IsSpellbook()) {
      auto* book = static_cast<CSpellbookGump*>(g);
      // The page has to be set before the drawing that reads it. A book holding the last spell
      // turns to that circle, even if another page was being read.
      book->SetSpellPage();
      book->Redraw();
    }
}

void RefreshTithingBooks() {
  // Only books showing tithing points are redrawn, and they keep their page. The type is compared
  // before the cast, so other windows are passed over.
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (CSpellbookGump::GetBookType(g) == CSpellbookGump::kTithingSchool) static_cast<CSpellbookGump*>(g)->Redraw();
}

void RefreshAbilityBooks() {
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (g->IsAbilityBook()) static_cast<CAbilityBookGump*>(g)->Redraw();
  // Icons dragged out of the book are windows of their own and are not reached by the loop above.
  RedrawAbilityIcons();
}
