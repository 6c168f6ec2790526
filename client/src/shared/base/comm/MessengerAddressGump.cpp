/*
 * Builds two contact windows, the address book and the recipient picker, around the same kind of
 * contact box, and turns their buttons into actions on the contact selected there. The address
 * book opens a compose window at once, but deletes and edits through a box whose answer arrives
 * later in OnDialogResult; the store then changes only if MessengerSendOrTell succeeds. The picker
 * hands the selected index to its owner and deletes itself.
 */
#include "comm/MessengerAddressGump.h"

#include <mutex>

#include "comm/CommServices.h"
#include "comm/ContactList.h"
#include "comm/MailWindows.h"
#include "comm/MessengerBoxes.h"
#include "comm/MessengerContactBox.h"
#include "comm/MessengerProtocol.h"
#include "comm/MessengerState.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"

namespace {

constexpr const char16_t* kTitle = u"Addresses";
constexpr const char16_t* kGaveQuestion = u"This will permanently delete the greeting card you gave ";
constexpr const char16_t* kReceivedQuestion = u"This will permanently delete the greeting card you received from ";
constexpr const char16_t* kQuestionEnd = u". Are you sure you want to do this?";
// Comments whose first unit is at most this are codes, not descriptions.
constexpr char16_t kLastCode = 0x0005;

void SetDisabled(CButtonGump* button, bool disabled) {
  // Null is passed over, so UpdateButtons need not test the slots it hands in.
  if (button) button->disabledFlag = disabled ? 1 : 0;
}

// The frame both windows share: the title, the contact box filling the
// inside, close and grip; made at the front of the screen.
void BuildContactWindow(HTMLGump* window, int32_t minWidth, int32_t minHeight) {
  window->title = kTitle;
  window->contactBox = new MessengerContactBox(window);
  window->AddButton(kHtmlClose, 0);
  window->AddButton(kHtmlGrip, 0);
  window->minWidth = minWidth;
  window->minHeight = minHeight;
}

void ShowContactWindow(HTMLGump* window, int32_t x, int32_t y, int32_t width, int32_t height) {
  window->x = x;
  window->y = y;
  // BuildContactWindow must have set the minimums by now, because a smaller size is raised to
  // them.
  window->SetSize(width, height, 0);
  CGumpManager::AddGump(window, nullptr);
}

MessengerContactBox* ContactBoxOf(HTMLGump* window) {
  return window ? static_cast<MessengerContactBox*>(window->contactBox) : nullptr;
}

// Deleting and editing are not offered for the special contacts.
bool Changeable(int32_t index) {
  // Callers pass -1 for no contact and rely on At giving null for it, which counts as not
  // changeable.
  const MessengerContact* contact = MessengerContacts.At(index);
  return contact && !contact->marked;
}

}  // namespace

int32_t MessengerSelectedContact(const HTMLGump* window) {
  if (!window || !window->contactBox) return -1;
  std::lock_guard hold(MessengerLock());
  // The box can still hold an index the store no longer has, so it is checked before it is
  // returned. Callers such as OnCommand already hold the lock, so it must allow the same thread to
  // take it again.
  const int32_t index = static_cast<const MessengerContactBox*>(window->contactBox)->current;
  return MessengerContacts.At(index) ? index : -1;
}

std::u16string MessengerContactLabel(const MessengerContact& contact) {
  // Name "Ann" with comment "mage" gives "Ann (mage)"; an empty comment, or one starting with a
  // unit from 0 to 5, gives just "Ann".
  if (contact.comment.empty() || contact.comment[0] <= kLastCode) return contact.name;
  return contact.name + u" (" + contact.comment + u")";
}

MessengerAddressGump::MessengerAddressGump(HTMLGump*, int32_t x0, int32_t y0, int32_t w, int32_t h) {
  className = "MessengerAddressGump";
  MessengerAddressWindow = this;
  BuildContactWindow(this, kMinWidth, kMinHeight);
  AddButton(kHtmlSend, 1);
  AddButton(kHtmlDeleteCard, 2);
  AddButton(kHtmlEdit, 5);
  ShowContactWindow(this, x0, y0, w, h);
}

MessengerAddressGump::~MessengerAddressGump() {
  // Cleared only while it still names this window, so a reference to another one is left alone.
  if (MessengerAddressWindow.raw() == this) MessengerAddressWindow = nullptr;
}

void MessengerAddressGump::OnCommand(int32_t kind) {
  std::lock_guard hold(MessengerLock());
  const int32_t index = MessengerSelectedContact(this);
  if (index < 0) return;
  const MessengerContact& contact = *MessengerContacts.At(index);
  switch (kind) {
    case kHtmlSend:
      // The index is the contact to write to; the two -1 say that this is neither a reply nor a
      // forward.
      OpenMessengerCompose(this, 5, 5, width, height, index, -1, -1);
      return;
    case kHtmlDeleteCard:
    case kHtmlDelete: {
      if (!Changeable(index)) return;
      // Set before the box opens: OnDialogResult takes an empty asked_ to mean that nothing was
      // asked.
      asked_ = contact.address;
      const bool gave = kind == kHtmlDeleteCard;
      const std::u16string question =
          std::u16string(gave ? kGaveQuestion : kReceivedQuestion) + MessengerContactLabel(contact) + kQuestionEnd;
      const int32_t boxHeight = gave ? kGaveHeight : kReceivedHeight;
      // Both questions stand at the same place; the longer one is taller.
      OpenYesNoBox(this, gave ? kResultDeleteCard : kResultDelete, question, width / 2 - kQuestionWidth / 2,
                   height / 2 - kGaveHeight / 2, kQuestionWidth, boxHeight);
      return;
    }
    case kHtmlEdit:
      if (!Changeable(index)) return;
      asked_ = contact.address;
      OpenDescriptionEditor(this, contact.name, contact.comment, width / 2 - kEditorWidth / 2,
                            height / 2 - kEditorHeight / 2, kEditorWidth, kEditorHeight);
      return;
    default: return;
  }
}

