// The skills window: the 52 skills listed under the player's skill groups
// (SkillGroups.h), each group a header row that expands and collapses, each
// skill a 17-pixel row with its name, its value to one decimal and a lock
// button. Skills are dragged between groups; groups are made, renamed in
// place and deleted; the value column shows the value, the base value or
// the cap. The server's skills list fills the values and opens the window.
//
// The window composes frame 0 (the list) on every change through Layout
// and keeps its lock buttons as children made for the visible rows; the
// grouping is saved after every change. One own window at a time; a list of
// another character opens a window of its own that keeps its own values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gumps/ButtonGump.h"
#include "gumps/Gump.h"
#include "gumps/ClickState.h"

class CInputControlGump;
class CToggleControlGump;

// A skill's lock: shows raising, lowering or locked and, clicked, moves to
// the next state and tells the server.
class SkillStateButton : public CButtonGump {
 public:
  static constexpr int32_t kRaisingArt = 2436, kLoweringArt = 2438, kLockedArt = 2092;
  SkillStateButton(int32_t x, int32_t y, int32_t skill, uint8_t state, bool otherCharacter);
  void Draw(const ScreenRect& dirty) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  bool IsSkillStateButton() override { return true; }
  void Refresh();
  static int32_t ArtFor(uint8_t state);

  int32_t skill = 0;
  uint8_t state = 0;
  bool otherCharacter = false;
};

class CSkillGump : public CGump {
 public:
  static constexpr int32_t kRowHeight = 17;
  static constexpr int32_t kListLeft = 28, kListTop = 74, kListRight = 255;
  // The word a row's use button carries, which tells it from the others.
  static constexpr int32_t kUseButtonTag = 3;
  static constexpr int32_t kDefaultWidth = 345, kDefaultHeight = 300;
  static constexpr int32_t kBaseArt = 2080, kWideBaseArt = 8000, kMinimisedArt = 2105;
  static constexpr int32_t kHeaderFont = 6, kSkillFont = 9, kSkillHue = 648;

  CSkillGump(int32_t x, int32_t y);
  ~CSkillGump() override;

  void SetSkill(int32_t id, uint16_t value, uint16_t base, uint8_t lock, uint16_t cap);
  void SetFullListFlag(bool flag) { ownArrays = flag ? 1 : 0; }
  void Layout();
  void CommitGroupRename();
  void NewGroup();
  void DeleteSelectedGroup();
  // After a group was deleted from the store: the expanded flags of the
  // groups above it move down with them and the selection ends.
  void ForgetGroup(int32_t group);
  void ScrollRows(int32_t delta);

  void Draw(const ScreenRect& dirty) override;
  bool HitTest(int32_t x, int32_t y) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  void CheckClick() override;
  void OnThumbMove(int32_t position, int32_t range, CGump* thumb) override;
  void SetSize(int32_t w, int32_t h, int32_t flag) override;
  void OnKey(uint32_t key) override;
  void OnChildKey(CGump* child) override;
  void OnChildEnter() override { CommitGroupRename(); }
  void OnFocusLost() override { CommitGroupRename(); }
  bool AcceptsDrop() override { return true; }
  bool IsSkillGump() override { return true; }

  struct Row {
    bool header = false;
    int32_t group = 0;
    int32_t skill = -1;   // skill id of a skill row
    int32_t top = 0;      // gump y of the row's top (only for shown rows)
  };
  // Every row of the walk, whether shown or not, in order.
  std::vector<Row> AllRows() const;
  // The shown rows (after Layout).
  const std::vector<Row>& ShownRows() const { return shown; }
  // The row under a point of the window, or null.
  const Row* RowAt(int32_t x, int32_t y) const;
  // The value the row shows, in tenths.
  int32_t ShownValue(int32_t skill) const;
  int32_t Total() const;
  static bool IsSkillListed(int32_t skill);
  // Skill ids sorted by name.
  static std::vector<int32_t> DisplayOrder();

  uint32_t otherCharacter = 0;
  LiveRef<CThumbGump> thumb;
  LiveRef<CInputControlGump> renameBox;
  CToggleControlGump* showReal = nullptr;
  CToggleControlGump* showCaps = nullptr;
  int32_t listBottom = 0;
  int32_t firstRow = 0;
  bool expanded[12] = {};
  bool pressedOnHeader = false, pressedOnSkill = false, renaming = false;
  int32_t hitGroup = -1, hitSkill = -1;
  int32_t headerPressGroup = -1;
  uint32_t headerPressAt = 0;
  int32_t draggedSkill = -1, dropTarget = -2;
  int32_t selectedGroup = -1;
  int32_t dragging = 0, buttonDown = 0;
  ClickCount click;
  int32_t pressX = 0, pressY = 0;
  uint8_t ownArrays = 0;
  uint16_t values[4][52] = {};   // value, base, lock, cap

 private:
  void BuildChildren();
  void StartDrag();
  void DragOutSkillIcon(int32_t x, int32_t y);
  void SingleClick();
  void StartRename(int32_t group);
  void UpdateThumb();
  int32_t RowCount() const { return int32_t(AllRows().size()); }
  // How many rows the list shows at its height.
  int32_t VisibleRowCount() const;
  std::vector<Row> shown;
};

// The player's own skills window, or null.
CSkillGump* OwnSkillGump();
// Opens (or raises) the player's own window; the skills packet calls it
// when the window was asked for.
CSkillGump* OpenSkillGump();
// A use button of a skill row: asks the server to use the skill the button
// handed to the window.
void UseSkillButton(CGump* window);
