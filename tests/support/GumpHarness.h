// A headless desk for window tests: the data kit's installation with what
// windows draw from started (gump art, fonts, hues, localised texts), a back
// buffer, the gump and mouse managers started by their own start-up, and
// input given the way the window procedure gets it, at window coordinates,
// on the virtual clock. What was drawn is read from the frame the platform
// layer was last handed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gumps/ButtonGump.h"
#include "gumps/Gump.h"

namespace gumptest {

// Starts the data the windows read, once per test program, over a kit
// installation of its own (the world's tiles and art too, so that windows
// can be drawn over the kit's world). False with a message on failure.
bool StartWindowData(std::string* error);

class GumpHarness {
 public:
  // The managers started afresh, a back buffer of width x height cleared to
  // `background`, the ring straight and the game area at (0, 0).
  void Begin(int32_t width = 640, int32_t height = 480, uint16_t background = 0);
  // Every window deleted and the managers stopped.
  void End();

  // Buttons at window coordinates, through the window procedure.
  void Press(int32_t x, int32_t y, bool right = false);
  void Release(int32_t x, int32_t y, bool right = false);
  void Click(int32_t x, int32_t y, bool right = false);
  void DoubleClick(int32_t x, int32_t y);
  // The second press of a double click alone (the window system's
  // double-click message), without its release.
  void SecondPress(int32_t x, int32_t y);
  // A click on a point of the screen where the window is the one hit (a
  // button among its window's children); false when no such point exists.
  bool ClickOn(CGump* target);
  static bool PointOn(CGump* target, int32_t* x, int32_t* y);
  // The child button of a window drawn with the art, or null.
  static CButtonGump* ButtonWithArt(CGump* window, int32_t art);
  // The pointer moves; the captured window is told.
  void MoveTo(int32_t x, int32_t y);
  // Text and keys, as typed (key codes are the platform's virtual keys).
  void Type(const std::u16string& text);
  void Key(uint16_t key, uint8_t mods = 0);
  void Advance(uint32_t ms);

  // One frame of the windows: their update, then their drawing over the
  // whole screen, shown.
  void Frame();

  // The window tree, front to back, children indented: class, screen
  // rectangle, visible, art, focus, modal, and the text of text windows.
  static std::string Dump();
  // A pixel of the frame last shown, and the whole frame.
  static uint16_t Probe(int32_t x, int32_t y);
  static std::vector<uint16_t> Shown();
  static uint32_t Presents();
  // The back buffer as the screen sees it (the ring unrolled).
  static std::vector<uint16_t> BackBufferPicture();
  // Puts a picture into the back buffer with the ring started at `ringStart`.
  static void LoadBackBuffer(const std::vector<uint16_t>& picture, int32_t ringStart);
};

// A 24-bit bitmap of a 555 picture, beside the test program under
// pictures/ (the build folder), for a person to look at.
bool KeepPicture(const std::string& name, int32_t width, int32_t height, const std::vector<uint16_t>& pixels);

}  // namespace gumptest
