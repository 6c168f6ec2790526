#include "net/IGRPing.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/ProductKey.h"
#include "net/AccountPackets.h"
#include "net/PacketFields.h"
#include "platform/platform.h"

namespace {

constexpr size_t kRegistryValueLimit = 1024;
constexpr uint32_t kCheckMs = 100;
constexpr auto kStopWait = std::chrono::milliseconds(5000);
constexpr size_t kPacketIdSize = 16, kPacketContextSize = 36, kPacketTextLimit = 256;

struct IGRSession {
  IGRPingRecord record;
  std::mutex lock;
  std::condition_variable wake;
  uint32_t lastSuccess = 0;
  bool startResult = false, stop = false, finished = false;
};

struct SessionList {
  std::mutex lock;
  std::vector<std::shared_ptr<IGRSession>> sessions;
};
// Never destroyed: a thread that outlives the wait at the end of the
// program still removes itself from it.
SessionList& Sessions() {
  static SessionList* list = new SessionList;
  return *list;
}

std::string g_url;

bool StopAsked(IGRSession& s) {
  std::lock_guard<std::mutex> hold(s.lock);
  return s.stop;
}

void AskToStop(IGRSession& s) {
  {
    std::lock_guard<std::mutex> hold(s.lock);
    s.stop = true;
  }
  s.wake.notify_all();
}

// One check's pause, cut short by a stop; false when stopped.
bool Pause(IGRSession& s) {
  std::unique_lock<std::mutex> hold(s.lock);
  return !s.wake.wait_for(hold, std::chrono::milliseconds(kCheckMs), [&] { return s.stop; });
}

// Checks every 100 ms until `interval` ms have passed since `since`: true
// then, false when stopped first.
bool WaitUntilDue(IGRSession& s, uint32_t since, uint32_t interval) {
  for (;;) {
    if (StopAsked(s)) return false;
    if (plat::Ticks() - since >= interval) return true;
    if (!Pause(s)) return false;
  }
}

bool Send(const IGRSession& s, const char* command) {
  return plat::SendPingMessage(
      plat::PingMessage{s.record.first, s.record.number, s.record.second, IGRPingMessage(command, s.record)});
}

void IGRPingThread(const std::shared_ptr<IGRSession>& s) {
  // An interval of 0 still leaves a check between messages.
  const uint32_t interval =
      uint32_t(std::clamp<uint64_t>(uint64_t(s->record.interval) * 1000, kCheckMs, UINT32_MAX));
  bool started = false;
  while (!StopAsked(*s)) {
    if (Send(*s, "IGRSTARTGAME")) {
      s->lastSuccess = plat::Ticks();
      started = true;
      break;
    }
    // A failed start waits an interval from the attempt before the next
    // one: timed from the last success, which is still 0, it would be
    // retried at once, over and over, while the service is down.
    if (!WaitUntilDue(*s, plat::Ticks(), interval)) break;
  }
  {
    std::lock_guard<std::mutex> hold(s->lock);
    s->startResult = started;
  }
  while (started && !StopAsked(*s)) {
    if (!WaitUntilDue(*s, s->lastSuccess, interval)) break;
    if (Send(*s, "IGRHEARTBEAT"))
      s->lastSuccess = plat::Ticks();
    else if (!Pause(*s))   // a failed beat is sent again at the next check
      break;
  }
  Send(*s, "IGRENDGAME");
  // Finished and gone from the list in one step (list lock, then the
  // record's), so that a wait for the end never sees one without the other.
  SessionList& list = Sessions();
  std::lock_guard<std::mutex> hold(list.lock);
  {
    std::lock_guard<std::mutex> own(s->lock);
    s->finished = true;
  }
  list.sessions.erase(std::remove(list.sessions.begin(), list.sessions.end(), s), list.sessions.end());
}

void StopEvery(SessionList& list) {
  for (const auto& s : list.sessions) AskToStop(*s);
}

// A fixed text field: up to its first NUL within `size` bytes.
std::string FixedText(const PacketView& packet, int32_t& pos, size_t size) {
  const uint8_t* bytes = nullptr;
  if (!PacketReadBytes(packet, pos, bytes, size)) {
    pos += int32_t(size);
    return {};
  }
  const char* text = reinterpret_cast<const char*>(bytes);
  return std::string(text, strnlen(text, size));
}

std::string ShortText(const PacketView& packet, int32_t& pos) {
  std::string_view text;
  PacketReadString(packet, pos, text);
  return std::string(text.substr(0, kPacketTextLimit));
}

}  // namespace

