/*
 * Builds the chat window out of child parts and passes input and choices between them. ChatGump
 * makes its boxes, bars, buttons and strips first, then Layout places them from the pane sizes
 * userListWidth and inputHeight, so the parts must exist before Layout runs. A choice in a drop
 * list or the user list comes back through OnLinePicked and either fills the input line or opens a
 * ChatDialog. That dialog delivers its answer from its destructor, and a drop list clears its
 * owner's pointer from its own. While altSize is set the window is a single small picture, and
 * drawing, hit tests and clicks take a separate path.
 */
#include "comm/ChatGump.h"

#include <algorithm>

#include "app/KOCfg.h"
#include "comm/ChatProtocol.h"
#include "data/LanguageTranslationServer.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/MenubarClearance.h"
#include "gumps/MouseManager.h"
#include "gumps/ResizeGump.h"
#include "net/NetServices.h"
#include "net/PacketManager.h"
#include "platform/platform.h"
#include "render/GumpArt.h"
#include "render/Spans.h"

namespace {

// A command that ends in '$' goes as soon as it is put in the input line.
bool EndsWithDollar(const std::u16string& text) { return !text.empty() && text.back() == u'$'; }

// Gives null for a gump that is not a ChatGump, or for a null pointer, so callers test the result
// before use.
ChatGump* AsChat(CGump* gump) { return dynamic_cast<ChatGump*>(gump); }

// The arrows that open the conference and the command lists draw the scroll
// bars' down arrow: each says what it opens (texts of the "tooltips"
// section) where the art's text is the scroll bar's.
constexpr int32_t kConferenceListTooltip = 100068, kCommandListTooltip = 100069;

// The button starts at 0, 0 and is placed later by its owner's Layout, which also reads its width
// and height. The callbacks capture nothing and reach the window through their argument.
CButtonGump* AddButton(CGump* owner, int32_t up, int32_t down, GumpCommand callback) {
  auto* button = new CButtonGump(0, 0, owner, CButtonGump::kPush, 0, callback, up, down, 0);
  CGumpManager::AddGump(button, owner);
  return button;
}

// Coordinates are relative to the parent, as AnyChildHit subtracts them to get a child's own.
void Place(CGump* child, int32_t x, int32_t y) {
  child->x = x;
  child->y = y;
}

// The children drawn over the screen, last child first, as the base does,
// without a picture of the window's own.
void DrawChildren(CGump* gump, const ScreenRect& dirty) {
  // The previous sibling is read before the child draws, so the walk does not depend on the child
  // afterwards.
  for (CGump* c = gump->lastChild; c;) {
    CGump* before = c->prev;
    if (c->visible) c->Draw(dirty);
    c = before;
  }
}

// Takes a point in the gump's own coordinates and shifts it into each visible child's. A point
// between the children hits nothing, so the gaps of a window that uses this test are not part of
// it.
bool AnyChildHit(CGump* gump, int32_t px, int32_t py) {
  for (CGump* c = gump->firstChild; c; c = c->next) {
    if (c->visible && c->HitTest(px - c->x, py - c->y)) return true;
  }
  return false;
}

// The index of the first item with the label, or -1.
int32_t ItemIndex(const std::vector<ChatMenuItem>& items, const std::u16string& label) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].label == label) return int32_t(i);
  return -1;
}

// The width comes from the caller, not from the box, so that a part of a line can be tested; the
// height is the box's own. Left and top edges count as inside, right and bottom edges do not.
bool Inside(const CGump* box, int32_t px, int32_t py, int32_t w) {
  return px >= box->x && px < box->x + w && py >= box->y && py < box->y + box->height;
}

// An arrow whose list is open says nothing: the list is its answer, and
// its tooltip, placed below the pointer resting on the arrow, would cover
// the list's first entries.
void TipArrows(ChatGump& chat) {
  // Reads the two popup pointers, so it has to run after they change: OnCommand calls it after
  // opening a list, ForgetPopup after one is gone.
  if (chat.conferenceArrow)
    chat.conferenceArrow->tooltipNumber = chat.conferencePopup ? CGump::kNoTooltip : kConferenceListTooltip;
  if (chat.commandArrow) chat.commandArrow->tooltipNumber = chat.commandPopup ? CGump::kNoTooltip : kCommandListTooltip;
}

}  // namespace

// H is the thickness of a horizontal strip, W that of a vertical one, and Bw by Bh the size of the
// arrow button. The layouts below are sums of these four, so they follow the art's sizes.
ChatMeasures ChatMeasures::FromArt() {
  ChatMeasures m;
  m.H = GumpArtHeight(chatart::kHorizontal);
  m.W = GumpArtWidth(chatart::kVertical);
  GetGumpArtSize(chatart::kArrow, &m.Bw, &m.Bh);
  return m;
}

