/*
 * Shows the message store as rows grouped by addressee or sender, and carries out reading,
 * replying, forwarding and deleting for the selected messages. The list box keeps its selection as
 * store indexes, and its Redraw works under the messenger lock: it picks a notice or the column
 * labels, then makes child rows for what fits. A message without its body is asked for from the
 * server, with the wish noted in MessengerPendingRead until MessengerOpenForBody opens the window.
 * Deleting goes through a question, and message numbers, not indexes, are kept until the answer.
 */
#include "comm/MessengerListGump.h"

#include <algorithm>
#include <mutex>

#include "app/WideText.h"
#include "audio/AudioServices.h"
#include "comm/CommServices.h"
#include "comm/ContactList.h"
#include "comm/MailStore.h"
#include "comm/MailWindows.h"
#include "comm/MessengerBoxes.h"
#include "comm/MessengerComposeGump.h"
#include "comm/MessengerDraw.h"
#include "comm/MessengerProtocol.h"
#include "comm/MessengerState.h"
#include "gumps/ButtonGump.h"
#include "gumps/DesktopFile.h"
#include "gumps/GumpManager.h"
#include "render/GumpArt.h"

namespace {

std::u16string Decimal(int32_t value) {
  char16_t number[kIntToWideMaxUnits];
  IntToWide(value, number, 10);
  return number;
}

// A new group starts where the addressee changes, or, between received
// messages (no addressee), where the sender does.
bool StartsGroup(const MessengerMessage& previous, const MessengerMessage& message) {
  if (message.toName != previous.toName) return true;
  return message.toName.empty() && message.fromName != previous.fromName;
}

struct Group {
  int32_t first = 0, last = 0;  // store indexes
  int32_t lowestRead = 0;
};

// Splits the store into runs of neighbouring messages, without sorting: received messages from A,
// A, B and A again give three groups, 0-1, 2-2 and 3-3.
std::vector<Group> Groups() {
  std::vector<Group> groups;
  const int32_t count = MessengerMessages.Count();
  for (int32_t i = 0; i < count; ++i) {
    const MessengerMessage& m = *MessengerMessages.At(i);
    // The first message opens a group because the vector is empty, which also keeps At(i - 1) from
    // being asked for index -1.
    if (groups.empty() || StartsGroup(*MessengerMessages.At(i - 1), m))
      groups.push_back({i, i, MessengerListBox::kReadStateCap});
    groups.back().last = i;
    // One message with read state 0 brings its whole group to 0, and the group's row is then made
    // with a false last argument.
    groups.back().lowestRead = std::min(groups.back().lowestRead, m.readState);
  }
  return groups;
}

}  // namespace

std::u16string MessengerGroupText(int32_t count, const std::u16string& toName, const std::u16string& lastFromName) {
  const bool one = count == 1;
  if (!toName.empty()) return Decimal(count) + (one ? u" Message for " : u" Messages for ") + toName;
  return Decimal(count) + (one ? u" Message from " : u" Messages from ") + lastFromName;
}

MessengerListBox::MessengerListBox(CGump* owner) : MessengerRowList(owner) {
  className = "MessengerListBox";
}

void MessengerListBox::SetRect(const ScreenRect& rect, int32_t fromColumn, int32_t subjectColumn,
                               int32_t dateColumn) {
  PlaceFrame(rect);
  // A negative column asks for a default. The subject's comes last, as it lies halfway between the
  // other two: with From at 10 and Date at 310 it is 160.
  if (fromColumn < 0) fromColumn = inner.left;
  if (dateColumn < 0) dateColumn = inner.right - MessengerTextWidth(kWidestDate, kDateStyle);
  if (subjectColumn < 0) subjectColumn = (fromColumn + dateColumn) / 2;
  // Columns left of the box would give the rows' boxes no width.
  if (subjectColumn < 0) subjectColumn = 1;
  if (dateColumn < 0) dateColumn = 2;
  columns[0] = fromColumn;
  columns[1] = subjectColumn;
  columns[2] = dateColumn;
  Redraw();
}

void MessengerListBox::SetSize(int32_t w, int32_t h, int32_t) {
  // A resize gives up the columns set before and works them out again for the new width.
  SetRect(ScreenRect{x, y, x + w, y + h}, -1, -1, -1);
}

void MessengerListBox::ClearSelection() { selectionStart = selectionEnd = -1; }

