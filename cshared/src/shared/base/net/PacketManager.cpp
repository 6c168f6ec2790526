/*
 * Ties packet ids to their handlers through one constant table, which start-up copies into the
 * dispatcher, and carries the player from the login confirmation to a built desktop. The login
 * confirmation saves the server's values on the current shard record, and goes on to the global
 * world state only if that record's socket is the game socket or there is no record. It then
 * queues the client's reports, each made by a Build function and passed to Send. A server change
 * rewrites the same global map area but leaves the player alone. EnterWorld reads the
 * configuration before it sets up sound, view and window, because those steps take their values
 * from it.
 */
#include "net/PacketManager.h"

#include <cstdio>
#include <cstring>

#include "app/App.h"
#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/MainWindow.h"
#include "app/Metrics.h"
#include "app/Presentation.h"
#include "audio/AudioServices.h"
#include "audio/MusicServices.h"
#include "audio/SoundServices.h"
#include "comm/CommServices.h"
#include "comm/GMTools.h"
#include "comm/ChatProtocol.h"
#include "data/DefTables.h"
#include "data/MultiCache.h"
#include "data/LanguageManager.h"
#include "data/UniFont.h"
#include "gumps/InputControl.h"
#include "login/LoginRoadServices.h"
#include "net/CombatPackets.h"
#include "net/BookPackets.h"
#include "net/ConfigFilePackets.h"
#include "net/EffectPackets.h"
#include "net/EncodedCommandPackets.h"
#include "net/EnvironmentPackets.h"
#include "net/GameSock.h"
#include "net/GeneralInfoPackets.h"
#include "net/HelpTextPackets.h"
#include "net/IGRPing.h"
#include "net/ObjectPropertyPackets.h"
#include "net/ItemPackets.h"
#include "net/LoginPackets.h"
#include "net/MenuPackets.h"
#include "net/MapPinPackets.h"
#include "net/PacketDispatch.h"
#include "net/PacketFields.h"
#include "net/PaperdollPackets.h"
#include "net/ShardConnections.h"
#include "net/SpeechPackets.h"
#include "net/StatusPackets.h"
#include "net/TradePackets.h"
#include "net/WorldPackets.h"
#include "platform/platform.h"
#include "windows/ProfileGump.h"
#include "windows/WorldEntryServices.h"
#include "options/OptionServices.h"
#include "render/DrawManager.h"
#include "render/ObjectRenderServices.h"
#include "render/RenderServices.h"
#include "world/MapManager.h"
#include "world/Mobile.h"
#include "world/Walking.h"
#include "world/WorldLists.h"

// Stays 0 through the login confirmation, which sets gWorldEntered instead; EnterWorld sets it
// once the world view has been shown.
uint8_t gInWorld = 0;
// Filled in two steps: ReadMapArea stores the rectangle and the handler stores the id, because the
// id comes before the rectangle in both packets.
ServerMapArea g_ServerMapArea;

