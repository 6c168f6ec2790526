/*
 * Keeps the line being typed, draws it, and on Enter hands it on as a prompt answer, party
 * command, game-master command or speech. Keys come in through OnKeyDown and characters through
 * OnChar; both work on `text` and `mode`, from which Prefix, LineToDraw and Look derive what is
 * drawn. g_PendingPrompt takes precedence over the mode when Enter is pressed. CreateSpeechLine
 * must run before the two service adapters are used, since they forward to g_InputWindow, and
 * DeleteSpeechLine takes them out before it deletes the line.
 */
#include "comm/ContextHelp.h"
#include "comm/ContextHelpGump.h"
#include "comm/GMTools.h"
#include "comm/InputWindow.h"
#include "comm/MailStore.h"
#include "comm/MessengerProtocol.h"
#include "comm/MessengerWebGump.h"

#include <cctype>
#include <cstring>

#include "app/App.h"
#include "app/EntryLinks.h"
#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/MainWindow.h"
#include "app/WalkKeys.h"
#include "comm/CommServices.h"
#include "comm/Speech.h"
#include "comm/TextManager.h"
#include "data/FontManager.h"
#include "data/LanguageManager.h"
#include "data/UniFont.h"
#include "gumps/GumpManager.h"
#include "net/ClientPackets.h"
#include "net/GMSSock.h"
#include "net/NetServices.h"
#include "net/PacketManager.h"
#include "net/TextPackets.h"
#include "platform/platform.h"
#include "windows/InputGump.h"
#include "world/Mobile.h"
#include "world/Walking.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

PendingPrompt g_PendingPrompt;
CInputWindow* g_InputWindow = nullptr;

// HandleSlashCommand searches this table from the top and stops on the id kSlashEnd. The last
// row's word is null, so it must stay last and must not be compared as a string.
const SlashCommand SlashCommandTable[] = {
    {kSlashConnect, "con"}, {kSlashSwitch, "sw"}, {kSlashNext, "next"}, {kSlashDone, "done"},
    {kSlashDisconnect, "dis"}, {kSlashWho, "who"}, {kSlashWhere, "where"}, {kSlashQuery, "query"},
    {kSlashFullScreen, "fullscreen"}, {kSlashAction, "action"}, {kSlashHelpMe, "helpme"},
    {kSlashVersion, "version"}, {kSlashA, "a"}, {kSlashRemove, "rem"}, {kSlashAdd, "add"}, {kSlashQuit, "quit"},
    {kSlashAccept, "accept"}, {kSlashDecline, "decline"}, {kSlashBlank, " "}, {kSlashList, "list"},
    {SlashTellRow(1), "t1"}, {SlashTellRow(2), "t2"}, {SlashTellRow(3), "t3"}, {SlashTellRow(4), "t4"},
    {SlashTellRow(5), "t5"}, {SlashTellRow(6), "t6"}, {SlashTellRow(7), "t7"}, {SlashTellRow(8), "t8"},
    {SlashTellRow(9), "t9"}, {SlashTellRow(10), "t10"},
    {kSlashTransworld, "transworld"}, {kSlashExportClilocTileData, "exportcliloctiledata"},
    {kSlashExportTileDataAdvanced, "exporttiledataadvanced"}, {kSlashExportHouseDesign, "exporthousedesign"},
    {kSlashImportHouseDesign, "importhousedesign"}, {kSlashCount, "count"}, {kSlashEnd, nullptr},
};

