// The configuration's answers to the world objects (WorldObjectServices):
// whether tree canopies show. The application object fills the slot with
// its start, once the configuration is read, and empties it at its
// shut-down; without it (the world alone, the data kit's pictures) canopies
// always show.
#pragma once

void InstallWorldConfig();
void RemoveWorldConfig();
