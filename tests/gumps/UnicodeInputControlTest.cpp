// The UTF-16 text field: wide text typed through the platform's text input
// round-trips, characters without a glyph are refused, colours come from the
// hue ramps and a centred text too wide for the box is cut in the 8-bit font.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "FieldTestSupport.h"
#include "app/MainWindow.h"
#include "data/HueManager.h"
#include "gumps/UnicodeInputControl.h"

namespace gumptest {
namespace {

// Builds a wide text field on a shared owner gump, drives it with simulated typing, keys and
// pastes, then reads back its text, caret, notifications and drawn pixels. Input reaches a field
// only once it has the focus, so the tests that type give it the focus first. Colour tests set the
// state, call Redraw and then search the frame's pixels. Tests that also cover the narrow field go
// through the common base pointer and TextOf.
class UnicodeFieldTest : public FieldTest {
 protected:
  CUnicodeInputControlGump* Wide(int32_t w = 200, int32_t h = 24, int32_t maximum = 100, int32_t centred = 0) {
    auto* field = CUnicodeInputControlGump::CUnicodeInputControlGumpPlain(10, 10, owner, w, h, 0, maximum, 1, 902,
                                                                         1, centred, 0);
    CGumpManager::AddGump(field, owner);
    return field;
  }
  // Looks for one pixel of exactly this colour in frame 0, so a false result means that nothing at
  // all was drawn in it.
  static bool Holds(const CGump* g, uint16_t colour) {
    const auto& p = const_cast<CGump*>(g)->FrameBitmap(0)->pixels;
    return std::find(p.begin(), p.end(), colour) != p.end();
  }
};

TEST_F(UnicodeFieldTest, WideTextRoundTripsThroughTheField) {
  CUnicodeInputControlGump* field = Wide();
  EXPECT_TRUE(field->IsUnicodeInputControl());
  Focus(field);
  const std::u16string typed = u"\u65E5\u672C\u8A9E ab\u00E9!";
  desk.Type(typed);
  EXPECT_EQ(std::u16string(field->text), typed);
  EXPECT_EQ(field->caret, int32_t(typed.size()));
  EXPECT_EQ(owner->Count(":key"), int(typed.size()));
  // Backspace takes the "!" before the caret at the end; Home and Delete then take the first
  // character, leaving six of the eight.
  desk.Key(plat::kKeyBackspace);
  Navigate(plat::kKeyHome);
  Navigate(plat::kKeyDelete);
  EXPECT_EQ(std::u16string(field->text), u"\u672C\u8A9E ab\u00E9");
}

// The text of either kind of field as UTF-16.
std::u16string TextOf(CInputFieldGump* field) {
  // The flag decides which cast is valid, since the two kinds keep their text in different
  // character types.
  if (field->IsUnicodeInputControl()) return static_cast<CUnicodeInputControlGump*>(field)->text;
  const char* narrow = static_cast<CInputControlGump*>(field)->text;
  return std::u16string(narrow, narrow + strlen(narrow));
}

TEST_F(UnicodeFieldTest, DeleteAtTheEndOfEitherFieldRemovesNothing) {
  for (bool wide : {false, true}) {
    CInputFieldGump* field = wide ? static_cast<CInputFieldGump*>(Wide()) : Field();
    Focus(field);
    desk.Type(u"abc");
    Navigate(plat::kKeyDelete);
    EXPECT_EQ(TextOf(field), u"abc") << wide;
    EXPECT_EQ(field->caret, 3) << wide;
    // Left moves the caret from 3 to 2, so this Delete has the "c" after it to remove.
    Navigate(plat::kKeyLeft);
    Navigate(plat::kKeyDelete);
    EXPECT_EQ(TextOf(field), u"ab") << wide;
    delete field;
  }
}

// Characters whose values the navigation keys' codes share are typed text:
// they never move the caret or delete, in either kind of field, typed or
// pasted.
TEST_F(UnicodeFieldTest, CharactersInTheKeyCodeRangeAreTextNotEditingKeys) {
  const char16_t codes[] = {0xE024, 0xE023, 0xE025, 0xE027, 0xE02E, 0xE008, 0xE0FF};
  for (bool wide : {false, true}) {
    for (bool pasted : {false, true}) {
      for (char16_t code : codes) {
        CInputFieldGump* field = wide ? static_cast<CInputFieldGump*>(Wide()) : Field();
        Focus(field);
        desk.Type(u"abc");
        // The caret goes between "a" and "b", where a code mistaken for an editing key would show:
        // a Left would leave it at 0, a Delete would give "ac".
        Navigate(plat::kKeyLeft, 2);
        if (pasted) {
          plat::SetClipboardText(std::u16string(1, code));
          PasteClipboardText();
        } else {
          desk.Type(std::u16string(1, code));
        }
        std::u16string text = TextOf(field);
        // A field may take or refuse the character. Taken, "abc" grows to four characters and the
        // caret moves to 2; refused, the text and the caret at 1 must be untouched.
        const bool taken = text.size() == 4;
        EXPECT_EQ(text, taken ? std::u16string(u"a") + code + u"bc" : u"abc") << wide << pasted << int(code);
        EXPECT_EQ(field->caret, taken ? 2 : 1) << wide << pasted << int(code);
        delete field;
      }
    }
  }
}

TEST_F(UnicodeFieldTest, ACharacterWithoutAGlyphIsRefusedAndASpaceTaken) {
  // With room for three characters, "a", the space and "b" fill the field and "c" is dropped. The
  // refused characters use no room and send no ":key".
  CUnicodeInputControlGump* field = Wide(200, 24, 3);
  CGumpManager::SetFocus(field);
  desk.Type(u"\u0E01a \u0E01bc");
  EXPECT_EQ(std::u16string(field->text), u"a b");
  EXPECT_EQ(owner->Count(":key"), 3);
}

TEST_F(UnicodeFieldTest, TheAlphanumericFilterAndNumberModeWorkAsInTheNarrowField) {
  CUnicodeInputControlGump* field = Wide();
  field->alphanumericOnly = 1;
  CGumpManager::SetFocus(field);
  desk.Type(u"a-\u00E9 1");
  EXPECT_EQ(std::u16string(field->text), u"a1");
  // In number mode the maximum limits the value, not the length: 2 and 25 pass, then 259 and 253
  // both exceed 250, so 25 stays.
  auto* number = CUnicodeInputControlGump::CUnicodeInputControlGumpPlain(10, 50, owner, 100, 24, 1, 250, 1, 902, 1,
                                                                        0, 0);
  CGumpManager::AddGump(number, owner);
  CGumpManager::SetFocus(number);
  desk.Type(u"2593");
  EXPECT_EQ(number->number, 25);
}

TEST_F(UnicodeFieldTest, ColoursComeFromEntryOneOfTheRamps) {
  CUnicodeInputControlGump* field = Wide();
  const uint16_t text = HueManager::GetHueColours(902)[1];
  EXPECT_EQ(field->colour, text);
  // A colour different from the ramp's tells the two states apart: without the focus the text is
  // drawn in the field's own colour, with it in the ramp's entry.
  field->colour = 0x7C00;
  field->SetText(u"abc");
  field->Redraw();
  EXPECT_TRUE(Holds(field, 0x7C00));
  EXPECT_FALSE(Holds(field, text));
  CGumpManager::SetFocus(field);
  field->Redraw();
  EXPECT_TRUE(Holds(field, text));
}

TEST_F(UnicodeFieldTest, ACentredTextTooWideIsCutInTheNarrowFont) {
  CUnicodeInputControlGump* field = Wide(60, 24, 100, 1);
  field->readOnly = 1;
  field->colour = 0x7C00;
  field->SetText(u"ab");
  field->Redraw();
  EXPECT_TRUE(Holds(field, 0x7C00));
  field->SetText(u"a much longer text than the box");
  field->Redraw();
  // The cut text no longer uses the field's colour; the check for any non-zero pixel below rules
  // out an empty picture as the reason.
  EXPECT_FALSE(Holds(field, 0x7C00));
  const auto& p = field->FrameBitmap(0)->pixels;
  EXPECT_TRUE(std::any_of(p.begin(), p.end(), [](uint16_t v) { return v != 0; }));
}

TEST_F(UnicodeFieldTest, TypingPastTheWidthScrollsTheView) {
  CUnicodeInputControlGump* field = Wide(60);
  Focus(field);
  desk.Type(u"abcdefghijklmnopqrstuvwxyz");
  EXPECT_GT(field->firstVisible, 0);
  Navigate(plat::kKeyHome);
  EXPECT_EQ(field->firstVisible, 0);
}

TEST_F(UnicodeFieldTest, OwnerCopiesAreCutToTheBuffer) {
  CUnicodeInputControlGump* field = Wide();
  // Longer than the buffer, whose last place is kept for the terminator, hence the length of
  // kTextSize - 1.
  const std::u16string remembered(400, u'w');
  field->SetText(remembered.c_str());
  EXPECT_EQ(field->TextLength(), int32_t(CUnicodeInputControlGump::kTextSize) - 1);
  const std::string narrow(300, 'n');
  field->SetTextA(narrow.c_str());
  EXPECT_EQ(field->TextLength(), int32_t(CUnicodeInputControlGump::kTextSize) - 1);
  // Each byte widens to the code point of the same value, 0xE9 to U+00E9. The "t" also ends the
  // first hex escape, which would swallow a following hex digit.
  field->SetTextA("\xE9t\xE9");
  EXPECT_EQ(std::u16string(field->text), u"\u00E9t\u00E9");
}

}  // namespace
}  // namespace gumptest