namespace {

constexpr uint8_t kPacketStatusRequest = 0x34;
constexpr uint8_t kPacketVersion = 0xBD;
constexpr uint8_t kPacketAssistVersion = 0xBE;
constexpr uint16_t kInfoScreenSize = 0x0005;
constexpr uint16_t kInfoLanguage = 0x000B;
constexpr uint16_t kInfoMapFileMask = 0x000F;
constexpr uint8_t kStatusRequestBasic = 5;
// Must keep the form "%dx%d", since HandleLoginConfirm parses the configured size with that
// pattern.
constexpr const char* kDefaultScreenSize = "640x480";
// The first-time desktop leaves this much of the desktop's height free.
constexpr int kDefaultDesktopMargin = 30;

// Rows are registered in table order, and several ids may name one handler, as 0xA1, 0xA2 and 0xA3
// do with HandleSinglePool.
struct HandlerRow {
  uint8_t id;
  PacketHandler handler;
};

// The handlers this client has; the others' ids are ignored until their
// owners register them here.
constexpr HandlerRow kHandlers[] = {
    {0x11, HandleStatus},
    {0x15, HandleFollow},
    {0x1A, HandleWorldItem},
    {0x1B, HandleLoginConfirm},
    {0x1C, HandleAsciiSpeech},
    {0x1D, HandleDeleteObject},
    {0x20, HandlePlayerUpdate},
    {0x21, HandleWalkRefusedPacket},
    {0x22, HandleWalkAckPacket},
    {0x23, HandleDragAnimation},
    {0x24, HandleOpenGump},
    {0x25, HandleAddToContainer},
    {0x27, HandleLiftRejected},
    {0x28, HandleDropRefused},
    {0x29, HandleDropAccepted},
    {0x2C, HandlePlayerDeath},
    {0x2D, HandleMobilePools},
    {0x2E, HandleEquipItem},
    {0x2F, HandleSwing},
    {0x30, HandleAttackGranted},
    {0x31, HandleAttackEnded},
    {0x38, HandlePathRequest},
    {0x39, HandleGroup},
    {0x3A, HandleSkills},
    {0x3B, HandleVendorBuyAnswer},
    {0x3C, HandleContainerContents},
    {0x3E, HandleIgnoredEditUpdate},
    {0x3F, HandleIgnoredEditUpdate},
    {0x40, HandleIgnoredEditUpdate},
    {0x41, HandleTileDataUpdate},
    {0x42, HandleArtUpdate},
    {0x43, HandleIgnoredEditUpdate},
    {0x44, HandleIgnoredEditUpdate},
    {0x45, HandleIgnoredEditUpdate},
    {0x4E, HandleObjectLight},
    {0x4F, HandleLightLevel},
    {0x53, HandleNotice},
    {0x54, HandleSound},
    {0x55, HandleLoginComplete},
    {0x56, HandleMapPins},
    {0x57, HandleIgnoredEditUpdate},
    {0x5B, HandleGameTime},
    {0x5C, HandleIgnored5C},
    {0x65, HandleWeather},
    {0x66, HandleBookPages},
    {0x69, HandleIgnoredPair},
    {0x6A, HandleIgnoredPair},
    {0x6C, HandleTargetRequest},
    {0x6D, HandleMusic},
    {0x6E, HandleMobileAction},
    {0x6F, HandleSecureTrade},
    {0x70, HandleGraphicalEffect},
    {0x71, HandleBulletinBoard},
    {0x72, HandleWarModeState},
    {0x73, HandleChatIgnored},
    {0x74, HandleVendorPrices},
    {0x76, HandleServerChange},
    {0x77, HandleMobileMoving},
    {0x78, HandleMobileIncoming},
    {0x7B, HandleSequence},
    {0x7C, HandleMenu},
    {0x81, HandleCombinedList},
    {0x82, HandleLoginDenied},
    {0x85, HandleDeleteResult},
    {0x86, HandleCharacterListAfterDelete},
    {0x88, HandlePaperdoll},
    {0x89, HandleCorpseEquipment},
    {0x8B, HandleSignText},
    {0x8C, HandleRelay},
    {0x90, HandleCourseMap},
    {0x92, HandleMultiUpdate},
    {0x93, HandleBookHeader},
    {0x94, HandleSkillUpdate},
    {0x95, HandleHuePicker},
    {0x97, HandleForcedStepPacket},
    {0x98, HandleNameAnswer},
    {0x99, HandleMultiTarget},
    {0x9A, HandlePrompt},
    {0x9E, HandleSellList},
    {0xA1, HandleSinglePool},
    {0xA2, HandleSinglePool},
    {0xA3, HandleSinglePool},
    {0xA5, HandleWebPage},
    {0xA6, HandleTip},
    {0xA8, HandleServerList},
    {0xA9, HandleCharacterList},
    {0xAA, HandleCombatant},
    {0xAB, HandleTextQuery},
    {0xAE, HandleUnicodeSpeech},
    {0xAF, HandleDeath},
    {0xB0, HandleGenericGump},
    {0xB2, HandleChatCommand},
    {0xB3, HandleChatText},
    {0xB4, HandleListTarget},
    {0xB5, HandleChatIgnored},
    {0xB7, HandleObjectHelpText},
    {0xB8, HandleProfilePacket},
    {0xB9, HandleFeatureFlags},
    {0xBA, HandleQuestPointer},
    {0xBB, HandleIgnoredInfo},
    {0xBC, HandleSeason},
    {0xBD, HandleVersionRequest},
    {0xBE, HandleAssistVersion},
    {0xBF, HandleGeneralInfo},
    {0xC0, HandleGraphicalEffectHued},
    {0xC1, HandleLocalisedMessage},
    {0xC2, HandleUnicodePrompt},
    {0xC3, HandleGMQueueList},
    {0xC4, HandleMarkedObject},
    {0xC6, HandleBlockReports},
    {0xC7, HandleGraphicalEffectLong},
    {0xC8, HandleUpdateRange},
    {0xC9, HandleIgnoredInfo},
    {0xCA, HandleIgnoredInfo},
    {0xCB, HandleGMQueueCount},
    {0xCC, HandleLocalisedAffixMessage},
    {0xCE, HandleIGRPingStart},
    {0xD0, HandleConfigFile},
    {0xD1, HandleLogoutReply},
    {0xD2, HandleMobileMoving},
    {0xD3, HandleMobileIncoming},
    {0xD4, HandleBookHeaderCounted},
    {0xD6, HandleObjectPropertyList},
    {0xD7, HandleEncodedCommand},
    {0xD8, HandleHouseDesignPacket},
};



// Without a game socket the packet is dropped silently, so callers need no check of their own. The
// target is always gGameSock, whichever connection is being dispatched.
void Send(const ClientPacket& packet) {
  if (gGameSock) gGameSock->QueuePacket(packet.data(), packet.size());
}

// The terminating zero is part of the field: a text of five characters is written as six bytes.
void WriteVersionText(PacketBuilder& p) {
  const char* version = CVersionManager::GetVersionString();
  PacketWriteBytes(p, version, strlen(version) + 1);
}

PacketBuilder GeneralInfo(uint16_t subCommand) { return BuildGeneralInfoPacket(subCommand); }

// The map area of 0x1B and 0x76.
void ReadMapArea(const PacketView& packet, int32_t& pos) {
  // Each read moves pos on by two bytes, so these four lines must keep the wire order; the
  // caller's pos ends eight bytes further.
  g_ServerMapArea.x = FieldU16(packet, pos);
  g_ServerMapArea.y = FieldU16(packet, pos);
  g_ServerMapArea.width = FieldU16(packet, pos);
  g_ServerMapArea.height = FieldU16(packet, pos);
}

}  // namespace

