// Saving and restoring the desktop (gumps/DesktopFile.h holds the format).
//
// Restoring runs at world entry. Windows the client can rebuild alone (the
// journal, the radar) are made at once; windows the server must open (the
// own paperdoll, the skills window, the containers and spellbooks carried)
// are asked for, and their saved places wait as pending records until the
// server's open-window packet arrives. Containers are asked for one every
// three seconds, in file order: the writer puts every container after the
// container holding it, so each request finds its parent already open.
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/MemoryManager.h"
#include "app/App.h"
#include "app/EntryLinks.h"
#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/MainWindow.h"
#include "app/Presentation.h"
#include "app/ServerConfigFiles.h"
#include "data/DataServices.h"
#include "data/PlayerFiles.h"
#include "gumps/DesktopFile.h"
#include "gumps/GumpManager.h"
#include "gumps/WindowPosition.h"
#include "menus/HelpTextGump.h"
#include "menus/BookGump.h"
#include "net/ClientPackets.h"
#include "net/NetServices.h"
#include "net/PacketManager.h"
#include "net/Sockets.h"
#include "options/OptionTables.h"
#include "platform/maximise.h"
#include "platform/platform.h"
#include "render/DrawManager.h"
#include "windows/FightingGump.h"
#include "windows/SkillGroups.h"
#include "windows/StatusGump.h"
#include "windows/WorldEntryServices.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

