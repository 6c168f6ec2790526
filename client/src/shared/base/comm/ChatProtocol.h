// The conference chat's protocol: the chat window is the server's to drive.
//
// The client asks for the chat with 0xB5 (its chat name, or none when it
// wants the server to ask for one); the server answers with chat commands
// 0xB2 (a sub-command and two texts) that open the name dialog or the window
// and fill its lists, and chat texts 0xB3; every line the player types goes
// back as a chat action 0xB3 (a code letter and its argument). Every text
// the chat shows comes from the language section "chat" by entry number;
// the client holds only the literal "Error".
//
// There is at most one chat window, known process-wide; packets that need
// it are dropped while there is none. Main thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/ServiceSlot.h"
#include "gumps/DesktopFile.h"
#include "net/ClientPackets.h"
#include "net/PacketCodec.h"

class ChatGump;
class ChatTextBox;

constexpr uint8_t kPacketChatCommand = 0xB2;
constexpr uint8_t kPacketChatText = 0xB3;
constexpr uint8_t kPacketChatOpen = 0xB5;
constexpr uint8_t kPacketKeepAliveAnswer = 0x73;

// 0xB5: the id, a 0 byte, the name as 30 units, two 0 bytes.
constexpr size_t kChatOpenLength = 64;
constexpr size_t kChatNameUnits = 30;
// Each text of a chat command is kept to this many units (a buffer of 1024
// with its terminator); the rest of a longer one is read and dropped.
constexpr size_t kChatTextUnits = 1023;
// The conference menu, item 0 included: the drop list holds no more lines.
constexpr size_t kMaxConferences = 2048;

// The entries of the section "chat" the chat reads.
namespace chatentry {
constexpr int32_t kNewConference = 0;
constexpr int32_t kNoConference = 1;
constexpr int32_t kCommands = 2;
constexpr int32_t kNameTitle = 16, kNameLabel = 17;
constexpr int32_t kConferenceTitle = 18, kConferenceName = 19, kConferencePassword = 20;
// A server sub-command's template is entry sub-command + 20.
constexpr int32_t kTemplateBase = 20;
constexpr int32_t kJoinWord = 65;
constexpr int32_t kWelcome = 94;
constexpr int32_t kJoined = 95;
// The titles of the command menu's argument dialogs: entry 96 + k.
constexpr int32_t kArgumentTitles = 96;
}  // namespace chatentry

// The server's sub-commands that are not message templates.
namespace chatsub {
constexpr uint16_t kUserLeft = 3;
constexpr uint16_t kMessage = 37, kMessageOther = 38, kPrivate = 39;
constexpr uint16_t kLastTemplate = 41;
constexpr uint16_t kAddConference = 1000, kRemoveConference = 1001;
constexpr uint16_t kAskName = 1003, kClose = 1004, kOpen = 1005;
constexpr uint16_t kUser = 1006, kRemoveUser = 1007, kClearUsers = 1008, kJoined = 1009;
}  // namespace chatsub

// The client's own action codes, beside the command words' letters.
constexpr char16_t kChatCodeMessage = u'a';
constexpr char16_t kChatCodeCreate = u'c';
constexpr char16_t kChatCodeLeave = u'X';

// One row of the action table: the command word's entry and its code, in
// the order in which a typed line is tried against them.
struct ChatActionRow {
  int32_t entry;
  char16_t code;
};
constexpr size_t kChatActionRows = 28;
const std::array<ChatActionRow, kChatActionRows>& ChatActionTable();

// The command menu: the label entries and their command entries, in order.
constexpr size_t kChatCommandItems = 10;
struct ChatMenuEntries {
  int32_t label;
  int32_t command;
};
const std::array<ChatMenuEntries, kChatCommandItems>& ChatCommandMenuEntries();

// The text of a "chat" entry; empty when the section lacks it.
std::u16string ChatEntry(int32_t entry);

// 0xB2, server to client: u16 length, u16 sub-command, language code (3
// letters and a NUL), two UTF-16 texts each ending with a 0 unit.
struct ChatCommandFields {
  uint16_t sub = 0;
  char language[4] = {};
  std::u16string one, two;
};
ChatCommandFields ReadChatCommand(const PacketView& packet);

// 0xB3, server to client: u16 length, language code, u16 message type,
// UTF-16 text ending with a 0 unit.
struct ChatTextFields {
  char language[4] = {};
  uint16_t type = 0;
  std::u16string text;
};
ChatTextFields ReadChatText(const PacketView& packet);

// The colours of a message type: the text's, and the name's (drawn as the
// line's selection).
struct ChatColours {
  uint16_t text = 0, name = 0;
};
ChatColours ChatTypeColours(int32_t type);

// A template filled: "%1" becomes `one` (its first and last positions in
// the result are the range, -1 and -1 when it is empty or absent) and "%"
// with any other character becomes `two`.
struct ChatFilled {
  std::u16string text;
  int32_t first = -1, last = -1;
};
ChatFilled FillChatTemplate(const std::u16string& pattern, const std::u16string& one, const std::u16string& two);

// The sender of a user message: string 1 is a status digit and the name.
// An empty string 1 is type 0 with no name; the own name is type 4.
struct ChatSender {
  int32_t type = 0;
  std::u16string name;
};
ChatSender ReadChatSender(const std::u16string& one, const std::u16string& ownName);

// A typed line as its action: the first command word whose text (less its
// last character) starts the line, case aside, gives the code, and the
// rest of the line (one space skipped) the argument; else code 'a' and the
// whole line.
struct ChatAction {
  char16_t code = kChatCodeMessage;
  std::u16string argument;
};
ChatAction ChatActionOf(const std::u16string& line);

// The conference menu item's command: the join word, the quoted name and
// ' ' (a password follows) or '$' (sent at once).
std::u16string ConferenceCommand(const std::u16string& name, bool password);

ClientPacket BuildChatOpenPacket(const std::u16string& name);
// 0xB3, client to server: the client's language code, the code unit, the
// argument and a 0 unit.
ClientPacket BuildChatActionPacket(const char* language, char16_t code, const std::u16string& argument);

// Both only while a game connection exists.
void SendChatOpen(const std::u16string& name);
void SendChatAction(char16_t code, const std::u16string& argument);
// A line typed in the input box.
void SendChatLine(const std::u16string& line);

// The chat window, or null.
ChatGump* TheChatGump();
void SetChatGump(ChatGump* gump);

// Asks the server for the chat (an empty name: it asks for one), unless a
// window exists, which comes to the front instead.
void OpenChatOrRaise();

// The translation engine's reply to a chat line: "name: text" in the text
// area the request named, when it is still the chat window's.
void AddTranslatedLine(void* textArea, uint32_t unused, const char16_t* name, const char16_t* translated);

// The handlers: 0xB2, 0xB3; 0xB5 and the keep-alive's answer 0x73 are read
// as their one byte and ignored.
void HandleChatCommand(const PacketView& packet);
void HandleChatText(const PacketView& packet);
void HandleChatIgnored(const PacketView& packet);

// The chat window's record of the desktop (tag 10): its restore asks the
// server for the channel window again, its describe takes the window's place.
class ChatDesktopRecords : public DesktopRecordOwner {};
using ChatDesktopRecordsSlot = ServiceSlot<ChatDesktopRecords>;
void InstallChatWindows();
