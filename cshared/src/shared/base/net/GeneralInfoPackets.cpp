#include "net/GeneralInfoPackets.h"

#include <cmath>
#include <cstring>
#include <strings.h>

#include "app/Facet.h"
#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/MemoryManager.h"
#include "menus/GenericGump.h"
#include "gumps/Gump.h"
#include "app/ServerFeatures.h"
#include "data/CDHDCache.h"
#include "data/MultiCache.h"
#include "gumps/GumpManager.h"
#include "net/GameSock.h"
#include "net/NetServices.h"
#include "net/PacketFields.h"
#include "net/PacketManager.h"
#include "net/ShardConnections.h"
#include "net/Sockets.h"
#include "windows/DamageNumbersGump.h"
#include "windows/StatusGump.h"
#include "windows/PartyInfo.h"
#include "world/Abilities.h"
#include "world/MapManager.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/Spells.h"
#include "world/WorldLists.h"

DiffCounts g_DiffCounts;

namespace {

constexpr uint8_t kStatusRequestMobile = 4;
constexpr char kNotOnline[] = "<Not Online>";
constexpr uint32_t kPropEnd = 0xFFFFFFFF;
constexpr uint32_t kPropArgs = 0xFFFFFFFD;
constexpr uint32_t kPropClearField = 0xFFFFFFFC;
constexpr uint8_t kLockLocked = 3;
constexpr uint16_t kDeadBodyMale = 402, kDeadBodyFemale = 403;
constexpr uint32_t kOwnProfileSerial = 1;
constexpr char16_t kHelpMailSubject[] = u"Help Email";
constexpr size_t kHelpMailFields[4] = {32, 32, 32, 128};

GeneralInfoServices& Owners() { return GeneralInfoServicesSlot::Get(); }

// The sub-command's fields, read from the byte after the sub-command; a
// field past the end reads 0 (PacketFields.h).
struct SubReader {
  const PacketView& packet;
  int32_t pos;
  uint8_t U8() { return FieldU8(packet, pos); }
  uint16_t U16() { return FieldU16(packet, pos); }
  uint32_t U32() { return FieldU32(packet, pos); }
  bool TryU32(uint32_t& v) { return PacketReadInt(packet, pos, v); }
  // The bytes left after pos.
  const uint8_t* Rest(size_t* size) const {
    const ByteReader rest = PacketRestAt(packet, pos);
    *size = rest.remaining();
    return rest.data() + rest.position();
  }
};

using SubHandler = void (*)(SubReader& r);

// The connection the packet came on, when it is not the game connection;
// null for the game connection (and outside a network pass).
ShardConnection* OtherConnection() {
  ShardConnection* record = gCurrentConnection;
  return record && record->socket != gGameSock ? record : nullptr;
}

CMobile* MobileInWorld(uint32_t serial) {
  CDynamicObj* obj = CObjectManager::FindObjectBySerial(serial);
  return IsLivePointer(obj) && obj->IsMobile() ? static_cast<CMobile*>(obj) : nullptr;
}

void RequestMobileStatus(uint32_t serial) {
  NetServicesSlot::Get().SendPacket(BuildStatusRequestPacket(kStatusRequestMobile, serial));
}

CGump* StatusWindowOf(CObj* object) {
  return object ? CGumpManager::FindGumpForObject(object, false, false, CGumpManager::head, true) : nullptr;
}

void CloseStatusWindowOf(uint32_t serial) {
  if (CGump* status = StatusWindowOf(MobileInWorld(serial)); status && status->IsStatus()) ObjectWindows::Close(status);
}

bool PlayerIs(uint32_t serial) { return WorldLists::player && WorldLists::player->serial() == serial; }

// 0x01: five u32 walk keys.
void WalkKeys(SubReader& r) {
  uint32_t keys[CPlayerMobile::kWalkKeySlots];
  for (uint32_t& k : keys) k = r.U32();
  if (ShardConnection* other = OtherConnection()) {
    memcpy(other->walkKeys, keys, sizeof keys);
    return;
  }
  if (CPlayerMobile* player = WorldLists::player)
    for (int i = 0; i < CPlayerMobile::kWalkKeySlots; ++i) player->SetWalkKey(keys[i], i);
}

// 0x02: u32 walk key, for the game connection only.
void AddWalkKey(SubReader& r) {
  const uint32_t key = r.U32();
  if (OtherConnection()) return;
  if (CPlayerMobile* player = WorldLists::player) {
    player->AddWalkKey(key);
    return;
  }
  // Without a player the key waits in the connection's slots; all five
  // used, it is dropped.
  if (ShardConnection* record = gCurrentConnection)
    for (uint32_t& slot : record->walkKeys)
      if (slot == 0) {
        slot = key;
        return;
      }
}

// 0x03: four 8-bit fields of 32, 32, 32 and 128 bytes, widened byte by byte.
void HelpMail(SubReader& r) {
  std::u16string fields[4];
  for (int f = 0; f < 4; ++f) {
    bool ended = false;
    for (size_t i = 0; i < kHelpMailFields[f]; ++i) {
      const uint8_t c = r.U8();
      if (c == 0) ended = true;
      if (!ended) fields[f] += char16_t(c);
    }
  }
  Owners().SendHelpMail(kHelpMailSubject, fields);
}

// 0x04: u32 first, u32 second, passed to every open server-layout window.
void CloseGenericGumps(SubReader& r) {
  const uint32_t first = r.U32();
  const uint32_t second = r.U32();
  CGumpManager::ForEachGenericGump(first, second, CloseGenericGumpFromServer);
}

void RefreshManifest() { Owners().RefreshPartyManifest(g_PartyInfo.leader); }

// Party command 1: u8 count, count u32 serials.
void PartyMemberList(SubReader& r) {
  g_PartyInfo.ClearMembers();
  const uint8_t count = r.U8();
  for (int i = 0; i < count; ++i) {
    const uint32_t serial = r.U32();
    if (i >= PartyInfo::kMaxMembers) continue;
    PartyMember& member = g_PartyInfo.members[i];
    member.serial = serial;
    if (CMobile* mobile = MobileInWorld(serial)) {
      if (CGump* status = StatusWindowOf(mobile); status && status->IsStatus()) Owners().ShowPartyMemberStatus(status);
    } else {
      snprintf(member.name, sizeof member.name, "%s", kNotOnline);
    }
    RequestMobileStatus(serial);
  }
  g_PartyInfo.leader = PlayerIs(g_PartyInfo.members[0].serial);
  RefreshManifest();
}

// Party command 2: u8 count, u32 removed serial, count u32 remaining.
void PartyMemberRemoved(SubReader& r) {
  const uint8_t count = r.U8();
  const uint32_t removed = r.U32();
  std::vector<uint32_t> remaining;
  for (int i = 0; i < count; ++i) remaining.push_back(r.U32());
  const bool partyGoesOn = removed != g_PartyInfo.members[0].serial && !PlayerIs(removed);
  g_PartyInfo.ClearMembers();
  if (partyGoesOn) {
    CloseStatusWindowOf(removed);
    for (size_t i = 0; i < remaining.size() && i < size_t(PartyInfo::kMaxMembers); ++i) {
      g_PartyInfo.members[i].serial = remaining[i];
      RequestMobileStatus(remaining[i]);
    }
    g_PartyInfo.leader = PlayerIs(g_PartyInfo.members[0].serial);
  } else {
    for (uint32_t serial : remaining) CloseStatusWindowOf(serial);
    g_PartyInfo.leader = true;
  }
  RefreshManifest();
}

// Party commands 3-5: u32 sender, big-endian UTF-16 text to a zero unit.
void PartyMessageIn(SubReader& r) {
  const uint32_t sender = r.U32();
  std::u16string text;
  for (size_t i = 0; i < kPartyMessageMaxUnits; ++i) {
    uint16_t unit = 0;
    if (!PacketReadShort(r.packet, r.pos, unit) || unit == 0) break;
    text += char16_t(unit);
  }
  // A line only for a member: a sender outside the table could speak as
  // anyone.
  const int index = g_PartyInfo.Find(sender);
  if (index < 0) return;
  std::u16string line = u"[";
  for (const char* c = g_PartyInfo.members[index].name; *c; ++c) line += char16_t(uint8_t(*c));
  line += u"]: ";
  line += text;
  Owners().PartyChatLine(line, g_Config.partyMessageColor);
}

// 0x06: u8 party command, then its data.
void Party(SubReader& r) {
  switch (r.U8()) {
    case kPartyAdd: PartyMemberList(r); break;
    case kPartyRemove: PartyMemberRemoved(r); break;
    case kPartyPrivateMessage:
    case kPartyMessage:
    case kPartyMessageAlt: PartyMessageIn(r); break;
    case kPartyInvite:
      g_PartyInfo.invitingLeader = r.U32();
      g_PartyInfo.invitationPending = true;
      break;
    default: break;
  }
}

// 0x08: u8 facet.
void Facet(SubReader& r) {
  const uint8_t facet = r.U8();
  // The map manager refuses a facet that is not one (and keeps its own
  // number in step); another connection's record takes only a real one.
  if (ShardConnection* other = OtherConnection()) {
    if (IsValidFacetId(facet)) other->facet = facet;
    MapManager::SetFacet(g_CurrentFacetId);
    return;
  }
  MapManager::SetFacet(facet);
}

// Read the way the configuration reads the directive: by its beginning.
bool SingleClickProperties() {
  constexpr char kSingleClick[] = "Single Click";
  return strncasecmp(g_Config.itemPropsMode, kSingleClick, sizeof kSingleClick - 1) == 0;
}

// The older form: u32 serial, u32 value, then codes up to 0xFFFFFFFF.
void OldPropertyTooltip(SubReader& r, uint32_t serial, uint32_t value) {
  if (!CObjectManager::FindObjectBySerial(serial)) return;
  PropertyTooltip tip;
  tip.serial = serial;
  tip.value = value;
  uint32_t code = 0;
  // A list cut short ends where the packet does.
  while (r.TryU32(code) && code != kPropEnd) {
    if (code == kPropArgs) {
      const uint16_t n = r.U16();
      const uint8_t* bytes = nullptr;
      if (!PacketReadBytes(r.packet, r.pos, bytes, n)) break;
      tip.args.assign(reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes), n));
    } else if (code == kPropClearField) {
      tip.fieldCleared = true;
      break;
    } else {
      tip.lines.push_back({code, r.U16()});
    }
  }
  Owners().ShowPropertyTooltip(tip);
}

