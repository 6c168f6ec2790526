/*
 * Keeps a fixed table of configuration files in step with the server by comparing checksums of
 * their contents. Poll reads the used slots from disk and uploads those whose checksum differs
 * from the last one recorded. Receive goes the other way: it inflates the server's bytes, writes
 * the file, records the checksum so that the next Poll does not take the new file for a local
 * change, and reloads the owner. The state is one file-level struct, which also holds the logout
 * and quit flags for callers.
 */
#include "app/ServerConfigFiles.h"

#include <zlib.h>

#include <vector>

#include "app/App.h"
#include "app/App_local.h"
#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "comm/CommServices.h"
#include "data/DataServices.h"
#include "data/PlayerFiles.h"
#include "net/ConfigFilePackets.h"
#include "net/NetServices.h"
#include "options/OptionServices.h"
#include "net/PacketManager.h"
#include "platform/platform.h"

namespace {

// The table's files; slots without a name are passed over by everything.
struct SlotFile {
  const char* name;
  bool common;   // under "Desktop/common/", else on the search paths
  void (*reload)();
};

void ReloadFilterLists() { CApp::LoadFilterLists(); }
void ReloadConfig() { CApp::readConfig("ko.cfg", true); }
void ReloadCharData() { CApp::LoadCharData(); }
void ReloadSkillGroups() { ConfigFileOwnersSlot::Get().LoadSkillGroups(); }
void ReloadMacros() { OptionServicesSlot::Get().LoadMacros(); }

// A row's position is its slot number, the only name a file has in a packet, so rows must keep
// their places, the empty ones too. A null reload on a named row means the file is exchanged but
// nobody is told of a change.
constexpr SlotFile kSlotFiles[ServerConfigFiles::kSlots] = {
    {"ignore.lst", false, ReloadFilterLists},
    {"kobscene.lst", false, ReloadFilterLists},
    {nullptr, false, nullptr},
    {"ko.cfg", true, ReloadConfig},
    {nullptr, false, nullptr},
    {"chardata.mul", true, ReloadCharData},
    {nullptr, false, nullptr},
    {"skillgrp.mul", true, ReloadSkillGroups},
    {nullptr, false, nullptr},
    {"desktop.kos", true, nullptr},
    {nullptr, false, nullptr},
    {"macros.txt", true, ReloadMacros},
};

struct State {
  bool logoutPending = false;
  bool pollDue = false;
  uint32_t lastPoll = 0;
  // A quit waits for the server's logout reply; the window that asked
  // (null for the main window's close).
  bool quitPending = false;
  // Not owned. Null is a valid sender, so quitPending alone tells whether a quit is waiting.
  CGump* pendingQuitSender = nullptr;
  bool enabled = false;
  bool useServerCopy = false;
  uint32_t checksums[ServerConfigFiles::kSlots] = {};
};
State g;

void DebugMessage(const char* text) {
  if (g_Config.runtimeDebugMsg) SpeechOut().SystemMessage(text, 33, 3);
}

// The file's bytes (none when missing or unreadable).
std::vector<uint8_t> LoadSlot(int slot) {
  std::vector<uint8_t> bytes;
  const std::string found = DataServicesSlot::Get().FindFile(ServerConfigFiles::GetFileName(slot));
  if (!found.empty() && !plat::ReadWholeFile(found, &bytes)) bytes.clear();
  return bytes;
}

// Empty content gives 0, not Adler-32's starting value of 1. That matches the zeros the table
// starts with, so a file that is missing at the first pass counts as unchanged, and a missing file
// equals an empty one.
uint32_t ChecksumOf(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return 0;
  return uint32_t(adler32(adler32(0, nullptr, 0), bytes.data(), uInt(bytes.size())));
}

// Where a slot's file is written: the found copy of a list file, else its
// place in the installation folder.
std::string WritePath(int slot) {
  const std::string name = ServerConfigFiles::GetFileName(slot);
  if (!kSlotFiles[slot].common) {
    const std::string found = DataServicesSlot::Get().FindFile(name);
    if (!found.empty()) return found;
  }
  return PlayerFilePath(name.c_str());
}

// Expects a used slot. The shared folder may not exist yet, so a failed write of a common file
// makes the folder and tries once more; a list file fails at once.
bool WriteSlot(int slot, const std::vector<uint8_t>& content) {
  const std::string path = WritePath(slot);
  if (ReplaceFileContents(path, content.data(), content.size())) return true;
  if (kSlotFiles[slot].common) {
    plat::MakeFolders(PlayerFilePath(ServerConfigFiles::kCommonFolder));
    if (ReplaceFileContents(path, content.data(), content.size())) return true;
  }
  KOReport::warning("ServerConfigFiles::Receive: cannot write '%s'; the server's copy of slot %d is dropped.\n",
                    path.c_str(), slot);
  return false;
}

void ReloadOwner(int slot) {
  if (kSlotFiles[slot].reload) kSlotFiles[slot].reload();
}

}  // namespace

void ServerConfigFiles::SetEnabled(bool on) {
  if (g_Config.runtimeDebugMsg) {
    // The longer text, with "WILL NOT", takes 40 characters and its terminator, so 64 bytes hold
    // either.
    char text[64];
    snprintf(text, sizeof text, "Client %s use server config files!", on ? "WILL" : "WILL NOT");
    DebugMessage(text);
  }
  g.enabled = on;
}

