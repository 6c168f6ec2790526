// Internet-game-room pings. A client installed in a game room has the
// room's id in the settings store and logs in with 0xCF; when the game
// server sends 0xCE the client starts a ping thread that tells the room's
// accounting service the game started, beats at the server's interval and
// says when the game ended. At most one thread is current: a new 0xCE
// stops the one before (it still sends its end message).
//
// Locks: the session list's mutex first, then a session's own; the service
// is called with neither held.
#pragma once

#include <cstdint>
#include <string>

#include "net/PacketCodec.h"

// What a 0xCE gives one ping thread.
struct IGRPingRecord {
  std::string account;     // the remembered account, or "default"
  uint32_t number = 0;     // handed to the service unchanged
  uint32_t interval = 0;   // seconds between heartbeats
  std::string igrId;       // at most 16 characters
  std::string contextId;   // at most 36 characters
  uint32_t serviceId = 0;
  std::string first, second;   // handed to the service unchanged
};

// The message texts, cut to 2047 characters.
constexpr size_t kIGRMessageLimit = 2047;
std::string IGRPingMessage(const char* command, const IGRPingRecord& record);

// Reads "noid" and "nourl" from the settings store: true when both exist.
// An id switches internet-game-room mode on.
bool ReadIGRRegistry();
const char* GetIGRUrl();
// The session list starts empty (start-up).
void CreateIGRSessionListMutex();

// Stores a new room id (settings store first, then in memory), then starts
// the thread.
void StartIGRPingThreadSaveId(const IGRPingRecord& record);
void StartIGRPingThread(const IGRPingRecord& record);
// Asks every thread to stop (logout, quit, the main menu).
void StopAllIGRSessions();
// As above, then waits up to 5 s for each stopped thread to finish.
void StopAllIGRSessionsAndWait();
// Threads in the list (tests).
int32_t IGRSessionCount();

// 0xCE from the game server: its fields (the account from the settings),
// each read within the packet; the handler starts the thread with them.
IGRPingRecord ReadIGRPingStart(const PacketView& packet);
void HandleIGRPingStart(const PacketView& packet);
