// The contact list box of the address book and the recipient picker: the
// contact store in 18-pixel rows inside a frame of arts 3500-3508, with a
// scroll bar on the right. It scrolls by whole rows: positions and the
// range are multiples of 18.
//
// The selection is a store index (`current`, which a row's click writes);
// it is not moved when the store changes, and an index beyond the count
// selects nothing visible.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "comm/MessengerRowList.h"

struct MessengerContact;

class MessengerContactBox : public MessengerRowList {
 public:
  static constexpr size_t kMaxRows = 500;
  // What an empty book says while the connection is up.
  static constexpr const char16_t* kNoContactsText = u"You have no contacts.";

  // A 1 x 1 box without a selection, linked under the parent.
  explicit MessengerContactBox(CGump* parent);

  // The box in its parent; the inner rectangle starts inside the top and
  // left edges and ends left of the scroll bar and above the bottom edge.
  void SetRect(const ScreenRect& rect);
  // The size its window's layout gives it, at the place already set.
  void SetSize(int32_t w, int32_t h, int32_t) override { SetRect(ScreenRect{x, y, x + w, y + h}); }
  // The frame, the rows of what is visible (or, with none, why there are
  // none), and the thumb.
  void Redraw();
  void Refresh() override { Redraw(); }

  // The row text of a contact: the name, with its comment in parentheses
  // unless the comment is empty or the contact is marked.
  static std::u16string RowText(const MessengerContact& contact);

  std::vector<HTMLBox4*> rows;

 private:
  void RebuildRows();
};
