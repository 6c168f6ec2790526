// Death links and saved overhead texts: two small tables that keep the world
// looking continuous while the server replaces objects.
//
// A dying mobile stays on screen until its death action ends; only then is
// its facing handed to its corpse and the mobile released. An object deleted
// with overhead texts keeps them for a few seconds, so that the same serial
// sent again gets them back.
#pragma once

#include <cstdint>

class CObj;
class CDynamicObj;
class CMobile;

struct DeathLink {
  int32_t corpseSerial = 0;
  int32_t mobileSerial = 0;   // the dying mobile's serial with bit 31 set
  int32_t direction = 0;      // the mobile's direction byte at death
  int32_t variant = 0;        // the server's death variant
};

// The index of an entry with the corpse serial, else the new count (the
// entry is appended).
int32_t AddDeathLink(int32_t corpseSerial, int32_t mobileSerial, int32_t direction, int32_t variant);
// Removes every entry of the corpse serial or of the mobile serial, hands
// the facing to each corpse, then releases the dying mobile unless
// `keepMobile` (or the mobile is in use, see DeathLinkKeep).
void RemoveDeathLinks(int32_t corpseSerial, int32_t mobileSerial, bool keepMobile);
// The corpse linked to a dying mobile, or null.
CDynamicObj* GetDeathCorpse(int32_t mobileSerial);
bool IsInDeathTable(int32_t corpseSerial, int32_t mobileSerial);
// The action code's stop of a mobile's action: a dying mobile's death ends.
void OnActionStopped(CMobile* mobile, bool keepMobile);
int32_t DeathLinkCount();
const DeathLink* DeathLinkAt(int32_t index);
void ClearDeathLinks();

// While one exists, the object it names is not released by the death links:
// the code that holds it is still working on it.
class DeathLinkKeep {
 public:
  explicit DeathLinkKeep(CDynamicObj* object);
  ~DeathLinkKeep();
  DeathLinkKeep(const DeathLinkKeep&) = delete;
  DeathLinkKeep& operator=(const DeathLinkKeep&) = delete;

 private:
  CDynamicObj* previous_;
};

// Saved overhead texts: kept for 4 game-clock seconds after their object is
// deleted.
constexpr uint8_t kSavedBarkMaxAge = 4;

void SaveBarks(CObj* object);
void RestoreBarks(CObj* object);
void AgeSavedBarks();
int32_t SavedBarkCount();
// Empties the list (program exit and tests).
void ClearSavedBarks();
