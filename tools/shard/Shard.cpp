/*
 * Runs a scripted server on its own thread, where one loop waits on the wake channel, both
 * listeners and the open connections. Bytes read go to ServedConnection, which calls back with a
 * seed, a packet or bytes it cannot frame; a valid packet then meets the current script step or,
 * failing that, a responder. Connections and script progress belong to that thread until Stop has
 * joined it. The received packets, the reports and the done and finished flags are shared under
 * mutex_, and the waiting calls sleep on changed_.
 */
#include "tools/shard/Shard.h"

#include <strings.h>

#include <chrono>

#include "platform/platform.h"
#include "tools/shard/ShardHouse.h"

namespace shard {

namespace {

// Cut to 32 bits, the clock wraps after about 49.7 days, so deadlines are compared by signed
// difference and not by size.
uint32_t SteadyMs() { return uint32_t(ShardClockMs()); }

std::string Hex32(uint32_t v) {
  char text[16];
  snprintf(text, sizeof text, "0x%08X", v);
  return text;
}

// The first octet is the highest byte: 0x7F000001 gives 127.0.0.1.
std::string AddressText(uint32_t a) {
  char text[20];
  snprintf(text, sizeof text, "%u.%u.%u.%u", a >> 24, (a >> 16) & 255, (a >> 8) & 255, a & 255);
  return text;
}

// How long the loop sleeps when nothing happens: it also wakes on every
// socket and on Stop, so this only bounds a Wait step's lateness.
constexpr int kIdleWaitMs = 100;

}  // namespace

const char* ReportKindName(ReportKind kind) {
  switch (kind) {
    case ReportKind::Malformed: return "malformed client packet";
    case ReportKind::ScriptMismatch: return "script mismatch";
    case ReportKind::Connection: return "connection fault";
    case ReportKind::Responder: return "responder fault";
  }
  return "?";
}

Shard::Shard(ShardOptions options) : options_(std::move(options)) {}

Shard::~Shard() { Stop(); }

bool Shard::Start(std::string* error) {
  loginListener_ = ListenOnLoopback(options_.loginPort, &loginPort_, error);
  if (loginListener_ < 0) return false;
  gameListener_ = ListenOnLoopback(options_.gamePort, &gamePort_, error);
  if (gameListener_ < 0) {
    CloseSocket(loginListener_);
    loginListener_ = -1;
    return false;
  }
  // The file can only be written after the bind, because a requested port of 0 becomes a real
  // number there.
  if (!options_.loginCfgPath.empty() && !WriteLoginFile(options_.loginCfgPath, loginPort_)) {
    if (error) *error = "cannot write the login file '" + options_.loginCfgPath + "'";
    Stop();
    return false;
  }
  Note("shard: script '" + options_.script.name + "', login port " + std::to_string(loginPort_) + ", game port " +
       std::to_string(gamePort_));
  // The thread starts last, so the listeners and ports are set before it reads them.
  thread_ = std::thread(&Shard::Run, this);
  return true;
}

void Shard::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set before the wake, so the woken loop finds it; without the wake the join could wait out
    // the loop's whole timeout.
    stopping_ = true;
  }
  wake_.Wake();
  if (thread_.joinable()) thread_.join();
  for (auto& c : connections_) c->Close();
  connections_.clear();
  scriptConnection_ = nullptr;
  CloseSocket(loginListener_);
  CloseSocket(gameListener_);
  loginListener_ = gameListener_ = -1;
}