// Pure arithmetic in the window's own coordinates. With H and W 4, Bw and Bh 16, a 400 by 300
// window, a user list of 120, an input height of 40 and neither minimum reached, tw is 280 and th
// 260. The text area is then at 20, 24 and 260 by 236, ending exactly at the strips at 280 and
// 260. The input is at 4, 264 and 276 by 32, and the user list at 300, 24 and 96 by 272, both
// ending at 296, one strip above the bottom edge.
ChatLayout LayOutChat(const ChatMeasures& m, int32_t width, int32_t height, int32_t userListWidth,
                      int32_t inputHeight, int32_t closeWidth, int32_t minimiseWidth) {
  const int32_t H = m.H, W = m.W, Bw = m.Bw, Bh = m.Bh;
  ChatLayout l;
  // The text pane's minimum wins over the requested pane sizes: in a small window tw and th can be
  // larger than what the user list and the input line leave.
  const int32_t tw = std::max(width - userListWidth, ChatGump::kMinTextWidth);
  const int32_t th = std::max(height - inputHeight, ChatGump::kMinTextHeight);
  l.textWidth = tw;
  l.textHeight = th;
  using chatart::kHorizontal, chatart::kVertical, chatart::kTrack;
  // Each entry is the vertical flag, art, x, y and length. Layout copies them to the window's
  // strips by index. The last two share their corner and height with the two arrow buttons, which
  // stand in front of them.
  l.borders = {{
      {false, kHorizontal, 0, 0, width},
      {false, kHorizontal, 0, height - H, width},
      {false, kHorizontal, W, H + Bh, width - 2 * W},
      {false, kHorizontal, W, th, tw - W},
      {true, kVertical, 0, H, height - 2 * H},
      {true, kVertical, width - W, H, height - 2 * H},
      {true, kVertical, tw, H, height - 2 * H},
      {true, kTrack, W, H, Bh},
      {true, kTrack, tw + W, H, Bh},
  }};
  l.conferenceArrow = {W, H, Bw, Bh};
  l.commandArrow = {tw + W, H, Bw, Bh};
  // The bars' width stays 0 here because Layout hands on only their position and height.
  l.textBar = {W, 2 * H + Bh, 0, th - 2 * H - Bh};
  l.userBar = {tw + W, 2 * H + Bh, 0, height - 3 * H - Bh};
  l.conferenceLine = {W + Bw, H, tw - Bw - W, Bh};
  // Ends where the minimise button begins: that button and the close button stand between this
  // line and the right strip.
  l.commandLine = {tw + Bw + W, H, width - 2 * W - closeWidth - minimiseWidth - tw - Bw, Bh};
  l.textArea = {W + Bw, Bh + 2 * H, tw - Bw - W, th - 2 * H - Bh};
  l.input = {W, th + H, tw - W, height - 2 * H - th};
  l.userList = {tw + Bw + W, 2 * H + Bh, width - 2 * W - tw - Bw, height - 3 * H - Bh};
  return l;
}

// The order matters: the frames are allocated before the minimised picture is drawn into frame 1,
// the parts are made before lines are added to them, and Layout comes after the buttons because it
// reads their widths. The window is handed to the gump manager last, when it is complete.
ChatGump::ChatGump(int32_t x0, int32_t y0, int32_t w, int32_t h, const std::u16string& name) {
  className = "ChatGump";
  SetChatGump(this);
  ownName = name;
  x = x0;
  y = y0;
  width = rowLength = std::max(w, 1);
  height = std::max(h, 1);
  AllocateFrames(2);
  frameCount = 2;
  // Must come before DrawMinimisedFrame, which sizes its bitmap from altWidth and altHeight.
  GetGumpArtSize(chatart::kMinimised, &altWidth, &altHeight);
  DrawMinimisedFrame();

  // Each part made stands in front of those made before it: the strips at
  // the back, the buttons (the grips lie over the panes' corners) in front.
  for (ChatBorder*& border : borders) border = new ChatBorder(this);
  const ConfigState& c = g_Config;
  // OnScrollChanged compares the ids kTextBox and kUserBox to find the bar that belongs to a box.
  conferenceLine = new ChatTextBox(this, false, false, 1, kConferenceBox, c.chatColorConferenceMenuBackground);
  commandLine = new ChatTextBox(this, false, false, 1, kCommandBox, c.chatColorCommandMenuBackground);
  input = new ChatTextBox(this, true, false, 12, kInputBox, c.chatColorInputBackground);
  userList = new ChatTextBox(this, false, true, 3000, kUserBox, c.chatColorUserListBackground);
  textArea = new ChatTextBox(this, true, false, 256, kTextBox, c.chatColorTextBackground);
  textBar = new ChatScrollBar(this);
  userBar = new ChatScrollBar(this);
  minimiseButton = AddButton(this, chatart::kMinimise, chatart::kMinimiseDown, [](CGump* o) { o->Minimize(); });
  windowGrip = AddButton(this, chatart::kGrip, chatart::kGrip, [](CGump* o) {
    if (ChatGump* chat = AsChat(o)) chat->StartResize();
  });
  paneGrip = AddButton(this, chatart::kGrip, chatart::kGrip, [](CGump* o) {
    if (ChatGump* chat = AsChat(o)) chat->StartPaneResize();
  });
  closeButton = AddButton(this, chatart::kClose, chatart::kCloseDown, CloseOwnerGump);
  conferenceArrow = AddButton(this, chatart::kArrow, chatart::kArrowDown, [](CGump* o) { o->OnCommand(0); });
  commandArrow = AddButton(this, chatart::kArrow, chatart::kArrowDown, [](CGump* o) { o->OnCommand(1); });
  conferenceArrow->tooltipNumber = kConferenceListTooltip;
  commandArrow->tooltipNumber = kCommandListTooltip;

  // The entry for a new conference has to stay at index 0: PickConference opens the dialog for
  // that index and treats later ones as existing conferences.
  conferences.push_back({ChatEntry(chatentry::kNewConference), u""});
  for (size_t i = 0; i < kChatCommandItems; ++i) {
    // The order of this table carries meaning. PickUser takes the command at index 0 for
    // addressing a user, and OnDialogAccepted finds the command again from its index.
    const ChatMenuEntries& e = ChatCommandMenuEntries()[i];
    commands[i] = {ChatEntry(e.label), ChatEntry(e.command)};
  }
  textArea->AddLine(ChatEntry(chatentry::kWelcome), uint16_t(c.chatColorSystemMessage), 0, -1, -1, nullptr);
  // The empty line gives the input box a last line for the calls that read, set or extend it.
  input->AddLine(u"", uint16_t(c.chatColorInput), 0, -1, -1, nullptr);
  conferenceLine->AddLine(ChatEntry(chatentry::kNoConference), uint16_t(c.chatColorMenuOption), 0, -1, -1, nullptr);
  commandLine->AddLine(ChatEntry(chatentry::kCommands), uint16_t(c.chatColorMenuOption), 0, -1, -1, nullptr);

  // Remembered panes belong to the remembered size; the defaults to the
  // default size, and keep their share of another.
  const DesktopPlace& remembered = Desktop().chat;
  if (remembered.width > 0 && remembered.height > 0) {
    userListWidth = ScaledPane(remembered.paneA, remembered.width, width);
    inputHeight = ScaledPane(remembered.paneB, remembered.height, height);
  } else {
    userListWidth = ScaledPane(kDefaultUserListWidth, kDefaultWidth, width);
    inputHeight = ScaledPane(kDefaultInputHeight, kDefaultHeight, height);
  }
  // Also brings the scaled panes within their bounds, so a remembered size that no longer fits is
  // corrected here.
  Layout();
  CGumpManager::AddGump(this, nullptr);
}