// 0x10: u32 serial, u32 revision (newer form) or value (older form).
void ObjectProperties(SubReader& r) {
  const uint32_t serial = r.U32();
  const uint32_t second = r.U32();
  if (!CharListExpansionFeatures()) {
    OldPropertyTooltip(r, serial, second);
    return;
  }
  if (Owners().HasPropertyRevision(serial, second)) return;
  Owners().RequestProperties(serial, SingleClickProperties());
}

void ApplyDiffCounts() {
  for (int f = 0; f < kMaxDiffFacets; ++f)
    CDHDCache::SetDiffPatchCounts(f, g_DiffCounts.first[f], g_DiffCounts.second[f]);
  CDHDCache::LoadDiffLists();
}

// 0x11: facets 0 and 1 of the first table, then of the second.
void DiffCountsIn(SubReader& r) {
  g_DiffCounts.first[0] = int32_t(r.U32());
  g_DiffCounts.first[1] = int32_t(r.U32());
  g_DiffCounts.second[0] = int32_t(r.U32());
  g_DiffCounts.second[1] = int32_t(r.U32());
  ApplyDiffCounts();
}

// 0x18: u32 count, count pairs {u32 first, u32 second}; pairs beyond the
// four facets are read and dropped.
void MapDiffs(SubReader& r) {
  const uint32_t count = r.U32();
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t a = 0, b = 0;
    if (!r.TryU32(a) || !r.TryU32(b)) break;   // a count larger than the packet
    if (i < uint32_t(kMaxDiffFacets)) {
      g_DiffCounts.first[i] = int32_t(a);
      g_DiffCounts.second[i] = int32_t(b);
    }
  }
  ApplyDiffCounts();
}

