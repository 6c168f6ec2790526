// What the object manager, the death links and the map manager ask of the
// windows, the drawing, the walk code and the effects around them. Each is a
// small virtual call with a default that does nothing (or answers "none"),
// so that the managers run and are tested alone; the subsystems that own
// these install a real implementation when they start.
#pragma once

#include <cstdint>
#include <string>

#include "app/ServiceSlot.h"
#include "world/Seasons.h"
#include "world/UpdateRange.h"
#include "world/Walking.h"

class CGump;
class CBarkGump;
class CDrawItem;
class CObj;
class CDynamicObj;
class CContainerObj;
class CMobile;
struct HeldObject;

// What an overhead text is made of: enough to make it again.
struct BarkContents {
  bool ascii = false;           // the 8-bit kind; else Unicode
  std::string asciiText;
  std::u16string unicodeText;
  std::string language;         // the Unicode kind's language code
  int16_t font = 0;
  int16_t hue = 0;
  int32_t timing[2] = {0, 0};   // what is left of its life, as the bark keeps it
};

// The open window of a container, by the kind that matters when an item
// goes in.
enum class ContainerWindowKind { kNone, kContainer, kSpellbook, kBulletinBoard };

class WorldManagerServices {
 public:
  virtual ~WorldManagerServices() = default;

  // Windows of the picking up and using.
  // Opens the stack-split window (kind 49) for the object, grabbed at its
  // middle with the mouse captured; false when it cannot be made.
  virtual bool OpenStackSplit(CDynamicObj*) { return false; }
  // The drag window of a held object, and its closing.
  virtual CGump* CreateDragGump(const HeldObject&) { return nullptr; }
  virtual void CloseDragGump(CGump*) {}
  // The world drawing forgets its highlighted object under the pointer.
  virtual void ClearHighlightedObject() {}
  // The top-level window that shows the object, or null; bringing one to
  // the front.
  virtual CGump* FindGumpForObject(CDynamicObj*) { return nullptr; }
  virtual void BringToFront(CGump*) {}
  // The kind of the container's open window.
  virtual ContainerWindowKind OpenContainerWindow(CContainerObj*) { return ContainerWindowKind::kNone; }
  virtual void RefreshSpellbookWindow(CContainerObj*) {}
  // The world hit test: the item under a screen point, land skipped.
  virtual CDrawItem* PickDrawItemAtScreenPoint(int32_t, int32_t) { return nullptr; }

  // Overhead texts. A Unicode one in a language (the journal records it
  // unless `restoring`); what a bark is made of; a bark made again from its
  // contents with the journal suppressed and its timing copied.
  virtual void AddUnicodeBark(CObj*, const std::u16string&, int16_t /*font*/, int16_t /*hue*/,
                              const std::string& /*language*/) {}
  virtual bool DescribeBark(CBarkGump*, BarkContents*) { return false; }
  virtual void RestoreBark(CObj*, const BarkContents&) {}

  // Mobiles: an action animation starts (delay, repeat count,
  // forwards, repeat).
  virtual void StartAction(CMobile*, int32_t /*action*/, int32_t /*frames*/, int32_t /*delay*/,
                           int32_t /*repeatCount*/, bool /*forwards*/, bool /*repeat*/) {}

  // Map manager.
  virtual uint16_t SeasonLandGraphic(uint16_t landId) { return uint16_t(Seasons::GetLandGraphic(landId)); }
  virtual void ResetWalkRequests() { ::ResetWalkState(); }
  virtual void DeleteAllGraphicalEffects() {}
  virtual void ClearBackBufferRows() {}
  virtual void RefreshRangeColours() { ::RefreshRangeColouring(); }
  virtual void RebuildRadar() {}
};

using WorldManagerServicesSlot = ServiceSlot<WorldManagerServices>;
inline WorldManagerServices& Managers() { return WorldManagerServicesSlot::Get(); }
