// Windows the game server designs: packet 0xB0 carries a layout text in a
// small command language ("{page 1}{button 10 10 247 248 1 0 5}...") and a
// table of UTF-16 text lines; the client builds a `GenericGump` whose content
// is a tree of elements (pictures, texts, buttons, check boxes, radio
// buttons, text entries, HTML boxes...) on pages, with groups as windows in
// the window that keep pages of their own. The player's answer goes back as
// 0xB1: the pressed button, every switch that is on and the text of every
// entry, listed in tree post-order.
//
// The layout is the server's, so none of it is trusted: the text is read
// only within its counted bytes, a command past 1023 characters is cut, a
// missing number reads 0, a line number past the table is an empty text,
// and an element whose box would not fit the largest picture, a group
// nested deeper than kMaxGroupDepth, or the elements past a total area
// drawn at each change, are refused (reported) while the rest of the layout
// is still built. A reply that would pass the largest packet leaves out the
// text entries that do not fit, and its counts say what it carries.
//
// The window composes one picture from its shown elements after every
// visible change and is hit only where an element is. A reply button, a
// right click (unless "noclose") or the server's close (0xBF 4) answers and
// ends the window; the deletion always happens after the element's own
// handling has returned. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gumps/Gump.h"

class GenericGump;
class HTMLBox;

class GenericGumpElement {
 public:
  enum Kind : int32_t {
    kGroup = 0,
    kPicture = 1,
    kTilePicture = 2,
    kResizePicture = 3,
    kText = 4,
    kButton = 5,
    kCheckBox = 6,
    kRadio = 7,
    kTextEntry = 8,
    kCroppedText = 9,
    kHtml = 10,
    kCheckerboard = 11,
    kTiledPicture = 12,
  };
  static constexpr uint32_t kReplyButton = 0x1;
  static constexpr uint32_t kPageButton = 0x2;
  static constexpr int32_t kNoTooltip = -123;
  // Units an entry takes by typing and sends at most.
  static constexpr size_t kMaxEntryUnits = 239;
  static constexpr int32_t kTextHeight = 18;

  GenericGumpElement(GenericGumpElement* parent, int32_t kind, int32_t page, int32_t group, int32_t x, int32_t y,
                     int32_t w, int32_t h, int32_t art, int32_t secondArt, const char16_t* text,
                     uint32_t buttonFlags, int32_t id, int32_t initial);
  virtual ~GenericGumpElement();
  GenericGumpElement(const GenericGumpElement&) = delete;
  GenericGumpElement& operator=(const GenericGumpElement&) = delete;

  virtual void Draw(GenericGump& window);
  virtual GenericGumpElement* HitTest(int32_t px, int32_t py);
  void OnMouseAt(int32_t px, int32_t py);
  // 0 stops the window's walk.
  virtual int32_t OnLButtonDown(int32_t px, int32_t py, GenericGump& window);
  virtual int32_t OnLButtonUp(int32_t px, int32_t py, GenericGump& window);
  virtual void OnMouseEnter(int32_t, int32_t) {}
  virtual void OnMouseLeave() {}
  virtual bool IsHtmlBox() const { return false; }
  // Shows or hides an HTML box's window part; nothing for other kinds.
  virtual void ShowBox(bool) {}
  // A shown element draws itself (an HTML box shows its box); one that is
  // not shown hides every box of its subtree, since a box is a window of its
  // own that would otherwise stay on screen and take the pointer.
  void Compose(GenericGump& window, bool shown);
  void OnKey(uint32_t key, GenericGump& window);
  // Depth first: each child, then its subtree.
  GenericGumpElement* FindGroup(int32_t groupNumber);
  void PressFromAutomation(int32_t buttonId, GenericGump& window);
  bool Shows(const GenericGumpElement& child) const { return child.page == 0 || child.page == ownPage; }
  bool InBox(int32_t px, int32_t py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  void Adopt(std::unique_ptr<GenericGumpElement> child);

  GenericGumpElement* parent = nullptr;
  int32_t page = 0;
  int32_t ownPage = 1;
  int32_t group = 0;
  int32_t x = 0, y = 0, w = 0, h = 0;
  int32_t art = 0;
  int32_t secondArt = 0;
  std::vector<std::unique_ptr<GenericGumpElement>> children;
  int32_t kind = kGroup;
  std::u16string text;
  uint32_t buttonFlags = 0;
  int32_t id = 0;
  int32_t initial = 0;
  int32_t state = 0;
  int32_t hue = 0;
  int32_t lastX = -1, lastY = -1;
  GenericGump* gump = nullptr;
  int32_t framed = 0;
  int32_t tooltip = kNoTooltip;

 protected:
  void DrawText(GenericGump& window);
};

// The box element: the HTMLBox window part is a child of the window.
class GenericHtmlElement : public GenericGumpElement {
 public:
  GenericHtmlElement(GenericGump& window, GenericGumpElement* parent, int32_t page, int32_t group, int32_t x,
                     int32_t y, int32_t w, int32_t h, const char16_t* text, bool background, bool scrollBar,
                     int32_t colour);
  ~GenericHtmlElement() override;
  void Draw(GenericGump&) override {}
  GenericGumpElement* HitTest(int32_t px, int32_t py) override;
  bool IsHtmlBox() const override { return true; }
  void ShowBox(bool shown) override;
  static uint32_t StyleFlags(bool background, bool scrollBar);
  static int32_t DefaultColour(bool background, bool scrollBar, int32_t colour);