std::string IGRPingMessage(const char* command, const IGRPingRecord& r) {
  std::string text = std::string("command=") + command + "&username=" + r.account + "&igrID=" + r.igrId +
                     "&contextID=" + r.contextId + "&serviceID=" + std::to_string(r.serviceId);
  if (text.size() > kIGRMessageLimit) text.resize(kIGRMessageLimit);
  return text;
}

bool ReadIGRRegistry() {
  auto read = [](const char* name, std::string* out) {
    std::string value;
    if (!plat::RegistryGetString(kProductKey, name, &value)) return false;
    if (value.size() + 1 > kRegistryValueLimit) {
      KOReport::print("ZOZOZ::GetRegKey: temp >= MAX_LENGTH.\n");
      return false;
    }
    *out = value;
    return true;
  };
  std::string id, url;
  const bool haveId = read("noid", &id);
  if (haveId) {
    SetIGRId(id.c_str());
    SetIGREnabled(true);
    KOReport::print("ZOZOZ: IGR Regkey found.  IGR enabled\n");
  }
  const bool haveUrl = read("nourl", &url);
  if (haveUrl) g_url = url;
  return haveId && haveUrl;
}

const char* GetIGRUrl() { return g_url.c_str(); }

void CreateIGRSessionListMutex() {
  SessionList& list = Sessions();
  std::lock_guard<std::mutex> hold(list.lock);
  list.sessions.clear();
}

void StartIGRPingThreadSaveId(const IGRPingRecord& record) {
  if (record.igrId != GetIGRId() && plat::RegistrySetString(kProductKey, "noid", record.igrId))
    SetIGRId(record.igrId.c_str());
  StartIGRPingThread(record);
}

void StartIGRPingThread(const IGRPingRecord& record) {
  SetIGREnabled(true);
  auto session = std::make_shared<IGRSession>();
  session->record = record;
  {
    SessionList& list = Sessions();
    std::lock_guard<std::mutex> hold(list.lock);
    StopEvery(list);
    list.sessions.push_back(session);
  }
  if (plat::StartWorkerThread([session] { IGRPingThread(session); })) return;
  // A thread that never ran has no end to wait for at quit.
  KOReport::error("IGR: the ping thread could not be started.\n");
  SessionList& list = Sessions();
  std::lock_guard<std::mutex> hold(list.lock);
  list.sessions.erase(std::remove(list.sessions.begin(), list.sessions.end(), session), list.sessions.end());
}

void StopAllIGRSessions() {
  SessionList& list = Sessions();
  std::lock_guard<std::mutex> hold(list.lock);
  StopEvery(list);
}

void StopAllIGRSessionsAndWait() {
  StopAllIGRSessions();
  const auto deadline = std::chrono::steady_clock::now() + kStopWait;
  for (;;) {
    bool allFinished = true;
    {
      SessionList& list = Sessions();
      std::lock_guard<std::mutex> hold(list.lock);
      for (const auto& s : list.sessions) {
        std::lock_guard<std::mutex> own(s->lock);
        if (s->stop && !s->finished) allFinished = false;
      }
    }
    if (allFinished || std::chrono::steady_clock::now() >= deadline) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(kCheckMs));
  }
}

int32_t IGRSessionCount() {
  SessionList& list = Sessions();
  std::lock_guard<std::mutex> hold(list.lock);
  return int32_t(list.sessions.size());
}

IGRPingRecord ReadIGRPingStart(const PacketView& packet) {
  int32_t pos = 0;
  IGRPingRecord r;
  r.account = g_Config.acctID[0] ? std::string(g_Config.acctID, strnlen(g_Config.acctID, sizeof g_Config.acctID))
                                 : "default";
  r.number = FieldU32(packet, pos);
  r.interval = FieldU32(packet, pos);
  r.igrId = FixedText(packet, pos, kPacketIdSize);
  r.contextId = FixedText(packet, pos, kPacketContextSize);
  r.serviceId = FieldU32(packet, pos);
  r.first = ShortText(packet, pos);
  r.second = ShortText(packet, pos);
  return r;
}

void HandleIGRPingStart(const PacketView& packet) { StartIGRPingThreadSaveId(ReadIGRPingStart(packet)); }
