/*
 * Reads the messenger's directives from the configuration text and hands them to what uses them. A
 * login parses "ko.cfg" into a MessengerSettings, applies it to the file-wide copy, the chat
 * server address and the mail host, and then sets the account number. A return to the main menu
 * replaces the socket object and empties the stores, but leaves the settings as last read until
 * the next login.
 */
#include "comm/MessengerConnection.h"

#include <cerrno>
#include <cstdlib>
#include <strings.h>

#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "comm/ContactList.h"
#include "comm/MailStore.h"
#include "comm/MessengerDesktop.h"
#include "comm/MessengerState.h"
#include "data/DataServices.h"
#include "net/GMSSock.h"
#include "platform/platform.h"

namespace {

MessengerSettings g_settings;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, const char* b) {
  // The lengths are compared first, because strncasecmp looks at a.size() bytes alone: without
  // that test "Messenger" would match "MessengerPort".
  return a.size() == strlen(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

// A whole decimal number inside [low, high], or nothing.
bool ReadNumber(std::string_view text, long low, long high, long* out) {
  // strtol needs a terminated string, and the view points into the middle of the file's text.
  const std::string s(text);
  // Without this test an empty value would read as 0, which is a valid account number.
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long v = strtol(s.c_str(), &end, 10);
  // Anything left after the digits refuses the whole value, so "5300x" gives nothing and *out
  // keeps what it held.
  if (errno != 0 || !end || *end || v < low || v > high) return false;
  *out = v;
  return true;
}

// The bytes widened one by one, as the configuration file holds no code
// page of its own.
std::u16string Widen(std::string_view text) {
  std::u16string out;
  // The step through uint8_t stops sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
  for (char c : text) out.push_back(char16_t(uint8_t(c)));
  return out;
}

}  // namespace

MessengerSettings ParseMessengerSettings(std::string_view text) {
  MessengerSettings out;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    // The first '=' splits the line, so a value may hold more of them. A line without one is
    // skipped.
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view name = Trim(line.substr(0, eq));
    const std::string_view value = Trim(line.substr(eq + 1));
    long number = 0;
    // A number out of range matches no later branch, so the field keeps its default or the value
    // of an earlier line. Of repeated valid directives the last one wins.
    if (SameName(name, "MessengerServer"))
      out.server = std::string(value);
    else if (SameName(name, "MessengerPort") && ReadNumber(value, 1, 65535, &number))
      out.port = uint16_t(number);
    else if (SameName(name, "MessengerAccount") && ReadNumber(value, -1, INT32_MAX, &number))
      out.account = int32_t(number);
    else if (SameName(name, "MessengerMailHost"))
      out.mailHost = Widen(value);
    else if (SameName(name, "MessengerWebPage"))
      out.webPage = Widen(value);
  }
  return out;
}

const MessengerSettings& GetMessengerSettings() { return g_settings; }

namespace {

void Apply(const MessengerSettings& settings) {
  g_settings = settings;
  SetGMChatServer(settings.server, settings.port);
  MessengerMailHost = settings.mailHost;
}

}  // namespace

void SetMessengerSettingsForTests(const MessengerSettings& settings) { Apply(settings); }

void TakeMessengerAccount() {
  std::vector<uint8_t> bytes;
  const std::string path = DataServicesSlot::Get().FindFile("ko.cfg");
  MessengerSettings settings;
  if (!path.empty() && plat::ReadWholeFile(path, &bytes))
    settings = ParseMessengerSettings(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  // Applied even when no file was read: the defaults then replace the settings of the login
  // before.
  Apply(settings);
  const bool usable = g_Config.enableMessenger && !settings.server.empty();
  MessengerAccountNumber = usable ? settings.account : -1;
  if (usable && settings.account >= 0)
    KOReport::message("TakeMessengerAccount: account %d on %s:%u.\n", int(settings.account),
                      settings.server.c_str(), unsigned(settings.port));
}

void StartGMChatSocket() { CreateGMSSock(); }

void ResetGMChatConnection() {
  DeleteGMSSock();
  MessengerFreeMessages();
  MessengerFreeContacts();
  CreateGMSSock();
  MessengerAccountNumber = -1;
  ForgetMessengerDesktopReopen();
}

void StopGMChatSocket() { DeleteGMSSock(); }
