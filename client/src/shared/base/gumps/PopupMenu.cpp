/*
 * Carries a context menu from the request to the chosen entry. RequestMenu stores the click and
 * the object's serial in g_ContextMenu; HandleContextMenuPacket takes the answer for that serial
 * only, stores its entries and opens the short menu. The constructor reads all of this, so it must
 * be filled in first, and it draws two pictures, plain and highlighted, from which hovering
 * assembles the visible one. A left release sends the row's tag and closes the menu.
 * OpenContextMenu and CloseContextMenu keep g_menu and the open flag in step.
 */
#include "gumps/PopupMenu.h"

#include <algorithm>

#include "app/KOReport.h"
#include "app/Presentation.h"
#include "app/ServerFeatures.h"
#include "app/UniString.h"
#include "data/LanguageManager.h"
#include "data/UniFont.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "net/GeneralInfoPackets.h"
#include "render/DrawItem.h"
#include "src/ByteReader.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

ContextMenuState g_ContextMenu;

namespace {

// The one menu; cleared by its destructor.
CPopupMenuMgr* g_menu = nullptr;
// An entry is at least six bytes; a count the packet cannot hold is refused
// before anything is kept.
constexpr size_t kEntryMinBytes = 6;
// Beside the screen edge a menu keeps this distance.
constexpr int32_t kEdgeGap = 10;
constexpr int32_t kMoreButtonIndent = 10;
constexpr int32_t kMoreButtonRise = 5;

// A text that cannot be had becomes an empty string, so the entry still takes a row and the rows
// stay in line with the tags.
std::u16string EntryText(const ContextMenuEntry& e) {
  UniString text;
  GetClilocString(text, int32_t(e.textNumber), 0);
  return text.c_str() ? std::u16string(text.c_str()) : std::u16string();
}

bool Disabled(const ContextMenuEntry& e) { return (e.flags & CPopupMenuMgr::kEntryDisabled) != 0; }

// Looks the object up by serial at each call, because it may have left the world while the menu
// was open; then nothing is redrawn.
void RedrawObject(uint32_t serial) {
  if (CDynamicObj* o = CObjectManager::FindObjectBySerial(serial)) CDrawItem::InvalidateRect(o);
}

// The short menu's "more" button: the full menu of the same entries opens
// in its place.
void OpenClientPopupMenu(CGump*) { OpenContextMenu(CPopupMenuMgr::kFull); }

// Places x so that [x, x + size) stays off the far edge by the gap.
int32_t Place(int32_t at, int32_t size, int32_t limit) {
  // With a limit of 800 and a size of 100, a click at 780 gives 690, ten pixels off the edge. A
  // size of 795 would give -5, which the next line raises to 0, so the near edge stays visible.
  if (at + size >= limit) at = limit - size - kEdgeGap;
  return std::max(at, 0);
}

}  // namespace

CPopupMenuMgr::CPopupMenuMgr(int32_t menuKind) : kind(menuKind), menuSerial(g_ContextMenu.serial) {
  className = "CPopupMenuMgr";
  {
    int32_t w = 0, h = 0, base = 0;
    UnicodeCalcInfo(u"jL", &w, &h, &base);
    // The fallback keeps the line height above zero when the sample measures nothing; RowAt
    // divides by it.
    lineHeight_ = h > 0 ? h : kUniLineHeight;
  }
  std::vector<std::pair<const ContextMenuEntry*, std::u16string>> shown;
  bool anyMore = false;
  for (const ContextMenuEntry& e : g_ContextMenu.entries) {
    if (e.flags & kEntryMore) anyMore = true;
    // A skipped entry gets no tag either, so a row number indexes tags_ directly and is not the
    // entry's position in the packet.
    if (kind == kShort && (e.flags & kEntryMore)) continue;
    std::u16string text = EntryText(e);
    widest_ = std::max(widest_, UnicodeStringWidth(text.c_str()));
    textHeight_ += lineHeight_;
    tags_.push_back(e.tag);
    // Keeps pointers into g_ContextMenu.entries, which must not change before the drawing loop
    // below is done.
    shown.emplace_back(&e, std::move(text));
  }
  width = widest_ + 2 * kMargin;
  height = textHeight_ + 2 * kMargin;
  if (kind == kShort && anyMore) {
    // The button is only created here, because its height goes into the menu's; OpenContextMenu
    // adds it to the window list once the menu itself is there.
    more_ = new CButtonGump(kMargin + kMoreButtonIndent, textHeight_ + 2 * kMargin - kMoreButtonRise, this,
                            CButtonGump::kPush, 0, OpenClientPopupMenu, kMoreUpArt, kMoreDownArt, 0);
    height += more_->height + kMargin;
  }
  rowLength = RowLengthFor(width);

  // The normal picture: the frame, every pixel odd in x and y let through,
  // then the rows in their colours.
  normal_ = Image16(rowLength, height);
  DrawResizePicInRect(0, 0, width, height, kBackgroundArt, normal_);
  // Done before the text is drawn, or the holes would go through the letters as well.
  for (int32_t py = 1; py < height; py += 2)
    for (int32_t px = 1; px < width; px += 2) normal_.pixels[size_t(py) * size_t(rowLength) + size_t(px)] = 0;
  // Has no frame or margin art, since ShowRow copies only the text rows out of it.
  highlight_ = Image16(rowLength, height, kHighlightColour);
  const ScreenRect clip{0, 0, rowLength, height};
  for (size_t row = 0; row < shown.size(); ++row) {
    const ContextMenuEntry& e = *shown[row].first;
    const char16_t* text = shown[row].second.c_str();
    const int32_t ty = kMargin + int32_t(row) * lineHeight_;
    // Disabled wins over an own colour: flags 0x21 give the disabled colour, 0x20 the entry's. The
    // highlighted row leaves the own colour out.
    const uint16_t colour = Disabled(e) ? kDisabledColour : (e.flags & kEntryOwnColour) ? e.colour : kTextColour;
    UnicodeDrawString(normal_.data(), rowLength, text, kMargin, ty, colour, clip);
    UnicodeDrawString(highlight_.data(), rowLength, text, kMargin, ty, Disabled(e) ? kDisabledColour : kTextColour,
                      clip);
  }
  AllocateFrames(1);
  MakeFrameBitmap(0, rowLength, height) = normal_;

  // Placed last, when the height includes the "more" button.
  x = Place(g_ContextMenu.x, width, GetGameWindowWidth());
  y = Place(g_ContextMenu.y, height, GetGameWindowHeight());
}

