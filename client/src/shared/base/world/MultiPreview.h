// The multi placement preview: while the player chooses where a house or a
// boat goes (a deed's target, or a piece of a custom house design), its
// tiles follow the pointer as ghost objects.
//
// The manager only keeps the list of components to show. Each frame the
// world redraw places the whole list at the tile under the pointer as
// CMultiPreviewObj objects, draws the world with them and removes them
// again, so nothing of the preview stays in the world between frames.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "world/WorldObject.h"

struct PreviewComponent {
  int16_t x = 0, y = 0, z = 0;   // offsets from the placement tile
  uint16_t graphic = 0;
  uint16_t hue = 0;
};

// A record of the object-list target: five 32-bit values, of which the low
// 16 bits are used.
struct PreviewListRecord {
  int32_t graphic = 0, hue = 0, x = 0, y = 0, z = 0;
};

struct PreviewList {
  char kind[256] = {};   // "multi" or "objlist"
  std::vector<PreviewComponent> components;
};

class MultiPreviewManager {
 public:
  // The components of multi layout `multi` (all of them, whatever their
  // flags), less the base offsets; false when the multi has no layout (the
  // previous list stays).
  bool LoadFromMulti(int32_t multi, int32_t baseX, int32_t baseY, int32_t baseZ);
  bool LoadFromList(const std::vector<PreviewListRecord>& records, int32_t baseX, int32_t baseY, int32_t baseZ);
  // Makes the preview objects at the tile (the redraw, once a frame).
  void Place(int32_t x, int32_t y);
  void SetHue(uint16_t hue);
  // Frees a loaded list (false); a list that was not loaded stays (true);
  // false without a list.
  bool Reset();
  // Frees the list (exit).
  void Clear();

  bool Active() const { return list_ != nullptr; }
  const PreviewList* List() const { return list_.get(); }

  int32_t lastX = -1, lastY = -1;
  int32_t lastZ = 0;
  // The z the next preview object takes while a list exists.
  int32_t currentZ = 0;
  bool loaded = false;

 private:
  void NewList(const char* kind);
  std::unique_ptr<PreviewList> list_;
};

// The program-wide preview, made by the start-up and deleted at exit; null
// outside that time.
extern MultiPreviewManager* g_MultiPreview;
// A placement preview is up: no mobile plays an idle animation meanwhile.
inline bool MultiPreviewShown() { return g_MultiPreview && g_MultiPreview->Active(); }
void StartMultiPreview();
void StopMultiPreview();

// One tile of a placement preview: a static-like object that exists for one
// frame's redraw.
class CMultiPreviewObj : public CObj {
 public:
  // Takes the preview's current z while a preview list exists, else the
  // highest object z at the tile, and places itself.
  CMultiPreviewObj(uint16_t graphic, int16_t x, int16_t y, uint16_t hue, uint8_t data);
  ~CMultiPreviewObj() override;

  void Release() override { delete this; }
  void DrawClip(const ScreenRect* clip) override;
  bool IsMultiPreview() override { return true; }

  CMultiPreviewObj* previewNext = nullptr;
  CMultiPreviewObj* previewPrev = nullptr;
  // Set: drawn translucent; clear: drawn with no tile flags.
  uint8_t previewData = 0;

  // The preview objects, pushed.
  static inline CMultiPreviewObj* previewHead = nullptr;
};

// Removes every preview object from the world (dirtying its rectangle when
// it is linked) and deletes it.
void ClearMultiPreviewObjects();
