#include "tools/datakit/SpellbookArtWriter.h"

#include <cstdlib>

#include "tools/datakit/KitPaint.h"

namespace datakit {

namespace {

struct Run {
  int32_t first, last;
};
// Open books (school 1, 2, 3; the ability book), minimised books.
constexpr int32_t kOpenBooks[] = {2220, 11008, 11009};
constexpr int32_t kAbilityBook = 11010;
constexpr int32_t kMinimisedBooks[] = {2234, 11011, 11012, 11013};
constexpr int32_t kPrevCorner = 2235, kNextCorner = 2236;
// The book a shard sends (its window's art, then its previous and next page
// corners): the text is written on the pages from x 38 to 194 and from 224
// to 380, from y 32 down to the page numbers at 202.
constexpr int32_t kServerBook = 510, kServerPrevCorner = 511, kServerNextCorner = 512;
constexpr int32_t kServerBookWidth = 410, kServerBookHeight = 230, kServerCornerSide = 30;
constexpr Run kTabs{2225, 2232};
constexpr Run kRibbonTops{2221, 2222}, kRibbons{2223, 2224};
constexpr Run kIcons[] = {{2240, 2303}, {20480, 20495}, {20736, 20745}, {20992, 21004}};
constexpr Run kSkillFrame{9400, 9408};
constexpr int32_t kSkillFrameCorner = 8, kSkillFrameEdge = 24;

const uint16_t kLeather = Solid(14, 6, 3);
const uint16_t kDarkLeather = Solid(8, 3, 2);
const uint16_t kParchment = Solid(29, 27, 21);
const uint16_t kGold = Solid(28, 22, 6);
const uint16_t kRibbonRed = Solid(26, 4, 6);

bool In(const Run& r, int32_t n) { return n >= r.first && n <= r.last; }
template <size_t N>
bool In(const int32_t (&list)[N], int32_t n) {
  for (int32_t v : list)
    if (v == n) return true;
  return false;
}

void Fill(KitPicture* p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t c) {
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x) Put(p, x, y, c);
}

// Leather covers with two parchment pages, the left one from x `left` to
// `spine` and the right one from the spine's far side to `right`, and the
// spine between them.
KitPicture OpenBook(int32_t width, int32_t height, int32_t left, int32_t spine, int32_t right, int32_t margin) {
  constexpr int32_t kSpine = 10;
  KitPicture p = Blank(width, height);
  Fill(&p, 0, 0, p.width, p.height, kLeather);
  Fill(&p, 0, 0, p.width, 2, kDarkLeather);
  Fill(&p, 0, p.height - 2, p.width, p.height, kDarkLeather);
  Fill(&p, left, margin, spine, p.height - margin, kParchment);
  Fill(&p, spine + kSpine, margin, right, p.height - margin, kParchment);
  for (int32_t y = margin; y < p.height - margin; ++y)
    for (int32_t x = left; x < right; ++x)
      if (p.at(x, y) == kParchment && (Hash(x, y, 11) & 31) == 0) Put(&p, x, y, Brighten(kParchment, -2));
  Fill(&p, spine, 2, spine + kSpine, p.height - 2, kDarkLeather);
  return p;
}

KitPicture OpenSpellbook(int32_t height) { return OpenBook(kKitSpellbookWidth, height, 44, 202, 366, 4); }

KitPicture MinimisedBook(int32_t number) {
  KitPicture p = Blank(60, 44);
  Fill(&p, 0, 0, 60, 44, kLeather);
  Fill(&p, 26, 0, 34, 44, kDarkLeather);
  const uint16_t mark = number == 2234 ? kGold : number == 11013 ? Solid(20, 20, 24) : Solid(8, 18, 26);
  Fill(&p, 8, 14, 22, 30, mark);
  Fill(&p, 38, 14, 52, 30, mark);
  return p;
}

// A folded page corner pointing left (previous) or right (next).
KitPicture Corner(bool next, int32_t side) {
  KitPicture p = Blank(side, side);
  for (int32_t y = 0; y < p.height; ++y)
    for (int32_t x = 0; x < p.width; ++x) {
      const int32_t fx = next ? p.width - 1 - x : x;
      if (fx + y < p.width) Put(&p, x, y, fx + y > p.width - 4 ? kDarkLeather : Brighten(kParchment, -6));
    }
  return p;
}

// A tab with as many dots as its circle.
KitPicture Tab(int32_t circle) {
  KitPicture p = Blank(kKitCircleTabWidth, kKitCircleTabHeight);
  Fill(&p, 0, 0, p.width, p.height, Solid(6 + circle * 2, 10, 24 - circle * 2));
  for (int32_t d = 0; d < circle; ++d) Fill(&p, 2 + d * 3 - (d / 4) * 12, 3 + (d / 4) * 5, 4 + d * 3 - (d / 4) * 12, 5 + (d / 4) * 5, kGold);
  return p;
}

// The bookmark that keeps the last spell cast: its head, held by a gold
// clasp at the book's top edge, and its end beside the spell's row, cut
// into a swallowtail and pointing at the row (on the left page to the left,
// on the right page to the right) with a gold arrowhead, so that
// it reads as a ribbon laid in the book rather than a stray bar.
KitPicture RibbonHead() {
  KitPicture p = Blank(12, 10);
  Fill(&p, 3, 0, 9, 10, kRibbonRed);
  Fill(&p, 2, 0, 10, 3, kGold);
  return p;
}

KitPicture RibbonEnd(bool leftPage) {
  constexpr int32_t kHeight = 16, kFork = 10;
  KitPicture p = Blank(12, kHeight);
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 3; x < 9; ++x) {
      // The notch widens from the fork down to the ribbon's edges.
      const int32_t notch = y < kFork ? -1 : (y - kFork) * 2 / (kHeight - kFork);
      if (std::abs(2 * x - 11) > 2 * notch + 1) Put(&p, x, y, kRibbonRed);
    }
  for (int32_t y = 2; y <= 6; ++y)
    for (int32_t x = 0; x <= 2 - std::abs(y - 4); ++x) Put(&p, leftPage ? 2 - x : 9 + x, y, kGold);
  return p;
}

