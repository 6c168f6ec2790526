#include "comm/MessengerWebGump.h"

#include <algorithm>

#include "app/EntryLinks.h"
#include "comm/CommServices.h"
#include "comm/MailWindows.h"
#include "comm/MessengerConnection.h"
#include "comm/MessengerProtocol.h"
#include "gumps/ButtonGump.h"
#include "gumps/DesktopFile.h"
#include "gumps/GumpManager.h"
#include "gumps/HTMLBox.h"
#include "gumps/MenubarClearance.h"

namespace {

MessengerWebHistory g_pages;

// The page's body box: an internal link it sends ("/g") is also the next
// entry of the history.
class WebPageBox : public HTMLBox {
 public:
  // Pages are read, not typed into: a click in the text must not take the
  // keyboard from the speech line.
  explicit WebPageBox(CGump* parent) : HTMLBox(parent, 0, kHtmlReadOnly, false, true) {}

  void OnLButtonUp(int32_t px, int32_t py) override {
    const std::u16string followed = InternalLinkAt(px, py);
    HTMLBox::OnLButtonUp(px, py);
    if (!followed.empty()) g_pages.Add(followed);
  }

 private:
  // The box sends exactly these links to the server; anchors and help
  // links stay in the client.
  std::u16string InternalLinkAt(int32_t px, int32_t py) {
    HTMLDocument* doc = Document();
    if (!doc || (flags & (kHtmlPlainText | kHtmlNoLinks))) return {};
    for (int32_t i = 0; i < doc->LinkCount(); ++i) {
      const HTMLLink& link = doc->Link(i);
      const bool hit = std::any_of(link.rects.begin(), link.rects.end(), [&](const ScreenRect& r) {
        return px >= r.left && px < r.right && py >= r.top && py < r.bottom;
      });
      if (!hit) continue;
      if (!link.internal || link.href.empty() || link.href[0] == u'#' || link.href[0] == u'?') return {};
      return link.href;
    }
    return {};
  }
};


}  // namespace

void MessengerWebHistory::Add(const std::u16string& address) {
  addresses[size_t(count % kSlots)] = address;
  position = count - 1;
  ++count;
}

bool MessengerWebHistory::Back(std::u16string* address) {
  if (position < 0) return false;
  *address = addresses[size_t(position % kSlots)];
  // From the newest page Back steps back once; after that it alternates
  // between the last two addresses.
  if (position == count - 1)
    --position;
  else
    ++position;
  return true;
}

MessengerWebHistory& MessengerWebPages() { return g_pages; }

void MessengerFreeWebPages() { g_pages = MessengerWebHistory{}; }

MessengerWebGump::MessengerWebGump(int32_t x0, int32_t y0, int32_t w, int32_t h) {
  className = "MessengerWebGump";
  MessengerWebWindow = this;
  titleCentred = 1;
  bodyBox = new WebPageBox(this);
  bodyBox->SetText(kLoadingPage, kTextColour);
  if (HTMLDocument* doc = bodyBox->Document()) title = doc->Title().substr(0, kTextLimit);
  if (g_pages.count == 0) {
    g_pages.addresses[0] = GetMessengerSettings().webPage;
    g_pages.position = 0;
    g_pages.count = 1;
  }
  AddButton(kHtmlClose, 0);
  AddButton(kHtmlGrip, 0);
  AddButton(kHtmlBack, 5);
  minWidth = kMinWidth;
  minHeight = kMinHeight;
  x = x0;
  y = y0;
  SetSize(w, h, 0);
  CGumpManager::AddGump(this, nullptr);
}

MessengerWebGump::~MessengerWebGump() {
  if (MessengerWebWindow.raw() == this) MessengerWebWindow = nullptr;
  if (InGame()) SendChatCommand(gmcmd::kEcho, u"leaving");
}

void MessengerWebGump::SetPage(const std::u16string& html) {
  if (!bodyBox) return;
  bodyBox->SetText(html.c_str(), kTextColour);
  if (HTMLDocument* doc = bodyBox->Document()) title = doc->Title().substr(0, kTextLimit);
  SetSize(width, height, 0);
}

void MessengerWebGump::OnCommand(int32_t kind) {
  std::u16string address;
  if (kind == kHtmlBack && g_pages.Back(&address)) SendChatCommand(gmcmd::kWebPage, address);
}

void MessengerWebGump::UpdateButtons() {
  if (CButtonGump* back = buttons[kHtmlBack]) back->disabledFlag = g_pages.position < 0 ? 1 : 0;
}

MessengerWebGump* TheMessengerWebWindow() {
  HTMLGump* window = MessengerWebWindow.get();
  return window ? static_cast<MessengerWebGump*>(window) : nullptr;
}

void MessengerWebPageArrived(std::u16string_view html) {
  if (MessengerWebGump* web = TheMessengerWebWindow()) web->SetPage(std::u16string(html));
}

void MessengerWebPageFailed() { MessengerWebPageArrived(MessengerWebGump::kFailedPage); }

CGump* CGumpManager::OpenMessengerWeb() {
  MessengerWebGump* web = TheMessengerWebWindow();
  if (web) {
    if (web->altSize) web->Maximize();
    web->BringToFront(false);
  } else {
    const DesktopPlace& saved = Desktop().messengerWeb;
    if (saved.x == -1) {
      // As tall as the screen, the window would lose its title and close
      // button under the shown menu bar or, moved below it, its Back button
      // and grip under the screen's edge: it opens no taller than the room
      // below the bar, and whole.
      const int32_t room = CGumpManager::ScreenHeight() - MenubarBottom();
      web = new MessengerWebGump(0, 0, MessengerWebGump::kDefaultWidth,
                                 std::min(MessengerWebGump::kDefaultHeight, room));
    } else {
      web = new MessengerWebGump(saved.x, saved.y, saved.width, saved.height);
      // A saved place is kept as it was saved, even under the menu bar.
      web->MoveTo(saved.x, saved.y, true, nullptr, false);
      if (saved.minimised) web->Minimize();
    }
  }
  SendChatCommand(gmcmd::kWebPage, GetMessengerSettings().webPage);
  return web;
}
