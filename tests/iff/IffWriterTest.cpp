/*
 * Builds small IFF files in memory with IffWriter and checks them three ways: against hand-written
 * bytes, by reading them back through Iff, and by making wrong calls. FORMs nest and chunks sit
 * inside them, and sizes stand in front of the content, so the writer's result is checked only
 * once complete() is true. Mistakes do not throw. They show in ok() and error(), which the last
 * test reads after the calls have run.
 */
#include <functional>
#include <string>
#include <vector>

#include "src/ByteReader.h"
#include "src/IffReader.h"
#include "support/TestSupport.h"
#include "tools/datakit/IffWriter.h"

TEST(IffWriter, WritesTheBytesOfTheLayout) {
  IffWriter w;
  w.beginForm(IffTagOf("DATA"));
  // Length 3 takes in the literal's closing zero. The stored size stays 3 although 4 bytes follow,
  // and the surrounding FORM counts the pad: 8 + 3 + 1 = 12.
  w.chunk(IffTagOf("CODE"), "ab", 3);
  w.beginForm(IffTagOf("LANG"));
  w.beginChunk(IffTagOf("INTS"));
  // The flag picks the byte order: false stores 1 as 1 0 0 0, true stores 2 as 0 0 0 2. Sizes in
  // the headers are big-endian in either case.
  w.writeInt32(1, false);
  w.writeInt32(2, true);
  w.endChunk();
  w.endForm();
  w.endForm();
  ASSERT_TRUE(w.complete()) << w.error();
  const uint8_t expected[] = {
      'F', 'O', 'R', 'M', 0, 0, 0, 44, 'D', 'A', 'T', 'A',   // 4 + 12 + 28
      'C', 'O', 'D', 'E', 0, 0, 0, 3,  'a', 'b', 0,   0,     // odd: one pad byte
      'F', 'O', 'R', 'M', 0, 0, 0, 20, 'L', 'A', 'N', 'G',   // 4 + 16
      'I', 'N', 'T', 'S', 0, 0, 0, 8,  1,   0,   0,   0,   0, 0, 0, 2,
  };
  EXPECT_EQ(w.data(), std::vector<uint8_t>(expected, expected + sizeof expected));
}

// What the writer writes, the reader reads back as it was written.
TEST(IffWriter, ReaderReadsBackWhatWasWritten) {
  const IffTag DATA = IffTagOf("DATA"), LANG = IffTagOf("LANG"), INFO = IffTagOf("INFO"),
               TEXT = IffTagOf("TEXT"), SKIP = IffTagOf("SKIP"), NONE = IffTagOf("NONE");
  IffWriter w;
  w.beginForm(DATA);
  w.beginForm(LANG);
  w.beginChunk(INFO);
  w.writeString("deu");
  w.writeInt32(2, false);
  w.writeInt32(-7, true);
  w.writeString("");
  w.endChunk();
  w.beginChunk(TEXT);
  w.writeUtf16String(u"Gr\u00FC\u00DFe");
  w.writeU16LE(0xABCD);
  w.endChunk();
  w.beginForm(SKIP);
  w.chunk(IffTagOf("ODD1"), "x", 1);
  w.endForm();
  w.chunk(NONE, nullptr, 0);
  w.endForm();
  w.endForm();
  ASSERT_TRUE(w.complete()) << w.error();

  std::vector<uint8_t> b = w.data();
  Iff iff(b.data(), b.size());
  ASSERT_TRUE(iff.enterForm(DATA));
  ASSERT_TRUE(iff.enterForm(LANG));
  ASSERT_TRUE(iff.enterChunk(INFO));
  char s[16];
  iff.readString(s, sizeof s);
  EXPECT_STREQ(s, "deu");
  EXPECT_EQ(iff.readInt32(0), 2);
  EXPECT_EQ(iff.readInt32(1), -7);
  iff.readString(s, sizeof s);
  EXPECT_STREQ(s, "");
  ASSERT_TRUE(iff.exitChunk(INFO, 1));

  ASSERT_TRUE(iff.enterChunk(TEXT));
  // The reader counts bytes, not characters: 7 units of 2 bytes make 14.
  ASSERT_EQ(iff.charsLeft(), 14u);   // 5 units, the zero unit, one more
  ByteReader text(iff.getCurrentPosition(), iff.charsLeft());
  EXPECT_EQ(text.ReadUtf16LE(5), u"Gr\u00FC\u00DFe");
  EXPECT_EQ(text.ReadU16LE(), 0);
  EXPECT_EQ(text.ReadU16LE(), 0xABCD);
  ASSERT_TRUE(iff.exitChunk(TEXT, 0));

  ASSERT_TRUE(iff.isForm(SKIP));
  // Tag 0 enters the form whatever its type, so isForm has to check the type first.
  ASSERT_TRUE(iff.enterForm(0));
  ASSERT_TRUE(iff.enterChunk(IffTagOf("ODD1")));
  EXPECT_EQ(iff.charsLeft(), 1u);
  ASSERT_TRUE(iff.exitChunk(0, 0));
  EXPECT_TRUE(iff.atEndOfForm());
  ASSERT_TRUE(iff.exitForm(SKIP));

  ASSERT_TRUE(iff.enterChunk(NONE));
  EXPECT_TRUE(iff.atEndOfForm());
  ASSERT_TRUE(iff.exitChunk(NONE, 1));
  EXPECT_TRUE(iff.atEndOfForm());
  ASSERT_TRUE(iff.exitForm(LANG));
  ASSERT_TRUE(iff.exitForm(DATA));
  // Reaching the last byte shows that the pad after the one-byte chunk was skipped too.
  EXPECT_EQ(iff.offset(), b.size());
}

TEST(IffWriter, MisuseIsRefusedAndNamed) {
  const IffTag T = IffTagOf("TAGX");
  struct Case {
    std::function<void(IffWriter&)> steps;
    const char* error;
  };
  const Case cases[] = {
      {[&](IffWriter& w) { w.writeInt32(1, true); }, "data written outside a CHUNK"},
      {[&](IffWriter& w) { w.beginForm(T); w.writeString("x"); }, "data written outside a CHUNK"},
      {[&](IffWriter& w) { w.beginChunk(T); w.beginChunk(T); }, "CHUNK begun inside a CHUNK"},
      {[&](IffWriter& w) { w.beginChunk(T); w.beginForm(T); }, "FORM begun inside a CHUNK"},
      {[&](IffWriter& w) { w.beginChunk(T); w.endForm(); }, "endForm without an open FORM"},
      {[&](IffWriter& w) { w.beginForm(T); w.endChunk(); }, "endChunk without an open CHUNK"},
      {[&](IffWriter& w) { w.endForm(); }, "endForm without an open FORM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // A fresh writer for each case keeps one case's error out of the next.
    IffWriter w;
    c.steps(w);
    EXPECT_FALSE(w.ok());
    EXPECT_FALSE(w.complete());
    EXPECT_EQ(w.error(), c.error);
  }
  // A FORM left open is no error, yet the file is not complete: ok() and complete() answer
  // different questions.
  IffWriter open;
  open.beginForm(T);
  EXPECT_TRUE(open.ok());
  EXPECT_FALSE(open.complete());
  EXPECT_EQ(open.depth(), 1);
}