void PacketManager::startup() {
  KOReport::message("PacketManager::startup: begin.\n");
  RegisterPacketHandlers();
}

void PacketManager::shutdown() { ClearPacketHandlers(); }

// Sets each handler by its id, so a second call writes the same pairs again.
void RegisterPacketHandlers() {
  for (const HandlerRow& row : kHandlers) SetPacketHandler(row.id, row.handler);
}

// After the id come a fixed filler word, the type byte and the serial: 4 + 1 + 4 = 9 bytes.
ClientPacket BuildStatusRequestPacket(uint8_t type, uint32_t serial) {
  PacketBuilder p(kPacketStatusRequest);
  PacketWriteInt(p, 0xEDEDEDED);
  PacketWriteByte(p, type);
  PacketWriteInt(p, serial);
  return p.Finish();
}

// The body is the version text alone. The same packet goes out unasked after the login
// confirmation and as the answer to 0xBD.
ClientPacket BuildVersionPacket() {
  PacketBuilder p(kPacketVersion);
  WriteVersionText(p);
  return p.Finish();
}

ClientPacket BuildAssistVersionPacket(uint32_t value) {
  PacketBuilder p(kPacketAssistVersion);
  PacketWriteInt(p, value);
  WriteVersionText(p);
  return p.Finish();
}

// Width goes before height, four bytes each, so a configured "800x600" is sent as 800 and then
// 600.
ClientPacket BuildScreenSizePacket(uint32_t width, uint32_t height) {
  PacketBuilder p = GeneralInfo(kInfoScreenSize);
  PacketWriteInt(p, width);
  PacketWriteInt(p, height);
  return p.Finish();
}

