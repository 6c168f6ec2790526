// The windows' side of the book and bulletin-board packets: book windows
// made and refilled, board windows opened and given their title lines,
// message windows opened from message bodies; and the answers the world
// model asks of a board's title lines when a message item goes.
#pragma once

class CGump;

// Installs the book and board packets' window services
// (BookPacketServicesSlot) and removes them.
void InstallBookWindows();
void RemoveBookWindows();

// A title line of a board window, and its removal from the board.
bool IsBoardLine(CGump* gump);
void RemoveBoardLine(CGump* gump);
