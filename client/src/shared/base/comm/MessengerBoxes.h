// The messenger's small boxes on the window frame: the yes/no question, the
// OK notice and the contact-description editor. Each reports its OK to the
// window that opened it (`HTMLGump::OnDialogResult`) and closes itself when
// that window agrees; a box without an owner acts by its result code alone.
// Their size and place are the opener's; none has a grip, so none moves.
#pragma once

#include <cstdint>
#include <string>

#include "comm/HTMLGump.h"

class HTMLBox;

class MessengerBox : public HTMLGump {
 public:
  static constexpr int32_t kMinBoxWidth = 150, kMinBoxHeight = 100;

  // OK reports the box's code to its owner; Cancel closes the box. A null
  // owner makes a box at the front of the screen.
  // The text is the box's prompt; the subclass adds its buttons and links
  // the box (`MakeBox`).
  MessengerBox(HTMLGump* owner, int32_t code, const std::u16string& text);

  void OnCommand(int32_t kind) override;
  // As the frame's, and as high as the prompt wrapped above the buttons
  // needs: a box never draws its buttons over its own text.
  void SetSize(int32_t width, int32_t height, int32_t flag) override;

  LiveRef<HTMLGump> owner;
  int32_t code = 0;

 protected:
  // What OK does; true when the box may close.
  virtual bool Confirm();
};

// OK at the left, Cancel at the right.
class YesNoBox : public MessengerBox {
 public:
  YesNoBox(HTMLGump* owner, int32_t code, const std::u16string& question, int32_t x, int32_t y, int32_t width,
           int32_t height);

 protected:
  bool Confirm() override;
};

// OK centred.
class OkBox : public MessengerBox {
 public:
  OkBox(HTMLGump* owner, int32_t code, const std::u16string& notice, int32_t x, int32_t y, int32_t width,
        int32_t height);
};

// "Edit Description": the contact's name above a one-line field holding its
// description; OK gives the owner code 11 and the text when there is some.
class DescriptionBox : public MessengerBox {
 public:
  static constexpr int32_t kMinEditorHeight = 75;
  static constexpr uint32_t kFieldStyle = 309;

  DescriptionBox(HTMLGump* owner, const std::u16string& name, const std::u16string& description, int32_t x,
                 int32_t y, int32_t width, int32_t height);
  std::u16string Text() const;

 protected:
  bool Confirm() override;
};

YesNoBox* OpenYesNoBox(HTMLGump* owner, int32_t code, const std::u16string& question, int32_t x, int32_t y,
                       int32_t width, int32_t height);
OkBox* OpenOkBox(HTMLGump* owner, int32_t code, const std::u16string& notice, int32_t x, int32_t y, int32_t width,
                 int32_t height);
// A line of the player's own (a mail, a deletion, a contact change) on the
// messenger connection: true when the connection queued it. A line it does
// not take (no connection, a full send buffer) goes nowhere, and the player
// is told so in a box over the window that acted, 260 x 190 on its middle.
bool MessengerSendOrTell(HTMLGump* window, int command, const std::u16string& text);
constexpr const char16_t* kMessengerNotSent = u"The message could not be sent.";  // as kMailNotSentText
// A letter whose body the server answered "DEAD" for.
constexpr const char16_t* kMessengerMessageGone = u"This message is no longer available.";
constexpr int32_t kMessengerNoticeWidth = 260, kMessengerNoticeHeight = 190;

DescriptionBox* OpenDescriptionEditor(HTMLGump* owner, const std::u16string& name, const std::u16string& description,
                                      int32_t x, int32_t y, int32_t width, int32_t height);
