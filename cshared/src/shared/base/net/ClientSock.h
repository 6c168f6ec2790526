// The client's connection to the login server and, after the hand-over, to a
// game server.
//
// A connection sends a 4-byte seed first (most significant byte first), from
// which both sides key their ciphers. Outgoing packets are queued into a
// 64 KB send buffer, passing the login cipher at queue time in login mode,
// and the game-traffic cipher at flush time in game mode; each byte is
// enciphered exactly once however many flushes it takes to send it. Incoming
// bytes are read once per network pass, XORed with the input digest in game
// mode, and framed into packets (PacketFramer) that go to the dispatcher, or
// wait in the hold queue while the server has paused the client.
//
// The class is built in layers, each logging its constructor: CSocket (the
// handle and statistics), GroupedPackets (the hold queue and the outgoing
// cipher) and CClientSock (everything else). CGameSock (net/GameSock.h) adds
// the dispatcher and the error handler.
#pragma once

#include <cstdint>
#include <memory>

#include "net/GameCipher.h"
#include "net/LoginCipher.h"
#include "net/PacketFramer.h"
#include "net/Sockets.h"

// The connection seed: 0 until the first connect stores this machine's
// address in it; the hand-over packet stores its key. Nothing resets it, so
// every later connection of the run sends the last hand-over key.
extern uint32_t gConnectSeed;
// Set at world entry (the login confirmation and the server change), cleared
// when a login server is chosen. With it, or in game mode, the keep-alive goes
// out.
extern uint8_t gWorldEntered;

// The hold queue and the outgoing game-traffic cipher.
class GroupedPackets : public CSocket, public PacketSink {
 public:
  GroupedPackets();

  // Framed packets arrive here; while the client is paused the framer holds
  // them, and 0x33 with byte 0 releases them in order.
  void OnFramedPacket(const uint8_t* packet, size_t length) override { OnPacket(packet, length); }
  bool IsOpen() const override { return CSocket::IsOpen(); }
  // The dispatcher's answer to 0x33 with a non-zero byte.
  void Pause() { framer_.Pause(); }
  bool paused() const { return framer_.paused(); }
  size_t heldCount() const { return framer_.heldCount(); }
  void ReleaseHeld() { framer_.ReleaseHeld(); }

  virtual void OnError(const char* text) { (void)text; }
  virtual void OnPacket(const uint8_t* packet, size_t length) { (void)packet, (void)length; }

 protected:
  PacketFramer framer_;
  GameStreamCipher streamCipher_;
};

class CClientSock : public GroupedPackets {
 public:
  static constexpr size_t kSendBufferSize = 65536;

  CClientSock();

  void Reset() override;

  // Host-order address and port; 1 connected (seed sent), 0 failed.
  int Connect(uint32_t address, uint16_t port);
  // Appends one built packet (wire order) to the send buffer. A packet whose
  // header disagrees with its bytes, or that does not fit, is dropped with a
  // log line.
  void QueuePacket(const uint8_t* packet, size_t size);
  // Sends what the socket takes; non-zero while unsent bytes remain.
  int Flush();
  // Flushes until nothing remains (the logout paths, on a blocking socket).
  void FlushAll();
  // One network step: read, flush, frame and dispatch.
  void Poll();
  // Frames what was received (Huffman-coded in game mode).
  void ProcessInput();

  size_t sendLength() const { return sendLength_; }
  const uint8_t* sendBuffer() const { return send_.get(); }
  size_t encipheredCount() const { return enciphered_; }
  LoginKeyWords loginKeyWords() const { return loginCipher_.key(); }
  const GameInputCipher& inputCipher() const { return inputCipher_; }
  int ciphersOn() const { return ciphersOn_; }

  // Owned by the shard-connection logic: set on the sockets of added shard
  // connections and carried over a reconnect; Reset clears them.
  uint32_t addedConnection = 0;
  uint32_t inGame = 0;
  // Chooses the game-traffic key at the next Connect.
  int useRelayKey = 0;
  // 0 login mode, 1 game mode (ciphered traffic, Huffman-coded input).
  int gameMode = 0;

 private:
  void ClearTraffic();
  bool Ciphering() const { return ciphersOn_ && gameMode; }
  bool SendSeed(uint32_t seed);

  std::unique_ptr<uint8_t[]> send_;
  size_t sendLength_ = 0;
  // Bytes at the front of the send buffer already enciphered.
  size_t enciphered_ = 0;
  LoginStreamCipher loginCipher_;
  GameInputCipher inputCipher_;
  // 1 when the connection was opened with a seed (not an edit server).
  int ciphersOn_ = 0;
};

// The keep-alive, every frame: packet 0x73 once 61 seconds of the seconds
// clock have passed, counted from when world entry or game mode began; never
// at the login screens.
bool KeepAliveWanted();
void QueueKeepAlive();
