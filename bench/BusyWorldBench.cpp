// A busy world's costs: the program a user runs, in the loopback shard's
// world, fed server packets through its own dispatch at growing sizes. Each
// load is measured at a small and a large size in the same run, and the
// ratio says whether its cost grows with the work it shows. The loads are
// registered by the files beside this one (BusyWorldBench_*.cpp).
#include "bench/RoadBench.h"

int main(int argc, char** argv) { return bench::RunInDemoWorld(argc, argv, "busy-world", [] {}); }
