// The general-information packet 0xBF: many small messages in both
// directions, each introduced by a u16 sub-command. The server's side is one
// table from sub-command to reader (GeneralInfoPackets.cpp); each reader
// takes its fields through the bounded packet reader and hands them to the
// owner. Owners that are windows are reached through GeneralInfoServices,
// filled by the windows at start-up, whose defaults do nothing.
//
// Layout: u8 0xBF, u16 length, u16 sub-command, then the sub-command's data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/ServiceSlot.h"
#include "net/PacketCodec.h"

class CGump;

// Server sub-commands (every value above the last is ignored).
enum GeneralInfoSub : uint16_t {
  kInfoWalkKeys = 0x01,
  kInfoAddWalkKey = 0x02,
  kInfoHelpMail = 0x03,
  kInfoCloseGenericGump = 0x04,
  kInfoParty = 0x06,
  kInfoFacet = 0x08,
  kInfoObjectProperties = 0x10,
  kInfoDiffCounts = 0x11,
  kInfoContextMenu = 0x14,
  kInfoCloseWindows = 0x16,
  kInfoContextHelp = 0x17,
  kInfoMapDiffs = 0x18,
  kInfoExtendedStatus = 0x19,
  kInfoSpellbookContent = 0x1B,
  kInfoHouseRevision = 0x1D,
  kInfoHouseDesign = 0x20,
  kInfoAbilitiesCleared = 0x21,
  kInfoDamageNumber = 0x22,
  kInfoLastSubCommand = 0x22,
};

// Client sub-commands sent by this family.
constexpr uint16_t kInfoOutParty = 0x06;
constexpr uint16_t kInfoOutQuestArrow = 0x07;
constexpr uint16_t kInfoOutWrestlingDisarm = 0x09;
constexpr uint16_t kInfoOutWrestlingStun = 0x0A;
constexpr uint16_t kInfoOutCloseStatusBar = 0x0C;
constexpr uint16_t kInfoOutStatLock = 0x1A;

// Party commands inside sub-command 0x06.
enum PartyCommand : uint8_t {
  kPartyAdd = 1,
  kPartyRemove = 2,
  kPartyPrivateMessage = 3,
  kPartyMessage = 4,
  kPartyMessageAlt = 5,
  kPartyCanLoot = 6,
  kPartyInvite = 7,
  kPartyAccept = 8,
  kPartyDecline = 9,
};

// A party message is at most this many units on the way in.
constexpr size_t kPartyMessageMaxUnits = 2048;
// Sent texts are cut so that the packet stays within 241 bytes.
constexpr size_t kPartySendLimit = 241;
constexpr size_t kPartyPrivateCut = 116;
constexpr size_t kPartyMessageCut = 118;
constexpr int kMaxDiffFacets = 4;

// The older form of sub-command 0x10: a tooltip built from codes.
struct PropertyTooltipLine {
  uint32_t cliloc = 0;
  uint16_t argument = 0;
};
struct PropertyTooltip {
  uint32_t serial = 0;
  uint32_t value = 0;
  std::string args;   // the last argument text (code 0xFFFFFFFD)
  std::vector<PropertyTooltipLine> lines;
  bool fieldCleared = false;   // code 0xFFFFFFFC ended the list
};

// The close-windows kinds of sub-command 0x16.
enum CloseWindowKind : uint32_t {
  kCloseKindPaperdoll = 1,
  kCloseKindStatus = 2,
  kCloseKindJournal = 3,
  kCloseKindSkills = 4,
  kCloseKindSpellbook = 5,
  kCloseKindOptions = 6,
  kCloseKindRadar = 7,
  kCloseKindProfile = 8,
  kCloseKindParty = 9,
  kCloseKindChat = 10,
  kCloseKindShop = 11,
  kCloseKindContainer = 12,
};

