// The tests' hold on presentation: a backend whose presents fail, as when
// the window's surface is lost, so that a test sees a failed present done
// again.
#pragma once

namespace plat {

// Tests: the backend's next `count` presents fail (0 ends it).
void FailPresentsForTests(int count);

}  // namespace plat
