/*
 * Draws people sitting on chairs and answers hit tests and bounding rectangles for them.
 * IsSeatedOnChair finds the chair under a mobile and records its row; the facing, the seat offset
 * and the chair's cover are then taken from that row. Drawing and hit testing render body and
 * equipment into one shared scratch image, which is read back through a precomputed warp that
 * bends the figure into its seat. Since g_Seated holds the chair, scratch and position of one
 * mobile at a time, the chair test must come before the other calls for the same mobile.
 */
#include "render/SeatedMobiles.h"

#include <algorithm>
#include <array>

#include "app/MemoryManager.h"
#include "app/Presentation.h"
#include "app/ServerFeatures.h"
#include "data/BodyTypes.h"
#include "data/CDHDCache.h"
#include "data/HueManager.h"
#include "render/DrawItem.h"
#include "render/DrawManager.h"
#include "render/DrawView.h"
#include "render/MobileDraw_local.h"
#include "render/Spans.h"
#include "world/Mobile.h"
#include "world/TileData.h"
#include "world/WorldLists.h"

SeatedRenderer g_Seated;

namespace {

// The chairs, benches and stools a person sits on, ended by graphic 0.
constexpr ChairRow ChairTable[] = {
    {2862, 4, 6, 6, 0},    {2863, 2, 6, 6, 0},    {2894, 2, 0, 0, 0},    {2895, 4, 0, 0, 0},    {2898, 2, 0, 0, 0},
    {2899, 4, 0, 0, 0},    {2902, 2, 4, 4, 0},    {2903, 4, 4, 4, 0},    {2906, 2, 8, 8, 0},    {2907, 4, 8, 8, 0},
    {4632, 4, 4, 4, 0},    {4633, 2, 4, 4, 0},    {2896, 1, 0, 0, 1},    {2897, 8, 0, 0, 1},    {2900, 1, 0, 0, 1},
    {2901, 8, 0, 0, 1},    {2904, 8, 0, 8, 1},    {2905, 1, 0, 8, 1},    {2908, 1, 0, 8, 1},    {2909, 8, 0, 8, 1},
    {4634, 1, 0, 8, 3},    {4635, 8, 0, 8, 3},    {2866, 4, 0, 0, 0},    {2867, 2, 0, 0, 0},    {5415, 2, 0, 0, 0},
    {1113, 5, 2, 2, 0},    {1114, 10, 2, 2, 0},   {1115, 5, 2, 2, 0},    {1116, 10, 2, 2, 0},   {2860, 10, 2, 2, 0},
    {2861, 5, 2, 2, 0},    {15871, 5, 2, 2, 0},   {15872, 10, 2, 2, 0},  {2911, 10, 3, 14, 0},  {2912, 10, 3, 14, 0},
    {2913, 10, 3, 14, 0},  {2914, 10, 3, 10, 0},  {2915, 10, 3, 10, 0},  {2916, 10, 3, 10, 0},  {2917, 5, 3, 10, 0},
    {2918, 5, 3, 10, 0},   {2919, 5, 3, 10, 0},   {2920, 5, 3, 10, 0},   {2921, 5, 3, 10, 0},   {2922, 5, 3, 10, 0},
    {2961, 4, 6, 6, 0},    {2962, 4, 6, 6, 0},    {2963, 2, 6, 6, 0},    {2964, 2, 6, 6, 0},    {7623, 10, 3, 10, 0},
    {7624, 10, 3, 10, 0},  {7625, 10, 3, 10, 0},  {7626, 5, 3, 10, 0},   {7627, 5, 3, 10, 0},   {7628, 5, 3, 10, 0},
    {7629, 10, 3, 10, 0},  {7630, 10, 3, 10, 0},  {7631, 10, 3, 10, 0},  {7632, 5, 3, 10, 0},   {7633, 5, 3, 10, 0},
    {7634, 10, 3, 10, 0},  {4604, 15, 2, 7, 0},   {2602, 15, -4, -4, 0}, {2603, 15, -8, -8, 0}, {3315, 26, 2, 8, 0},
    {3316, 26, 2, 8, 0},   {3318, 21, 2, 8, 0},   {3319, 21, 2, 8, 0},   {6001, 31, 0, 0, 0},   {6006, 31, 0, 0, 0},
    {6009, 31, 0, 0, 0},   {0, 0, 0, 0, 0}};
// The closing row of graphic 0 is not counted, so loops over the rows never reach it.
constexpr int32_t kChairRows = int32_t(std::size(ChairTable)) - 1;

// Only the even directions have a bit. A chair mask of 5 allows facings 0 and 4, and 15 allows all
// four.
constexpr int32_t kDirectionMask[8] = {0x1, 0, 0x2, 0, 0x4, 0, 0x8, 0};
// This bit shares the mask with the facings and marks seats that count only while the mobile is
// idle.
constexpr int32_t kIdleOnly = 0x10;
// Facings 0 and 6 share slot 3, and 2 and 4 share slot 1; GetSeatedFrame separates the two pairs
// by a different group base.
constexpr int32_t kSeatSlot[8] = {3, 2, 1, 0, 1, 2, 3, 4};

// The seated layer order: layer 19 right after layer 24 and layer 6 late.
// Rows: directions 0, 6, 7; 1, 2; 3; 4, 5.
constexpr uint8_t kSeatedOrder[4][kMobileLayerOrderLength] = {
    {25, 5, 4, 3, 24, 19, 13, 8, 9, 14, 15, 7, 23, 17, 22, 12, 10, 11, 16, 18, 1, 2, 21, 20, 6},
    {25, 5, 4, 3, 24, 19, 13, 8, 9, 14, 15, 7, 23, 17, 22, 12, 10, 11, 16, 18, 1, 21, 20, 2, 6},
    {25, 20, 5, 4, 3, 24, 19, 13, 8, 9, 14, 15, 7, 23, 17, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21},
    {25, 5, 4, 3, 24, 19, 13, 8, 9, 14, 15, 7, 23, 17, 22, 12, 10, 11, 16, 18, 1, 21, 20, 6, 2}};
constexpr int32_t kSeatedOrderRow[8] = {0, 1, 1, 2, 3, 3, 0, 0};

using WarpMap = std::array<int32_t, kScratchWidth * kScratchHeight>;

// Keeps each source position inside the scratch. All rows above it read cell 0, while rows below
// and columns to either side are clamped to the nearest edge.
constexpr int32_t ScratchIndex(int32_t row, int32_t column) {
  if (row < 0) return 0;
  row = std::min(row, kScratchHeight - 1);
  column = std::clamp(column, 0, kScratchWidth - 1);
  return row * kScratchWidth + column;
}

// The source of destination (row r, column k) in map m (facing 2m).
constexpr int32_t BuildSource(int32_t m, int32_t r, int32_t k) {
  // Facing 0 only shifts: each destination pixel reads 26 rows higher and 3 columns to the left,
  // so the figure moves down 26 and right 3. Facing 6 moves it left instead.
  if (m == 0) return ScratchIndex(r - 26, k - 3);
  if (m == 3) return ScratchIndex(r - 26, k + 3);
  // Facings 2 and 4 use the same bend mirrored: a negative sign reads further left and so moves
  // the lower part of the figure to the right.
  const int32_t sign = m == 1 ? -1 : 1;
  // The part above the bend is moved down 12 rows without a sideways shift.
  if (r < 56) return ScratchIndex(r - 12, k);
  if (r < 72) {
    const int32_t t = r - 56;
    // The 16 rows of the bend slant sideways by a column every two rows and skip one source row in
    // every four. At t = 4 the source row is 49, after 47 at t = 3, which shortens the figure
    // there.
    return ScratchIndex(44 + t + t / 4, k + sign * (t / 2));
  }
  // Below the bend the shift stays at the 8 columns the slant has reached. Row 72 reads source row
  // 64, so the figure is only 8 rows lower here against 12 above the bend.
  return ScratchIndex(r - 8, k + sign * 8);
}

// Built by the compiler; they depend on no file, and a program that never
// shows a seated person never reads their pages.
constexpr std::array<WarpMap, 4> kWarpMaps = [] {
  std::array<WarpMap, 4> maps{};
  for (int32_t m = 0; m < 4; ++m)
    for (int32_t r = 0; r < kScratchHeight; ++r)
      for (int32_t k = 0; k < kScratchWidth; ++k) maps[size_t(m)][size_t(r * kScratchWidth + k)] = BuildSource(m, r, k);
  return maps;
}();

int32_t SeatOffset(int32_t facing) {
  // With no chair recorded the figure is not shifted.
  if (g_Seated.currentChair < 0) return 0;
  const ChairRow& chair = ChairTable[g_Seated.currentChair];
  return facing == 0 || facing == 6 ? chair.seatOffsetB : chair.seatOffsetA;
}

// The chair of `row` (or, with row -1, any chair) under the mobile: the
// objects of its tile's cell, where statics are listed.
CObj* ChairUnder(CMobile* m, int32_t wantedRow, bool skipIdleOnly, int32_t* foundRow) {
  // Most cells hold no chair, and this flag saves walking their lists. The flag has to be set when
  // a chair is linked into a cell, or the person on it is never found.
  if (!DrawMapThingie::chairLinked[m->y & kDrawTableMask][m->x & kDrawTableMask]) return nullptr;
  for (CDrawItem* item = DrawMapThingie::table[m->y & kDrawTableMask][m->x & kDrawTableMask]; item;
       item = item->nextDraw) {
    // The place first: most of the cell's items lie elsewhere or higher,
    // and the kind is asked through the item's table.
    if (item->x != m->x || item->y != m->y || std::abs(item->z - m->z) > 1) continue;
    if (!item->IsObj() || item->IsMobile()) continue;
    CObj* obj = static_cast<CObj*>(item);
    const int32_t row = FindChairRow(obj->graphic);
    // A wanted row keeps DrawSeatedScratch to the kind of chair already chosen when several seats
    // share the tile.
    if (row < 0 || (wantedRow >= 0 && row != wantedRow)) continue;
    if (skipIdleOnly && (ChairTable[row].facingMask & kIdleOnly) && !m->idle) continue;
    if (foundRow) *foundRow = row;
    return obj;
  }
  return nullptr;
}

const uint8_t* SeatedOrder(CMobile* m, int32_t facing) {
  CDynamicObj* l19 = m->GetLayer(19);
  CDynamicObj* l13 = m->GetLayer(13);
  // A missing item gives -1, which matches none of the animation numbers tested below.
  const int32_t anim19 = l19 ? GetItemTileData(l19->graphic).animation : -1;
  const int32_t anim13 = l13 ? GetItemTileData(l13->graphic).animation : -1;
  // Some animations on layers 13 and 19 need the ordinary layer order, with the feature-dependent
  // range tested first; everything else uses the seated table.
  if (anim13 >= 921 && anim13 <= 925 && CharListExpansionFeatures()) return LayerDrawOrder(facing, true);
  if (anim19 == 528 || anim13 == 538) return LayerDrawOrder(facing, false);
  return kSeatedOrder[kSeatedOrderRow[facing & 7]];
}

// A seated frame of a body or an item's animation.
bool SeatedFrame(int32_t body, int32_t facing, FetchedFrame* out) {
  FrameChoice choice;
  // This also sets the animation file selector for the body, so it runs right before the fetch.
  GetSeatedFrame(body, facing, &choice.group, &choice.frame);
  return out->Fetch(choice);
}

int32_t SeatedAnim(CMobile* m, CDynamicObj* item) {
  int32_t anim = GetItemTileData(item->graphic).animation;
  // For these two bodies animation 538 is replaced by 986. Anything that is not an equipment
  // animation ends as -1, which callers must skip.
  if (anim == 538 && (m->graphic == 401 || m->graphic == 745)) anim = 986;
  return IsEquipmentAnim(anim) ? anim : -1;
}

// Body and equipment into the scratch, as the drawing and the hit test do.
void RenderSeatedFigure(CMobile* m, int32_t facing, const MobileHues& h) {
  // Nonzero pixels count as the figure, so whatever the previous mobile left would otherwise be
  // drawn and hit as part of this one.
  std::fill(std::begin(g_Seated.scratch), std::end(g_Seated.scratch), uint16_t(0));
  g_Seated.facing = facing;
  g_Seated.flip = IsMirroredDirection(facing);
  const MobileAnchor a = AnchorOf(m);
  g_Seated.destX = a.x - kScratchAnchorX - DrawView::offsetX;
  // The seat offset is left out here and added by both readers of the scratch, GetSeatedPixel and
  // DrawSeatedScratch. They must agree, or clicks would miss the drawn figure.
  g_Seated.destY = a.y - kScratchAnchorY - DrawView::offsetY;
  FetchedFrame body;
  // The body goes in first, and each worn item then overwrites it in layer order. A body whose
  // frame cannot be fetched does not stop the equipment.
  if (SeatedFrame(DrawnBody(m), facing, &body)) RenderFrameToScratch(h.body, body.group.palette, body.frame);
  const uint8_t* order = SeatedOrder(m, facing);
  for (int32_t i = 0; i < kMobileLayerOrderLength; ++i) {
    const int32_t layer = order[i];
    if (layer == kBackpackLayer || layer == kMountLayer) continue;
    CDynamicObj* item = WornItem(m, layer);
    if (!item || SkipsLayer(m, layer, item)) continue;
    const int32_t anim = SeatedAnim(m, item);
    FetchedFrame worn;
    if (anim < 0 || !SeatedFrame(anim, facing, &worn)) continue;
    RenderFrameToScratch(ItemHue(h, item, item->hue), worn.group.palette, worn.frame);
  }
}

}  // namespace

