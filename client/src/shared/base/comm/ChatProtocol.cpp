/*
 * Turns the server's chat packets into calls on the chat window and its text boxes, and the
 * player's typed lines into outgoing packets. A handler decodes its packet into plain fields,
 * picks a template and colours, then adds, recolours or removes lines in the boxes. A typed line
 * is matched against the command words, built into a packet and sent if there is a game
 * connection. Both ways of opening the chat from here only ask the server; the window itself is
 * opened when its answer arrives. The window pointer is looked up afresh for each packet and
 * translation reply.
 */
#include "comm/ChatProtocol.h"

#include <algorithm>
#include <cstring>

#include "app/KOCfg.h"
#include "app/WideText.h"
#include "comm/ChatGump.h"
#include "data/LanguageManager.h"
#include "data/LanguageTranslationServer.h"
#include "gumps/DesktopFile.h"
#include "gumps/GumpManager.h"
#include "login/CreationText.h"
#include "net/NetServices.h"
#include "net/PacketFields.h"
#include "net/PacketManager.h"

namespace {

// Null until SetChatGump stores a window. This code never clears it by itself, so whoever owns the
// window must keep it in step.
ChatGump* g_chatGump = nullptr;

// The user's language code as the chat's packets carry it: 3 letters and a
// NUL, zeros when there is none.
void UserLanguage(char out[4]) {
  // Clearing all four first leaves a NUL behind the at most three letters copied below.
  std::memset(out, 0, 4);
  if (const char* code = LanguageManager::getUserLanguageCodeString())
    std::memcpy(out, code, strnlen(code, 3));
}

// UTF-16 units up to a 0 unit or the packet's end, the first `most` kept;
// pos moves past the terminator.
std::u16string ReadWide(const PacketView& packet, int32_t& pos, size_t most) {
  // Units beyond the limit are still read, so pos ends after the terminator and the next text
  // starts in the right place. A packet that ends without a terminator gives the text read so far.
  std::u16string text;
  uint16_t unit = 0;
  while (PacketReadShort(packet, pos, unit) && unit != 0)
    if (text.size() < most) text += char16_t(unit);
  return text;
}

// A language code as a line's tag.
std::u16string Tag(const char* code) { return std::u16string(code, code + strnlen(code, 3)); }

// Copies up to three letters and leaves out[3] at zero whatever the packet holds there. With fewer
// than four bytes left the code stays empty.
void ReadLanguage(const PacketView& packet, int32_t& pos, char out[4]) {
  std::memset(out, 0, 4);
  const uint8_t* at = nullptr;
  if (PacketReadBytes(packet, pos, at, 4) == 4)
    for (int i = 0; i < 3 && at[i]; ++i) out[i] = char(at[i]);
  else
    pos += 4;
}

// Compares the first n units; the caller must keep n within the word's length, since only the
// line's length is checked here.
bool StartsIgnoringCase(const std::u16string& line, const std::u16string& word, size_t n) {
  if (line.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (WideToLowerChar(line[i]) != WideToLowerChar(word[i])) return false;
  return true;
}

// Every send and the name dialog ask this first, so without a game socket they do nothing.
bool GameConnection() { return NetServicesSlot::Get().HasGameSocket(); }

// A system line: template (sub-command + 20) from both texts, no range.
void SystemLine(ChatGump& chat, const ChatCommandFields& c) {
  // Sub-command 3, for example, takes its template from entry 23.
  const ChatFilled filled = FillChatTemplate(ChatEntry(chatentry::kTemplateBase + c.sub), c.one, c.two);
  const uint16_t colour = uint16_t(g_Config.chatColorSystemMessage);
  chat.textArea->AddLine(filled.text, colour, colour, -1, -1, nullptr);
}

// Shows a player's message: the sender's status digit picks the colours, and the range of the name
// in the filled template becomes the line's selection, so the name gets its own colour. If the
// translation engine takes the line, nothing is added here and AddTranslatedLine adds it later.
void UserMessage(ChatGump& chat, const ChatCommandFields& c) {
  if (c.sub == chatsub::kPrivate) chat.MarkNewMessage();
  const ChatSender sender = ReadChatSender(c.one, chat.ownName);
  const ChatFilled filled = FillChatTemplate(ChatEntry(chatentry::kTemplateBase + c.sub), sender.name, c.two);
  // A line in another language waits for the engine; its answer is the line.
  if (TranslationEnabled() && LanguageTranslationServer::setTargetLanguageCode(c.language) &&
      LanguageTranslationServer::translate(sender.name.c_str(), c.two.c_str(), AddTranslatedLine, chat.textArea,
                                           0) != -1)
    return;
  const ChatColours colours = ChatTypeColours(sender.type);
  chat.textArea->AddLine(filled.text, colours.text, colours.name, filled.first, filled.last, Tag(c.language).c_str());
}

// Adds a conference to the menu, or refreshes the one with the same name. The search starts at 1
// because item 0 is not a conference, and it comes before the size check so that a full menu still
// takes updates. The last unit of the command is the one ConferenceCommand sets: a space waits for
// a password, '$' sends at once.
void AddConference(ChatGump& chat, const ChatCommandFields& c) {
  const bool password = !c.two.empty() && c.two[0] == u'1';
  for (size_t i = 1; i < chat.conferences.size(); ++i) {
    ChatMenuItem& item = chat.conferences[i];
    if (item.label != c.one) continue;
    if (!item.command.empty()) item.command.back() = password ? u' ' : u'$';
    return;
  }
  if (chat.conferences.size() >= kMaxConferences) return;
  chat.conferences.push_back({c.one, ConferenceCommand(c.one, password)});
}

// Item 0 is never removed, and an unknown name changes nothing.
void RemoveConference(ChatGump& chat, const std::u16string& name) {
  auto& items = chat.conferences;
  for (size_t i = 1; i < items.size(); ++i)
    if (items[i].label == name) {
      items.erase(items.begin() + ptrdiff_t(i));
      return;
    }
}

// The first unit is a status digit and the rest the name: "2Ann" shows Ann in the muted colour.
// UpdateLine adds the name when the list lacks it, so one sub-command serves both new users and
// changes of status.
void UpdateUser(ChatGump& chat, const std::u16string& one) {
  if (one.empty()) return;
  const char16_t status = one[0];
  const std::u16string name = one.substr(1);
  int32_t colour = g_Config.chatColorName;
  if (status == u'1' || status == u'3') colour = g_Config.chatColorOpsName;
  if (status == u'2') colour = g_Config.chatColorMutedName;
  chat.userList->UpdateLine(name, uint16_t(colour), 0, -1, -1, nullptr);
}

void ShowConference(ChatGump& chat, const std::u16string& text) {
  chat.conferenceLine->AddLine(text, uint16_t(g_Config.chatColorMenuOption), 0, -1, -1, nullptr);
}

// The chat-name dialog: the server asks for a name before it opens the
// window; its OK sends 0xB5 with the name.
void AskName() {
  if (CGumpManager::deletingChildren || !GameConnection()) return;
  new ChatDialog(nullptr, -1, ChatEntry(chatentry::kNameTitle), ChatEntry(chatentry::kNameLabel), nullptr);
}

// 37 to 39 are left out because they are user messages, which need the sender split off first.
bool IsTemplateLine(uint16_t sub) {
  return (sub >= 1 && sub <= 36) || sub == 40 || sub == 41;
}

}  // namespace

// The table is built on the first call. The loop fills 25 rows, entries 65 to 89 with codes 'b' to
// 'z', and three more make the 28 of kChatActionRows; a row added here needs that constant raised
// too.
const std::array<ChatActionRow, kChatActionRows>& ChatActionTable() {
  static const std::array<ChatActionRow, kChatActionRows> table = [] {
    std::array<ChatActionRow, kChatActionRows> t{};
    size_t n = 0;
    // Entry 65 + i gives 'b' + i; three words more follow, out of order.
    for (int32_t i = 0; i <= 24; ++i) t[n++] = {chatentry::kJoinWord + i, char16_t(u'b' + i)};
    t[n++] = {92, u'z'};
    t[n++] = {93, u'z'};
    t[n++] = {90, u'A'};
    return t;
  }();
  return table;
}

const std::array<ChatMenuEntries, kChatCommandItems>& ChatCommandMenuEntries() {
  static constexpr std::array<ChatMenuEntries, kChatCommandItems> kItems = {{
      {3, 68}, {4, 71}, {5, 84}, {6, 83}, {7, 80}, {9, 72}, {10, 73}, {11, 75}, {12, 76}, {14, 85},
  }};
  return kItems;
}

std::u16string ChatEntry(int32_t entry) { return SectionText("chat", entry); }

// The order of these reads is the packet's layout; each one moves pos on for the next.
ChatCommandFields ReadChatCommand(const PacketView& packet) {
  ChatCommandFields c;
  int32_t pos = 0;
  c.sub = FieldU16(packet, pos);
  ReadLanguage(packet, pos, c.language);
  c.one = ReadWide(packet, pos, kChatTextUnits);
  c.two = ReadWide(packet, pos, kChatTextUnits);
  return c;
}

ChatTextFields ReadChatText(const PacketView& packet) {
  ChatTextFields t;
  int32_t pos = 0;
  ReadLanguage(packet, pos, t.language);
  t.type = FieldU16(packet, pos);
  t.text = ReadWide(packet, pos, kChatTextUnits);
  return t;
}

// Types 1 to 3 are the status digits of a sender, and 4 is what ReadChatSender gives the player's
// own lines. Unknown types get the ordinary colours.
ChatColours ChatTypeColours(int32_t type) {
  const ConfigState& c = g_Config;
  auto pair = [](int32_t text, int32_t name) { return ChatColours{uint16_t(text), uint16_t(name)}; };
  switch (type) {
    case 1:
    case 3: return pair(c.chatColorOpsText, c.chatColorOpsName);
    case 2: return pair(c.chatColorMutedText, c.chatColorMutedName);
    case 4: return pair(c.chatColorSelfText, c.chatColorSelfName);
    case 5: return pair(c.chatColorSystemMessage, c.chatColorSystemMessage);
    default: return pair(c.chatColorText, c.chatColorName);
  }
}

// The range is inclusive and comes from the first "%1" alone. "%1: %2" with "Ann" and "hi" gives
// "Ann: hi" with first 0 and last 2. A '%' at the very end is kept as text.
ChatFilled FillChatTemplate(const std::u16string& pattern, const std::u16string& one, const std::u16string& two) {
  ChatFilled out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != u'%' || i + 1 >= pattern.size()) {
      out.text += pattern[i];
      continue;
    }
    ++i;
    if (pattern[i] == u'1') {
      if (!one.empty() && out.first < 0) {
        out.first = int32_t(out.text.size());
        out.last = out.first + int32_t(one.size()) - 1;
      }
      out.text += one;
    } else {
      out.text += two;
    }
  }
  return out;
}

