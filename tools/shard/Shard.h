// The loopback shard: a scripted server for the client's protocol, used by
// the network, login and window tests and by the demo. It listens on
// 127.0.0.1 only (a login port and a game port), writes the login file that
// points the client at it, plays its script on its own thread and keeps a
// record of every packet the client sent and of every fault it found.
//
// Faults: a malformed client packet (an id without a row, a length the
// table or the layout does not allow, a field out of range) is refused,
// never played to the script, and reported with its bytes; a script whose
// expectations the client does not meet is reported too. Tests fail on any
// report (see ShardFixture in the tests).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/shard/ServedConnection.h"
#include "tools/shard/ShardScript.h"
#include "tools/shard/ShardSocket.h"

namespace shard {

// The name of the shard's thread, by which a measure of the client in the
// same process leaves it out.
constexpr const char* kShardThreadName = "ko-shard";

// Where the relay sends the client: to 127.0.0.1 (a new connection to the
// game port, as long as that differs from the client's own address), or to
// the client's own address (the client keeps its socket).
enum class RelayPath : uint8_t { NewConnection, KeepSocket };

struct ShardOptions {
  uint16_t loginPort = 0;        // 0: any free port
  uint16_t gamePort = 0;
  std::string loginCfgPath;      // empty: no login file is written
  Script script;
  RelayPath relayPath = RelayPath::NewConnection;
  // The client's own IPv4 address, as the relay compares it; 0 takes this
  // machine's, which a client on it reads as its own.
  uint32_t clientAddress = 0;
  // The client runs in edit-server mode: no seed, nothing enciphered either
  // way; what the game server sends is Huffman-coded alone.
  bool editServer = false;
  // Each report and note as a line of text (the command prints them).
  std::function<void(const std::string&)> log;
};

struct ReceivedPacket {
  int connection;          // 1 for the first connection accepted, and on
  ConnectionRole role;
  Packet bytes;            // deciphered, as the client built it
};

enum class ReportKind : uint8_t {
  Malformed,        // the client sent a packet the protocol does not allow
  ScriptMismatch,   // the client did not do what the script expected
  Connection,       // a seed or connection that does not fit the road
  Responder,        // a responder read a field past the packet it answers
};

struct ShardReport {
  ReportKind kind;
  int connection;
  std::string text;
  Packet bytes;
};

class Shard : private ServedConnectionEvents {
 public:
  explicit Shard(ShardOptions options);
  ~Shard();
  Shard(const Shard&) = delete;
  Shard& operator=(const Shard&) = delete;

  // Binds both ports, writes the login file and starts the thread.
  bool Start(std::string* error);
  // Stops the thread and closes every socket; safe to call twice.
  void Stop();

  uint16_t loginPort() const { return loginPort_; }
  uint16_t gamePort() const { return gamePort_; }

  std::vector<ReceivedPacket> Received() const;
  std::vector<ShardReport> Reports() const;
  // Packets of one id received so far.
  size_t CountReceived(uint8_t id) const;
  bool ScriptDone() const;
  // The client's connection ended (not the login connection it leaves for
  // the game port); a later login of the run starts the script again and
  // clears it.
  bool Finished() const;

  // Waits (real time, at most timeoutMs) until the predicate holds; it is
  // asked under the shard's lock whenever the shard's state changes, so it
  // must not call the shard's other accessors.
  bool WaitFor(const std::function<bool()>& done, uint32_t timeoutMs) const;
  bool WaitForScript(uint32_t timeoutMs) const;
  bool WaitForPacket(uint8_t id, size_t count, uint32_t timeoutMs) const;
  bool WaitForReports(size_t count, uint32_t timeoutMs) const;
  bool WaitUntilFinished(uint32_t timeoutMs) const;

 private:
  void Run();
  void Accept(int listener, ConnectionRole role);
  void ReadFrom(ServedConnection& c);
  void Ended(ServedConnection& c);
  void EndClosedConnections();
  void PlayScript();
  // The script from its first step, for the next login of the run.
  void RestartScript();
  uint32_t ClientAddress() const;
  bool SendToClient(const Packet& packet);
  void Report(ReportKind kind, int connection, const std::string& text, const Packet& bytes);
  void Note(const std::string& text);
  void Changed();

  void OnSeed(ServedConnection& c, uint32_t seed) override;
  void OnPacket(ServedConnection& c, const Packet& packet) override;
  void OnUnframeable(ServedConnection& c, const std::string& what, const Packet& bytes) override;

  ShardOptions options_;
  uint16_t loginPort_ = 0, gamePort_ = 0;
  int loginListener_ = -1, gameListener_ = -1;
  WakeChannel wake_;
  std::thread thread_;
  bool stopping_ = false;   // under mutex_

  // Owned by the shard's thread.
  std::vector<std::unique_ptr<ServedConnection>> connections_;
  ServedConnection* scriptConnection_ = nullptr;
  int connectionCount_ = 0;
  uint32_t relayKey_ = 0;
  // The player the last login confirmation (0x1B) named: the serial its
  // encoded commands (0xD7) carry.
  uint32_t playerSerial_ = 0;
  bool relayPending_ = false;       // waiting for the game connection
  size_t step_ = 0;
  uint32_t waitUntil_ = 0;          // milliseconds of the steady clock
  bool waiting_ = false;

  // Shared with the caller's thread.
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<ReceivedPacket> received_;
  std::vector<ShardReport> reports_;
  bool scriptDone_ = false;
  bool finished_ = false;
};

// Writes `LoginServer=127.0.0.1,port` into the login file, keeping its
// other lines; false when the file cannot be written.
bool WriteLoginFile(const std::string& path, uint16_t port);
// Replaces the directives of those names (compared ignoring case) in a
// configuration file by `lines`, keeping its other lines; the file is
// replaced whole. False when it cannot be written.
bool ReplaceConfigLines(const std::string& path, const std::vector<std::string>& names, const std::string& lines);

const char* ReportKindName(ReportKind kind);

}  // namespace shard