int32_t FindChairRow(int32_t graphic) {
  // Every static under every unmounted person is asked at each of its frame
  // changes; nearly none is a chair.
  static const std::array<uint64_t, 1024> kMaybeChair = [] {
    std::array<uint64_t, 1024> bits{};
    for (int32_t i = 0; i < kChairRows; ++i) {
      const uint16_t g = ChairTable[i].graphic;
      // One bit per 16-bit graphic: 2862 sets bit 46 of word 44, as 44 * 64 + 46 = 2862.
      bits[g >> 6] |= uint64_t(1) << (g & 63);
    }
    return bits;
  }();
  // The range test comes first because the shifted graphic indexes the 1024 words directly. A
  // clear bit ends the search without scanning the table.
  if (graphic < 0 || graphic > 0xFFFF || !(kMaybeChair[size_t(graphic) >> 6] >> (graphic & 63) & 1)) return -1;
  for (int32_t i = 0; i < kChairRows; ++i)
    if (ChairTable[i].graphic == graphic && ChairTable[i].facingMask != 0) return i;
  return -1;
}

// A negative row gives the first chair, and one past the end gives the closing row of zeros.
const ChairRow& ChairAt(int32_t row) { return ChairTable[std::clamp(row, 0, kChairRows)]; }

// Odd facings share the map of the even one below them. Row and column are not checked here, so
// callers must keep them inside the scratch.
int32_t WarpSource(int32_t facing, int32_t r, int32_t k) {
  return kWarpMaps[size_t((facing & 7) / 2)][size_t(r * kScratchWidth + k)];
}

