// The game-master chat window: a resizable window with a title row, a
// history of chat lines beside its scroll bar and an input area, opened when
// the player accepts a game master's invitation. Its parts are the shared
// chat parts under a family of their own (`IsGMChatPart`), so that what the
// conference chat does with its parts (focus, menus) does not reach them and
// what is done here does not reach the conference chat.
//
// The window speaks for the session of `GMChatSession`: it accepts the chat
// when it is made (command 10), sends every line entered (command 12) and
// ends the chat whenever it goes, however that happens (command 11). There is
// one at most.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "comm/ChatParts.h"
#include "comm/MessengerDraw.h"
#include "app/ServiceSlot.h"
#include "gumps/DesktopFile.h"

class CButtonGump;

namespace gmchatart {
constexpr int32_t kHorizontal = 2700, kVertical = 2701, kGrip = 2703, kTrack = 256, kTitleArrow = 252;
constexpr int32_t kMinimise = 2710, kMinimiseDown = 2711, kClose = 2708, kCloseDown = 2709;
constexpr int32_t kMinimised = 2642;
}  // namespace gmchatart

// The line commands the window sends.
enum GMChatCommand : int32_t { kGMChatAccept = 10, kGMChatEnd = 11, kGMChatLine = 12 };

class GMChatBorder : public ChatBorder {
 public:
  explicit GMChatBorder(CGump* parent);
  bool IsHTMLFamily() override { return false; }
  bool IsChatPart() override { return false; }
  bool IsGMChatPart() override { return true; }
};

// As the chat parts' bar, two pixels wider than its track art.
class GMChatScrollBar : public ChatScrollBar {
 public:
  explicit GMChatScrollBar(CGump* parent);
  void SetRect(int32_t x, int32_t y, int32_t height);
  bool IsHTMLFamily() override { return false; }
  bool IsChatPart() override { return false; }
  bool IsGMChatPart() override { return true; }
};

// As the chat parts' box, with the plain tooltip of a window.
class GMChatTextBox : public ChatTextBox {
 public:
  GMChatTextBox(CGump* parent, bool wrap, bool pickable, int32_t maximumLines, int32_t boxId, int32_t background);
  std::u16string& GetTooltip(std::u16string& text, int32_t x, int32_t y) override;
  bool IsHTMLFamily() override { return false; }
  bool IsChatPart() override { return false; }
  bool IsGMChatPart() override { return true; }
};

// Where every part goes for a window size; the buttons' sizes come in.
struct GMChatLayout {
  struct Strip {
    bool vertical = false;
    int32_t art = 0, x = 0, y = 0, length = 0;
  };
  struct Rect {
    int32_t x = 0, y = 0, width = 0, height = 0;
  };
  int32_t divider = 0;  // D: the top of the strip above the input area
  std::array<Strip, 7> borders{};
  Rect grip, close, minimise, title, bar, history, input;
};
GMChatLayout LayOutGMChat(int32_t width, int32_t height, int32_t gripWidth, int32_t gripHeight, int32_t closeWidth,
                          int32_t minimiseWidth);

class GMChatGump : public ChatPart {
 public:
  static constexpr int32_t kDefaultWidth = 640, kDefaultHeight = 480;
  static constexpr int32_t kInputHeight = 120;
  static constexpr int32_t kMinDivider = 90;
  static constexpr int32_t kMinWidth = 93, kMinHeight = 98;
  static constexpr int32_t kHistoryLines = 256, kInputLines = 12;
  static constexpr int32_t kTitleBox = 0, kHistoryBox = 1, kInputBox = 2;
  static constexpr const char16_t* kTitle = u"KESTRA ONLINE GM CHAT";
  static constexpr const char16_t* kWelcome = u"Welcome to Kestra Online GM chat!";

  // Builds the window for the session of `GMChatSession`, makes it the
  // game-master chat window, links it at the front and accepts the chat.
  GMChatGump(int32_t x, int32_t y, int32_t width, int32_t height);
  // Ends the chat with the server, whoever closes the window.
  ~GMChatGump() override;

  // A history line in the colours of its kind: 1 and 3 a game master's,
  // 2 muted, 4 the player's own, 5 the system's, others plain.
  void AddLine(const std::u16string& text, int32_t kind, int32_t selectionStart, int32_t selectionEnd,
               const char16_t* tag);
  void Layout();
  void SetSize(int32_t width, int32_t height, int32_t flag) override;
  void StartResize();
  // The window's place, size and minimised state as the desktop's record.
  DesktopRecord DesktopPlaceRecord();
  // The input takes the keys, its cursor at its end.
  void FocusInput();
  // Back from the minimised picture: the input takes the keys, as in a
  // window just opened.
  void Restore();

  void OnLinePicked(const std::u16string& text, CGump* source) override;
  bool OnLineEntered(const std::u16string& text, CGump* source) override;
  void OnScrollChanged(int32_t position, int32_t maximum, int32_t boxId) override;
  void OnScrollThumb(int32_t position, int32_t range, ChatScrollBar* bar) override;
  void OnScrollStep(int32_t direction, ChatScrollBar* bar) override;
  void OnFocusLost() override;

  void PreDraw(const ScreenRect& dirty) override;
  void Draw(const ScreenRect& dirty) override;
  bool HitTest(int32_t x, int32_t y) override;
  CGump* GetGumpAt(int32_t x, int32_t y, CGump* excluded) override;
  // Minimised, the window's picture says what it is.
  std::u16string& GetTooltip(std::u16string& text, int32_t x, int32_t y) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t, int32_t) override {}
  void CheckClick() override;
  void OnKey(uint32_t key) override;
  bool IsHTMLFamily() override { return false; }
  bool IsChatPart() override { return false; }
  bool IsGMChatPart() override { return true; }
  bool IsGMChatGump() override { return true; }

  int32_t session = 0;
  std::u16string gmName;
  CButtonGump* minimiseButton = nullptr;
  CButtonGump* closeButton = nullptr;
  CButtonGump* grip = nullptr;
  std::array<GMChatBorder*, 7> borders{};
  GMChatScrollBar* bar = nullptr;
  GMChatTextBox* titlePane = nullptr;
  GMChatTextBox* history = nullptr;
  GMChatTextBox* input = nullptr;
  int32_t inputHeight = kInputHeight;
  WindowClicks clicks;

 private:
  void DrawMinimisedFrame();
  void OfferTranslation(int32_t x, int32_t y);
};

// The open game-master chat window, or null.
GMChatGump* TheGMChatGump();

// A game master's line into the history, given the argument of "/m" (the
// session, a blank, the name, a blank, the text): shown from the name on,
// kind 0; nothing without a window.
void GMChatShowIncoming(const std::u16string& argument);
// The game master asks for a chat: the question box (code 51, 150 x 100,
// no owner) centred in the game window; its OK opens the window.
void GMChatOfferInvitation();
// The game master ended the chat: the notice box (150 x 100) centred on the
// window, then the window closes (which ends the chat with the server).
void GMChatEndedByServer();

// The desktop's describe and restore of the window's record (tag 12).
class GMChatDesktopRecords : public DesktopRecordOwner {};
using GMChatDesktopRecordsSlot = ServiceSlot<GMChatDesktopRecords>;
void InstallGMChatWindow();
