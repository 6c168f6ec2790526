// The world's parts of the main loop's frame (app/EntryLinks.h): the object
// manager's steps (object movement, the update range, the weapon in hand,
// the ageing of kept overhead texts) from the object manager's start-up
// step, and the player's walking with the path walker that drives it from
// path finding's.
#pragma once

void InstallObjectSteps();
void RemoveObjectSteps();
void InstallWalkSteps();
void RemoveWalkSteps();
