/*
 * Builds the small confirmation and waiting windows of the login screens, painting each as one
 * frame bitmap in its constructor and adding buttons as children. Clicks and Enter reach the login
 * road through ConfirmationStepsSlot, or run the callback the caller passed in. A character
 * confirmation brings the character window back from its destructor, so the player has a window to
 * return to however it is deleted. The modal boxes share the single CGumpManager::modal pointer,
 * which a box claims when made and gives up only if it still holds it.
 */
#include "login/ConfirmGumps.h"

#include <string>

#include "automation/AutomationServices.h"
#include "data/FontManager.h"
#include "data/UniFont.h"
#include "gumps/GumpManager.h"
#include "gumps/HTMLBox.h"
#include "gumps/InputControl.h"
#include "gumps/MouseManager.h"
#include "login/LoginRoadServices.h"
#include "render/GraphicManager.h"
#include "render/GumpArt.h"

namespace {

// "%s" of a message filled with a name, the name kept whole.
std::string WithName(const char* format, const char* name) {
  // The format must hold a "%s", since replacing at npos throws. Only the first is filled, by
  // plain replacement rather than printf, so percent signs in the name come out unchanged; a null
  // name leaves nothing in its place.
  std::string text(format);
  const size_t at = text.find("%s");
  text.replace(at, 2, name ? name : "");
  return text;
}

void DeleteCharacter(CGump* confirmation) { ConfirmationStepsSlot::Get().DeleteCharacter(confirmation); }
void PlayCharacter(CGump* confirmation) { ConfirmationStepsSlot::Get().PlayCharacter(confirmation); }

}  // namespace

void CConfirmGump::OnLButtonDown(int32_t px, int32_t py) { DragPress(this, &drag, px, py, true); }
void CConfirmGump::OnLButtonUp(int32_t, int32_t) { DragRelease(&drag); }
void CConfirmGump::OnMouseMove(int32_t px, int32_t py) { DragMove(this, &drag, px, py); }

Image16& CConfirmGump::MakeFrame(int32_t w, int32_t h) {
  width = w;
  height = h;
  rowLength = w;
  AllocateFrames(1);
  return MakeFrameBitmap(0, w, h);
}

CButtonGump* CConfirmGump::AddButton(int32_t bx, int32_t by, const int32_t (&arts)[3], GumpCommand callback) {
  auto* button = new CButtonGump(bx, by, this, CButtonGump::kPush, 0, callback, arts[0], arts[1], 0);
  button->hoverArt = arts[2];
  CGumpManager::AddGump(button, this);
  return button;
}

void CConfirmGump::WriteText(int32_t tx, int32_t ty, int32_t font, const char* text, int32_t wrap,
                             const ScreenRect& clip, bool centre) {
  Image16* frame = FrameBitmap(0);
  // Without a frame the text is silently dropped, so a constructor has to call MakeFrame first.
  if (!frame) return;
  FontManager::DrawstringBuf(tx, ty, font, kTextHue, text, wrap, frame->data(), frame->width, clip, 0, 0, centre);
}

CCharacterConfirmGump::~CCharacterConfirmGump() { LoginRoadServicesSlot::Get().ShowCharacterGump(); }

void CCharacterConfirmGump::OnRButtonUp(int32_t, int32_t) {
  // The capture goes back while the window still exists; after the delete no member may be
  // touched.
  MouseManager::SetCapture(nullptr);
  delete this;
}

void CCharacterConfirmGump::OnChildEscape() { OnRButtonUp(0, 0); }