ClientPacket BuildLanguagePacket(const char* code) {
  // At most three characters are copied into four zeroed bytes, so the field always ends in a
  // zero: "ENU" becomes E, N, U, 0. A shorter code is padded with zeros, a longer one is cut, and
  // a null code sends four zeros.
  uint8_t bytes[4] = {};
  if (code) memcpy(bytes, code, strnlen(code, 3));
  PacketBuilder p = GeneralInfo(kInfoLanguage);
  PacketWriteBytes(p, bytes, 4);
  return p.Finish();
}

ClientPacket BuildMapFileMaskPacket(uint32_t mask) {
  PacketBuilder p = GeneralInfo(kInfoMapFileMask);
  PacketWriteByte(p, 0x0A);
  // Only the low eight bits are sent, although the field is four bytes wide: 0x13F goes out as
  // 0x3F.
  PacketWriteInt(p, mask & 0xFF);
  return p.Finish();
}

// 0x1B (37 bytes): serial u32; u32 unused; body u16; x, y, z u16;
// direction; map-area id; u32 unused; map area x, y, width, height u16;
// six bytes not read.
void HandleLoginConfirm(const PacketView& packet) {
  // May be null. The shard name is then empty, nothing is saved on a record, and the handler
  // carries on as it does for the game connection.
  ShardConnection* record = gCurrentConnection;
  const char* shard = record ? record->name.c_str() : "";
  char text[160];
  // The buffer limits the caption to 159 characters; it is used again for the system message
  // below.
  snprintf(text, sizeof text, "%s (%s)", g_Config.playerName, g_App.shardName);
  SetMainWindowCaption(text);

  // The first status after entering the world reports no stat change.
  ResetPlayerStatMemory();
  // The fields are read strictly in wire order because each read advances pos. The two unused
  // words are read as well, both to keep the offsets right and because the automation event passes
  // them on.
  int32_t pos = 0;
  const uint32_t serial = FieldU32(packet, pos);
  const uint32_t unused1 = FieldU32(packet, pos);
  const uint16_t body = FieldU16(packet, pos);
  const int16_t x = int16_t(FieldU16(packet, pos));
  const int16_t y = int16_t(FieldU16(packet, pos));
  const int16_t z = int16_t(FieldU16(packet, pos));
  const uint8_t direction = FieldU8(packet, pos);
  const uint8_t area = FieldU8(packet, pos);
  const uint32_t unused2 = FieldU32(packet, pos);
  // Offset 22 of the body: 4 + 4 + 2 + 6 + 1 + 1 + 4. The rectangle is read here through a copy of
  // the position, for the event only. ReadMapArea reads it again from areaPos further down,
  // because it overwrites the global area and must not run before the early return.
  const int32_t areaPos = pos;
  int32_t readPos = areaPos;
  const uint16_t ax = FieldU16(packet, readPos), ay = FieldU16(packet, readPos);
  const uint16_t aw = FieldU16(packet, readPos), ah = FieldU16(packet, readPos);
  snprintf(text, sizeof text, "Login confirm on %s", shard);
  SpeechOut().SystemMessage(text, 55, 3);

  // The record is filled even when this is not the game connection, so the player's place on that
  // shard is known when the client switches to it.
  if (record) {
    record->playerSerial = serial;
    record->x = x;
    record->y = y;
    record->z = z;
    record->z32 = z;
    record->direction = direction;
    record->mapArea = area;
    record->loggedIn = true;
    if (record->socket) record->socket->inGame = 1;
    // An owner of -1 is the speech line, which asks for no switch. The switch is requested before
    // the socket test below, so a change of gGameSock made by it already counts there.
    if (record->owner != -1) ConnectionEventsSlot::Get().SwitchShard(record->id);
  }
  // Everything above belongs to one record; everything below changes the single global world.
  // Without this return, a login on a second shard would replace the player and map of the shard
  // being played.
  if (record && record->socket != gGameSock) return;

  pos = areaPos;
  ReadMapArea(packet, pos);
  g_ServerMapArea.id = area;
  g_App.playerSerial = serial;
  CApp::ResetWorldForLogin();
  // The player is looked up after the world reset, so a pointer changed by the reset is never used
  // in its old form. The map is centred and the reports are sent even when there is no player.
  if (CPlayerMobile* player = WorldLists::player) {
    // Keeps the low 14 bits of the body, so 0x4190 becomes 0x0190.
    const uint16_t graphic = body & 0x3FFF;
    player->SetIdentity(serial, graphic, 0);
    // The replacement is looked up at the graphic plus 0x4000, so 0x0190 is sought as 0x4190.
    // After the mask above the sum is at most 0x7FFF and cannot overflow 16 bits. Without a table
    // or a matching row the graphic stands for itself.
    const ArtTable* art = GetDefTable(kDefArt);
    player->remappedGraphic =
        art && art->contains(uint16_t(graphic + 0x4000)) ? art->resolve(uint16_t(graphic + 0x4000), 0) : graphic;
    player->direction = direction;
    player->PlaceAt(x, y, z);
  }
  MapManager::SetCenter(x, y, z, area);
  LoginRoadServicesSlot::Get().ClosePreGameWindows();
  SpeechOut().SystemMessage("Welcome to Kestra Online!", 0, 3);
  ClearBackBuffer();
  gWorldEntered = 1;
  ComputeRoofOverPlacedPlayer();
  DrawManager::RequestFullRedraw();

  WorldEntryServices& entry = WorldEntryServicesSlot::Get();
  // The reports start only here, after the socket test, since Send writes to the game socket. The
  // serial is the one just received.
  Send(BuildStatusRequestPacket(kStatusRequestBasic, serial));
  entry.SetSkillGumpRequested(false);
  Send(BuildVersionPacket());
  // These values stand for whatever the configured text does not supply: "1024x768" replaces both,
  // "800" alone gives 800 by 480, and unreadable text leaves 640 by 480.
  int width = 640, height = 480;
  sscanf(g_Config.gamePlayWindowSize, "%dx%d", &width, &height);
  Send(BuildScreenSizePacket(uint32_t(width), uint32_t(height)));
  Send(BuildLanguagePacket(LanguageManager::getUserLanguageCodeString()));
  Send(BuildMapFileMaskPacket(CApp::GetMapFileMask()));
  entry.ClearObjectPropertyCache();
  // Thirteen values in wire order. The body is passed as received, not cut to 14 bits as it is for
  // the player.
  LoginRoadServicesSlot::Get().AutomationEvent(
      5, {int32_t(serial), int32_t(unused1), body, x, y, z, direction, area, int32_t(unused2), ax, ay, aw, ah});
}

