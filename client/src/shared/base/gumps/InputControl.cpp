/*
 * Keeps an entry field's text as a zero-terminated byte buffer and gives CInputFieldGump the 8-bit
 * editing, measuring and drawing it overrides. Redraw composes the field's bitmap in layers:
 * background, text, then whatever a subclass puts on top. Text changes through SetText, InsertChar
 * or EraseChar do not repaint, so a caller must follow them with Redraw. A player pick runs from
 * the double click through the target callback to the name packet, and g_pickOwner carries the
 * field between those steps.
 */
#include "gumps/InputControl.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "app/App.h"
#include "comm/CommServices.h"
#include "data/FontManager.h"
#include "gumps/GumpManager.h"
#include "net/ClientPackets.h"
#include "net/NetServices.h"
#include "net/PacketFields.h"
#include "render/DrawItem.h"
#include "render/Spans.h"
#include "world/WorldObject.h"

namespace {

// The field that waits for the name of the player it picked.
LiveRef<CInputControlGump> g_pickOwner;

void ShowSystemText(const char* text) { SpeechOut().SystemMessage(text, 0, 3); }

// The field's own text widened: every unit is one byte.
std::string Narrow(const std::u16string& wide) {
  std::string narrow;
  // Drops the high byte; nothing is lost for text from WideText, whose units are all 0 to 255.
  for (char16_t u : wide) narrow.push_back(char(uint8_t(u)));
  return narrow;
}

}  // namespace

CInputControlGump::CInputControlGump(int32_t x0, int32_t y0, CGump*, int32_t art, int32_t readOnlyArt0,
                                     int32_t mode0, int32_t maximum0, int32_t font0, int32_t hue0,
                                     int32_t clickToFocus0, int32_t centred0, int32_t width0)
    : CInputFieldGump(x0, y0, art, readOnlyArt0, mode0, maximum0, font0, hue0, clickToFocus0, centred0, width0) {
  className = "InputControl gump";
  // Virtual calls in a constructor stop at this class, so a subclass with its own painting has to
  // redraw again in its own constructor.
  Redraw();
}

CInputControlGump* CInputControlGump::CInputControlGumpPlain(int32_t x, int32_t y, CGump* parent, int32_t width,
                                                             int32_t height, int32_t mode, int32_t maximum,
                                                             int32_t font, int32_t hue, int32_t clickToFocus,
                                                             int32_t centred, int32_t threePieceFlag) {
  auto* field = new CInputControlGump(x, y, parent, 0, 0, mode, maximum, font, hue, clickToFocus, centred, 0);
  field->MakeArtless(width, height, threePieceFlag);
  // The constructor's Redraw ran before MakeArtless set the size and the three-piece flag, so the
  // field is composed again here.
  field->Redraw();
  return field;
}

CInputControlGump::~CInputControlGump() {
  // Lets go of the pick when its field dies, so a name that arrives later finds no owner and is
  // ignored.
  if (g_pickOwner == this) g_pickOwner = nullptr;
}

int32_t CInputControlGump::TextLength() const { return int32_t(strnlen(text, kTextSize - 1)); }

void CInputControlGump::SetText(const char* value, size_t limit) {
  // A null value counts as empty text. With limit 29, a 40-character name gives n = 29; with the
  // default limit n stops at 183, which leaves text[183] for the terminator.
  const size_t n = value ? strnlen(value, std::min(limit, kTextSize - 1)) : 0;
  // memmove allows value to point into this same buffer.
  memmove(text, value ? value : "", n);
  text[n] = '\0';
  // Shorter text may end before the old caret or scroll position: with both at 10 and a new text
  // of 4 characters, both become 4.
  caret = std::clamp(caret, 0, int32_t(n));
  firstVisible = std::clamp(firstVisible, 0, int32_t(n));
}

void CInputControlGump::SetTextFromAutomation(const char* value) {
  SetText(value, kAutomationTextLimit);
  Redraw();
}

// The min keeps the pointer at or before the terminator, so a scroll position past the end gives
// an empty string.
const char* CInputControlGump::VisibleText() const { return text + std::min(firstVisible, TextLength()); }

void CInputControlGump::InsertChar(int32_t at, uint32_t ch) {
  const int32_t length = TextLength();
  if (length >= int32_t(kTextSize) - 1 || at < 0 || at > length) return;
  // The extra byte moves the terminator along with the tail. Inserting at 1 in "abc" shifts "bc"
  // and its zero, 3 bytes, up by one. The length check above guarantees room for this.
  memmove(text + at + 1, text + at, size_t(length - at) + 1);
  text[at] = char(uint8_t(ch));
}

