// The line protocol of the game-master chat connection (net/GMSSock.h), which
// carries game-master chat, the messenger's mail and contacts and its web
// pages. A line is UTF-16 text ended on the wire by one U+0000 unit; CR LF
// pairs occur inside lines.
//
// Outgoing lines are built from a command number and a text: a two-letter
// prefix, the text and CR LF. Incoming lines are told apart by their first
// two units, case aside; the argument starts at the fifth unit (the fourth for
// "/K"), so the server writes two separators after the command ("/i: 42 Ann")
// and the third and fourth units are never looked at.
//
// Main thread only: lines come from the socket's poll in the network pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The command numbers of outgoing lines.
namespace gmcmd {
constexpr int kEcho = 0;            // "ECHO: " + text (every number not listed)
constexpr int kWebPage = 1;         // "/g " + address
constexpr int kContacts = 2;        // "/b "
constexpr int kStoreContact = 3;    // "/a " + own address + contact text
constexpr int kDeleteCard = 4;      // "/d " + contact text
constexpr int kDeleteGivenCard = 5; // "/v " + contact text
constexpr int kMessageBody = 6;     // "/r " + message number
constexpr int kSendMail = 7;        // "/x" CR LF + mail text
constexpr int kDeleteMessage = 8;   // "/o " + message number
constexpr int kMessageList = 9;     // "/s "; sets MessengerListState to 1
constexpr int kAcceptChat = 10;     // "/i " + session + " " + name
constexpr int kEndChat = 11;        // "/e " + session + " " + name
constexpr int kChatLine = 12;       // "/m " + session + " " + name + " " + text
constexpr int kListClosed = 13;     // "/y "
constexpr int kMarkRead = 14;       // "/j " + message number + " 1"
constexpr int kQuery = 15;          // "/q " + text
}  // namespace gmcmd

// An outgoing line with its terminator holds at most this many units.
constexpr size_t kGMChatLineUnits = 32000;
// An incoming line is taken up to the socket's receive buffer: a message list
// of many messages or a long web page is one line.
constexpr size_t kGMChatIncomingUnits = 524288 / 2;
// The game master's name and the other short fields.
constexpr size_t kGMChatNameUnits = 255;

constexpr const char16_t* kGMChatEndedText = u"The GM has ended this chat session.";
constexpr const char16_t* kGMChatOfferText = u"A GM is requesting a chat session.";
constexpr const char* kNewMessageText = "You have a new message.";
// A mail or other line of the player's that did not go out.
constexpr const char* kMailNotSentText = "The message could not be sent.";
constexpr int kNoticeHue = 43;
constexpr int kNoticeFont = 3;
constexpr int kNewMessageHue = 0;
constexpr int kNewMessageFont = 3;
// The boxes the dispatcher opens: their size and result codes.
constexpr int kGMChatBoxWidth = 150;
constexpr int kGMChatBoxHeight = 100;
constexpr int kGMChatEndedCode = 0;
constexpr int kGMChatOfferCode = 51;

// Appends the line of the command to `line` (which the caller has emptied):
// prefix, text where the command has one, CR LF. Commands 2, 9 and 13 ignore
// the text; formatting 9 sets MessengerListState to 1. A line that would
// not fit in kGMChatLineUnits with its terminator is not written (false). A
// null line does nothing.
bool GMChatFormatCommand(std::u16string* line, int command, std::u16string_view text);
// Formats and queues the line on the chat socket: the bytes queued, 0 (and
// nothing sent) without a made connection or when the line does not fit.
int GMChatSendCommandW(int command, std::u16string_view text);
// Every byte of the 8-bit text widened to one unit, without a code page.
int GMChatSendCommand(int command, const char* text);
// Lines queued went nowhere (the connection dropped first): the journal
// says kMailNotSentText.
void GMChatReportNotSent();

// The text of commands 10, 11 and 12: the session number in decimal, a
// blank and the game master's name.
std::u16string GMChatSessionText(int32_t session, std::u16string_view name);
// The own address commands 3 and the mail's From line start with:
// "<" + MessengerAccountNumber + "@" + mail host + "> ".
std::u16string MessengerOwnAddress();

// One complete incoming line: the bytes before its terminator, two per unit,
// low byte first. Units from a U+0000 on and a last odd byte are not read.
void GMChatHandleLine(const uint8_t* bytes, size_t size);

// The argument of an incoming line: from the unit at `offset` (0-based), or
// empty for a line shorter than that.
std::u16string_view GMChatArgument(std::u16string_view line, size_t offset);
// The game master's name after the session number: the first word passed
// over up to a blank, one blank skipped, the rest cut to `maxUnits`.
std::u16string_view GMChatAfterFirstWord(std::u16string_view argument, size_t maxUnits);