// 0x76 (16 bytes): x, y, z u16 (not used); map-area id; map area x, y,
// width, height u16.
void HandleServerChange(const PacketView& packet) {
  // Starts behind x, y and z, three words of two bytes each; the area id is at 6 and the rectangle
  // at 7 to 14.
  int32_t pos = 6;
  const uint8_t area = FieldU8(packet, pos);
  ReadMapArea(packet, pos);
  g_ServerMapArea.id = area;
  // The packet's position is not used, so all three coordinates are given as -1 and only the area
  // id comes from the server. Neither the player nor the shard record is changed here.
  MapManager::SetCenter(-1, -1, -1, area);
  gWorldEntered = 1;
}

// 0x22 (3 bytes): u8 sequence of the walk request the server took, s8 the
// player's notoriety.
void HandleWalkAckPacket(const PacketView& packet) {
  int32_t pos = 0;
  const uint8_t sequence = FieldU8(packet, pos);
  // The byte is signed: 0xFF is taken as -1.
  const int8_t notoriety = int8_t(FieldU8(packet, pos));
  if (CPlayerMobile* player = WorldLists::player) player->SetNotoriety(notoriety);
  // The step is acknowledged even when there is no player object, in which case only the notoriety
  // is lost.
  HandleWalkAck(sequence);
  LoginRoadServicesSlot::Get().AutomationEvent(10, {sequence, notoriety});
}

// 0xBD: a request whose content is not read.
void HandleVersionRequest(const PacketView& packet) {
  (void)packet;
  Send(BuildVersionPacket());
}

