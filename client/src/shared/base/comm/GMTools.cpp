/*
 * Takes the answers about the help queue from the server, shows the next call as a page and turns
 * picks from that page's menu into messages back. A call packet is read field by field into a
 * `HelpQueueCall`, shown, and then kept in `g_HelpQueue`, where the menu commands look up the
 * caller. A call from another shard leads to a teleport command or a notice, while one from this
 * shard marks the caller's object in the world. The page, the call and the mark end separately:
 * closing the page alone leaves the other two as they are.
 */
#include "comm/GMTools.h"

#include <cstdio>
#include <strings.h>

#include "app/App.h"
#include "app/Facet.h"
#include "comm/CommServices.h"
#include "comm/EscalateGump.h"
#include "comm/Speech.h"
#include "comm/TextManager.h"
#include "gumps/GumpManager.h"
#include "gumps/HTMLBox.h"
#include "gumps/MouseManager.h"
#include "net/ClientPackets.h"
#include "net/GameSock.h"
#include "net/NetServices.h"
#include "net/PacketFields.h"
#include "net/ShardConnections.h"
#include "platform/platform.h"
#include "render/DrawItem.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/WorldLists.h"

HelpQueueState g_HelpQueue;

namespace {

constexpr int32_t kMessageHue = 33, kMessageFont = 3;
constexpr int32_t kPageX = 10, kPageY = 10, kPageWidth = 300, kPageHeight = 170;
constexpr int32_t kPageTextColour = 1;   // near black on the frame
// The other shard's arrival point the teleport names, spread a little so
// that game masters answering at once do not land on one tile.
constexpr uint32_t kOtherShardX = 6000, kOtherShardY = 2000, kOtherShardSpread = 15;

struct TypeName {
  uint32_t type;
  const char* text;
};
// Each text brings its own line break, so the page adds none after the type. Types 5 to 7 have no
// entry and read as unknown.
constexpr TypeName kTypeNames[] = {{0, "STUCK<BR>"},    {1, "OTHER<BR>"},    {2, "HARASSMENT<BR>"},
                                   {3, "ADVICE<BR>"},   {4, "TRANSFER<BR>"}, {8, "HELPME<BR>"}};

void Message(const char* text) { SpeechOut().SystemMessage(text, kMessageHue, kMessageFont); }

void Speak(const char* text) { SendSpeechText(text, uint32_t(strlen(text)), 0); }

void SendTextCommand(uint8_t type, const std::string& text) {
  NetServicesSlot::Get().SendPacket(BuildTextCommandPacket(type, text));
}

uint32_t PlayerSerial() { return WorldLists::player ? WorldLists::player->serial() : 0; }

// Little-endian units, cut at the count and at the packet's end.
std::u16string FieldUnits(const PacketView& packet, int32_t& pos, size_t count) {
  std::u16string out;
  for (size_t i = 0; i < count; ++i) {
    uint8_t lo = 0, hi = 0;
    // A unit with only its first byte left in the packet is dropped, and the units read before it
    // are kept.
    if (!PacketReadByte(packet, pos, lo) || !PacketReadByte(packet, pos, hi)) break;
    // The low byte comes first: 0x34 then 0x12 gives the unit 0x1234.
    out += char16_t(lo | (hi << 8));
  }
  return out;
}

std::string CurrentShardName() {
  for (auto& record : ShardConnections())
    if (gGameSock && record->socket == gGameSock) return record->name;
  // With no matching connection the name is empty, so a named shard in a call counts as another
  // shard.
  return std::string();
}

std::u16string Widened(const std::string& text) {
  std::u16string out;
  // Through uint8_t, since a signed char of 0xE9 would widen to 0xFFE9 instead of 0x00E9.
  for (char c : text) out += char16_t(uint8_t(c));
  return out;
}

void ForgetRemembered() {
  const uint32_t serial = g_HelpQueue.remembered;
  // Cleared before the object is invalidated, because `HelpQueueCustomer` gives out this value and
  // must no longer name the object when it is redrawn.
  g_HelpQueue.remembered = 0;
  if (CDynamicObj* object = serial ? CObjectManager::FindObjectBySerial(serial) : nullptr)
    CDrawItem::InvalidateRect(object);
}

void Remember(uint32_t serial) {
  // The former caller's object is invalidated too; setting the new serial alone would leave the
  // old hue on screen until something else redrew it.
  ForgetRemembered();
  g_HelpQueue.remembered = serial;
  if (CDynamicObj* object = serial ? CObjectManager::FindObjectBySerial(serial) : nullptr)
    CDrawItem::InvalidateRect(object);
}

void ShowPage(const std::u16string& text) {
  HTMLBox* page = HelpQueuePage();
  if (!page) {
    // Linked once placed: its first linking keeps it clear of the shown
    // menu bar, as every window's does.
    page = new HTMLBox(nullptr, 0, kHtmlReadOnly, false, false);
    page->SetText(text.c_str(), kPageTextColour);
    page->SetRect(kPageX, kPageY, kPageWidth, kPageHeight);
    page->gmMenu = 1;
    CGumpManager::AddGump(page, nullptr);
    g_HelpQueue.page = page;
    return;
  }
  // A page already open keeps its place and size and takes only the new text.
  page->SetText(text.c_str(), kPageTextColour);
}

}  // namespace