// The owners of sub-commands whose windows or managers are not in this
// client yet; each later owner installs its implementation.
class GeneralInfoServices {
 public:
  virtual ~GeneralInfoServices() = default;
  // 0x03: GMChatSendMail with the subject "Help Email" and the four fields.
  virtual void SendHelpMail(const std::u16string& subject, const std::u16string (&fields)[4]) {
    (void)subject, (void)fields;
  }
  // 0x06 member list: the member's open status window moves to the party
  // half of the status-bar table, gets its party buttons and is shown.
  virtual void ShowPartyMemberStatus(CGump* status) { (void)status; }
  // The party manifest, when open, rebuilt for a leader or a member.
  virtual void RefreshPartyManifest(bool leader) { (void)leader; }
  // A party chat line: appended to the party chat window when open and
  // shown as an overhead system text (hue, font 3, language "ENU").
  virtual void PartyChatLine(const std::u16string& line, int32_t hue) { (void)line, (void)hue; }
  // 0x10 newer form: whether the property cache holds the serial's list at
  // this revision or later; the request (on demand, or queued).
  virtual bool HasPropertyRevision(uint32_t serial, uint32_t revision) { (void)serial, (void)revision; return false; }
  virtual void RequestProperties(uint32_t serial, bool onDemand) { (void)serial, (void)onDemand; }
  // 0x10 older form: the tooltip for an object in the world.
  virtual void ShowPropertyTooltip(const PropertyTooltip& tooltip) { (void)tooltip; }
  // 0x14 and 0x17: the sub-command's data.
  virtual void ContextMenu(const uint8_t* data, size_t size) { (void)data, (void)size; }
  virtual void ContextHelp(const uint8_t* data, size_t size) { (void)data, (void)size; }
  // 0x16: the profile window is the player's own (editable).
  virtual bool IsOwnProfile(CGump* gump) { (void)gump; return false; }
  // 0x19: a status window takes the lock states and shows its lock buttons
  // (by default the status window's own).
  virtual void SetStatLocks(CGump* status, uint8_t strength, uint8_t dexterity, uint8_t intelligence);
  // 0x1D: when a design is active for the house, the view is refreshed and
  // an open components window rebuilt.
  virtual void HouseRevisionSeen(uint32_t house) { (void)house; }
  // 0x20: the house-design actions.
  virtual void HouseDesign(uint32_t house, uint8_t action, uint16_t a, uint16_t b, uint16_t c, int8_t d) {
    (void)house, (void)action, (void)a, (void)b, (void)c, (void)d;
  }
  // 0x22: the sub-command's data (by default a damage number rises).
  virtual void ShowDamageNumber(const uint8_t* data, size_t size);
};

using GeneralInfoServicesSlot = ServiceSlot<GeneralInfoServices>;

// 0xBF from the server.
void HandleGeneralInfo(const PacketView& packet);

// The sub-commands the handler's table holds, in order (tests walk it).
const std::vector<uint16_t>& GeneralInfoSubCommands();

// A 0xBF packet begun with its sub-command; the caller appends the data.
PacketBuilder BuildGeneralInfoPacket(uint16_t subCommand);

bool SendPartyAddMember(uint32_t serial);
bool SendPartyRemoveMember(uint32_t serial);
bool SendPartyPrivateMessage(const std::u16string& text, uint32_t serial);
bool SendPartyMessage(const std::u16string& text);
bool SendPartyCanLoot();
bool SendPartyAccept();
bool SendPartyDecline();
bool SendQuestArrowClick(uint8_t value);
bool SendWrestlingDisarm();
bool SendWrestlingStun();
bool SendCloseStatusBar(uint32_t serial);
// stat: 0 strength, 1 dexterity, 2 intelligence.
bool SendStatLock(uint8_t stat, uint8_t state);

// The direction from the first point to the second in 256 steps, 0..255
// (north is 0, east 64, south 128).
int GetAngle256(int x1, int y1, int x2, int y2);

// The difference counts of facets 0-3 from 0x11 and 0x18 (first and second
// table), as the difference-file set-up reads them.
struct DiffCounts {
  int32_t first[kMaxDiffFacets] = {};
  int32_t second[kMaxDiffFacets] = {};
};
extern DiffCounts g_DiffCounts;
