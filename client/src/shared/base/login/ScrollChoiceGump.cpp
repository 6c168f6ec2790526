/*
 * Paints a framed, scrollable list into a single bitmap and turns hovering, arrow clicks and picks
 * into a highlighted or chosen row. Construction has a fixed order: list rectangle and
 * columnBottom first, then the thumb and arrows, then Redraw, which rebuilds the picture from
 * firstVisible, count and highlighted. A pick reaches ChooseRowAt, which fills a target control,
 * selects a shard through CServerListGump or, in the skill list, notifies a listener. The first
 * two outcomes can delete the list, and closedByUser then tells the server-mode destructor whether
 * the player backed out or a connection is starting.
 */
#include "login/ScrollChoiceGump.h"

#include <algorithm>

#include "app/MainWindow.h"
#include "data/FontManager.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "gumps/UnicodeInputControl.h"
#include "login/LoginRoadServices.h"
#include "login/MainMenuGump.h"
#include "login/ServerListGump.h"
#include "net/LoginPackets.h"
#include "net/Sockets.h"
#include "render/GumpArt.h"

namespace {

constexpr int32_t kUpArrow = 250, kUpArrowDown = 251, kDownArrow = 252, kDownArrowDown = 253;
constexpr int32_t kSearchLineText = 1044580;
constexpr int32_t kColumnTop = 257, kColumnBottom = 255, kColumnMiddle = 256;

// The three sort buttons under a shard list: x, up, down and hover art,
// tooltip number, and the server list's order they run.
struct SortButton {
  int32_t x, up, down, hover, tooltip;
  GumpCommand command;
};
// SortFromList casts the gump it is handed to CScrollChoiceGump and looks up its owner, so these
// commands may only run from buttons whose parent is a scroll-choice list.
const SortButton kSortButtons[] = {
    {80, 2363, 2364, 2365, 100060, [](CGump* list) { CServerListGump::SortFromList(list, ServerSort::Distance); }},
    {188, 2366, 2367, 2368, 100059, [](CGump* list) { CServerListGump::SortFromList(list, ServerSort::SortByte); }},
    {296, 2369, 2370, 2371, 100058, [](CGump* list) { CServerListGump::SortFromList(list, ServerSort::Ping); }},
};

CButtonGump* AddButton(CGump* parent, int32_t x, int32_t y, int32_t mode, GumpCommand command, int32_t up,
                       int32_t down, int32_t hover) {
  auto* button = new CButtonGump(x, y, parent, mode, 0, command, up, down, 0);
  button->hoverArt = hover;
  CGumpManager::AddGump(button, parent);
  return button;
}

}  // namespace

// Makes the blank bitmap and columnX but neither lays out nor paints. The constructors that
// delegate here must set the list rectangle and columnBottom, call AddScrollColumn and then
// Redraw.
CScrollChoiceGump::CScrollChoiceGump(CGump* owner0, int32_t art, int32_t w, int32_t h)
    : CChoiceListGump(owner0, nullptr, 0), frameArt(art) {
  className = "scrollchoice gump";
  width = w;
  height = h;
  rowLength = w;
  AllocateFrames(1);
  MakeFrameBitmap(0, w, h);
  columnX = w - 19;
}

CScrollChoiceGump::CScrollChoiceGump(CGump* owner0, int32_t art, int32_t x0, int32_t y0, int32_t w, int32_t h,
                                     CGump* target0, bool server, bool wide)
    : CScrollChoiceGump(owner0, art, w, h) {
  target = target0;
  wideMode = wide ? 1 : 0;
  serverMode = server ? 1 : 0;
  x = x0;
  y = y0;
  // A 400 by 316 server list puts names at x 74 to 250, the two text columns at 260 to 310 and 320
  // to 370, and ends its rows at y 249. That leaves room for the input line and sort buttons at y
  // 276.
  if (serverMode) {
    listLeft = 74, listTop = 10, listRight = w - 150, listBottom = h - 67;
    secondColumn = ScreenRect{w - 140, 10, w - 90, h - 67};
    thirdColumn = ScreenRect{w - 80, 10, w - 30, h - 67};
    columnBottom = h - 68;
  } else {
    listLeft = 20, listTop = 10, listRight = w - 20, listBottom = h - 30;
    columnBottom = h - 20;
  }
  AddScrollColumn();
  if (serverMode) {
    auto* line = CUnicodeInputControlGump::CUnicodeInputControlGumpPlain(0, h - 40, this, 160, 30,
                                                                        CInputFieldGump::kModeText, 30, 9, 995, 1, 0, 0);
    if (const char16_t* text = GetGumpText(kSearchLineText)) line->SetText(text);
    line->Redraw();
    CGumpManager::AddGump(line, this);
  }
  if (serverMode)
    for (const SortButton& b : kSortButtons)
      AddButton(this, b.x, h - 40, CButtonGump::kPush, b.command, b.up, b.down, b.hover)->tooltipNumber = b.tooltip;
  Redraw();
}

