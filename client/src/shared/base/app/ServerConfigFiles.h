// Configuration files that the server keeps for the client. The server turns
// the service on or off through bit 1 of the character-list flags.
#pragma once

class ServerConfigFiles {
 public:
  static void SetEnabled(bool on);
  static bool IsEnabled();
  // The character list's choice of the server's copies over the local ones;
  // world entry sends it in the play request.
  static void SetUseServerCopy(bool on);
  static bool GetUseServerCopy();
};
