// The journal: the last texts shown to the player as overhead speech or as
// system messages, oldest first, at most 100 of them. The overhead texts
// (windows/BarkGump.h) are its only writers; the journal windows
// (menus/TextGump.h) read the list directly and are kept up to date from
// here whenever a text is added.
//
// Beside the list lives the speaker prefix state: the speech code sets a
// name and a mode just before it makes an overhead text, and that text's
// constructor reads them for its journal line and resets them, so a stale
// prefix never lands on a later system text.
//
// `SystemMessage` and `SystemMessageUnicode` are the program-wide way to tell
// the player something: an object-less overhead text at the lower left of
// the game area, and a journal line. Main thread only.
#pragma once

#include <cstdint>
#include <string>

struct JournalEntry {
  bool unicode = false;
  std::string text;       // the 8-bit text (unicode false)
  std::u16string wide;    // the UTF-16 text (unicode true)
  uint32_t hue = 0;
  int32_t width = 0, height = 0;   // as the journal window draws it
  // The wrapped height at the width, font and data count it was measured
  // with, kept by the journal windows, which measure every entry whenever
  // a line comes.
  struct Wrapped {
    int32_t width = -1, font = -1;
    uint64_t stamp = 0;
    int32_t height = 0;
  };
  mutable Wrapped wrapped;
  JournalEntry* next = nullptr;    // newer
  JournalEntry* previous = nullptr;   // older
};

// The three journal line forms of an overhead text.
enum class SpeakerPrefix : uint8_t { kPlain = 1, kName = 2, kLook = 3 };

class TextManager {
 public:
  static constexpr int32_t kMaxEntries = 100;
  // The 8-bit texts are measured and drawn in this font.
  static constexpr int32_t kJournalFont = 9;
  static constexpr size_t kSpeakerNameSize = 30;

  static void startup();
  static void shutdown();

  static void AddMessage(const char* text, uint32_t hue);
  static void AddUnicodeMessage(const char16_t* text, uint32_t hue);
  // Both return the new count.
  static int32_t AppendEntry(const char* text, uint32_t hue);
  static int32_t AppendUnicodeEntry(const char16_t* text, uint32_t hue);

  static JournalEntry* Oldest();
  static JournalEntry* Newest();
  static int32_t Count();

  // The speaker prefix state.
  static SpeakerPrefix SpeakerPrefixMode;
  static std::string SpeakerName;
  // Sets the name (cut at its first zero and at kSpeakerNameSize - 1) and the mode.
  static void SetSpeaker(const char* name, size_t size, SpeakerPrefix mode);
  // The journal line of an overhead text by the prefix state; resets the state.
  static std::string TakeJournalLine(const char* text);
  static std::u16string TakeUnicodeJournalLine(const char16_t* text);

  // While set, adds do nothing (saved overhead texts made again).
  static bool SuppressJournal;

  // The journal log file ("JournalSaveFile"): lines appended as the texts
  // come, 8-bit or UTF-16 ("JournalSaveUnicode").
  static void CloseLog();
};

// A message over the game area and in the journal, as every folder asks it
// through SpeechOut().SystemMessage; this is its UTF-16 twin, `language` a
// 3-letter code or null.
void SystemMessageUnicode(int32_t hue, int32_t font, const char16_t* text, const char* language);
