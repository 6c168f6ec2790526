// The older description of an object, for shards without the expansion's
// property lists: an overhead label over the object (or over the place its
// container window was clicked) with the object's name and, below it, the
// crafter's mark and up to ten property lines in brackets. One per object;
// it lives as long as the bark time modifier says, whatever its length.
#pragma once

#include <string>
#include <vector>

#include "windows/BarkGump.h"

struct PropertyTooltip;

class CItemPropTooltipGump : public CUnicodeBarkGump {
 public:
  static constexpr uint16_t kHue = 1153;
  static constexpr size_t kMaxLines = 10;
  static constexpr int32_t kCrafterLabel = 1037009;
  static constexpr int32_t kUnidentifiedLabel = 1038000;
  static constexpr int32_t kNameHeight = 18;
  static constexpr int32_t kFrameHeight = 36;
  static constexpr uint32_t kLifePerModifier = 40;

  CItemPropTooltipGump(int32_t nameNumber, CGump* owner, CObj* object);

  void AddLine(uint32_t number, int16_t value);
  void SetArgs(const char* text, size_t length);
  // Lays the label out, writes both texts to the journal and shows it.
  void Render();
  void RenderText(uint16_t textHue, bool clip) override;
  bool IsItemPropTooltip() override { return true; }

  struct Line {
    uint32_t number = 0;
    int16_t value = -1;   // -1: none
  };
  std::vector<Line> lines;
  std::string args;
  bool hasArgs = false;
  bool identified = true;
  std::u16string label;

 private:
  void JournalLine() override {}
};

// The older form of 0xBF sub-command 0x10 for an object of the world.
void ShowPropertyTooltip(const PropertyTooltip& tooltip);
