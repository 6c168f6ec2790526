/*
 * Draws the help window and turns its buttons, links and search entry into page changes. Button
 * presses arrive through ContextHelpButton at OnCommand and clicked links at OnLink; both use the
 * ContextHelp functions to record the visit and build a page, which ShowPage puts into the HTML
 * box. The window enters itself in g_ContextHelp.window when made and takes itself out when
 * destroyed, so the rest of the help finds it there.
 */
#include "comm/ContextHelpGump.h"

#include <strings.h>

#include "app/UniString.h"
#include "comm/ContextHelp.h"
#include "data/LanguageManager.h"
#include "data/UniFont.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/HTMLBox.h"
#include "gumps/MouseManager.h"
#include "gumps/UnicodeInputControl.h"

namespace {

constexpr int32_t kBoxX = 20, kBoxY = 42, kBoxWidth = 362, kBoxHeight = 216;
constexpr int32_t kButtonX = 42;
constexpr int32_t kTitleTop = 20, kTitleBottom = 40;
constexpr uint16_t kTitleColour = 902;

// The four buttons (0 back, 1 index, 2 recent, 3 search) share this
// command: the button has put its number into the window's command id.
void ContextHelpButton(CGump* owner) {
  if (owner) owner->OnCommand(owner->commandId);
}

// Keeps one character per UTF-16 unit, with "?" for those outside ASCII, so that OnLink can use
// the byte-string functions.
std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c < 0x80 ? char(c) : '?';
  return out;
}

}  // namespace

ContextHelp::ContextHelp() {
  className = "Context Help";
  width = kWidth;
  height = kHeight;
  rowLength = RowLengthFor(width);
  x = (CGumpManager::ScreenWidth() - kWidth) / 2;
  y = (CGumpManager::ScreenHeight() - kHeight) / 2;
  AllocateFrames(2);
  DrawResizePicInRect(0, 0, kWidth, kHeight, kFrameArt, MakeFrameBitmap(0, rowLength, kHeight));
  MakeFrameBitmap(1, rowLength, kHeight);
  CGumpManager::AddGump(this, nullptr);

  pageBox = new HTMLBox(this, 0, kHtmlReadOnly, false, true);
  pageBox->SetRect(kBoxX, kBoxY, kBoxWidth, kBoxHeight);
  pageBox->SetText(u" ", 0);

  // The narrow art is taken when four buttons of the normal art and 84 pixels of spacing would not
  // fit the window's width.
  const int32_t art = 4 * GumpArtWidth(kButtonArt) + 84 >= kWidth ? kNarrowButtonArt : kButtonArt;
  const int32_t w = GumpArtWidth(art);
  // The gap shrinks as the art widens. For art 60 wide it is 19 * 4 / 3 = 25, which puts the
  // buttons at 42, 127, 212 and 3 * 99 = 297; the last formula keeps the same step of 85, because
  // 3 * 14 is kButtonX.
  const int32_t gap = (79 - w) * 4 / 3;
  const int32_t xs[4] = {kButtonX, kButtonX + w + gap, kButtonX + 2 * (w + gap), 3 * (w + gap + 14)};
  for (int32_t i = 0; i < 4; ++i) {
    buttons[i] = new CTextButtonGump(xs[i], kButtonY, this, CButtonGump::kPush, 0, ContextHelpButton, art, art, 0);
    buttons[i]->sendsCommand = true;
    buttons[i]->commandValue = i;
    buttons[i]->SetLabel(uint32_t(kButtonLabels[i]));
    buttons[i]->tooltipNumber = kButtonTooltips[i];
    CGumpManager::AddGump(buttons[i], this);
  }
  // Puts the right edge of the search entry 4 pixels left of the fourth button: with a step of 85
  // it ends at 293 and the button starts at 297.
  searchX = 3 * (w + gap) - GumpArtWidth(kSearchArt) + 38;
  // Only one help window exists at a time. The old one is deleted before the pointer is
  // overwritten, as it could not be reached afterwards.
  if (g_ContextHelp.window && g_ContextHelp.window != this) delete g_ContextHelp.window;
  g_ContextHelp.window = this;
  ContextHelpClearIndicator();
}

// Gives up the mouse capture, which would otherwise point to a deleted window. The shared pointer
// is cleared only if it is still this window's.
ContextHelp::~ContextHelp() {
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
  if (g_ContextHelp.window == this) g_ContextHelp.window = nullptr;
}

