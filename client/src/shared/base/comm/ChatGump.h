// The conference chat's windows: the chat window itself (a resizable,
// minimisable top-level window with a conference line and a command line,
// each with its drop-down arrow, the conversation, an input box and the user
// list), the drop-down list of either arrow, and the small dialog of one or
// two fields that asks for a chat name, a new conference or a command's
// argument. All three are built from the shared chat parts and hear their
// parts through the chat family's operations; the server drives what they
// show (comm/ChatProtocol.h).
//
// Measures: H is the height of art 2700 (the horizontal strip), W the width
// of art 2701 (the vertical strip), Bw x Bh the size of art 252 (the arrow).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "comm/ChatParts.h"
#include "data/LanguageTranslationServer.h"
#include "gumps/DesktopFile.h"
#include "gumps/ClickState.h"

class CButtonGump;

namespace chatart {
constexpr int32_t kHorizontal = 2700, kVertical = 2701, kGrip = 2703;
constexpr int32_t kArrow = 252, kArrowDown = 253, kTrack = 256, kThumb = 254;
constexpr int32_t kMinimise = 2710, kMinimiseDown = 2711;
constexpr int32_t kClose = 2708, kCloseDown = 2709, kOk = 2714, kOkDown = 2715;
constexpr int32_t kMinimised = 2642, kMark = 2643;
}  // namespace chatart

// The layout's measures, read from the art once per layout.
struct ChatMeasures {
  int32_t H = 0, W = 0, Bw = 0, Bh = 0;
  static ChatMeasures FromArt();
};

// Where every part of the chat window goes for a size and pane sizes.
struct ChatRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
};
struct ChatBorderPlace {
  bool vertical = false;
  int32_t art = 0, x = 0, y = 0, length = 0;
};
struct ChatLayout {
  int32_t textWidth = 0, textHeight = 0;   // tw, th
  std::array<ChatBorderPlace, 9> borders{};
  ChatRect textBar, userBar;               // x, y and height of the scroll bars
  ChatRect conferenceLine, commandLine, textArea, input, userList;
  ChatRect conferenceArrow, commandArrow;  // x, y
};
// The buttons' sizes come in (close, minimise, grips); their places come out
// of Place below.
ChatLayout LayOutChat(const ChatMeasures& m, int32_t width, int32_t height, int32_t userListWidth,
                      int32_t inputHeight, int32_t closeWidth, int32_t minimiseWidth);

struct ChatMenuItem {
  std::u16string label;
  std::u16string command;
};

class ChatDropList;

// The tooltip of a chat window that is minimised to its picture: the text
// of that art.
std::u16string& MinimisedChatTooltip(std::u16string& text);

class ChatGump : public ChatPart {
 public:
  static constexpr int32_t kDefaultWidth = 640, kDefaultHeight = 480;
  static constexpr int32_t kDefaultUserListWidth = 200, kDefaultInputHeight = 120;
  static constexpr int32_t kMinTextWidth = 34, kMinTextHeight = 90;
  static constexpr int32_t kMinWidth = 93, kMinHeight = 98;
  static constexpr int32_t kMinPaneWidth = 39, kMinPaneHeight = 80;
  // The least panes the pane grip leaves: it stops 60 pixels from the
  // window's right edge and 8 from its foot.
  static constexpr int32_t kMinUserListWidth = 60, kMinInputHeight = 8;
  // Box ids as the boxes report them.
  static constexpr int32_t kConferenceBox = 0, kCommandBox = 1, kTextBox = 2, kInputBox = 3, kUserBox = 4;

  ChatGump(int32_t x, int32_t y, int32_t width, int32_t height, const std::u16string& ownName);
  ~ChatGump() override;

  // Lays every part out for the window's size and pane sizes.
  void Layout();
  // The drop list of the arrow: 0 conferences, 1 commands; a second press
  // closes it.
  void OnCommand(int32_t command) override;
  void SetSize(int32_t w, int32_t h, int32_t panes) override;
  void StartResize();
  void StartPaneResize();
  // Art 2643 over the minimised picture, once until the window is restored.
  void MarkNewMessage();
  // Back from the minimised picture, the mark cleared; the input line
  // takes the keys, as in a window just opened.
  void Restore();
  // Brought to the front by a second opening; a whole window's input line
  // takes the keys, a minimised one waits for its double click.
  void Raise();
  // A popup that goes tells the window.
  void ForgetPopup(ChatDropList* popup);
  // The window's place, size, pane sizes and minimised state as the
  // desktop's chat record.
  DesktopRecord DesktopPlaceRecord();

  // The chat family.
  void OnLinePicked(const std::u16string& text, CGump* source) override;
  void OnScrollChanged(int32_t position, int32_t maximum, int32_t boxId) override;
  bool OnLineEntered(const std::u16string& text, CGump* source) override;
  void OnScrollThumb(int32_t position, int32_t range, ChatScrollBar* bar) override;
  void OnScrollStep(int32_t direction, ChatScrollBar* bar) override;
  void OnDialogAccepted(ChatDialog* dialog, const std::u16string& one, const std::u16string& two) override;
  void OnFocusLost() override;

