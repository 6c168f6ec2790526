// Mobiles seated on chairs.
//
// The animation files have no seated pose. A person standing on the tile of
// a chair, bench or stool is drawn from a standing frame of its body and
// equipment rendered into a small scratch image, which is then copied to
// the screen through one of four fixed warp maps that fold the figure into
// a seated shape for the chosen facing; for some chairs the chair is drawn
// again over one half of the figure.
#pragma once

#include <cstdint>

#include "render/AnimFrame.h"
#include "render/DirtyRect.h"

class CMobile;

struct ChairRow {
  int32_t graphic;
  int32_t facingMask;   // 0x1 facing 0, 0x2 facing 2, 0x4 facing 4, 0x8 facing 6; 0x10 idle only
  int32_t seatOffsetA;  // added to y for facings 2 and 4
  int32_t seatOffsetB;  // added to y for facings 0 and 6
  int32_t coverWidth;   // not 0: the chair is drawn again over facings 0 and 6
};
// The row of a graphic with a facing mask, or -1.
int32_t FindChairRow(int32_t graphic);
const ChairRow& ChairAt(int32_t row);

constexpr int32_t kScratchWidth = 64, kScratchHeight = 128;
constexpr int32_t kScratchAnchorX = 32, kScratchAnchorY = 80;

class SeatedRenderer {
 public:
  int32_t currentChair = -1;
  const ScreenRect* clip = nullptr;
  uint16_t scratch[kScratchWidth * kScratchHeight] = {};
  int32_t destX = 0, destY = 0;
  bool flip = false;
  int32_t facing = 0;
};
extern SeatedRenderer g_Seated;

// The scratch index that destination pixel (column k, row r) of a facing's
// warp map shows.
int32_t WarpSource(int32_t facing, int32_t r, int32_t k);

// The seat test; sets the current chair. The rectangle code asks before the
// mobile is linked (`whileLinking`): the mobile's own tile is searched then
// as it is afterwards, so that the rectangle and the drawing agree.
bool IsSeatedOnChair(CMobile* mobile, bool whileLinking = false);
// The facing the seated figure takes on the current chair.
int32_t ChooseSeatFacing(int32_t direction);
// The group and frame a seated figure of `body` shows; the file selector is
// set for its fetch.
void GetSeatedFrame(int32_t body, int32_t facing, int32_t* group, int32_t* frame);
// Draws an animation frame into the scratch image, anchored at column 32,
// row 80, mirrored when the renderer's flip flag is set.
void RenderFrameToScratch(uint32_t flags, AnimPalette palette, const AnimFrame& frame);
// Copies the scratch through the facing's warp map to the back buffer, then
// the chair cover.
void DrawSeatedScratch(CMobile* mobile);
// The warped scratch's pixel at a screen point, 0 when none.
uint16_t GetSeatedPixel(int32_t x, int32_t y);

// The seated rectangle, drawing and hit test of a mobile (the player's
// anchor follows the walk as in the standing drawing).
void ComputeSeatedRect(CMobile* mobile);
void DrawSeated(CMobile* mobile, const ScreenRect& clip);
bool SeatedHitTest(CMobile* mobile, int32_t x, int32_t y);