// "1Ann" gives type 1 and the name Ann. The own name is tested last, so it overrides the status
// digit.
ChatSender ReadChatSender(const std::u16string& one, const std::u16string& ownName) {
  ChatSender s;
  if (one.empty()) return s;
  s.type = int32_t(one[0]) - int32_t(u'0');
  s.name = one.substr(1);
  if (s.name == ownName) s.type = 4;
  return s;
}

// The first matching row wins, so the table's order matters where one word begins another. If a
// word were "/join ", n would be 5 and the line /JOIN "Trade" would give that row's code with
// "Trade", quotes included, as the argument.
ChatAction ChatActionOf(const std::u16string& line) {
  for (const ChatActionRow& row : ChatActionTable()) {
    const std::u16string word = ChatEntry(row.entry);
    // The word's last character (a space, or '$') takes no part.
    if (word.empty()) continue;
    // Empty words are skipped above, since this subtraction would wrap around for them.
    const size_t n = word.size() - 1;
    if (!StartsIgnoringCase(line, word, n)) continue;
    size_t from = n;
    if (from < line.size() && line[from] == u' ') ++from;
    return {row.code, line.substr(from)};
  }
  return {kChatCodeMessage, line};
}

// The quotes keep a name with spaces together. The final '$' is what ChatTextBox::SetLastLine
// takes off and treats as Enter.
std::u16string ConferenceCommand(const std::u16string& name, bool password) {
  return ChatEntry(chatentry::kJoinWord) + u'"' + name + u'"' + (password ? u' ' : u'$');
}

