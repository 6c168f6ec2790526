// What the world view's two button files share.
#pragma once

namespace mapgump {
// The house designer's continuous placement: its target callback with no
// object, while its tool is one that places as the pointer goes.
void HouseDesignClick();
// The mouse goes back to no window unless the drag window holds it.
void GiveBackCapture();
}  // namespace mapgump