void Shard::Run() {
  plat::NameThisThread(kShardThreadName);
  std::vector<int> handles;
  std::vector<bool> ready;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) return;
    }
    // Slots 0 to 2 are fixed and connection i sits in slot i + 3, so connections_ must keep its
    // size and order until the read loop below is over.
    handles = {wake_.handle(), loginListener_, gameListener_};
    for (auto& c : connections_) handles.push_back(c->socket());
    int timeout = kIdleWaitMs;
    // A running Wait step shortens the sleep: 30 ms left gives 30, 500 left gives 100, and a
    // deadline already past gives 0.
    if (waiting_) timeout = std::max(0, std::min(timeout, int32_t(waitUntil_ - SteadyMs())));
    WaitReadable(handles, timeout, &ready);
    if (ready[0]) wake_.Drain();
    // Reads and ends before accepts: a client that closes its connection
    // and logs in again at once has its old road ended before the new
    // login arrives.
    for (size_t i = 3; i < handles.size(); ++i)
      if (ready[i]) ReadFrom(*connections_[i - 3]);
    // Clears scriptConnection_ if its client has gone, so a login accepted just below can start
    // the script.
    EndClosedConnections();
    if (ready[1]) Accept(loginListener_, ConnectionRole::Login);
    if (ready[2]) Accept(gameListener_, ConnectionRole::Game);
    PlayScript();
    if (scriptConnection_)
      for (const Packet& p : options_.script.later->TakeDue()) SendToClient(p);
    // Pulse packets begin only once every step is behind, and the connection is tested again
    // because a relay step may have cleared it.
    if (scriptConnection_ && options_.script.pulse && step_ >= options_.script.steps.size())
      for (const Packet& p : options_.script.pulse(scriptConnection_->number())) SendToClient(p);
    // A Close step may have closed a connection since the first sweep; removing it here keeps it
    // out of the next pass's handles.
    EndClosedConnections();
  }
}

// A connection closes when its reading ends or on bytes it cannot frame; a
// failed send stops the sending alone, so that what the client sent before it
// went is still read.
void Shard::EndClosedConnections() {
  // Ended must see each connection before it is erased, or scriptConnection_ would be left
  // pointing at a destroyed object.
  for (auto& c : connections_)
    if (!c->open()) Ended(*c);
  std::erase_if(connections_, [](const std::unique_ptr<ServedConnection>& c) { return !c->open(); });
}

void Shard::Accept(int listener, ConnectionRole role) {
  const int s = AcceptConnection(listener);
  if (s < 0) return;
  // Each connection has its own allocation, so scriptConnection_ stays valid when the vector grows
  // or others are erased.
  connections_.push_back(std::make_unique<ServedConnection>(s, role, ++connectionCount_));
  ServedConnection* c = connections_.back().get();
  Note(std::string("shard: ") + (role == ConnectionRole::Login ? "login" : "game") + " connection " +
       std::to_string(c->number()) + " opened");
  if (options_.editServer) c->StartWithoutCiphers(role == ConnectionRole::Game);
  if (role == ConnectionRole::Login) {
    // A login while no road is under way starts the script, again when an
    // earlier road of the run has ended (the client went back and logs in
    // anew).
    if (!scriptConnection_ && !relayPending_) {
      if (step_ != 0) RestartScript();
      scriptConnection_ = c;
    }
    return;
  }
  // The relay step left scriptConnection_ null, so the first game connection after it takes the
  // script over; the steps go on once its seed is in.
  if (relayPending_) {
    relayPending_ = false;
    scriptConnection_ = c;
  } else {
    Report(ReportKind::Connection, c->number(), "a connection to the game port without a relay", {});
  }
}

void Shard::RestartScript() {
  Note("shard: a new login: the script starts again");
  step_ = 0;
  waiting_ = false;
  options_.script.later->Clear();
  // Waits on the new run must not return on the old run's flags. The received packets and reports
  // are kept, so their counts run on across logins.
  std::lock_guard<std::mutex> lock(mutex_);
  scriptDone_ = false;
  finished_ = false;
}

uint32_t Shard::ClientAddress() const { return options_.clientAddress ? options_.clientAddress : plat::LocalIPv4(); }