CPopupMenuMgr::~CPopupMenuMgr() {
  KOReport::print("Freed in ~CPopupMenuMgr()\n");
  // CloseContextMenu has already cleared g_menu when it deletes the menu; this branch serves a
  // deletion that comes from elsewhere.
  if (g_menu == this) {
    g_menu = nullptr;
    g_ContextMenu.open = false;
  }
  if (CPlayerMobile* player = WorldLists::player; player && player->contextMenu == this) player->contextMenu = nullptr;
}

void CPopupMenuMgr::RequestMenu(CDynamicObj* object) {
  if (!object || !CharListContextMenus()) return;
  // The old menu goes before the serial is overwritten. From then on a late answer for the earlier
  // object no longer matches and is dropped.
  CloseContextMenu();
  MouseManager::GetLastClickPosition(&g_ContextMenu.x, &g_ContextMenu.y);
  g_ContextMenu.serial = static_cast<CDynamicObj*>(object)->serial();
  SendContextMenuRequest(g_ContextMenu.serial);
}

void CPopupMenuMgr::Draw(const ScreenRect& dirty) { CGump::Draw(dirty); }

bool CPopupMenuMgr::HitTest(int32_t px, int32_t py) { return visible && InsideOwnRectangle(px, py); }

int32_t CPopupMenuMgr::RowAt(int32_t px, int32_t py) const {
  // The margins and the "more" button lie outside the rows. With a line height of 16, y 12 to 27
  // is row 0 and y 28 starts row 1.
  if (py < kMargin || py >= kMargin + textHeight_ || px < kMargin || px >= kMargin + widest_ || lineHeight_ <= 0)
    return -1;
  return (py - kMargin) / lineHeight_;
}

void CPopupMenuMgr::ShowRow(int32_t row) {
  Image16& picture = *FrameBitmap(0);
  // Restoring the whole plain picture removes the earlier highlight, so a row of -1 needs nothing
  // more.
  picture = normal_;
  if (row < 0) return;
  for (int32_t py = kMargin + row * lineHeight_; py < kMargin + (row + 1) * lineHeight_ && py < height; ++py)
    for (int32_t px = kMargin; px < kMargin + widest_; ++px) {
      const size_t at = size_t(py) * size_t(rowLength) + size_t(px);
      picture.pixels[at] = highlight_.pixels[at];
    }
}

void CPopupMenuMgr::OnMouseOver(int32_t px, int32_t py) {
  CPlayerMobile* player = WorldLists::player;
  // The object is redrawn only when the target changes, not on each pointer move.
  if (player && player->highlightedTarget != menuSerial) {
    player->highlightedTarget = menuSerial;
    player->contextMenu = this;
    RedrawObject(menuSerial);
  } else if (player) {
    player->contextMenu = this;
  }
  MouseManager::SetCursorType(MouseManager::kCursorNormal);
  const int32_t row = RowAt(px, py);
  if (row == highlighted_) return;
  highlighted_ = row;
  ShowRow(row);
}