namespace {

constexpr uint32_t kPaperdollRequestBit = 0x80000000u;
constexpr uint8_t kStatusRequestMobile = 4, kStatusRequestSkills = 5;
constexpr int32_t kBackpackLayer = 21;
constexpr int32_t kJournalId = 7;
constexpr int32_t kRadarFirstId = 5010, kRadarSecondId = 5011;
constexpr int32_t kOptionsId = 5000;

CPlayerMobile* ThePlayer() { return WorldLists::player; }   // cleared as the player goes
uint32_t PlayerSerial() { return ThePlayer() ? ThePlayer()->serial() : 0; }
void Send(const ClientPacket& packet) { NetServicesSlot::Get().SendPacket(packet); }

CDynamicObj* PlayerBackpack() {
  CPlayerMobile* p = ThePlayer();
  return p ? p->layers[kBackpackLayer] : nullptr;
}

// The windows the desktop records only through their owners: their records
// are kept when no owner has joined.
bool BuiltHere(uint8_t tag) {
  switch (tag) {
    case DSK_PAPERDOLL:
    case DSK_STATUS:
    case DSK_TEXT:
    case DSK_CONTAINER:
    case DSK_SKILLS:
    case DSK_CLIENTCFG:
    case DSK_FIGHTING:
    case DSK_HELPTEXT:
    case DSK_CHAT:
    case DSK_WINDOW_OLD:
    case DSK_RADAR:
    case DSK_WINDOW: return true;
    default: return false;
  }
}

// A restored window takes its saved face and place; a minimised one keeps
// its normal place for when it is opened again.
void PlaceRestored(CGump* gump, int32_t x, int32_t y, bool minimised) {
  if (minimised && !gump->altSize) gump->Minimize();
  gump->MoveTo(x, y, true, nullptr, false);
  gump->ClampToScreen();
}

void RestoreOwnStatus(int32_t x, int32_t y, bool asBar) {
  CPlayerMobile* player = ThePlayer();
  if (!player) return;
  // The own status window exists once: a second record moves it.
  CStatusGump* status = FindStatusGumpBySerial(player->serial());
  if (!status) {
    status = new CStatusGump(player, asBar ? 1 : 0);
    CGumpManager::AddGump(status, nullptr);
  }
  status->MoveTo(x, y, true, nullptr, false);
  status->ClampToScreen();
  Send(BuildStatusRequestPacket(kStatusRequestMobile, player->serial()));
  Desktop().restoredStatus = status;
}

void RestoreOptions(int32_t x, int32_t y, bool minimised) {
  CGump* options = CGumpManager::OpenGump(nullptr, kOptionsId, nullptr, false, false);
  if (!options) {
    KOReport::warning(
        "CGumpManager::LoadDesktop, case 'DSK_CLIENTCFG': Prevented client crash by testing for return value from "
        "'CGumpManager::OpenGump(NULL,5000,NULL,FALSE);'. It is NULL!\n");
    return;
  }
  PlaceRestored(options, x, y, minimised);
}

// The record of a top-level window that this file describes itself, for
// the first pass; false when the window is not of the tag's kind.
bool DescribeHere(uint8_t tag, CGump* g, DesktopRecord* r) {
  const int64_t minimised = g->altSize ? 1 : 0;
  CPlayerMobile* player = ThePlayer();
  switch (tag) {
    case DSK_PAPERDOLL:
      if (!g->IsPaperdoll() || !player || g->object != player) return false;
      *r = MakeDesktopRecord(tag, {g->x, g->y, minimised});
      return true;
    case DSK_STATUS:
      if (!g->IsStatus() || !player || static_cast<CStatusGump*>(g)->serial != player->serial()) return false;
      *r = MakeDesktopRecord(tag, {g->x, g->y, minimised});
      return true;
    case DSK_TEXT:
      if (!g->IsTextGump()) return false;
      *r = MakeDesktopRecord(tag, {g->x, g->y, minimised, uint16_t(g->width), uint16_t(g->height)});
      return true;
    case DSK_SKILLS:
      if (!g->IsSkillGump()) return false;
      *r = MakeDesktopRecord(tag, {g->x, g->y, minimised, uint16_t(g->width), uint16_t(g->height)});
      return true;
    case DSK_CLIENTCFG:
      if (!g->IsOptions()) return false;
      *r = MakeDesktopRecord(tag, {g->x, g->y, minimised});
      return true;
    case DSK_FIGHTING:
      if (!g->IsFighting()) return false;
      *r = MakeDesktopRecord(tag, {g->x, g->y, minimised});
      return true;
    case DSK_RADAR:
      if (!g->IsRadar()) return false;
      *r = MakeDesktopRecord(tag, {g->x, g->y, g->gumpArtId == kRadarFirstId ? 1 : 0});
      return true;
    default: return false;
  }
}

// A place the server has not used yet (its window never arrived) is
// written back as it was read, so that a short visit does not lose it.
void WriteUnusedPlaces(std::vector<DesktopRecord>* out) {
  const DesktopState& d = Desktop();
  if (!d.pendingFlag) return;
  for (const DesktopPending& p : d.pending) {
    if (p.tag == DSK_PAPERDOLL)
      out->push_back(MakeDesktopRecord(p.tag, {p.x, p.y, p.minimised ? 1 : 0}));
    else if (p.tag == DSK_SKILLS)
      out->push_back(MakeDesktopRecord(p.tag, {p.x, p.y, p.minimised ? 1 : 0, uint16_t(p.width), uint16_t(p.height)}));
  }
}

void QueueForReopening(uint32_t serial) {
  DesktopState& d = Desktop();
  CPlayerMobile* p = ThePlayer();
  if (p && p->IsGhost()) return;
  d.queue.push_back(serial);
  d.queueDone = false;
  d.backpackOpened = false;
}

// Without `sized` the window keeps no place: it opens at its default, as
// it would if it had never been saved, minimised or not.
void RememberPlace(DesktopPlace& place, const DesktopRecord& r, bool chat, bool sized = true) {
  const int32_t i = chat ? 6 : 4;
  place = DesktopPlace{};
  place.open = r.v[i + 1] != 0;
  if (!sized) return;
  place.x = SaneWindowPosition(r.v[0]);
  place.y = SaneWindowPosition(r.v[1]);
  place.width = SaneWindowPosition(r.v[2]);
  place.height = SaneWindowPosition(r.v[3]);
  if (chat) {
    place.paneA = SaneWindowPosition(r.v[4]);
    place.paneB = SaneWindowPosition(r.v[5]);
  }
  place.minimised = r.v[i] == 1;
}

DesktopRecord PlaceRecord(uint8_t tag, const DesktopPlace& p) {
  if (tag == DSK_CHAT)
    return MakeDesktopRecord(tag, {p.x, p.y, p.width, p.height, p.paneA, p.paneB, p.minimised ? 1 : 0, p.open ? 1 : 0});
  return MakeDesktopRecord(tag, {p.x, p.y, p.width, p.height, p.minimised ? 1 : 0, p.open ? 1 : 0});
}

// The fields of a record that size its window (-1: none): width, height
// and the chat's two panes (the user list's width, the input's height).
struct SizedFields {
  int32_t width = -1, height = -1, paneA = -1, paneB = -1;
};
SizedFields SizedFieldsOf(uint8_t tag) {
  switch (tag) {
    case DSK_TEXT:
    case DSK_SKILLS: return {3, 4};
    case DSK_CHAT: return {2, 3, 4, 5};
    case DSK_GMCHAT:
    case DSK_MESSENGER_WEB:
    case DSK_MESSENGER_LIST: return {2, 3};
    default: return {};
  }
}

// What is wrong with the size and place a record gives its window in a game
// window of the area's size, or "" when the game window holds them: the size
// within it (a pane within the window), the window's rectangle meeting it.
// A side of 0 asks for the window's least; a size of 0 x 0 remembers no
// place at all.
std::string SizeFault(const DesktopRecord& r, int32_t areaWidth, int32_t areaHeight) {
  const SizedFields f = SizedFieldsOf(r.tag);
  if (f.width < 0 || (r.v[f.width] == 0 && r.v[f.height] == 0)) return {};
  const int64_t x = r.v[0], y = r.v[1], w = r.v[f.width], h = r.v[f.height];
  char text[160];
  auto fault = [&text](const char* field, int64_t value, int64_t low, int64_t high) {
    snprintf(text, sizeof text, "%s %lld, expected %lld to %lld", field, static_cast<long long>(value),
             static_cast<long long>(low), static_cast<long long>(high));
    return std::string(text);
  };
  if (w < 0 || w > areaWidth) return fault("width", w, 0, areaWidth);
  if (h < 0 || h > areaHeight) return fault("height", h, 0, areaHeight);
  const int64_t shownWidth = std::max<int64_t>(w, 1), shownHeight = std::max<int64_t>(h, 1);
  if (x <= -shownWidth || x >= areaWidth) return fault("x", x, 1 - shownWidth, areaWidth - 1);
  if (y <= -shownHeight || y >= areaHeight) return fault("y", y, 1 - shownHeight, areaHeight - 1);
  if (f.paneA >= 0 && (r.v[f.paneA] < 1 || r.v[f.paneA] >= w)) return fault("first pane", r.v[f.paneA], 1, w - 1);
  if (f.paneB >= 0 && (r.v[f.paneB] < 1 || r.v[f.paneB] >= h)) return fault("second pane", r.v[f.paneB], 1, h - 1);
  return {};
}

// A hostile size would make a surface of gigabytes: the game area stays.
bool WindowSizeAccepted(const DesktopRecord& r) {
  const int64_t width = r.v[4], height = r.v[5];
  return width >= 640 && height >= 480 && width <= 8192 && height <= 8192;
}

void ApplyWindow(const DesktopRecord& r) {
  const int32_t width = int32_t(r.v[4]), height = int32_t(r.v[5]);
  if (!WindowSizeAccepted(r)) {
    KOReport::warning("CGumpManager::LoadDesktop: window record of %dx%d refused; expected 640x480 to 8192x8192.\n",
                      width, height);
    return;
  }
  g_Screen.gameAreaWidth = width;
  g_Screen.gameAreaHeight = height;
  if (g_Screen.fullScreen) {
    g_Screen.viewOffsetX = g_Screen.viewOffsetY = 0;
  } else {
    g_Screen.viewOffsetX = std::clamp(int32_t(r.v[0]), 0, width);
    g_Screen.viewOffsetY = std::clamp(int32_t(r.v[1]), 0, height);
  }
  CGumpManager::ResetDrawSurface();
  if (!g_Screen.fullScreen) {
    SetClientAreaSize(int32_t(r.v[2]), int32_t(r.v[3]), width, height);
    // The older record has no maximised byte.
    if (r.tag == DSK_WINDOW) plat::SetWindowMaximised(r.v[6] == 1);
  }
  Desktop().loading = false;
  Desktop().windowApplied = true;
}

// `sized` is false for a record whose size or place the game window does
// not hold: its window opens at its default place and size.
void ApplyRecord(const DesktopRecord& r, bool sized) {
  DesktopState& d = Desktop();
  if (r.tag >= kDesktopTagCount) return;
  DesktopRecordOwner* owner = DesktopOwnerOf(r.tag);
  if (!BuiltHere(r.tag) && !owner) d.kept.push_back(r);
  const int32_t x = SaneWindowPosition(r.v[0]), y = SaneWindowPosition(r.v[1]);
  switch (r.tag) {
    case DSK_PAPERDOLL:
      PendDesktopPlace({DSK_PAPERDOLL, 0, r.v[2] == 1, 0, 0, 0, x, y});
      Send(BuildDoubleClickPacket(PlayerSerial() | kPaperdollRequestBit));
      return;
    case DSK_STATUS: RestoreOwnStatus(x, y, r.v[2] == 1); return;
    case DSK_TEXT: {
      CGump* journal = CGumpManager::OpenGump(nullptr, kJournalId, nullptr, false, false);
      if (!journal) {
        KOReport::warning(
            "CGumpManager::LoadDesktop, case 'DSK_TEXT': Prevented client crash by testing for return value from "
            "'CGumpManager::OpenGump(NULL,7,NULL,FALSE);'. It is NULL!\n");
        return;
      }
      if (!sized) return;
      journal->SetSize(int32_t(r.v[3]), int32_t(r.v[4]), 0);
      PlaceRestored(journal, x, y, r.v[2] == 1);
      return;
    }
    case DSK_CONTAINER: {
      uint32_t serial = uint32_t(r.v[2]);
      if (d.newbie) {
        CDynamicObj* pack = PlayerBackpack();
        if (!pack) return;
        serial = pack->serial();
      }
      PendDesktopPlace({DSK_CONTAINER, serial, r.v[3] == 1, 0, 0, 0, x, y});
      QueueForReopening(serial);
      return;
    }
    case DSK_SKILLS:
      if (sized) PendDesktopPlace({DSK_SKILLS, 0, r.v[2] == 1, 0, int16_t(r.v[3]), int16_t(r.v[4]), x, y});
      Send(BuildStatusRequestPacket(kStatusRequestSkills, PlayerSerial()));
      WorldEntryServicesSlot::Get().SetSkillGumpRequested(true);
      return;
    case DSK_CLIENTCFG: RestoreOptions(x, y, r.v[2] == 1); return;
    case DSK_FIGHTING:
      if (CGump* fighting = OpenFightingGump(x, y)) PlaceRestored(fighting, x, y, r.v[2] == 1);
      return;
    case DSK_SPELLBOOK:
      PendDesktopPlace({DSK_SPELLBOOK, uint32_t(r.v[4]), r.v[2] == 1, uint8_t(r.v[3]), 0, 0, int16_t(x), int16_t(y)});
      QueueForReopening(uint32_t(r.v[4]));
      return;
    case DSK_HELPTEXT:
      // The place a sticky help window opens at next.
      g_HelpText.rememberedX = x;
      g_HelpText.rememberedY = y;
      return;
    case DSK_CHAT:
      RememberPlace(d.chat, r, true, sized);
      break;
    case DSK_WINDOW_OLD:
    case DSK_WINDOW:
      ApplyWindow(r);
      return;
    case DSK_GMCHAT: RememberPlace(d.gmChat, r, false, sized); break;
    case DSK_MESSENGER_WEB: RememberPlace(d.messengerWeb, r, false, sized); break;
    case DSK_MESSENGER_LIST: RememberPlace(d.messengerList, r, false, sized); break;
    case DSK_RADAR: {
      CGump* radar =
          CGumpManager::OpenGump(nullptr, r.v[2] == 1 ? kRadarFirstId : kRadarSecondId, nullptr, false, false);
      if (!radar) return;
      PlaceRestored(radar, x, y, false);
      d.restoredRadar = radar;
      return;
    }
    default: break;
  }
  if (owner) owner->RestoreRecord(r);
}

// The windows of which a desktop restores one (each its own kind, -1 for
// the others): the journal, the radar, the main window (either form of its
// record), the own paperdoll, status and skills windows (each record asks
// the server again), the options, the fighting style, the help text's place
// and the places of the chat, game-master chat and messenger windows.
constexpr int32_t kMainWindowKind = 2;
constexpr int32_t kSingleWindowKinds = 13;
int32_t SingleWindowKind(uint8_t tag) {
  switch (tag) {
    case DSK_TEXT: return 0;
    case DSK_RADAR: return 1;
    case DSK_WINDOW_OLD:
    case DSK_WINDOW: return kMainWindowKind;
    case DSK_PAPERDOLL: return 3;
    case DSK_STATUS: return 4;
    case DSK_SKILLS: return 5;
    case DSK_CLIENTCFG: return 6;
    case DSK_FIGHTING: return 7;
    case DSK_HELPTEXT: return 8;
    case DSK_CHAT: return 9;
    case DSK_GMCHAT: return 10;
    case DSK_MESSENGER_WEB: return 11;
    case DSK_MESSENGER_LIST: return 12;
    default: return -1;
  }
}

// The depth of a container below the player: 1 for a container the player
// holds directly (the backpack), 2 for one inside it, and so on.
int32_t DepthBelowPlayer(CDynamicObj* object) {
  int32_t depth = 0;
  for (CDynamicObj* c = object->container; c && depth < 65536; c = c->container) ++depth;
  return depth;
}

// The place of a file of the character's folder, the folder made level by
// level below the folder the player's files go into when it is not there
// yet (a fresh installation has none); "" when a level cannot be made.
std::string CharacterFolderFileForWrite(const std::string& name) {
  DataServices& data = DataServicesSlot::Get();
  if (std::string path = data.FindFileForWrite(name); !path.empty()) return path;
  for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
    const std::string folder = plat::ResolveForCreate(PlayerFilePath(name.substr(0, slash).c_str()));
    if (!plat::MakeFolder(folder)) {
      KOReport::error("CGumpManager::SaveDesktop: Could not create directory: %s\n", folder.c_str());
      return {};
    }
  }
  return data.FindFileForWrite(name);
}

}  // namespace

