// The small windows that ask the player to confirm or to wait: deleting the
// character chosen in the character selection window, playing it, a yes/no
// question with two callbacks, and the box shown while the end of play is
// reported. Each is a top-level window, dragged by its body, whose look is
// one frame bitmap painted when it is made; its owner links it with
// CGumpManager::AddGump.
//
// A right click (or Escape) closes a character confirmation, which brings
// the selection window back; a right click leaves the other two open. Those
// are modal while they live: clicks outside a yes/no box reach no window,
// and the waiting box takes every click.
#pragma once

#include <cstdint>

#include "app/ServiceSlot.h"
#include "gumps/ButtonGump.h"
#include "gumps/SimpleGumps.h"

class CInputControlGump;

// The login road's steps the character confirmations start: deleting the
// selected character (the confirm button and Enter) and playing it (the OK
// button and Enter). The login road installs its own.
class ConfirmationSteps {
 public:
  virtual ~ConfirmationSteps() = default;
  virtual void DeleteCharacter(CGump* confirmation) { (void)confirmation; }
  virtual void PlayCharacter(CGump* confirmation) { (void)confirmation; }
};

using ConfirmationStepsSlot = ServiceSlot<ConfirmationSteps>;

// What the confirmations share: a press raises the window and starts a
// drag, a release ends it, and none of them is closed with the others.
class CConfirmGump : public CGump {
 public:
  static constexpr int32_t kTextHue = 902;

  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  bool IsClosable() override { return false; }

  GumpDrag drag;

 protected:
  // The one frame, width x height, cleared.
  Image16& MakeFrame(int32_t w, int32_t h);
  // A push button with up, down and hover arts, linked as a child.
  CButtonGump* AddButton(int32_t bx, int32_t by, const int32_t (&arts)[3], GumpCommand callback);
  // Text in an 8-bit font into the frame, wrapped to a width, clipped.
  void WriteText(int32_t tx, int32_t ty, int32_t font, const char* text, int32_t wrap, const ScreenRect& clip,
                 bool centre);
};

// Holds a right click (and Escape) that closes the window: the capture is
// given back and the window deleted.
class CCharacterConfirmGump : public CConfirmGump {
 public:
  ~CCharacterConfirmGump() override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void OnChildEscape() override;
};

class CDeleteCharGump : public CCharacterConfirmGump {
 public:
  static constexpr int32_t kFrameArt = 2600;
  static constexpr int32_t kTextWidth = 268, kTextHeight = 124;
  static constexpr int32_t kTextX = 60, kTextY = 50, kTextMargin = 120, kFont = 2;
  static constexpr int32_t kConfirmArts[3] = {1153, 1155, 1154};
  static constexpr int32_t kCancelArts[3] = {1150, 1152, 1151};

  // Centred in the game window.
  CDeleteCharGump(const char* name, int32_t ignored);

  // Every point is the window's: while it is in front it takes every click.
  bool HitTest(int32_t, int32_t) override { return true; }
  void OnChildEnter() override;

  // The login flow's delete step (login/LoginFlow.cpp).
  static void Confirm(CGump* confirmation);
};

class CPlayCharGump : public CCharacterConfirmGump {
 public:
  static constexpr int32_t kArt = 1140;
  static constexpr int32_t kX = 121, kY = 102;
  static constexpr int32_t kTextX = 60, kQuestionY = 50, kPasswordY = 125, kTextMargin = 120, kFont = 2;
  static constexpr int32_t kOkX = 117, kCancelX = 204, kButtonY = 190;
  static constexpr int32_t kOkArts[3] = {1147, 1148, 1149};
  static constexpr int32_t kCancelArts[3] = {1144, 1145, 1146};
  // The password field: its arts (background and read-only, hover,
  // alternate), place, length, font and margins.
  static constexpr int32_t kFieldArt = 1141, kFieldHoverArt = 1142, kFieldAlternateArt = 1143;
  static constexpr int32_t kFieldX = 60, kFieldY = 130, kPasswordLimit = 30, kFieldFont = 1;
  static constexpr uint8_t kFieldLeftMargin = 12, kFieldTopMargin = 5;

