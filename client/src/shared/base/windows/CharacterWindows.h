// The character's windows joined to the rest of the client: the paperdoll's
// buttons, the party's answers to the speech line and to the party packets,
// the profile's answer to the close-windows packet, the skill groups'
// reload when the server's copy changes, and the worn layers the world
// drawing hides. Installed by the gump manager's start-up step.
#pragma once

#include <cstdint>

#include "app/ServiceSlot.h"

class CGump;
class CObj;

// The window list's openers of the character's windows.
class CharacterWindowOpeners {
 public:
  virtual ~CharacterWindowOpeners() = default;
  // Gump 8: a status gump for the mobile (the full form for the player,
  // else a bar), made and linked here; an open one is made visible.
  virtual CGump* OpenStatusGump(CObj* object) {
    (void)object;
    return nullptr;
  }
  // Gump 10: the paperdoll of the mobile at (x, y), not linked.
  virtual CGump* OpenPaperdoll(CObj* object, int32_t x, int32_t y) {
    (void)object, (void)x, (void)y;
    return nullptr;
  }
};
using CharacterWindowOpenersSlot = ServiceSlot<CharacterWindowOpeners>;

void InstallCharacterWindows();
void RemoveCharacterWindows();