// The sub-commands whose owners read the data themselves.
void HandRest(SubReader& r, void (GeneralInfoServices::*owner)(const uint8_t*, size_t)) {
  size_t n = 0;
  const uint8_t* data = r.Rest(&n);
  (Owners().*owner)(data, n);
}

void ContextMenu(SubReader& r) { HandRest(r, &GeneralInfoServices::ContextMenu); }
void ContextHelp(SubReader& r) { HandRest(r, &GeneralInfoServices::ContextHelp); }

bool WindowOfKind(CGump* g, uint32_t kind) {
  switch (kind) {
    case kCloseKindPaperdoll: return g->IsPaperdoll();
    case kCloseKindStatus: return g->IsStatus();
    case kCloseKindJournal: return g->IsTextGump();
    case kCloseKindSkills: return g->IsSkillGump();
    case kCloseKindSpellbook: return g->IsSpellbook();
    case kCloseKindOptions: return g->IsOptions();
    case kCloseKindRadar: return g->IsRadar();
    case kCloseKindProfile: return g->IsProfile();
    case kCloseKindParty: return g->IsPartyGump();
    case kCloseKindChat: return g->IsChatGump();
    case kCloseKindShop: return g->IsShop();
    case kCloseKindContainer: return g->IsContainer();
    default: return false;
  }
}

