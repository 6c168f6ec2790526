// The messenger's web window: a small viewer of the help pages the
// messenger server serves over the game-master chat connection. The client
// asks for an address ("/g"), the server answers with the page ("/h") or a
// failure ("/f"); links in the page ask for the next one the same way, and
// Back walks a history of the addresses asked for. At most one is open.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "comm/HTMLGump.h"

// The addresses asked for, kept for the whole run (the window may close
// and open again): a ring of 500, a count of every address ever added and
// the position Back asks for next (-1: none).
struct MessengerWebHistory {
  static constexpr int32_t kSlots = 500;

  std::array<std::u16string, kSlots> addresses;
  int32_t count = 0;
  int32_t position = -1;

  // A followed link: the slot after the last, Back then asks for the page
  // before it.
  void Add(const std::u16string& address);
  // The address Back asks for, moving the position on; false at -1.
  bool Back(std::u16string* address);
};
MessengerWebHistory& MessengerWebPages();
// At the program's end.
void MessengerFreeWebPages();

class MessengerWebGump : public HTMLGump {
 public:
  static constexpr int32_t kMinWidth = 320, kMinHeight = 160;
  static constexpr int32_t kDefaultWidth = 640, kDefaultHeight = 480;
  static constexpr const char16_t* kLoadingPage =
      u"<TITLE>LOADING</TITLE><BODY>Loading page, please wait...</BODY>";
  static constexpr const char16_t* kFailedPage = u"Cannot load the requested page.";

  // Shows the loading page; the first window of the run puts the default
  // page at the head of the history.
  MessengerWebGump(int32_t x, int32_t y, int32_t width, int32_t height);
  // In the world the server hears that the viewer went away.
  ~MessengerWebGump() override;

  // The page in the body; its title becomes the window's.
  void SetPage(const std::u16string& html);

  void OnCommand(int32_t kind) override;
  void UpdateButtons() override;
};

// The open web window, or null.
MessengerWebGump* TheMessengerWebWindow();
// "/h" and "/f"; nothing without a window.
void MessengerWebPageArrived(std::u16string_view html);
void MessengerWebPageFailed();
