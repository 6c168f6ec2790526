// The server's side of one client connection: the seed, the deciphering of
// what the client sends (the login key stream in login mode, the Twofish
// key stream in game mode, both over the game login that follows a relay),
// framing by the length table, and the coding of what the server sends
// (plain in login mode; Huffman-coded and masked with the digest in game
// mode).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/shard/ShardCiphers.h"
#include "tools/shard/ShardPackets.h"

namespace shard {

enum class ConnectionRole : uint8_t { Login, Game };

class ServedConnection;

// What a connection tells its owner while it takes in bytes.
class ServedConnectionEvents {
 public:
  virtual ~ServedConnectionEvents() = default;
  // The 4-byte seed has arrived; the owner keys the connection.
  virtual void OnSeed(ServedConnection& c, uint32_t seed) = 0;
  // One framed, deciphered packet.
  virtual void OnPacket(ServedConnection& c, const Packet& packet) = 0;
  // Bytes that cannot be framed; the connection closes after this.
  virtual void OnUnframeable(ServedConnection& c, const std::string& what, const Packet& bytes) = 0;
};

class ServedConnection {
 public:
  // The socket may be -1 (nothing is sent then): the input side works on
  // bytes given to Receive alone.
  ServedConnection(int socket, ConnectionRole role, int number) : socket_(socket), role_(role), number_(number) {}

  int socket() const { return socket_; }
  ConnectionRole role() const { return role_; }
  int number() const { return number_; }
  bool open() const { return !closed_; }
  bool seedReceived() const { return seedBytes_ == 4; }
  uint32_t seed() const { return seed_; }
  bool gameOutput() const { return gameOutput_; }

  // Keys a login-server connection: login cipher in, plain out.
  void KeyForLogin(uint32_t seed);
  // Keys a game-server connection opened with the relay key as its seed:
  // both directions in game mode, the first packet also login-enciphered.
  void KeyForGame(uint32_t seed);
  // A client in edit-server mode sends no seed and enciphers nothing, and
  // its game mode reads Huffman codes without the mask: the connection
  // starts seeded and plain, in game mode on the game port.
  void StartWithoutCiphers(bool game);
  // The client kept this socket after a relay: game mode from now on, with
  // the game traffic keyed at its connect and the login cipher running on
  // over its game login.
  void SwitchToGame();

  // Takes in received bytes and reports through `events`.
  void Receive(const uint8_t* bytes, size_t n, ServedConnectionEvents& events);
  // Bytes received but not framed (a packet cut off by the close).
  const Packet& unframed() const { return pending_; }
  // Sends one packet in the connection's output mode; false on failure.
  // After a failed send nothing more is sent; the connection stays open
  // for what the client sent before it went.
  bool Send(const Packet& packet);
  void Close();

 private:
  void Frame(ServedConnectionEvents& events);
  // Makes the first n pending bytes plain (login decipher where it runs).
  void Decipher(size_t n);

  int socket_;
  ConnectionRole role_;
  int number_;
  bool closed_ = false;
  bool peerGone_ = false;  // a send failed: the peer is gone
  uint8_t seedBuffer_[4] = {};
  int seedBytes_ = 0;
  uint32_t seed_ = 0;
  LoginKeyStream login_;
  TrafficKeyStream traffic_;
  OutputMask mask_;
  bool loginCipher_ = false;   // the login key stream is over the input
  bool gameInput_ = false;     // the Twofish key stream is over the input
  bool gameLoginDue_ = false;  // the next packet is the game login
  bool gameOutput_ = false;    // output is Huffman-coded (and masked)
  bool ciphers_ = true;        // the key streams and the mask run at all
  Packet pending_;             // after the Twofish stream
  size_t plain_ = 0;           // leading pending bytes fully deciphered
};

}  // namespace shard
