// The character's windows joined to the rest of the client: the paperdoll's
// buttons, the party's answers to the speech line and to the party packets,
// the profile's answer to the close-windows packet, the skill groups'
// reload when the server's copy changes, and the worn layers the world
// drawing hides. Installed by the gump manager's start-up step.
#pragma once

void InstallCharacterWindows();
void RemoveCharacterWindows();
