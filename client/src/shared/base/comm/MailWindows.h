// The messenger's mail windows and its web window. At most one of each kind
// is open; these pointers name them (null while closed), and the line
// dispatcher and the windows themselves test them. Each window sets its own
// pointer when it is made and clears it in its destructor; they are live
// references all the same, since a window whose construction ended early (a
// fatal report) never ran that destructor.
//
// Windows refer to messages and contacts by store index and read the entry
// again at every use.
#pragma once

#include <cstdint>

#include "app/MemoryManager.h"

class HTMLGump;

extern LiveRef<HTMLGump> MessengerListWindow;
// The common compose window or the one the game server's mail request opens.
extern LiveRef<HTMLGump> MessengerComposeWindow;
extern LiveRef<HTMLGump> MessengerReadWindow;
extern LiveRef<HTMLGump> MessengerAddressWindow;
extern LiveRef<HTMLGump> MessengerRecipientWindow;
extern LiveRef<HTMLGump> MessengerWebWindow;

// Deletes the window when it is still open; its destructor clears its
// pointer. A null or already closed window does nothing.
void CloseMessengerWindow(const LiveRef<HTMLGump>& window);
// The list, read, compose, address-book and picker windows laid out again at
// their size, so that their buttons see what changed.
void MessengerLayoutMailWindows();

// The openers, each defined beside its window. The given size is raised to
// the window's minimum; an index of -1 names nothing.
//
// A compose window for a new message (to the contact at `contact`, or to
// nobody yet), a reply to the message at `reply` or a forward of the one at
// `forward`; the opener (list, read window or address book) may be null.
HTMLGump* OpenMessengerCompose(HTMLGump* opener, int32_t x, int32_t y, int32_t width, int32_t height,
                               int32_t contact, int32_t reply, int32_t forward);
// The read window for the message at the store index.
HTMLGump* OpenMessengerRead(HTMLGump* opener, int32_t x, int32_t y, int32_t width, int32_t height, int32_t index);
HTMLGump* OpenMessengerAddressBook(HTMLGump* opener, int32_t x, int32_t y, int32_t width, int32_t height);
// The recipient picker, owned by a compose window, which hears its OK.
HTMLGump* OpenMessengerRecipientPicker(HTMLGump* owner, int32_t x, int32_t y, int32_t width, int32_t height);

// What the stores and the line dispatcher ask of the open windows; each
// does nothing while its window is closed.
//
// The open message list's box drawn again after a new list.
void MessengerRedrawMessageList();
// A new message list is about to replace the store: the list's selection,
// store indexes, would name other messages.
void MessengerListReplaced();
// A body the server no longer has: the player is told, in the window that
// asked for it (or the list).
void MessengerTellMessageGone();
// A body reply taken: the reply (mode 7), forward (10) or read (49) window
// for the message at the store index, as MessengerPendingRead says and from
// the window that asked.
void MessengerOpenForBody(int index);
// The address book's and the recipient picker's boxes after a new contact
// list: their selections cleared, since the old indexes name other contacts.
void MessengerRedrawContactBoxes();

// Start-up: the desktop's records of the list and web windows.
void InstallMailWindows();