// A longer name is cut to 30 units and a shorter one padded with zeros, so the length is fixed: 1
// + 1 + 60 + 2 = 64 bytes.
ClientPacket BuildChatOpenPacket(const std::u16string& name) {
  PacketBuilder p(kPacketChatOpen);
  PacketWriteByte(p, 0);
  for (size_t i = 0; i < kChatNameUnits; ++i) PacketWriteShort(p, i < name.size() ? name[i] : 0);
  PacketWriteShort(p, 0);
  return p.Finish();
}

// An argument too long for the builder gives an empty packet, which SendChatAction drops rather
// than send a cut line.
ClientPacket BuildChatActionPacket(const char* language, char16_t code, const std::u16string& argument) {
  PacketBuilder p(kPacketChatText);
  char lang[4] = {};
  if (language) std::memcpy(lang, language, strnlen(language, 3));
  PacketWriteBytes(p, lang, 4);
  PacketWriteShort(p, code);
  for (char16_t u : argument) PacketWriteShort(p, u);
  PacketWriteShort(p, 0);
  return p.overflowed() ? ClientPacket() : p.Finish();
}

void SendChatOpen(const std::u16string& name) {
  if (!GameConnection()) return;
  NetServicesSlot::Get().SendPacket(BuildChatOpenPacket(name));
}

void SendChatAction(char16_t code, const std::u16string& argument) {
  if (!GameConnection()) return;
  char lang[4];
  UserLanguage(lang);
  const ClientPacket packet = BuildChatActionPacket(lang, code, argument);
  if (!packet.empty()) NetServicesSlot::Get().SendPacket(packet);
}

// A line without a command word goes out whole as code 'a'.
void SendChatLine(const std::u16string& line) {
  const ChatAction action = ChatActionOf(line);
  SendChatAction(action.code, action.argument);
}