bool CGumpManager::LoadDesktopFile() {
  DesktopState& d = Desktop();
  d.lastStep = GetClockSeconds();
  d.loading = true;
  d.windowApplied = false;
  d.kept.clear();
  DataServices& data = DataServicesSlot::Get();
  std::vector<uint8_t> bytes;
  std::string used;
  auto tryRead = [&](const std::string& name) {
    if (name.empty()) return false;
    std::string path = data.FindFile(name);
    if (path.empty() || !plat::ReadWholeFile(path, &bytes)) return false;
    used = name;
    return true;
  };
  bool found = tryRead(DesktopCharacterFile());
  if (!found) found = tryRead(DesktopSlotFile(g_Config.defaultChar));
  if (!found) found = tryRead(kNewbieDesktopFile);
  d.newbie = found && (used == kNewbieDesktopFile ||
                       (ServerConfigFiles::IsEnabled() && ServerConfigFiles::GetUseServerCopy()));
  d.restoredRadar = d.restoredStatus = nullptr;
  if (d.newbie) {
    g_Config.newbieDesktop = 1;
    if (g_Config.fullScreen) LeaveFullScreen();
  }
  if (found) LoadDesktop(bytes.data(), bytes.size(), used.c_str());
  // A desktop without a window record must not keep the open-window packets
  // from placing the windows it asked for.
  d.loading = false;
  return d.newbie;
}