ChatGump::~ChatGump() {
  conferencePopup = commandPopup = nullptr;
  // A window that has already been replaced in the slot sends nothing when it goes.
  if (TheChatGump() == this) {
    SetChatGump(nullptr);
    // Leaving the chat is the server's to hear only from a player in the
    // world; at the main menu the connection is gone already.
    if (gInWorld && NetServicesSlot::Get().HasGameSocket()) SendChatAction(kChatCodeLeave, u"");
  }
}

// Places every part anew from the window's size and the two pane sizes, and may change the pane
// sizes while doing so. Call it after any change of width, height, userListWidth or inputHeight.
void ChatGump::Layout() {
  // The panes stay within the bounds the pane grip gives them, whatever the
  // window's size became: no pane is wider than its window.
  const int32_t leastList = std::min(kMinUserListWidth, width), leastInput = std::min(kMinInputHeight, height);
  // std::clamp needs a lower bound that is not above the upper one. The inner max guarantees that
  // when the window is narrower than kMinPaneWidth plus the least list width; the line below does
  // the same for the height.
  userListWidth = std::clamp(userListWidth, leastList, std::max(width - kMinPaneWidth, leastList));
  inputHeight = std::clamp(inputHeight, leastInput, std::max(height - kMinPaneHeight, leastInput));
  const ChatMeasures m = ChatMeasures::FromArt();
  const ChatLayout l = LayOutChat(m, width, height, userListWidth, inputHeight, closeButton->width,
                                  minimiseButton->width);
  for (size_t i = 0; i < borders.size(); ++i) {
    const ChatBorderPlace& b = l.borders[i];
    borders[i]->SetRect(b.vertical, b.art, b.x, b.y, b.length);
  }
  // Works from the right edge inwards, so the close button must be placed before the minimise
  // button, which takes its x from it.
  Place(closeButton, width - closeButton->width - m.W, m.H);
  Place(minimiseButton, closeButton->x - minimiseButton->width, m.H);
  Place(windowGrip, width - windowGrip->width - m.W, height - windowGrip->height - m.H);
  // The grip's lower right corner lies on the corner of the text pane, where the dividing strips
  // meet.
  Place(paneGrip, l.textWidth - paneGrip->width, l.textHeight - paneGrip->height);
  Place(conferenceArrow, l.conferenceArrow.x, l.conferenceArrow.y);
  Place(commandArrow, l.commandArrow.x, l.commandArrow.y);
  textBar->SetRect(l.textBar.x, l.textBar.y, l.textBar.height);
  userBar->SetRect(l.userBar.x, l.userBar.y, l.userBar.height);
  auto set = [](ChatTextBox* box, const ChatRect& r) { box->SetRect(r.x, r.y, r.width, r.height); };
  set(conferenceLine, l.conferenceLine);
  set(commandLine, l.commandLine);
  set(textArea, l.textArea);
  set(input, l.input);
  set(userList, l.userList);
  // Each layout puts the user list back at scroll position 0, whatever was shown before.
  userList->SetScrollPos(0);
  // An open command list hangs from the divider and moves with it; the conference list stays at x
  // 0 and needs no change.
  if (commandPopup) commandPopup->x = l.textWidth;
}

// Command 0 toggles the conference list and 1 the command list; the arrow buttons and OnLButtonUp
// both come here. The command list's x repeats the text width that LayOutChat computes, so the
// list opens at the divider.
void ChatGump::OnCommand(int32_t command) {
  if (command == 0)
    TogglePopup(conferencePopup, conferences, g_Config.chatColorConferenceMenuBackground, 0);
  else if (command == 1)
    TogglePopup(commandPopup, std::vector<ChatMenuItem>(commands.begin(), commands.end()),
                g_Config.chatColorCommandMenuBackground,
                std::max(width - userListWidth, kMinTextWidth));
  TipArrows(*this);
}

void ChatGump::TogglePopup(ChatDropList*& popup, const std::vector<ChatMenuItem>& items, int32_t background,
                           int32_t px) {
  // The reference is not cleared here because the list's destructor does it through ForgetPopup.
  // After the delete popup is null, and the next call opens a new list.
  if (popup) {
    delete popup;
    return;
  }
  const ChatMeasures m = ChatMeasures::FromArt();
  // The list's constructor sizes it and adds it to this window, so only its place is left to set:
  // directly below the row of the arrows.
  popup = new ChatDropList(this, items, background);
  popup->x = px;
  popup->y = m.H + m.Bh;
}

