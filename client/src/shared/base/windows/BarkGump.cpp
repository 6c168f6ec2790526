#include "windows/BarkGump.h"

#include <algorithm>
#include <exception>
#include <vector>
#include <cstring>

#include "app/App.h"
#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/Presentation.h"
#include "app/WideText.h"
#include "automation/AutomationServices.h"
#include "comm/TextManager.h"
#include "data/FontManager.h"
#include "data/HueManager.h"
#include "data/LanguageManager.h"
#include "data/LanguageTranslationServer.h"
#include "data/UniFont.h"
#include "gumps/DrawPass.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "platform/platform.h"
#include "render/DrawView.h"
#include "render/GraphicManager.h"
#include "render/Spans.h"
#include "windows/ContainerGump.h"
#include "windows/MapGump.h"
#include "windows/ObjectWindowServices.h"
#include "windows/WorldActions.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

CBarkGump* CBarkGump::systemHead = nullptr;
bool CBarkGump::stacking = false;

namespace {

constexpr int32_t kAutomationBarkEvent = 25;
// The Unicode text is drawn in this entry of its hue's ramp.
constexpr int32_t kUnicodeRampEntry = 30;
constexpr uint16_t kOutlineColour = 1;

// The Unicode font of the barks for the span of one measure or drawing.
class BarkFontScope {
 public:
  BarkFontScope() : saved_(UnicodeGetFont()) { UnicodeSetFont(g_Config.barkFontNumber); }
  ~BarkFontScope() { UnicodeSetFont(saved_); }

 private:
  int32_t saved_;
};

CBarkGump* ChainHead(CBarkGump* bark) { return bark->object ? bark->object->barks : CBarkGump::systemHead; }

CBarkGump* Oldest(CBarkGump* head) {
  while (head && head->older) head = head->older;
  return head;
}

int32_t MountOffsetOf(CObj* object) {
  return object->IsMobile() ? static_cast<CMobile*>(object)->mountOffset : 0;
}

bool IsMobileOrCorpse(CObj* object) { return object && (object->IsMobile() || object->IsCorpse()); }

uint16_t UnicodeColour(uint16_t hue) {
  const uint16_t* ramp = HueManager::GetHueColours(uint32_t(hue) + 1);
  return ramp ? ramp[kUnicodeRampEntry] : 0x7FFF;
}

}  // namespace

uint16_t BlendCoveredPixel(uint16_t behind, uint16_t pixel, bool use565) {
  return use565 ? HalfBlend565(behind, pixel) : Blend50(behind, pixel);
}

uint32_t BarkDisplayTime(int32_t lines) {
  const int64_t modifier = g_Config.scaleBarkTimes ? int64_t(g_Config.barkTimeModifier) * lines
                                                   : int64_t(g_Config.barkTimeModifier);
  const int64_t ms = modifier * 4000 / 100;
  return ms < 0 ? 0 : uint32_t(ms);
}

void OutlineBitmap(uint16_t* pixels, int32_t width, int32_t height, uint16_t colour) {
  if (!pixels || width < 3 || height < 3) return;
  // The decisions read the picture as it was, so an outline pixel just set
  // does not grow the outline further.
  std::vector<uint16_t> was(pixels, pixels + size_t(width) * size_t(height));
  for (int32_t y = 1; y < height - 1; ++y)
    for (int32_t x = 1; x < width - 1; ++x) {
      if (was[size_t(y) * width + x] != 0) continue;
      bool touches = false;
      for (int32_t dy = -1; dy <= 1 && !touches; ++dy)
        for (int32_t dx = -1; dx <= 1 && !touches; ++dx) {
          const uint16_t p = was[size_t(y + dy) * width + (x + dx)];
          touches = p != 0 && p != colour;
        }
      if (touches) pixels[size_t(y) * width + x] = colour;
    }
}

uint16_t UnicodeBarkColour(uint16_t hue) { return UnicodeColour(hue); }

