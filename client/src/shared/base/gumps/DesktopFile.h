// The desktop file: which windows were open, and where, per account, shard
// and character ("desktop.kos"), plus the default desktop of a new character
// ("desktop.nwb", read only).
//
// Layout (little-endian, packed): u32 serial of the character, then records
// until the end of the file, each a u8 tag followed by the fields its tag
// fixes (kDesktopLayouts). The file is read whole into memory and parsed
// with the byte reader; a record cut short by the end of the file is
// dropped, never applied half read, so a truncated file restores every
// whole record before the cut. Tags this client does not know carry no
// fields: only their byte is consumed.
//
// Saving composes the whole file in memory and replaces the old one through
// a temporary file and a rename, so a failed write leaves the last good
// desktop in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/MemoryManager.h"

class CGump;
class CDynamicObj;

enum DesktopTag : uint8_t {
  DSK_PAPERDOLL = 0,
  DSK_STATUS = 1,
  DSK_TEXT = 2,
  DSK_CONTAINER = 3,
  DSK_SKILLS = 4,
  DSK_SPELLBOOK = 5,
  DSK_CLIENTCFG = 6,
  DSK_FIGHTING = 7,
  DSK_SPELLICON = 8,
  DSK_HELPTEXT = 9,
  DSK_CHAT = 10,
  DSK_WINDOW_OLD = 11,
  DSK_GMCHAT = 12,
  DSK_MESSENGER_WEB = 13,
  DSK_MESSENGER_LIST = 14,
  DSK_RADAR = 15,
  DSK_WINDOW = 16,
  DSK_SKILLICON = 20,
  DSK_ABILITYICON = 21,
  DSK_ABILITYBOOK = 22,
  DSK_ITEMPROPS = 23,
};

constexpr int32_t kDesktopTagCount = 24;
constexpr int32_t kDesktopMaxFields = 9;

// One field of a record: its size in bytes and whether it is signed.
struct DesktopField {
  uint8_t size = 0;
  bool isSigned = false;
};

// The fields that follow a tag, in file order; tags without a layout have
// no fields.
struct DesktopLayout {
  int32_t count = 0;
  DesktopField fields[kDesktopMaxFields];
};
const DesktopLayout& DesktopLayoutOf(uint8_t tag);

// One record as read or to be written: the tag and its field values in file
// order (unsigned fields zero-extended, signed ones sign-extended).
struct DesktopRecord {
  uint8_t tag = 0;
  int64_t v[kDesktopMaxFields] = {};
};

struct DesktopFileData {
  uint32_t serial = 0;
  bool hasSerial = false;
  std::vector<DesktopRecord> records;
  // The file ended inside a record (that record is dropped).
  bool truncated = false;
};

// Parses a whole desktop file; never reads outside the bytes given.
DesktopFileData ParseDesktopFile(const uint8_t* data, size_t size);
// The bytes of a desktop file; fields are cut to their sizes.
std::vector<uint8_t> WriteDesktopFile(uint32_t serial, const std::vector<DesktopRecord>& records);

// A record of the tag with its values in file order.
DesktopRecord MakeDesktopRecord(uint8_t tag, std::initializer_list<int64_t> values);

// The pending records of a restored desktop, taken by the windows that the
// server opens later (paperdoll, skills, containers, spellbooks).
struct DesktopPending {
  uint8_t tag = 0;
  uint32_t serial = 0;
  bool minimised = false;
  uint8_t page = 0;
  int16_t width = 0, height = 0;
  int32_t x = 0, y = 0;
};

// A remembered window place: the chat, game-master chat, messenger windows
// and the help-text window open there.
struct DesktopPlace {
  int32_t x = -1, y = -1, width = 0, height = 0;
  int32_t paneA = 0, paneB = 0;
  bool minimised = false;
  bool open = false;
};

// What a window family built by another owner does with its records of the
// desktop. Each family fills its own slot (SpellbookWindowServices,
// ChatDesktopRecords, GMChatDesktopRecords, MessengerDesktopRecords); the
// records of a family that has not joined are kept as they were read and
// written back unchanged.
class DesktopRecordOwner {
 public:
  virtual ~DesktopRecordOwner() = default;
  // Restores a record of one of the owner's tags; true when it was used.
  virtual bool RestoreRecord(const DesktopRecord& record) {
    (void)record;
    return false;
  }
  // The record of the tag for a top-level window in the front-to-back pass;
  // false when the window is not of the tag's kind.
  virtual bool DescribeWindow(uint8_t tag, CGump* gump, DesktopRecord* record) {
    (void)tag, (void)gump, (void)record;
    return false;
  }
  // The record of the tag read at the load whose window has not opened yet
  // (it waits for something), to be written back as it was read; false
  // when there is none.
  virtual bool UnopenedRecord(uint8_t tag, DesktopRecord* record) {
    (void)tag, (void)record;
    return false;
  }
};
// The owner of the tag's records once it has joined, else null.
DesktopRecordOwner* DesktopOwnerOf(uint8_t tag);

struct DesktopState {
  static constexpr int32_t kMaxPending = 50;
  static constexpr uint32_t kQueueStepSeconds = 3;

  std::vector<DesktopPending> pending;
  bool pendingFlag = false;
  std::vector<uint32_t> queue;
  bool queueDone = true;
  bool backpackOpened = false;
  uint32_t lastStep = 0;
  bool newbie = false;
  LiveRef<CGump> restoredRadar;
  LiveRef<CGump> restoredStatus;
  bool loading = false;
  DesktopPlace chat, gmChat, messengerWeb, messengerList;
  // A window record sized the main window in the last load.
  bool windowApplied = false;
  // Records of windows whose owners have not joined: written back as read.
  std::vector<DesktopRecord> kept;
};
// Per shard connection: reset at each load and at logout.
DesktopState& Desktop();
void ResetDesktopState();
// The first pending record of the tag, removed from the list (the list is
// done when it becomes empty): the window the server opens takes its place.
bool TakeDesktopPending(uint8_t tag, DesktopPending* out);
// A window closed for a while that the server opens again (the own
// paperdoll a house design put away) takes this place when it comes, as a
// restored desktop's window does; the list holds at most kMaxPending.
void PendDesktopPlace(const DesktopPending& place);

// The file names of a character's desktop: the per-character (or common)
// path relative to the data folder, empty when the shard or character name
// is missing; the older slot file; the default desktop.
std::string DesktopCharacterFile();
std::string DesktopSlotFile(int32_t slot);
constexpr const char* kNewbieDesktopFile = "desktop.nwb";
constexpr const char* kDesktopFileName = "desktop.kos";
