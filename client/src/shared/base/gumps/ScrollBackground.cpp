/*
 * Builds a tall window background in three steps: measure the pieces, stack the middles, then
 * close with the bottom piece. LayOut turns the art sizes and the image height into a
 * ScrollLayout, and DrawMiddles fills the space between from it. Both public functions go through
 * the same layout, so a band repainted on its own meets the rows drawn by the full paint.
 */
#include "gumps/ScrollBackground.h"

#include <algorithm>

namespace {

struct ScrollLayout {
  int32_t topWidth = 0, topHeight = 0;
  int32_t bottomArt = 0, bottomWidth = 0, bottomHeight = 0;
  int32_t middleX = 0;
  bool hasMiddle = false;
  // The bottom line: where the bottom piece's top row stands, plus one.
  int32_t bottomLine = 0;
};

ScrollLayout LayOut(int32_t base, int32_t middleCount, const Image16& image, int32_t bottomMargin) {
  ScrollLayout l;
  GetGumpArtSize(base, &l.topWidth, &l.topHeight);
  // The bottom art follows the middles in number: with base 100 and three middles, the middles are
  // 101 to 103 and the bottom is 104.
  l.bottomArt = base + middleCount + 1;
  GetGumpArtSize(l.bottomArt, &l.bottomWidth, &l.bottomHeight);
  l.bottomLine = image.height - l.bottomHeight - bottomMargin;
  int32_t middleWidth = 0, middleHeight = 0;
  GetGumpArtSize(base + 1, &middleWidth, &middleHeight);
  l.hasMiddle = middleWidth != 0 && middleCount > 0;
  // Narrower middles are centred under the top piece: 100 wide under 120 gives x 10. Wider ones
  // start at 0.
  l.middleX = middleWidth < l.topWidth ? (l.topWidth - middleWidth) / 2 : 0;
  return l;
}

// The middle pieces from the top piece's last row down to the bottom line;
// a piece that crosses the bottom line is cut at the clip, or every piece
// when `alwaysClip` (a band repainted on its own).
void DrawMiddles(int32_t base, int32_t middleCount, Image16& image, int32_t top, const ScrollLayout& l,
                 const ScreenRect& clip, bool alwaysClip) {
  int32_t y = top + l.topHeight - 1;
  for (int32_t k = 0; y < l.bottomLine; k = (k + 1) % middleCount) {
    const int32_t art = base + 1 + k;
    int32_t w = 0, h = 0;
    GetGumpArtSize(art, &w, &h);
    // Without this stop a missing art would leave y where it is and the loop would not end.
    if (h <= 0) break;
    if (alwaysClip || y + h > l.bottomLine)
      DrawGumpArtClipped(SpanCopyTransparent, art, clip, l.middleX, y, image.data(), image.width, image.height);
    else
      DrawGumpArt(SpanCopyTransparent, art, l.middleX, y, image.data(), image.width, image.height);
    y += h;
  }
}

}  // namespace

void DrawScrollBackground(int32_t base, int32_t middleCount, Image16& image, int32_t top, int32_t bottomMargin) {
  const ScrollLayout l = LayOut(base, middleCount, image, bottomMargin);
  DrawGumpArt(SpanCopyTransparent, base, 0, top, image.data(), image.width, image.height);
  if (!l.hasMiddle) return;
  DrawMiddles(base, middleCount, image, top, l, ScreenRect{0, l.topHeight, image.width, l.bottomLine + 1}, false);
  // A bottom piece as wide as the top lines up with it; any other width takes the middles' x.
  const int32_t bottomX = l.bottomWidth == l.topWidth ? 0 : l.middleX;
  DrawGumpArt(SpanCopyTransparent, l.bottomArt, bottomX, l.bottomLine - 1, image.data(), image.width, image.height);
}

void DrawScrollMiddles(int32_t base, int32_t middleCount, Image16& image, int32_t top, int32_t bottomMargin,
                       const ScreenRect& band) {
  const ScrollLayout l = LayOut(base, middleCount, image, bottomMargin);
  if (!l.hasMiddle) return;
  const ScreenRect clip{std::max(band.left, 0), std::max(band.top, l.topHeight), std::min(band.right, image.width),
                        std::min(band.bottom, l.bottomLine + 1)};
  if (clip.right <= clip.left || clip.bottom <= clip.top) return;
  // The walk still starts at the top piece, not at the band, so that the turn of the middle arts
  // and their rows stay the same.
  DrawMiddles(base, middleCount, image, top, l, clip, true);
}
