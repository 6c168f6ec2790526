#include "windows/CharacterWindows.h"

#include "app/App.h"
#include "app/KOCfg.h"
#include "app/ServerFeatures.h"
#include "comm/ChatProtocol.h"
#include "comm/MailStore.h"
#include "gumps/ButtonGump.h"
#include "gumps/PopupMenu.h"
#include "login/ConfirmGumps.h"
#include "login/Logout.h"
#include "net/ClientPackets.h"
#include "net/CombatPackets.h"
#include "render/GraphicManager.h"
#include "windows/MapGump.h"
#include "net/NetServices.h"
#include "net/PacketManager.h"
#include "platform/platform.h"
#include "windows/StatusGump.h"
#include "world/ObjectManager.h"
#include "app/MainWindow.h"
#include "app/MemoryManager.h"
#include "app/ServerConfigFiles.h"
#include "comm/GMTools.h"
#include "comm/InputWindow.h"
#include "gumps/GumpManager.h"
#include "net/GeneralInfoPackets.h"
#include "net/ItemPackets.h"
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
#include "windows/StatusGump.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

namespace {

constexpr int32_t kJournalGumpId = 7;
constexpr const char* kQuitQuestion = "Quit         Kestra Online?";
constexpr uint8_t kStatusRequestMobile = 4;

// The paperdoll's status button: the mobile's open status window comes
// forward (the player's own bar restored from its minimised face), or a new
// one opens; either way the server is asked for the values.
void ShowStatusOf(CMobile* mobile) {
  if (!IsLivePointer(mobile)) return;
  const bool own = mobile == WorldLists::player;
  CGump* found = CGumpManager::FindGumpForObject(mobile, false, false, CGumpManager::head, true);
  if (found && found->IsStatus()) {
    auto* status = static_cast<CStatusGump*>(found);
    if (status->altSize && own) status->Maximize();
    status->MoveToPartyHalf();
    status->LeaveGroup();
    status->visible = 1;
    status->ClampToScreen();
    status->ClampToScreen();
    status->BringToFront(false);
  } else {
    CGumpManager::AddGump(new CStatusGump(mobile, own ? 0 : 1), nullptr);
  }
  NetServicesSlot::Get().SendPacket(BuildStatusRequestPacket(kStatusRequestMobile, mobile->serial()));
}

// The paperdoll's buttons reach the windows they open from here.
class CharacterPaperdollServices : public PaperdollServices {
 public:
  void RequestHelp() override { SendHelpRequest(); }
  void OpenPartyManifest() override { OpenPartyGump(); }
  void ShowStatus(CMobile* mobile) override { ShowStatusOf(mobile); }
  void OpenJournal() override { CGumpManager::OpenGump(nullptr, kJournalGumpId, nullptr, false, false); }
  void OpenOptions() override { CGumpManager::OpenGump(nullptr, kOptionsGumpId, nullptr, false, false); }
  void OpenChat() override { OpenChatOrRaise(); }
  // The layout is saved before the question, so that it survives a yes.
  void ConfirmQuit() override {
    CGumpManager::SaveDesktop();
    CYesNoGump::Open(kQuitQuestion, QuitGame, CloseOwnerGump, nullptr);
  }
  // The press's shift state against the setting, as the world view asks.
  void RequestContextMenu(uint32_t serial) override {
    if (plat::KeyHeld(plat::kKeyShift) != (g_Config.shiftForContext != 0) || !CharListContextMenus()) return;
    CDynamicObj* object = CObjectManager::FindObjectBySerial(serial);
    if (IsLivePointer(object)) CPopupMenuMgr::RequestMenu(object);
  }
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
  // The mail the game server asks for goes out on the messenger's connection.
  void SendHelpMail(const std::u16string& title, const std::u16string (&fields)[4]) override {
    MessengerSendHelpMail(title, fields);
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
  // The world view's foe under the pointer and the current opponent.
  bool HighlightedUnderPointer(CMobile* mobile) override {
    CMapGump* view = GraphicManager::pMapGump;
    // The pointer compared first: the registry is asked only about the one
    // mobile that may be lit.
    return mobile && view && view->onMobile.raw() == mobile && view->onMobile.get();
  }
  uint32_t CurrentOpponent() override { return g_CombatState.attackTarget; }
  // The serials the server marked on this connection.
  bool InShardSerialSet(uint32_t serial) override { return IsMarkedSerial(serial); }
  // The caller of the help call being answered.
  uint32_t HelpQueueCustomer() override { return ::HelpQueueCustomer(); }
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

// Gump id 10 by number (the desktop, macros, the automation interface): the
// paperdoll of a live mobile with an empty title; the caller links it.
CGump* NewPaperdollGump(CObj* object, int32_t x, int32_t y) {
  if (!IsLivePointer(object) || !object->IsMobile()) return nullptr;
  return new CPaperdollGump(x, y, nullptr, static_cast<CMobile*>(object), 0, 0, 0, "", false);
}

class Openers : public CharacterWindowOpeners {
 public:
  CGump* OpenStatusGump(CObj* object) override { return ::OpenStatusGump(object); }
  CGump* OpenPaperdoll(CObj* object, int32_t x, int32_t y) override { return NewPaperdollGump(object, x, y); }
};
Openers g_openers;

}  // namespace

void InstallCharacterWindows() {
  g_PartyInfo.Reset();
  PaperdollServicesSlot::Set(&g_paperdollServices);
  GeneralInfoServicesSlot::Set(&g_infoServices);
  ConfigFileOwnersSlot::Set(&g_configOwners);
  MobileDrawServicesSlot::Set(&g_mobileDraw);
  SpeechLinePartySlot::Set(PartySpeechServices());
  SkillWindowServicesSlot::Set(&g_skillWindows);
  CharacterWindowOpenersSlot::Set(&g_openers);
  LoadSkillGroups();
}

void RemoveCharacterWindows() {
  CharacterWindowOpenersSlot::Set(nullptr);
  SkillWindowServicesSlot::Set(nullptr);
  SpeechLinePartySlot::Set(nullptr);
  MobileDrawServicesSlot::Set(nullptr);
  ConfigFileOwnersSlot::Set(nullptr);
  GeneralInfoServicesSlot::Set(nullptr);
  PaperdollServicesSlot::Set(nullptr);
}