namespace {

constexpr char16_t kCaret = u'_';
constexpr uint8_t kShardNextCommand = 0xDA;

SpeechLineParty& Party() { return SpeechLinePartySlot::Get(); }


// False without a player. It is asked when the command mode is entered and again on Enter, because
// the body may have changed in between.
bool PlayerIsCommandBody() {
  CPlayerMobile* player = WorldLists::player;
  return player && player->graphic == CInputWindow::kCommandBody;
}

void Note(const char* text) { SpeechOut().SystemMessage(text, 0, 3); }

void NoteToSelf(const std::string& text) {
  const std::string line = "Note to self: " + text;
  Note(line.c_str());
}

// The cast to uint8_t keeps bytes of 0x80 and above from being sign-extended: where char is
// signed, 0xE9 would otherwise become 0xFFE9 instead of 0x00E9.
std::u16string Widen(const std::string& text) {
  std::u16string wide;
  for (char c : text) wide += char16_t(uint8_t(c));
  return wide;
}

// Drops an empty packet, so callers can pass a builder's result straight in.
void Send(const ClientPacket& packet) {
  if (!packet.empty()) NetServicesSlot::Get().SendPacket(packet);
}

// "t" (or "T"), blanks, then a decimal number: the number and where the
// text after its digits starts; 0 when the line is not of that form.
int32_t TellNumber(const std::u16string& line, size_t* after) {
  if (line.empty() || (line[0] != u't' && line[0] != u'T')) return 0;
  size_t i = 1;
  while (i < line.size() && line[i] == u' ') ++i;
  // The bound keeps the number from overflowing: "t12345" stops at 1234. Callers accept at most
  // 10, so the digits left over do not matter.
  int32_t n = 0;
  size_t digits = i;
  while (i < line.size() && line[i] >= u'0' && line[i] <= u'9' && n < 1000) n = n * 10 + (line[i++] - u'0');
  // A "t" without digits, as in "tell", leaves `*after` untouched, so callers set it to 0 first.
  if (i == digits) return 0;
  *after = i;
  return n;
}

}  // namespace

// The result points into `text` and lives only as long as it does. "  Next  foo" gives the word
// "next" and returns " foo", since just one blank after the word is skipped. A null text gives an
// empty word and an empty rest.
const char* SplitFirstWordLower(const char* text, std::string* word) {
  word->clear();
  if (!text) return "";
  while (*text == ' ') ++text;
  while (*text && *text != ' ') word->push_back(char(tolower(static_cast<unsigned char>(*text++))));
  if (*text == ' ') ++text;
  return text;
}

CInputWindow::CInputWindow() {
  KOReport::message("CInputWindow::CInputWindow(): begin.\n");
  unicode = g_Config.unicodeSpeech != 0;
}

CInputWindow::~CInputWindow() {
  if (inputGump) delete inputGump.get();
  inputGump = nullptr;
}

std::string CInputWindow::NarrowText() const { return Narrow(text); }

// The result depends on the line's form: "aéb" stays three bytes in an 8-bit line but becomes "ab"
// in a Unicode one. An 8-bit line turns units above 0xFF into '?'.
std::string CInputWindow::Narrow(const std::u16string& line) const {
  std::string narrow;
  for (char16_t c : line) {
    // An 8-bit line holds its characters as their bytes; only a Unicode
    // line's copy is cut to the units below 128.
    if (!unicode) narrow += c < 0x100 ? char(c) : '?';
    else if (c < 0x80) narrow += char(c);
  }
  return narrow;
}

uint16_t CInputWindow::DisplayHue() const {
  switch (mode) {
    case kEmote: return g_App.emoteHue;
    case kCommand: return kCommandHue;
    case kParty: return kPartyHue;
    default: return g_App.speechHue;
  }
}

uint16_t CInputWindow::DisplayFont() const { return uint16_t(mode == kEmote ? g_App.emoteFont : g_App.speechFont); }

bool CInputWindow::OnKeyDown(uint16_t key, uint32_t flags) {
  // Alt+F4 and Alt+Tab are answered false before any other test, so that no state of the line or
  // of a modal gump claims them.
  if (g_MainWindow.alt && (key == plat::kKeyF1 + 3 || key == plat::kKeyTab)) return false;
  // Walking and recalling need an empty line; with text typed, the key is claimed here without
  // effect.
  if (!InGame() || CGumpManager::modal || Length() > 0) return true;
  const int direction = WalkKeyDirection(key);
  if (direction >= 0) {
    RequestWalk(direction, flags);
    return true;
  }
  // Ctrl+Q brings back the last line entered. Its mode is restored with it, because the stored
  // text does not contain the prefix. A plain Q changes nothing here.
  if (key == 'Q') {
    if (g_MainWindow.ctrl) {
      text = lastLine;
      mode = lastMode;
      Redraw();
      // The character of this key press is not typed.
      swallowChar = true;
    }
    return true;
  }
  return false;
}