bool MatchesSerial(CGump* g, uint32_t kind, uint32_t serial) {
  if (serial == 0) return true;
  if (kind == kCloseKindProfile) return serial != kOwnProfileSerial || Owners().IsOwnProfile(g);
  // Only objects with a serial (those that stay with their block) match.
  CObj* object = g->object.get();
  return object && object->IsDropOnScroll() && static_cast<CDynamicObj*>(object)->serial() == serial;
}

// 0x16: u32 kind, u32 serial.
void CloseWindows(SubReader& r) {
  const uint32_t kind = r.U32();
  const uint32_t serial = r.U32();
  std::vector<LiveRef<CGump>> doomed;
  // Collected first: closing one window may close others of the list.
  for (CGump* g = CGumpManager::head; g; g = g->next) {
    if (WindowOfKind(g, kind) && MatchesSerial(g, kind, serial)) doomed.push_back(g);
  }
  for (const LiveRef<CGump>& g : doomed)
    if (CGump* window = g.get()) ObjectWindows::Close(window);
}

// 0x19: u8 version, u32 serial, u8 dead flag, [u8 locks], [u8], [u8].
void ExtendedStatus(SubReader& r) {
  const uint8_t version = r.U8();
  const uint32_t serial = r.U32();
  const uint8_t dead = r.U8();
  CDynamicObj* obj = CObjectManager::FindObjectBySerial(serial);
  if (IsLivePointer(obj) && obj->IsMobile()) {
    auto* mobile = static_cast<CMobile*>(obj);
    mobile->dead = dead || mobile->graphic == kDeadBodyMale || mobile->graphic == kDeadBodyFemale;
  }
  if (version < 2) return;
  const uint8_t locks = r.U8();
  const uint8_t strength = (locks >> 4) & 3, dexterity = (locks >> 2) & 3, intelligence = locks & 3;
  if (!IsLivePointer(obj) || strength == kLockLocked || dexterity == kLockLocked || intelligence == kLockLocked) return;
  if (CGump* status = StatusWindowOf(obj); status && status->IsStatus())
    Owners().SetStatLocks(status, strength, dexterity, intelligence);
}

