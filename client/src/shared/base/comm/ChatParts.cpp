#include "comm/ChatParts.h"

#include <algorithm>

#include "app/KOCfg.h"
#include "app/WideText.h"
#include "data/UniFont.h"
#include "gumps/GumpManager.h"
#include "render/GumpArt.h"
#include "render/Spans.h"

bool HelpTextFontOverride = false;

namespace {

// The text drawer's settings of a text box for one drawing: the chat font
// (or the help font while the help window overrides it), the chat space
// width and shading; the caller's settings come back at the end.
class ChatTextSettings {
 public:
  ChatTextSettings()
      : font_(UnicodeGetFont()), spaceWidth_(UnicodeGetSpaceWidth()), shaded_(UnicodeGetShadedText()) {
    UnicodeSetFont(HelpTextFontOverride ? g_Config.popupHelpTextFont : g_Config.chatFontNumber);
    if (g_Config.chatSpaceWidth != spaceWidth_) UnicodeSetSpaceWidth(g_Config.chatSpaceWidth);
    UnicodeSetShadedText(g_Config.chatAntiAlias != 0);
  }
  ~ChatTextSettings() {
    UnicodeSetFont(font_);
    if (UnicodeGetSpaceWidth() != spaceWidth_) UnicodeSetSpaceWidth(spaceWidth_);
    UnicodeSetShadedText(shaded_);
  }
  ChatTextSettings(const ChatTextSettings&) = delete;
  ChatTextSettings& operator=(const ChatTextSettings&) = delete;

 private:
  int32_t font_;
  int spaceWidth_;
  bool shaded_;
};

ChatScrollOwner* OwnerOf(CGump* part) { return dynamic_cast<ChatScrollOwner*>(part->parent); }

// The point at the bar's coordinates, when it lies on the bar.
bool OnBar(CGump* from, ChatScrollBar* bar, int32_t* x, int32_t* y) {
  if (!bar || !IsLiveGump(bar) || bar->parent != from) return false;
  *x -= bar->x;
  *y -= bar->y;
  return *x >= 0 && *y >= 0 && *x < bar->width && *y < bar->height;
}

// A part's mouse at the owner's coordinates.
template <class Call>
void ToOwner(CGump* part, int32_t x, int32_t y, Call&& call) {
  if (part->parent) call(part->parent, x + part->x, y + part->y);
}

}  // namespace

void ChatPart::CheckClick() {
  if (parent) parent->CheckClick();
}

std::u16string& ChatPart::GetTooltip(std::u16string& text, int32_t px, int32_t py) {
  if (parent) return parent->GetTooltip(text, px + x, py + y);
  text.clear();
  return text;
}

void ChatPart::OnLButtonDown(int32_t px, int32_t py) {
  ToOwner(this, px, py, [](CGump* o, int32_t ox, int32_t oy) { o->OnLButtonDown(ox, oy); });
}
void ChatPart::OnLButtonUp(int32_t px, int32_t py) {
  ToOwner(this, px, py, [](CGump* o, int32_t ox, int32_t oy) { o->OnLButtonUp(ox, oy); });
}
void ChatPart::OnMouseMove(int32_t px, int32_t py) {
  ToOwner(this, px, py, [](CGump* o, int32_t ox, int32_t oy) { o->OnMouseMove(ox, oy); });
}
void ChatPart::OnRButtonUp(int32_t px, int32_t py) {
  ToOwner(this, px, py, [](CGump* o, int32_t ox, int32_t oy) { o->OnRButtonUp(ox, oy); });
}

ChatBorder::ChatBorder(CGump* owner) {
  className = "ChatBorder";
  width = height = rowLength = 1;
  MakeFrameBitmap(0, 1, 1);
  CGumpManager::AddGump(this, owner);
}

void ChatBorder::SetRect(bool vertical, int32_t art, int32_t x0, int32_t y0, int32_t length) {
  int32_t w = 0, h = 0;
  GetGumpArtSize(art, &w, &h);
  x = x0;
  y = y0;
  width = std::max(vertical ? w : length, 1);
  height = std::max(vertical ? length : h, 1);
  rowLength = width;
  Image16& strip = MakeFrameBitmap(0, width, height);
  TileGumpArtInRect(0, 0, width, height, art, strip, false);
}