// Gives the selection in ascending order, cut to the store. With five messages, start 7 and end 3
// give 3 to 4, while start 6 without an end gives false. On false the outputs are left as they
// were.
bool MessengerListBox::SelectedRange(int32_t* first, int32_t* last) const {
  int32_t a = selectionStart, b = selectionEnd;
  if (a < 0) return false;
  // An end of -1 means that one message is selected.
  if (b < 0) b = a;
  if (b < a) std::swap(a, b);
  // The store may have shrunk under the selection since it was made.
  b = std::min(b, MessengerMessages.Count() - 1);
  if (a > b) return false;
  *first = a;
  *last = b;
  return true;
}

void MessengerListBox::DeleteRows() {
  // The rows are children of this box, deleted only here or with it.
  auto drop = [](auto& rows) {
    for (CGump* row : rows) delete row;
    rows.clear();
  };
  drop(groupsBefore);
  drop(messageRows);
  drop(groupsAfter);
}

void MessengerListBox::DrawStateText(Image16& image) {
  // Without the connection nothing the list says can be trusted.
  if (!CommServicesSlot::Get().GMChatConnected()) MessengerListState = 0;
  // Stays null when there is a list to show; the labels are then drawn instead of a notice.
  const std::u16string* text = nullptr;
  int32_t colour = kGreyColour;
  static const std::u16string kUnavailable = kUnavailableText;
  static const std::u16string kWaiting = u"Waiting for messages...";
  static const std::u16string kProcessing = u"Processing...";
  static const std::u16string kEmpty = u"You have no messages.";
  switch (MessengerListState) {
    case 0:
      text = &kUnavailable;
      colour = kUnavailableColour;
      break;
    case 1: text = &kWaiting; break;
    case 3: text = &kProcessing; break;
    // State 2, the complete list, comes here and has a notice only when the store is empty.
    default:
      if (MessengerMessages.Count() == 0) {
        text = &kEmpty;
        colour = kEmptyColour;
      }
      break;
  }
  if (text) {
    DrawNotice(image, *text, colour, columns[0]);
    return;
  }
  const ScreenRect clip = inner;
  static const char16_t* const kLabels[3] = {u"From", u"Subject", u"Date"};
  for (int i = 0; i < 3; ++i) {
    std::u16string label = kLabels[i];
    label.resize(kLabelUnits, u' ');
    DrawMessengerText(image, label, kLabelStyle, kGreyColour, columns[i] + kTextInset, inner.top, clip, false);
  }
}

// Makes the visible rows anew from the store. rowCount also counts the rows that are not made,
// since Redraw takes the scroll range from it.
void MessengerListBox::RebuildRows() {
  DeleteRows();
  rowCount = 0;
  // The states without a complete list show their text and no rows.
  if (MessengerListState != 2) return;
  const std::vector<Group> groups = Groups();
  // The group holding the selection's start is shown open, with a row for each of its messages
  // below its own. With -1 no group is open.
  const int32_t open = selectionStart;
  // Row k's top; a row is made only when it lies wholly below the labels
  // and above the inner bottom.
  auto rowRect = [this](int32_t k, ScreenRect* rect) {
    // Row 0 starts one row below the inner top, under the labels. Scrolled by one row, row 0 would
    // lie on the labels and is left out, and row 1 takes its place.
    const int32_t top = inner.top + kRowHeight - scrollPosition + kRowHeight * k;
    if (top < inner.top + kRowHeight || top + kRowHeight > inner.bottom) return false;
    *rect = ScreenRect{inner.left, top, inner.right, top + kRowHeight};
    return true;
  };
  // The columns are measured in the box, but a row's parts are measured from the row's own left
  // edge, hence the subtraction.
  const int32_t edges[3] = {columns[0] + kMessageIndent - inner.left, columns[1] - inner.left,
                            columns[2] - inner.left};
  bool afterOpen = false;
  for (const Group& g : groups) {
    const int32_t k = rowCount++;
    const bool isOpen = open >= g.first && open <= g.last;
    // Group rows up to and including the open group go into the first list and later ones into the
    // second, so that the three lists, read in turn, keep the order on the screen.
    std::vector<HTMLBox3*>& list = afterOpen ? groupsAfter : groupsBefore;
    ScreenRect rect;
    // The row was counted above, so leaving it out here does not shorten the scroll range.
    if (list.size() < kMaxRows && rowRect(k, &rect)) {
      const MessengerMessage& first = *MessengerMessages.At(g.first);
      const MessengerMessage& last = *MessengerMessages.At(g.last);
      auto* row = new HTMLBox3(this, g.first, MessengerGroupText(g.last - g.first + 1, first.toName, last.fromName),
                               g.lowestRead != 0);
      row->marker = isOpen ? 1 : 0;
      row->SetRect(rect);
      list.push_back(row);
    }
    if (!isOpen) continue;
    // Set after the open group's own row is stored, so that this row still belongs to the first
    // list.
    afterOpen = true;
    for (int32_t i = g.first; i <= g.last; ++i) {
      const int32_t mk = rowCount++;
      if (messageRows.size() >= kMaxRows || !rowRect(mk, &rect)) continue;
      const MessengerMessage& m = *MessengerMessages.At(i);
      auto* row = new HTMLBox2(this, i, m.fromName, m.subject, m.dateText,
                               m.readState != 0 ? HTMLBox3::kPlainFlags : HTMLBox3::kItalicFlags);
      // Without an end both bounds fall on the start: start 5 and end -1 give 5 to 5. A selection
      // dragged upwards, such as 8 to 5, gives 5 to 8.
      const int32_t lo = std::min(selectionStart, selectionEnd < 0 ? selectionStart : selectionEnd);
      const int32_t hi = std::max(selectionStart, selectionEnd);
      const uint8_t selected = i >= lo && i <= hi ? 1 : 0;
      row->highlight = selected;
      for (HTMLBox* box : row->boxes) box->highlighted = selected;
      row->SetRect(rect, edges);
      messageRows.push_back(row);
    }
  }
}