// What waits is read to its end, the close included: a client that says
// goodbye, closes and logs in again while the shard's thread was not
// running has its goodbye and its close read before the new login is
// accepted, in the same pass. A client that never stops sending leaves the
// rest for the next pass.
void Shard::ReadFrom(ServedConnection& c) {
  // With the buffer below, one pass takes at most 64 * 4096 = 262144 bytes from a connection
  // before the others get their turn.
  constexpr int kReadsAPass = 64;
  uint8_t buffer[4096];
  for (int reads = 0; reads < kReadsAPass; ++reads) {
    const long n = ReceiveSome(c.socket(), buffer, sizeof buffer);
    if (n == kNothingWaiting) return;
    if (n > 0) {
      c.Receive(buffer, size_t(n), *this);
      // Receive can close the connection itself, through bytes it cannot frame or a Close step
      // played from OnPacket.
      if (c.open()) continue;
    } else if (!c.unframed().empty()) {
      Report(ReportKind::Malformed, c.number(), "the connection ended inside a packet", c.unframed());
    }
    c.Close();
    return;
  }
}

void Shard::Ended(ServedConnection& c) {
  Note("shard: connection " + std::to_string(c.number()) + " ended");
  // A login connection left behind by a relay does not finish the run: the relay step has already
  // cleared scriptConnection_, so the comparison fails.
  if (&c != scriptConnection_) return;
  scriptConnection_ = nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  finished_ = true;
  changed_.notify_all();
}

void Shard::OnSeed(ServedConnection& c, uint32_t seed) {
  if (c.role() == ConnectionRole::Login) {
    c.KeyForLogin(seed);
    Note("shard: connection " + std::to_string(c.number()) + " seed " + Hex32(seed));
    return;
  }
  // A wrong seed is reported, but the connection is still keyed with the seed that was sent, not
  // with relayKey_.
  if (seed != relayKey_)
    Report(ReportKind::Connection, c.number(),
           "the game connection's seed " + Hex32(seed) + " is not the relay key " + Hex32(relayKey_), {});
  c.KeyForGame(seed);
}

void Shard::OnPacket(ServedConnection& c, const Packet& packet) {
  // A check that reads past the packet found it shorter than its layout.
  std::string problem;
  try {
    problem = CheckClientPacket(packet);
    if (problem.empty() && packet[0] == 0xD7) problem = CheckClientEncodedCommand(packet, playerSerial_);
  } catch (const PacketOverrun& overrun) {
    problem = overrun.what();
  }
  // A malformed packet stops here: it is not recorded as received, meets no step and gets no
  // reply.
  if (!problem.empty()) {
    Report(ReportKind::Malformed, c.number(), problem, packet);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    received_.push_back(ReceivedPacket{c.number(), c.role(), packet});
    changed_.notify_all();
  }
  char line[80];
  snprintf(line, sizeof line, "shard: connection %d sent 0x%02X (%zu bytes)", c.number(), packet[0], packet.size());
  Note(line);
  const std::vector<ScriptStep>& steps = options_.script.steps;
  // Only the script's own connection can meet a step. When expected is null, the packet goes to
  // the responders further down.
  const std::vector<FieldCheck>* expected =
      &c == scriptConnection_ && step_ < steps.size() ? ExpectedChecks(steps[step_], packet[0]) : nullptr;
  // A refusal is sent in place of progress: step_ stays, so the client can try the same step
  // again. An empty refusal, also the result when refuse reads past the packet, lets the packet go
  // on to the field checks.
  if (expected && steps[step_].refuse) {
    std::vector<Packet> refusal;
    try {
      refusal = steps[step_].refuse(packet);
    } catch (const PacketOverrun& overrun) {
      Report(ReportKind::Responder, c.number(), overrun.what(), packet);
    }
    if (!refusal.empty()) {
      for (const Packet& p : refusal) c.Send(p);
      return;
    }
  }
  if (expected) {
    const std::string mismatch = CheckFields(packet, *expected);
    if (!mismatch.empty())
      Report(ReportKind::ScriptMismatch, c.number(), "step " + std::to_string(step_ + 1) + ": " + mismatch, packet);
    // The step counts as met even after a mismatch, so one wrong field is reported without
    // stalling the rest of the script.
    ++step_;
    // This runs inside the connection's framing loop, so a close or a switch to game mode takes
    // effect before the next buffered packet is framed.
    PlayScript();
    return;
  }
  const auto r = options_.script.responders.find(packet[0]);
  // A packet that is neither expected nor has a responder is no fault; it stays in the record and
  // gets no answer.
  if (r == options_.script.responders.end()) return;
  std::vector<Packet> replies;
  try {
    replies = r->second(packet);
  } catch (const PacketOverrun& overrun) {
    Report(ReportKind::Responder, c.number(), overrun.what(), packet);
    return;
  }
  for (const Packet& reply : replies) c.Send(reply);
}

