// The messenger's read window: one stored message with its headers and
// body, marked read when it opens, with Reply, Forward, Delete and Delete
// card. At most one is open; a new one closes the old.
//
// The window keeps its message's server number and looks the message up at
// every use: a new list moves store indexes, and an index kept across it
// would delete or answer another message. Once the message is gone the
// window's actions do nothing.
#pragma once

#include <cstdint>
#include <string>

#include "comm/HTMLGump.h"

namespace readtext {
constexpr const char16_t* kTitle = u"Read Message";
constexpr const char16_t* kDeleteQuestion = u"Are you sure you want to delete this message?";
constexpr const char16_t* kDeleteCardQuestion = u"This will permanently delete the greeting card you gave ";
constexpr const char16_t* kDeleteCardEnd = u". Are you sure you want to do this?";
}  // namespace readtext

class MessengerReadGump : public HTMLGump {
 public:
  static constexpr int32_t kReadMinWidth = 450, kReadMinHeight = 300;
  // The body boxes: read-only, without links when the message names a
  // recipient (66), else read-only HTML (2).
  static constexpr uint32_t kAddressedBodyStyle = 66, kBodyStyle = 2;
  static constexpr int32_t kQuestionWidth = 260, kQuestionHeight = 190;

  MessengerReadGump(HTMLGump* opener, int32_t x, int32_t y, int32_t width, int32_t height, int32_t index);
  ~MessengerReadGump() override;

  void OnCommand(int32_t kind) override;
  bool OnDialogResult(int32_t code, const std::u16string& text, int32_t index) override;
  void UpdateButtons() override;

  // The shown message's server number.
  int32_t number = 0;

 private:
  // Closes the window after a confirmed deletion; false, since the box that
  // asked went with it.
  bool Finish();
};
