// The contact list box: its rows (only those wholly inside, with their
// texts and the selection's highlight), the scroll range in whole rows,
// the thumb and the arrows, and a click that selects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comm/ContactList.h"
#include "comm/MessengerContactBox.h"
#include "gumps/GumpTestSupport.h"
#include "render/GumpArt.h"

namespace gumptest {
namespace {

class ContactBoxTest : public HarnessTest {
 protected:
  void SetUp() override {
    HarnessTest::SetUp();
    MessengerFreeContacts();
    window = Add<PlainGump>(nullptr, "book", 0, 0, 400, 400, 0x2222, &log);
  }
  void TearDown() override {
    MessengerFreeContacts();
    HarnessTest::TearDown();
  }
  void Contacts(int count) {
    std::u16string list;
    for (int i = 0; i < count; ++i) {
      const std::string name = "N" + std::to_string(100 + i);
      list += std::u16string(name.begin(), name.end()) + u" <a> \"" + std::u16string(name.begin(), name.end()) +
              u"\" ()\n";
    }
    MessengerParseContacts(list);
  }
  // A box whose inner rectangle is `innerHeight` high.
  MessengerContactBox* Box(int32_t innerHeight) {
    auto* box = new MessengerContactBox(window);
    const int32_t frame = GumpArtHeight(box->frameArts[1]) + GumpArtHeight(box->frameArts[7]);
    box->SetRect(ScreenRect{10, 20, 310, 20 + innerHeight + frame});
    return box;
  }
  static std::vector<int32_t> RowIndexes(const MessengerContactBox* box) {
    std::vector<int32_t> out;
    for (const HTMLBox4* row : box->rows) out.push_back(row->row);
    return out;
  }

  PlainGump* window = nullptr;
};

TEST_F(ContactBoxTest, FortyContactsScrollInWholeRows) {
  Contacts(40);
  MessengerContactBox* box = Box(180);
  ASSERT_EQ(box->inner.bottom - box->inner.top, 180);
  EXPECT_EQ(box->scrollRange, 540);
  EXPECT_EQ(box->rows.size(), 10u);
  EXPECT_EQ(box->rows.front()->GetY(), box->inner.top);
  box->OnScrollThumb(50, 100, box->scrollBar);
  EXPECT_EQ(box->scrollPosition, 270);
  EXPECT_EQ(RowIndexes(box), (std::vector<int32_t>{15, 16, 17, 18, 19, 20, 21, 22, 23, 24}));
  // A thumb between rows lands on the row above.
  box->OnScrollThumb(51, 100, box->scrollBar);
  EXPECT_EQ(box->scrollPosition, 270);
  // A bar no taller than its arrows has no range: nothing moves.
  box->OnScrollThumb(10, 0, box->scrollBar);
  EXPECT_EQ(box->scrollPosition, 270);
  box->OnScrollStep(1, box->scrollBar);
  EXPECT_EQ(box->scrollPosition, 288);
  box->OnScrollThumb(100, 100, box->scrollBar);
  box->OnScrollStep(1, box->scrollBar);
  EXPECT_EQ(box->scrollPosition, 540);
  box->OnScrollThumb(0, 100, box->scrollBar);
  box->OnScrollStep(0, box->scrollBar);
  EXPECT_EQ(box->scrollPosition, 0);
}

TEST_F(ContactBoxTest, RangeIsOneWhileTheRowsFitAndRoundedUpOtherwise) {
  struct Case {
    int contacts;
    int32_t innerHeight;
    int32_t range;
  } cases[] = {{0, 180, 1}, {10, 180, 1}, {11, 180, 18}, {11, 170, 36}, {12, 170, 54}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.contacts) + " in " + std::to_string(c.innerHeight));
    MessengerFreeContacts();
    Contacts(c.contacts);
    MessengerContactBox* box = Box(c.innerHeight);
    EXPECT_EQ(box->scrollRange, c.range);
    // A row partly outside is not made.
    EXPECT_EQ(int32_t(box->rows.size()), std::min(c.contacts, c.innerHeight / 18));
    delete box;
  }
}

TEST_F(ContactBoxTest, RowsShowNameAndCommentButNeverAMarkersCode) {
  MessengerParseContacts(u"<1> \"Zed\" (friend)\n<2> \"Amy\" ()\n<3> \"Bob\" (\u0003)\n");
  const struct {
    int index;
    const char16_t* text;
  } expected[] = {{0, u"Bob"}, {1, u"Amy"}, {2, u"Zed (friend)"}};
  for (const auto& e : expected)
    EXPECT_EQ(MessengerContactBox::RowText(*MessengerContacts.At(e.index)), e.text);
}

TEST_F(ContactBoxTest, AClickSelectsTheRowAndDrawsItHighlighted) {
  Contacts(5);
  MessengerContactBox* box = Box(180);
  EXPECT_EQ(box->current, -1);
  const int32_t rowY = 20 + box->inner.top + 18 * 2 + 5;
  desk.Click(10 + box->inner.left + 20, rowY);
  EXPECT_EQ(box->current, 2);
  ASSERT_EQ(box->rows.size(), 5u);
  for (const HTMLBox4* row : box->rows) {
    EXPECT_EQ(row->highlight, row->row == 2 ? 1 : 0);
    EXPECT_EQ(row->box->highlighted, row->row == 2 ? 1 : 0);
  }
  // The frame is the list frame's art in its corner.
  const Image16* image = box->FrameBitmap(0);
  ASSERT_NE(image, nullptr);
  EXPECT_GT(GumpArtWidth(box->frameArts[0]), 0);
  EXPECT_NE(std::count(image->pixels.begin(), image->pixels.end(), uint16_t(0)), ptrdiff_t(image->pixels.size()));
}

}  // namespace
}  // namespace gumptest
