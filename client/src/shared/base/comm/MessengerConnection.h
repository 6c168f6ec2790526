// Where the game-master chat connection goes and when it lives.
//
// The server, its port, the account's number on it, the mail host of the
// account's address and the web window's first page are directives of this
// client's own in the global "ko.cfg" (MessengerServer, MessengerPort,
// MessengerAccount, MessengerMailHost, MessengerWebPage); they are read at
// each account login, which is when the account number is taken. Without a
// server, with the account -1 or with EnableMessenger off, the client never
// connects.
//
// The socket object is made at start-up and made anew at every return to the
// main menu (logout, a refused login, the logout reply), with the stores
// emptied and the account number back to -1; it is deleted at shut-down.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct MessengerSettings {
  std::string server;            // host name or dotted address; empty: none
  uint16_t port = 5300;
  int32_t account = -1;
  std::u16string mailHost;
  std::u16string webPage;
};

// The directives of a configuration file's text; the others are passed over.
MessengerSettings ParseMessengerSettings(std::string_view text);
// As last read (the defaults before the first login).
const MessengerSettings& GetMessengerSettings();
void SetMessengerSettingsForTests(const MessengerSettings& settings);

// The account login: the settings read from "ko.cfg" and the account number
// taken from them (-1 when the messenger is off or has no server).
void TakeMessengerAccount();
// Start-up: the socket object, unconnected.
void StartGMChatSocket();
// A return to the main menu: the socket made anew, the stores emptied, the
// account number -1.
void ResetGMChatConnection();
// Shut-down.
void StopGMChatSocket();
