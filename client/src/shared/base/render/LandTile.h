// Land tiles as draw items: flat tiles, and stretched tiles whose four
// corners stand at their own heights. Both come from pools (world/ObjectPools.h)
// and go back there when released; the map manager makes them for the tiles
// around the map centre and the draw table drops them as the window moves.
#pragma once

#include <cstdint>

#include "render/DrawItem.h"
#include "render/LandTileCache.h"

class CLandTile : public CDrawItem {
 public:
  void Init(int32_t landId, int16_t tileX, int16_t tileY, int16_t tileZ);

  void Release() override;
  void DrawClip(const ScreenRect* clip) override;
  void ComputeRect() override;
  void AddToDrawList() override;
  bool IsLand() override { return true; }
  // Not linked, or above the land cut-off.
  bool IsHidden() override;
  // Whether the tile draws as the plain copy of its diamond (not grey),
  // with the art it copies: null when it draws nothing.
  bool PlainDiamond(const uint8_t** art);

  int32_t landId = 0;
  CLandTile* freeNext = nullptr;   // the pool's free list

 private:
  // The art drawn last, the land id and its substitute it was looked up
  // for, and the data caches' change count it was looked up at: a tile is
  // drawn every frame, its art looked up again only once the data or its
  // id changed.
  void ResolveArt();
  const uint8_t* art_ = nullptr;
  uint64_t artStamp_ = 0;
  int32_t artLand_ = -1, artId_ = -1;
};

class CStretchedLandTile : public CLandTile {
 public:
  // Corner heights in the map manager's order: top, right, bottom, left.
  void Init(int32_t landId, int16_t tileX, int16_t tileY, int16_t tileZ, const int8_t corners[4]);

  void Release() override;
  void DrawClip(const ScreenRect* clip) override;
  void ComputeRect() override;
  void AddToDrawList() override;
  bool IsStretchedLand() override { return true; }
  // The surface: the centre height along the flatter diagonal.
  int32_t GetTopZ() override;
  // The lowest corner.
  int32_t GetBaseZ() override;
  // The edge height towards a direction 0-7.
  int32_t GetZAt(int32_t direction) override;
  // Not linked, or both triangles' highest corners above the land cut-off.
  bool IsHidden() override;
  // The kept image the tile draws, with its anchor (game window): empty for
  // a tile that draws nothing; false when it draws its triangles directly.
  bool KeptImage(LandTileImageRef* image, int32_t* x, int32_t* y);

  int8_t cornerZ[4] = {};
  uint8_t facesAway = 0;   // the bottom corner 11 or more above the top one
  // Fixed at initialisation from the 3 x 3 tiles around: each corner's light
  // level (0-15), the corners of the two triangles and the highest corner
  // of each.
  int32_t cornerLight[4] = {};
  int32_t triangleA[3] = {};
  int32_t triangleB[3] = {};
  int32_t highCornerA = 0;
  int32_t highCornerB = 2;

  // What the tile draws, resolved to the kept image of its look, and what
  // it was resolved under: the data caches' change count, the grey state
  // and the land cut-off. The tile's own heights and lights change only at
  // initialisation, which forgets it.
  struct ResolvedLook {
    LandTileImageRef image;
    uint64_t stamp = 0;
    bool grey = false;
    bool cutOff = false;
    int32_t cutOffZ = 0;
  };

 private:
  void ComputeLighting();
  void ChooseTriangles();
  // The look of the tile now; false when it draws nothing.
  bool BuildLook(bool grey, LandTileLook* look);
  const ResolvedLook& Resolved(bool grey);

  ResolvedLook resolved_;
};

// The land id of a land draw item, else -1.
int32_t LandIdOf(CDrawItem* item);
