// The speech line: every character that no focused window takes comes here.
// It keeps the line being typed and shows it through the typing line
// (windows/InputGump.h) behind a prefix that names the speech mode; on Enter
// it answers a pending server prompt, runs a party slash command, sends a
// game-master command, or speaks the line. While the line is empty the
// navigation keys walk the player.
//
// The line holds 8-bit characters or, with the directive `UnicodeSpeech`,
// UTF-16 units; either way at most 128 characters (116 in party mode) and
// no wider than 600 pixels, with the caret and the terminator beyond them.
#pragma once

#include <cstdint>
#include <string>

#include "app/MemoryManager.h"
#include "app/ServiceSlot.h"

class CInputGump;

// What the speech line asks of the party: membership, names and the party
// requests. The party's owner installs the real one; by default the player
// is in no party.
class SpeechLineParty {
 public:
  virtual ~SpeechLineParty() = default;
  virtual bool IsMember() { return false; }
  // Member k (0-9): its serial (0 for an empty slot) and name.
  virtual uint32_t MemberSerial(int) { return 0; }
  virtual std::string MemberName(int) { return std::string(); }
  virtual bool InvitationPending() { return false; }
  virtual void ClearInvitation() {}
  virtual void SendPartyRemoveMember(uint32_t) {}
  virtual void SendPartyAddMember(uint32_t) {}
  virtual void SendPartyAccept() {}
  virtual void SendPartyDecline() {}
  virtual void SendPartyPrivateMessage(const std::u16string&, uint32_t) {}
  virtual void SendPartyMessage(const std::u16string&) {}
};
using SpeechLinePartySlot = ServiceSlot<SpeechLineParty>;

// The prompt the server asked last (set by its packet handlers): answered
// by the next line typed, or cancelled with Escape.
struct PendingPrompt {
  bool pending = false;
  bool unicode = false;
  uint32_t serial = 0;
  uint32_t id = 0;
};
extern PendingPrompt g_PendingPrompt;

// The rows of `SlashCommandTable` that act in the speech line: the party's
// words and its tells to members 1 to 10.
enum SlashPartyRow : int32_t {
  kSlashRemove = 220,
  kSlashAdd = 221,
  kSlashQuit = 222,
  kSlashAccept = 223,
  kSlashDecline = 224,
  kSlashBlank = 225,
  kSlashList = 226,
  kSlashFirstTell = 227,
  kSlashLastTell = 236,
};
static_assert(kSlashLastTell - kSlashFirstTell == 9, "a party holds ten members to tell");
// The row of the tell to member k (1 to 10), "t<k>".
constexpr int32_t SlashTellRow(int32_t member) { return kSlashFirstTell + member - 1; }

// The other rows, each named after its word. The speech line sends them to
// the party as text; "con", "sw", "next" and "dis" act in the game-master
// line, which matches them by their words.
enum SlashOtherRow : int32_t {
  kSlashEnd = -1,  // ends the table
  kSlashWho = 10,
  kSlashWhere = 11,
  kSlashQuery = 20,
  kSlashAction = 199,
  kSlashFullScreen = 201,
  kSlashHelpMe = 202,
  kSlashVersion = 203,
  kSlashA = 204,
  kSlashConnect = 216,
  kSlashSwitch = 217,
  kSlashNext = 218,
  kSlashDone = 219,
  kSlashTransworld = 237,
  kSlashDisconnect = 238,
  kSlashExportClilocTileData = 240,
  kSlashExportTileDataAdvanced = 241,
  kSlashExportHouseDesign = 242,
  kSlashImportHouseDesign = 243,
  kSlashCount = 244,
};

// {id, word}, ended by kSlashEnd; only the party rows act in the speech line.
struct SlashCommand {
  int32_t id;
  const char* word;
};
extern const SlashCommand SlashCommandTable[];

class CInputWindow {
 public:
  enum Mode : int32_t { kNormal = 0, kEmote = 2, kCommand = 5, kWhisper = 8, kYell = 9, kParty = 11 };
  static constexpr int32_t kMaxChars = 128;
  static constexpr int32_t kMaxPartyChars = 116;
  static constexpr int32_t kMaxWidth = 600;
  static constexpr uint16_t kCommandBody = 987;
  static constexpr uint16_t kCommandHue = 995;
  static constexpr uint16_t kPartyHue = 1153;
  static constexpr int32_t kLineFont = 3;

  CInputWindow();
  virtual ~CInputWindow();

  bool OnKeyDown(uint16_t key, uint32_t flags);
  void OnChar(char16_t c);
  void Redraw();
  // The frame's and the focus change's redraw: only when what the line shows
  // has changed (or the frame counter runs), so that a frame at rest stays
  // as it was composed.
  void RedrawIfChanged();
  void SendPromptResponse(uint32_t response, const char* text);
  void SendUnicodePromptResponse(uint32_t response, const char16_t* text);
  void SetMode(int32_t value) { mode = value; }
  void HandleSlashCommand();
  bool HandleShardWords();

  // The text as 8-bit: an 8-bit line byte for byte (Latin-1 kept), a
  // Unicode line with its units of 128 and above left out.
  std::string NarrowText() const;
  std::string Narrow(const std::u16string& line) const;
  // The prefix and the text shown after it (tests).
  std::u16string ShownLine() const;
  // The characters typed.
  int32_t Length() const { return int32_t(text.size()); }

  // UTF-16 units, or 8-bit characters each in one unit.
  std::u16string text;
  int32_t mode = kNormal;
  LiveRef<CInputGump> inputGump;
  std::u16string lastLine;
  int32_t lastMode = kNormal;
  bool swallowChar = false;
  bool unicode = false;
  // What the typing line was last drawn with.
  std::u16string drawnLine;
  uint32_t drawnLook = 0;

 private:
  bool Accepts(char16_t c, bool testGlyph) const;
  void Append(char16_t c);
  void Speak(const std::u16string& line, uint32_t type);
  uint16_t DisplayHue() const;
  uint16_t DisplayFont() const;
  // Mode 11: the tell prefix of "t<n>" (1-10) with the shown text after it,
  // or the party prefix.
  std::u16string Prefix(size_t* shownFrom) const;
  // The line as shown, caret included, and its hue, font and form in one word.
  std::u16string LineToDraw() const;
  uint32_t Look() const;
};

// Skips blanks, copies the first word with A-Z lower-cased to `word`, and
// returns the text after the word and one blank.
const char* SplitFirstWordLower(const char* text, std::string* word);

// Gives the keyboard focus back to the main window, where typing reaches the
// speech line.
void FocusMainWindow();

// The help request 0x9B with the byte 0 and an empty text (the help menu
// command and help buttons).
void SendHelpRequest();

// The one speech line, made after the world view's gumps and deleted at
// shut-down.
extern CInputWindow* g_InputWindow;
void CreateSpeechLine();
void DeleteSpeechLine();