ChatScrollBar::ChatScrollBar(CGump* owner) {
  className = "ChatScrollBar";
  width = height = rowLength = 1;
  MakeFrameBitmap(0, 1, 1);
  thumb = new CThumbGump(0, 0, true, 1, 0, kThumbArt);
  CGumpManager::AddGump(thumb, this);
  CGumpManager::AddGump(this, owner);
}

void ChatScrollBar::SetRect(int32_t x0, int32_t y0, int32_t h) {
  x = x0;
  y = y0;
  width = rowLength = std::max(GumpArtWidth(kWidthArt), 1);
  height = std::max(h, 1);
  Image16& track = MakeFrameBitmap(0, width, height);
  TileGumpArtInRect(0, 0, width, height, kTrackArt, track, false);
  delete thumb;
  thumb = new CThumbGump(0, 0, true, height, 0, kThumbArt);
  CGumpManager::AddGump(thumb, this);
}

void ChatScrollBar::SetThumbPosition(int32_t position, int32_t range) {
  if (thumb) thumb->SetPosition(position, range == 0 ? 1 : range);
}

// A press on the track above the thumb scrolls a line up, below it down.
void ChatScrollBar::OnLButtonDown(int32_t, int32_t py) {
  if (ChatScrollOwner* owner = OwnerOf(this)) owner->OnChatLineScroll(thumb && py >= thumb->y + thumb->height);
}

void ChatScrollBar::OnThumbMove(int32_t position, int32_t range, CGump*) {
  if (ChatScrollOwner* owner = OwnerOf(this)) owner->OnChatThumbMoved(position, range);
}

ChatTextBox::ChatTextBox(int32_t x0, int32_t y0, int32_t w, int32_t h, CGump* owner) {
  className = "ChatTextBox";
  CGumpManager::AddGump(this, owner);
  SetRect(x0, y0, w, h);
}

void ChatTextBox::SetRect(int32_t x0, int32_t y0, int32_t w, int32_t h) {
  x = x0;
  y = y0;
  width = std::max(w, 1);
  height = std::max(h, 1);
  rowLength = width;
  Redraw();
}

void ChatTextBox::AddLine(const std::u16string& text, uint16_t colour, uint16_t secondColour, int32_t value1,
                          int32_t value2, int32_t tag) {
  if (lines.size() >= kMaxLines) lines.pop_front();
  lines.push_back(Line{text, colour, secondColour, {value1, value2}, tag});
  Redraw();
}

int32_t ChatTextBox::LargestOffset() const {
  return std::max(int32_t(lines.size()) * kLineHeight - height, 0);
}

void ChatTextBox::SetScrollPos(int32_t top) {
  scrollTop = std::clamp(top, 0, LargestOffset());
  Redraw();
}

void ChatTextBox::OnThumbMoved(int32_t position, int32_t range) {
  if (range <= 0) return;
  SetScrollPos(int32_t(int64_t(position) * LargestOffset() / range));
}

void ChatTextBox::ScrollLine(bool down) { SetScrollPos(scrollTop + (down ? kLineHeight : -kLineHeight)); }

void ChatTextBox::Redraw() {
  Image16& image = MakeFrameBitmap(0, width, height);
  const ScreenRect clip{0, 0, width, height};
  const ChatTextSettings settings;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int32_t top = int32_t(i) * kLineHeight - scrollTop;
    if (top + kLineHeight <= 0 || top >= height) continue;
    UnicodeDrawString(image.data(), width, lines[i].text.c_str(), 0, top, lines[i].colour, clip);
  }
}


void ChatTextBox::ForwardMouseDown(CGump* from, ChatScrollBar* bar, int32_t px, int32_t py) {
  if (OnBar(from, bar, &px, &py)) bar->OnLButtonDown(px, py);
}

void ChatTextBox::ForwardMouseDrag(CGump* from, ChatScrollBar* bar, int32_t px, int32_t py) {
  if (OnBar(from, bar, &px, &py)) bar->OnMouseMove(px, py);
}

void ChatTextBox::ForwardMouseUp(CGump* from, ChatScrollBar* bar, int32_t px, int32_t py) {
  if (OnBar(from, bar, &px, &py)) bar->OnLButtonUp(px, py);
}