// Reads width and columnBottom, so both must be final by now: the down arrow sits at columnBottom,
// which also goes to the thumb.
void CScrollChoiceGump::AddScrollColumn() {
  thumb = new CThumbGump(width - 20, 22, true, columnBottom, 0, kThumbArt);
  CGumpManager::AddGump(thumb, this);
  AddButton(this, width - 20, 1, CButtonGump::kRepeat,
            [](CGump* list) { static_cast<CScrollChoiceGump*>(list)->ScrollBy(-1); }, kUpArrow, kUpArrowDown,
            kUpArrow);
  AddButton(this, width - 20, columnBottom, CButtonGump::kRepeat,
            [](CGump* list) { static_cast<CScrollChoiceGump*>(list)->ScrollBy(1); }, kDownArrow, kDownArrowDown,
            kDownArrow);
}

CScrollChoiceGump::~CScrollChoiceGump() {
  // The modal pointer must not outlive the gump it names.
  if (CGumpManager::modal == this) CGumpManager::modal = nullptr;
  // OpenServerListGump zeroes serverMode on a list it replaces, so that deletion stops here and
  // leaves connection and menu alone.
  if (!serverMode) return;
  LoginRoadServices& road = LoginRoadServicesSlot::Get();
  if (closedByUser) {
    if (!GetMainMenu()) OpenMainMenu();
    CloseGameSock();
    gConnectionActive = false;
    SetMainWindowCaption("");
  } else {
    road.ShowStatus("Connecting... ");
  }
}

void CScrollChoiceGump::ScrollBy(int32_t rows) {
  // The last row may scroll up to the top of the list, so 10 rows allow firstVisible 0 to 9. An
  // empty list gives an upper bound of -1, which the outer max lifts back to 0.
  firstVisible = std::max(0, std::min(firstVisible + rows, count - 1));
  if (thumb) thumb->SetPosition(firstVisible, std::max(count, 1));
  Redraw();
}

void CScrollChoiceGump::PaintFrameAndColumn(Image16& image, int32_t frameHeight) {
  std::fill(image.pixels.begin(), image.pixels.end(), uint16_t(0));
  // The frame leaves the rightmost 20 pixels to the scroll column, which starts at the same x:
  // columnX - 1 is width - 20.
  DrawResizePicInRect(0, 0, width - 20, frameHeight, frameArt, image);
  int32_t w = 0, upHeight = 0, bottomHeight = 0, middleHeight = 0;
  GetGumpArtSize(kUpArrow, &w, &upHeight);
  GetGumpArtSize(kColumnBottom, &w, &bottomHeight);
  GetGumpArtSize(kColumnMiddle, &w, &middleHeight);
  const int32_t x0 = columnX - 1;
  int32_t topHeight = 0;
  GetGumpArtSize(kColumnTop, &w, &topHeight);
  DrawGumpArt(SpanCopyTransparent, kColumnTop, x0, upHeight, image.data(), image.width, image.height);
  // The + 1 makes the bottom piece end exactly on columnBottom: with columnBottom 248 and a piece
  // 20 high, it covers y 229 to 248.
  const int32_t bottomY = columnBottom - bottomHeight + 1;
  // The middle tiles between the two ends, the last one cut at the bottom
  // piece.
  if (middleHeight > 0) {
    const ScreenRect clip{0, 0, image.width, std::max(bottomY, 0)};
    for (int32_t ty = upHeight + topHeight; ty < bottomY; ty += middleHeight)
      DrawGumpArtClipped(SpanCopyTransparent, kColumnMiddle, clip, x0, ty, image.data(), image.width, image.height);
  }
  DrawGumpArt(SpanCopyTransparent, kColumnBottom, x0, bottomY, image.data(), image.width, image.height);
}

void CScrollChoiceGump::Redraw() {
  Image16* image = FrameBitmap(0);
  if (!image) return;
  // In server mode the frame stops 45 pixels short, at 271 of 316, so the controls at y 276 stand
  // below it.
  PaintFrameAndColumn(*image, serverMode ? height - 45 : height);
  DrawCaption(*image);
  const int32_t rowHeight = RowHeight();
  // A row is drawn when its top lies above listBottom, even if its lower part does not. With rows
  // 20 high between 10 and 249, the tops run from 10 to 230, which is 12 rows.
  for (int32_t row = firstVisible, top = listTop; row < count && top < listBottom; ++row, top += rowHeight) {
    const bool lit = row == highlighted;
    const uint16_t own = hues[size_t(row)];
    uint16_t hue = own ? own : kDefaultHue;
    if (lit) hue = serverMode ? kServerHighlightHue : kNormalHighlightHue;
    if (serverMode) DrawMarks(*image, row, top);
    DrawRowText(*image, row, top, hue);
    // Only server rows have the two extra columns, and an unlit row with a hue of its own goes
    // without them until it is highlighted.
    if (!serverMode || (!lit && own)) continue;
    int32_t w = 0, h = 0, baseline = 0;
    // Measuring a fixed string rather than the row's text gives each row the same baseline.
    FontManager::CalcInfo(rowFont, "Aq", &w, &h, &baseline);
    for (const auto& [rect, text] : {std::pair{secondColumn, &secondTexts[size_t(row)]},
                                     std::pair{thirdColumn, &thirdTexts[size_t(row)]}}) {
      const ScreenRect clip{rect.left, rect.top, std::min(rect.right, image->width),
                            std::min(rect.bottom, image->height)};
      FontManager::DrawStringBufEllips(rect.left, top + baseline, rowFont, hue, text->c_str(), image->data(),
                                       image->width, clip);
    }
  }
}