CDeleteCharGump::CDeleteCharGump(const char* name, int32_t) {
  className = "DeleteChar gump";
  gumpArtId = kFrameArt;
  int32_t cw = 0, ch = 0;
  GetGumpArtSize(kFrameArt, &cw, &ch);
  // The frame art sets the border, one art size on each side of a text area of 268 by 124: an art
  // of 20 by 20 would make a window of 308 by 164.
  Image16& frame = MakeFrame(2 * cw + kTextWidth, 2 * ch + kTextHeight);
  x = GetGameWindowHalfWidth() - width / 2;
  y = GetGameWindowHalfHeight() - height / 2;
  DrawResizePic(kFrameArt, frame);
  // Wrapping at width - 120 from x 60 leaves 60 free on both sides, while the clip keeps a long
  // name off the border.
  WriteText(kTextX, kTextY, kFont, WithName("Permanently delete %s?", name).c_str(), width - kTextMargin,
            ScreenRect{cw, ch, cw + kTextWidth, ch + kTextHeight}, true);
  int32_t bw = 0, bh = 0;
  GetGumpArtSize(kCancelArts[0], &bw, &bh);
  // Four button widths are centred: confirm in the first, cancel in the last, two left empty
  // between. With a width of 400 and buttons 60 wide, left is 80, confirm spans 80 to 140 and
  // cancel 260 to 320.
  const int32_t left = (width - 4 * bw) / 2;
  AddButton(left, height - 2 * bh, kConfirmArts, DeleteCharacter);
  AddButton(left + 3 * bw, height - 2 * bh, kCancelArts, CloseOwnerGump);
}

void CDeleteCharGump::OnChildEnter() { DeleteCharacter(this); }

CPlayCharGump::CPlayCharGump(const char* name, int32_t) {
  className = "PlayChar gump";
  gumpArtId = kArt;
  int32_t w = 0, h = 0;
  GetGumpArtSize(kArt, &w, &h);
  Image16& frame = MakeFrame(w, h);
  x = kX;
  y = kY;
  DrawGumpArt(SpanCopyTransparent, kArt, 0, 0, frame.data(), frame.width, frame.height);
  const ScreenRect whole{0, 0, w, h};
  WriteText(kTextX, kPasswordY, kFont, "Password", w - kTextMargin, whole, false);
  WriteText(kTextX, kQuestionY, kFont, WithName("Play as %s?", name).c_str(), w - kTextMargin, whole, false);
  AddButton(kOkX, kButtonY, kOkArts, PlayCharacter);
  AddButton(kCancelX, kButtonY, kCancelArts, CloseOwnerGump);

  passwordField = new CInputControlGump(kFieldX, kFieldY, this, kFieldArt, kFieldArt, CInputFieldGump::kModeText,
                                        kPasswordLimit, kFieldFont, kTextHue, 1, 0, 0);
  passwordField->hoverArt = kFieldHoverArt;
  passwordField->alternateArt = kFieldAlternateArt;
  passwordField->leftMargin = kFieldLeftMargin;
  passwordField->topMargin = kFieldTopMargin;
  passwordField->password = 1;
  passwordField->alternate = 1;
  CGumpManager::AddGump(passwordField, this);
  // Set directly as the window opens: the field that had the focus is not
  // asked to commit.
  CGumpManager::focus = passwordField;
  // Painted last, once the arts, margins and password mark set above are in place.
  passwordField->Redraw();
}

const char* CPlayCharGump::Password() const { return passwordField ? passwordField->Text() : ""; }

bool CPlayCharGump::HitTest(int32_t px, int32_t py) { return InsideOwnRectangle(px, py); }
void CPlayCharGump::OnChildEnter() { PlayCharacter(this); }

CModalBoxGump::CModalBoxGump(const char* name, void* context) : ownerContext(context) {
  className = name;
  gumpArtId = kArt;
  int32_t w = 0, h = 0;
  GetGumpArtSize(kArt, &w, &h);
  Image16& frame = MakeFrame(w, h);
  x = GetGameWindowHalfWidth() - w / 2;
  y = GetGameWindowHalfHeight() - h / 2;
  CGumpManager::modal = this;
  DrawGumpArt(SpanCopyTransparent, kArt, 0, 0, frame.data(), frame.width, frame.height);
}