// On success this also records the chair's row in g_Seated, on which the facing, offset and cover
// depend. On failure the earlier row stays, so a false answer must not be followed by the seated
// functions.
bool IsSeatedOnChair(CMobile* m, bool whileLinking) {
  // The cheap tests first: every mobile's rectangle asks at each frame change.
  if (!m || m->GetLayer(kMountLayer)) return false;
  // While the draw list is being linked the mobile may not be marked as in it yet, so whileLinking
  // lifts that condition.
  if ((!m->inDrawList && !whileLinking) || m->graphic < 400 || m->graphic > 999) return false;
  if (!IsBodyAnimType3(ResolveBodyAnimSource(m->graphic).body)) return false;
  // A mobile in the middle of a step, or a player with steps still counted in g_Walk, is not
  // seated yet.
  if (m->IsGhost() || m->stepCountdown != 0 || (m->IsPlayer() && g_Walk.count != 0)) return false;
  int32_t row = -1;
  if (!ChairUnder(m, -1, true, &row)) return false;
  g_Seated.currentChair = row;
  return true;
}

// Looks for the allowed facing nearest to the mobile's direction, trying the higher direction
// first at equal distance. With mask 5 and direction 6, neither 7 nor 5 has a bit, and step 2
// finds (6 + 2) & 7 = 0. If three steps to both sides fail, only the opposite direction is left.
int32_t ChooseSeatFacing(int32_t direction) {
  const int32_t mask = g_Seated.currentChair >= 0 ? ChairTable[g_Seated.currentChair].facingMask : 0;
  const int32_t d = direction & 7;
  if (kDirectionMask[d] & mask) return d;
  for (int32_t step = 1; step <= 3; ++step) {
    if (kDirectionMask[(d + step) & 7] & mask) return (d + step) & 7;
    if (kDirectionMask[(d - step) & 7] & mask) return (d - step) & 7;
  }
  return (d + 4) & 7;
}