std::string HelpQueueCallTime(uint32_t seconds) {
  std::string out;
  char part[24];
  uint32_t rest = seconds;
  // Both tests are strict. 3725 gives "1h ", leaves 125, gives "2m ", leaves 5 and ends as "1h 2m
  // 5s"; exactly 60 stays "60s" and exactly 3600 becomes "60m 0s".
  if (rest > 3600) {
    snprintf(part, sizeof part, "%dh ", int(rest / 3600));
    out += part;
    rest %= 3600;
  }
  if (rest > 60) {
    snprintf(part, sizeof part, "%dm ", int(rest / 60));
    out += part;
    rest %= 60;
  }
  snprintf(part, sizeof part, "%ds", int(rest));
  return out + part;
}

const char* HelpQueueTypeText(uint32_t type) {
  for (const TypeName& t : kTypeNames)
    if (t.type == type) return t.text;
  return "UNKNOWN<BR>";
}

std::u16string HelpQueuePageText(const HelpQueueCall& c) {
  std::string page;
  char line[600];
  // Names arrive with a one-byte length, so at most 255 characters, and each of these lines fits
  // the 600 of the buffer.
  snprintf(line, sizeof line, "Customer: %s %u (%u) %s<BR>", c.name.c_str(), c.customerSerial, c.secondNumber,
           c.worldSerial == HelpQueueCall::kOffline ? "Offline" : "");
  page += line;
  snprintf(line, sizeof line, "Coords: %s (%u,%u,%d) map %s<BR>", c.shardName.c_str(), c.x, c.y, int32_t(c.z),
           GetFacetNameByFacetId(c.facet));
  page += line;
  snprintf(line, sizeof line, "ID: %u  Rank: %u  Volume: %u<BR>", c.callId, c.rank, c.volume);
  page += line;
  page += std::string("Type: ") + HelpQueueTypeText(c.type);
  page += "Call Time: " + HelpQueueCallTime(c.callTime) + "<BR>";
  snprintf(line, sizeof line, "<BR>[%s] ", c.tag);
  page += line;
  // The caller's text is appended after the widening, as it is already UTF-16 and has no fixed
  // limit to fit.
  return Widened(page) + c.text;
}

void HandleGMQueueCount(const PacketView& packet) {
  int32_t pos = 2;   // the count stands at byte 3
  const uint32_t count = FieldU32(packet, pos);
  if (count == 0) {
    Message("There are currently 0 calls in the global queue that you can answer.");
  } else if (count == 1) {
    Message("There is currently 1 call in the global queue that you can answer.");
  } else {
    char text[100];
    snprintf(text, sizeof text, "There are currently %u calls in the global queue that you can answer.", count);
    Message(text);
  }
}

