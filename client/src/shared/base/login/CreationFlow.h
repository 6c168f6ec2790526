// Character creation's road: the profession window, the appearance window
// and the starting-city map, and the steps that lead from one to the next
// (their Next and Back arrows) to the creation request. The windows write
// their choices into one program-wide set of creation values, which the
// request reads.
#pragma once

#include "login/LoginFlow.h"

class CGump;

// What the windows chose so far (the city is set by the map, or drawn for
// a predefined profession).
NewCharacterChoice& CreationChoice();

// The steps, as the arrows' callbacks run them.
void ProfessionNext(CGump* window);
void ProfessionBack(CGump* window);
void AppearanceNext(CGump* window);
void AppearanceBack(CGump* window);
void MapBack(CGump* window);
void MapCreate(CGump* window);
void ToggleGender(CGump* window);

// The windows behind the login flow's seam.
class CreationWindows : public CharacterCreationWindows {
 public:
  void OpenProfessionWindow() override;
  void CloseAll() override;
};

// The start-up's step: the creation windows fill the login flow's seam.
void InstallCreationWindows();
void RemoveCreationWindows();