CModalBoxGump::CModalBoxGump(const char* name, void* context, int32_t w, int32_t h) : ownerContext(context) {
  className = name;
  gumpArtId = kArt;
  MakeFrame(w, h);
  x = GetGameWindowHalfWidth() - w / 2;
  y = GetGameWindowHalfHeight() - h / 2;
}

CModalBoxGump::~CModalBoxGump() {
  // A newer box may have taken the pointer, and the sized kind never claims it, so it is cleared
  // only while it still names this window.
  if (CGumpManager::modal == this) CGumpManager::modal = nullptr;
}

void CModalBoxGump::OnRButtonUp(int32_t, int32_t) { MouseManager::SetCapture(nullptr); }

CYesNoGump::CYesNoGump(const char* message, GumpCommand yes, GumpCommand no, void* context)
    : CModalBoxGump("YesNo gump", context) {
  // The text column runs from x 33 to 148 (33 + 115), and the clip ends at y 63, which keeps a
  // long message above the buttons at 75.
  WriteText(kTextX, kTextY, kFont, message, kTextWidth, kTextClip, false);
  AddButton(kYesX, kButtonY, kYesArts, yes);
  AddButton(kNoX, kButtonY, kNoArts, no);
}

CYesNoGump* CYesNoGump::Open(const char* message, GumpCommand yes, GumpCommand no, void* context) {
  auto* box = new CYesNoGump(message, yes, no, context);
  CGumpManager::AddGump(box, nullptr);
  // The reference is taken before the event, because an answer given inside it may delete the box;
  // afterwards the raw pointer counts only if the reference is still alive.
  const LiveRef<CGump> filed = box;
  AutomationServicesSlot::Get().NotifyWindowEvent(kOpenedEvent, box, message ? message : "");
  return filed.get() ? box : nullptr;
}

CYesNoGump::CYesNoGump(const char16_t* html, GumpCommand button, void* context)
    : CModalBoxGump("YesNo gump", context, kHtmlWidth, kHtmlHeight) {
  Image16& frame = *FrameBitmap(0);
  DrawResizePicInRect(0, 0, kHtmlWidth, kHtmlHeight, kHtmlFrameArt, frame);
  DrawResizePicInRect(kHtmlPanel.left, kHtmlPanel.top, kHtmlPanel.right - kHtmlPanel.left,
                      kHtmlPanel.bottom - kHtmlPanel.top, kHtmlPanelArt, frame);
  htmlBox = new HTMLBox(this, 0, kHtmlTextFlags, false, true);
  htmlBox->SetText(html ? html : u"", kHtmlTextColour);
  htmlBox->SetRect(kHtmlTextX, kHtmlTextY, kHtmlTextWidth, kHtmlTextHeight);
  int32_t bw = 0, bh = 0;
  GetGumpArtSize(kYesArts[0], &bw, &bh);
  // The button is centred on x and ends 10 above the lower edge: an art of 60 by 20 lands at 170,
  // 270, below the panel's end at 260.
  AddButton(kHtmlWidth / 2 - bw / 2, kHtmlHeight - bh - kHtmlButtonBottom, kYesArts, button);
}

CYesNoGump* CYesNoGump::CYesNoGumpHtml(const char16_t* html, GumpCommand button, void* context) {
  return new CYesNoGump(html, button, context);
}

bool CYesNoGump::HitTest(int32_t px, int32_t py) { return InsideOwnRectangle(px, py); }

CIGR_SaveGump::CIGR_SaveGump(const char16_t* message, void* context) : CModalBoxGump("IGRSave gump", context) {
  Image16* frame = FrameBitmap(0);
  // A null message leaves the bare box, already modal from the base constructor.
  if (!frame || !message) return;
  UnicodeDrawString(frame->data(), frame->width, message, kTextX, kTextY, kTextColour,
                    ScreenRect{kTextX, kTextY, width - kTextX, height - kTextY});
}