void MessengerListBox::Redraw() {
  std::lock_guard hold(MessengerLock());
  Image16* image = ClearFrame();
  if (!image) return;
  // This must come before the rows are made: without a connection it sets the list state to 0, and
  // RebuildRows then makes none.
  DrawStateText(*image);
  RebuildRows();
  // The labels' row stays above the rows.
  SetRange(kRowHeight * (rowCount + 1));
  // The rows were made at the old position.
  if (ClampScroll()) RebuildRows();
  // The thumb is set last, because clamping may have moved the scroll position.
  scrollBar->SetThumbPosition(scrollPosition, scrollRange);
}

// Null when no list is open, and also when the registered window is of another type.
MessengerListGump* TheMessengerList() {
  HTMLGump* window = MessengerListWindow.get();
  return window ? dynamic_cast<MessengerListGump*>(window) : nullptr;
}

MessengerListGump::MessengerListGump(int32_t px, int32_t py, int32_t w, int32_t h) {
  className = "MessengerListGump";
  MessengerListWindow = this;
  CGumpManager::messengerListGump = this;
  // A request made before this window existed is dropped, so that its late answer does not open a
  // message over the new list.
  MessengerPendingRead = {};
  title = u"Messages";
  minWidth = kMinListWidth;
  minHeight = kMinListHeight;
  list = new MessengerListBox(this);
  messageList = list;
  AddButton(kHtmlGrip, 0);
  AddButton(kHtmlMinimise, 0);
  AddButton(kHtmlClose, 0);
  AddButton(kHtmlNew, 1);
  AddButton(kHtmlReply, 6);
  AddButton(kHtmlDeleteCard, 7);
  AddButton(kHtmlForward, 8);
  AddButton(kHtmlDelete, 9);
  AddButton(kHtmlAddresses, 5);
  MakeBox(nullptr, px, py, w, h);
  Audio().PlaySound(kOpenSound, 0, 0, 0, 0, 0);
}

MessengerListGump::~MessengerListGump() {
  // The pointers are cleared only while they still name this window; a newer list that has
  // registered itself keeps its entry.
  if (MessengerListWindow.raw() == this) MessengerListWindow = nullptr;
  if (CGumpManager::messengerListGump == this) CGumpManager::messengerListGump = nullptr;
  MessengerPendingRead = {};
  // Each closes by the pointer as it stands then: a picker may already have
  // gone with its compose window.
  CloseMessengerWindow(MessengerComposeWindow);
  CloseMessengerWindow(MessengerReadWindow);
  CloseMessengerWindow(MessengerAddressWindow);
  CloseMessengerWindow(MessengerRecipientWindow);
  // Sent after the dependent windows have been told to close.
  SendChatCommand(gmcmd::kListClosed, u"");
}

// Reply and forward need a selection and no open compose window, a new message needs only the
// latter, and the two deletes need only the selection.
void MessengerListGump::UpdateButtons() {
  int32_t first = 0, last = 0;
  const bool selected = list && list->SelectedRange(&first, &last);
  const bool composing = MessengerComposeWindow != nullptr;
  auto set = [this](int32_t kind, bool off) {
    if (CButtonGump* b = buttons[size_t(kind)]) b->disabledFlag = off ? 1 : 0;
  };
  set(kHtmlReply, composing || !selected);
  set(kHtmlForward, composing || !selected);
  set(kHtmlDelete, !selected);
  set(kHtmlDeleteCard, !selected);
  set(kHtmlNew, composing);
  set(kHtmlAddresses, false);
}

