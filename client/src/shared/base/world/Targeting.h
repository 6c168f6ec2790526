// The answer to the server's target cursor with an object: the reply 0x6C
// with the cursor's id and flags, then the targeting ends.
#pragma once

class CObj;

// An object with a serial is answered as an object (type 0, its serial,
// place and graphic); anything else as a place (type 1, serial 0). Nothing
// for no object.
void SendTargetObject(CObj* object);
