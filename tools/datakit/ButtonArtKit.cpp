#include "tools/datakit/ButtonArtKit.h"

#include <algorithm>

#include "tools/datakit/GlyphRaster.h"
#include "tools/datakit/GumpArtStyle.h"
#include "tools/datakit/KitPaint.h"
#include "tools/datakit/OptionsKit.h"

namespace datakit {

namespace {

constexpr uint16_t kInk = Rgb(1, 1, 1), kLetters = Rgb(31, 30, 26), kDarkLetters = Rgb(4, 3, 10);
constexpr uint16_t kGreen = Rgb(4, 13, 5), kRed = Rgb(15, 4, 3), kBronze = Rgb(17, 11, 4), kBlue = Rgb(4, 7, 16);

// The course map's buttons (40 x 18, the sizes of the flat arts): the edit
// toggle off and on, and the clear button the window shows while editing.
constexpr int32_t kEditOff = 5016, kEditOn = 5017, kClear = 5018, kCourseButtonWidth = 40, kCourseButtonHeight = 18;
// The messenger's minimised icons, mail unread and none.
constexpr int32_t kMailUnread = 4000, kMailRead = 4001, kMailIconSide = 40;
// The chat windows minimised, and the mark drawn over it when a message
// came meanwhile.
constexpr int32_t kChatMinimised = 2642, kChatMarked = 2643;
// The property icon in its three forms (mode 2, mode 3's icon, the
// collapsed window), which are the options window's selected tabs 5, 4 and 6;
// each of those tabs' shown art is the next number.
constexpr int32_t kIconFollow = 225, kIconAtIcon = 236, kIconCollapsed = 227;
// The messenger's buttons that the party window's loot box draws as its two
// states: off is the sender's card deleted (up, lit, pressed), on is the
// addresses button lit (which is also the Add button's lit face there).
constexpr int32_t kCardFirst = 4002, kCardLast = 4004, kAddressesLit = 4009;
constexpr int32_t kMessengerButtonWidth = 44, kMessengerButtonHeight = 20;
// The amount window (240 x 70): its slider runs from x 28 to 176 at y 16 to
// 32, the typed amount and OK stand below it; the question stands right of
// the slider, on two lines.
constexpr int32_t kAmountWindow = 2140, kAmountWidth = 240, kAmountHeight = 70, kAmountQuestionX = 206;
// The bills, buying and selling (260 x 230): the client takes a click in
// its accept area (34, 196)-(54, 218) as the signature and one in its clear
// area (207, 200)-(223, 215) as clearing the bill.
constexpr int32_t kBuyBill = 2161, kSellBill = 2163, kBillWidth = 260, kBillHeight = 230;
struct Spot {
  int32_t left, top, right, bottom;
};
constexpr Spot kAcceptSpot{34, 196, 54, 218}, kClearSpot{207, 200, 223, 215};
// Where the client writes the totals (the numbers' left edge, their top):
// the buying bill's total and the player's gold, the selling bill's total.
constexpr int32_t kBuyTotalX = 70, kGoldX = 188, kSellTotalX = 188, kTotalsTop = 171, kTotalsMiddle = 6;

KitPicture Button(const char* label, uint16_t colour, int32_t width, int32_t height) {
  KitPicture p = Blank(width, height);
  KitPaintButton(&p, label, colour, 0);
  return p;
}

// A framed box over a spot, light inside, with a tick or a cross in ink.
void PaintSpot(KitPicture* p, const Spot& s, bool tick, uint16_t mark) {
  for (int32_t y = s.top; y < s.bottom; ++y)
    for (int32_t x = s.left; x < s.right; ++x) {
      const bool edge = x == s.left || y == s.top || x == s.right - 1 || y == s.bottom - 1;
      Put(p, x, y, edge ? kInk : Rgb(28, 26, 20));
    }
  const int32_t w = s.right - s.left, h = s.bottom - s.top;
  for (int32_t k = 3; k < std::min(w, h) - 3; ++k)
    for (int32_t t = 0; t < 2; ++t) {
      if (tick) {
        // The short stroke down to the bottom third, the long one up.
        const int32_t turn = w / 3 + 1;
        const int32_t x = s.left + 2 + k, y = x - s.left < turn ? s.top + h / 2 + (x - s.left - 2) / 2
                                                                 : s.top + h - 4 - (x - s.left - turn) * (h - 6) / (w - turn);
        Put(p, x, y + t, mark);
      } else {
        Put(p, s.left + k + t, s.top + k, mark);
        Put(p, s.right - 1 - k - t, s.top + k, mark);
      }
    }
}

KitPicture Bill(int32_t number) {
  KitPicture p = KitDrawnGumpPicture(number, kBillWidth, kBillHeight);
  PaintSpot(&p, kAcceptSpot, true, Rgb(2, 14, 2));
  PaintSpot(&p, kClearSpot, false, Rgb(20, 2, 2));
  const int32_t mid = (kAcceptSpot.top + kAcceptSpot.bottom) / 2;
  // The bill is parchment: its words are in dark ink.
  KitDrawLabel(&p, number == kBuyBill ? "Buy" : "Sell", 13, true, kDarkLetters, kAcceptSpot.right + 22, mid);
  KitDrawLabel(&p, "Clear", 13, true, kDarkLetters, kClearSpot.left - 24, (kClearSpot.top + kClearSpot.bottom) / 2);
  // The words before the numbers the client writes: the bill's total and,
  // on a buying bill, the gold the player has.
  const int32_t numbers = kTotalsTop + kTotalsMiddle;
  if (number == kBuyBill) {
    KitDrawLabel(&p, "Total", 12, true, kDarkLetters, kBuyTotalX - 20, numbers);
    KitDrawLabel(&p, "Gold", 12, true, kDarkLetters, kGoldX - 18, numbers);
  } else {
    KitDrawLabel(&p, "Total", 12, true, kDarkLetters, kSellTotalX - 20, numbers);
  }
  return p;
}

KitPicture AmountWindow() {
  KitPicture p = KitDrawnGumpPicture(kAmountWindow, kAmountWidth, kAmountHeight);
  KitDrawLabel(&p, "How", 11, true, kLetters, kAmountQuestionX, 16);
  KitDrawLabel(&p, "many?", 11, true, kLetters, kAmountQuestionX, 30);
  return p;
}

// The "i" mark, light on a blue disc centred on (cx, cy) of radius `r`: the
// mark's dot, a gap, then its stem. A disc rather than a ring: the OCR
// program, like a hurried eye, takes a ring round a stroke for a digit.
void PaintInfoMark(KitPicture* p, int32_t cx, int32_t cy, int32_t r) {
  for (int32_t y = cy - r; y <= cy + r; ++y)
    for (int32_t x = cx - r; x <= cx + r; ++x) {
      const int32_t d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
      if (d <= r * r) Put(p, x, y, kBlue);
    }
  const int32_t top = cy - r * 6 / 10, bottom = cy + r * 6 / 10, gap = top + (r + 2) / 4;
  for (int32_t y = top; y <= bottom; ++y)
    for (int32_t x = cx - r / 7; x <= cx + r / 7; ++x)
      if (y < gap || y > gap + 1) Put(p, x, y, kLetters);
}

// The property icon's numbers are the options window's selected tabs too:
// the client draws one picture in both places. Among the tabs it is the
// chosen one, with its page's name; in the world it is the "i" mark over
// its word. So it carries both: the mark at the top, the tab's name in the
// middle and "Info" at the foot.
KitPicture SelectedTabIcon(int32_t shownTab) {
  constexpr int32_t kMarkY = 10, kMarkRadius = 7, kNameY = 29, kWordY = 50, kWordSize = 11;
  const char* name = KitOptionsArtLabel(shownTab);
  KitPicture p = Blank(kKitPropsIconWidth, kKitPropsIconHeight);
  KitPaintTab(&p, name ? name : "", KitChosenTabColour(), kNameY);
  PaintInfoMark(&p, kKitPropsIconWidth / 2, kMarkY, kMarkRadius);
  KitDrawLabel(&p, "Info", kWordSize, true, kLetters, kKitPropsIconWidth / 2, kWordY);
  return p;
}

// A messenger button whose word stands right of a mark: a cross for the
// card deleted, a tick on the addresses button lit. The party window's loot
// box shows these two as its off and on states, which the marks say; the
// messenger's buttons keep their words.
KitPicture MarkedButton(const char* word, uint16_t colour, int32_t state, bool tick) {
  KitPicture p = Blank(kMessengerButtonWidth, kMessengerButtonHeight);
  KitPaintButton(&p, "", colour, state);
  const int32_t shift = state == 2 ? 1 : 0, left = 4 + shift, top = 6 + shift, side = 8;
  const uint16_t mark = tick ? Rgb(12, 31, 12) : kLetters;
  for (int32_t k = 0; k < side; ++k)
    for (int32_t t = 0; t < 2; ++t) {
      if (tick) {
        // The short stroke down to the middle, the long one up.
        const int32_t turn = side / 3;
        const int32_t y = k < turn ? top + side / 2 + k : top + side - 1 - (k - turn) * side / (side - turn + 1);
        Put(&p, left + k, y + t, mark);
      } else {
        Put(&p, left + k, top + k + t, mark);
        Put(&p, left + side - 1 - k, top + k + t, mark);
      }
    }
  KitDrawLabel(&p, word, 10, true, kLetters, left + side + (kMessengerButtonWidth - left - side) / 2 - 1,
               kMessengerButtonHeight / 2 + shift);
  return p;
}

// The minimised messenger: an envelope over a word, bright "New" while mail
// waits, grey "Mail" when none does; the word is small enough to stand
// clear of the icon's edges.
KitPicture MailIcon(const char* word, uint16_t colour) {
  KitPicture p = Button("", colour, kMailIconSide, kMailIconSide);
  constexpr int32_t kLeft = 10, kTop = 4, kRight = 30, kBottom = 15;
  for (int32_t y = kTop; y <= kBottom; ++y)
    for (int32_t x = kLeft; x <= kRight; ++x) {
      const bool edge = x == kLeft || x == kRight || y == kTop || y == kBottom;
      // The flap: two strokes from the top corners to the middle.
      const int32_t flap = kTop + std::min(x - kLeft, kRight - x) * (kBottom - kTop) / (kRight - kLeft);
      Put(&p, x, y, edge || y == flap ? kInk : Rgb(29, 28, 24));
    }
  KitDrawLabel(&p, word, 12, true, kLetters, kMailIconSide / 2, 28);
  return p;
}

}  // namespace

bool KitLabelledButtonPicture(int32_t number, KitPicture* out) {
  if (number >= kCardFirst && number <= kCardLast) {
    *out = MarkedButton("Card", kRed, number - kCardFirst, false);
    return true;
  }
  switch (number) {
    case kEditOff: *out = Button("Edit", kBronze, kCourseButtonWidth, kCourseButtonHeight); return true;
    case kEditOn: *out = Button("Done", kGreen, kCourseButtonWidth, kCourseButtonHeight); return true;
    case kClear: *out = Button("Clear", kRed, kCourseButtonWidth, kCourseButtonHeight); return true;
    case kIconFollow:
    case kIconAtIcon:
    case kIconCollapsed: *out = SelectedTabIcon(number + 1); return true;
    case kMailUnread: *out = MailIcon("New", kBlue); return true;
    case kMailRead: *out = MailIcon("Mail", Rgb(7, 7, 9)); return true;
    case kBuyBill:
    case kSellBill: *out = Bill(number); return true;
    case kAmountWindow: *out = AmountWindow(); return true;
    case kAddressesLit: *out = MarkedButton("Addr", kBlue, 1, true); return true;
    case kChatMinimised: *out = Button("Chat", kBronze, kKitChatIconWidth, kKitChatIconHeight); return true;
    case kChatMarked: *out = Button("New chat", kBlue, kKitChatIconWidth, kKitChatIconHeight); return true;
    default: return false;
  }
}

}  // namespace datakit
