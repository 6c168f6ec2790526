// The credits roll of the login screens: "credits.dat" read into lines of
// text with their colours and fonts, scrolled up the whole screen over a
// fixed background at one pixel every 33 ms, with the songs the file names
// playing in turn. The roll runs its own loop, outside the main loop, until
// the last line has left the screen or the player presses a key or a mouse
// button; the main menu's background is then put back.
//
// The file's lines are text, except directive lines whose first word is
// "!": "color", "font", "defaultcolor", "defaultfont" and "song", each with
// a value. "color" and "font" apply to the next text line only; the default
// ones last for the rest of the program's run, later rolls included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/ServiceSlot.h"

// A list of song numbers with a cursor that wraps.
class CycleList {
 public:
  static constexpr int32_t kMaxItems = 32;

  void Clear() { count = cursor = 0; }
  // A push past the 32nd item is dropped.
  void Push(int32_t item);
  // The item at the cursor; 0 for an empty list.
  int32_t Current() const;
  // The cursor moves on, wrapping after the last item; the item there.
  int32_t Next();

  int32_t count = 0;
  int32_t cursor = 0;
  int32_t items[kMaxItems] = {};
};

struct CreditLine {
  std::u16string text;
  int32_t colour = 0;   // RGB555
  int32_t font = 0;     // Unicode font number
  int32_t width = 0, height = 0, baseline = 0;
};

// The program-wide defaults the directives change.
struct CreditDefaults {
  static constexpr int32_t kColour = 0x7777;
  int32_t colour = kColour;
  int32_t font = 0;
};
CreditDefaults& CreditsDefaults();

// Reads the text of a whole file: the text lines (not yet measured) and the
// songs; the defaults take the default directives.
void ParseCredits(const char* text, size_t size, std::vector<CreditLine>* lines, CycleList* songs,
                  CreditDefaults* defaults);

// The music the roll plays: the music manager fills this seam ("play song
// N"); until then the roll is silent.
class CreditsMusic {
 public:
  virtual ~CreditsMusic() = default;
  virtual void Stop() {}
  virtual void PlaySong(int32_t song, bool force) { (void)song, (void)force; }
  // True once, when the song playing has ended.
  virtual bool SongEnded() { return false; }
};
using CreditsMusicSlot = ServiceSlot<CreditsMusic>;

class CreditsRoll {
 public:
  static constexpr int32_t kScreenWidth = 640, kScreenHeight = 480;
  static constexpr int32_t kFramePeriod = 33;
  static constexpr int32_t kLongestWait = 20;
  static constexpr int32_t kBackgroundArt = 1280;
  static constexpr int32_t kMenuBackgroundArt = 5500;

  // Reads and measures "credits.dat"; false when it cannot be read.
  bool LoadCreditsFile();
  // One frame: the wait (or the catch-up), the scroll, the drawing and the
  // presentation. Returns false once the roll has stopped.
  bool Frame();
  // The scroll moves on one pixel.
  void Advance();
  // The lines from the top one into a 640 x 480 picture.
  void Draw(uint16_t* pixels);

  int32_t topLine = 0;
  int32_t offset = -30;
  bool stopped = false;
  // The window was closed: the program ends.
  bool closed = false;
  std::vector<CreditLine> lines;
  CycleList songs;
  int32_t owed = 0;
  uint32_t frameStart = 0, frameEnd = 0;

 private:
  void HandleMessage();
};

// The credits button's roll: false (and nothing shown) without the file.
bool RunCredits();