bool ServerConfigFiles::IsEnabled() { return g.enabled; }
void ServerConfigFiles::SetUseServerCopy(bool on) { g.useServerCopy = on; }
bool ServerConfigFiles::GetUseServerCopy() { return g.useServerCopy; }

// The range test comes first because the slot may be a number from the server, and it guards the
// table index behind it.
bool ServerConfigFiles::IsUsedSlot(int slot) { return slot >= 0 && slot < kSlots && kSlotFiles[slot].name; }

std::string ServerConfigFiles::GetFileName(int slot) {
  if (!IsUsedSlot(slot)) return {};
  const SlotFile& f = kSlotFiles[slot];
  return f.common ? std::string(kCommonFolder) + f.name : std::string(f.name);
}

void ServerConfigFiles::Poll(bool forced) {
  if (!gInWorld) return;
  const uint32_t now = plat::Ticks();
  if (!forced && !g.pollDue) {
    // The call that finds the interval over only marks the poll as due; the next unforced call
    // does the work. The unsigned difference stays right when the tick count wraps: from
    // 4294967290 to 10 is 16 ticks.
    if (now - g.lastPoll > kPollInterval) g.pollDue = true;
    return;
  }
  g.useServerCopy = false;
  for (int slot = 0; slot < kSlots; ++slot) {
    if (!IsUsedSlot(slot)) continue;
    const uint32_t sum = ChecksumOf(LoadSlot(slot));
    if (sum == g.checksums[slot]) continue;
    // Stored before the upload: a file too large to send is not tried again
    // until it changes.
    g.checksums[slot] = sum;
    Upload(slot);
    // Runs whether or not the upload succeeded, since the file on disk has changed either way.
    if (!forced) ReloadOwner(slot);
  }
  g.pollDue = false;
  g.lastPoll = plat::Ticks();
}

// A missing or empty file skips compression and goes out with length 0, so the server learns that
// it has no content.
bool ServerConfigFiles::Upload(int slot) {
  if (!IsUsedSlot(slot)) return false;
  const std::vector<uint8_t> content = LoadSlot(slot);
  std::vector<uint8_t> packed;
  if (!content.empty()) {
    // In and out: the buffer's capacity going in, the bytes used coming back. Content that does
    // not fit in 4096 compressed bytes makes compress fail, and nothing is sent.
    uLongf size = kMaxUploadBytes;
    packed.resize(size);
    if (compress(packed.data(), &size, content.data(), uLong(content.size())) != Z_OK) {
      KOReport::warning("ServerConfigFiles::Upload: '%s' does not compress into %zu bytes; not sent.\n",
                        GetFileName(slot).c_str(), kMaxUploadBytes);
      return false;
    }
    packed.resize(size);
  }
  ClientPacket packet;
  if (!BuildConfigFilePacket(&packet, uint8_t(slot), packed.size(), packed.data())) return false;
  return NetServicesSlot::Get().SendPacket(packet);
}

bool ServerConfigFiles::Receive(int slot, const uint8_t* bytes, size_t length) {
  // Restarts the interval even for a slot that is then refused. A poll already marked as due still
  // runs.
  g.lastPoll = plat::Ticks();
  if (!IsUsedSlot(slot)) return false;
  std::vector<uint8_t> content;
  // With no bytes, content stays empty and the local file is replaced by an empty one.
  if (length >= 1 && bytes) {
    uLongf size = kMaxReceivedBytes;
    content.resize(size);
    const int result = uncompress(content.data(), &size, bytes, uLong(length));
    if (result != Z_OK) {
      // A stream that is broken or inflates past the limit would replace a
      // file the player keeps with nothing useful: the local copy stays.
      KOReport::warning("ServerConfigFiles::Receive: slot %d: the server's %zu bytes %s; the local file is kept.\n",
                        slot, length,
                        result == Z_BUF_ERROR ? "inflate to more than 8192 bytes" : "are not a zlib stream");
      return false;
    }
    content.resize(size);
  }
  if (!WriteSlot(slot, content)) return false;
  // Must follow the successful write: recorded earlier, a failed write would leave a checksum that
  // does not match the file on disk.
  g.checksums[slot] = ChecksumOf(content);
  g.lastPoll = plat::Ticks();
  ReloadOwner(slot);
  // While the server's copies are chosen, the stored file is sent straight back. The result does
  // not affect the return value, and the next full Poll ends the choice.
  if (g.useServerCopy) Upload(slot);
  return true;
}

bool ServerConfigFiles::LogoutPending() { return g.logoutPending; }
void ServerConfigFiles::SetLogoutPending(bool on) { g.logoutPending = on; }
bool ServerConfigFiles::QuitPending() { return g.quitPending; }
CGump* ServerConfigFiles::PendingQuitSender() { return g.pendingQuitSender; }
void ServerConfigFiles::SetPendingQuit(CGump* sender) {
  g.quitPending = true;
  g.pendingQuitSender = sender;
}
void ServerConfigFiles::ClearPendingQuit() {
  g.quitPending = false;
  g.pendingQuitSender = nullptr;
}

// The checksums stay, so files already recorded are not sent again until they change. With
// lastPoll at 0, the interval counts from tick 0.
void ServerConfigFiles::ForgetPendingUploads() {
  g.pollDue = false;
  g.lastPoll = 0;
  g.useServerCopy = false;
}

uint32_t ServerConfigFiles::Checksum(int slot) { return slot >= 0 && slot < kSlots ? g.checksums[slot] : 0; }

// Clears the checksums as well, so the next full Poll sees every non-empty file as changed.
void ServerConfigFiles::Reset() { g = State(); }