// The width measured is that of the text as it stands, without `c` or the prefix: a line of 599
// pixels still takes one more character, one of 600 does not. In party mode the limit of 116
// characters applies before that of 128.
bool CInputWindow::Accepts(char16_t c, bool testGlyph) const {
  if (Length() >= kMaxChars || (mode == kParty && Length() >= kMaxPartyChars)) return false;
  if (testGlyph) {
    const bool glyph = unicode ? UnicodeHasGlyph(c) : (c < 0x100 && FontManager::HasGlyph(kLineFont, int32_t(c)));
    if (!glyph) return false;
  }
  int32_t w = 0;
  if (unicode) {
    w = UnicodeStringWidth(text.c_str());
  } else {
    // Cutting each unit to a byte loses nothing as long as OnChar keeps characters above 0xFF out
    // of an 8-bit line; Speak depends on the same rule.
    const std::string narrow(text.begin(), text.end());
    int32_t h = 0, b = 0;
    FontManager::CalcInfo(kLineFont, narrow.c_str(), &w, &h, &b);
  }
  return w < kMaxWidth;
}

void CInputWindow::Append(char16_t c) {
  text += c;
  Redraw();
}

void CInputWindow::Speak(const std::u16string& line, uint32_t type) {
  if (unicode) {
    SpeakUnicode(line.c_str(), uint32_t(line.size()), type);
  } else {
    const std::string narrow(line.begin(), line.end());
    SpeakText(narrow.c_str(), uint32_t(narrow.size()), type);
  }
}

void CInputWindow::OnChar(char16_t c) {
  if (!InGame()) return;
  // The flag covers one character only and is tested before backspace and Enter, so whatever
  // character comes next is the one dropped.
  if (swallowChar) {
    swallowChar = false;
    return;
  }
  if (!unicode && c > 0xFF) return;
  if (c == u'\b') {
    // Removing the last character ends a mode such as emote or yell. Party mode outlasts it and
    // needs one more backspace on the empty line.
    if (Length() >= 1) {
      text.pop_back();
      if (Length() == 0 && mode != kParty) mode = kNormal;
    } else if (mode == kParty) {
      mode = kNormal;
    }
    Redraw();
    return;
  }
  if (c == u'\r' || c == u'\n') {
    // An empty line sends nothing and leaves a pending prompt waiting. Line and mode are saved
    // before the dispatch because the prompt functions clear both.
    if (Length() > 0) {
      lastLine = text;
      lastMode = mode;
      // The prompt comes before the modes, so "/yes" typed while one is pending answers it with
      // "yes" and is not taken as a party command.
      if (g_PendingPrompt.pending) {
        if (g_PendingPrompt.unicode || unicode) SendUnicodePromptResponse(1, text.c_str());
        else SendPromptResponse(1, NarrowText().c_str());
      } else if (mode == kParty) {
        HandleSlashCommand();
      } else if (mode == kCommand) {
        // Words that HandleShardWords does not know are spoken as normal speech with "=" put back
        // in front. If the player no longer has the command body, the line is dropped.
        if (PlayerIsCommandBody() && !HandleShardWords()) Speak(u"=" + text, kNormal);
      } else {
        Speak(text, uint32_t(mode));
      }
      text.clear();
    }
    // Reached on an empty line too, so Enter also leaves a mode in which nothing was typed.
    mode = kNormal;
    Redraw();
    return;
  }
  // A mode key counts only when a blank follows it as the second character: "! " starts a yell and
  // both characters vanish, while "!a" remains text. The current mode is not checked, so this also
  // leads out of party mode.
  if (c == u' ' && Length() == 1) {
    static const struct { char16_t key; int32_t mode; } kModeKeys[] = {
        {u'!', kYell}, {u'\'', kNormal}, {u':', kEmote}, {u';', kWhisper}};
    for (const auto& k : kModeKeys)
      if (text[0] == k.key) {
        mode = k.mode;
        text.clear();
        Redraw();
        return;
      }
    Append(c);
    return;
  }
  // For other bodies both characters are ordinary text. Nothing is drawn here; the new prefix
  // makes the next RedrawIfChanged see a difference.
  if ((c == u'.' || c == u'=') && Length() == 0 && PlayerIsCommandBody()) {
    mode = kCommand;
    return;
  }
  if (c == u'/' && Length() == 0) {
    mode = kParty;
    Redraw();
    return;
  }
  // These four characters skip the glyph test, but the length and width limits still hold for
  // them.
  const bool plain = !(c == u' ' || c == u'.' || c == u'=' || c == u'/');
  if (!Accepts(c, plain)) return;
  Append(c);
}

