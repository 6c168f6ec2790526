#include "windows/CharacterWindows.h"

#include "app/App.h"
#include "app/MainWindow.h"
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
#include "options/SkillNames.h"
#include "windows/SkillGroups.h"
#include "windows/SkillGump.h"
#include "windows/SkillStore.h"
#include "windows/SkillValues.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

namespace {

class CharacterPaperdollServices : public PaperdollServices {
 public:
  void RequestHelp() override { SendHelpRequest(); }
  void OpenPartyManifest() override { OpenPartyGump(); }
  void OpenOptions() override { CGumpManager::OpenGump(nullptr, kOptionsGumpId, nullptr, false, false); }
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

// The skills packet's news for the skills windows: the player's own list
// (opening the window when it was asked for), another character's in a
// window of its own, a single skill's change with its journal report, and
// the names.
class CharacterSkillWindows : public SkillWindowServices {
 public:
  void SkillChanged(const SkillEntry& e, uint16_t previousValue) override {
    ReportSkillChange(e.index, previousValue, e.value);
    if (CSkillGump* own = OwnSkillGump()) {
      own->SetFullListFlag(false);
      own->SetSkill(e.index, e.value, e.base, e.lock, e.cap);
      own->Layout();
    }
  }
  void FullList(bool own, const SkillEntry* entries, int count) override {
    CSkillGump* window = nullptr;
    if (own) {
      if (IsSkillGumpRequested()) {
        OpenSkillGump();
        SetSkillGumpRequested(false);
      }
      window = OwnSkillGump();
    } else {
      window = new CSkillGump(100, 100);
      window->otherCharacter = 1;
      window->SetFullListFlag(true);
    }
    if (!window) return;
    for (int i = 0; i < count; ++i)
      window->SetSkill(entries[i].index, entries[i].value, entries[i].base, entries[i].lock, entries[i].cap);
    if (!own) {
      CGumpManager::AddGump(window, nullptr);
    } else {
      window->SetFullListFlag(false);
    }
    window->Layout();
  }
  void NamesChanged() override {
    for (int i = 0; i < g_SkillNames.count && i < kSkillCount; ++i) {
      char16_t name[kSkillNameBytes] = {};
      for (int k = 0; k < kSkillNameBytes - 1 && g_SkillNames.names[i][k]; ++k)
        name[k] = char16_t(uint8_t(g_SkillNames.names[i][k]));
      SetSkillName(i, name);
    }
  }
};
CharacterSkillWindows g_skillWindows;

}  // namespace

void InstallCharacterWindows() {
  g_PartyInfo.Reset();
  PaperdollServicesSlot::Set(&g_paperdollServices);
  GeneralInfoServicesSlot::Set(&g_infoServices);
  ConfigFileOwnersSlot::Set(&g_configOwners);
  MobileDrawServicesSlot::Set(&g_mobileDraw);
  SpeechLinePartySlot::Set(PartySpeechServices());
  SkillWindowServicesSlot::Set(&g_skillWindows);
  LoadSkillGroups();
}

void RemoveCharacterWindows() {
  SkillWindowServicesSlot::Set(nullptr);
  SpeechLinePartySlot::Set(nullptr);
  MobileDrawServicesSlot::Set(nullptr);
  ConfigFileOwnersSlot::Set(nullptr);
  GeneralInfoServicesSlot::Set(nullptr);
  PaperdollServicesSlot::Set(nullptr);
}