void CGumpManager::LoadDesktop(const uint8_t* data, size_t size, const char* name) {
  DesktopState& d = Desktop();
  const DesktopFileData file = ParseDesktopFile(data, size);
  if (!file.hasSerial) {
    KOReport::warning("CGumpManager::LoadDesktop: '%s' holds %zu bytes, fewer than the 4 of the serial.\n", name,
                      size);
    return;
  }
  if (file.serial != PlayerSerial() && !d.newbie) return;
  if (file.truncated)
    KOReport::warning("CGumpManager::LoadDesktop: '%s' ends inside a record; the records before it are restored.\n",
                      name);
  d.pendingFlag = true;
  d.pending.clear();
  // A window that exists once has one record in a desktop. A file with more
  // (damaged, or made by hand) would build the same window again for each,
  // at its full cost (a main window record makes the back buffer anew, a
  // paperdoll record asks the server again), to end where the last one puts
  // it; only that last one is applied (of the main window's, the last whose
  // size is taken).
  std::vector<bool> superseded(file.records.size(), false);
  bool seen[kSingleWindowKinds] = {};
  // The game window the desktop lays its windows out in: the one its main
  // window record makes, else the one there is.
  int32_t areaWidth = g_Screen.gameAreaWidth, areaHeight = g_Screen.gameAreaHeight;
  for (size_t i = file.records.size(); i-- > 0;) {
    const DesktopRecord& r = file.records[i];
    const int32_t kind = SingleWindowKind(r.tag);
    if (kind < 0) continue;
    superseded[i] = seen[kind];
    if (kind == kMainWindowKind && !seen[kind] && WindowSizeAccepted(r)) {
      areaWidth = int32_t(r.v[4]);
      areaHeight = int32_t(r.v[5]);
    }
    if (kind != kMainWindowKind || WindowSizeAccepted(r)) seen[kind] = true;
  }
  for (size_t i = 0; i < file.records.size(); ++i) {
    if (superseded[i]) continue;
    const DesktopRecord& r = file.records[i];
    const std::string fault = SizeFault(r, areaWidth, areaHeight);
    if (!fault.empty())
      KOReport::warning(
          "CGumpManager::LoadDesktop: '%s': the window of record %u (tag %u) has %s in a game window of %dx%d; it "
          "opens at its default.\n",
          name, unsigned(i), unsigned(r.tag), fault.c_str(), areaWidth, areaHeight);
    ApplyRecord(r, fault.empty());
  }
  if (d.pending.empty()) d.pendingFlag = false;
}