void SpellbookContent(SubReader& r) {
  size_t n = 0;
  const uint8_t* data = r.Rest(&n);
  if (!HandleSpellbookContent(data, n))
    KOReport::warning("HandleGeneralInfo: the spellbook contents need %zu bytes, found %zu; ignored.\n",
                      kSpellbookContentBytes, n);
}

// 0x1D: u32 house serial, u32 revision.
void HouseRevision(SubReader& r) {
  size_t n = 0;
  const uint8_t* data = r.Rest(&n);
  if (!HandleHouseRevisionPacket(data, n)) return;
  Owners().HouseRevisionSeen(r.U32());
}

// 0x20: u32 house, u8 action, u16 a, u16 b, u16 c, s8 d.
void HouseDesign(SubReader& r) {
  const uint32_t house = r.U32();
  const uint8_t action = r.U8();
  const uint16_t a = r.U16(), b = r.U16(), c = r.U16();
  const int8_t d = int8_t(r.U8());
  Owners().HouseDesign(house, action, a, b, c, d);
}

void AbilitiesCleared(SubReader&) { RefreshAbilityGumps(); }

void DamageNumber(SubReader& r) { HandRest(r, &GeneralInfoServices::ShowDamageNumber); }

struct SubRow {
  uint16_t subCommand;
  SubHandler handler;
};

// Every sub-command the server sends that the client acts on; the others
// up to 0x22 carry nothing for a client, and above 0x22 nothing is known.
constexpr SubRow kSubCommands[] = {
    {kInfoWalkKeys, WalkKeys},
    {kInfoAddWalkKey, AddWalkKey},
    {kInfoHelpMail, HelpMail},
    {kInfoCloseGenericGump, CloseGenericGumps},
    {kInfoParty, Party},
    {kInfoFacet, Facet},
    {kInfoObjectProperties, ObjectProperties},
    {kInfoDiffCounts, DiffCountsIn},
    {kInfoContextMenu, ContextMenu},
    {kInfoCloseWindows, CloseWindows},
    {kInfoContextHelp, ContextHelp},
    {kInfoMapDiffs, MapDiffs},
    {kInfoExtendedStatus, ExtendedStatus},
    {kInfoSpellbookContent, SpellbookContent},
    {kInfoHouseRevision, HouseRevision},
    {kInfoHouseDesign, HouseDesign},
    {kInfoAbilitiesCleared, AbilitiesCleared},
    {kInfoDamageNumber, DamageNumber},
};

bool SendBuilt(const PacketBuilder& p) { return SendPacket(p); }

// A text as big-endian units and its zero, cut to `cut` units when its
// bytes and the fixed fields would pass the limit.
void WriteBigEndianText(PacketBuilder& p, const std::u16string& text, size_t fixed, size_t cut) {
  size_t units = text.size();
  if (units * 2 + fixed > kPartySendLimit) units = cut;
  for (size_t i = 0; i < units; ++i) PacketWriteShort(p, uint16_t(text[i]));
  PacketWriteShort(p, 0);
}

PacketBuilder PartyPacket(uint8_t command) {
  PacketBuilder p = BuildGeneralInfoPacket(kInfoOutParty);
  PacketWriteByte(p, command);
  return p;
}

bool SendPartyWithSerial(uint8_t command, uint32_t serial) {
  PacketBuilder p = PartyPacket(command);
  PacketWriteInt(p, serial);
  return SendBuilt(p);
}

bool GameConnected() { return gGameSock && IsGameSockConnected(); }

}  // namespace

void HandleGeneralInfo(const PacketView& packet) {
  int32_t pos = 0;
  uint16_t subCommand = 0;
  if (!PacketReadShort(packet, pos, subCommand) || subCommand > kInfoLastSubCommand) return;
  for (const SubRow& row : kSubCommands)
    if (row.subCommand == subCommand) {
      SubReader reader{packet, pos};
      row.handler(reader);
      return;
    }
}

