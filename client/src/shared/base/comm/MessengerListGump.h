// The messenger's main window, "Messages": the stored mail grouped by
// correspondent in a list box, and the buttons that read, answer, forward
// and delete the selected messages, delete greeting cards, write a new
// message and open the address book. Opening it asks the server for the
// list; closing it tells the server the messenger is closed and closes the
// other mail windows. There is at most one (MessengerListWindow).
//
// The list box keeps its selection as store indexes (first and last); a new
// list clears it, and every action looks the message up again, so an index
// that no longer names a message does nothing. A question about deleting
// keeps the server's numbers of the messages it named, and its answer acts
// on those (the rows stay clickable while it stands).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "comm/HTMLGump.h"
#include "comm/MessengerRowList.h"
#include "gumps/HTMLBoxRows.h"

class MessengerListBox : public MessengerRowList {
 public:
  // Each of the three row lists holds at most this many rows.
  static constexpr size_t kMaxRows = 500;
  // A message row's texts start this far right of the From column.
  static constexpr int32_t kMessageIndent = 30;
  static constexpr uint32_t kLabelStyle = 36, kDateStyle = 2;
  static constexpr int32_t kGreyColour = 0x3DEF;
  static constexpr size_t kLabelUnits = 66;
  // The widest date the Date column makes room for.
  static constexpr const char16_t* kWidestDate = u"12/30/99    ";
  // A group row's lowest read state is at most this.
  static constexpr int32_t kReadStateCap = 10;

  explicit MessengerListBox(CGump* parent);

  // The box in its parent and its columns (box coordinates); a negative
  // column takes its default: From at the inner left, Date the widest date
  // left of the inner right, Subject halfway between them.
  void SetRect(const ScreenRect& rect, int32_t fromColumn, int32_t subjectColumn, int32_t dateColumn);
  // The frame layout places the box through its size.
  void SetSize(int32_t width, int32_t height, int32_t flag) override;
  // The frame, the state's text or the labels and rows, and the thumb.
  void Redraw();
  void Refresh() override { Redraw(); }
  void ClearSelection();
  // The selection in order and within the store; false without one.
  bool SelectedRange(int32_t* first, int32_t* last) const;

  int32_t columns[3] = {};
  // The group rows up to and including the open group's, the open group's
  // message rows, the group rows after it.
  std::vector<HTMLBox3*> groupsBefore;
  std::vector<HTMLBox2*> messageRows;
  std::vector<HTMLBox3*> groupsAfter;
  // Rows counted for the range, made or not.
  int32_t rowCount = 0;

 private:
  void DeleteRows();
  void DrawStateText(Image16& image);
  void RebuildRows();
};

class MessengerListGump : public HTMLGump {
 public:
  static constexpr int32_t kMinListWidth = 400, kMinListHeight = 300;
  static constexpr int32_t kOpenSound = 81;
  static constexpr int32_t kDefaultX = 120, kDefaultY = 90, kDefaultSize = 400;
  // The question boxes: centred on the window's middle, 260 x 190.
  static constexpr int32_t kBoxWidth = 260, kBoxHeight = 190;
  static constexpr int32_t kComposeAt = 5;

  MessengerListGump(int32_t x, int32_t y, int32_t width, int32_t height);
  ~MessengerListGump() override;

  void OnCommand(int32_t kind) override;
  bool OnDialogResult(int32_t code, const std::u16string& text, int32_t index) override;
  void UpdateButtons() override;
  // The macros' "Mail" window.
  bool IsMessageList() override { return true; }

  MessengerListBox* list = nullptr;

 private:
  void OpenOrAsk(int32_t mode);
  void AskToDelete(bool cards);
  void DeleteAsked(const std::vector<int32_t>& numbers, bool cards);

  // The server's numbers of the messages the open question named: its
  // answer acts on them, whatever is selected by then.
  std::vector<int32_t> asked_;
};

// The open message list window, or null.
MessengerListGump* TheMessengerList();

// The group rows' texts: "3 Messages for Ann", "1 Message from Bob".
std::u16string MessengerGroupText(int32_t count, const std::u16string& toName, const std::u16string& lastFromName);