void Shard::OnUnframeable(ServedConnection& c, const std::string& what, const Packet& bytes) {
  Report(ReportKind::Malformed, c.number(), what + "; the connection is closed", bytes);
}

bool Shard::SendToClient(const Packet& packet) {
  // The serial is taken before the send, ready for the client's next 0xD7 packet: bytes 00 00 01
  // 02 after the id give 258. Replies and refusals go through the connection's own Send and leave
  // it unchanged.
  if (packet.size() >= 5 && packet[0] == 0x1B)
    playerSerial_ = uint32_t(packet[1]) << 24 | uint32_t(packet[2]) << 16 | uint32_t(packet[3]) << 8 | packet[4];
  return scriptConnection_ && scriptConnection_->Send(packet);
}

void Shard::PlayScript() {
  const std::vector<ScriptStep>& steps = options_.script.steps;
  // Steps are played until one has to wait. OnPacket moves past an Expect, while a Wait is looked
  // at again whenever this method is called.
  while (scriptConnection_ && scriptConnection_->seedReceived() && step_ < steps.size()) {
    const ScriptStep& s = steps[step_];
    if (s.kind == StepKind::Expect) return;
    if (s.kind == StepKind::Wait) {
      // The deadline is set only on the first visit; setting it on each pass would push it ahead
      // forever.
      if (!waiting_) {
        waiting_ = true;
        waitUntil_ = SteadyMs() + s.ms;
      }
      // The signed difference holds across the clock's wrap: a deadline of 5 with the clock at
      // 0xFFFFFFFB leaves 10 ms.
      if (int32_t(waitUntil_ - SteadyMs()) > 0) return;
      waiting_ = false;
    } else if (s.kind == StepKind::Send) {
      SendToClient(s.packet);
    } else if (s.kind == StepKind::Close) {
      Note("shard: connection " + std::to_string(scriptConnection_->number()) + " closed by the script");
      scriptConnection_->Close();
      // Skips whatever steps remain. The break avoids the increment below, which would carry step_
      // past the size and miss the test for the script's end.
      step_ = steps.size();
      break;
    } else {
      // The client keeps its socket when the address is its own, as it
      // reads its own: its seed says nothing of it once a relay key seeds
      // its later logins.
      const uint32_t client = ClientAddress();
      const uint32_t address = options_.relayPath == RelayPath::KeepSocket ? client : kLoopbackAddress;
      relayKey_ = s.key;
      ServedConnection* login = scriptConnection_;
      ++step_;
      if (address == client) {
        // The client compares the address with its own and keeps the socket.
        Note("shard: relay to " + AddressText(address) + ", the client's own address: the socket is kept");
        // The relay must go out before the switch, while output is still plain; afterwards it
        // would be Huffman-coded.
        SendToClient(BuildRelay(address, gamePort_, s.key));
        login->SwitchToGame();
      } else {
        Note("shard: relay to " + AddressText(address) + ":" + std::to_string(gamePort_));
        relayPending_ = true;
        SendToClient(BuildRelay(address, gamePort_, s.key));
        // Ends the loop until Accept hands over the game connection. It comes after the send,
        // which needs the pointer.
        scriptConnection_ = nullptr;
      }
      continue;
    }
    ++step_;
  }
  // The flag is read without the lock because only this thread writes it. A script with no steps
  // is done on the first pass, before any client arrives.
  if (step_ == steps.size() && !scriptDone_) {
    std::lock_guard<std::mutex> lock(mutex_);
    scriptDone_ = true;
    changed_.notify_all();
  }
}