ChatGump* TheChatGump() { return g_chatGump; }
void SetChatGump(ChatGump* gump) { g_chatGump = gump; }

void OpenChatOrRaise() {
  if (ChatGump* chat = TheChatGump()) {
    chat->Raise();
    return;
  }
  SendChatOpen(u"");
}

// The text area is compared by address and not read through, so a reply arriving after its window
// has closed is dropped. With the name Ann, "Annhello" becomes "Ann: hello". The tag is the user's
// own language, as the text is now in it.
void AddTranslatedLine(void* textArea, uint32_t, const char16_t* name, const char16_t* translated) {
  ChatGump* chat = TheChatGump();
  if (!chat || chat->textArea != textArea || !translated) return;
  const std::u16string who = name ? name : u"";
  std::u16string text = translated;
  // The engine hands the name back in front of the text.
  if (text.compare(0, who.size(), who) == 0) text.erase(0, who.size());
  char code[4];
  UserLanguage(code);
  chat->textArea->AddLine(who + u": " + text, uint16_t(g_Config.chatColorText), 0, -1, -1, Tag(code).c_str());
}

// Asking for the name and opening the window are handled before the window is looked up, because
// they must work while there is none.
void HandleChatCommand(const PacketView& packet) {
  const ChatCommandFields c = ReadChatCommand(packet);
  if (c.sub == chatsub::kAskName) {
    AskName();
    return;
  }
  if (c.sub == chatsub::kOpen) {
    OpenChatWindow(c.one);
    return;
  }
  ChatGump* chat = TheChatGump();
  if (!chat) return;
  if (IsTemplateLine(c.sub)) {
    SystemLine(*chat, c);
    // The list is searched for the whole text, so here, unlike in UpdateUser, it must be the bare
    // name.
    if (c.sub == chatsub::kUserLeft) chat->userList->RemoveLine(c.one);
    return;
  }
  switch (c.sub) {
    case chatsub::kMessage:
    case chatsub::kMessageOther:
    case chatsub::kPrivate: UserMessage(*chat, c); return;
    case chatsub::kAddConference: AddConference(*chat, c); return;
    case chatsub::kRemoveConference: RemoveConference(*chat, c.one); return;
    // Nothing may use chat after this.
    case chatsub::kClose: delete chat; return;
    case chatsub::kUser: UpdateUser(*chat, c.one); return;
    case chatsub::kRemoveUser: chat->userList->RemoveLine(c.one); return;
    case chatsub::kClearUsers:
      chat->userList->Clear();
      ShowConference(*chat, ChatEntry(chatentry::kNoConference));
      return;
    case chatsub::kJoined: {
      ShowConference(*chat, c.one);
      // The template is entry 95 by name; the rule of sub-command + 20 does not hold for 1009.
      const ChatFilled filled = FillChatTemplate(ChatEntry(chatentry::kJoined), c.one, u"");
      const uint16_t colour = uint16_t(g_Config.chatColorSystemMessage);
      chat->textArea->AddLine(filled.text, colour, colour, -1, -1, nullptr);
      return;
    }
    default:
      chat->textArea->AddLine(u"Error", uint16_t(g_Config.chatColorText), uint16_t(g_Config.chatColorName), -1, -1,
                              nullptr);
      return;
  }
}

// The text is shown as received, without a template or a name range.
void HandleChatText(const PacketView& packet) {
  ChatGump* chat = TheChatGump();
  if (!chat) return;
  const ChatTextFields t = ReadChatText(packet);
  const ChatColours colours = ChatTypeColours(t.type);
  chat->textArea->AddLine(t.text, colours.text, colours.name, -1, -1, nullptr);
}

void HandleChatIgnored(const PacketView& packet) {
  int32_t pos = 0;
  FieldU8(packet, pos);
}

namespace {

// The chat record says open: the server is asked again (with no name) once
// the desktop is laid out, unless the window is there already.
bool RestoreChat(const DesktopRecord&) {
  if (Desktop().chat.open && !TheChatGump()) SendChatOpen(u"");
  return true;
}

// A null gump or one of another class gives false and leaves the record untouched.
bool DescribeChat(CGump* gump, DesktopRecord* record) {
  auto* chat = dynamic_cast<ChatGump*>(gump);
  if (!chat || !record) return false;
  *record = chat->DesktopPlaceRecord();
  return true;
}

class ChatRecords : public ChatDesktopRecords {
 public:
  bool RestoreRecord(const DesktopRecord& record) override { return RestoreChat(record); }
  bool DescribeWindow(uint8_t, CGump* gump, DesktopRecord* record) override { return DescribeChat(gump, record); }
};
// Static, so the pointer handed to the slot stays valid while the program runs.
ChatRecords g_chatRecords;

}  // namespace

void InstallChatWindows() { ChatDesktopRecordsSlot::Set(&g_chatRecords); }