void GetSeatedFrame(int32_t body, int32_t facing, int32_t* group, int32_t* frame) {
  const BodyAnimSource source = ResolveBodyAnimSource(body);
  SetAnimFileSelector(uint8_t(source.set));
  const int32_t b = source.body;
  const int32_t slot = kSeatSlot[facing & 7];
  // Each body spans 175 groups. Body 400 facing 0 gives 70000 + 3 - 34875 = 35128, and facing 4
  // gives 70000 + 1 - 34980 = 35021.
  const bool front = facing == 0 || facing == 6;
  *group = 175 * b + slot - (front ? 34875 : 34980);
  *frame = 0;
}

void RenderFrameToScratch(uint32_t flags, AnimPalette palette, const AnimFrame& frame) {
  if (!palette) return;
  // The low 14 bits are the hue, 0 meaning none and values above 3000 falling back to 1. Bit
  // 0x8000 limits the hue to grey pixels: 0x8021 is hue 33 on grey pixels only.
  uint32_t h = flags & 0x3FFF;
  if (h > 3000) h = 1;
  const uint16_t* ramp = h ? HueManager::GetHueColours(h) : nullptr;
  const bool partial = (flags & 0x8000) != 0;
  AnimRunWalker walker(frame);
  AnimRun run;
  while (walker.Next(&run)) {
    // Ending the walk here relies on runs arriving from top to bottom; runs above the scratch are
    // merely skipped, since later ones may fall inside.
    if (run.y > 47) break;
    if (run.y < -kScratchAnchorY) continue;
    const int32_t row = run.y + kScratchAnchorY;
    for (int32_t i = 0; i < run.count; ++i) {
      // A mirrored run is laid out from its far end: x = 2 with 3 pixels covers anchor - 5 to
      // anchor - 3 instead of anchor + 2 to anchor + 4, and its indexes are read backwards to
      // match.
      const int32_t column = g_Seated.flip ? kScratchAnchorX - run.x - run.count + i : kScratchAnchorX + run.x + i;
      // Columns rise with i in both cases, so passing the right edge ends the run while columns
      // left of 0 may still lead inside.
      if (column > kScratchWidth - 1) break;
      if (column < 0) continue;
      const uint8_t index = run.indexes[g_Seated.flip ? run.count - 1 - i : i];
      uint16_t colour = palette[index];
      // The ramp is indexed by the red channel of the palette colour.
      if (ramp && (!partial || IsGreyPixel(colour))) colour = ramp[RedOf(colour)];
      g_Seated.scratch[row * kScratchWidth + column] = colour;
    }
  }
}

