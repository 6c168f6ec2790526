// The 8-bit text-entry field: account name and password, character names,
// macro arguments, filters, numeric entries and the rows of the 8-bit edit
// list. Three modes: text, number (the value in `number`, at most `maximum`)
// and picker (a press asks the parent to open a choice, such as the list box
// of gumps/ListBox.h). The field draws its background, its text and
// a caret into its own bitmap and recomposes it whenever its state changes.
//
// The text holds at most kTextSize - 1 characters of 32 to 255. Owners write
// it through SetText, which truncates to the buffer; `maximum` limits typing
// and never lets the text grow past the buffer either.
//
// A player-pick field turns a double click into a target cursor: the picked
// mobile's serial lands in `number`, the text reads "(mobile)" and a name
// request goes to the server, whose answer (ReceivePickedName) replaces the
// text. One field at a time waits for that answer: the pick owner.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gumps/InputField.h"

class CDrawItem;
class PacketView;

class CInputControlGump : public CInputFieldGump {
 public:
  static constexpr size_t kTextSize = 184;
  // The name answer fills at most this many characters.
  static constexpr size_t kPickedNameLimit = 29;

  // The parent is not stored: the owner links the field with AddGump.
  CInputControlGump(int32_t x, int32_t y, CGump* parent, int32_t art, int32_t readOnlyArt, int32_t mode,
                    int32_t maximum, int32_t font, int32_t hue, int32_t clickToFocus, int32_t centred,
                    int32_t width);
  // Without art: the given size, no background (or the three-piece flag).
  static CInputControlGump* CInputControlGumpPlain(int32_t x, int32_t y, CGump* parent, int32_t width,
                                                   int32_t height, int32_t mode, int32_t maximum, int32_t font,
                                                   int32_t hue, int32_t clickToFocus, int32_t centred,
                                                   int32_t threePieceFlag);
  ~CInputControlGump() override;

  bool IsInputControl() override { return true; }
  void Redraw() override;
  int32_t TextLength() const override;

  // Copies at most kTextSize - 1 characters (or `limit`, when smaller) and
  // keeps the caret and the view inside the new text. Does not redraw.
  void SetText(const char* value, size_t limit = kTextSize - 1);
  const char* Text() const { return text; }
  // The automation library's text: at most kAutomationTextLimit characters
  // whatever the field's typing limit, redrawn; the caret stays where it is
  // while the text still reaches it.
  static constexpr size_t kAutomationTextLimit = 180;
  void SetTextFromAutomation(const char* value);

  // The field waiting for a picked player's name; null when none.
  static CInputControlGump* PickOwner();
  // The target callback of a player pick (installed while the target cursor
  // is up).
  static void PlayerPickCallback(CDrawItem* picked);
  // The server's answer to the name request: the name (at most 29
  // characters) becomes the pick owner's text, which is redrawn and
  // forgotten. Nothing without a waiting field.
  static void ReceivePickedName(const char* name);
  // The pick is abandoned (the target cursor was cancelled).
  static void ForgetPickOwner();

  char text[kTextSize] = {};

 protected:
  void InsertChar(int32_t at, uint32_t ch) override;
  void EraseChar(int32_t at) override;
  bool AcceptsChar(uint32_t ch) override;
  int32_t CharsInWidthFrom(int32_t first, int32_t width) override;
  int32_t WidthOf(int32_t first, int32_t count) override;
  int32_t CharWidthAt(int32_t at) override;
  bool OverflowsBox() override;
  int32_t CaretIndexAt(int32_t x, int32_t y) override;
  void OnDoubleClick() override;

  // What the login windows' subclass changes: the background, the text hue
  // and what is drawn over the text.
  virtual void PaintFieldBackground(Image16& bitmap) { PaintBackground(bitmap); }
  virtual uint16_t TextHue() const { return hue; }
  virtual void PaintOverText(Image16&) {}

  std::u16string WideText() const override;
  int32_t LineY() override;
  void PaintLine(Image16& bitmap, int32_t x, int32_t y, const std::u16string& line, bool caretColour) override;
  int32_t LineWidth(const std::u16string& line, int32_t count) override;
  void PaintWrapped(Image16& bitmap, const std::u16string& text, int32_t wrapWidth) override;
  void WrapEnd(const std::u16string& text, int32_t position, int32_t wrapWidth, int32_t* x, int32_t* y) override;
  void PaintCut(Image16& bitmap, const std::u16string& line) override;

 private:
  const char* VisibleText() const;
};

// 0x98, the name of the mobile a player pick asked for: offset 3 the serial
// (not used), offset 7 the name in 30 bytes. It goes to the waiting field.
void HandleNameAnswer(const PacketView& packet);

// The field of the login and character-creation windows: a nine-piece frame
// background, a hover and an alternate text hue and an icon at the right end.
class CInputControlSub : public CInputControlGump {
 public:
  static constexpr int32_t kFrameArt = 3000;

  CInputControlSub(int32_t x, int32_t y, CGump* parent, int32_t art, int32_t readOnlyArt, int32_t mode,
                   int32_t maximum, int32_t font, int32_t hue, int32_t clickToFocus, int32_t centred,
                   int32_t width);

  int32_t iconArt = -1;
  uint16_t hoverHue = 0;
  uint16_t alternateHue = 0;

 protected:
  bool HoverChangesLook() const override { return hoverArt != 0 || hoverHue != 0; }
  void PaintFieldBackground(Image16& bitmap) override;
  uint16_t TextHue() const override;
  void PaintOverText(Image16& bitmap) override;
};
