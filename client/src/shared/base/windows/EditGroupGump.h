// The skill-group editor: a small window over one group of the skills
// window that renames or deletes it.
#pragma once

#include "gumps/Gump.h"

class CButtonGump;
class CInputControlGump;

class CEditGroupGump : public CGump {
 public:
  static constexpr int32_t kWidth = 200, kHeight = 120;
  static constexpr int32_t kFrameArt = 5100;
  static constexpr int32_t kFieldArt = 5210, kFieldFocusArt = 5213;
  static constexpr int32_t kNameLimit = 12;

  // Centred on the game window, the name field holding the group's name
  // with the keyboard focus; links itself at the top level.
  explicit CEditGroupGump(int32_t group);
  ~CEditGroupGump() override;

  bool HitTest(int32_t x, int32_t y) override { return x >= 0 && y >= 0 && x < width && y < height; }
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  void OnChildEnter() override { Rename(); }
  void OnChildEscape() override { Close(); }
  bool IsClosable() override { return false; }

  // A non-empty name replaces the group's; the skills window is laid out
  // again, the groups saved and the editor closed. An empty name leaves
  // the editor open.
  void Rename();
  // The group's skills go to the first group and the groups above it move
  // down; the first group itself is never deleted.
  void DeleteGroup();
  void Close();

  int32_t group = 0;
  LiveRef<CInputControlGump> field;
  int32_t pressed = 0, pressX = 0, pressY = 0;
};
