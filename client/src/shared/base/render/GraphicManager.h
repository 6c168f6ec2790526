// The program-wide facts about pixels and the screen that every drawer
// relies on, and the per-frame render.
//
// Pixels are RGB555 in every image and in all pixel arithmetic; the back
// buffer holds RGB565 only while `use565` is on, and then the drawers that
// write final pixels convert at the point of writing. Beside the pixel
// format this holds the 8-bit palette, the grey table of the grey land
// drawers, the per-body animation information, the tile-to-screen
// projection, and `RenderFrame`: the world (or the death screen) and then
// the windows, once per world frame.
#pragma once

#include <cstddef>
#include <cstdint>

// The channel positions and blend masks. They hold their RGB555 values from
// load; applying `use565` sets them to those values again.
struct PixelFormatState {
  int32_t redShift = 10;
  int32_t greenShift = 5;
  uint16_t maskNoLowBit = 0x7BDE;       // each channel without its lowest bit
  uint16_t maskNoLowTwoBits = 0x739C;   // each channel without its two lowest bits
  uint16_t maskNoHighBit = 0x3DEF;      // each channel without its highest bit
  uint16_t maskRedBlue = 0x781F;        // reset with the others by the configuration
};
extern PixelFormatState g_PixelFormat;

// One entry of "animinfo.mul" per body: two signed bytes that the walking
// and movement code read.
struct AnimInfoEntry {
  int8_t first = 4;
  int8_t second = 2;
};

constexpr int kPaletteEntries = 256;
constexpr size_t kPaletteFileSize = kPaletteEntries * 3;   // "palette.mul"
constexpr int kAnimInfoBodies = 1000;                      // "animinfo.mul": 2000 bytes
constexpr int kGreyTableSize = 32768;
// The death screen darkens for 31 frames; the text shows on the step that
// takes the counter to 16.
constexpr int32_t kDeathTextStep = 16;
constexpr int32_t kDeathScreenEnd = 32;
// The art files: land images are 44 x 44 diamonds of 2048 bytes; statics
// are art ids 0x4000 and up.
constexpr int32_t kLandArtSize = 2048;
constexpr int32_t kStaticArtBase = 0x4000;

// The Windows logical palette of an 8-bit desktop.
struct LogicalPalette {
  uint16_t version = 0x300;
  uint16_t count = kPaletteEntries;
  struct Entry {
    uint8_t red, green, blue, flags;
  } entries[kPaletteEntries] = {};
};

class CMapGump;

class GraphicManager {
 public:
  // Loads "palette.mul" (and builds the logical palette on an 8-bit
  // desktop), builds the grey table, loads "animinfo.mul"; installs the
  // configuration's render services.
  static void startup();
  // Deletes the palette handle if there is one.
  static void shutdown();

  // 0 while the player is alive; the death packet's handler sets 1 and
  // RenderFrame counts it up to 32 and back to 0.
  static int32_t DeathScreenCounter;
  // The world view, the one window over the game area (made by the
  // start-up's first gumps, kept until the window list goes).
  static CMapGump* pMapGump;
  static uint8_t Palette[kPaletteEntries][3];
  static uint16_t GreyTable[kGreyTableSize];
  static AnimInfoEntry AnimInfo[kAnimInfoBodies];

  // The desktop had 8 bits per pixel at start-up; the palette handle is
  // then the logical palette (else null).
  static bool Is8BitDesktop();
  static const LogicalPalette* PaletteHandle();

  // The animation information of a body; {4, 2} outside 0..999.
  static AnimInfoEntry GetAnimInfo(int32_t body);

  // The pieces of the start-up, for the tests.
  static void LoadPalette();
  static void BuildGreyTable();
  static void LoadAnimInfo();

  static void ResetForTests();
};

// The back buffer holds RGB565.
bool Use565();

// A pixel from 8-bit channels (each shifted right by 3, put at the red and
// green shifts and bit 0).
uint16_t MakePixel16(int32_t r, int32_t g, int32_t b);

// The screen point of a tile's ground at height 0.
void TileToScreen(int32_t x, int32_t y, int32_t* sx, int32_t* sy);

int32_t GetGameWindowHalfWidth();
int32_t GetGameWindowHalfHeight();

// The world (or one step of the death screen), then the windows.
void RenderFrame();
// Lowers every non-zero colour channel by one (in the back buffer's format).
void DarkenPixels(uint16_t* pixels, int32_t count);

// Replaces an art image with a server-sent one. `length` is the byte count
// of `data` (-1 removes the item); the computed image size must fit in it
// and the image must be well formed, else nothing is stored.
void UpdateArt(const uint8_t* data, int32_t id, int32_t length, int32_t extra);
// True when a skip/draw image of `size` bytes has every row and run inside
// it and inside its width.
bool IsValidSkipDrawImage(const uint8_t* data, size_t size);

// The art image of an art id through the art files, or null.
const uint8_t* GetArtCacheItem(int32_t id, int32_t* length);
// The art of graphic & 0x7FFF, falling back to the art of graphic 0.
const uint8_t* GetArtItem(uint32_t graphic, int32_t* length);

// The world-view gump, the drawing surface and, unless the caller builds it
// later, the main menu gump.
void CreateStartupGumps(bool withMainMenu = true);

// True when the 24-bit bitmap file at path shows the back buffer (its black
// pixels are not compared). False for a file that cannot be opened, is too
// short, has another size or differs.
bool CompareBackBufferWithBmp(const char* path);