std::vector<DesktopRecord> CGumpManager::DesktopRecords() {
  DesktopState& d = Desktop();
  std::vector<DesktopRecord> out;
  // The order in which a window is tried: the first kind that claims it
  // writes its record.
  static constexpr uint8_t kFrontPass[] = {DSK_PAPERDOLL, DSK_STATUS,   DSK_TEXT,          DSK_SPELLICON,
                                           DSK_ABILITYICON, DSK_SKILLICON, DSK_SKILLS,      DSK_CLIENTCFG,
                                           DSK_FIGHTING,  DSK_GMCHAT,   DSK_MESSENGER_WEB, DSK_MESSENGER_LIST,
                                           DSK_RADAR};
  bool chatOpen = false;
  for (CGump* g = head; g; g = g->next) {
    if (g->IsChatGump()) {
      chatOpen = true;
      // The chat record goes last; its place is the open window's.
      DesktopRecord r;
      DesktopRecordOwner* chat = DesktopOwnerOf(DSK_CHAT);
      if (chat && chat->DescribeWindow(DSK_CHAT, g, &r)) RememberPlace(d.chat, r, true);
      continue;
    }
    for (uint8_t tag : kFrontPass) {
      DesktopRecord r;
      DesktopRecordOwner* owner = DesktopOwnerOf(tag);
      const bool wrote = owner ? owner->DescribeWindow(tag, g, &r) : DescribeHere(tag, g, &r);
      if (wrote) {
        r.tag = tag;
        out.push_back(r);
        break;
      }
    }
  }
  WriteUnusedPlaces(&out);
  for (uint8_t tag : kFrontPass) {
    DesktopRecord r;
    DesktopRecordOwner* owner = DesktopOwnerOf(tag);
    if (owner && owner->UnopenedRecord(tag, &r)) out.push_back(r);
  }
  DesktopPlace chat = d.chat;
  chat.open = chatOpen;
  out.push_back(PlaceRecord(DSK_CHAT, chat));
  int32_t left = 0, top = 0;
  GetMainWindowPos(&left, &top);
  out.push_back(MakeDesktopRecord(DSK_WINDOW, {g_Screen.viewOffsetX, g_Screen.viewOffsetY, left, top,
                                               g_Screen.gameAreaWidth, g_Screen.gameAreaHeight,
                                               plat::IsWindowMaximised() ? 1 : 0}));
  for (const DesktopRecord& r : d.kept)
    if (r.tag != DSK_SPELLBOOK && r.tag != DSK_ABILITYBOOK && r.tag != DSK_ITEMPROPS) out.push_back(r);
  DesktopRecordOwner* books = DesktopOwnerOf(DSK_SPELLBOOK);
  DesktopRecordOwner* propsOwner = DesktopOwnerOf(DSK_ITEMPROPS);
  CPlayerMobile* player = ThePlayer();
  bool wroteContainer = true;
  for (int32_t depth = 1; wroteContainer && player; ++depth) {
    wroteContainer = false;
    for (CGump* g = head; g; g = g->next) {
      auto* shown = dynamic_cast<CDynamicObj*>(g->object.get());
      const bool carried = shown && shown->IsInside(player) && DepthBelowPlayer(shown) == depth;
      DesktopRecord r;
      if (g->IsContainer() && carried) {
        out.push_back(MakeDesktopRecord(DSK_CONTAINER, {g->x, g->y, shown->serial(), g->altSize ? 1 : 0}));
        wroteContainer = true;
      } else if (g->IsSpellbook() && carried && books && books->DescribeWindow(DSK_SPELLBOOK, g, &r)) {
        r.tag = DSK_SPELLBOOK;
        out.push_back(r);
      } else if (g->IsAbilityBook() && books && books->DescribeWindow(DSK_ABILITYBOOK, g, &r)) {
        r.tag = DSK_ABILITYBOOK;
        out.push_back(r);
      } else if (g->IsNewItemProp() && propsOwner && propsOwner->DescribeWindow(DSK_ITEMPROPS, g, &r)) {
        r.tag = DSK_ITEMPROPS;
        r.v[0] = std::max<int64_t>(r.v[0], 0);
        r.v[1] = std::max<int64_t>(r.v[1], 0);
        out.push_back(r);
      }
    }
  }
  for (const DesktopRecord& r : d.kept)
    if (r.tag == DSK_SPELLBOOK || r.tag == DSK_ABILITYBOOK || r.tag == DSK_ITEMPROPS) out.push_back(r);
  out.push_back(MakeDesktopRecord(DSK_HELPTEXT, {g_HelpText.rememberedX, g_HelpText.rememberedY}));
  return out;
}

