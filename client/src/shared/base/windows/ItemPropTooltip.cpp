/*
 * Turns an older-style property message into an overhead label. ShowPropertyTooltip finds the
 * object, builds the gump, hands it the lines and the argument text, and calls Render last,
 * because Render composes the text from what was stored by then. Render measures both texts,
 * writes them to the journal, has RenderText draw them into the frame bitmap and then places the
 * label. The gump stays hidden until that is done.
 */
#include "windows/ItemPropTooltip.h"

#include <algorithm>

#include "app/KOCfg.h"
#include "app/UniString.h"
#include "comm/TextManager.h"
#include "data/LanguageManager.h"
#include "data/UniFont.h"
#include "gumps/GumpManager.h"
#include "net/GeneralInfoPackets.h"
#include "world/ObjectManager.h"
#include "world/WorldObject.h"

namespace {

std::u16string Cliloc(int32_t number) {
  UniString s;
  GetClilocString(s, number, 0);
  return s.c_str() ? std::u16string(s.c_str()) : std::u16string();
}

// An older label of the same object goes before the new one is linked;
// quietly, since the walk holds the next text (the new label's making
// stacks the chain).
CObj* WithoutOlderLabel(CObj* object) {
  if (!object) return nullptr;
  // The older link is read before the deletion, since b can't be used afterwards.
  for (CBarkGump* b = object->barks; b;) {
    CBarkGump* next = b->older;
    if (b->IsItemPropTooltip()) DeleteBarkQuietly(b);
    b = next;
  }
  return object;
}

uint16_t White() { return g_Config.use565 ? 0xFFFF : 0x7FFF; }

}  // namespace

// The older label is removed while the base class's arguments are evaluated, so it is gone before
// the base constructor runs with the same object.
CItemPropTooltipGump::CItemPropTooltipGump(int32_t nameNumber, CGump* ownerGump, CObj* obj)
    : CUnicodeBarkGump(WithoutOlderLabel(obj), Cliloc(nameNumber).c_str(), kHue, uint16_t(g_Config.barkFontNumber),
                       "enu", ownerGump) {
  className = "item prop tooltip";
  // A contained item whose container shows no window got no object: it
  // goes at the next update, as any such bark.
  if (object) displayTime = uint32_t(g_Config.barkTimeModifier) * kLifePerModifier;
  // Nothing shows until the lines are in and it is rendered.
  visible = 0;
}

// Lines past kMaxLines are dropped without notice.
void CItemPropTooltipGump::AddLine(uint32_t number, int16_t value) {
  if (lines.size() < kMaxLines) lines.push_back({number, value});
}

// The text needs no terminator: copying stops at the first zero byte or at length. A null text
// still sets hasArgs, so the crafter label appears with nothing after it.
void CItemPropTooltipGump::SetArgs(const char* text, size_t length) {
  args.assign(text ? text : "", text ? strnlen(text, length) : 0);
  hasArgs = true;
}

void CItemPropTooltipGump::Render() {
  label.clear();
  if (hasArgs) label = Cliloc(kCrafterLabel) + u" " + std::u16string(args.begin(), args.end()) + u" ";
  // An unidentified object shows only the unidentified text, even when lines were added. Otherwise
  // lines A with value 5 and B with -1 give "[A: 5/B]".
  if (!lines.empty() || !identified) {
    label += u"[";
    if (!identified) {
      label += Cliloc(kUnidentifiedLabel);
    } else {
      for (size_t i = 0; i < lines.size(); ++i) {
        if (i) label += u"/";
        label += Cliloc(int32_t(lines[i].number));
        if (lines[i].value != -1) {
          const std::string v = std::to_string(lines[i].value);
          label += u": " + std::u16string(v.begin(), v.end());
        }
      }
    }
    label += u"]";
  }
  // The current font is shared by all text drawing, so it is put back after measuring. RenderText
  // selects the same font, which keeps these sizes valid there.
  const int32_t savedFont = UnicodeGetFont();
  UnicodeSetFont(g_Config.barkFontNumber);
  int32_t nw = 0, nh = 0, lw = 0, lh = 0, base = 0;
  UnicodeCalcInfo(wide.c_str(), &nw, &nh, &base);
  if (!label.empty()) UnicodeCalcInfo(label.c_str(), &lw, &lh, &base);
  UnicodeSetFont(savedFont);
  // A name 60 wide over a label 100 wide gives a width of 104; RenderText then starts the name at
  // 22 and the label at 2.
  width = std::max(nw, lw) + 4;
  height = kFrameHeight + lh;
  rowLength = width;
  TextManager::AddUnicodeMessage(wide.c_str(), kHue);
  if (!label.empty()) TextManager::AddUnicodeMessage(label.c_str(), kHue);
  RenderText(hue, true);
  unclampedX = anchorX - width / 2;
  unclampedY = anchorY - height;
  ClampToLimits();
  StackBarks();
  visible = object != nullptr;
}

void CItemPropTooltipGump::RenderText(uint16_t textHue, bool) {
  Image16& bitmap = MakeFrameBitmap(0, width, height);
  const ScreenRect clip{0, 0, bitmap.width, bitmap.height};
  const int32_t savedFont = UnicodeGetFont();
  UnicodeSetFont(g_Config.barkFontNumber);
  const int32_t nameWidth = UnicodeStringWidth(wide.c_str());
  UnicodeDrawString(bitmap.data(), bitmap.width, wide.c_str(), (width - nameWidth) / 2, 0, UnicodeBarkColour(textHue),
                    clip);
  if (!label.empty()) {
    const int32_t codes = UnicodeGetColorCodes();
    UnicodeSetColorCodes(1);
    const int32_t labelWidth = UnicodeStringWidth(label.c_str());
    UnicodeDrawString(bitmap.data(), bitmap.width, label.c_str(), (width - labelWidth) / 2, kNameHeight, White(),
                      clip);
    UnicodeSetColorCodes(codes);
  }
  UnicodeSetFont(savedFont);
  OutlineBitmap(bitmap.data(), bitmap.width, bitmap.height, 1);
}

void ShowPropertyTooltip(const PropertyTooltip& tip) {
  CDynamicObj* object = CObjectManager::FindObjectBySerial(tip.serial);
  if (!object) return;
  auto* label = new CItemPropTooltipGump(int32_t(tip.value), CGumpManager::FindOwnerGump(object), object);
  // The cast to 16 bits turns an argument of 0xFFFF into -1, which Render shows as a line without
  // a value.
  for (const PropertyTooltipLine& l : tip.lines) label->AddLine(l.cliloc, int16_t(l.argument));
  if (!tip.args.empty()) label->SetArgs(tip.args.data(), tip.args.size());
  if (tip.fieldCleared) label->identified = false;
  label->Render();
}
