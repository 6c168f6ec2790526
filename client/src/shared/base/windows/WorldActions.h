// What the world view does with an object, which the status bars and the
// overhead texts share, so that a mobile is acted on alike wherever the
// player points at it.
#pragma once

class CDrawItem;
class CObj;

// The double click: a mobile's paperdoll (or the player's own), an attack on
// a mobile while the player is in war mode, or the use of an item.
void DoubleClickObject(CObj* object);

// The target cursor answered with the picked object. A pick that may flag
// the player criminal (with `NotorietyQuery` on) takes the cursor down and
// asks first; the question's yes answers it. True when the question was
// asked.
bool AnswerTargetWith(CDrawItem* target);