void ContextHelp::Draw(const ScreenRect& dirty) {
  if (!visible) return;
  Image16& background = *FrameBitmap(0);
  // The title goes into the background before it is shown.
  UniString title;
  GetClilocString(title, kTitle, 0);
  // The width must be measured in the same style the title is drawn in, or it would be off centre;
  // the style is restored once the title is drawn.
  UnicodeSetStyle(kUniStyleFont0);
  const char16_t* text = title.c_str() ? title.c_str() : u"";
  const int32_t tw = UnicodeStringWidth(text);
  const ScreenRect band{0, kTitleTop, kWidth, kTitleBottom};
  UnicodeDrawString(background.data(), rowLength, text, (kWidth - tw) / 2, kTitleTop, kTitleColour, band);
  UnicodeRestoreStyle();
  BlitFrame(background, rowLength, dirty, SpanCopyTransparent);
  BlitFrame(*FrameBitmap(1), rowLength, dirty, SpanCopyTransparent);
  // Goes from the last child to the first, so the first child ends up on top. The next one is
  // taken before the draw, so the walk does not depend on the drawn child afterwards.
  for (CGump* c = lastChild; c;) {
    CGump* before = c->prev;
    c->Draw(dirty);
    c = before;
  }
}

void ContextHelp::OnLButtonDown(int32_t px, int32_t py) {
  dragging = 1;
  pressX = px;
  pressY = py;
  MouseManager::SetCapture(this);
  BringToFront(false);
}

void ContextHelp::OnLButtonUp(int32_t, int32_t) {
  dragging = 0;
  MouseManager::SetCapture(nullptr);
}

// A right click closes the window unless packet command 5 has set keepOpen. The object is gone
// after the delete, so nothing may follow it.
void ContextHelp::OnRButtonUp(int32_t, int32_t) {
  MouseManager::SetCapture(nullptr);
  if (!keepOpen) delete this;
}

// The press point stays fixed for the whole drag; a window that is not movable still takes the
// capture but stays where it is.
void ContextHelp::OnMouseMove(int32_t px, int32_t py) {
  if (dragging && movable) Move(px - pressX, py - pressY, true, nullptr, true);
}

void ContextHelp::OnChildEnter() { OnCommand(kSearch); }

// An empty page, as from an unknown topic or an empty search, leaves the present page on show.
void ContextHelp::ShowPage(const std::u16string& page) {
  if (page.empty()) return;
  shownPage = page;
  pageBox->SetText(page.c_str(), 0);
}

// Search takes two commands. The first opens the entry, hides the other three buttons and returns
// without a page; the second runs the search, removes the entry and shows the buttons again. The
// Enter key in the entry gives the second one too.
void ContextHelp::OnCommand(int32_t command) {
  std::u16string page;
  switch (command) {
    case kBack: ContextHelpBack(page); break;
    case kIndex:
      ContextHelpNavigate(kHelpIndex);
      ContextHelpShowCurrent(page);
      break;
    case kRecent: ContextHelpRecentPage(page); break;
    case kSearch:
      if (!search) {
        search = new CUnicodeInputControlGump(searchX, kSearchY, this, kSearchArt, kSearchArt, 0, kSearchMaximum, 1,
                                              kSearchHue, 1, 0, 0);
        CGumpManager::AddGump(search, this);
        for (int32_t i = 0; i < 3; ++i) buttons[i]->visible = 0;
        // A click of its own gives the entry the keyboard.
        search->OnLButtonDown(1, 1);
        search->OnLButtonUp(1, 1);
        return;
      }
      // The text has to be read before the entry is deleted below.
      ContextHelpNavigate(kHelpSearch, 0, search->Text());
      ContextHelpShowCurrent(page);
      delete search;
      search = nullptr;
      for (int32_t i = 0; i < 3; ++i) buttons[i]->visible = 1;
      break;
    default: return;
  }
  ShowPage(page);
}

// The named links are tested first, in any letter case. "?RelatedTopics12" has a prefix of 14
// characters, so the number read is 12; "?12" falls through to topic 12. A link without a usable
// number gives 0 and is ignored.
void ContextHelp::OnLink(const std::u16string& href) {
  const std::string link = Narrow(href);
  if (strncasecmp(link.c_str(), "?RelatedTopics", 14) == 0) {
    ContextHelpNavigate(kHelpRelated, int32_t(strtol(link.c_str() + 14, nullptr, 10)));
  } else if (strncasecmp(link.c_str(), "?Index", 6) == 0) {
    ContextHelpNavigate(kHelpIndex);
  } else {
    const int32_t topic = link.size() > 1 ? int32_t(strtol(link.c_str() + 1, nullptr, 10)) : 0;
    if (!topic) return;
    ContextHelpNavigate(kHelpTopic, topic);
  }
  std::u16string page;
  ContextHelpShowCurrent(page);
  ShowPage(page);
}

// Positions 1 to 9 run row by row from the top left: 6 gives column 2 and row 1, the middle of the
// right edge. Other values are ignored.
void ContextHelp::PlaceAt(int32_t position) {
  if (position < 1 || position > 9) return;
  const int32_t sw = CGumpManager::ScreenWidth(), sh = CGumpManager::ScreenHeight();
  const int32_t column = (position - 1) % 3, row = (position - 1) / 3;
  const int32_t xs[3] = {0, (sw - kWidth) / 2, sw - kWidth};
  const int32_t ys[3] = {0, (sh - kHeight) / 2, sh - kHeight};
  MoveTo(xs[column], ys[row], true, nullptr, false);
}
