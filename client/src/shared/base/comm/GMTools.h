// The game-master tools: the help queue's count (0xCB) and its next call
// (0xC3), shown as a page at the top left of the screen; a right click on
// the page opens the tools menu, whose commands act on the caller by
// speaking game-master commands ("=..." through the outgoing speech) or
// close the call with a reason (text commands 0x12). Escalating a call
// opens the escalation window (comm/EscalateGump.h) for the page instead.
//
// The current call is program-wide and replaced by every call that comes;
// the page is one window at a time, made by the first call and closed from
// its menu or when a call is closed. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/MemoryManager.h"
#include "gumps/CommandMenu.h"
#include "gumps/HTMLBox.h"

class CGump;
class PacketView;

// The values of the last call, from its call id on.
struct HelpQueueCall {
  static constexpr uint32_t kNothing = 0xFFFFFFFF;    // call id: no call to answer
  static constexpr uint32_t kOffline = 0xFFFFFFFF;    // world serial: the caller is offline
  uint32_t callId = 0;
  uint32_t secondNumber = 0;
  uint32_t customerSerial = 0;
  uint32_t worldSerial = 0;
  std::string name;
  std::string shardName;
  uint32_t callTime = 0;   // seconds waited
  uint16_t facet = 0;
  uint32_t x = 0, y = 0, z = 0;
  uint32_t volume = 0;
  uint32_t rank = 0;
  uint32_t type = 0;
  uint8_t sameShard = 0;
  char tag[4] = {};
  std::u16string text;
};

struct HelpQueueState {
  HelpQueueCall call;
  // The caller's world serial kept for closing the call (0: none); the
  // world draws that object in the help-queue hue.
  uint32_t remembered = 0;
  // The page window, gone when anything closed it.
  LiveRef<HTMLBox> page;
  // Cleared at log-in: no page, no call.
  void Reset() { *this = HelpQueueState(); }
};
extern HelpQueueState g_HelpQueue;

// The tools menu's command ids.
enum GMToolCommand : int32_t {
  kGMClose = 1,
  kGMJail = 3,
  kGMTransfer = 5,
  kGMFindPlayer = 20,
  kGMGotoScene = 21,
  kGMValidCall = 23,       // 23 to 35: close the call with the reason id - 23
  kGMLag = 27,
  kGMUnreachableCorpse = 35,
  kGMEscalate = 37,        // closing reason 14
  kGMSeeSkills = 38,
  kGMFollow = 39,
  kGMStopFollow = 40,
};
constexpr int32_t kEscalateReason = 14;
constexpr int32_t kEscalateCallType = 14;

// Text command types of closing a call.
constexpr uint8_t kTextCommandVisList = 0x6B;
constexpr uint8_t kTextCommandCloseCall = 0xDB;

// 0xCB (7): u32 count.
void HandleGMQueueCount(const PacketView& packet);
// 0xC3 (variable): 4 bytes not read, u32 call id, u32 second customer
// number, u32 customer serial, u32 world serial, u8 name length + name,
// u16 not used, u8 shard-name length + shard name, u32 call time, u16 facet,
// u32 x, y, z, u32 volume, u32 rank, u32 not used, u32 call type, u8
// same-shard flag, 3 bytes tag, u16 text length in units + UTF-16 text
// (little-endian, as the escalation's text answers it).
void HandleGMQueueList(const PacketView& packet);

// The call as the page shows it.
std::u16string HelpQueuePageText(const HelpQueueCall& call);
// "1h 2m 5s": hours only above an hour, minutes only when more than a
// minute is left.
std::string HelpQueueCallTime(uint32_t seconds);
// "STUCK<BR>" and the others by call type; "UNKNOWN<BR>" for the rest.
const char* HelpQueueTypeText(uint32_t type);

// The page window when it is open, else null.
HTMLBox* HelpQueuePage();
void CloseHelpQueuePage();
// A world left behind (log-out, another shard): the page closed and the
// call forgotten, so that no serial of the old world keeps its mark.
void ResetHelpQueue();

// The menu of the page and what its commands do.
std::vector<MenuEntry> GMToolsMenu();
void ShowGMToolsMenu(HTMLBox* page);
void RunGMToolCommand(int32_t command);
// The call closed with a reason (0-13, or 14 to escalate it).
void CloseHelpQueueCall(int32_t reason);

// What the seams give: the caller the tools act on while the page is open,
// and the remembered caller the world draws in the help-queue hue.
uint32_t GMToolsSerial();
uint32_t HelpQueueCustomer();
