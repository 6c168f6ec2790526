// The back buffer and its way to the screen.
//
// Every frame is composed in one 16-bit back buffer of the game-area size.
// The world renderer scrolls by moving the ring start instead of moving
// pixels, so the buffer is a ring: the frame's pixel (x, y) lies at ring
// index s + y*w + x modulo w*h. Presentation unwraps the ring into the
// window's frame (four rectangle copies) or, full screen, into the primary
// surface (two span copies, converted 555 to 565 when the display needs it),
// and hands the result to the platform layer.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "src/UnclearedVector.h"

struct ScreenRect;

// The part of the back buffer that shows the world: 640x480 at load,
// otherwise only 800x600.
int GetGameWindowWidth();
int GetGameWindowHeight();
void SetGameWindowSize(int width, int height);

struct ScreenState {
  int gameAreaWidth = 640;      // the back buffer's size, at least the game window
  int gameAreaHeight = 480;
  int viewOffsetX = 0;          // kept by the gump framework
  int viewOffsetY = 0;
  int32_t ringStart = 0;        // kept by the world renderer
  bool fullScreen = false;      // the primary surface exists
  bool flipping = false;        // it has an attached back buffer
  bool displayIs565 = false;
};

extern ScreenState g_Screen;

// A 16-bit, top-down bitmap (what the window and the cursor blit from).
struct DibSection16 {
  int width = 0, height = 0;
  uint16_t masks[3] = {};       // red, green, blue
  std::vector<uint16_t> pixels;
};

// A place pixels are copied to: the window's frame, the primary surface.
struct Surface16 {
  uint16_t* pixels = nullptr;
  int width = 0, height = 0;
  int pitch = 0;                // pixels per row
};

std::unique_ptr<DibSection16> CreateDibSection16(int width, int height, uint16_t** pixels);
void BlitBitmap(const Surface16& dest, int x, int y, int width, int height, const DibSection16& bitmap,
                int sourceX, int sourceY);

// The back buffer: its pixels (the ring base) and the renderer's second
// buffer (as large as the largest back buffer once asked for, never shrunk;
// its new pixels hold nothing until written).
uint16_t* BackBufferPixels();
const DibSection16* BackBufferBitmap();
UnclearedVector<uint16_t>& SecondPixelBuffer();
void CreateBackBuffer();
void DeleteBackBufferBitmap();
// The gump framework's reset of its drawing surface, or a new back buffer
// while there is no gump manager.
void ResetDrawSurface();

// Full-screen set-up and release. `inGame` picks the FullScreenRes size.
bool CreatePrimarySurface(bool inGame);
void ReleaseDirectDraw();

// Copies the finished frame to the screen under the display lock.
void PresentBackBuffer();
// The frame shown is the one last presented from the back buffer, so that a
// frame that changed only in places (the rain's drops moving over a world at
// rest) is shown by comparing just those places with it.
bool PresentedFrameKept();
// The frame last shown, with only these screen rectangles of the back buffer
// taken in again; the whole frame when the one shown came from elsewhere.
void PresentBackBufferAreas(const std::vector<ScreenRect>& areas);

// Whatever may change what the next frame shows notes it here (input,
// windows made or removed): the windows are composed over the world again
// at a world step only after a note, a socket event, or a world that was
// drawn, and for a while after, as the mouse and window steps catch up.
void NoteFrameChange();
uint64_t FrameChangeCount();
// A window's own step that may have changed its look (a flash): the next
// world step composes the frame, and no more are needed for it.
void NoteFrameStep();
uint64_t FrameStepCount();
// Windows that only moved, their looks kept (the weather's particles): the
// next world step composes the frame where they were and are.
void NoteFrameMotion();
uint64_t FrameMotionCount();

void ClearBackBuffer();
void ClearBackBufferRows();

// Copies a span; a grey pixel becomes colour (its red field) of the hue, a
// pixel of 0 leaves the destination as it is.
void CopyPartialHueSpan(uint16_t* dest, const uint16_t* source, int count, uint16_t hue);
// The 32 colours of a hue, or null; set by the hue manager.
extern const uint16_t* (*g_HueColours)(uint16_t hue);

// The display lock: held by presentation, the full-screen switch, the
// software cursor and the killing of the cursor timer (recursive, as the
// critical section it stands for).
std::recursive_mutex& DisplayLock();

// The pieces of presentation, for the frame and the tests.
int32_t RingFrameStart(int width, int height, int32_t ringStart, int viewX, int viewY);
// Window path: the four rectangle copies of the ring into `dest`.
void CopyRingRects(const Surface16& dest, const uint16_t* ring, int width, int height, int32_t s);
// Full-screen path: two span copies, converted to 565 when asked.
void CopyRingSpans(const Surface16& dest, const uint16_t* ring, int width, int height, int32_t s,
                   bool to565);
void Convert555To565(uint16_t* dest, const uint16_t* source, int count);