std::u16string CInputWindow::Prefix(size_t* shownFrom) const {
  *shownFrom = 0;
  switch (mode) {
    case kEmote: return u"Emote: ";
    case kCommand: return u"C: ";
    case kWhisper: return u"Whisper: ";
    case kYell: return u"Yell: ";
    // The typed number is hidden behind the member's name: for "t3hello" TellNumber gives 3 and 2
    // characters used, so "hello" follows the name of member 2, counted from 0. Typing "t10" shows
    // the first member after "t1" and the tenth after the 0. "t12" keeps the party prefix.
    case kParty: {
      size_t i = 0;
      while (i < text.size() && text[i] == u' ') ++i;
      size_t after = 0;
      const int32_t n = TellNumber(text.substr(i), &after);
      if (n >= 1 && n <= 10) {
        *shownFrom = i + after;
        return u"Tell [" + Widen(Party().MemberName(n - 1)) + u"]: ";
      }
      return u"Party: ";
    }
    default: return u"";
  }
}

std::u16string CInputWindow::ShownLine() const {
  size_t from = 0;
  const std::u16string prefix = Prefix(&from);
  return prefix + text.substr(std::min(from, text.size()));
}

// The caret shows only while no gump has the focus. It is part of the compared line, so a focus
// change alone causes a redraw.
std::u16string CInputWindow::LineToDraw() const {
  std::u16string shown = ShownLine();
  if (!CGumpManager::focus) shown += kCaret;
  return shown;
}

// Hue in the upper 16 bits, font in the next 15, the wide form in bit 0: party hue 1153 (0x481)
// with font 3 gives 0x04810007. Anything else that comes to affect the look must go in here, or
// RedrawIfChanged will miss it.
uint32_t CInputWindow::Look() const {
  const bool wide = unicode || mode == kParty;
  return uint32_t(DisplayHue()) << 16 | uint32_t(DisplayFont() & 0x7FFF) << 1 | (wide ? 1u : 0u);
}

void CInputWindow::RedrawIfChanged() {
  if (inputGump && !g_Config.frameCounter && LineToDraw() == drawnLine &&
      Look() == drawnLook)
    return;
  Redraw();
}

// Records what is drawn for the comparison in RedrawIfChanged, then makes the gump if there is
// none or updates it. Party mode uses the wide form even on an 8-bit line.
void CInputWindow::Redraw() {
  const std::u16string shown = LineToDraw();
  drawnLine = shown;
  drawnLook = Look();
  const bool wide = unicode || mode == kParty;
  const uint16_t hue = DisplayHue(), font = DisplayFont();
  const std::string narrow(shown.begin(), shown.end());
  if (!inputGump) {
    inputGump = new CInputGump(narrow.c_str(), shown.c_str(), hue, font, wide);
  } else if (wide) {
    inputGump->RedrawUnicode(shown.c_str(), hue, font);
  } else {
    inputGump->Redraw(narrow.c_str(), hue, font);
  }
}

// A Unicode prompt is passed to the other function, which picks the packet by the prompt's kind
// and does not call back, so the two cannot loop. A null answer counts as empty. Answering or
// cancelling also discards whatever is on the line.
void CInputWindow::SendPromptResponse(uint32_t response, const char* answer) {
  if (g_PendingPrompt.unicode) {
    SendUnicodePromptResponse(response, Widen(answer ? answer : "").c_str());
    return;
  }
  Send(BuildPromptResponsePacket(g_PendingPrompt.serial, g_PendingPrompt.id, response, answer ? answer : ""));
  g_PendingPrompt.pending = false;
  text.clear();
  mode = kNormal;
  Redraw();
}