namespace {

// Whether a visible overhead text in front overlaps each text of the window
// list, found for all of them in one walk from the front, the visible
// texts' places filed in a grid of the screen: a drawing pass asks for
// every text it draws, and a walk to each from the front would hold every
// text against all those before it. Kept for the pass while no window is
// made or goes. Each text keeps its answer with the number of the walk that
// found it (CBarkGump::coverWalk): a lookup by address cost a frame of a
// thousand texts more than the walk.
struct Cover {
  uint64_t pass = 0, motions = 0;
  uint64_t walk = 0;
};
Cover g_cover;
constexpr int32_t kCoverCell = 64;

bool Overlap(const ScreenRect& a, const ScreenRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void FindCover() {
  ++g_cover.walk;
  const int32_t cols = std::max(CGumpManager::ScreenWidth(), 1) / kCoverCell + 1;
  const int32_t rows = std::max(CGumpManager::ScreenHeight(), 1) / kCoverCell + 1;
  std::vector<std::vector<ScreenRect>> cells(size_t(cols) * size_t(rows));
  // The cells a place lies in, those past the screen's edges folded onto
  // the edge cells, so that two places that overlap share one.
  auto inCells = [&](const ScreenRect& r, auto each) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    const int32_t c0 = std::clamp(r.left / kCoverCell, 0, cols - 1);
    const int32_t c1 = std::clamp((r.right - 1) / kCoverCell, 0, cols - 1);
    const int32_t r0 = std::clamp(r.top / kCoverCell, 0, rows - 1);
    const int32_t r1 = std::clamp((r.bottom - 1) / kCoverCell, 0, rows - 1);
    for (int32_t row = r0; row <= r1; ++row)
      for (int32_t col = c0; col <= c1; ++col) each(cells[size_t(row) * size_t(cols) + size_t(col)]);
  };
  for (CGump* g = CGumpManager::head; g; g = g->next) {
    if (!g->IsBark()) continue;
    auto* bark = static_cast<CBarkGump*>(g);
    const ScreenRect mine = bark->ScreenRectangle();
    bool covered = false;
    inCells(mine, [&](const std::vector<ScreenRect>& cell) {
      if (!covered)
        covered = std::any_of(cell.begin(), cell.end(), [&](const ScreenRect& r) { return Overlap(r, mine); });
    });
    bark->coverWalk = g_cover.walk;
    bark->covered = covered;
    if (bark->visible) inCells(mine, [&](std::vector<ScreenRect>& cell) { cell.push_back(mine); });
  }
}

}  // namespace

bool IsCovered(CBarkGump* bark) {
  if (!bark) {
    KOReport::message("IsCovered: pBark == NULL\n");
    return false;
  }
  if (CurrentDrawPass()) {
    if (g_cover.pass != CurrentDrawPass() || g_cover.motions != FrameMotionCount()) {
      FindCover();
      g_cover.pass = CurrentDrawPass();
      g_cover.motions = FrameMotionCount();
    }
    if (bark->coverWalk == g_cover.walk) return bark->covered;
  }
  const ScreenRect mine = bark->ScreenRectangle();
  for (CGump* g = CGumpManager::head; g && g != bark; g = g->next) {
    if (!g->IsBark() || !g->visible) continue;
    const ScreenRect r = g->ScreenRectangle();
    if (r.left < mine.right && mine.left < r.right && r.top < mine.bottom && mine.top < r.bottom) return true;
  }
  return false;
}

CBarkGump::CBarkGump(CObj* obj, const char* barkText, uint16_t barkHue, uint16_t barkFont, CGump* ownerGump,
                     bool keepFlag)
    : CBarkGump(obj, barkHue, barkFont, ownerGump, keepFlag, false) {
  text = barkText ? barkText : "";
  Build();
}

CBarkGump::CBarkGump(CObj* obj, uint16_t barkHue, uint16_t barkFont, CGump* ownerGump, bool keepFlag, bool unicode)
    : CGump() {
  className = unicode ? "unicode bark gump" : "bark gump";
  object = obj;
  owner = ownerGump;
  keep = keepFlag;
  hue = barkHue;
  font = barkFont;
}

std::u16string CBarkGump::WideText() {
  std::u16string wide(text.size() + 1, u'\0');
  WideFromAnsi(wide.data(), text.c_str());
  wide.resize(text.size());
  return wide;
}

void CBarkGump::JournalLine() { TextManager::AddMessage(TextManager::TakeJournalLine(text.c_str()).c_str(), hue); }

void CBarkGump::Measure(int32_t wrapWidth, int32_t* w, int32_t* h) {
  int32_t baseline = 0;
  *w = 0, *h = 0;
  // An empty text is measured as a single delimiter.
  FontManager::CalcInfoWrap(font, text.empty() ? " " : text.c_str(), wrapWidth, w, h, &baseline, 0);
}

