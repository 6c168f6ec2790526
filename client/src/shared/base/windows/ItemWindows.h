// The windows' side of the item packets and of picking up: container
// windows opened and redrawn, the drag window made and closed, the stack
// split window, items redrawn inside their container's window.
#pragma once

#include <cstdint>

class CGump;
class CContainerObj;
class CDynamicObj;
struct ContainerItemPicture;
enum class ContainerWindowKind;

// Installs the item packets' window services (ItemPacketServicesSlot) and
// removes them.
void InstallItemWindows();
void RemoveItemWindows();

// The answers the world model's services give from these windows.
ContainerWindowKind OpenContainerWindowKind(CContainerObj* container);
void RedrawContainerItemWindow(CContainerObj* container);
// An item added at (x, y) or taken from there: the window pulls the item
// into its item area and draws it again, and draws again the whole place
// the picture covered (a removed item may be larger than one left there).
void RedrawContainerItemAt(CContainerObj* container, int32_t x, int32_t y, const ContainerItemPicture& picture);
void ForgetContainerWindow(CContainerObj* container, CGump* gump);