// Acts on the lowest selected index, even when several messages are selected. The lock is held
// throughout, so the index and the message stay matched.
void MessengerListGump::OpenOrAsk(int32_t mode) {
  std::lock_guard hold(MessengerLock());
  int32_t index = 0, last = 0;
  if (!list->SelectedRange(&index, &last)) return;
  const MessengerMessage& message = *MessengerMessages.At(index);
  if (!message.bodyLoaded) {
    // The mode is noted along with the request, because the answer comes later and
    // MessengerOpenForBody must then know whether to read, reply or forward.
    MessengerPendingRead = {mode, 1, 0};
    SendChatCommand(gmcmd::kMessageBody, Decimal(message.number));
    return;
  }
  if (mode == kHtmlReply || mode == kHtmlForward) {
    const bool reply = mode == kHtmlReply;
    // The index goes into the reply or the forward place, with -1 in the other.
    OpenMessengerCompose(this, kComposeAt, kComposeAt, width, height, -1, reply ? index : -1, reply ? -1 : index);
  } else {
    OpenMessengerRead(this, 0, 0, width, height, index);
  }
}

void MessengerListGump::AskToDelete(bool cards) {
  int32_t first = 0, last = 0;
  std::u16string question;
  int32_t code = 0;
  {
    std::lock_guard hold(MessengerLock());
    if (!list->SelectedRange(&first, &last)) return;
    const bool several = first != last;
    // Numbers are kept because the store may change while the question stands: an index could then
    // name another message, whereas a number is looked up again.
    asked_.clear();
    for (int32_t i = first; i <= last; ++i) asked_.push_back(MessengerMessages.At(i)->number);
    if (!cards) {
      code = several ? kResultDeleteSelected : kResultDelete;
      question = several ? u"Are you sure you want to delete these messages?"
                         : u"Are you sure you want to delete this message?";
    } else if (several) {
      code = kResultDeleteSelectedCards;
      question = u"This will permanently delete all of these greeting cards. Are you sure you want to do this?";
    } else {
      code = kResultDeleteCard;
      question = u"This will permanently delete the greeting card you gave " + MessengerMessages.At(first)->fromName +
                 u". Are you sure you want to do this?";
    }
  }
  // The box opens after the lock's block has ended, centred on the window: its left edge is half
  // the window's width less half its own.
  OpenYesNoBox(this, code, question, width / 2 - kBoxWidth / 2, height / 2 - kBoxHeight / 2, kBoxWidth, kBoxHeight);
}

void MessengerListGump::OnCommand(int32_t kind) {
  switch (kind) {
    case kHtmlReply:
    case kHtmlForward:
    case HTMLMessageList::kOpenCommand: OpenOrAsk(kind); break;
    case kHtmlNew: OpenMessengerCompose(this, kComposeAt, kComposeAt, width, height, -1, -1, -1); break;
    // The address book takes half the window's size and is centred on it: over a window of 400 by
    // 300 it starts at 100, 75 and measures 200 by 150.
    case kHtmlAddresses: OpenMessengerAddressBook(this, width / 4, height / 4, width / 2, height / 2); break;
    case kHtmlDelete: AskToDelete(false); break;
    case kHtmlDeleteCard: AskToDelete(true); break;
    default: break;
  }
}

// Each message the question named, found again by its number: one the
// server no longer lists is passed over. A card goes with the contact the
// sender's address names and its message only here: the server's new list
// tells what it kept. A line the connection refuses stops the rest, so that
// what was not sent stays listed.
void MessengerListGump::DeleteAsked(const std::vector<int32_t>& numbers, bool cards) {
  for (int32_t number : numbers) {
    // Looked up again in every pass, as removing a message shifts the indexes behind it.
    const int32_t index = MessengerMessageIndex(number);
    if (index < 0) continue;
    if (!cards) {
      if (!MessengerSendOrTell(this, gmcmd::kDeleteMessage, Decimal(number))) return;
    } else if (const int contact = MessengerFindContact(MessengerMessages.At(index)->fromAddress); contact >= 0) {
      // The contact's text is built before the contact is removed below. When no contact has the
      // sender's address, nothing is sent and just the message leaves the store.
      if (!MessengerSendOrTell(this, gmcmd::kDeleteGivenCard, MessengerContactText(*MessengerContacts.At(contact))))
        return;
      MessengerRemoveContact(contact);
      MessengerRedrawContactBoxes();
    }
    // Reached only when the connection took the command or none was needed; a refusal returns
    // earlier and skips the new list request too.
    MessengerRemoveMessage(index);
    MessengerRefreshWindows();
  }
  if (cards) SendChatCommand(gmcmd::kMessageList, u"");
}

