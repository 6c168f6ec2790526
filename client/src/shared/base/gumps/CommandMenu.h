// A popup menu of commands of the client's own making (the server's context
// menu is gumps/PopupMenu.h): rows of labels, separators and submenus that
// open beside their row while the pointer rests on it. A label's '&' marks
// the next letter, which is drawn underlined ("&&" is a plain '&').
//
// The menu holds the mouse capture from the moment it opens, so every press
// reaches it: a press outside all of its boxes closes it without a pick, a
// release on a command row closes it and hands the row's command id to the
// owner. The main loop keeps running meanwhile; the menu is modal only in
// that it keeps the pointer. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gumps/Gump.h"

struct MenuEntry {
  std::u16string label;
  int32_t command = 0;               // 0 for a submenu or a separator
  std::vector<MenuEntry> submenu;
  bool separator = false;

  static MenuEntry Command(std::u16string label, int32_t command);
  static MenuEntry Submenu(std::u16string label, std::vector<MenuEntry> entries);
  static MenuEntry Separator();
  bool operator==(const MenuEntry&) const = default;
};

// The label as shown ('&' markers taken out) and the index of its
// underlined letter in it, -1 for none.
struct MenuLabel {
  std::u16string text;
  int32_t underlined = -1;
};
MenuLabel ParseMenuLabel(const std::u16string& label);

// What the menu tells its owner: the command id picked, or 0 when it closed
// without a pick.
using MenuPick = std::function<void(int32_t command)>;

class CCommandMenu : public CGump {
 public:
  static constexpr int32_t kRowHeight = 20, kSeparatorHeight = 9;
  static constexpr int32_t kTextLeft = 22, kTextRight = 26, kBorder = 2;
  static constexpr int32_t kSubmenuOverlap = 3;
  static constexpr uint16_t kFaceColour = 0x5EF7, kEdgeColour = 0x2108, kLightEdgeColour = 0x7FFF;
  static constexpr uint16_t kTextColour = 0x0421, kHotColour = 0x0C74, kHotTextColour = 0x7FFF;

  // The root box with its top-left corner at the screen point, kept on the
  // screen; linked in front of every window, holding the capture.
  CCommandMenu(std::vector<MenuEntry> entries, int32_t screenX, int32_t screenY, MenuPick pick);
  ~CCommandMenu() override;

  bool HitTest(int32_t x, int32_t y) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonDown(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  bool IsClosable() override { return false; }

  // One open box: its entries, its place on the screen and the lit row.
  struct Level {
    const std::vector<MenuEntry>* entries = nullptr;
    ScreenRect box;
    int32_t hot = -1;
  };
  const std::vector<Level>& Levels() const { return levels; }
  // The screen rectangle of a row of an open box.
  ScreenRect RowRect(size_t level, int32_t row) const;
  // The pointer at a screen point: the row under it lit, a submenu row's
  // box opened beside it, the boxes of other rows closed.
  void PointAt(int32_t screenX, int32_t screenY);
  // Closes the menu and tells the owner; the menu is gone afterwards.
  void Finish(int32_t command);

 private:
  // Which open box and row lie under a screen point; false outside them.
  bool Find(int32_t screenX, int32_t screenY, size_t* level, int32_t* row) const;
  ScreenRect BoxFor(const std::vector<MenuEntry>& entries, int32_t left, int32_t top) const;
  void OpenSubmenu(size_t level, int32_t row);
  // Takes the union of the open boxes as the window and draws them.
  void Compose();
  void DrawLevel(Image16& image, const Level& level);

  std::vector<MenuEntry> root;
  std::vector<Level> levels;
  MenuPick pick;
};

// Shows a menu at a screen point. Tests put their own presenter here to read
// the tree and answer with a command id; none: the menu window.
using MenuPresenter = std::function<void(const std::vector<MenuEntry>& entries, int32_t x, int32_t y, MenuPick pick)>;
MenuPresenter& CommandMenuPresenter();
void ShowCommandMenu(std::vector<MenuEntry> entries, int32_t screenX, int32_t screenY, MenuPick pick);
