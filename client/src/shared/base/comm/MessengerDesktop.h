// The messenger's windows in the desktop file: the web window (record 13)
// and the message list (record 14), each with its place, size, minimised
// flag and an open flag.
//
// A record that says open opens its window once in that world session, as
// soon as the game-master chat connection is up: at once when the desktop is
// loaded with the connection already up, else when the connect completes
// (a non-blocking connect is often still under way at world entry). The
// openers place the window at the remembered place. A save made while a
// record still waits writes it back as it was read: a session without the
// server does not forget the window.
#pragma once

#include "app/ServiceSlot.h"
#include "gumps/DesktopFile.h"

class CGump;

// Both records' restore, describe and the waiting record's write-back.
class MessengerDesktopRecords : public DesktopRecordOwner {};
using MessengerDesktopRecordsSlot = ServiceSlot<MessengerDesktopRecords>;

// Start-up: the desktop records of both windows and the connect handler.
void InstallMessengerDesktop();
// A return to the main menu: windows of the session left wait no longer.
void ForgetMessengerDesktopReopen();

// The record of an open messenger window (false for any other window).
bool DescribeMessengerWindow(uint8_t tag, CGump* gump, DesktopRecord* record);
// Whether the window of the tag still waits for the connection.
bool MessengerWindowWaitsForConnection(uint8_t tag);
