// The frame every messenger window and question box stands on: a resizable
// frame drawn from nine gump arts with a title, an optional prompt, up to four
// header rows and up to fifteen standard buttons placed by code along the
// bottom and in the corners, plus slots for the child boxes the concrete
// windows fill (recipient, subject and body HTML boxes, the message list, the
// contact list). Minimised it shows an icon that says whether unread mail
// waits.
//
// The family reports to the window through `OnCommand` (a button's kind) and
// `OnDialogResult` (a box it opened was confirmed); a box closes itself only
// when its owner answers true, so an owner can keep a box open while it
// refuses the result.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "comm/ChatParts.h"
#include "comm/MessengerDraw.h"

class CButtonGump;
class HTMLBox;
class HTMLMessageList;

namespace htmlart {
constexpr int32_t kFrame = 2600;          // 2600..2608: corners, edges and centre
constexpr int32_t kCornerTopRight = 2602; // cw, ch: the frame's corner measures
constexpr int32_t kStrip = 2700;          // h27: the HTML boxes' frame strip
constexpr int32_t kIconUnread = 4000, kIconRead = 4001;
}  // namespace htmlart

// The button kinds, indexes of `HTMLGump::buttons`.
enum HTMLButtonKind : int32_t {
  kHtmlGrip = 0,
  kHtmlMinimise = 1,
  kHtmlClose = 2,
  kHtmlOk = 3,
  kHtmlCancel = 4,
  kHtmlBack = 5,
  kHtmlSend = 6,
  kHtmlReply = 7,
  kHtmlDelete = 8,
  kHtmlDeleteCard = 9,
  kHtmlForward = 10,
  kHtmlEdit = 11,
  kHtmlNew = 12,
  kHtmlAddresses = 13,
  kHtmlToggle = 14,
  kHtmlButtonKinds = 15,
};

// The arts of a kind: normal, under the mouse, pressed (0 for none).
struct HTMLButtonArt {
  int32_t normal = 0, hover = 0, pressed = 0;
};
const HTMLButtonArt& HTMLButtonArts(int32_t kind);

// What a box that a window opened reports to it, and what the window then
// does.
enum HTMLDialogResult : int32_t {
  kResultNotice = 0,              // a plain notice
  kResultDiscard = 4,             // discard the message being composed
  kResultDelete = 8,              // delete the selected message or the contact's card
  kResultDeleteCard = 9,          // delete the sender's greeting card
  kResultDescription = 11,        // a contact's description was edited
  kResultDeleteSelected = 47,     // delete the selected messages
  kResultDeleteSelectedCards = 48,
  kResultRecipient = 50,          // a recipient was chosen
  kResultAcceptGMChat = 51,       // accept a game master's chat (owner-less box)
};

// Placement codes: 1 left, 5 right, 2 centred, 3 and 4 the inner places of
// four even buttons, 6..9 the inner places of six; 0 the kind's own place.
// The x of a coded placement in a window W wide with corner width cw and
// buttons bw wide (before raising negatives to 0).
int32_t HTMLButtonX(int32_t placement, int32_t W, int32_t cw, int32_t bw);

class HTMLGump : public ChatPart {
 public:
  static constexpr int32_t kMinWidth = 320, kMinHeight = 160;
  static constexpr int32_t kGripMinWidth = 93, kGripMinHeight = 98;
  static constexpr int32_t kTitleY = 16;
  static constexpr int32_t kHeaderLabelEnd = 120;
  static constexpr int32_t kHeaderStep = 23;
  static constexpr int32_t kCornerButtonY = 12;
  static constexpr size_t kTextLimit = 255;
  static constexpr int32_t kRestoreSound = 81;
  // Document styles of the frame's texts.
  static constexpr uint32_t kTitleStyle = 20, kPromptStyle = 0, kHeaderStyle = 4, kCaptionStyle = 4;
  static constexpr int32_t kTextColour = 1;

  // An empty frame without buttons or boxes, minimum 320 x 160, not linked.
  HTMLGump();
  ~HTMLGump() override;

  // The box or picker this window opened was confirmed; true lets the box
  // close itself.
  virtual bool OnDialogResult(int32_t code, const std::u16string& text, int32_t index);
  // Each button's disabled flag from the window's state; run before every
  // draw.
  virtual void UpdateButtons() {}

  // Makes the button of a kind once and keeps its placement code; a kind
  // outside 0..14 or made already does nothing.
  CButtonGump* AddButton(int32_t kind, int32_t placement);
  // 0 or less keeps a side; then the frame is rebuilt and laid out.
  void Resize(int32_t width, int32_t height);
  // As Resize, raised to the minimum first.
  void SetSize(int32_t width, int32_t height, int32_t flag) override;
  void RebuildFrame();
  // The height of the recipient's and the subject's fields.
  static int32_t HeaderFieldHeight();
  // How far the header row (0 To, 1 From, 2 Date, 3 Subject) reaches down.
  int32_t HeaderRowStep(int32_t row) const;
  virtual void Layout();
  // The row the buttons along the foot stand on: the prompt wraps above it.
  // The window's height when no button stands there.
  int32_t ButtonRowTop() const;

  // The window's place among the screen's buttons, for the opener of a box:
  // a box W x H centred on (cx, cy).
  void CentreOn(int32_t cx, int32_t cy);

  void OnLinePicked(const std::u16string&, CGump*) override {}
  void PreDraw(const ScreenRect& dirty) override;
  void Draw(const ScreenRect& dirty) override;
  bool HitTest(int32_t x, int32_t y) override;
  CGump* GetGumpAt(int32_t x, int32_t y, CGump* excluded) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  void CheckClick() override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void OnKey(uint32_t key) override;
  bool IsHTMLGump() override { return true; }

  std::array<CButtonGump*, kHtmlButtonKinds> buttons{};
  std::array<int32_t, kHtmlButtonKinds> placements{};
  uint8_t titleCentred = 0;
  uint8_t promptAboveBody = 0;
  std::u16string title, prompt;
  uint8_t showTo = 0, showFrom = 0, showDate = 0, showSubject = 0;
  std::u16string to, from, date, subject, caption;
  CGump* contactBox = nullptr;
  HTMLMessageList* messageList = nullptr;
  HTMLBox* recipientBox = nullptr;
  HTMLBox* subjectBox = nullptr;
  HTMLBox* bodyBox = nullptr;
  int32_t minWidth = kMinWidth, minHeight = kMinHeight;
  WindowClicks clicks;

 protected:
  // The window made a box of the given size (minimum 150 x 100 unless the
  // box says otherwise), linked under its owner or at the front.
  void MakeBox(CGump* owner, int32_t x, int32_t y, int32_t width, int32_t height);

 private:
  void DrawIcon();
  void StartResize();
};

// The icon a minimised messenger window shows now: 4000 while any stored
// message is unread, else 4001.
int32_t HTMLIconArt();