bool MessengerAddressGump::OnDialogResult(int32_t code, const std::u16string& text, int32_t) {
  {
    std::lock_guard hold(MessengerLock());
    // The contact the box named, found again: the store may have changed
    // while it was open. None when no box asked.
    const int32_t index = asked_.empty() ? -1 : MessengerFindContact(asked_);
    // Each answer uses up the question, whatever its code, so a second result without a new
    // question changes nothing.
    asked_.clear();
    if (Changeable(index)) {
      MessengerContact& contact = *MessengerContacts.At(index);
      switch (code) {
        case kResultDelete:
          // The command text is built from the contact before the removal, since the reference
          // points into the store and must not be read afterwards.
          if (MessengerSendOrTell(this, gmcmd::kDeleteCard, MessengerContactText(contact)))
            MessengerRemoveContact(index);
          break;
        case kResultDeleteCard:
          // A failed send leaves the contact in place and asks for no new message list.
          if (!MessengerSendOrTell(this, gmcmd::kDeleteGivenCard, MessengerContactText(contact))) break;
          MessengerRemoveContact(index);
          SendChatCommand(gmcmd::kMessageList, u"");
          break;
        case kResultDescription: {
          // The description changes here only when the server is told.
          MessengerContact changed = contact;
          // The edit is made on a copy and cut to the field's limit, so a failed send leaves the
          // stored comment as it was.
          changed.comment = text.substr(0, MessengerContact::kFieldUnits);
          if (MessengerSendOrTell(this, gmcmd::kStoreContact, MessengerOwnAddress() + MessengerContactText(changed)))
            contact = changed;
          break;
        }
        default: break;
      }
    }
  }
  // Runs after the lock's block has ended, and even when nothing changed, so that the buttons
  // match the store again.
  Layout();
  return true;
}

void MessengerAddressGump::UpdateButtons() {
  std::lock_guard hold(MessengerLock());
  const int32_t index = MessengerSelectedContact(this);
  const bool composing = MessengerComposeWindow != nullptr;
  // Sending needs a selected contact and no open compose window, because there is at most one of
  // those.
  SetDisabled(buttons[kHtmlSend], composing || index < 0);
  SetDisabled(buttons[kHtmlDeleteCard], !Changeable(index));
  SetDisabled(buttons[kHtmlEdit], !Changeable(index));
}

MessengerRecipientGump::MessengerRecipientGump(HTMLGump* ownerWindow, int32_t x0, int32_t y0, int32_t w, int32_t h)
    : owner(ownerWindow) {
  className = "MessengerRecipientGump";
  MessengerRecipientWindow = this;
  BuildContactWindow(this, kMinWidth, kMinHeight);
  AddButton(kHtmlOk, 1);
  AddButton(kHtmlCancel, 5);
  ShowContactWindow(this, x0, y0, w, h);
}

MessengerRecipientGump::~MessengerRecipientGump() {
  if (MessengerRecipientWindow.raw() == this) MessengerRecipientWindow = nullptr;
}

void MessengerRecipientGump::OnCommand(int32_t kind) {
  if (kind != kHtmlOk && kind != kHtmlCancel) return;
  // Becomes null if the window is deleted during the owner's call; being a local, it can still be
  // tested then, while a member could not.
  const LiveRef<CGump> self = this;
  if (kind == kHtmlOk) {
    const int32_t index = MessengerSelectedContact(this);
    // OK with nothing selected tells the owner nothing and just closes the picker, as Cancel does.
    if (owner && index >= 0) owner->OnDialogResult(kResultRecipient, u"", index);
  }
  // The owner may have closed the picker while it took the contact.
  if (self) delete this;
}

HTMLGump* OpenMessengerAddressBook(HTMLGump* opener, int32_t x, int32_t y, int32_t width, int32_t height) {
  // The old window must go first: the constructor points MessengerAddressWindow at the new one,
  // and closing after that would delete the new window.
  CloseMessengerWindow(MessengerAddressWindow);
  return new MessengerAddressGump(opener, x, y, width, height);
}

HTMLGump* OpenMessengerRecipientPicker(HTMLGump* owner, int32_t x, int32_t y, int32_t width, int32_t height) {
  CloseMessengerWindow(MessengerRecipientWindow);
  return new MessengerRecipientGump(owner, x, y, width, height);
}

void MessengerRedrawContactBoxes() {
  for (HTMLGump* window : {MessengerAddressWindow.get(), MessengerRecipientWindow.get()}) {
    MessengerContactBox* box = ContactBoxOf(window);
    if (!box) continue;
    // Reset before the redraw, so that the box is drawn without a selection and
    // MessengerSelectedContact answers -1.
    box->current = -1;
    box->Redraw();
  }
}