bool MessengerListGump::OnDialogResult(int32_t code, const std::u16string&, int32_t) {
  {
    std::lock_guard hold(MessengerLock());
    const bool handled = code == kResultDelete || code == kResultDeleteSelected || code == kResultDeleteCard ||
                         code == kResultDeleteSelectedCards;
    if (handled) {
      const std::vector<int32_t> numbers = std::move(asked_);
      // A vector that has been moved from has no promised content, so it is emptied outright and
      // the same numbers cannot be used twice.
      asked_.clear();
      // The indexes named the deleted messages; what follows them must not
      // be taken for the player's choice.
      list->ClearSelection();
      DeleteAsked(numbers, code == kResultDeleteCard || code == kResultDeleteSelectedCards);
    }
  }
  // Runs for every result code, after the lock is released.
  Layout();
  return true;
}

// The window the request came from opens what it asked for, placed over it.
void MessengerOpenForBody(int index) {
  const MessengerPendingReadState pending = MessengerPendingRead;
  const bool compose = pending.mode == kHtmlReply || pending.mode == kHtmlForward;
  // A mode that is none of the three means that nobody waits for this body, and nothing opens.
  if (!compose && pending.mode != HTMLMessageList::kOpenCommand) return;
  HTMLGump* from = nullptr;
  // The list is preferred. The reader serves only for a reply or a forward, since it does not ask
  // to open a message. If the asking window has gone, the request is dropped.
  if (pending.fromList && TheMessengerList())
    from = MessengerListWindow.get();
  else if (compose && pending.fromReader && MessengerReadWindow)
    from = MessengerReadWindow.get();
  if (!from) return;
  if (pending.mode == kHtmlReply)
    OpenMessengerCompose(from, 0, 0, from->width, from->height, -1, index, -1);
  else if (pending.mode == kHtmlForward)
    OpenMessengerCompose(from, 0, 0, from->width, from->height, -1, -1, index);
  else
    OpenMessengerRead(from, 0, 0, from->width, from->height, index);
}

CGump* CGumpManager::OpenMessenger() {
  // The list is asked for at every call, so calling this with the window already open fetches it
  // anew.
  SendChatCommand(gmcmd::kMessageList, u"");
  if (MessengerListGump* open = TheMessengerList()) {
    if (open->altSize) open->Maximize();
    open->BringToFront(false);
    return open;
  }
  const DesktopPlace& saved = Desktop().messengerList;
  // An x of -1 stands for no saved place.
  if (saved.x == -1)
    return new MessengerListGump(MessengerListGump::kDefaultX, MessengerListGump::kDefaultY,
                                 MessengerListGump::kDefaultSize, MessengerListGump::kDefaultSize);
  auto* window = new MessengerListGump(saved.x, saved.y, saved.width, saved.height);
  // A saved place is kept as it was saved, even under the menu bar.
  window->MoveTo(saved.x, saved.y, true, nullptr, false);
  // Minimised last, once the window stands at its normal place and size.
  if (saved.minimised) window->Minimize();
  return window;
}

void MessengerRedrawMessageList() {
  if (MessengerListGump* open = TheMessengerList()) open->list->Redraw();
}

void MessengerListReplaced() {
  MessengerListGump* open = TheMessengerList();
  if (!open) return;
  // The old indexes would point at unrelated messages in the new store.
  open->list->ClearSelection();
  open->list->NoteReplaced();
}

// The window the body was asked from says so; nothing opens.
void MessengerTellMessageGone() {
  const MessengerPendingReadState pending = MessengerPendingRead;
  // Cleared before the notice opens, so that the request is finished; the copy still tells which
  // window asked.
  MessengerPendingRead = {};
  HTMLGump* from = nullptr;
  if (pending.fromList && TheMessengerList())
    from = MessengerListWindow.get();
  else if (pending.fromReader && MessengerReadWindow)
    from = MessengerReadWindow.get();
  // When the asking window has closed the list shows the notice, and without a list nothing is
  // said.
  if (!from) from = TheMessengerList();
  if (!from) return;
  OpenOkBox(from, kResultNotice, kMessengerMessageGone, from->width / 2 - kMessengerNoticeWidth / 2,
            from->height / 2 - kMessengerNoticeHeight / 2, kMessengerNoticeWidth, kMessengerNoticeHeight);
}