void HandleGMQueueList(const PacketView& packet) {
  int32_t pos = 4;   // the call id stands at byte 7
  HelpQueueCall c;
  c.callId = FieldU32(packet, pos);
  if (c.callId == HelpQueueCall::kNothing) {
    // Returns before anything is stored, so an open page and its call stay as they were.
    Message("There is nothing in the queue available to you at this time.");
    return;
  }
  c.secondNumber = FieldU32(packet, pos);
  c.customerSerial = FieldU32(packet, pos);
  c.worldSerial = FieldU32(packet, pos);
  // The length is an argument, so it is read, and `pos` moved past it, before the text itself is
  // read.
  c.name = FieldText(packet, pos, FieldU8(packet, pos));
  FieldU16(packet, pos);
  c.shardName = FieldText(packet, pos, FieldU8(packet, pos));
  c.callTime = FieldU32(packet, pos);
  c.facet = FieldU16(packet, pos);
  c.x = FieldU32(packet, pos);
  c.y = FieldU32(packet, pos);
  c.z = FieldU32(packet, pos);
  c.volume = FieldU32(packet, pos);
  c.rank = FieldU32(packet, pos);
  FieldU32(packet, pos);
  c.type = FieldU32(packet, pos);
  c.sameShard = FieldU8(packet, pos);
  const std::string tag = FieldText(packet, pos, 3);
  // `copy` writes no terminator; the fourth char of the zeroed array serves as one.
  tag.copy(c.tag, 3);
  c.text = FieldUnits(packet, pos, FieldU16(packet, pos));

  ShowPage(HelpQueuePageText(c));
  g_HelpQueue.call = c;
  // The flag or an equal name, whatever its case, is enough to count as this shard. Otherwise the
  // function returns below without marking the caller.
  if (!c.sameShard && strcasecmp(c.shardName.c_str(), CurrentShardName().c_str()) != 0) {
    CApp::SaveShardState();
    if (FindShardConnectionByName(c.shardName)) {
      char command[64];
      // The cast to unsigned keeps the remainder from going negative: x falls in 6000 to 6014 and
      // y in 2000 to 2014.
      const uint32_t tx = kOtherShardX + uint32_t(plat::Random()) % kOtherShardSpread;
      const uint32_t ty = kOtherShardY + uint32_t(plat::Random()) % kOtherShardSpread;
      snprintf(command, sizeof command, "=tp (%u %u) f", tx, ty);
      Speak(command);
    } else {
      char text[300];
      snprintf(text, sizeof text, "You are not connected to %s!", c.shardName.c_str());
      Message(text);
    }
    return;
  }
  Remember(c.worldSerial);
}

HTMLBox* HelpQueuePage() { return g_HelpQueue.page.get(); }

// Closes the window only. The call stays in `g_HelpQueue`, and so does the mark on the caller.
void CloseHelpQueuePage() {
  if (HTMLBox* page = HelpQueuePage()) delete page;
  g_HelpQueue.page.reset();
}

void ResetHelpQueue() {
  // Deleted first, since the reset drops the reference and the window would then stay open with
  // nothing here able to find it.
  CloseHelpQueuePage();
  g_HelpQueue.Reset();
}

std::vector<MenuEntry> GMToolsMenu() {
  using E = MenuEntry;
  // Ids 23 to 35 are turned into closing reasons by subtracting 23, so renumbering or reordering
  // them changes what the server is told.
  return {
      E::Submenu(u"&Player", {E::Command(u"&Find Player", kGMFindPlayer), E::Command(u"Goto Scene", kGMGotoScene),
                              E::Command(u"&Transfer", kGMTransfer), E::Command(u"&Jail", kGMJail),
                              E::Command(u"See Skills", kGMSeeSkills), E::Command(u"Follow", kGMFollow),
                              E::Command(u"Stop Follow", kGMStopFollow)}),
      E::Separator(),
      E::Submenu(u"&Done", {E::Command(u"&Valid Counselor Call", 23), E::Command(u"&Harassment", 24),
                            E::Command(u"&Stuck In Map", 25), E::Command(u"&Improper Counselor Call", 26),
                            E::Command(u"&Lag", kGMLag), E::Command(u"&Repeat Caller", 28),
                            E::Command(u"&Done without Response", 29), E::Command(u"&Macroer - Done", 30),
                            E::Command(u"Macroer - &Not Macroing", 31), E::Command(u"Macroer - &Busted", 32),
                            E::Command(u"Improper H&ousing", 33), E::Command(u"&Treasure Chest", 34),
                            E::Command(u"&Unreachable Corpse", kGMUnreachableCorpse), E::Separator(),
                            E::Command(u"&Escalate", kGMEscalate)}),
      E::Separator(),
      E::Command(u"&Close", kGMClose),
  };
}

