// The 47 macro actions and the parts they share (windows by kind, the next
// mobile, every name on screen, arming and disarming).
#include <algorithm>
#include <cstdint>
#include <string>

#include "app/App.h"
#include "app/KOCfg.h"
#include "app/MainWindow.h"
#include "app/Presentation.h"
#include "app/ServerFeatures.h"
#include "comm/ChatGump.h"
#include "comm/ChatProtocol.h"
#include "comm/CommServices.h"
#include "comm/Speech.h"
#include "comm/TextManager.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "login/ConfirmGumps.h"
#include "login/Logout.h"
#include "net/ClientPackets.h"
#include "net/GeneralInfoPackets.h"
#include "net/NetServices.h"
#include "net/PacketManager.h"
#include "render/DrawManager.h"
#include "options/Macros.h"
#include "render/AnimatingMobiles.h"
#include "windows/PaperdollGump.h"
#include "windows/PartyGump.h"
#include "windows/SkillValues.h"
#include "windows/TargetGump.h"
#include "world/Abilities.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/Spells.h"
#include "world/UpdateRange.h"
#include "world/Walking.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

namespace {

constexpr int32_t kJournalGumpId = 7;
constexpr int32_t kStatusGumpId = 8;
constexpr int32_t kAbilityBookGumpId = 11010;
// The two kinds of status request sent here: 4 goes with the status window, 5 with the skill
// window.
constexpr uint8_t kStatusRequestFull = 4;
constexpr uint8_t kStatusRequestSkills = 5;
constexpr uint8_t kCommandOpenDoor = 0x58;
constexpr uint8_t kCommandAction = 0xC7;
constexpr int32_t kBackpackLayer = 21;
// Mobiles whose status has this bit are left out of AllNames.
constexpr uint8_t kHiddenStatusBit = 0x80;
constexpr const char* kQuitQuestion = "Quit         Kestra Online?";

bool Send(const ClientPacket& packet) { return NetServicesSlot::Get().SendPacket(packet); }

void Notice(const char* text) { SpeechOut().SystemMessage(text, 0, 3); }

CPlayerMobile* Player() { return WorldLists::player; }

// Falls back to the serial kept by the application while no player mobile exists, so a request can
// still name the player.
uint32_t PlayerSerialNow() {
  CPlayerMobile* player = Player();
  return player ? player->serial() : g_App.playerSerial;
}

// Null without a player or with nothing on the backpack layer, so callers have to test it.
CDynamicObj* PlayerBackpack() {
  CPlayerMobile* player = Player();
  return player ? player->GetLayer(kBackpackLayer) : nullptr;
}

// The decimal number the text begins with (blanks, a sign, digits), 0 for
// none; clamped to the 32-bit range.
int32_t TextNumber(const MacroAction& action) {
  const std::u16string& t = action.text;
  size_t i = 0;
  while (i < t.size() && t[i] == u' ') ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) negative = t[i++] == u'-';
  int64_t value = 0;
  // The value is capped after every digit, so a long run of digits cannot overflow the 64-bit sum.
  // " -12abc" gives -12, and "99999999999" gives 2147483647.
  for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) value = std::min<int64_t>(value * 10 + (t[i] - u'0'), INT32_MAX);
  return int32_t(negative ? -value : value);
}

void Speak(const MacroAction& action, uint32_t type) {
  std::u16string text = action.text;
  // The length counts the closing zero unit, so "hi" is passed as 3.
  SpeakUnicode(text.c_str(), uint32_t(text.size() + 1), type);
}

bool IsSpellbookOfType(CGump* gump, int32_t bookType) {
  // A spellbook window without its object has no graphic to tell the type by and matches none.
  if (!gump->IsSpellbook() || !gump->object) return false;
  return GetSpellbookType(gump->object->graphic) == bookType;
}

// The window kind's predicate over one top-level window.
bool IsWindowOfKind(CGump* gump, int32_t kind) {
  CObj* player = Player();
  switch (kind) {
    case kMacroWindowConfiguration: return gump->IsOptions();
    // Paperdolls and status windows of other mobiles can be open too, so just the player's own
    // counts. Testing player first keeps a window without an object from matching a missing
    // player.
    case kMacroWindowPaperdoll: return gump->IsPaperdoll() && player && gump->object == player;
    case kMacroWindowStatus: return gump->IsStatus() && player && gump->object == player;
    case kMacroWindowJournal: return gump->IsTextGump();
    case kMacroWindowSkills: return gump->IsSkillGump();
    case kMacroWindowMageSpellbook: return IsSpellbookOfType(gump, 1);
    case kMacroWindowNecroSpellbook: return IsSpellbookOfType(gump, 2);
    case kMacroWindowPaladinSpellbook: return IsSpellbookOfType(gump, 3);
    case kMacroWindowChat: return gump->IsChatGump();
    case kMacroWindowBackpack: {
      CDynamicObj* pack = PlayerBackpack();
      return gump->IsContainer() && pack && gump->object == pack;
    }
    case kMacroWindowOverview: return gump->IsRadar();
    case kMacroWindowMail: return gump->IsMessageList();
    case kMacroWindowPartyManifest: return gump->IsPartyGump();
    case kMacroWindowCombatBook: return gump->IsAbilityBook();
    default: return false;
  }
}

