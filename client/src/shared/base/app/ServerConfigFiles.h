// Configuration files that the server keeps for the client, so that the
// same settings follow the account from one computer to another. The server
// turns the service on or off through bit 1 of the character-list flags.
// While on, the per-character files live in one shared folder
// ("Desktop/common/" under the installation folder), every file whose
// content changed is sent to the server compressed (packet 0xD0), the
// server's copies replace the local ones, and logging out becomes a two-step
// exchange (0xD1 out, 0xD1 back).
//
// The server names a file only by its slot number: the names and folders
// come from the table here, so nothing the server sends can choose a path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/ServiceSlot.h"

class CGump;

class ServerConfigFiles {
 public:
  static constexpr int kSlots = 12;
  // At most this many compressed bytes go out; a server's copy inflates to
  // at most this many.
  static constexpr size_t kMaxUploadBytes = 4096;
  static constexpr size_t kMaxReceivedBytes = 8192;
  static constexpr uint32_t kPollInterval = 300000;
  static constexpr const char* kCommonFolder = "Desktop/common/";

  static void SetEnabled(bool on);
  static bool IsEnabled();
  // The character list's choice of the server's copies over the local ones;
  // world entry sends it in the play request.
  static void SetUseServerCopy(bool on);
  static bool GetUseServerCopy();

  // The slot's file as the loaders open it: the name for slots 0 and 1 (found
  // on the search paths), "Desktop/common/" + name for the others; empty
  // for an unused slot (2, 4, 6, 8, 10, and above 11).
  static std::string GetFileName(int slot);
  static bool IsUsedSlot(int slot);

  // The periodic check (forced: every changed file now, owners not
  // reloaded).
  static void Poll(bool forced);
  // Sends one file; false when nothing was sent.
  static bool Upload(int slot);
  // Stores the server's copy of a slot's file; false when it was refused.
  static bool Receive(int slot, const uint8_t* bytes, size_t length);

  // The two-step logout: set when the final upload has been made and the
  // server asked to log out.
  static bool LogoutPending();
  static void SetLogoutPending(bool on);
  // A quit waiting for the server's confirmation, and the window that
  // asked for it (null when the main window was closed).
  static bool QuitPending();
  static CGump* PendingQuitSender();
  static void SetPendingQuit(CGump* sender);
  static void ClearPendingQuit();
  // The logout reply: the poll schedule and the character-list choice
  // forgotten.
  static void ForgetPendingUploads();

  static uint32_t Checksum(int slot);
  // Everything back to program start (tests).
  static void Reset();
};

// The owners reloaded after a slot's file changed, filled by the character
// windows at start-up; the defaults do nothing where none is (tests).
class ConfigFileOwners {
 public:
  virtual ~ConfigFileOwners() = default;
  virtual void LoadSkillGroups() {}
};

using ConfigFileOwnersSlot = ServiceSlot<ConfigFileOwners>;