// With panes nonzero, w by h is the new size of the text pane, not of the window, and the other
// panes get the rest: in a window 400 wide, w 250 makes the user list 150 wide. Layout then clamps
// the result.
void ChatGump::SetSize(int32_t w, int32_t h, int32_t panes) {
  if (panes) {
    userListWidth = width - w;
    inputHeight = height - h;
  } else {
    // The panes keep their share of the window: the input line and the
    // user list stay inside it at any size.
    const int32_t oldWidth = width, oldHeight = height;
    width = rowLength = std::max(w, 1);
    height = std::max(h, 1);
    userListWidth = ScaledPane(userListWidth, oldWidth, width);
    inputHeight = ScaledPane(inputHeight, oldHeight, height);
  }
  Layout();
  // Has to follow the new size, since FitToParent measures the lists against this window's width
  // and height.
  if (conferencePopup) conferencePopup->FitToParent();
  if (commandPopup) commandPopup->FitToParent();
}

// The largest size offered is what is left of the screen right of and below the window's corner:
// with the corner at x 100 on a screen 800 wide, 700. grabX and grabY hold the starting size here,
// while OnLButtonDown stores the press point in them.
void ChatGump::StartResize() {
  int32_t sx = 0, sy = 0;
  GumpToScreenCoords(&sx, &sy);
  grabX = width;
  grabY = height;
  CGumpManager::AddGump(new ResizeGump(sx, sy, width, height, kMinWidth, kMinHeight, CGumpManager::ScreenWidth() - sx,
                                       CGumpManager::ScreenHeight() - sy, this, 0),
                        nullptr);
}

// Drags the corner of the text pane instead of the window's. The upper bounds leave
// kMinUserListWidth and kMinInputHeight to the other panes, the same limits that Layout's clamp
// applies.
void ChatGump::StartPaneResize() {
  int32_t sx = 0, sy = 0;
  GumpToScreenCoords(&sx, &sy);
  const int32_t tw = std::max(width - userListWidth, kMinTextWidth);
  const int32_t th = std::max(height - inputHeight, kMinTextHeight);
  grabX = tw + 5;
  grabY = th + 4;
  CGumpManager::AddGump(new ResizeGump(sx, sy, tw + 5, th + 4, kMinPaneWidth, kMinPaneHeight,
                                       width - kMinUserListWidth, height - kMinInputHeight, this, 1),
                        nullptr);
}

// Makes frame 1 anew and draws the plain picture, which is how Restore gets rid of the mark. The
// sides are kept at 1 or more in case the art has no size.
void ChatGump::DrawMinimisedFrame() {
  Image16& picture = MakeFrameBitmap(1, std::max(altWidth, 1), std::max(altHeight, 1));
  DrawGumpArt(SpanCopyTransparent, chatart::kMinimised, 0, 0, picture.data(), picture.width, picture.height);
}

void ChatGump::MarkNewMessage() {
  // Does nothing for a window shown whole, and the marked flag keeps the mark from being drawn
  // again for later messages until Restore clears it.
  if (!altSize || marked) return;
  marked = true;
  if (Image16* picture = FrameBitmap(1))
    DrawGumpArt(SpanCopyTransparent, chatart::kMark, 0, 0, picture->data(), picture->width, picture->height);
}

// Also works on a window that is not minimised: it then clears the mark and takes the focus. The
// focus comes last, when the input line is visible again.
void ChatGump::Restore() {
  if (altSize) Maximize();
  marked = false;
  DrawMinimisedFrame();
  FocusInput();
}

// A minimised window comes to the front without the focus, so typing does not go into a line that
// is not shown.
void ChatGump::Raise() {
  BringToFront(false);
  if (!altSize) FocusInput();
}

// Called from a list's destructor. It compares pointers and forgets the matching one without
// deleting anything, then gives the arrow its tooltip back.
void ChatGump::ForgetPopup(ChatDropList* popup) {
  if (conferencePopup == popup) conferencePopup = nullptr;
  if (commandPopup == popup) commandPopup = nullptr;
  TipArrows(*this);
}

DesktopRecord ChatGump::DesktopPlaceRecord() {
  // While minimised, x and y belong to the small picture and the whole window's place is kept in
  // normalX and normalY. The pane sizes are saved with the window size they belong to, because the
  // constructor scales them against it.
  const int32_t px = altSize ? normalX : x, py = altSize ? normalY : y;
  return MakeDesktopRecord(DSK_CHAT, {px, py, width, height, userListWidth, inputHeight, altSize ? 1 : 0, 1});
}

// The focus goes to the window, not to the box; OnKey and OnFocusLost pass the events on to the
// input line.
void ChatGump::FocusInput() {
  CGumpManager::SetFocus(this);
  input->CursorToEnd();
}

// Tells the lists apart by pointer. A closed list's pointer is null, so a null source is ruled out
// first, or it would match one. PickConference and PickCommand delete the list, so source must not
// be used after they return.
void ChatGump::OnLinePicked(const std::u16string& text, CGump* source) {
  if (source && source == conferencePopup) {
    PickConference(text);
  } else if (source && source == commandPopup) {
    PickCommand(text);
  } else if (source == userList) {
    PickUser(text);
  } else {
    FocusInput();
  }
}

void ChatGump::PickConference(const std::u16string& text) {
  // Looked up before the delete, so the text is not needed once the list that supplied it is gone.
  const int32_t index = ItemIndex(conferences, text);
  delete conferencePopup;
  if (index == 0) {
    const std::u16string password = ChatEntry(chatentry::kConferencePassword);
    // The value -1 marks the dialog as the one that creates a conference. The dialog adds itself
    // to this window and takes the focus, hence the return before FocusInput.
    new ChatDialog(this, -1, ChatEntry(chatentry::kConferenceTitle), ChatEntry(chatentry::kConferenceName),
                   &password);
    return;
  }
  // A label that is not found gives -1 and leaves the input line as it is.
  if (index > 0) input->SetLastLineText(conferences[size_t(index)].command);
  FocusInput();
}