void CloseWindow(CGump* gump) {
  // The pointer is checked against the live windows before the delete, so null or a window already
  // gone is ignored.
  if (gump && IsLiveGump(gump)) delete gump;
}

void QuitYes(CGump*) { QuitGame(nullptr); }

void AskToQuit() {
  // While any modal window is open the question is not asked, so repeated Quit actions do not
  // stack dialogs.
  if (CGumpManager::modal) return;
  CYesNoGump::Open(kQuitQuestion, QuitYes, CloseOwnerGump, nullptr);
}

void AnswerLastTarget() {
  const LastTarget& last = g_LastTarget;
  const uint16_t x = uint16_t(last.x), y = uint16_t(last.y), z = uint16_t(last.z);
  // Kind 1 answers with an object's serial, kinds 2 and 3 with a position, and kind 3 adds the
  // graphic found there.
  switch (last.kind) {
    case 1: Send(BuildTargetResponsePacket(0, last.serial, 0, 0, 0, 0)); break;
    case 2: Send(BuildTargetResponsePacket(1, 0, x, y, z, 0)); break;
    case 3: Send(BuildTargetResponsePacket(1, 0, x, y, z, last.graphic)); break;
    default: break;
  }
  EndTargeting();
  g_TargetCursor.flags = 0;
}

void AnswerTargetSelf() {
  CPlayerMobile* player = Player();
  // Without a target cursor or a player this does nothing, and the macro moves on; LastTarget is
  // tried again instead.
  if (!g_App.targeting || !player) return;
  Send(BuildTargetResponsePacket(0, player->serial(), uint16_t(player->x), uint16_t(player->y), uint16_t(player->z),
                                 player->graphic));
  EndTargeting();
  g_TargetCursor.flags = 0;
}

// The window a Minimize or Maximize acts on.
CGump* WindowToResize(int32_t kind) {
  if (kind == kMacroWindowMail) return FindMacroWindow(kMacroWindowMail);
  // Party chat has no predicate in IsWindowOfKind, so its window comes from the pointer the gump
  // manager keeps.
  if (kind == kMacroWindowPartyChat) return CGumpManager::partyChatGump;
  return FindMacroWindow(kind);
}

// Copies the item's looks, amount and place into the held record but not its serial.
// PlayerIsDragging tests the serial, so this note alone does not count as a drag.
void NoteDrag(CDynamicObj* item) {
  HeldObject& held = CObjectManager::held;
  held.graphic = item->graphic;
  held.hue = item->hue;
  held.amount = item->amount;
  held.x = item->x;
  held.y = item->y;
  held.z = item->z;
}

bool PlayerIsDragging() { return CObjectManager::held.serial != 0; }

}  // namespace

CGump* FindMacroWindow(int32_t kind) {
  // The walk starts at the head of the window list, so of several windows of one kind the one
  // nearest the head is taken.
  for (CGump* gump = CGumpManager::head; gump; gump = gump->next)
    if (IsWindowOfKind(gump, kind)) return gump;
  return nullptr;
}

