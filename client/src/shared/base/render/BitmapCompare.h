// The comparison of a 16-bit picture with a reference image kept as a
// 24-bit BMP file: how an automated test asserts that a window or the whole
// screen looks as expected.
//
// The reference is read from its header's pixel-data offset (u32 at 10),
// width (u32 at 18) and height (u32 at 22), three bytes a pixel (blue,
// green, red), rows bottom-up, each row exactly width x 3 bytes. A black
// reference pixel matches any colour; any other must equal the picture's
// pixel widened to 8 bits a channel with the low bits zero.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A picture of width x height 16-bit pixels, rows `pitch` pixels apart; 565
// when `use565`, else 555.
struct Picture16 {
  const uint16_t* pixels = nullptr;
  int32_t width = 0, height = 0, pitch = 0;
  bool use565 = false;
};

// The BMP must be as tall as the picture and as wide as its width rounded
// up to a multiple of 4 (a BMP's rows are padded to four bytes, so that is
// the one width whose rows lie width x 3 apart), and its pixel area must lie
// within the file.
bool PictureMatchesBmp(const Picture16& picture, std::span<const uint8_t> bmp);
// The same with the file at `path`; false when it cannot be read.
bool PictureMatchesBmpFile(const Picture16& picture, const char* path);

// The back buffer as the screen shows it, rows in order (the ring
// straightened), and whether it holds 565.
std::vector<uint16_t> BackBufferPicture(int32_t* width, int32_t* height);
// The whole back buffer against the file.
bool CompareScreenWithBitmapFile(const char* path);