// A command that ends in '$' goes straight into the input line; one without it first asks for its
// argument in a dialog.
void ChatGump::PickCommand(const std::u16string& text) {
  const int32_t index = ItemIndex(std::vector<ChatMenuItem>(commands.begin(), commands.end()), text);
  delete commandPopup;
  if (index < 0) return;
  // The argument dialogs' titles count only the items that take one.
  int32_t k = 0;
  // If items 0 and 2 take an argument and item 1 ends in '$', picking item 2 gives k 1, the second
  // title.
  for (int32_t i = 0; i < index; ++i)
    if (!EndsWithDollar(commands[size_t(i)].command)) ++k;
  const std::u16string& command = commands[size_t(index)].command;
  if (EndsWithDollar(command)) {
    input->SetLastLineText(command);
    return;
  }
  // The odd value carries the index through the dialog: index 3 becomes 7, and OnDialogAccepted
  // turns it back with (7 - 1) / 2. It is never -1, the value of the conference dialog.
  new ChatDialog(this, 2 * index + 1, ChatEntry(chatentry::kArgumentTitles + k), u"", nullptr);
}

// On an empty input line the name is put behind the first command, followed by a space for the
// message. Otherwise the name is just appended, so a name can be picked into a line being typed.
void ChatGump::PickUser(const std::u16string& name) {
  if (input->GetLastLineText().empty())
    input->AppendToLastLine(commands[0].command + name + u" ");
  else
    input->AppendToLastLine(name);
  FocusInput();
}

// Runs inside the dialog's destructor, so d is good for reading its value but must not be kept or
// deleted here.
void ChatGump::OnDialogAccepted(ChatDialog* d, const std::u16string& one, const std::u16string& two) {
  if (!d) return;
  if (d->value == -1) {
    std::u16string argument = one;
    // The password follows the name in braces: name Tea with password x sends Tea{x}, and an empty
    // password sends the name alone.
    if (!two.empty()) argument += u"{" + two + u"}";
    SendChatAction(kChatCodeCreate, argument);
  } else {
    // Value 1 is the first command, which ends in a space so that the player can go on typing. The
    // others get a '$', which sends the line as soon as it is set.
    const size_t index = size_t((d->value - 1) / 2);
    if (index < commands.size())
      input->SetLastLineText(commands[index].command + one + (d->value == 1 ? u" " : u"$"));
  }
  FocusInput();
}

// Carries a box's scroll state to its bar. OnScrollThumb and OnScrollStep go the other way, from
// the bar to the box, and an unknown id or bar is ignored.
void ChatGump::OnScrollChanged(int32_t position, int32_t maximum, int32_t boxId) {
  if (boxId == kTextBox) textBar->SetThumbPosition(position, maximum);
  if (boxId == kUserBox) userBar->SetThumbPosition(position, maximum);
}

bool ChatGump::OnLineEntered(const std::u16string& text, CGump*) {
  SendChatLine(text);
  return true;
}

void ChatGump::OnScrollThumb(int32_t position, int32_t range, ChatScrollBar* bar) {
  if (bar == textBar) textArea->OnThumbMoved(position, range);
  if (bar == userBar) userList->OnThumbMoved(position, range);
}

void ChatGump::OnScrollStep(int32_t direction, ChatScrollBar* bar) {
  if (bar == textBar) textArea->ScrollLine(direction != 0);
  if (bar == userBar) userList->ScrollLine(direction != 0);
}

void ChatGump::OnFocusLost() { input->OnFocusLost(); }

void ChatGump::OnKey(uint32_t key) { input->OnKey(key); }

// The whole window has no picture of its own and is just its children; the minimised one is frame
// 1 alone, with the children left undrawn.
void ChatGump::Draw(const ScreenRect& dirty) {
  if (!visible) return;
  if (!altSize) {
    DrawChildren(this, dirty);
    return;
  }
  if (Image16* picture = FrameBitmap(1)) BlitFrame(*picture, picture->width, dirty, SpanCopyTransparent);
}

// Minimised, the test is by pixel: a pixel of 0 does not count as part of the window. The bounds
// are checked first because the point indexes the pixel array directly.
bool ChatGump::HitTest(int32_t px, int32_t py) {
  if (!altSize) return AnyChildHit(this, px, py);
  const Image16* picture = FrameBitmap(1);
  if (!picture || px < 0 || py < 0 || px >= picture->width || py >= picture->height) return false;
  return picture->pixels[size_t(py) * size_t(picture->width) + size_t(px)] != 0;
}

std::u16string& ChatGump::GetTooltip(std::u16string& text, int32_t px, int32_t py) {
  if (altSize) return MinimisedChatTooltip(text);
  return ChatPart::GetTooltip(text, px, py);
}

std::u16string& MinimisedChatTooltip(std::u16string& text) {
  // The art may have no text, and a null pointer must not be assigned to the string.
  const char16_t* found = GetGumpText(chatart::kMinimised);
  text = found ? found : u"";
  return text;
}

// The children still exist while the window is minimised, so the usual search could find one of
// them under the small picture. It is bypassed and the window itself answers.
CGump* ChatGump::GetGumpAt(int32_t px, int32_t py, CGump* excluded) {
  if (altSize) return HitTest(px, py) ? this : nullptr;
  return CGump::GetGumpAt(px, py, excluded);
}

// Remembers the press point for dragging. Clicks are counted only while minimised, where a double
// click restores the window.
void ChatGump::OnLButtonDown(int32_t px, int32_t py) {
  BringToFront(true);
  grabX = px;
  grabY = py;
  pressed = true;
  if (!altSize) return;
  click.Count(plat::Ticks());
}

// A button still down when the click count expires turns the press into a hold, which OnLButtonUp
// does not treat as a click count to act on.
void ChatGump::CheckClick() {
  if (!click.Expire(plat::Ticks(), plat::DoubleClickTime())) return;
  if (pressed) hold = true;
}

