// The world view's double click on an object, which the status bars share:
// a mobile's paperdoll (or the player's own), an attack on a mobile while
// the player is in war mode, or the use of an item.
#pragma once

class CObj;

void DoubleClickObject(CObj* object);
