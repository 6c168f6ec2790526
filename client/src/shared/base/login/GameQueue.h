// The server list of the game queue: the shards to connect to at once, one
// name a line, read from "servers.txt" in the installation folder or, when
// that is missing, fetched from the game-queue web server into
// "servers.tmp". Each listed shard gets a connection of its own
// (CApp::ConnectToShard).
//
// "Log in" clears the `GlobalQueue` flag before it would test it, so the
// login road never takes this path; the fetch is here for the flag's owner.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Where the list is fetched from. The host and the user part of the path
// are settings of the product key ("GameQueueHost", "GameQueueUser"); the
// default host is this machine, so that an unconfigured client sends the
// account name nowhere else.
struct GameQueueAddress {
  static constexpr const char* kDefaultHost = "localhost";
  static constexpr const char* kDefaultUser = "kestra";
  static constexpr uint16_t kWebPort = 80;
  std::string host = kDefaultHost;
  std::string user = kDefaultUser;
  uint16_t port = kWebPort;
};
GameQueueAddress GameQueueSettings();

// A line of the list is cut at this length.
constexpr size_t kServerListLineMax = 255;

// The shard names of a list: each line with its trailing characters below
// '!' cut, empty lines and lines beginning with '#' left out.
std::vector<std::string> ParseServerListLines(std::string_view text);

// The request line for the account: "GET /~user/login.pl?acctname=..." and
// an empty line.
std::string GameQueueRequest(const std::string& user, const char* account);

// Reads or fetches the list, connects to every shard in it and closes the
// status box; the number of shards. The failures are told as system
// messages and give 0.
int32_t FetchServerList();
int32_t FetchServerList(const GameQueueAddress& queue);
