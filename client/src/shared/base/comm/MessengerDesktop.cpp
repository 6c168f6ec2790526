#include "comm/MessengerDesktop.h"

#include <iterator>

#include "comm/HTMLGump.h"
#include "comm/MailWindows.h"
#include "gumps/GumpManager.h"
#include "app/EntryLinks.h"
#include "net/GMSSock.h"

namespace {

// Indexed by the tag less DSK_MESSENGER_WEB.
struct MessengerWindowKind {
  uint8_t tag;
  LiveRef<HTMLGump>* window;
  DesktopPlace DesktopState::*place;
  CGump* (*open)();
};
const MessengerWindowKind kKinds[] = {
    {DSK_MESSENGER_WEB, &MessengerWebWindow, &DesktopState::messengerWeb, &CGumpManager::OpenMessengerWeb},
    {DSK_MESSENGER_LIST, &MessengerListWindow, &DesktopState::messengerList, &CGumpManager::OpenMessenger},
};

// Set by a loaded record that says open while the connection is not up;
// cleared when the window opens and when the session ends. The record is
// kept as read, for a save made meanwhile.
bool g_waiting[std::size(kKinds)] = {};
DesktopRecord g_waitingRecord[std::size(kKinds)] = {};

const MessengerWindowKind* KindOf(uint8_t tag) {
  for (const MessengerWindowKind& kind : kKinds)
    if (kind.tag == tag) return &kind;
  return nullptr;
}

bool& Waiting(const MessengerWindowKind& kind) { return g_waiting[size_t(&kind - kKinds)]; }

void OpenWaiting(const MessengerWindowKind& kind) {
  Waiting(kind) = false;
  kind.open();
}

// The reader has remembered the place before this runs.
bool RestoreMessengerWindow(const DesktopRecord& record) {
  const MessengerWindowKind* kind = KindOf(record.tag);
  if (!kind) return false;
  Waiting(*kind) = (Desktop().*(kind->place)).open;
  g_waitingRecord[size_t(kind - kKinds)] = record;
  if (Waiting(*kind) && IsGMSockConnected()) OpenWaiting(*kind);
  return true;
}


// A window opened meanwhile by the player writes its own record.
bool DescribeUnopened(uint8_t tag, DesktopRecord* record) {
  const MessengerWindowKind* kind = KindOf(tag);
  if (!kind || !MessengerWindowWaitsForConnection(tag) || *kind->window) return false;
  *record = g_waitingRecord[size_t(kind - kKinds)];
  return true;
}

class MessengerRecords : public MessengerDesktopRecords {
 public:
  bool RestoreRecord(const DesktopRecord& record) override { return RestoreMessengerWindow(record); }
  bool DescribeWindow(uint8_t tag, CGump* gump, DesktopRecord* record) override {
    return DescribeMessengerWindow(tag, gump, record);
  }
  bool UnopenedRecord(uint8_t tag, DesktopRecord* record) override { return DescribeUnopened(tag, record); }
};
MessengerRecords g_messengerRecords;

void OnConnected() {
  if (!Application().InGame()) return;
  for (const MessengerWindowKind& kind : kKinds)
    if (Waiting(kind)) OpenWaiting(kind);
}

}  // namespace

bool DescribeMessengerWindow(uint8_t tag, CGump* gump, DesktopRecord* record) {
  const MessengerWindowKind* kind = KindOf(tag);
  if (!kind || !gump || !record || gump != kind->window->get()) return false;
  // A minimised window keeps its normal place for when it opens again.
  DesktopPlace& place = Desktop().*(kind->place);
  place.x = gump->altSize ? gump->normalX : gump->x;
  place.y = gump->altSize ? gump->normalY : gump->y;
  place.width = gump->width;
  place.height = gump->height;
  place.minimised = gump->altSize != 0;
  *record = MakeDesktopRecord(tag, {place.x, place.y, place.width, place.height, place.minimised ? 1 : 0, 1});
  return true;
}

bool MessengerWindowWaitsForConnection(uint8_t tag) {
  const MessengerWindowKind* kind = KindOf(tag);
  return kind && Waiting(*kind);
}

void ForgetMessengerDesktopReopen() {
  for (bool& waiting : g_waiting) waiting = false;
}

void InstallMessengerDesktop() {
  MessengerDesktopRecordsSlot::Set(&g_messengerRecords);
  SetGMChatConnectedHandler(OnConnected);
}