  void Draw(const ScreenRect& dirty) override;
  // Minimised, the window's picture says what it is.
  std::u16string& GetTooltip(std::u16string& text, int32_t x, int32_t y) override;
  bool HitTest(int32_t x, int32_t y) override;
  CGump* GetGumpAt(int32_t x, int32_t y, CGump* excluded) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  void CheckClick() override;
  void OnKey(uint32_t key) override;
  bool IsChatGump() override { return true; }

  // The input box takes the keys, its cursor at its end.
  void FocusInput();

  CButtonGump* minimiseButton = nullptr;
  CButtonGump* windowGrip = nullptr;
  CButtonGump* paneGrip = nullptr;
  CButtonGump* closeButton = nullptr;
  CButtonGump* conferenceArrow = nullptr;
  CButtonGump* commandArrow = nullptr;
  ChatTextBox* conferenceLine = nullptr;
  ChatTextBox* commandLine = nullptr;
  ChatTextBox* input = nullptr;
  ChatTextBox* userList = nullptr;
  ChatTextBox* textArea = nullptr;
  ChatScrollBar* textBar = nullptr;
  ChatScrollBar* userBar = nullptr;
  std::array<ChatBorder*, 9> borders{};
  ChatDropList* conferencePopup = nullptr;
  ChatDropList* commandPopup = nullptr;
  int32_t inputHeight = kDefaultInputHeight;
  int32_t userListWidth = kDefaultUserListWidth;
  bool pressed = false;
  ClickCount click;
  bool hold = false;
  std::vector<ChatMenuItem> conferences;
  std::array<ChatMenuItem, 10> commands{};
  std::u16string ownName;
  bool marked = false;

 private:
  void ArrowReleased(int32_t command);
  void TogglePopup(ChatDropList*& popup, const std::vector<ChatMenuItem>& items, int32_t background, int32_t x);
  void PickConference(const std::u16string& text);
  void PickCommand(const std::u16string& text);
  void PickUser(const std::u16string& name);
  void DrawMinimisedFrame();
  void OfferTranslation(int32_t x, int32_t y);
};

// A click at the window's point over a line of the box offers the line to
// the translation engine (unless it translates everything itself); the
// reply comes to `reply` with the box as its context.
void OfferLineTranslation(ChatTextBox* box, int32_t x, int32_t y, TranslationCallback reply);

// Opens the chat window for the own chat name at the remembered place (or
// the default one), minimised when it was remembered so; an open one goes.
ChatGump* OpenChatWindow(const std::u16string& ownName);

// Where a chat window of the default size opens when no place is
// remembered: at the left edge below the shown menu bar, no wider and no
// higher than the game window leaves it, so that its top row and its input
// line are both on the screen.
ChatRect ChatOpeningPlace(int32_t defaultWidth, int32_t defaultHeight);

// A pane's size kept in the same share of a window whose side changes.
int32_t ScaledPane(int32_t pane, int32_t oldSide, int32_t newSide);

class ChatDropList : public ChatPart {
 public:
  static constexpr int32_t kMaxShownLines = 11;
  static constexpr int32_t kMaxLines = 2048;

  ChatDropList(ChatGump* parent, const std::vector<ChatMenuItem>& items, int32_t background);
  ~ChatDropList() override;
  // Shrinks to what the window gives.
  void FitToParent();
  void Layout();

  void OnScrollChanged(int32_t position, int32_t maximum, int32_t boxId) override;
  void OnScrollThumb(int32_t position, int32_t range, ChatScrollBar* bar) override;
  void OnScrollStep(int32_t direction, ChatScrollBar* bar) override;
  void Draw(const ScreenRect& dirty) override;
  bool HitTest(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;

  std::array<ChatBorder*, 4> borders{};
  ChatTextBox* list = nullptr;
  ChatScrollBar* bar = nullptr;
};

// The size a drop list takes for its labels' widest measure and count,
// within the window's width and height.
ChatRect ChatDropListSize(const ChatMeasures& m, int32_t widestLabel, int32_t count, int32_t thumbHeight,
                          int32_t windowWidth, int32_t windowHeight);

class ChatDialog : public ChatPart {
 public:
  static constexpr int32_t kWidth = 200;
  static constexpr int32_t kFieldHeight = 18;

  // A parent of none makes a top-level dialog; two fields when label2 is
  // given.
  ChatDialog(ChatPart* parent, int32_t value, const std::u16string& title, const std::u16string& label1,
             const std::u16string* label2);
  ~ChatDialog() override;

  void Layout();
  void OnCommand(int32_t command) override;
  bool OnLineEntered(const std::u16string& text, CGump* source) override;
  void OnFocusLost() override;
  void OnKey(uint32_t key) override;
  void Draw(const ScreenRect& dirty) override;
  bool HitTest(int32_t x, int32_t y) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t, int32_t) override {}

  int32_t value = -1;
  bool cancelled = true;
  ChatTextBox* title = nullptr;
  ChatTextBox* label1 = nullptr;
  ChatTextBox* field1 = nullptr;
  ChatTextBox* label2 = nullptr;
  ChatTextBox* field2 = nullptr;
  ChatTextBox* focusedField = nullptr;
  std::array<ChatBorder*, 7> borders{};
  CButtonGump* cancelButton = nullptr;
  CButtonGump* okButton = nullptr;
  int32_t titleHeight = 0;
};

// The height of a dialog for its title's height and OK button's height.
int32_t ChatDialogHeight(const ChatMeasures& m, int32_t titleHeight, int32_t okHeight, bool twoFields);