bool CBarkGump::InContainer() const {
  // Asked for every text several times a frame (its place on the screen): a
  // text over a mobile, most of a crowd's, answers from its object's kind,
  // kept for the object's generation, without looking the object up.
  if (object.generation() == 0) return false;
  if (kindOf_ != object.generation()) {
    CObj* o = object.get();
    if (!o) return false;
    kindOf_ = object.generation();
    overItem_ = o->IsDropOnScroll() && !o->IsMobile();
  }
  if (!overItem_) return false;
  auto* item = static_cast<CDynamicObj*>(object.get());
  return item && item->container && item->container->IsContainer() && !item->IsEquipped();
}

bool CBarkGump::IsInGameArea() { return !InContainer(); }

void CBarkGump::Limits(int32_t* right, int32_t* bottom) {
  if (InContainer()) {
    *right = CGumpManager::ScreenWidth() - 1;
    *bottom = CGumpManager::ScreenHeight() - 1;
  } else {
    *right = GetGameWindowWidth() - 1;
    *bottom = GetGameWindowHeight() - 1;
  }
}

void CBarkGump::ClampToLimits() {
  int32_t right = 0, bottom = 0;
  Limits(&right, &bottom);
  x = unclampedX;
  if (x + width > right) x = right - width;
  if (x < 0) x = 0;
  y = unclampedY;
  if (bottom < anchorY) y = bottom - height;
  if (y < 0) y = 0;
}

void CBarkGump::Build() {
  // A making cut short (the program's exit thrown through it) leaves the
  // chains this text was linked into before its memory goes: no delete runs
  // for it, so its teardown's first step would not.
  struct LeaveIfThrown {
    CBarkGump* bark;
    int before = std::uncaught_exceptions();
    ~LeaveIfThrown() {
      if (std::uncaught_exceptions() > before) bark->CBarkGump::LeaveLists();
    }
  } leaveIfThrown{this};
  // The look form of the journal line places the bark where the player
  // clicked; the line itself resets the prefix state.
  const bool look = TextManager::SpeakerPrefixMode == SpeakerPrefix::kLook;
  JournalLine();
  const uint32_t now = plat::Ticks();
  CGump* window = nullptr;
  if (InContainer()) {
    window = static_cast<CContainerObj*>(static_cast<CDynamicObj*>(object.get())->container)->containerGump.get();
    if (!window) {
      // A contained item whose container shows no window: nothing is shown.
      // The bark stays out of the item's chain, holds no object, and goes at
      // the next update.
      object = nullptr;
      visible = 0;
      creationTime = now;
      displayTime = 0;
      CGumpManager::AddGump(this, nullptr);
      return;
    }
  }
  if (object) {
    older = object->barks;
    if (older) older->newer = this;
    object->barks = this;
    if (window) {
      // The bark stands where the item was clicked in its container window.
      int32_t pressX = window->grabX, pressY = window->grabY;
      if (window->IsContainer()) {
        pressX = static_cast<CContainerGump*>(window)->pressX;
        pressY = static_cast<CContainerGump*>(window)->pressY;
      }
      anchorX = window->GetX() + pressX;
      anchorY = window->GetY() + pressY;
    } else if (object->IsMobile()) {
      static_cast<CMobile*>(object.get())->SettlePlacement();
      anchorX = (object->left + object->right) / 2 - DrawView::offsetX;
      anchorY = object->top - DrawView::offsetY + 4 + MountOffsetOf(object.get());
    } else if (look && !object->IsCorpse() && GraphicManager::pMapGump) {
      anchorX = GraphicManager::pMapGump->lastX;
      anchorY = GraphicManager::pMapGump->lastY;
    } else {
      anchorX = (object->left + object->right) / 2 - DrawView::offsetX;
      anchorY = object->top - DrawView::offsetY + 4;
    }
  } else {
    older = systemHead;
    if (older) older->newer = this;
    systemHead = this;
    x = 0;
    y = std::min(GetGameWindowHeight(), CGumpManager::ScreenHeight()) -
        (IsAsciiText() ? kSystemBottomGap : kUnicodeSystemBottomGap);
  }
  int32_t w = 0, h = 0;
  Measure(WrapWidth(), &w, &h);
  w = std::max(w, 1);
  h = std::max(h, 1);
  width = w;
  height = h;
  rowLength = w;
  const int32_t lines = std::max(h / kLineHeight, 1);
  int32_t right = 0, bottom = 0;
  Limits(&right, &bottom);
  if (object) {
    unclampedX = anchorX - w / 2;
    unclampedY = anchorY - h;
    ClampToLimits();
  } else {
    unclampedX = x;
    unclampedY = y;
  }
  AllocateFrames(1);
  RenderText(hue, true);
  for (CBarkGump* b = older; b; b = b->older) {
    b->unclampedY -= h;
    b->y = std::max(b->unclampedY, 0);
    if (b->y + b->height > bottom + 1) b->y = bottom - b->height + 1;
  }
  creationTime = now;
  displayTime = BarkDisplayTime(lines);
  const char* userLanguage = LanguageManager::getUserLanguageCodeString();
  if (IsAsciiText() && userLanguage) snprintf(language, sizeof language, "%s", userLanguage);
  // A message of no object lies over the world, in the column at its lower
  // left, behind the windows: a window standing there (the mail list's
  // buttons at its foot) stays whole and takes its clicks.
  if (InWorldColumn())
    CGumpManager::AddGumpOverWorld(this);
  else
    CGumpManager::AddGump(this, nullptr);
  StackBarks();
  if (IsAsciiText())
    AutomationServicesSlot::Get().NotifyEventValues(
        kAutomationBarkEvent, "isii",
        {{WindowHandle(this), {}},
         {0, text},
         {WindowHandle(owner.get()), {}},
         {ObjectHandle(object.get()), {}}});
}