void OpenMacroWindow(int32_t kind) {
  const uint32_t serial = PlayerSerialNow();
  switch (kind) {
    case kMacroWindowConfiguration:
      CGumpManager::OpenGump(nullptr, kOptionsGumpId, nullptr, false, false);
      break;
    case kMacroWindowPaperdoll:
      OpenOwnPaperdoll();
      break;
    case kMacroWindowStatus:
      CGumpManager::OpenGump(Player(), kStatusGumpId, nullptr, false, true);
      Send(BuildStatusRequestPacket(kStatusRequestFull, serial));
      break;
    case kMacroWindowJournal:
      CGumpManager::OpenGump(nullptr, kJournalGumpId, nullptr, false, false);
      break;
    case kMacroWindowSkills:
      // No window is opened here: the skills are requested, and the flag notes that the skill
      // window is wanted.
      Send(BuildStatusRequestPacket(kStatusRequestSkills, serial));
      SetSkillGumpRequested(true);
      break;
    case kMacroWindowMageSpellbook: RequestOpenSpellbook(1); break;
    case kMacroWindowNecroSpellbook: RequestOpenSpellbook(2); break;
    case kMacroWindowPaladinSpellbook: RequestOpenSpellbook(3); break;
    case kMacroWindowChat:
      // The server hears the request even with the window open: it may have
      // closed its side of the chat.
      if (CGump* chat = FindMacroWindow(kMacroWindowChat)) chat->BringToFront(false);
      SendChatOpen(u"");
      break;
    case kMacroWindowBackpack:
      // The backpack is opened by sending a double click on it, as for any container in the world;
      // without a backpack nothing is sent.
      if (CDynamicObj* pack = PlayerBackpack()) Send(BuildDoubleClickPacket(pack->serial()));
      break;
    case kMacroWindowOverview:
      CGumpManager::OpenGump(nullptr, kRadarGumpId, nullptr, false, false);
      break;
    case kMacroWindowMail: CGumpManager::OpenMessenger(); break;
    case kMacroWindowPartyManifest: OpenPartyGump(); break;
    case kMacroWindowPartyChat: OpenPartyChatWindow(); break;
    case kMacroWindowCombatBook:
      CGumpManager::OpenGump(nullptr, kAbilityBookGumpId, nullptr, false, false);
      break;
    default:
      break;
  }
}

// Sends a single click for every mobile and corpse whose rectangle touches the game view; the
// names come with the server's answers.
void RequestAllNames() {
  const ScreenRect view{g_Screen.viewOffsetX, g_Screen.viewOffsetY, g_Screen.viewOffsetX + GetGameWindowWidth(),
                        g_Screen.viewOffsetY + GetGameWindowHeight()};
  CPlayerMobile* player = Player();
  // Done before the loop, because the tests below depend on the rectangles of the mobiles.
  AnimatingMobiles::SettleFor(view);
  for (CMobile* m = WorldLists::mobiles.head; m; m = m->mobileNext) {
    // The player, mobiles without a graphic and hidden ones are passed over.
    if (m == player || m->graphic == 0 || (m->objectFlags & kHiddenStatusBit)) continue;
    if (RectsIntersect(m->Rect(), view)) Send(BuildSingleClickPacket(m->serial()));
  }
  // Corpses are not in the mobile list, so the world list is walked for them; the cast relies on
  // IsCorpse being true for dynamic objects alone.
  for (CObj* o = WorldLists::world.head; o; o = o->next) {
    if (!o->IsCorpse()) continue;
    if (RectsIntersect(o->Rect(), view)) Send(BuildSingleClickPacket(static_cast<CDynamicObj*>(o)->serial()));
  }
}

// Steps through the mobile list one call at a time. With A, B and C listed, the calls select A, B,
// C and then A again.
void MacroTargetNext() {
  MacroRunner& r = g_MacroRunner;
  CMobile* first = WorldLists::mobiles.head;
  if (!first) {
    Notice("There are no mobiles on screen to select.");
    return;
  }
  CMobile* chosen = first;
  if (r.lastSelectedMobile) {
    CDynamicObj* last = FindObjectBySerial(r.lastSelectedMobile);
    bool listed = false;
    // The remembered serial may name an object that has left the list or is no mobile. Finding the
    // same pointer in the list makes the cast below valid; a null result matches nothing.
    for (CMobile* m = first; m; m = m->mobileNext)
      if (m == last) listed = true;
    if (listed)
      chosen = static_cast<CMobile*>(last)->mobileNext;
    else
      chosen = first->mobileNext;
    // The end of the list wraps to its head, which also covers a list of one mobile.
    if (!chosen) chosen = first;
  }
  // The serial is kept rather than the pointer, so a mobile deleted between two calls leaves
  // nothing dangling.
  r.lastSelectedMobile = chosen->serial();
  OpenLastTargetGump(chosen);
}

