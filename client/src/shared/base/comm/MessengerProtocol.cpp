/*
 * Builds outgoing chat lines from command numbers and hands received lines to the messenger's
 * handlers. Sending narrows to GMChatFormatCommand, which finds the prefix in one table and
 * refuses a line that is too long, and the result is queued on gGMSSock. Receiving decodes the
 * bytes in GMChatHandleLine and picks a handler by the second unit from another table. Both
 * directions touch MessengerListState: it is 1 from the request for a list until HandleMessageList
 * sets it to 2.
 */
#include "comm/MessengerProtocol.h"

#include <array>

#include "app/WideText.h"
#include "comm/CommServices.h"
#include "comm/MailStore.h"
#include "comm/MessengerProtocol_local.h"
#include "comm/MessengerState.h"
#include "comm/MessengerWebGump.h"
#include "comm/TextManager.h"
#include "net/GMSSock.h"

namespace {

constexpr std::u16string_view kLineEnd = u"\r\n";

// The prefix of every command that has one; the rest fall to "ECHO: ".
struct CommandPrefix {
  int command;
  const char16_t* prefix;
  bool takesText;
};
constexpr std::array<CommandPrefix, 15> kPrefixes = {{
    {gmcmd::kWebPage, u"/g ", true},
    {gmcmd::kContacts, u"/b ", false},
    {gmcmd::kStoreContact, u"/a ", true},
    {gmcmd::kDeleteCard, u"/d ", true},
    {gmcmd::kDeleteGivenCard, u"/v ", true},
    {gmcmd::kMessageBody, u"/r ", true},
    // The mail text begins on the line after the command.
    {gmcmd::kSendMail, u"/x\r\n", true},
    {gmcmd::kDeleteMessage, u"/o ", true},
    {gmcmd::kMessageList, u"/s ", false},
    {gmcmd::kAcceptChat, u"/i ", true},
    {gmcmd::kEndChat, u"/e ", true},
    {gmcmd::kChatLine, u"/m ", true},
    {gmcmd::kListClosed, u"/y ", false},
    {gmcmd::kMarkRead, u"/j ", true},
    {gmcmd::kQuery, u"/q ", true},
}};

// The incoming commands in the order they are tried, with where their
// argument starts.
using LineHandler = void (*)(std::u16string_view line, std::u16string_view argument);
struct IncomingCommand {
  char16_t letter;
  size_t argumentAt;
  LineHandler handler;
};

void HandleNotice(std::u16string_view line, std::u16string_view);
void HandleMessagesWaiting(std::u16string_view, std::u16string_view);

// The web window's pages; without the window both do nothing.
void HandleWebPage(std::u16string_view, std::u16string_view argument) { MessengerWebPageArrived(argument); }
void HandleWebPageFailed(std::u16string_view, std::u16string_view) { MessengerWebPageFailed(); }

// Letters stand in lower case because GMChatHandleLine lowers the received one before comparing;
// an upper-case entry would never match.
constexpr std::array<IncomingCommand, 10> kIncoming = {{
    {u'h', 4, HandleWebPage},
    {u'f', 4, HandleWebPageFailed},
    {u'e', 4, messenger::HandleChatEnded},
    {u'i', 4, messenger::HandleChatOffer},
    {u'm', 4, messenger::HandleChatLine},
    {u'p', 4, HandleMessagesWaiting},
    {u'b', 4, messenger::HandleContactList},
    {u's', 4, messenger::HandleMessageList},
    // A notice's text starts one unit earlier: the server writes one
    // separator after "/K".
    {u'k', 3, HandleNotice},
    {u'r', 4, messenger::HandleMessageBody},
}};

// Reads the whole line instead of the argument: "/K Down at 5" followed by CR LF shows "Down at
// 5".
void HandleNotice(std::u16string_view line, std::u16string_view) {
  // The notice ends at its first CR or LF: the journal shows one line.
  std::u16string text(GMChatArgument(line, 3));
  const size_t end = text.find_first_of(u"\r\n");
  if (end != std::u16string::npos) text.resize(end);
  // A notice with nothing before its line end has nothing to show.
  if (text.empty()) return;
  SystemMessageUnicode(kNoticeHue, kNoticeFont, text.c_str(), nullptr);
}

void HandleMessagesWaiting(std::u16string_view, std::u16string_view) {
  MessengerListState = 1;
  if (gGMSSock) GMChatSendCommandW(gmcmd::kMessageList, {});
}

}  // namespace

