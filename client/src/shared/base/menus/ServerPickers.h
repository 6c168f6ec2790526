// The server's older ways of asking the player something, each a small
// fixed window: a menu of items (`ObjPickerGump`, a strip of item pictures
// that scrolls sideways and is answered by a double click), a menu of texts
// (`StringPickerGump`, one tick box per text with OK and Cancel) and a text
// query (`CStringQueryGump`, a caption, a description and a text or number
// field). The pickers answer with 0x7D, the query with 0xAC.
//
// The item picker answers from its destructor, so every way it goes (a
// choice, the right button, a bulk close) tells the server; the others
// answer from their buttons. The last text picker or query made is
// remembered as the current one, which the death packet closes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gumps/Gump.h"
#include "gumps/ClickState.h"

class CInputControlGump;
class CToggleControlGump;

class ObjPickerGump : public CGump {
 public:
  static constexpr int32_t kBackgroundArt = 2320;
  static constexpr int32_t kAreaLeft = 40, kAreaTop = 47, kAreaRight = 257, kAreaBottom = 91;
  static constexpr int32_t kNameX = 39, kNameY = 103, kNameWidth = 218, kNameHeight = 16;
  static constexpr size_t kMaxCaption = 79, kMaxName = 30;
  static constexpr int32_t kFont = 1, kHue = 902;
  // An entry without any art counts this wide.
  static constexpr int32_t kNoArtWidth = 44;

  ObjPickerGump(int32_t x, int32_t y, const std::string& caption, uint32_t serial, uint16_t menuId, int32_t count,
                const std::vector<uint16_t>& graphics, const std::vector<uint16_t>& hues,
                const std::vector<std::string>& names);
  ~ObjPickerGump() override;

  void Redraw();
  void ScrollLeft();
  void ScrollRight();
  // The entry under a window point of the item area, or -1.
  int32_t EntryAt(int32_t px, int32_t py) const;
  // The width an entry takes in the strip.
  int32_t EntryWidth(int32_t index) const;

  void Update() override;
  bool StepsOnItsOwn() override { return scrolling; }
  void CheckClick() override;
  void OnMouseOver(int32_t px, int32_t py) override;
  void OnLButtonDown(int32_t px, int32_t py) override;
  void OnLButtonUp(int32_t px, int32_t py) override;
  void OnRButtonUp(int32_t px, int32_t py) override;
  void OnMouseMove(int32_t px, int32_t py) override;

  uint32_t serial = 0;
  uint16_t menuId = 0;
  std::string caption;
  std::vector<uint16_t> graphics, hues;
  std::vector<std::string> names;
  int32_t firstVisible = 0;
  int32_t scrollOffset = 0, scrollStep = 0;
  bool scrolling = false, scrollingLeft = false;
  int32_t hovered = -1;
  int32_t chosen = 0;
  // The read-only line that names the hovered entry.
  CInputControlGump* nameLine = nullptr;
  bool buttonHeld = false, dragging = false;
  ClickCount click;
  int32_t pressX = 0, pressY = 0;
};

class StringPickerGump : public CGump {
 public:
  static constexpr int32_t kWidth = 400;
  static constexpr int32_t kFrameArt = 5100;
  static constexpr int32_t kTickOff = 5002, kTickOn = 5003;
  static constexpr int32_t kCancelUp = 5200, kCancelDown = 5201, kOkUp = 5042, kOkDown = 5043;
  static constexpr int32_t kFont = 1, kHue = 902;
  static constexpr const char* kChooseOne = "Must choose one to continue.";

  StringPickerGump(const std::string& caption, uint32_t serial, uint16_t menuId, int32_t count,
                   const std::vector<uint16_t>& graphics, const std::vector<std::string>& names);
  ~StringPickerGump() override;

  void OnOK();
  void OnCancel();
  // The buttons' commands: Cancel answers choice 0, OK the ticked choice.
  static void SendChoice(CGump* owner);
  static void Accept(CGump* owner);
  void OnChildKey(CGump* child) override;
  void OnRButtonUp(int32_t px, int32_t py) override;
  void OnLButtonDown(int32_t px, int32_t py) override;

  uint32_t serial = 0;
  uint16_t menuId = 0;
  std::vector<uint16_t> graphics;
  std::vector<CToggleControlGump*> boxes;
};

class CStringQueryGump : public CGump {
 public:
  static constexpr int32_t kBackgroundArt = 1140, kFieldArt = 1141;
  static constexpr int32_t kX = 121, kY = 102;
  static constexpr int32_t kStyleText = 1, kStyleNumber = 2;

  CStringQueryGump(uint32_t serial, uint16_t queryId, const std::string& caption, uint8_t cancellable,
                   uint8_t style, uint32_t limit, const std::string& description);
  ~CStringQueryGump() override;

  void OnOK();
  void OnCancel();
  // The buttons' commands: the OK button (arts 1147 / 1148) answers 1 with
  // the text, the Cancel button (arts 1144 / 1145) answers 0.
  static void SendOkay(CGump* owner);
  static void SendReply(CGump* owner);
  void OnChildEnter() override { OnOK(); }
  void OnChildEscape() override;
  void OnLButtonDown(int32_t px, int32_t py) override;
  void OnLButtonUp(int32_t px, int32_t py) override;
  void OnRButtonUp(int32_t px, int32_t py) override;
  bool IsClosable() override { return false; }

  uint32_t serial = 0;
  uint16_t queryId = 0;
  uint8_t style = 0;
  uint8_t cancellable = 0;
  CInputControlGump* field = nullptr;

 private:
  void Answer(uint8_t answer);
};

// The last text picker or query made, or null; closing it (the death
// packet's owner does) sends nothing.
CGump* CurrentServerQuestion();
void CloseCurrentServerQuestion();
