/*
 * Checks how the obscene words, the ignore list and the speech keywords are loaded into g_App, and
 * how the first two are saved again. The helpers build the bytes of a file, a test writes them to
 * the installation folder and calls the loader, and the tables, the saved bytes or the last report
 * are compared. Cut records, overlong names and overfull lists are included, since the tables have
 * fixed sizes.
 */
#include "tests/app/AppTestSupport.h"

using apptest::AppFixture;

namespace {

class AppLists : public AppFixture {};

// Units as kobscene.lst stores them: each plus 13, little-endian.
std::string Shifted(const std::u16string& units) {
  std::string out;
  for (char16_t u : units) {
    // The letter b, 0x62, becomes 0x6F and is stored as 6F 00. The cast wraps a sum above 0xFFFF.
    uint16_t v = uint16_t(u + 13);
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
  }
  return out;
}

std::string IgnoreRecord(const std::string& name30, uint32_t serial) {
  std::string r = name30;
  // Pads the name with zeros to its fixed field; a name of 30 characters fills it and leaves no
  // terminator. With the serial, low byte first, a record has 34 bytes.
  r.resize(30, '\0');
  for (int i = 0; i < 4; ++i) r.push_back(char((serial >> (8 * i)) & 0xFF));
  return r;
}

std::u16string Word(int i) { return std::u16string(g_App.obscene[i].data()); }

}  // namespace

TEST_F(AppLists, ObsceneWordsReadAndWrite) {
  // "bad" CR LF, "Wo" LF CR, an empty line, then "x" LF LF (two line ends), and
  // a last word without a line end.
  write("kobscene.lst", Shifted(u"bad\r\nWo\n\r\nx\n\nend"));
  CApp::LoadFilterLists();
  // Empty lines add no word, and the last word counts without a line end.
  ASSERT_EQ(g_App.obsceneCount, 4);
  EXPECT_EQ(Word(0), u"bad");
  EXPECT_EQ(Word(1), u"Wo");
  EXPECT_EQ(Word(2), u"x");
  EXPECT_EQ(Word(3), u"end");

  // Argument 0 writes the obscene words, 1 the ignore list.
  CApp::SaveFilterLists(0);
  // Each word's units plus 13, then the unit 23 (line feed plus 13).
  EXPECT_EQ(read("kobscene.lst"), Shifted(u"bad\nWo\nx\nend\n"));
  // Spelled out as raw bytes, so that a mistake in Shifted, used on both sides above, cannot hide.
  EXPECT_EQ(std::string("\x6F\x00\x6E\x00\x71\x00\x17\x00", 8), read("kobscene.lst").substr(0, 8));
}

TEST_F(AppLists, ObsceneWordsAreBounded) {
  // This word and the 90 short ones make 91. It is cut to 29 units, and the rest of it does not
  // become a second word.
  std::u16string text(40, u'a');
  text += u"\n";
  for (int i = 0; i < 90; ++i) text += u"w\n";
  std::string bytes = Shifted(text) + "Z";   // and one odd byte
  write("kobscene.lst", bytes);
  CApp::LoadFilterLists();
  EXPECT_EQ(g_App.obsceneCount, kMaxObsceneWords);
  EXPECT_EQ(Word(0), std::u16string(29, u'a'));
  EXPECT_EQ(Word(79), u"w");
  EXPECT_NE(std::string(KOReport::lastText()).find("holds 91 words, the list keeps the first 80"), std::string::npos);
}

TEST_F(AppLists, IgnoreListReadWriteAndBounds) {
  // The three bytes at the end are too few for a record and are ignored.
  write("ignore.lst", IgnoreRecord("Pest", 0x01020304) + IgnoreRecord(std::string(30, 'N'), 7) + "xyz");
  CApp::LoadFilterLists();
  ASSERT_EQ(g_App.ignoreCount, 2);
  EXPECT_STREQ(g_App.ignore[0].name, "Pest");
  EXPECT_EQ(g_App.ignore[0].serial, 0x01020304u);
  EXPECT_EQ(std::string(g_App.ignore[1].name), std::string(29, 'N'));   // unterminated: cut
  EXPECT_TRUE(CApp::IsIgnored(7));
  EXPECT_FALSE(CApp::IsIgnored(8));

  CApp::SaveFilterLists(1);
  std::string saved = read("ignore.lst");
  ASSERT_EQ(saved.size(), 68u);
  EXPECT_EQ(saved.substr(0, 34), IgnoreRecord("Pest", 0x01020304));
  // The cut name is saved with a zero as its 30th byte, so this record differs from the one read.
  EXPECT_EQ(saved.substr(34, 34), IgnoreRecord(std::string(29, 'N'), 7));

  std::string many;
  for (uint32_t i = 0; i < 25; ++i) many += IgnoreRecord("n", i);
  write("ignore.lst", many);
  CApp::LoadFilterLists();
  EXPECT_EQ(g_App.ignoreCount, kMaxIgnored);
  // Serials run from 0 to 24; serial 20 is in the twenty-first record, past the end of the full
  // list.
  EXPECT_FALSE(CApp::IsIgnored(20));

  // A missing file empties its list instead of leaving the words or names loaded before.
  plat::RemoveFile(file("ignore.lst"));
  plat::RemoveFile(file("kobscene.lst"));
  CApp::LoadFilterLists();
  EXPECT_EQ(g_App.ignoreCount, 0);
  EXPECT_EQ(g_App.obsceneCount, 0);
}

TEST_F(AppLists, SpeechKeywordsKeepDuplicatesAndStopAtACutRecord) {
  // The literals are split before "bank" because b and a are hex digits and would extend the
  // escape. The two whole records take 16 bytes; the third claims 9 text bytes and has 3.
  std::string bytes = std::string("\x00\x01\x00\x04" "bank", 8) + std::string("\x00\x02\x00\x04" "bank", 8) +
                      std::string("\x00\x03\x00\x09" "abc", 7);
  write("speech.mul", bytes);
  CApp::LoadSpeechKeywords();
  ASSERT_EQ(g_App.speechKeywords.size(), 2u);
  EXPECT_EQ(g_App.speechKeywords[0].id, 1);
  EXPECT_EQ(g_App.speechKeywords[1].id, 2);
  EXPECT_EQ(g_App.speechKeywords[1].text, "bank");
  EXPECT_NE(std::string(KOReport::lastText()).find("the record at byte 16 needs 9 text bytes, 3 are left"),
            std::string::npos);

  // Three bytes are less than the four of a record's id and length. The keywords loaded before are
  // dropped.
  write("speech.mul", std::string("\x00\x01\x00", 3));
  CApp::LoadSpeechKeywords();
  EXPECT_TRUE(g_App.speechKeywords.empty());
}