// 0xBE: u32 value, answered with the value and the version text.
void HandleAssistVersion(const PacketView& packet) {
  int32_t pos = 0;
  Send(BuildAssistVersionPacket(FieldU32(packet, pos)));
}

// 0x5C: one byte, no effect.
void HandleIgnored5C(const PacketView& packet) {
  int32_t pos = 0;
  (void)FieldU8(packet, pos);
}

void EnterWorld() {
  LoginRoadServices& road = LoginRoadServicesSlot::Get();
  WorldEntryServices& entry = WorldEntryServicesSlot::Get();
  UnicodeSetStyle(0);
  UnicodeSetFont(1);
  // Written before the configuration is read, so a size found in the file replaces it and a size
  // left from an earlier character does not linger.
  snprintf(g_Config.gamePlayWindowSize, sizeof g_Config.gamePlayWindowSize, "%s", kDefaultScreenSize);
  CApp::readConfig("ko.cfg", true);
  MusicLoopServicesSlot::Get().SetMusicEnabled(g_Config.music != 0);
  SoundLoopServicesSlot::Get().SetSoundEnabled(g_Config.sound != 0);
  // The volume is set only with sound on, after the sound switch has been passed to the loop
  // services.
  if (g_Config.sound) Audio().SetSoundVolume(g_Config.soundVol);
  OptionServicesSlot::Get().LoadMacros();
  road.ShowWorldView();
  gInWorld = 1;
  // The desktop loader loads the character's house designs before its
  // windows; until it is built they are loaded here.
  MultiCache::load();
  CApp::DrawSpeechInputLine();
  SetFullScreen(g_Config.fullScreen != 0);
  // The result is kept until the end of the function, because placing the default windows has to
  // wait until the window has its final size.
  const bool defaultDesktop = road.CloseWorldGumpsAndLoadDesktop();
  g_Config.allowWindowResize = 1;
  // The view is placed on the player here: until now it stood where the
  // login screens left it.
  ResetPlayerStepOffset();
  // The centre lies five pixels above the middle of the game window: for 800 by 600 it is (400,
  // 295).
  RenderServicesSlot::Get().SetCircleTransCentre(GetGameWindowWidth() / 2, GetGameWindowHeight() / 2 - 5);

  if (g_Config.runtimeDebugMsg)
    SpeechOut().SystemMessage(g_Screen.fullScreen ? "Using Full Screen Mode..." : "Using Windowed Mode...", 33, 3);
  entry.LayoutGameAreaEdges();
  ResetDrawSurface();
  if (!g_Screen.fullScreen) {
    // A size set by the desktop takes precedence. Otherwise the window stays where it is now and
    // only takes the size of the game area.
    if (!entry.DesktopSetWindowSize()) {
      int left = 0, top = 0;
      GetMainWindowPos(&left, &top);
      SetClientAreaSize(left, top, g_Screen.gameAreaWidth, g_Screen.gameAreaHeight);
    }
  } else {
    // The per-character file may name another full-screen size: the
    // surface is made again for it.
    LeaveFullScreen();
    // Read between leaving and entering full screen, so that EnterFullScreen works with the values
    // just loaded.
    CApp::readConfig("ko.cfg", true);
    EnterFullScreen();
    // Repeats the layout done above, which was made for the screen size in force before the
    // switch.
    entry.LayoutGameAreaEdges();
  }

  DrawManager::RequestFullRedraw();
  if (defaultDesktop && !g_Config.fullScreen) {
    const plat::DesktopInfo desktop = plat::Desktop();
    // Overrides the window size chosen above: on a 1920 by 1080 desktop the client area becomes
    // 1920 by 1050 at the top left corner. The default windows are placed afterwards, when that
    // size is in force.
    SetClientAreaSize(0, 0, desktop.width, desktop.height - kDefaultDesktopMargin);
    road.PlaceDefaultDesktopWindows();
  }
  // These two windows are opened after the desktop has been loaded and the window resized, so
  // neither step acts on them.
  if (MetricsServicesSlot::Get().TakeMetricsFlag()) road.OpenMetricsQuestion();
  road.OpenItemPropWindowIfNone();
}
