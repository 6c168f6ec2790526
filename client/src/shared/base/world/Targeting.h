// The answer to the server's target cursor with an object: the reply 0x6C
// with the cursor's id and flags, then the targeting ends.
#pragma once

class CDrawItem;

// An object with a serial is answered as an object (type 0, its serial,
// place and graphic); a land tile or another object as a place (type 1,
// serial 0). Nothing for null or a draw item that is neither.
void SendTargetObject(CDrawItem* picked);