const std::vector<uint16_t>& GeneralInfoSubCommands() {
  static const std::vector<uint16_t> ids = [] {
    std::vector<uint16_t> v;
    for (const SubRow& row : kSubCommands) v.push_back(row.subCommand);
    return v;
  }();
  return ids;
}

void GeneralInfoServices::SetStatLocks(CGump* status, uint8_t strength, uint8_t dexterity, uint8_t intelligence) {
  if (auto* window = dynamic_cast<CStatusGump*>(status)) window->SetStatLocks(strength, dexterity, intelligence);
}

void GeneralInfoServices::ShowDamageNumber(const uint8_t* data, size_t size) { ::ShowDamageNumber(data, size); }

PacketBuilder BuildGeneralInfoPacket(uint16_t subCommand) {
  PacketBuilder p(kPacketGeneralInfo);
  PacketWriteShort(p, subCommand);
  return p;
}

bool SendPartyAddMember(uint32_t serial) { return SendPartyWithSerial(kPartyAdd, serial); }
bool SendPartyRemoveMember(uint32_t serial) { return SendPartyWithSerial(kPartyRemove, serial); }

bool SendPartyPrivateMessage(const std::u16string& text, uint32_t serial) {
  PacketBuilder p = PartyPacket(kPartyPrivateMessage);
  PacketWriteInt(p, serial);
  WriteBigEndianText(p, text, 8, kPartyPrivateCut);
  return SendBuilt(p);
}

bool SendPartyMessage(const std::u16string& text) {
  PacketBuilder p = PartyPacket(kPartyMessage);
  WriteBigEndianText(p, text, 4, kPartyMessageCut);
  return SendBuilt(p);
}

bool SendPartyCanLoot() {
  PacketBuilder p = PartyPacket(kPartyCanLoot);
  PacketWriteByte(p, g_PartyInfo.canLoot ? 1 : 0);
  return SendBuilt(p);
}

bool SendPartyAccept() {
  const bool accepted = SendPartyWithSerial(kPartyAccept, g_PartyInfo.invitingLeader);
  return SendPartyCanLoot() && accepted;
}

bool SendPartyDecline() { return SendPartyWithSerial(kPartyDecline, g_PartyInfo.invitingLeader); }

bool SendQuestArrowClick(uint8_t value) {
  if (!GameConnected()) return false;
  PacketBuilder p = BuildGeneralInfoPacket(kInfoOutQuestArrow);
  PacketWriteByte(p, value);
  return SendBuilt(p);
}

bool SendWrestlingDisarm() { return SendBuilt(BuildGeneralInfoPacket(kInfoOutWrestlingDisarm)); }
bool SendWrestlingStun() { return SendBuilt(BuildGeneralInfoPacket(kInfoOutWrestlingStun)); }

bool SendCloseStatusBar(uint32_t serial) {
  if (!GameConnected()) return false;
  PacketBuilder p = BuildGeneralInfoPacket(kInfoOutCloseStatusBar);
  PacketWriteInt(p, serial);
  return SendBuilt(p);
}

bool SendStatLock(uint8_t stat, uint8_t state) {
  PacketBuilder p = BuildGeneralInfoPacket(kInfoOutStatLock);
  PacketWriteByte(p, stat);
  PacketWriteByte(p, state);
  return SendBuilt(p);
}

int GetAngle256(int x1, int y1, int x2, int y2) {
  // 128 steps per half turn; 0.318... is 1/pi as the client has always
  // written it. A west-by-north direction gives a negative sum, so the
  // result is brought into 0..255 by wrapping, not by one subtraction.
  const double turn = std::atan2(double(y2 - y1), double(x2 - x1)) * 128.0 * 0.31831724770174946;
  const int a = int(turn) + 64;
  return ((a % 256) + 256) % 256;
}