void CInputControlGump::EraseChar(int32_t at) {
  const int32_t length = TextLength();
  if (at < 0 || at >= length) return;
  // The count covers the terminator too: erasing index 1 of "abc" moves "c" and its zero, leaving
  // "ac".
  memmove(text + at, text + at + 1, size_t(length - at));
}

bool CInputControlGump::AcceptsChar(uint32_t ch) {
  if (ch > 255 || !FontManager::HasGlyph(font, int32_t(ch))) return false;
  const bool digit = ch >= '0' && ch <= '9';
  // Digits and separators pass here even when IsInvalidNameChar rejects them. If alphanumericOnly
  // is also set, the next test still removes the separators.
  if (nameCharsOnly && IsInvalidNameChar(int(ch)) && !IsNameSeparatorChar(int(ch)) && !digit) return false;
  if (alphanumericOnly && !(digit || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'))) return false;
  return true;
}

int32_t CInputControlGump::CharsInWidthFrom(int32_t first, int32_t w) {
  return FontManager::CharsInWidth(font, text + std::clamp(first, 0, TextLength()), w);
}

int32_t CInputControlGump::WidthOf(int32_t first, int32_t count) {
  if (count <= 0) return 0;
  return FontManager::StringWidthN(font, count, text + std::clamp(first, 0, TextLength()));
}

int32_t CInputControlGump::CharWidthAt(int32_t at) {
  if (at < 0 || at >= TextLength()) return 0;
  // The cast keeps characters above 127 from becoming negative glyph numbers where char is signed.
  return FontManager::GetGlyphWidth(font, uint8_t(text[at]));
}

// Measures the text with a trailing "_" so that room for the caret is counted. A multi-line field
// compares its wrapped height with the box, a single line its width with the box less 6 pixels; an
// exact fit already counts as overflow.
bool CInputControlGump::OverflowsBox() {
  const std::string withCaret = std::string(text) + "_";
  if (multiLine) {
    int32_t widest = 0, total = 0, first = 0;
    FontManager::CalcInfoWrap(font, withCaret.c_str(), width - 6, &widest, &total, &first, 0);
    return total >= height;
  }
  int32_t w = 0;
  FontManager::CalcInfo(font, withCaret.c_str(), &w, nullptr, nullptr);
  return w >= width - 6;
}

// Measures from the first visible character, so the result is relative to firstVisible and not to
// the start of the text. A password is measured as a row of asterisks, one per remaining
// character, because the real letters have other widths.
int32_t CInputControlGump::CaretIndexAt(int32_t px, int32_t py) {
  const char* shown = VisibleText();
  if (password) return FontManager::CharsInWidth(font, std::string(strlen(shown), '*').c_str(), px - 1);
  if (multiLine) return FontManager::TruncateToFit(font, shown, width - 6, px - 1, py);
  return FontManager::CharsInWidth(font, shown, px - 1);
}

void CInputControlGump::Redraw() {
  Image16* bitmap = FrameBitmap(0);
  if (!bitmap) return;
  PaintFieldBackground(*bitmap);
  ComposeText(*bitmap);
  PaintOverText(*bitmap);
}

std::u16string CInputControlGump::WideText() const {
  const char* end = text + TextLength();
  std::u16string wide;
  // Going through uint8_t prevents sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
  for (const char* p = text; p != end; ++p) wide.push_back(char16_t(uint8_t(*p)));
  return wide;
}

int32_t CInputControlGump::LineY() {
  int32_t offset = 0;
  // A fixed sample is measured instead of the field's text, so the line's y does not shift with
  // what is typed.
  FontManager::CalcInfo(font, "Aq", nullptr, nullptr, &offset);
  return topMargin + offset;
}

void CInputControlGump::PaintLine(Image16& bitmap, int32_t px, int32_t py, const std::u16string& line,
                                  bool caretColour) {
  FontManager::Drawstring(px, py, font, caretColour ? kCaretHue : TextHue(), Narrow(line).c_str(), bitmap.data(),
                          bitmap.width, TextClip());
}

int32_t CInputControlGump::LineWidth(const std::u16string& line, int32_t count) {
  return FontManager::StringWidthN(font, count, Narrow(line).c_str());
}

void CInputControlGump::PaintWrapped(Image16& bitmap, const std::u16string& wrapped, int32_t wrapWidth) {
  FontManager::DrawstringBuf(leftMargin, topMargin, font, TextHue(), Narrow(wrapped).c_str(), wrapWidth,
                             bitmap.data(), bitmap.width, TextClip(), 0, 0, false);
}

// Takes the same font as PaintWrapped; the wrapped string and wrapWidth must match too, or the
// position found will not lie on the drawn text.
void CInputControlGump::WrapEnd(const std::u16string& wrapped, int32_t position, int32_t wrapWidth, int32_t* px,
                                int32_t* py) {
  FontManager::GetStringWrapEndXY(font, position, Narrow(wrapped).c_str(), wrapWidth, px, py);
}

void CInputControlGump::PaintCut(Image16& bitmap, const std::u16string& line) {
  FontManager::DrawStringBufEllips(leftMargin, LineY(), font, TextHue(), Narrow(line).c_str(), bitmap.data(),
                                   bitmap.width, TextClip());
}

void CInputControlGump::OnDoubleClick() {
  // A target cursor that is already up is left alone, and the double click then only gets the base
  // class's handling.
  if (playerPick && !g_App.targeting) {
    ShowSystemText("Select a player.");
    g_pickOwner = this;
    BeginTargeting();
    g_App.targetKind = 2;
    g_App.targetCallback = PlayerPickCallback;
  }
  CInputFieldGump::OnDoubleClick();
}

CInputControlGump* CInputControlGump::PickOwner() { return g_pickOwner.get(); }

void CInputControlGump::PlayerPickCallback(CDrawItem* picked) {
  CInputControlGump* owner = PickOwner();
  if (picked && picked->IsMobile() && owner) {
    auto* mobile = dynamic_cast<CDynamicObj*>(picked);
    const uint32_t serial = mobile ? mobile->serial() : 0;
    // The serial and placeholder text are set before the parent is told, so its OnChildKey already
    // sees the new value. The field stays the pick owner until the name arrives.
    owner->number = int32_t(serial);
    owner->SetText("(mobile)");
    owner->Redraw();
    if (owner->parent) owner->parent->OnChildKey(owner);
    NetServicesSlot::Get().SendPacket(BuildNameRequestPacket(serial));
  } else {
    ShowSystemText("Not a mobile.");
  }
  // Targeting ends on both outcomes, so after a wrong pick the player has to double-click the
  // field again.
  EndTargeting();
  g_App.pendingTarget = 0;
}

void CInputControlGump::ReceivePickedName(const char* name) {
  CInputControlGump* owner = PickOwner();
  if (!owner) return;
  owner->SetText(name, kPickedNameLimit);
  owner->Redraw();
  // Forgetting the owner makes each pick take one answer; a further one changes nothing.
  g_pickOwner = nullptr;
}

void CInputControlGump::ForgetPickOwner() { g_pickOwner = nullptr; }

void HandleNameAnswer(const PacketView& packet) {
  constexpr size_t kNameBytes = 30;
  // Positions count from the end of the header: the serial, then the name.
  int32_t pos = 0;
  // The serial's value is dropped; the read is there to move pos on to the name.
  FieldU32(packet, pos);
  // The name ends at its terminator, at its 30 bytes or at the packet's end.
  std::string_view name;
  PacketReadString(packet, pos, name);
  // A string_view need not end in a zero, so the name is copied into a string first. A name
  // filling all 30 bytes is then cut to 29 characters by ReceivePickedName.
  CInputControlGump::ReceivePickedName(std::string(name.substr(0, kNameBytes)).c_str());
}

CInputControlSub::CInputControlSub(int32_t x0, int32_t y0, CGump* parent0, int32_t art, int32_t readOnlyArt0,
                                   int32_t mode0, int32_t maximum0, int32_t font0, int32_t hue0,
                                   int32_t clickToFocus0, int32_t centred0, int32_t width0)
    : CInputControlGump(x0, y0, parent0, art, readOnlyArt0, mode0, maximum0, font0, hue0, clickToFocus0, centred0,
                        width0) {
  // The base constructor painted with its own background and hue, since this class's overrides
  // were not yet in effect; this pass uses them.
  Redraw();
}

void CInputControlSub::PaintFieldBackground(Image16& bitmap) {
  // The same bitmap is reused for every redraw, so old text and icon pixels are wiped before the
  // frame is drawn.
  std::fill(bitmap.pixels.begin(), bitmap.pixels.end(), uint16_t(0));
  DrawResizePic(kFrameArt, bitmap);
}

// A hue of 0 means not set. The alternate hue wins over the hover hue when both apply, and the
// plain hue is the fallback.
uint16_t CInputControlSub::TextHue() const {
  if (alternateHue && alternate) return alternateHue;
  if (hoverHue && hovered) return hoverHue;
  return hue;
}

void CInputControlSub::PaintOverText(Image16& bitmap) {
  if (iconArt == -1) return;
  int32_t iconWidth = 0, iconHeight = 0;
  GetGumpArtSize(iconArt, &iconWidth, &iconHeight);
  // The icon ends 3 pixels short of the right edge: in a field 200 wide, a 16-pixel icon starts at
  // x = 181.
  DrawGumpArt(SpanCopyTransparent, iconArt, width - iconWidth - 3, 2, bitmap.data(), bitmap.width, bitmap.height);
}