// Takes off what the hand holds and remembers it, or puts the remembered item back when the hand
// is empty. For hand 1, a run with an item on layer 2 sends it to the backpack; the next run, once
// the cooldown is over, finds layer 2 empty and wears that item again.
void MacroArmDisarm(int32_t hand) {
  MacroRunner& r = g_MacroRunner;
  if (r.armCooldown != 0) {
    Notice("You must wait to perform another action.");
    return;
  }
  // Started before the hand is checked, so an action without a valid hand costs the 22 frames as
  // well. MacroCooldownStep counts it down.
  r.armCooldown = kArmDisarmCooldown;
  if (hand != 1 && hand != 2) {
    Notice("You must select the right or left arm in the macro options.");
    return;
  }
  CPlayerMobile* player = Player();
  if (!player) return;
  // Hands and layers are numbered the opposite way round: hand 2 is layer 1 and hand 1 is layer 2.
  const int32_t layer = hand == 2 ? 1 : 2;
  CDynamicObj* equipped = player->GetLayer(layer);
  if (equipped || r.armedItem[hand] == -1) {
    if (!equipped) return;
    CDynamicObj* pack = PlayerBackpack();
    NoteDrag(equipped);
    // The order matters: the server has to see the item picked up before it is dropped or worn.
    Send(BuildPickUpItemPacket(equipped->serial(), 0));
    Send(BuildDropItemPacket(equipped->serial(), 0xFFFF, 0xFFFF, 0, pack ? pack->serial() : 0));
    r.armedItem[hand] = int32_t(equipped->serial());
    return;
  }
  // Nothing is worn and nothing was taken off by this action before, so there is no item to put
  // back.
  if (r.armedItem[hand] == 0) {
    Notice("You must first disarm a weapon in order to arm one.");
    return;
  }
  const uint32_t serial = uint32_t(r.armedItem[hand]);
  // The client may not know the item at the moment, for instance inside a closed container. The
  // packets need just the serial, so they are sent either way.
  if (CDynamicObj* item = FindObjectBySerial(serial)) NoteDrag(item);
  Send(BuildPickUpItemPacket(serial, 0));
  Send(BuildWearItemPacket(serial, uint8_t(layer), player->serial()));
}

