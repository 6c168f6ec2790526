// What the world objects need of the subsystems built around them: windows
// that show objects, overhead texts, lights, seasons, effects, the map and
// the configuration. Each is one small virtual call with a default that
// does nothing (or answers "none"), so the world model runs and is tested
// alone; the owning subsystem installs a WorldObjectServices of its own at start.
#pragma once

#include <cstdint>
#include <string>

#include "app/ServiceSlot.h"
#include "world/Seasons.h"

class CGump;
class CBarkGump;
class CObj;
class CDynamicObj;
class CContainerObj;
class CMobile;

// What a container window draws for an item: art or, for the graphics
// 13700-13729, gump art.
struct ContainerItemPicture {
  bool gumpArt = false;
  int32_t id = -1;   // -1: nothing to draw
};

class WorldObjectServices {
 public:
  virtual ~WorldObjectServices() = default;

  // Application: the quit paths set it; destructors then skip their work.
  virtual bool IsQuitting() { return false; }
  // Configuration directive TreeCanopies.
  virtual bool TreeCanopies() { return true; }

  // Seasons: the current season (0-4) and a static's season substitute.
  virtual int32_t CurrentSeason() { return Seasons::Current(); }
  virtual uint16_t SeasonStaticGraphic(uint16_t graphic) { return uint16_t(Seasons::GetStaticGraphic(graphic)); }

  // Lights: the light area of an object changed (the renderer dirties it
  // unless a test replaces it); the radar map is rebuilt when the light
  // level changes.
  virtual void DirtyLightArea(CObj* source);
  virtual void RebuildRadar() {}

  // Map manager: the four corner heights of the land at a tile (false when
  // unknown) and whether the land is hidden because the player is under it.
  // The map manager answers both unless a test replaces them.
  virtual bool LandCornerHeights(int32_t x, int32_t y, int8_t corners[4]);
  virtual bool IsLandHidden();
  // Localised strings.
  virtual std::u16string LocalisedString(int32_t) { return std::u16string(); }

  // Overhead texts. NewBark makes one and puts it at the head of the
  // object's bark list; DeleteBark takes it off the list and deletes it
  // (restacking the others unless `quiet`).
  virtual CBarkGump* NewBark(CObj*, const std::u16string&, int32_t /*font*/, uint16_t /*hue*/) { return nullptr; }
  virtual void DeleteBark(CObj*, CBarkGump*, bool /*quiet*/) {}
  virtual CBarkGump* NextBark(CBarkGump*) { return nullptr; }
  virtual bool IsBarkKept(CBarkGump*) { return false; }

  // Windows that show objects.
  virtual void CloseGump(CGump*) {}
  // Clears the window's back pointer to the object.
  virtual void DetachGump(CGump*, CDynamicObj*) {}
  virtual bool IsBulletinLine(CGump*) { return false; }
  virtual void RemoveBulletinLine(CGump*) {}
  virtual bool IsStatusBar(CGump*) { return false; }
  virtual bool IsPartyMember(uint32_t) { return false; }
  // Closes every top-level window whose object is the object.
  virtual void CloseWindowsOf(CDynamicObj*) {}
  // Every open paperdoll of the mobile redraws.
  virtual void RedrawPaperdolls(CMobile*) {}
  // Every status bar of the mobile redraws (CStatusGump::Redraw).
  virtual void RedrawStatusBars(CMobile*) {}
  // Every open container window of the container redraws the area an item
  // covered at (x, y) in window space.
  virtual void RedrawContainerItem(CContainerObj*, int32_t, int32_t, const ContainerItemPicture&) {}
  // The container's window draws all it shows again (once a container is
  // emptied, for all the items that left).
  virtual void RedrawContainerWindow(CContainerObj*) {}
  // Container windows (top level or in a trade window) forget the item.
  virtual void ForgetContainerItem(CDynamicObj*) {}
  // Closes the container's window, clearing its link when it is a drag
  // target.
  virtual void CloseContainerWindow(CContainerObj*, CGump*) {}
  // The last open vendor window in buy mode of the stock's owner is told
  // that the item changed.
  virtual void VendorStockChanged(CContainerObj*, uint32_t /*itemSerial*/) {}

  // Mobiles.
  virtual void StopAction(CMobile*) {}
  virtual void DeleteAttachedEffects(CMobile*) {}
  virtual void DeleteEffectsAimedAt(CMobile*) {}
  // Sends the trade cancel for the window's trade and closes it.
  virtual void CancelTrade(CMobile*, CGump*) {}
  virtual void DropTracked(uint32_t) {}
  virtual void ClearAttackTarget(uint32_t) {}
  // The body a mount item shows (0 when none).
  virtual int32_t MountItemToBody(uint16_t) { return 0; }
};

using WorldObjectServicesSlot = ServiceSlot<WorldObjectServices>;
inline WorldObjectServices& World() { return WorldObjectServicesSlot::Get(); }