  LiveRef<HTMLBox> box;
};

// A picture that shows the virtue's name while the pointer is over it and
// answers a double click with a reply of its own.
class VirtueGumpItem : public GenericGumpElement {
 public:
  static constexpr uint32_t kVirtueGumpId = 461;
  static constexpr int32_t kFirstName = 1051000;
  VirtueGumpItem(GenericGump& window, GenericGumpElement* parent, int32_t page, int32_t group, int32_t x, int32_t y,
                 int32_t art, int32_t hue);
  void OnMouseEnter(int32_t px, int32_t py) override;
  void OnMouseLeave() override;
  int32_t OnLButtonDown(int32_t px, int32_t py, GenericGump& window) override;
  int32_t OnLButtonUp(int32_t, int32_t, GenericGump&) override { return 0; }
  // The row of the table for an art, or -1; the tier (0 to 3) of a hue.
  static int32_t Row(int32_t art);
  static int32_t Tier(int32_t row, int32_t hue);

  GenericGumpElement* label = nullptr;
  int64_t lastClick = -1;
};

class GenericGump : public CGump {
 public:
  static constexpr size_t kMaxCommand = 1023;
  static constexpr int32_t kMaxPictureSide = 4096;
  static constexpr int64_t kMaxLayoutArea = int64_t(kMaxPictureSide) * kMaxPictureSide;
  static constexpr int32_t kMaxGroupDepth = 32;
  static constexpr uint8_t kReplyId = 0xB1;

  // Parses the layout, builds the elements, composes the picture and adds
  // the window at the top level.
  GenericGump(int32_t x, int32_t y, const std::string& layout, const std::vector<std::u16string>& lines,
              uint32_t serial, uint32_t gumpId);
  // The server's window made and then announced to the automation
  // interface, which may answer or close it inside the event.
  static void Open(int32_t x, int32_t y, const std::string& layout, const std::vector<std::u16string>& lines,
                   uint32_t serial, uint32_t gumpId);
  ~GenericGump() override;

  void SendReply(int32_t buttonId);
  // The server's close: this window's gump id answers with the button and
  // goes; any other is left alone.
  void CloseWithButton(uint32_t closeGumpId, uint32_t buttonId);
  void Recompose();
  void ReleaseTextFocus();
  // The picture at least this large, keeping what it holds.
  void GrowPicture(int32_t right, int32_t bottom);
  Image16& Picture();
  // Asks for the window to be deleted once the current input has been
  // handled by its elements (a reply button, an automation press).
  void CloseAfterInput() { closing = true; }
  bool Closing() const { return closing; }
  // The 0xB1 the window answers with for a button.
  std::vector<uint8_t> ReplyBytes(int32_t buttonId) const;
  // The element that took or last made the current press, entries and
  // tree walks for tests and the automation interface.
  const std::vector<std::unique_ptr<GenericGumpElement>>& Elements() const { return elements; }
  std::vector<std::unique_ptr<GenericGumpElement>>& TopLevel() { return elements; }
  // A label made after the layout joins the end of the top-level list.
  void AppendTopLevel(std::unique_ptr<GenericGumpElement> element) { elements.push_back(std::move(element)); }
  GenericGumpElement* FindById(int32_t kind, int32_t elementId);
  // The remainder of the layout after the last command read.
  const std::string& LayoutRemainder() const { return remainder; }

  CGump* GetGumpAt(int32_t px, int32_t py, CGump* excluded) override;
  bool HitTest(int32_t px, int32_t py) override;
  void OnLButtonDown(int32_t px, int32_t py) override;
  void OnLButtonUp(int32_t px, int32_t py) override;
  void OnRButtonUp(int32_t px, int32_t py) override;
  void OnMouseOver(int32_t px, int32_t py) override;
  void OnMouseMove(int32_t px, int32_t py) override;
  void OnKey(uint32_t key) override;
  std::u16string& GetTooltip(std::u16string& out, int32_t px, int32_t py) override;
  bool IsGenericGump() override { return true; }
  bool IsClosable() override { return disposable; }
  void OnFocusLost() override { ReleaseTextFocus(); }

  int32_t currentPage = 1;
  bool mouseHeld = false;
  int32_t pressX = 0, pressY = 0;
  bool movable = true;
  bool disposable = true;
  bool closable = true;
  uint32_t serial = 0;
  uint32_t gumpId = 0;
  GenericGumpElement* pressed = nullptr;
  GenericGumpElement* focusedEntry = nullptr;

 private:
  friend class GenericLayoutParser;
  bool ShowsTop(const GenericGumpElement& e) const { return e.page == 0 || e.page == currentPage; }
  // Deletes the window when an element asked for it.
  bool FinishInput();

  std::vector<std::unique_ptr<GenericGumpElement>> elements;
  std::string remainder;
  bool closing = false;
};

// The close of sub-command 0xBF 4 for one window.
void CloseGenericGumpFromServer(CGump* gump, uint32_t gumpId, uint32_t buttonId);
