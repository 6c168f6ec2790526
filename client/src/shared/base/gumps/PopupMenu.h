// Context menus: a click on an object asks the server for its menu (0xBF
// sub-command 0x13), the server answers with localised entries (0xBF 0x14),
// the client shows them at the place of the click, lights the row under the
// pointer and sends the chosen entry's tag back (0xBF 0x15).
//
// At most one menu exists. The short form leaves out the entries flagged
// "more" and offers a button that opens the full form in its place. The
// entries of the last answer are program-wide so that the button can build
// the full menu from them. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gumps/Gump.h"
#include "render/GumpArt.h"

class CButtonGump;

// Sub-commands of 0xBF.
constexpr uint16_t kInfoOutContextMenuRequest = 0x13;
constexpr uint16_t kInfoOutContextMenuChoice = 0x15;

struct ContextMenuEntry {
  uint32_t textNumber = 0;   // 3000000 + the offset sent
  uint16_t tag = 0;
  uint16_t colour = 0;       // 16-bit pixel colour, with kEntryOwnColour
  uint16_t flags = 0;
  uint16_t extraA = 0;       // sent with (flags & 0x84), not shown
  uint16_t extraB = 0;       // sent with 0x40, not shown
};

// What the last request and answer left behind.
struct ContextMenuState {
  std::vector<ContextMenuEntry> entries;
  int32_t x = 0, y = 0;      // the click that asked for the menu
  uint32_t serial = 0;       // the object asked about
  bool open = false;
};
extern ContextMenuState g_ContextMenu;

class CPopupMenuMgr : public CGump {
 public:
  enum Kind { kShort = 1, kFull = 2 };
  static constexpr int32_t kMargin = 12;
  static constexpr int32_t kBackgroundArt = 2620;
  static constexpr int32_t kMoreUpArt = 5602;
  static constexpr int32_t kMoreDownArt = 5606;
  static constexpr uint16_t kDisabledColour = 0xCA52;
  static constexpr uint16_t kTextColour = 0xFFFF;
  static constexpr uint16_t kHighlightColour = 0xB18C;
  static constexpr uint32_t kTextBase = 3000000;
  static constexpr uint16_t kEntryDisabled = 0x01;
  static constexpr uint16_t kEntryMore = 0x02;
  static constexpr uint16_t kEntryOwnColour = 0x20;
  static constexpr uint16_t kEntryExtraB = 0x40;
  static constexpr uint16_t kEntryExtraA = 0x84;

  explicit CPopupMenuMgr(int32_t kind);
  ~CPopupMenuMgr() override;

  // Asks for the object's menu, when the shard offers menus.
  static void RequestMenu(CDynamicObj* object);

  void Draw(const ScreenRect& dirty) override;
  bool HitTest(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void OnMouseOver(int32_t x, int32_t y) override;
  void OnMouseLeave() override;

  // The row under a point of the menu, -1 outside the text block.
  int32_t RowAt(int32_t x, int32_t y) const;
  int32_t HighlightedRow() const { return highlighted_; }
  const std::vector<uint16_t>& ShownTags() const { return tags_; }
  int32_t LineHeight() const { return lineHeight_; }
  CButtonGump* MoreButton() const { return more_; }

  int32_t kind;
  uint32_t menuSerial;

 private:
  void ShowRow(int32_t row);

  std::vector<uint16_t> tags_;
  int32_t widest_ = 0;
  int32_t textHeight_ = 0;
  int32_t lineHeight_ = 0;
  Image16 normal_, highlight_;
  int32_t highlighted_ = -1;
  CButtonGump* more_ = nullptr;
};

// 0xBF 0x14, from the byte after the sub-command: u16 unused, u32 serial,
// u8 count, then per entry u16 tag, u16 text offset, u16 flags and the
// optional u16s the flags announce. A count larger than the packet holds
// refuses the whole menu.
void HandleContextMenuPacket(const uint8_t* data, size_t size);
void OpenContextMenu(int32_t kind);
void CloseContextMenu();
bool IsContextMenuOpen();
bool IsPointOverContextMenu(int32_t x, int32_t y);
CPopupMenuMgr* OpenContextMenuGump();

bool SendContextMenuRequest(uint32_t serial);
bool SendContextMenuChoice(uint32_t serial, uint16_t tag);