void ChatGump::OnMouseMove(int32_t px, int32_t py) {
  if (pressed) Move(px - grabX, py - grabY, true, nullptr, true);
}

// The cases are tried in order: a hold resets the count, a double click on the minimised picture
// restores the window, any other release on that picture just gives up the capture, and a release
// on the whole window goes by its place.
void ChatGump::OnLButtonUp(int32_t px, int32_t py) {
  pressed = false;
  if (hold) {
    hold = false;
    click.state = ClickCount::kIdle;
  } else if (click.state == ClickCount::kDouble && altSize) {
    click.state = ClickCount::kIdle;
    // The release belongs to the minimised picture's double click, not to
    // whatever of the whole window now lies under it.
    Restore();
    MouseManager::SetCapture(nullptr);
    return;
  } else if (click.state == ClickCount::kDouble) {
    click.state = ClickCount::kIdle;
  }
  if (altSize) {
    MouseManager::SetCapture(nullptr);
    return;
  }
  // Only the left Bw - 10 pixels of a label line open its list: 6 pixels with an arrow 16 wide.
  // Further right the click counts as one on the window and gives the input line the focus.
  const int32_t reach = ChatMeasures::FromArt().Bw - 10;
  if (Inside(conferenceLine, px, py, reach)) {
    OnCommand(0);
  } else if (Inside(commandLine, px, py, reach)) {
    OnCommand(1);
  } else {
    FocusInput();
    OfferTranslation(px, py);
  }
  MouseManager::SetCapture(nullptr);
}

void ChatGump::OfferTranslation(int32_t px, int32_t py) { OfferLineTranslation(textArea, px, py, AddTranslatedLine); }

// A click on a line of the conversation asks the engine for that line in
// the user's language, when it does not translate everything by itself.
void OfferLineTranslation(ChatTextBox* box, int32_t px, int32_t py, TranslationCallback reply) {
  if (TranslationEnabled()) return;
  // The point is in the coordinates of the box's parent, the same as the box's x and y.
  if (px < box->x || py < box->y || px >= box->x + box->width || py >= box->y + box->height) return;
  int32_t top = 0;
  const ChatLine* line = box->LineAtPointer(&top);
  if (!line) return;
  // Copies at most three characters of the line's tag; the fourth stays 0 and ends the string, and
  // a shorter tag leaves more zeros.
  char code[4] = {};
  for (int i = 0; i < 3 && line->tag[i]; ++i) code[i] = char(line->tag[i]);
  // A code that is refused ends the matter without a request.
  if (!LanguageTranslationServer::setTargetLanguageCode(code)) return;
  LanguageTranslationServer::translate(nullptr, line->text.c_str(), reply, box, 0);
}

ChatGump* OpenChatWindow(const std::u16string& ownName) {
  if (ChatGump* old = TheChatGump()) {
    // The newest window is the chat window; the old one goes without a
    // word to the server, which has just opened the new one.
    SetChatGump(nullptr);
    delete old;
  }
  const DesktopPlace& remembered = Desktop().chat;
  // Both sides must be known: a record without a size counts as none, and the window then opens at
  // its default place.
  const bool known = remembered.width > 0 && remembered.height > 0;
  const ChatRect place = ChatOpeningPlace(ChatGump::kDefaultWidth, ChatGump::kDefaultHeight);
  // A remembered place left of or above the screen is brought back to 0.
  auto* chat = known ? new ChatGump(std::max(remembered.x, 0), std::max(remembered.y, 0), remembered.width,
                                    remembered.height, ownName)
                     : new ChatGump(place.x, place.y, place.width, place.height, ownName);
  // What the player types next is meant for the conference, not for the
  // world's speech line; a minimised window waits for its double click.
  if (known && remembered.minimised)
    chat->Minimize();
  else
    chat->FocusInput();
  return chat;
}

// Opens at the left edge just under the menu bar, at the default size where the screen allows it
// and never below the minimum, even on a smaller screen. The defaults passed in must not be less
// than the minimum sizes, as std::clamp requires.
ChatRect ChatOpeningPlace(int32_t defaultWidth, int32_t defaultHeight) {
  const int32_t top = MenubarBottom();
  const int32_t w = std::clamp(CGumpManager::ScreenWidth(), ChatGump::kMinWidth, defaultWidth);
  const int32_t h = std::clamp(CGumpManager::ScreenHeight() - top, ChatGump::kMinHeight, defaultHeight);
  return {0, top, w, h};
}

// Keeps a pane's share of a side: 120 of 400 becomes 180 of 600. The result is cut to a whole
// number, so 100 of 400 gives 83 of 333. An old side of 0 or less returns the pane unchanged and
// avoids a division by zero, and the product is taken in 64 bits so that it cannot overflow.
int32_t ScaledPane(int32_t pane, int32_t oldSide, int32_t newSide) {
  if (oldSide <= 0 || oldSide == newSide) return pane;
  return int32_t(int64_t(pane) * newSide / oldSide);
}

// With H and W 4, Bw and Bh 16 and a thumb 20 high, a widest label of 90 gives a width of 118. Two
// lines need 44 in height, but the scroll bar needs 20 + 32 + 8, so the list becomes 60 high. The
// window's limits are applied last and win over both.
ChatRect ChatDropListSize(const ChatMeasures& m, int32_t widestLabel, int32_t count, int32_t thumbHeight,
                          int32_t windowWidth, int32_t windowHeight) {
  ChatRect r;
  r.width = widestLabel + 2 * m.W + m.Bw + 4;
  r.height = 2 * m.H + 18 * std::min(count, ChatDropList::kMaxShownLines);
  r.height = std::max(r.height, thumbHeight + 2 * m.Bh + 2 * m.H);
  r.width = std::min(r.width, windowWidth);
  r.height = std::min(r.height, windowHeight - m.H - m.Bh);
  return r;
}

