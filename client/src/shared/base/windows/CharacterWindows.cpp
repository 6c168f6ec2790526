#include "windows/CharacterWindows.h"

#include "app/App.h"
#include "app/MemoryManager.h"
#include "app/ServerConfigFiles.h"
#include "comm/InputWindow.h"
#include "gumps/GumpManager.h"
#include "net/GeneralInfoPackets.h"
#include "render/MobileDrawServices.h"
#include "windows/PaperdollGump.h"
#include "windows/PaperdollLayers.h"
#include "windows/PartyGump.h"
#include "windows/PartyInfo.h"
#include "windows/ProfileGump.h"
#include "windows/SkillGroups.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

namespace {

class CharacterPaperdollServices : public PaperdollServices {
 public:
  void RequestHelp() override { SendHelpRequest(); }
  void OpenPartyManifest() override { OpenPartyGump(); }
};
CharacterPaperdollServices g_paperdollServices;

// Of the general-information packet's owners, the party and the profile.
class CharacterInfoServices : public GeneralInfoServices {
 public:
  void RefreshPartyManifest(bool) override {
    for (CGump* g = CGumpManager::head; g; g = g->next)
      if (g->IsPartyGump()) static_cast<PartyGump*>(g)->RefreshRows();
  }
  bool IsOwnProfile(CGump* gump) override {
    return gump && gump->IsProfile() && static_cast<CProfileGump*>(gump)->editable != 0;
  }
};
CharacterInfoServices g_infoServices;

class CharacterConfigOwners : public ConfigFileOwners {
 public:
  void LoadSkillGroups() override { ::LoadSkillGroups(); }
};
CharacterConfigOwners g_configOwners;

// The world drawing hides the same worn layers as the paperdoll.
class CharacterMobileDraw : public MobileDrawServices {
 public:
  bool IsLayerHidden(CMobile* mobile, int32_t layer) override {
    return mobile && layer > 0 && layer < kPaperdollSlotCount && ::IsLayerHidden(layer, mobile->layers);
  }
};
CharacterMobileDraw g_mobileDraw;

}  // namespace

void InstallCharacterWindows() {
  g_PartyInfo.Reset();
  PaperdollServicesSlot::Set(&g_paperdollServices);
  GeneralInfoServicesSlot::Set(&g_infoServices);
  ConfigFileOwnersSlot::Set(&g_configOwners);
  MobileDrawServicesSlot::Set(&g_mobileDraw);
  SpeechLinePartySlot::Set(PartySpeechServices());
  LoadSkillGroups();
}

void RemoveCharacterWindows() {
  SpeechLinePartySlot::Set(nullptr);
  MobileDrawServicesSlot::Set(nullptr);
  ConfigFileOwnersSlot::Set(nullptr);
  GeneralInfoServicesSlot::Set(nullptr);
  PaperdollServicesSlot::Set(nullptr);
}
