/*
 * Builds the menu bar from two frame pictures, a toggle and seven buttons, and sends each button
 * press to a free function that opens a window or asks the server for one. The toggle's state
 * alone decides between the open strip and the stub, and drawing, hit test and child lookup each
 * read it afresh. The bar enters itself in CGumpManager::menubarGump when constructed and takes
 * itself out when destroyed, which is how MaintainMenubar knows whether one exists.
 */
#include "windows/MenubarGump.h"

#include "app/EntryLinks.h"
#include "app/MemoryManager.h"
#include "comm/CommServices.h"
#include "comm/ContextHelp.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "gumps/ToggleControl.h"
#include "app/KOCfg.h"
#include "net/ClientPackets.h"
#include "net/NetServices.h"
#include "net/PacketManager.h"
#include "windows/SkillValues.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

CGump* g_ContextHelpButton = nullptr;

namespace {

// Combined with the player's own serial, so that a double-click packet asks for the paperdoll:
// serial 0x1234 goes out as 0x80001234.
constexpr uint32_t kPaperdollRequestBit = 0x80000000u;
constexpr int32_t kBackpackLayer = 21;
constexpr uint8_t kStatusRequestSkills = 5;
constexpr int32_t kToggleX = 5, kToggleY = 3, kButtonY = 1;
constexpr int32_t kToggleFont = 1, kToggleHue = 902;


CPlayerMobile* ThePlayer() { return WorldLists::player; }   // cleared as the player goes

void Send(const ClientPacket& packet) { NetServicesSlot::Get().SendPacket(packet); }

}  // namespace

CMenubarGump::CMenubarGump() {
  className = "CMenubarGump";
  x = y = 0;
  width = kOpenWidth;
  height = kHeight;
  rowLength = RowLengthFor(width);
  // Frame 0 is the open strip and frame 1 the stub; drawing and hit test pick by these indexes.
  AllocateFrames(2);
  DrawResizePic(kFrameArt, MakeFrameBitmap(0, kOpenWidth, kHeight));
  DrawResizePic(kFrameArt, MakeFrameBitmap(1, kStubWidth, kHeight));
  toggle = new CToggleControlGump(kToggleX, kToggleY, 0, kToggleOffArt, kToggleOnArt, kToggleFont, kToggleHue, "", 1,
                                  0, 0);
  CGumpManager::AddGump(toggle.get(), this);
  const int32_t w1 = GumpArtWidth(kWideArt), w2 = GumpArtWidth(kNarrowArt);
  struct Row {
    int32_t x, art;
    GumpCommand action;
  };
  // Each button starts where the one before it ends. With w1 = 100 and w2 = 60 the first six stand
  // at 30, 130, 190, 250, 310 and 410, and the last at 3 * 170 = 510, which is again 410 + w1.
  const Row rows[kButtons] = {
      {30, kWideArt, OpenRadar},
      {30 + w1, kNarrowArt, OpenOwnPaperdollButton},
      {30 + w1 + w2, kNarrowArt, OpenBackpack},
      {30 + w1 + 2 * w2, kNarrowArt, OpenJournal},
      {30 + w1 + 3 * w2, kWideArt, RequestSkills},
      {30 + 2 * w1 + 3 * w2, kWideArt, RequestHelp},
      {3 * (w1 + w2 + 10), kWideArt, OpenContextHelp},
  };
  for (int32_t i = 0; i < kButtons; ++i) {
    auto* b = new CTextButtonGump(rows[i].x, kButtonY, this, CButtonGump::kPush, 0, rows[i].action, rows[i].art,
                                  rows[i].art, 0);
    // kLabels holds six entries, so the seventh button must not index it and gets literal text.
    if (i < 6)
      b->SetLabel(kLabels[i]);
    else
      b->SetLabelText(u"< ? >");
    buttons[i] = b;
    CGumpManager::AddGump(b, this);
  }
  buttons[6]->hoverArt = kWideArt;
  g_ContextHelpButton = buttons[6];
  CGumpManager::menubarGump = this;
}

