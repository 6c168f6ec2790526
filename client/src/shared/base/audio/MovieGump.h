// The start-up movies: the two logos and the intro, each shown by a window
// that covers the screen, takes the keyboard focus and decodes one frame each
// time it is drawn. Any key or mouse press skips a movie; a movie that cannot
// be opened ends its window at its first drawing. Deleting a movie window
// opens the next step of the chain, so the chain always reaches the main
// menu, unless the world was entered meanwhile: there the chain ends. While
// a movie plays the music is off.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "gumps/Gump.h"

// The movie wrapper: at most one movie open for the program.
// LoadMovie: 0, or -1 (no sound system given, a movie already open), -2 (the
// file does not open as a movie), -3 (no frame buffer), -4 (an exception).
int32_t LoadMovie(const char* path, int32_t width, int32_t height, bool doubleHeight, int32_t mode);
// Copies the current frame into `dest` (`pitch` bytes a row, `height` rows)
// at (x, y), decoding a new one when it is due: 0 no movie, 1 more frames
// follow, 3 the movie has ended.
int32_t DecodeMovieFrame(uint16_t* dest, int32_t pitch, int32_t height, int32_t x, int32_t y);
void CloseMovie();
bool MovieOpen();
// The number of the frame shown next (the first is 1).
int32_t MovieCurrentFrame();
void SetMovieSoundSystem(bool given);

// The next steps of the chain.
enum MovieStep : int32_t {
  kStepSecondLogoThenIntro = 1,
  kStepIntro = 2,
  kStepMainMenu = 3,
  kStepSecondLogo = 4,
};

class CMovieGump : public CGump {
 public:
  CMovieGump(const char* name, int32_t nextStep);
  ~CMovieGump() override;

  bool HitTest(int32_t, int32_t) override { return true; }
  void OnLButtonDown(int32_t, int32_t) override { skip = true; }
  void OnRButtonDown(int32_t, int32_t) override { skip = true; }
  void OnKey(uint32_t) override { skip = true; }
  void Draw(const ScreenRect& dirty) override;

  bool playing = false;
  bool skip = false;
  bool savedMusic = false;
  int32_t nextStep = 0;
  int32_t areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0;
  std::string name;

 protected:
  // The intro's subtitles over the frame just drawn.
  virtual void DrawOverFrame(Image16&) {}

 private:
  // The part of `dirty` the movie covers, black.
  void DrawBlack(const ScreenRect& dirty);
};

class CIntroMovieGump : public CMovieGump {
 public:
  static constexpr int32_t kFirstSubtitleFrame = 127;
  static constexpr int32_t kSubtitleFrameOffset = 554;
  explicit CIntroMovieGump(int32_t nextStep);

 protected:
  void DrawOverFrame(Image16& frame) override;
};

// The subtitle of the "intro" language section for a frame number (its
// texts by frame range), or an empty text; none is set until the language
// sections can answer by frame.
using IntroSubtitles = std::function<std::u16string(int32_t frame)>;
void SetIntroSubtitles(IntroSubtitles subtitles);

// The start-up's logo movie: the first logo, then the chain from `nextStep`.
void OpenLogoMovie(int32_t nextStep);
// The logo of the start-up: the same window, whose movie decoder opens only
// once the first frame (black) has been presented. The decoder's libraries
// are the largest part of a start, and nothing of the movie is needed to
// show the window.
void OpenStartupLogoMovie(int32_t nextStep);
// The main menu's replay command: the intro, then the main menu.
void ReplayIntroMovie();