void CPopupMenuMgr::OnMouseLeave() {
  RedrawObject(menuSerial);
  ShowRow(-1);
  // Forgetting the row makes a return to the same row light it again; OnMouseOver skips an
  // unchanged one.
  highlighted_ = -1;
}

void CPopupMenuMgr::OnLButtonUp(int32_t px, int32_t py) {
  // The capture is given back while the menu still exists. CloseContextMenu deletes this object,
  // so no member may be used after it.
  MouseManager::SetCapture(nullptr);
  const int32_t row = RowAt(px, py);
  // A disabled entry still sends its tag: the server decides.
  if (row >= 0 && size_t(row) < tags_.size() && CObjectManager::FindObjectBySerial(menuSerial))
    SendContextMenuChoice(menuSerial, tags_[size_t(row)]);
  CloseContextMenu();
}

void CPopupMenuMgr::OnRButtonUp(int32_t, int32_t) {
  MouseManager::SetCapture(nullptr);
  CloseContextMenu();
}

void HandleContextMenuPacket(const uint8_t* data, size_t size) {
  ByteReader r(data, size);
  r.ReadU16BE();
  const uint32_t serial = r.ReadU32BE();
  const uint8_t count = r.ReadU8();
  if (r.failed()) {
    KOReport::error("HandleContextMenuPacket: the menu header is cut short (%zu bytes).\n", size);
    return;
  }
  if (serial != g_ContextMenu.serial || !CObjectManager::FindObjectBySerial(serial)) return;
  // Five entries need at least 30 bytes. This counts only the fixed part; missing optional values
  // are caught inside the loop.
  if (size_t(count) * kEntryMinBytes > r.remaining()) {
    KOReport::error("HandleContextMenuPacket: %u entries announced, only %zu bytes follow; menu refused.\n",
                    unsigned(count), r.remaining());
    return;
  }
  std::vector<ContextMenuEntry> entries;
  for (uint8_t i = 0; i < count; ++i) {
    ContextMenuEntry e;
    e.tag = r.ReadU16BE();
    e.textNumber = CPopupMenuMgr::kTextBase + r.ReadU16BE();
    e.flags = r.ReadU16BE();
    // Either bit of 0x84 announces this one value. The optional values follow in the order tested
    // here: flags 0x64 carry all three, making the entry 12 bytes long.
    if (e.flags & CPopupMenuMgr::kEntryExtraA) e.extraA = r.ReadU16BE();
    if (e.flags & CPopupMenuMgr::kEntryExtraB) e.extraB = r.ReadU16BE();
    if (e.flags & CPopupMenuMgr::kEntryOwnColour) e.colour = r.ReadU16BE();
    if (r.failed()) {
      KOReport::error("HandleContextMenuPacket: entry %u of %u lies past the end of the packet; menu refused.\n",
                      unsigned(i) + 1, unsigned(count));
      return;
    }
    entries.push_back(e);
  }
  // Replaced only once every entry has been read, so a refused packet leaves the earlier entries
  // whole. A menu still open has its own copy of the tags.
  g_ContextMenu.entries = std::move(entries);
  OpenContextMenu(CPopupMenuMgr::kShort);
}

void OpenContextMenu(int32_t kind) {
  // Closing leaves g_ContextMenu.entries alone, which lets the full form be built after the short
  // one is gone.
  CloseContextMenu();
  auto* menu = new CPopupMenuMgr(kind);
  CGumpManager::AddGump(menu, nullptr);
  if (menu->MoreButton()) CGumpManager::AddGump(menu->MoreButton(), menu);
  menu->BringToFront(true);
  g_menu = menu;
  g_ContextMenu.open = true;
}

void CloseContextMenu() {
  g_ContextMenu.open = false;
  if (!g_menu) return;
  CPopupMenuMgr* menu = g_menu;
  // Cleared before the delete, so that a close arriving during the destruction finds no menu and
  // cannot delete it twice.
  g_menu = nullptr;
  RedrawObject(menu->menuSerial);
  delete menu;
}

bool IsContextMenuOpen() { return g_ContextMenu.open; }

bool IsPointOverContextMenu(int32_t px, int32_t py) {
  if (!g_menu || !g_ContextMenu.open) return false;
  const ScreenRect r = g_menu->ScreenRectangle();
  return px >= r.left && px < r.right && py >= r.top && py < r.bottom;
}

CPopupMenuMgr* OpenContextMenuGump() { return g_menu; }

bool SendContextMenuRequest(uint32_t serial) {
  PacketBuilder p = BuildGeneralInfoPacket(kInfoOutContextMenuRequest);
  PacketWriteInt(p, serial);
  return SendPacket(p);
}

bool SendContextMenuChoice(uint32_t serial, uint16_t tag) {
  PacketBuilder p = BuildGeneralInfoPacket(kInfoOutContextMenuChoice);
  PacketWriteInt(p, serial);
  PacketWriteShort(p, tag);
  return SendPacket(p);
}