// An icon: a body of the number's colour, a frame, and a mark made of the
// number's bits so that neighbouring icons differ.
KitPicture Icon(int32_t number) {
  KitPicture p = Blank(kKitSpellIconSide, kKitSpellIconSide);
  const uint32_t h = uint32_t(number) * 2654435761u;
  const uint16_t body = Solid(8 + int32_t(h >> 8) % 20, 8 + int32_t(h >> 16) % 20, 8 + int32_t(h >> 24) % 20);
  Fill(&p, 0, 0, p.width, p.height, Brighten(body, -6));
  Fill(&p, 3, 3, p.width - 3, p.height - 3, body);
  for (int32_t bit = 0; bit < 9; ++bit)
    if ((number >> bit) & 1) {
      const int32_t cx = 9 + (bit % 3) * 11, cy = 9 + (bit / 3) * 11;
      Fill(&p, cx - 3, cy - 3, cx + 4, cy + 4, kGold);
    }
  return p;
}

// The skill icon's nine-piece frame: dark corners and edges, a slate centre.
KitPicture SkillFramePiece(int32_t k) {
  const int32_t w = k % 3 == 1 ? kSkillFrameEdge : kSkillFrameCorner;
  const int32_t h = k / 3 == 1 ? kSkillFrameEdge : kSkillFrameCorner;
  KitPicture p = Blank(w, h);
  Fill(&p, 0, 0, w, h, k == 4 ? Solid(6, 8, 12) : Solid(18, 16, 10));
  return p;
}

}  // namespace

bool IsKitSpellbookGumpArt(int32_t number) {
  if (In(kOpenBooks, number) || number == kAbilityBook || In(kMinimisedBooks, number)) return true;
  if (number == kPrevCorner || number == kNextCorner) return true;
  if (number >= kServerBook && number <= kServerNextCorner) return true;
  if (In(kTabs, number) || In(kRibbonTops, number) || In(kRibbons, number) || In(kSkillFrame, number)) return true;
  for (const Run& r : kIcons)
    if (In(r, number)) return true;
  return false;
}

void AddSpellbookGumpArtNumbers(std::vector<int32_t>* numbers) {
  numbers->insert(numbers->end(), std::begin(kOpenBooks), std::end(kOpenBooks));
  numbers->push_back(kAbilityBook);
  numbers->insert(numbers->end(), std::begin(kMinimisedBooks), std::end(kMinimisedBooks));
  numbers->push_back(kPrevCorner);
  numbers->push_back(kNextCorner);
  for (int32_t n = kServerBook; n <= kServerNextCorner; ++n) numbers->push_back(n);
  for (const Run& r : {kTabs, kRibbonTops, kRibbons, kSkillFrame, kIcons[0], kIcons[1], kIcons[2], kIcons[3]})
    for (int32_t n = r.first; n <= r.last; ++n) numbers->push_back(n);
}

KitPicture KitSpellbookGumpPicture(int32_t number) {
  if (In(kOpenBooks, number)) return OpenSpellbook(kKitSpellbookHeight);
  if (number == kAbilityBook) return OpenSpellbook(kKitAbilityBookHeight);
  if (number == kServerBook) return OpenBook(kServerBookWidth, kServerBookHeight, 28, 202, 392, 12);
  if (In(kMinimisedBooks, number)) return MinimisedBook(number);
  if (number == kPrevCorner || number == kNextCorner) return Corner(number == kNextCorner, kKitBookCornerSide);
  if (number == kServerPrevCorner || number == kServerNextCorner)
    return Corner(number == kServerNextCorner, kServerCornerSide);
  if (In(kTabs, number)) return Tab(number - kTabs.first + 1);
  if (In(kRibbonTops, number)) return RibbonHead();
  if (In(kRibbons, number)) return RibbonEnd(number == kRibbons.first);
  if (In(kSkillFrame, number)) return SkillFramePiece(number - kSkillFrame.first);
  return Icon(number);
}

}  // namespace datakit
