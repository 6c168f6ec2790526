// What the benchmarks of the program a user runs share: the client started
// as a user starts it (WinMain), with the loopback shard's demo, entered by
// injected input as the road tests enter it. Once the player stands in the
// world, `ready` sets the scene and the registered benchmarks run inside the
// program's own frame step; then the window is closed as a user closes it.
#pragma once

#include <functional>

namespace bench {

// Runs the registered benchmarks in the demo's world; `folder` names the
// work folder and the kept picture (pictures/<folder>.bmp). Returns main's
// exit code: 1 when the shard does not start or the world is not reached.
int RunInDemoWorld(int argc, char** argv, const char* folder, const std::function<void()>& ready);

// True while the benchmarks run: the frame step's own driver then leaves
// the frames to them.
bool MeasuringInWorld();

}  // namespace bench