// An object in its own teardown no longer reads as live: it moves the head
// of its chain past each text itself before the text goes.
void CBarkGump::LeaveLists() {
  CGump::LeaveLists();
  if (object && object->barks == this) object->barks = older;
  if (systemHead == this) systemHead = older;
  if (newer) newer->older = older;
  if (older) older->newer = newer;
  older = newer = nullptr;
}

CBarkGump::~CBarkGump() {
  CBarkGump* head = ChainHead(this);
  if (!stacking && !CGumpManager::deletingChildren && head) {
    for (CBarkGump* b = head; b; b = b->older) b->Reposition();
    head->StackBarks();
  }
}

void CBarkGump::StackBarks() {
  CBarkGump* head = ChainHead(this);
  if (!head) return;
  int32_t total = 0;
  for (CBarkGump* b = head; b; b = b->older) total += b->height;
  const int32_t limit = (IsInGameArea() ? GetGameWindowHeight() : CGumpManager::ScreenHeight()) - 1;
  CBarkGump* oldest = Oldest(head);
  const bool was = stacking;
  stacking = true;
  while (total > limit && oldest && oldest != this) {
    CBarkGump* next = oldest->newer;
    total -= oldest->height;
    delete oldest;
    oldest = next;
  }
  stacking = was;
  head = ChainHead(this);
  if (!oldest || !head) return;
  if (oldest->unclampedY < 0) {
    // The chain hangs down from the top edge.
    oldest->y = 0;
    for (CBarkGump* b = oldest->newer; b; b = b->newer) b->y = b->older->y + b->older->height;
  } else if (head->unclampedY + head->height > limit + 1) {
    // The chain stands on the bottom edge.
    head->y = limit - head->height + 1;
    for (CBarkGump* b = head->older; b; b = b->older) b->y = b->newer->y - b->height;
  }
}

void CBarkGump::Reposition() {
  if (!object || object->IsPlayer() || InContainer()) return;
  const int32_t ax = (object->left + object->right) / 2 - DrawView::offsetX;
  // The rider's raise counts here as where the bark was made, or a step of
  // the view would move the text by it.
  const int32_t ay = object->top + 4 - DrawView::offsetY + MountOffsetOf(object.get());
  unclampedX += ax - anchorX;
  unclampedY += ay - anchorY;
  anchorX = ax;
  anchorY = ay;
  ClampToLimits();
}

void CBarkGump::RenderText(uint16_t textHue, bool) {
  Image16& bitmap = MakeFrameBitmap(0, width, height);
  FontManager::DrawstringBuf(0, 0, font, textHue, text.empty() ? " " : text.c_str(), WrapWidth(), bitmap.data(),
                             bitmap.width, ScreenRect{0, 0, bitmap.width, bitmap.height}, 0, 0, false);
}

