// Death links and saved overhead texts.
//
// The death-link table is small (a handful of mobiles die at once) and is
// searched linearly; the saved texts live a few seconds. Both are main
// thread only.
#include "world/DeathLinks.h"

#include <list>
#include <vector>

#include "app/MemoryManager.h"
#include "data/BodyTypes.h"
#include "windows/ObjectWindowServices.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/WorldLists.h"

namespace {

constexpr uint32_t kDeadSerialBit = 0x80000000u;

std::vector<DeathLink>& Links() {
  static auto* links = new std::vector<DeathLink>;
  return *links;
}

// The object that must outlive a death-link release (innermost keep).
CDynamicObj* g_kept = nullptr;

struct SavedBark {
  uint32_t serial = 0;
  uint8_t age = 0;
  BarkContents contents;
};

std::list<SavedBark>& Saved() {
  static auto* saved = new std::list<SavedBark>;
  return *saved;
}

// The death action by the body's animation type: action for variant 1,
// action otherwise, frames.
struct DeathAction {
  int32_t variant1, other, frames;
};

DeathAction DeathActionFor(int32_t animType) {
  switch (animType) {
    case 0: return {2, 3, 5};
    case 1: return {8, 8, 15};
    case 2: return {8, 12, 5};
    default: return {21, 22, 5};
  }
}

}  // namespace

int32_t AddDeathLink(int32_t corpseSerial, int32_t mobileSerial, int32_t direction, int32_t variant) {
  std::vector<DeathLink>& links = Links();
  for (size_t i = 0; i < links.size(); ++i)
    if (links[i].corpseSerial == corpseSerial) return int32_t(i);
  links.push_back(DeathLink{corpseSerial, mobileSerial, direction, variant});
  return int32_t(links.size());
}

void RemoveDeathLinks(int32_t corpseSerial, int32_t mobileSerial, bool keepMobile) {
  std::vector<DeathLink>& links = Links();
  int32_t releaseSerial = mobileSerial;
  std::vector<DeathLink> removed;
  for (size_t i = 0; i < links.size();) {
    if (links[i].corpseSerial == corpseSerial || links[i].mobileSerial == mobileSerial) {
      removed.push_back(links[i]);
      links.erase(links.begin() + std::ptrdiff_t(i));
    } else {
      ++i;
    }
  }
  for (const DeathLink& link : removed) {
    releaseSerial = link.mobileSerial;
    CDynamicObj* corpse = FindObjectBySerial(uint32_t(link.corpseSerial));
    if (!IsLivePointer(corpse)) continue;
    const uint8_t facing = uint8_t(link.direction & 7);
    // SetDirection takes a linked corpse out and puts it back.
    corpse->SetDirection(link.variant == 0 ? uint8_t(facing | 0x80) : facing);
  }
  if (keepMobile) return;
  CDynamicObj* mobile = FindObjectBySerial(uint32_t(releaseSerial));
  // The player's mobile lives for the whole program, and an object that its
  // caller is still working on must not be freed under it.
  if (!IsLivePointer(mobile) || mobile == WorldLists::player || mobile == g_kept) return;
  mobile->Release();
}

CDynamicObj* GetDeathCorpse(int32_t mobileSerial) {
  for (const DeathLink& link : Links())
    if (link.mobileSerial == mobileSerial) return FindObjectBySerial(uint32_t(link.corpseSerial));
  return nullptr;
}

bool IsInDeathTable(int32_t corpseSerial, int32_t mobileSerial) {
  for (const DeathLink& link : Links())
    if (link.corpseSerial == corpseSerial || link.mobileSerial == mobileSerial) return true;
  return false;
}

void OnActionStopped(CMobile* mobile, bool keepMobile) {
  if (!IsLivePointer(mobile) || !mobile->dying) return;
  mobile->dying = 0;
  RemoveDeathLinks(0, int32_t(mobile->serial()), keepMobile);
}

int32_t DeathLinkCount() { return int32_t(Links().size()); }

const DeathLink* DeathLinkAt(int32_t index) {
  if (index < 0 || index >= DeathLinkCount()) return nullptr;
  return &Links()[size_t(index)];
}

void ClearDeathLinks() { Links().clear(); }

DeathLinkKeep::DeathLinkKeep(CDynamicObj* object) : previous_(g_kept) { g_kept = object; }
DeathLinkKeep::~DeathLinkKeep() { g_kept = previous_; }

void CMobile::Die(uint32_t corpseSerial, int32_t variant) {
  SetSerial(serial() | kDeadSerialBit);
  if (corpseSerial != 0) AddDeathLink(int32_t(corpseSerial), int32_t(serial()), direction, variant);
  const DeathAction a = DeathActionFor(GetBodyAnimType(graphic));
  StartAction(variant == 1 ? a.variant1 : a.other, a.frames, 0, 1, 0, 0);
  dying = 1;
}

void SaveBarks(CObj* object) {
  if (!IsLivePointer(object) || !object->IsDropOnScroll()) return;
  const uint32_t serial = static_cast<CDynamicObj*>(object)->serial();
  for (CBarkGump* b = object->barks; b; b = ShownWindows().NextBark(b)) {
    SavedBark saved;
    saved.serial = serial;
    if (ShownWindows().DescribeBark(b, &saved.contents)) Saved().push_back(std::move(saved));
  }
}

void RestoreBarks(CObj* object) {
  if (!IsLivePointer(object) || !object->IsDropOnScroll()) return;
  const uint32_t serial = static_cast<CDynamicObj*>(object)->serial();
  std::list<SavedBark>& saved = Saved();
  for (auto it = saved.end(); it != saved.begin();) {
    --it;
    if (it->serial != serial) continue;
    // As a new text would: no more than two unkept texts stay on one object.
    object->TrimBarks();
    ShownWindows().RestoreBark(object, it->contents);
    it = saved.erase(it);
  }
}

void AgeSavedBarks() {
  std::list<SavedBark>& saved = Saved();
  for (auto it = saved.begin(); it != saved.end();) {
    if (++it->age > kSavedBarkMaxAge)
      it = saved.erase(it);
    else
      ++it;
  }
}

int32_t SavedBarkCount() { return int32_t(Saved().size()); }
void ClearSavedBarks() { Saved().clear(); }