bool CGumpManager::SaveDesktop() {
  if (!InGame()) return false;
  std::string name = DesktopCharacterFile();
  std::string path;
  if (!name.empty()) {
    path = CharacterFolderFileForWrite(name);
  } else {
    name = DesktopSlotFile(g_Config.defaultChar);
    if (!name.empty()) path = DataServicesSlot::Get().FindFileForWrite(name);
  }
  // The character's other files follow the desktop into the folder just
  // made, so that what the player set comes back with the windows.
  CApp::SaveMacros();
  SaveSkillGroups();
  SaveConfigOptions();
  if (name.empty()) return false;
  const std::vector<uint8_t> bytes = WriteDesktopFile(PlayerSerial(), DesktopRecords());
  if (path.empty() || !ReplaceFileContents(path, bytes.data(), bytes.size())) {
    KOReport::error("CGumpManager::SaveDesktop: cannot write '%s'.\n", path.empty() ? name.c_str() : path.c_str());
    return false;
  }
  return true;
}

void CGumpManager::ProcessStatusRequests() {
  DesktopState& d = Desktop();
  const uint32_t now = GetClockSeconds();
  if (now - d.lastStep < DesktopState::kQueueStepSeconds) return;
  d.lastStep = now;
  if (!InGame()) {
    ClearStatusRequests();
    return;
  }
  if (d.queue.empty()) {
    d.queueDone = true;
    return;
  }
  const uint32_t serial = d.queue.front();
  CDynamicObj* object = FindObjectBySerial(serial);
  CPlayerMobile* player = ThePlayer();
  if (IsLivePointer(object) && player && object->IsInside(player))
    Send(BuildDoubleClickPacket(serial));
  else
    d.queue.erase(d.queue.begin());
  if (d.queue.empty()) d.queueDone = true;
}