bool CScrollChoiceGump::HitTest(int32_t px, int32_t py) { return InsideOwnRectangle(px, py); }

void CScrollChoiceGump::OnLButtonDown(int32_t px, int32_t py) { Press(px, py); }

// closedByUser must be set before the delete because the destructor reads it to choose its branch.
// Nothing may touch the object afterwards.
void CScrollChoiceGump::OnRButtonUp(int32_t, int32_t) {
  if (!closeOnRightClick) return;
  MouseManager::SetCapture(nullptr);
  closedByUser = 1;
  delete this;
}

void CScrollChoiceGump::OnMouseOver(int32_t px, int32_t py) {
  CGump::OnMouseOver(px, py);
  hoverX = px;
  hoverY = py;
  // In server mode the hover reaches across both extra columns, so pointing at a row's figures
  // lights it too. The stored position lets StepsUnderPointer repeat this same test, so the two
  // limits must match.
  SetHighlight(RowAt(px, py, serverMode ? thirdColumn.right : listRight));
}

bool CScrollChoiceGump::StepsUnderPointer() {
  if (held || tickCounter != 0 || click.state == ClickCount::kPending) return true;
  return RowAt(hoverX, hoverY, serverMode ? thirdColumn.right : listRight) != highlighted;
}

void CScrollChoiceGump::OnMouseLeave() {
  CGump::OnMouseLeave();
  SetHighlight(-1);
}

// Calls the base hover explicitly, so a plain move leaves the highlight and the stored pointer
// position as they are.
void CScrollChoiceGump::OnMouseMove(int32_t px, int32_t py) { CGump::OnMouseOver(px, py); }

void CScrollChoiceGump::ChooseRowAt(int32_t px, int32_t py) {
  const int32_t row = RowAt(px, py);
  if (row < 0) return;
  // Both FillTarget and SelectServer can end with this list deleted. The live reference shows
  // whether it still exists, which prevents a second delete.
  const LiveRef<CGump> self = this;
  if (target) {
    FillTarget(row);
    // The owner may have closed the list while told of the pick.
    if (self) delete this;
    return;
  }
  closedByUser = 0;
  const int32_t id = ids[size_t(row)];
  // The id, the name and the own flag are taken into locals before SelectServer, since members may
  // be gone once it returns.
  const std::string name = TrimTrailingBlanks(texts[size_t(row)]);
  // The server list closes with its shard list; a list of its own (the
  // combined list's) closes after the pick as well, or it would stay the
  // modal window over the road on.
  const bool own = !serverMode;
  CServerListGump::SelectServer(id, name.c_str());
  if (own && self) delete this;
}

// Builds on the plain constructor, so serverMode stays 0 and the destructor does no connection
// work. rowFont must be set before Redraw, which draws the rows with it.
CSkillScrollChoiceGump::CSkillScrollChoiceGump(CGump* owner0, int32_t art, int32_t w, int32_t h, int32_t font)
    : CScrollChoiceGump(owner0, art, w, h) {
  rowFont = font;
  listLeft = 20, listTop = 10, listRight = w - 20, listBottom = h - 25;
  columnTop = 0;
  columnBottom = h - 21;
  AddScrollColumn();
  Redraw();
}

void CSkillScrollChoiceGump::Draw(const ScreenRect& dirty) {
  if (visible) CScrollChoiceGump::Draw(dirty);
}

// Hides the list instead of deleting it, so the owner can show the same object again.
void CSkillScrollChoiceGump::OnRButtonUp(int32_t, int32_t) {
  if (!closeOnRightClick) return;
  MouseManager::SetCapture(nullptr);
  closedByUser = 1;
  visible = 0;
}

void CSkillScrollChoiceGump::ChooseRowAt(int32_t px, int32_t py) {
  const int32_t row = RowAt(px, py);
  if (row < 0) return;
  visible = 0;
  // The callback carries only the code, so the row has to be stored before the listener is told.
  chosenRow = row;
  if (listener) listener->OnChoiceNotify(notificationCode);
}