uint16_t GetSeatedPixel(int32_t x, int32_t y) {
  // Undoes the placement used for drawing, so x and y must be view coordinates like destX and
  // destY. The range test then guards the warp lookup.
  const int32_t k = x - g_Seated.destX, r = y - (g_Seated.destY + SeatOffset(g_Seated.facing));
  if (k < 0 || k >= kScratchWidth || r < 0 || r >= kScratchHeight) return 0;
  return g_Seated.scratch[WarpSource(g_Seated.facing, r, k)];
}

void DrawSeatedScratch(CMobile* m) {
  const ScreenRect clip = g_Seated.clip ? *g_Seated.clip : ScreenRect{};
  const int32_t x = g_Seated.destX, y = g_Seated.destY + SeatOffset(g_Seated.facing);
  if (g_DrawingBase) {
    const int32_t pitch = g_Screen.gameAreaWidth;
    // Both loops start at the clip's edge and stop at the scratch's or the clip's end, whichever
    // comes first, so no row or column outside the clip is written.
    for (int32_t r = std::max(0, clip.top - y); r < kScratchHeight && y + r < clip.bottom; ++r)
      for (int32_t k = std::max(0, clip.left - x); k < kScratchWidth && x + k < clip.right; ++k) {
        const uint16_t p = g_Seated.scratch[WarpSource(g_Seated.facing, r, k)];
        if (p) g_DrawingBase[int64_t(y + r) * pitch + x + k] = p;
      }
  }
  const int32_t facing = g_Seated.facing;
  // Only for facings 0 and 6 is part of the chair drawn again, over the figure, so that it hides
  // what sits behind it.
  if ((facing != 0 && facing != 6) || g_Seated.currentChair < 0) return;
  const int32_t cover = ChairTable[g_Seated.currentChair].coverWidth;
  if (cover == 0) return;
  CObj* chair = ChairUnder(m, g_Seated.currentChair, false, nullptr);
  if (!chair) return;
  const int32_t centre = (chair->left + chair->right) / 2 - DrawView::offsetX;
  ScreenRect part = clip;
  // Facing 6 repaints the chair from centre - cover rightwards, facing 0 up to centre + cover.
  // With centre 200 and cover 8 that means from column 192 on, or up to column 207.
  if (facing == 6)
    part.left = std::max(part.left, centre - cover);
  else
    part.right = std::min(part.right, centre + cover);
  if (part.left < part.right) chair->DrawClip(&part);
}