void ShowGMToolsMenu(HTMLBox* page) {
  // The commands act on the current call, so a menu asked for by a different box is refused.
  if (!page || page != HelpQueuePage()) return;
  MouseManager::SetCapture(nullptr);
  int32_t x = 0, y = 0;
  MouseManager::GetHotspotPosition(&x, &y);
  ShowCommandMenu(GMToolsMenu(), x, y, RunGMToolCommand);
}

void RunGMToolCommand(int32_t command) {
  // The menu passes back only an id, so the command acts on the call held now, even if that call
  // arrived while the menu was open.
  const HelpQueueCall& c = g_HelpQueue.call;
  char text[100] = {};
  switch (command) {
    case kGMClose:
      CloseHelpQueuePage();
      return;
    case kGMJail:
      snprintf(text, sizeof text, "=ip #%u", c.customerSerial);
      break;
    case kGMTransfer:
      snprintf(text, sizeof text, "=tr #%u", c.customerSerial);
      break;
    case kGMFindPlayer:
      snprintf(text, sizeof text, "=go #%u", c.customerSerial);
      break;
    case kGMGotoScene: {
      const char* facet = GetFacetNameByFacetId(c.facet);
      // The facet is named by the first letter of its name in lower case, or a blank when there is
      // no name. The cast matters because `tolower` is undefined for negative values.
      const char letter = char(tolower(uint8_t(facet && facet[0] ? facet[0] : ' ')));
      snprintf(text, sizeof text, "=tp (%u %u %u) %c", c.x, c.y, c.z, letter);
      break;
    }
    case kGMSeeSkills:
      snprintf(text, sizeof text, "=ss %u", c.customerSerial);
      break;
    case kGMFollow:
      // Without a customer serial this sends the player's own, the same command as Stop Follow.
      snprintf(text, sizeof text, "=fl #%u", c.customerSerial ? c.customerSerial : PlayerSerial());
      break;
    case kGMStopFollow:
      snprintf(text, sizeof text, "=fl #%u", PlayerSerial());
      break;
    default:
      // Lag, id 27, closes with reason 4, and Escalate, id 37, with 14. Ids outside these, such as
      // 36, do nothing.
      if ((command >= kGMValidCall && command <= kGMUnreachableCorpse) || command == kGMEscalate)
        CloseHelpQueueCall(command == kGMEscalate ? kEscalateReason : command - kGMValidCall);
      return;
  }
  Speak(text);
}

void CloseHelpQueueCall(int32_t reason) {
  char text[40];
  // Following the player's own serial ends any following of the caller, whichever way the call is
  // closed.
  snprintf(text, sizeof text, "=fl #%u", PlayerSerial());
  Speak(text);
  if (reason == kEscalateReason) {
    // Escalating sends no closing reason here and leaves both the page and the mark, as the new
    // window is given the page.
    new EscalateGump(kEscalateCallType, HelpQueuePage());
    return;
  }
  SendTextCommand(kTextCommandVisList, "vislist 0");
  ForgetRemembered();
  // The reason travels as decimal text, not as a byte.
  snprintf(text, sizeof text, "%d", reason);
  SendTextCommand(kTextCommandCloseCall, text);
  CloseHelpQueuePage();
}

// Depends on the page being open, unlike `HelpQueueCustomer`, which keeps its answer after the
// page is closed.
uint32_t GMToolsSerial() { return HelpQueuePage() ? g_HelpQueue.call.customerSerial : 0; }

uint32_t HelpQueueCustomer() { return g_HelpQueue.remembered; }