CMenubarGump::~CMenubarGump() {
  // Both globals are cleared only while they still point at this bar, so destroying an old bar
  // cannot wipe out the entry of a newer one.
  if (CGumpManager::menubarGump == this) CGumpManager::menubarGump = nullptr;
  if (g_ContextHelpButton == buttons[6]) g_ContextHelpButton = nullptr;
}

bool CMenubarGump::Expanded() const { return toggle && toggle->state != 0; }

void CMenubarGump::Draw(const ScreenRect& dirty) {
  // Visibility is settled anew at each drawing, so the bar appears and vanishes with the world
  // without being told.
  visible = InGame() ? 1 : 0;
  if (!visible) return;
  const bool open = Expanded();
  width = open ? kOpenWidth : kStubWidth;
  // The row length derives from the width and has to be recomputed whenever the width switches
  // between 610 and 30.
  rowLength = RowLengthFor(width);
  if (Image16* frame = FrameBitmap(open ? 0 : 1)) BlitFrame(*frame, frame->width, dirty, SpanCopyTransparent);
  for (CGump* c = lastChild; c;) {
    // The next child is read before this one draws, so the walk does not depend on the child
    // afterwards.
    CGump* before = c->prev;
    if (open || c == toggle.get()) c->Draw(dirty);
    c = before;
  }
}

bool CMenubarGump::HitTest(int32_t px, int32_t py) {
  if (!visible || !InGame()) return false;
  const Image16* frame = FrameBitmap(Expanded() ? 0 : 1);
  if (!frame || px < 0 || py < 0 || px >= frame->width || py >= frame->height) return false;
  return frame->at(px, py) != 0;
}

CGump* CMenubarGump::GetGumpAt(int32_t px, int32_t py, CGump* excluded) {
  if (!HitTest(px, py)) return nullptr;
  // Collapsed, only the toggle answers.
  if (!Expanded()) {
    // The toggle tests points relative to its own corner: with the toggle at 5, 3, the bar's point
    // 12, 10 becomes 7, 7.
    if (toggle && toggle.get() != excluded && toggle->HitTest(px - toggle->x, py - toggle->y)) return toggle.get();
    return this;
  }
  return CGump::GetGumpAt(px, py, excluded);
}

void CMenubarGump::OnLButtonUp(int32_t, int32_t) {
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
}

void CMenubarGump::OnRButtonUp(int32_t, int32_t) {
  // The capture is given up before the deletion, or the mouse manager would keep a pointer to a
  // destroyed window. Nothing may touch the bar's members after the delete.
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
  delete this;
}

void MaintainMenubar() {
  // A reference to the manager's own pointer: the constructor fills it and the destructor empties
  // it, so neither branch below assigns it.
  CGump*& bar = CGumpManager::menubarGump;
  if (!bar && !g_Config.disableMenubar && InGame()) {
    CGumpManager::AddGump(new CMenubarGump, nullptr);
    return;
  }
  if (bar && g_Config.disableMenubar) {
    delete bar;
    return;
  }
  if (bar && CGumpManager::head != bar) bar->BringToFront(true);
}

void OpenRadar(CGump*) { CGumpManager::OpenGump(nullptr, 5010, nullptr, false, false); }

void OpenOwnPaperdollButton(CGump*) {
  if (CPlayerMobile* p = ThePlayer()) Send(BuildDoubleClickPacket(p->serial() | kPaperdollRequestBit));
}

void OpenBackpack(CGump*) {
  CPlayerMobile* p = ThePlayer();
  if (p && p->layers[kBackpackLayer]) Send(BuildDoubleClickPacket(p->layers[kBackpackLayer]->serial()));
}

void OpenJournal(CGump*) { CGumpManager::OpenGump(nullptr, 7, nullptr, false, false); }

void RequestSkills(CGump*) {
  CPlayerMobile* p = ThePlayer();
  // Without a player nothing is sent, and the skill window is not marked as requested either.
  if (!p) return;
  Send(BuildStatusRequestPacket(kStatusRequestSkills, p->serial()));
  SetSkillGumpRequested(true);
}

void RequestHelp(CGump*) { SpeechLineServicesSlot::Get().SendHelpRequest(); }

void OpenContextHelp(CGump*) { ContextHelpServicesSlot::Get().ContextHelp(); }