bool CGumpManager::OnStatusArrived(uint32_t serial, CGump* gump, CGump* bookGump) {
  DesktopState& d = Desktop();
  auto it = std::find(d.queue.begin(), d.queue.end(), serial);
  if (it == d.queue.end()) return false;
  if (CDynamicObj* pack = PlayerBackpack(); pack && pack->serial() == serial) d.backpackOpened = true;
  d.queue.erase(it);
  if (d.queue.empty()) d.queueDone = true;
  for (const DesktopPending& p : d.pending) {
    if (p.serial != serial || (p.tag != DSK_CONTAINER && p.tag != DSK_SPELLBOOK)) continue;
    CGump* target = bookGump ? bookGump : gump;
    if (!IsLiveGump(target)) continue;
    if (bookGump && p.tag == DSK_SPELLBOOK && target->IsBook()) {
      // The saved page, made odd: the left page of a spread.
      auto* book = static_cast<CBookGump*>(target);
      book->pageNumber = uint16_t(std::max(p.page - ((p.page & 1) ? 0 : 1), 1));
      book->Redraw();
    }
    if (p.minimised && !target->altSize) target->Minimize();
    target->MoveTo(p.x, p.y, true, nullptr, false);
    if (!bookGump && d.newbie) target->PlaceBesideGameArea();
    target->ClampToScreen();
  }
  return true;
}

void CGumpManager::ClearStatusRequests() {
  DesktopState& d = Desktop();
  d.queue.clear();
  d.queueDone = true;
}

bool CGumpManager::StatusRequestsDone() { return Desktop().queueDone; }
bool CGumpManager::DesktopLoading() { return Desktop().loading; }