  // The password field takes the keyboard focus; Enter in it is the OK
  // button, Escape the cancel button.
  CPlayCharGump(const char* name, int32_t ignored);

  bool HitTest(int32_t x, int32_t y) override;
  void OnChildEnter() override;
  // The password typed so far.
  const char* Password() const;

  // The login flow's play step (login/LoginFlow.cpp).
  static void Play(CGump* confirmation);

  CInputControlGump* passwordField = nullptr;
};

// The boxes that answer for an owner: the yes/no boxes and the save box,
// centred in the game window, with the owner's context kept for them. The
// right button only gives the capture back. All but the HTML kind are modal.
class CModalBoxGump : public CConfirmGump {
 public:
  static constexpr int32_t kArt = 2070;
  static constexpr int32_t kTextX = 33, kTextY = 30;

  ~CModalBoxGump() override;
  void OnRButtonUp(int32_t x, int32_t y) override;

  void* ownerContext = nullptr;

 protected:
  // The art 2070 painted, made the modal window.
  CModalBoxGump(const char* name, void* ownerContext);
  // A blank frame of this size; not modal.
  CModalBoxGump(const char* name, void* ownerContext, int32_t w, int32_t h);
};

class HTMLBox;

class CYesNoGump : public CModalBoxGump {
 public:
  static constexpr int32_t kFont = 1;
  static constexpr int32_t kTextWidth = 115;
  static constexpr ScreenRect kTextClip{33, 30, 148, 63};
  static constexpr int32_t kYesX = 100, kNoX = 37, kButtonY = 75;
  static constexpr int32_t kYesArts[3] = {2074, 2075, 2076};
  static constexpr int32_t kNoArts[3] = {2071, 2072, 2073};
  // The automation event of a new box.
  static constexpr int kOpenedEvent = 26;

  // The HTML kind: a larger frame, the text in an HTML box, one button.
  static constexpr int32_t kHtmlWidth = 400, kHtmlHeight = 300;
  static constexpr int32_t kHtmlFrameArt = 5054, kHtmlPanelArt = 3500;
  static constexpr ScreenRect kHtmlPanel{10, 10, 390, 260};
  static constexpr int32_t kHtmlTextX = 25, kHtmlTextY = 30, kHtmlTextWidth = 350, kHtmlTextHeight = 200;
  static constexpr uint32_t kHtmlTextFlags = 8322;
  static constexpr int32_t kHtmlTextColour = 1;
  static constexpr int32_t kHtmlButtonBottom = 10;

  // The callbacks get the box; the usual "no" is CloseOwnerGump.
  CYesNoGump(const char* message, GumpCommand yes, GumpCommand no, void* ownerContext);
  // A box filed as a top-level window and then announced to the automation
  // interface, which may answer it inside the event: the box, or null when
  // that answer closed it.
  static CYesNoGump* Open(const char* message, GumpCommand yes, GumpCommand no, void* ownerContext);
  // The HTML kind (world entry's server notice): it leaves the other windows
  // their clicks, since its one button only acknowledges. The caller links it.
  static CYesNoGump* CYesNoGumpHtml(const char16_t* html, GumpCommand button, void* ownerContext);

  bool HitTest(int32_t x, int32_t y) override;

  // The HTML kind's text; null in the plain box.
  HTMLBox* htmlBox = nullptr;

 private:
  CYesNoGump(const char16_t* html, GumpCommand button, void* ownerContext);
};

// No buttons: the quit and logout code deletes it once the end of play has
// been reported.
class CIGR_SaveGump : public CModalBoxGump {
 public:
  static constexpr uint16_t kTextColour = 1;

  CIGR_SaveGump(const char16_t* message, void* ownerContext);

  // Every click is the box's while it is open.
  bool HitTest(int32_t, int32_t) override { return true; }
};