// Runs one action and tells the runner whether to move on. The first switch holds what works
// without a world and returns from each case; the second is reached in the world alone.
int ExecuteMacroAction(MacroRecord& record, int step) {
  // A step outside the record counts as done, so the runner does not retry it.
  if (step < 0 || step >= std::min(record.actionCount, kMacroMaxActions)) return 1;
  const MacroAction& a = record.actions[step];
  MacroRunner& r = g_MacroRunner;
  // The actions that act on the client alone run at the login screens too.
  switch (a.action) {
    case kMacroPaste: PasteClipboardText(); return 1;
    case kMacroWaitForTarget:
      // Only marks the wait. RunMacroStep moves to the next step, then holds it back until a
      // target cursor appears or more than 100 frames have passed.
      r.targetWaitActive = true;
      r.targetWaitFrames = 0;
      return 1;
    case kMacroTargetNext: MacroTargetNext(); return 1;
    case kMacroAttackLast:
      if (!g_LastTarget.serial)
        Notice("You have no last target set.");
      else
        Send(BuildAttackPacket(g_LastTarget.serial));
      return 1;
    case kMacroDelay:
      r.delayActive = true;
      r.delayFrames = 0;
      // The text is a number of world frames. RunMacroStep waits until its count exceeds the
      // limit, so "20" ends on the 21st frame, and a negative or missing number still takes one.
      r.delayLimit = std::max(0, TextNumber(a));
      return 1;
    case kMacroCircleTrans:
      g_Config.useCircleTrans = !g_Config.useCircleTrans;
      DrawManager::RequestFullRedraw();
      return 1;
    case kMacroCloseGumps: CGumpManager::CloseAllGumps(); return 1;
    case kMacroAlwaysRun:
      g_Config.alwaysRun = !g_Config.alwaysRun;
      // The setting is switched first, so the notice names the new state.
      Notice(g_Config.alwaysRun ? "Always Run is now on." : "Always Run is now off.");
      return 1;
    case kMacroSaveDesktop:
      // Outside the world, or with nowhere to write, nothing was saved.
      if (CGumpManager::SaveDesktop()) Notice("Done saving desktop.");
      return 1;
    case kMacroKillGumpOpen:
      CGumpManager::ClearStatusRequests();
      Notice("Cancelled opening containers.");
      return 1;
    case kMacroPrimaryAbility:
      // With these expansion features the action toggles a weapon ability; without them it sends
      // the older wrestling request.
      if (CharListExpansionFeatures())
        ToggleAbility(GetAbilityPrimary());
      else
        SendWrestlingDisarm();
      return 1;
    case kMacroSecondaryAbility:
      if (CharListExpansionFeatures())
        ToggleAbility(GetAbilitySecondary());
      else
        SendWrestlingStun();
      return 1;
    default:
      break;
  }
  // Outside the world the remaining actions count as done, so a macro runs on to its end instead
  // of using up its failures.
  if (!gInWorld) return 1;
  switch (a.action) {
    case kMacroSay: Speak(a, kSpeechModeNormal); break;
    case kMacroEmote: Speak(a, kSpeechModeEmote); break;
    case kMacroWhisper: Speak(a, kSpeechModeWhisper); break;
    case kMacroYell: Speak(a, kSpeechModeYell); break;
    case kMacroWalk:
      // Following ends before the step is queued, and the notice appears just when something was
      // being followed.
      if (CPlayerMobile* player = Player(); player && player->following) {
        Notice("Stopped following.");
        player->following = 0;
      }
      QueueWalkStep(a.argument, -1, 1);
      break;
    case kMacroWarPeace: CApp::SetWarMode(-1); break;
    case kMacroOpen: OpenMacroWindow(a.argument); break;
    case kMacroClose: CloseWindow(FindMacroWindow(a.argument)); break;
    case kMacroMinimize:
      // The options window and the party manifest are closed instead of minimized; Maximize opens
      // them again.
      if (a.argument == kMacroWindowConfiguration || a.argument == kMacroWindowPartyManifest) {
        CloseWindow(FindMacroWindow(a.argument));
      } else if (CGump* gump = WindowToResize(a.argument); gump && IsLiveGump(gump)) {
        gump->Minimize();
      }
      break;
    case kMacroMaximize:
      if (a.argument == kMacroWindowConfiguration || a.argument == kMacroWindowPartyManifest)
        OpenMacroWindow(a.argument);
      // Not an else branch: a window opened just above is looked up and maximized in the same
      // step, if it exists already.
      if (CGump* gump = WindowToResize(a.argument); gump && IsLiveGump(gump)) {
        // A chat window restored takes the keys, however it is restored.
        if (gump->IsChatGump())
          static_cast<ChatGump*>(gump)->Restore();
        else
          gump->Maximize();
      }
      break;
    case kMacroOpenDoor: CApp::SendCommandText(kCommandOpenDoor, ""); break;
    case kMacroUseSkill: SendUseSkillRequest(a.argument); break;
    case kMacroLastSkill:
      // Skill 0 is a real skill, so just a negative number means none; for spells 0 is the number
      // that means none.
      if (CObjectManager::lastSkill >= 0) SendUseSkillRequest(CObjectManager::lastSkill);
      break;
    case kMacroCastSpell: SendCastSpellRequest(a.argument, 0, false); break;
    case kMacroLastSpell:
      if (g_LastSpell > 0) SendCastSpellRequest(g_LastSpell, 0, false);
      break;
    case kMacroLastObject:
      // The last object is kept by serial and may be gone, in which case nothing is used.
      if (CObjectManager::lastObjectSerial)
        if (CDynamicObj* object = FindObjectBySerial(CObjectManager::lastObjectSerial)) UseObject(object);
      break;
    case kMacroBow: CApp::SendCommandText(kCommandAction, "bow"); break;
    case kMacroSalute: CApp::SendCommandText(kCommandAction, "salute"); break;
    case kMacroQuitGame: AskToQuit(); break;
    case kMacroAllNames: RequestAllNames(); break;
    case kMacroLastTarget:
      // The one result of 0 in this function: without a cursor the step is tried again on the next
      // frame, and the runner gives the macro up at the eleventh failure in a row.
      if (!g_App.targeting) return 0;
      AnswerLastTarget();
      break;
    case kMacroTargetSelf: AnswerTargetSelf(); break;
    case kMacroArmDisarm:
      // An item already held blocks the action without a notice and without starting the cooldown.
      if (!PlayerIsDragging()) MacroArmDisarm(a.argument);
      break;
    case kMacroSetUpdateRange:
      // An empty text would read as 0, so the range is left alone until a number has been typed.
      if (a.hasText && !a.text.empty()) SetDesiredUpdateRange(TextNumber(a));
      break;
    case kMacroModifyUpdateRange:
      if (a.hasText && !a.text.empty()) ModifyUpdateRange(TextNumber(a));
      break;
    case kMacroIncreaseUpdateRange: IncreaseUpdateRange(); break;
    case kMacroDecreaseUpdateRange: DecreaseUpdateRange(); break;
    // The default range is the maximum, so both actions share one call.
    case kMacroMaxUpdateRange:
    case kMacroDefaultUpdateRange: SetMaxUpdateRange(); break;
    case kMacroMinUpdateRange: SetMinUpdateRange(); break;
    case kMacroUpdateRangeInfo: ShowUpdateRange(); break;
    case kMacroEnableRangeColor: EnableRangeColor(); break;
    case kMacroDisableRangeColor: DisableRangeColor(); break;
    case kMacroToggleRangeColor: ToggleRangeColor(); break;
    default:
      // Command, and numbers no action has, do nothing.
      break;
  }
  return 1;
}