void CInputWindow::SendUnicodePromptResponse(uint32_t response, const char16_t* answer) {
  const std::u16string line = answer ? answer : u"";
  if (g_PendingPrompt.unicode) {
    // Holds three characters and the terminator; a longer code is cut, and a null one leaves it
    // empty.
    char language[4] = {};
    if (const char* code = LanguageManager::getUserLanguageCodeString()) snprintf(language, sizeof language, "%s", code);
    Send(BuildUnicodePromptResponsePacket(g_PendingPrompt.serial, g_PendingPrompt.id, response, language, line));
    g_PendingPrompt.unicode = false;
  } else {
    // An 8-bit prompt answered from a Unicode line gets only the units below 128.
    std::string narrow;
    for (char16_t c : line)
      if (c < 0x80) narrow += char(c);
    Send(BuildPromptResponsePacket(g_PendingPrompt.serial, g_PendingPrompt.id, response, narrow));
  }
  g_PendingPrompt.pending = false;
  text.clear();
  mode = kNormal;
  Redraw();
}

void CInputWindow::HandleSlashCommand() {
  const std::string line = NarrowText();
  std::string word;
  // Only the word is needed: the tell's text is taken from `text` further down, so that it keeps
  // its Unicode characters.
  SplitFirstWordLower(line.c_str(), &word);
  // "t3" and "t 3" both select the third member; "t10" is matched as typed.
  size_t blanks = 0;
  while (blanks < text.size() && text[blanks] == u' ') ++blanks;
  size_t after = 0;
  const int32_t n = TellNumber(text.substr(blanks), &after);
  if (n >= 1 && n <= 9) word = "t" + std::to_string(n);
  int32_t id = kSlashEnd;
  for (const SlashCommand* row = SlashCommandTable; row->id != kSlashEnd; ++row)
    if (word == row->word) {
      id = row->id;
      break;
    }
  // Relies on the party rows having consecutive ids, 220 to 236. A match outside them, such as
  // "who", falls through and is sent as a party message like any unknown word.
  if (id >= kSlashRemove && id <= kSlashLastTell) {
    const uint32_t self = WorldLists::player ? WorldLists::player->serial() : g_App.playerSerial;
    switch (id) {
      case kSlashRemove:
        if (Party().IsMember()) Party().SendPartyRemoveMember(0);
        else Note("You are not in a party.");
        return;
      case kSlashAdd:
        if (!g_App.targeting) Party().SendPartyAddMember(0);
        return;
      // Leaving sends the player's own serial, without asking first whether there is a party.
      case kSlashQuit: Party().SendPartyRemoveMember(self); return;
      case kSlashAccept:
        if (Party().InvitationPending()) Party().SendPartyAccept();
        else Note(Party().IsMember() ? "You have already joined the party." : "No one has invited you to be in a party.");
        Party().ClearInvitation();
        return;
      case kSlashDecline:
        if (Party().InvitationPending()) Party().SendPartyDecline();
        else
          Note(Party().IsMember() ? "Too late to decline, you are already in the party. Try /quit."
                                  : "No one has invited you to be in a party.");
        Party().ClearInvitation();
        return;
      // Both end here without a message, so the word does not reach the party as text.
      case kSlashBlank: case kSlashList: return;
      default: {
        // Counted from 0: "t3" has id 229, less 227 gives 2.
        const int32_t k = id - kSlashFirstTell;
        // The tell is what follows the "t", its blanks and its digits.
        const std::u16string tell = text.substr(std::min(text.size(), blanks + after));
        const uint32_t serial = Party().MemberSerial(k);
        // Outside a party, or when the slot is the player's own, the tell becomes a note to self.
        // A tell to an empty slot of a party is dropped silently.
        if (Party().IsMember() && serial != self) {
          if (serial != 0) Party().SendPartyPrivateMessage(tell, serial);
        } else {
          NoteToSelf(Narrow(tell));
        }
        return;
      }
    }
  }
  // The whole line goes out, first word included. The party gets the full text, the note its
  // narrowed copy.
  if (Party().IsMember()) Party().SendPartyMessage(text);
  else NoteToSelf(line);
}