void ComputeSeatedRect(CMobile* m) {
  const MobileAnchor a = AnchorOf(m);
  m->baseLine = a.base;
  // The rectangle starts empty at the anchor, so each early return below leaves a mobile that
  // covers no pixels.
  m->left = m->right = a.x;
  m->top = m->bottom = a.y;
  CPlayerMobile* player = WorldLists::player;
  if ((m->status & 0x80) && !(player && player->graphic == 987)) return;
  const int32_t facing = ChooseSeatFacing(m->direction);
  const bool flip = IsMirroredDirection(facing);
  FetchedFrame body;
  if (!SeatedFrame(DrawnBody(m), facing, &body)) return;
  ScreenRect r = CorpseFrameRect(body.frame, flip, a.x, a.y, false);
  for (int32_t layer = 1; layer <= kMountLayer; ++layer) {
    // Layers that drawing would skip are still measured, which can only make the rectangle larger
    // than the figure.
    if (layer == kBackpackLayer) continue;
    CDynamicObj* item = WornItem(m, layer);
    if (!item) continue;
    const int32_t anim = SeatedAnim(m, item);
    FetchedFrame worn;
    if (anim >= 0 && SeatedFrame(anim, facing, &worn)) Widen(&r, CorpseFrameRect(worn.frame, flip, a.x, a.y, false));
  }
  r.left -= 16;
  r.right += 16;
  r.top -= 16;
  r.bottom += 32;
  // The warp moves pixels down (up to 26 rows, and the seat offset): the
  // whole destination of the scratch stays inside the rectangle, or what
  // the warp drew there would be left behind when the figure goes.
  const int32_t offset = SeatOffset(facing);
  // These coordinates keep the view offset that destX and destY subtract, as the mobile's
  // rectangle is not relative to the view.
  Widen(&r, ScreenRect{a.x - kScratchAnchorX, a.y - kScratchAnchorY + offset, a.x - kScratchAnchorX + kScratchWidth,
                       a.y - kScratchAnchorY + offset + kScratchHeight});
  m->left = r.left, m->top = r.top, m->right = r.right, m->bottom = r.bottom;
}

void DrawSeated(CMobile* m, const ScreenRect& clip) {
  const int32_t facing = ChooseSeatFacing(m->direction);
  RenderSeatedFigure(m, facing, HuesOf(m));
  // The clip is borrowed from the caller for this one draw and cleared afterwards, so that no
  // pointer to it outlives the call.
  g_Seated.clip = &clip;
  DrawSeatedScratch(m);
  g_Seated.clip = nullptr;
}

bool SeatedHitTest(CMobile* m, int32_t x, int32_t y) {
  // The scratch may hold another mobile by now, so the figure is rendered again before its pixel
  // is read. This overwrites the shared scratch.
  RenderSeatedFigure(m, ChooseSeatFacing(m->direction), HuesOf(m));
  return GetSeatedPixel(x, y) != 0;
}
