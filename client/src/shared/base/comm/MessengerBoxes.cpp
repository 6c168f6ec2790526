/*
 * Carries a messenger box from construction to its own deletion. The base constructor stores the
 * owner, result code and prompt; the subclass then adds its buttons, and the editor its field,
 * before calling MakeBox, so that sizing finds bodyBox set. A button press reaches OnCommand,
 * which lets the virtual Confirm decide whether the box closes. A box ends with `delete this`, so
 * it must come from new, and a pointer returned by an Open function may dangle after a command.
 */
#include "comm/MessengerBoxes.h"

#include <algorithm>

#include "comm/CommServices.h"
#include "comm/MessengerDraw.h"
#include "gumps/GumpManager.h"
#include "gumps/HTMLBox.h"
#include "render/GumpArt.h"

MessengerBox::MessengerBox(HTMLGump* ownerWindow, int32_t resultCode, const std::u16string& text)
    : owner(ownerWindow), code(resultCode) {
  className = "MessengerBox";
  prompt = text.substr(0, kTextLimit);
  minWidth = kMinBoxWidth;
  minHeight = kMinBoxHeight;
}

void MessengerBox::OnCommand(int32_t kind) {
  if (kind == kHtmlCancel) {
    delete this;
    return;
  }
  if (kind != kHtmlOk) return;
  // The owner may close the box itself while it takes the result.
  const LiveRef<CGump> self = this;
  // The owner may destroy itself during this call, as a compose window does on Discard before
  // answering false. No member may be touched afterwards until `self`, a local that outlives the
  // box, has been tested.
  const bool close = Confirm();
  if (close && self) delete this;
}

void MessengerBox::SetSize(int32_t w, int32_t h, int32_t flag) {
  w = std::max(w, minWidth);
  // The editor's field stands under its prompt and takes its own rows.
  if (!bodyBox && !prompt.empty()) {
    // The width is settled first because a narrower box wraps the prompt into more rows. With a
    // corner 30 high and 150 of text the box needs 30 + 2 + 150 + 30 = 212, so 190 grows to 212
    // while 220 stays.
    int32_t cw = 0, ch = 0;
    GetGumpArtSize(htmlart::kCornerTopRight, &cw, &ch);
    h = std::max(h, ch + 2 + MessengerTextHeight(prompt, kPromptStyle, w - cw) + ch);
  }
  HTMLGump::SetSize(w, h, flag);
}

bool MessengerBox::Confirm() { return !owner || owner->OnDialogResult(code, u"", 0); }

YesNoBox::YesNoBox(HTMLGump* ownerWindow, int32_t resultCode, const std::u16string& question, int32_t x0, int32_t y0,
                   int32_t w, int32_t h)
    : MessengerBox(ownerWindow, resultCode, question) {
  className = "YesNoBox";
  AddButton(kHtmlOk, 1);
  AddButton(kHtmlCancel, 5);
  MakeBox(ownerWindow, x0, y0, w, h);
}

bool YesNoBox::Confirm() {
  if (owner) return owner->OnDialogResult(code, u"", 0);
  // Only the game master's invitation is asked without an owner.
  if (code == kResultAcceptGMChat) CGumpManager::OpenGMChat();
  return true;
}

OkBox::OkBox(HTMLGump* ownerWindow, int32_t resultCode, const std::u16string& notice, int32_t x0, int32_t y0,
             int32_t w, int32_t h)
    : MessengerBox(ownerWindow, resultCode, notice) {
  className = "OkBox";
  AddButton(kHtmlOk, 2);
  MakeBox(ownerWindow, x0, y0, w, h);
}

DescriptionBox::DescriptionBox(HTMLGump* ownerWindow, const std::u16string& name, const std::u16string& description,
                               int32_t x0, int32_t y0, int32_t w, int32_t h)
    : MessengerBox(ownerWindow, kResultDescription, name) {
  className = "DescriptionBox";
  title = u"Edit Description";
  titleCentred = 1;
  promptAboveBody = 1;
  minHeight = kMinEditorHeight;
  bodyBox = new HTMLBox(this, 0, kFieldStyle, false, true);
  // The description is the text to edit, not a placeholder to clear.
  bodyBox->placeholder = 0;
  bodyBox->SetText(description.substr(0, kTextLimit).c_str(), kTextColour);
  AddButton(kHtmlOk, 1);
  AddButton(kHtmlCancel, 5);
  MakeBox(ownerWindow, x0, y0, w, h);
}

std::u16string DescriptionBox::Text() const { return bodyBox ? bodyBox->Text() : std::u16string(); }

// The owner's answer is ignored, so OK closes the editor either way. The text is a local copy,
// which stays valid even if the box is deleted during the call.
bool DescriptionBox::Confirm() {
  const std::u16string text = Text();
  if (owner && !text.empty()) owner->OnDialogResult(code, text, 0);
  return true;
}

YesNoBox* OpenYesNoBox(HTMLGump* owner, int32_t code, const std::u16string& question, int32_t x, int32_t y,
                       int32_t width, int32_t height) {
  return new YesNoBox(owner, code, question, x, y, width, height);
}

OkBox* OpenOkBox(HTMLGump* owner, int32_t code, const std::u16string& notice, int32_t x, int32_t y, int32_t width,
                 int32_t height) {
  return new OkBox(owner, code, notice, x, y, width, height);
}

// Zero or a negative result counts as not queued. Over a 400 x 400 window the notice stands at 200
// - 130 = 70 and 200 - 95 = 105. With a null window the caller gets only the false.
bool MessengerSendOrTell(HTMLGump* window, int command, const std::u16string& text) {
  if (CommServicesSlot::Get().GMChatQueueCommandW(command, text) > 0) return true;
  if (window)
    OpenOkBox(window, kResultNotice, kMessengerNotSent, window->width / 2 - kMessengerNoticeWidth / 2,
              window->height / 2 - kMessengerNoticeHeight / 2, kMessengerNoticeWidth, kMessengerNoticeHeight);
  return false;
}

DescriptionBox* OpenDescriptionEditor(HTMLGump* owner, const std::u16string& name, const std::u16string& description,
                                      int32_t x, int32_t y, int32_t width, int32_t height) {
  return new DescriptionBox(owner, name, description, x, y, width, height);
}