// Answers false for any other word, which tells OnChar to speak the line. `rest` points into
// `line`, so `line` must outlive the calls below.
bool CInputWindow::HandleShardWords() {
  const std::string line = NarrowText();
  std::string word;
  const char* rest = SplitFirstWordLower(line.c_str(), &word);
  if (word == "next") {
    Send(BuildTextCommandPacket(kShardNextCommand, rest));
  } else if (word == "con") {
    CApp::ConnectToShardByName(rest);
  } else if (word == "dis") {
    CApp::CloseShardConnection();
  } else if (word == "sw") {
    CApp::SwitchShard(-1);
  } else {
    return false;
  }
  return true;
}

namespace {

// Forwards requests to the speech line and the messenger, help and game-master functions. The
// leading :: is needed where a method shares its function's name; without it the method would call
// itself or fail to compile.
class SpeechLineComm : public CommServices {
 public:
  void RedrawSpeechLine(int, int) override {
    if (g_InputWindow && InGame()) g_InputWindow->RedrawIfChanged();
  }
  void FreeMessengerPages() override { MessengerFreeWebPages(); }
  void ContextHelpShowTopic(int topic, int force) override { ::ContextHelpShowTopic(topic, force != 0); }
  void ContextHelpOnLink(const std::u16string& href) override {
    // A link followed when no help window is open is ignored.
    if (g_ContextHelp.window) g_ContextHelp.window->OnLink(href);
  }
  uint32_t GMToolsSerial() override { return ::GMToolsSerial(); }
  void GMChatSendCommandW(int command, const std::u16string& text) override { ::GMChatSendCommandW(command, text); }
  int GMChatQueueCommandW(int command, const std::u16string& text) override {
    return ::GMChatSendCommandW(command, text);
  }
  bool GMChatConnected() override { return IsGMSockConnected(); }
  int MessengerCountUnread() override { return ::MessengerCountUnread(); }
};
SpeechLineComm g_comm;

}  // namespace

void SendHelpRequest() { Send(BuildHelpRequestPacket(0, "")); }

void FocusMainWindow() { plat::TakeKeyboardFocus(); }

namespace {
// The speech line takes the keys no window takes until it goes with the
// window-bound objects after the loop.
class SpeechLineKeys : public SpeechLineServices {
 public:
  bool HasSpeechLine() override { return true; }
  // g_InputWindow is used without a null test here and in the methods below, which is why this
  // object may be installed only while the line exists.
  bool SpeechLineKeyDown(uint16_t key, uint32_t flags) override { return g_InputWindow->OnKeyDown(key, flags); }
  void SpeechLineChar(char16_t c) override { g_InputWindow->OnChar(c); }
  bool PromptPending() override { return g_PendingPrompt.pending; }
  // Response 0 with an empty text cancels the prompt; a typed answer is sent with 1.
  void SendPromptResponse() override { g_InputWindow->SendPromptResponse(0, ""); }
  void SendHelpRequest() override { ::SendHelpRequest(); }
  void DeletePlayerAndSpeechLine() override { DeleteSpeechLine(); }
};
SpeechLineKeys g_speechLineKeys;
}  // namespace

// The line is made first, because a key can reach it as soon as the slots are set.
void CreateSpeechLine() {
  g_InputWindow = new CInputWindow;
  FocusMainWindow();
  CommServicesSlot::Set(&g_comm);
  SpeechLineServicesSlot::Set(&g_speechLineKeys);
}

void DeleteSpeechLine() {
  // A slot is emptied only if it still holds this file's object, so a service installed since then
  // stays. Both go before the delete, so no key is forwarded to a deleted line. A second call does
  // no harm.
  if (&SpeechLineServicesSlot::Get() == &g_speechLineKeys) SpeechLineServicesSlot::Set(nullptr);
  if (&CommServicesSlot::Get() == &g_comm) CommServicesSlot::Set(nullptr);
  delete g_InputWindow;
  g_InputWindow = nullptr;
}
