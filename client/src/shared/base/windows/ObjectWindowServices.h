// What the world objects ask of the windows that show them: a window
// closes or forgets its object, the windows of an object redraw, a
// container's open window tells its kind, and the overhead texts above an
// object are made, walked, restacked, kept over a death and deleted. Each
// default does nothing (or answers "none"), so that the world model runs and
// is tested alone; the item windows fill the slot with the window list's
// start.
#pragma once

#include <cstdint>
#include <string>

#include "app/ServiceSlot.h"

class CGump;
class CBarkGump;
class CObj;
class CDynamicObj;
class CContainerObj;
class CMobile;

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

// What a container window draws for an item: art or, for the graphics
// 13700-13729, gump art.
struct ContainerItemPicture {
  bool gumpArt = false;
  int32_t id = -1;   // -1: nothing to draw
  // An item that left: its serial, and the serial of the item that followed
  // it in the contents (0 for none), under it in the window.
  uint32_t leaving = 0;
  uint32_t under = 0;
};

class ObjectWindowServices {
 public:
  virtual ~ObjectWindowServices() = default;

  // A window closes; clears the window's back pointer to the object.
  virtual void CloseGump(CGump*) {}
  virtual void DetachGump(CGump*, CDynamicObj*) {}
  virtual bool IsStatusBar(CGump*) { return false; }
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
  // The kind of the container's open window.
  virtual ContainerWindowKind OpenContainerWindow(CContainerObj*) { return ContainerWindowKind::kNone; }
  // The party list holds the serial.
  virtual bool IsPartyMember(uint32_t) { return false; }
  // The open radar map is rebuilt (the light level changed).
  virtual void RebuildRadar() {}

  // Overhead texts. NewBark makes one and puts it at the head of the
  // object's bark list; DeleteBark takes it off the list and deletes it
  // (restacking the others unless `quiet`).
  virtual CBarkGump* NewBark(CObj*, const std::u16string&, int32_t /*font*/, uint16_t /*hue*/) { return nullptr; }
  virtual void DeleteBark(CObj*, CBarkGump*, bool /*quiet*/) {}
  virtual CBarkGump* NextBark(CBarkGump*) { return nullptr; }
  virtual bool IsBarkKept(CBarkGump*) { return false; }
  // A Unicode text in a language, which the journal records; what a bark
  // is made of; a bark made again from its contents with the journal
  // suppressed and its timing copied.
  virtual void AddUnicodeBark(CObj*, const std::u16string&, int16_t /*font*/, int16_t /*hue*/,
                              const std::string& /*language*/) {}
  virtual bool DescribeBark(CBarkGump*, BarkContents*) { return false; }
  virtual void RestoreBark(CObj*, const BarkContents&) {}
  // Every overhead text of the object repositions itself and the chain is
  // restacked (CBarkGump::StackBarks).
  virtual void RestackBarks(CObj*) {}
};

using ObjectWindowServicesSlot = ServiceSlot<ObjectWindowServices>;
inline ObjectWindowServices& ShownWindows() { return ObjectWindowServicesSlot::Get(); }

// What a step asks of the windows of objects: a step away from the bank
// closes the bank-box window; every top-level container window whose object
// is out of reach (CObjectManager::CanReach) is deleted. Each default does
// nothing, so that walking runs and is tested alone; the item windows fill
// the slot with the window list's start.
class ContainerWalkServices {
 public:
  virtual ~ContainerWalkServices() = default;
  virtual void CloseBankBox() {}
  virtual void DeleteUnreachableContainers() {}
};

using ContainerWalkServicesSlot = ServiceSlot<ContainerWalkServices>;

void InstallObjectWindows();
void RemoveObjectWindows();