ChatDropList::ChatDropList(ChatGump* owner, const std::vector<ChatMenuItem>& items, int32_t background) {
  className = "ChatDropList";
  for (ChatBorder*& border : borders) border = new ChatBorder(this);
  list = new ChatTextBox(this, false, true, kMaxLines, 0, background);
  bar = new ChatScrollBar(this);
  int32_t widest = 0;
  const uint16_t colour = uint16_t(g_Config.chatColorMenuOption);
  for (const ChatMenuItem& item : items) {
    list->AddLine(item.label, colour, 0, -1, -1, nullptr);
    // Each label is measured right after it is added, while it is the last line. The 4 taken off
    // here is added again by ChatDropListSize.
    widest = std::max(widest, list->GetLastLineWidth() - 4);
  }
  const ChatRect size = ChatDropListSize(ChatMeasures::FromArt(), widest, int32_t(items.size()),
                                         GumpArtHeight(chatart::kThumb), owner->width, owner->height);
  width = rowLength = std::max(size.width, 1);
  height = std::max(size.height, 1);
  Layout();
  CGumpManager::AddGump(this, owner);
}

// However the list is closed, its owner's pointer is cleared here, so code that deletes a list
// need not do it.
ChatDropList::~ChatDropList() {
  if (ChatGump* chat = AsChat(parent)) chat->ForgetPopup(this);
}

// Four strips form the frame, the bar stands inside the left one and the list fills the rest. The
// list starts again at its top.
void ChatDropList::Layout() {
  const ChatMeasures m = ChatMeasures::FromArt();
  borders[0]->SetRect(false, chatart::kHorizontal, 0, 0, width);
  borders[1]->SetRect(false, chatart::kHorizontal, 0, height - m.H, width);
  borders[2]->SetRect(true, chatart::kVertical, 0, m.H, height - 2 * m.H);
  borders[3]->SetRect(true, chatart::kVertical, width - m.W, m.H, height - 2 * m.H);
  bar->SetRect(m.W, m.H, height - 2 * m.H);
  list->SetRect(m.W + m.Bw, m.H, width - 2 * m.W - m.Bw, height - 2 * m.H);
  list->SetScrollPos(0);
}

// Shrinks the list to the window but does not enlarge it again. In a window 150 high with H 4 and
// Bh 16 a list of 200 becomes 130. When it already fits it returns early, which also keeps the
// scroll position that Layout would reset.
void ChatDropList::FitToParent() {
  if (!parent) return;
  const ChatMeasures m = ChatMeasures::FromArt();
  const int32_t tallest = parent->height - m.H - m.Bh;
  if (height <= tallest && width <= parent->width) return;
  height = std::max(std::min(height, tallest), 1);
  width = rowLength = std::max(std::min(width, parent->width), 1);
  Layout();
}

void ChatDropList::OnScrollChanged(int32_t position, int32_t maximum, int32_t) {
  bar->SetThumbPosition(position, maximum);
}

void ChatDropList::OnScrollThumb(int32_t position, int32_t range, ChatScrollBar*) { list->OnThumbMoved(position, range); }

void ChatDropList::OnScrollStep(int32_t direction, ChatScrollBar*) { list->ScrollLine(direction != 0); }

void ChatDropList::Draw(const ScreenRect& dirty) {
  if (visible) DrawChildren(this, dirty);
}

bool ChatDropList::HitTest(int32_t px, int32_t py) { return AnyChildHit(this, px, py); }

void ChatDropList::OnRButtonUp(int32_t, int32_t) { delete this; }

// The four strips are the top one, one under the title, one under the field and the bottom one.
// With a title of 18, a button of 20 and H 4 that makes 54 plus one field; a second field adds one
// more strip and one more row.
int32_t ChatDialogHeight(const ChatMeasures& m, int32_t titleHeight, int32_t okHeight, bool twoFields) {
  const int32_t one = titleHeight + okHeight + 4 * m.H + ChatDialog::kFieldHeight;
  return twoFields ? one + m.H + ChatDialog::kFieldHeight : one;
}

// A null label2Text makes a dialog with one field, and the second label and field are then not
// made. A null owner is allowed: the dialog is centred in 640 by 480, and its destructor sends the
// answer itself.
ChatDialog::ChatDialog(ChatPart* owner, int32_t v, const std::u16string& titleText, const std::u16string& label1Text,
                       const std::u16string* label2Text)
    : value(v) {
  className = "ChatDialog";
  const int32_t background = g_Config.chatColorDialogBackground;
  title = new ChatTextBox(this, true, false, 1, 0, background);
  label1 = new ChatTextBox(this, true, false, 1, 0, background);
  field1 = new ChatTextBox(this, true, false, 1, 0, background);
  if (label2Text) {
    label2 = new ChatTextBox(this, true, false, 1, 0, background);
    field2 = new ChatTextBox(this, true, false, 1, 0, background);
  }
  // Strips after the sixth are made only with two fields, where they close off the second row;
  // Layout tests for this.
  for (size_t i = 0; i < borders.size(); ++i)
    if (i < 6 || label2Text) borders[i] = new ChatBorder(this);
  cancelButton = AddButton(this, chatart::kClose, chatart::kCloseDown, [](CGump* o) { o->OnCommand(0); });
  okButton = AddButton(this, chatart::kOk, chatart::kOkDown, [](CGump* o) { o->OnCommand(1); });

  title->AddLine(titleText, 0x7C1F, 0, -1, -1, nullptr);
  label1->AddLine(label1Text, 0x7FE0, 0, -1, -1, nullptr);
  field1->AddLine(u"", 0x7FFF, 0, -1, -1, nullptr);
  if (label2Text) {
    label2->AddLine(*label2Text, 0x7FE0, 0, -1, -1, nullptr);
    field2->AddLine(u"", 0x7FFF, 0, -1, -1, nullptr);
  }
  const ChatMeasures m = ChatMeasures::FromArt();
  // The title wraps to the dialog's inner width; its height decides the rest.
  title->SetRect(m.W, m.H, kWidth - 2 * m.W, kFieldHeight);
  titleHeight = title->GetLastLineHeight();
  width = rowLength = kWidth;
  height = ChatDialogHeight(m, titleHeight, okButton->height, field2 != nullptr);
  MakeFrameBitmap(0, width, height);
  const int32_t areaWidth = owner ? owner->width : 640, areaHeight = owner ? owner->height : 480;
  x = (areaWidth - width) / 2;
  y = (areaHeight - height) / 2;
  Layout();
  CGumpManager::AddGump(this, owner);
  focusedField = field1;
  CGumpManager::SetFocus(this);
  field1->CursorToEnd();
}