bool GMChatFormatCommand(std::u16string* line, int command, std::u16string_view text) {
  if (!line) return false;
  const CommandPrefix* found = nullptr;
  for (const CommandPrefix& p : kPrefixes)
    if (p.command == command) found = &p;
  const std::u16string_view prefix = found ? found->prefix : u"ECHO: ";
  const bool takesText = !found || found->takesText;
  if (command == gmcmd::kMessageList) MessengerListState = 1;

  std::u16string_view suffix = kLineEnd;
  // The suffix carries the read flag, so message 42 goes out as "/j 42 1" and CR LF.
  if (command == gmcmd::kMarkRead) suffix = u" 1\r\n";
  // Measured before anything is appended, so a refused line leaves the caller's string as it was.
  // With a three-unit prefix, CR LF and the terminator, an empty line has room for 31994 units of
  // text.
  const size_t units = prefix.size() + (takesText ? text.size() : 0) + suffix.size();
  // The terminator the socket adds needs its unit too.
  if (line->size() + units + 1 > kGMChatLineUnits) return false;
  line->append(prefix);
  if (takesText) line->append(text);
  line->append(suffix);
  return true;
}

int GMChatSendCommandW(int command, std::u16string_view text) {
  if (!gGMSSock) return 0;
  std::u16string line;
  line.reserve(kGMChatLineUnits);
  if (!GMChatFormatCommand(&line, command, text)) return 0;
  return gGMSSock->QueueText(line.c_str());
}

int GMChatSendCommand(int command, const char* text) {
  std::u16string wide;
  // A null text counts as empty. The cast through uint8_t keeps byte 0xE9 at U+00E9 where char is
  // signed. Copying stops at 31999 units, which is still too long once a prefix is added, so an
  // overlong text is refused and not sent cut short.
  for (const char* p = text; p && *p && wide.size() + 1 < kGMChatLineUnits; ++p)
    wide.push_back(char16_t(uint8_t(*p)));
  return GMChatSendCommandW(command, wide);
}

void GMChatReportNotSent() { SpeechOut().SystemMessage(kMailNotSentText, kNewMessageHue, kNewMessageFont); }

// Session 42 and "Ann" give "42 Ann", the form GMChatAfterFirstWord takes apart again.
std::u16string GMChatSessionText(int32_t session, std::u16string_view name) {
  char16_t number[kIntToWideMaxUnits];
  IntToWide(session, number, 10);
  std::u16string text(number);
  text += u' ';
  text.append(name);
  return text;
}

std::u16string MessengerOwnAddress() {
  char16_t number[kIntToWideMaxUnits];
  IntToWide(MessengerAccountNumber, number, 10);
  return u"<" + std::u16string(number) + u"@" + MessengerMailHost + u"> ";
}

// The test is needed because substr throws when the offset lies past the end.
std::u16string_view GMChatArgument(std::u16string_view line, size_t offset) {
  return offset < line.size() ? line.substr(offset) : std::u16string_view();
}

// "42 Ann Lee" gives "Ann Lee". Without a blank the position ends at the size, where substr is
// still valid and returns nothing.
std::u16string_view GMChatAfterFirstWord(std::u16string_view argument, size_t maxUnits) {
  size_t at = 0;
  while (at < argument.size() && argument[at] != u' ') ++at;
  if (at < argument.size()) ++at;
  std::u16string_view rest = argument.substr(at);
  return rest.substr(0, std::min(rest.size(), maxUnits));
}

void GMChatHandleLine(const uint8_t* bytes, size_t size) {
  if (!bytes) return;
  std::u16string line;
  const size_t limit = std::min(size / 2, kGMChatIncomingUnits);
  for (size_t i = 0; i < limit; ++i) {
    // Put together byte by byte, so neither the buffer's alignment nor the machine's byte order
    // matters.
    const char16_t unit = char16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    if (unit == 0) break;
    line.push_back(unit);
  }
  if (line.size() < 2 || line[0] != u'/') return;
  const char16_t letter = WideToLowerChar(line[1]);
  for (const IncomingCommand& c : kIncoming) {
    if (c.letter != letter) continue;
    // Both views point into the local line, so a handler must copy what it keeps beyond the call.
    // A letter missing from the table drops the line silently.
    c.handler(line, GMChatArgument(line, c.argumentAt));
    return;
  }
}