void CBarkGump::Draw(const ScreenRect& dirty) {
  if (!visible) return;
  Image16* bitmap = FrameBitmap(0);
  if (!bitmap) return;
  if (IsCovered(this))
    BlitFrame(*bitmap, bitmap->width, dirty, g_Config.use565 ? SpanHalfBlend565 : SpanBlend50);
  else
    BlitFrame(*bitmap, bitmap->width, dirty, SpanCopyTransparent);
}

bool CBarkGump::IsSolid() { return IsMobileOrCorpse(object.get()) || IsItemPropTooltip(); }

bool CBarkGump::InWorldColumn() const { return !object && !owner; }

void CBarkGump::OnMouseOver(int32_t, int32_t) {
  if (CGumpManager::head != this && !InWorldColumn()) BringToFront(true);
  if (IsSolid()) RenderText(kHighlightHue, true);
}

void CBarkGump::OnMouseLeave() {
  if (IsSolid()) RenderText(hue, true);
  click.state = ClickCount::kIdle;
}

void CBarkGump::OnLButtonDown(int32_t px, int32_t py) {
  grabX = px;
  grabY = py;
  leftHeld = true;
  click.Count(plat::Ticks());
}

void CBarkGump::CheckClick() {
  if (!click.Expire(plat::Ticks(), plat::DoubleClickTime())) return;
  // A long press does nothing.
  if (leftHeld) dragging = true;
  else SingleClick();
}

void CBarkGump::SingleClick() {
  if (IsMobileOrCorpse(object.get())) AnswerTargetWith(object.get());
  // A line in another language than the user's goes to the translation
  // engine on request; the answer stands over the speaker.
  if (!LanguageTranslationServer::isInstalled() || !LanguageTranslationServer::setTargetLanguageCode(language))
    return;
  const uint32_t serial = object && object->IsDropOnScroll() ? static_cast<CDynamicObj*>(object.get())->serial() : 0;
  LanguageTranslationServer::translate(nullptr, WideText().c_str(), TranslateCallback, object.get(), serial);
}

void CBarkGump::OnLButtonUp(int32_t, int32_t) {
  leftHeld = false;
  if (dragging) {
    dragging = false;
    click.state = ClickCount::kIdle;
  } else if (click.state == ClickCount::kDouble) {
    click.state = ClickCount::kIdle;
    // The speaker is acted on as a double click on it would.
    if (IsMobileOrCorpse(object.get())) DoubleClickObject(object.get());
  }
  MouseManager::SetCapture(nullptr);
}

void CBarkGump::OnRButtonUp(int32_t, int32_t) { delete this; }

CUnicodeBarkGump::CUnicodeBarkGump(CObj* obj, const char16_t* barkText, uint16_t barkHue, uint16_t barkFont,
                                   const char* code, CGump* ownerGump)
    : CBarkGump(obj, barkHue, barkFont, ownerGump, false, true) {
  wide = barkText ? barkText : u"";
  if (code && code[0]) snprintf(language, sizeof language, "%.3s", code);
  Build();
}

void CUnicodeBarkGump::JournalLine() {
  TextManager::AddUnicodeMessage(TextManager::TakeUnicodeJournalLine(wide.c_str()).c_str(), hue);
}

void CUnicodeBarkGump::Measure(int32_t wrapWidth, int32_t* w, int32_t* h) {
  BarkFontScope scope;
  int32_t baseline = 0;
  *w = 0, *h = 0;
  UnicodeCalcInfoWrap(wide.empty() ? u" " : wide.c_str(), wrapWidth, w, h, &baseline);
  *w += 2;
  *h += 2;
}

void CUnicodeBarkGump::RenderText(uint16_t textHue, bool) {
  BarkFontScope scope;
  Image16& bitmap = MakeFrameBitmap(0, width, height);
  UnicodeDrawStringWrap(bitmap.data(), WrapWidth(), bitmap.width, wide.empty() ? u" " : wide.c_str(), 1, 1,
                        UnicodeColour(textHue), ScreenRect{0, 0, bitmap.width, bitmap.height}, false);
  OutlineBitmap(bitmap.data(), bitmap.width, bitmap.height, kOutlineColour);
}

void CBarkGump::TranslateCallback(void*, uint32_t serial, const char16_t*, const char16_t* translated) {
  if (serial == 0 || !translated) return;
  CDynamicObj* object = FindObjectBySerial(serial);
  if (!object) return;
  AddObjectUnicodeBark(object, translated, kHighlightHue, uint16_t(g_Config.barkFontNumber),
                       LanguageManager::getUserLanguageCodeString(), nullptr, false);
}