// The answer is delivered here, so the OK button, Enter, the cancel button and a right click all
// end the same way, by deleting the dialog. The cancelled flag tells them apart and must be set
// before the delete.
ChatDialog::~ChatDialog() {
  // A dialog that goes with its window tells nobody.
  if (CGumpManager::deletingChildren) return;
  if (auto* owner = dynamic_cast<ChatPart*>(parent)) {
    if (cancelled) {
      owner->OnDialogCancelled(this);
    } else {
      // The texts are copied while the fields still exist, and an absent second field counts as
      // empty.
      const std::u16string one = field1->GetLastLineText();
      const std::u16string two = field2 ? field2->GetLastLineText() : std::u16string();
      owner->OnDialogAccepted(this, one, two);
    }
    return;
  }
  // Without a parent there is no window to tell: the field's text goes to the server as a request
  // to open the chat.
  if (!parent && !cancelled) SendChatOpen(field1->GetLastLineText());
}

void ChatDialog::Layout() {
  const ChatMeasures m = ChatMeasures::FromArt();
  const int32_t th = titleHeight, ok = okButton->height;
  borders[0]->SetRect(false, chatart::kHorizontal, 0, 0, kWidth);
  borders[1]->SetRect(false, chatart::kHorizontal, 0, height - m.H, kWidth);
  borders[2]->SetRect(true, chatart::kVertical, 0, m.H, height - 2 * m.H);
  borders[3]->SetRect(true, chatart::kVertical, kWidth - m.W, m.H, height - 2 * m.H);
  borders[4]->SetRect(false, chatart::kHorizontal, 0, th + m.H, kWidth);
  borders[5]->SetRect(false, chatart::kHorizontal, 0, th + 2 * m.H + kFieldHeight, kWidth);
  if (borders[6]) borders[6]->SetRect(false, chatart::kHorizontal, 0, height - 2 * m.H - ok, kWidth);
  title->SetRect(m.W, m.H, kWidth - 2 * m.W, th);
  title->SetScrollPos(0);
  auto row = [&](ChatTextBox* label, ChatTextBox* field, int32_t ry) {
    // The label first gets the full inner width so that its text can be measured, then is cut to
    // that width and the field takes the rest. With an inner width of 200 and a label of 60, the
    // field gets 140.
    label->SetRect(m.W, ry, kWidth - 2 * m.W, kFieldHeight);
    const int32_t lw = label->GetLastLineWidth();
    label->SetRect(m.W, ry, lw, kFieldHeight);
    field->SetRect(m.W + lw, ry, kWidth - 2 * m.W - lw, kFieldHeight);
  };
  row(label1, field1, th + 2 * m.H);
  // The second row is counted up from the bottom; ChatDialogHeight leaves exactly one strip
  // between it and the first.
  if (field2) row(label2, field2, height - 2 * m.H - ok - kFieldHeight);
  Place(cancelButton, kWidth - cancelButton->width - m.W, height - ok - m.H);
  Place(okButton, cancelButton->x - okButton->width, cancelButton->y);
}

// The flag is cleared before the delete because the destructor reads it. Command 0 leaves it alone
// and cancels; other commands do nothing.
void ChatDialog::OnCommand(int32_t command) {
  if (command == 1) cancelled = false;
  if (command == 0 || command == 1) delete this;
}

// Enter in either field accepts the whole dialog. The dialog is gone after the delete, so no
// member may be touched before the return.
bool ChatDialog::OnLineEntered(const std::u16string&, CGump*) {
  cancelled = false;
  delete this;
  return false;
}

// The field is forgotten, so keys go nowhere until a click chooses a field again.
void ChatDialog::OnFocusLost() {
  if (focusedField) focusedField->OnFocusLost();
  focusedField = nullptr;
}

void ChatDialog::OnKey(uint32_t key) {
  if (focusedField) focusedField->OnKey(key);
}

void ChatDialog::Draw(const ScreenRect& dirty) {
  if (!visible) return;
  DrawChildren(this, dirty);
}

// The whole rectangle takes clicks, gaps included, unlike the chat window and its lists.
bool ChatDialog::HitTest(int32_t px, int32_t py) { return InsideOwnRectangle(px, py); }

void ChatDialog::OnLButtonDown(int32_t, int32_t) {
  TopLevel()->BringToFront(true);
}

void ChatDialog::OnLButtonUp(int32_t, int32_t py) {
  MouseManager::SetCapture(nullptr);
  CGumpManager::SetFocus(this);
  // Everything above the first field's lower edge, the title included, selects the first field,
  // and anything below it the second. With one field the choice is always that one.
  focusedField = !field2 || py < field1->y + field1->height ? field1 : field2;
  focusedField->CursorToEnd();
}

// Leaves the cancelled flag as it is, so closing this way does not accept the fields.
void ChatDialog::OnRButtonUp(int32_t, int32_t) { delete this; }