// The lock is released before Note, so a log callback may call the accessors, which take the same
// mutex.
void Shard::Report(ReportKind kind, int connection, const std::string& text, const Packet& bytes) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    reports_.push_back(ShardReport{kind, connection, text, bytes});
    changed_.notify_all();
  }
  std::string line = std::string("shard: ") + ReportKindName(kind) + " on connection " + std::to_string(connection) +
                     ": " + text;
  if (!bytes.empty()) line += " [" + HexBytes(bytes) + "]";
  Note(line);
}

void Shard::Note(const std::string& text) {
  if (options_.log) options_.log(text);
}

// Returns a copy made under the lock, as the shard's thread may append at any moment.
std::vector<ReceivedPacket> Shard::Received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

std::vector<ShardReport> Shard::Reports() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return reports_;
}

size_t Shard::CountReceived(uint8_t id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t n = 0;
  for (const ReceivedPacket& p : received_) n += p.bytes[0] == id;
  return n;
}

bool Shard::ScriptDone() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return scriptDone_;
}

bool Shard::Finished() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return finished_;
}

bool Shard::WaitFor(const std::function<bool()>& done, uint32_t timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  // The result is the predicate's value at the end, so a condition that holds just as the time
  // runs out still gives true, and a timeout of 0 is a plain test.
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), done);
}

bool Shard::WaitForScript(uint32_t timeoutMs) const {
  return WaitFor([this] { return scriptDone_; }, timeoutMs);
}

bool Shard::WaitForPacket(uint8_t id, size_t count, uint32_t timeoutMs) const {
  return WaitFor(
      [&] {
        // Counted here and not with CountReceived, which would lock the mutex this thread already
        // holds.
        size_t n = 0;
        for (const ReceivedPacket& p : received_) n += p.bytes[0] == id;
        return n >= count;
      },
      timeoutMs);
}

bool Shard::WaitForReports(size_t count, uint32_t timeoutMs) const {
  return WaitFor([&] { return reports_.size() >= count; }, timeoutMs);
}

bool Shard::WaitUntilFinished(uint32_t timeoutMs) const {
  return WaitFor([this] { return finished_; }, timeoutMs);
}

bool ReplaceConfigLines(const std::string& path, const std::vector<std::string>& names, const std::string& lines) {
  std::vector<uint8_t> old;
  std::string text;
  // A file that cannot be read counts as empty, and the new one then holds only the given lines.
  if (plat::ReadWholeFile(path, &old)) {
    const std::string all(old.begin(), old.end());
    size_t begin = 0;
    while (begin < all.size()) {
      size_t end = all.find('\n', begin);
      // The end lies just past the newline, or at the end of the text for a last line without one,
      // so begin always advances.
      end = end == std::string::npos ? all.size() : end + 1;
      const std::string line = all.substr(begin, end - begin);
      begin = end;
      const size_t name = line.find_first_not_of(" \t");
      const size_t eq = line.find('=');
      bool replaced = false;
      // For "  loginserver = x", name is 2 and eq is 14; the cut gives "loginserver " and the trim
      // "loginserver", which matches LoginServer. A line without "=" or with nothing before it is
      // kept.
      if (name != std::string::npos && eq != std::string::npos && eq > name) {
        std::string n = line.substr(name, eq - name);
        n.erase(n.find_last_not_of(" \t") + 1);
        for (const std::string& wanted : names) replaced = replaced || strcasecmp(n.c_str(), wanted.c_str()) == 0;
      }
      // A kept last line gains a newline if it had none, so the appended directives start on a
      // line of their own.
      if (!replaced) text += line.back() == '\n' ? line : line + "\n";
    }
  }
  text += lines;
  // The client may be reading the file: it sees the old one or the new one.
  const std::string temporary = path + ".new";
  // If the write fails the rename is not tried, and the file at path stays as it was.
  return plat::WriteWholeFile(temporary, text.data(), text.size()) && plat::RenamePath(temporary, path);
}

bool WriteLoginFile(const std::string& path, uint16_t port) {
  return ReplaceConfigLines(path, {"LoginServer"}, "LoginServer=127.0.0.1," + std::to_string(port) + "\n");
}

}  // namespace shard
