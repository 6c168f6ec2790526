// The sound manager's place in the program: the start-up makes it and hands
// it the requests of the packet handlers, the effect sequences, the main loop
// and the sound menu command; the exit list takes them back.
#pragma once

void StartSoundManager();
void StopSoundManager();