void ShowTranslatedSpeech(void* request, uint32_t serial, const char16_t* prefix, const char16_t* text) {
  CBarkGump::TranslateCallback(request, serial, prefix, text);
}

CBarkGump* AddObjectBark(CObj* object, const char* text, uint16_t hue, uint16_t font, bool keep, CGump* owner) {
  if (!object) return nullptr;
  object->TrimBarks();
  return new CBarkGump(object, text, hue, font, owner, keep);
}

CBarkGump* AddObjectUnicodeBark(CObj* object, const char16_t* text, uint16_t hue, uint16_t font,
                                const char* language, CGump* owner, bool replacing) {
  if (!object) return nullptr;
  if (replacing) object->RemoveLooseBarks();
  else object->TrimBarks();
  return new CUnicodeBarkGump(object, text, hue, font, language, owner);
}

CBarkGump* NewWorldBark(CObj* object, const std::u16string& text, int32_t font, uint16_t hue) {
  std::string narrow;
  for (char16_t c : text) narrow += c < 0x100 ? char(c) : '?';
  return new CBarkGump(object, narrow.c_str(), hue, uint16_t(font), nullptr, false);
}

void DeleteBarkQuietly(CBarkGump* bark) {
  const bool was = CBarkGump::stacking;
  CBarkGump::stacking = true;
  delete bark;
  CBarkGump::stacking = was;
}

// Every caller hands a text it has just read from the object's chain, whose
// links the texts keep exact as they go: no address test is needed.
void DeleteWorldBark(CObj*, CBarkGump* bark, bool quiet) {
  if (!bark) return;
  if (quiet) DeleteBarkQuietly(bark);
  else delete bark;
}

CBarkGump* OlderBark(CBarkGump* bark) { return bark ? bark->older : nullptr; }
bool IsBarkKept(CBarkGump* bark) { return bark && bark->keep; }

void AddWorldUnicodeBark(CObj* object, const std::u16string& text, int16_t font, int16_t hue,
                         const std::string& language) {
  new CUnicodeBarkGump(object, text.c_str(), uint16_t(hue), uint16_t(font), language.c_str(), nullptr);
}

bool DescribeWorldBark(CBarkGump* bark, BarkContents* contents) {
  if (!bark || !contents) return false;
  contents->ascii = bark->IsAsciiText();
  contents->asciiText = bark->text;
  if (!contents->ascii) contents->unicodeText = static_cast<CUnicodeBarkGump*>(bark)->wide;
  contents->language = bark->language;
  contents->font = int16_t(bark->font);
  contents->hue = int16_t(bark->hue);
  contents->timing[0] = int32_t(bark->creationTime);
  contents->timing[1] = int32_t(bark->displayTime);
  return true;
}

void RestoreWorldBark(CObj* object, const BarkContents& contents) {
  const bool was = TextManager::SuppressJournal;
  TextManager::SuppressJournal = true;
  CBarkGump* bark =
      contents.ascii
          ? new CBarkGump(object, contents.asciiText.c_str(), uint16_t(contents.hue), uint16_t(contents.font),
                          nullptr, false)
          : new CUnicodeBarkGump(object, contents.unicodeText.c_str(), uint16_t(contents.hue),
                                 uint16_t(contents.font), contents.language.c_str(), nullptr);
  TextManager::SuppressJournal = was;
  bark->creationTime = uint32_t(contents.timing[0]);
  bark->displayTime = uint32_t(contents.timing[1]);
}

void RestackObjectBarks(CObj* object) {
  if (object && object->barks) object->barks->StackBarks();
}

void RestackAllBarks() {
  // The heads are held by reference: stacking one chain deletes only that
  // chain's oldest texts, but nothing here trusts that.
  std::vector<LiveRef<CBarkGump>> heads;
  for (CGump* g = CGumpManager::head; g; g = g->next) {
    if (!g->IsBark()) continue;
    auto* bark = static_cast<CBarkGump*>(g);
    CObj* object = bark->object.get();
    if (object ? object->barks == bark : CBarkGump::systemHead == bark) heads.emplace_back(bark);
  }
  for (const LiveRef<CBarkGump>& ref : heads) {
    CBarkGump* head = ref.get();
    if (!head) continue;
    for (CBarkGump* b = head; b; b = b->older) b->Reposition();
    head->StackBarks();
  }
}
