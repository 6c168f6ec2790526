/*
 * Drives the reader of nested FORM and CHUNK blocks over files assembled in memory, checking
 * positions, depth, stack growth and the exact text of its reports. Helpers build the blocks as
 * strings, which become the byte buffer a reader walks by entering and leaving blocks in order. A
 * fatal report surfaces as an exception that a helper turns back into text, so a test can go on to
 * check that the reader did not move. The report texts are compared whole, so a change of wording
 * or spacing in the reader shows up here.
 */
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/KOReport.h"
#include "src/IffReader.h"
#include "support/TestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies by the string's length, so zero bytes inside a block survive. Literals that hold zeros
// must therefore be given to std::string with an explicit length.
Bytes Of(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Block sizes are stored most significant byte first: 18 becomes 00 00 00 12 in hex.
std::string Be32(uint32_t v) {
  return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// Blocks built from the layout by hand: "FORM", size, type, contents; tag,
// size, data, pad byte when odd.
std::string Form(const std::string& type, const std::string& inner) {
  // The size counts the four type bytes but not the eight bytes of tag and size before them. An
  // empty FORM therefore has size 4 and takes 12 bytes. No pad is added here, so an odd inner
  // length stays odd.
  return "FORM" + Be32(uint32_t(inner.size() + 4)) + type + inner;
}
std::string Chunk(const std::string& tag, const std::string& data) {
  // The stored size leaves the pad byte out, but the pad is part of the returned string and so
  // counts in the size of the FORM around it. "12345" gives size 5 and 8 + 5 + 1 = 14 bytes.
  return tag + Be32(uint32_t(data.size())) + data + (data.size() % 2 ? std::string(1, '\0') : "");
}

// Runs f; the text of the fatal report that ended it, "" when none.
std::string FatalOf(const std::function<void()>& f) {
  // Relies on the test support turning the process exit into an ExitCalled exception. The report
  // must be read in the handler, before anything else replaces the last text. A warning does not
  // throw, so f runs on past it.
  try {
    f();
  } catch (const test::ExitCalled& e) {
    EXPECT_EQ(e.code, 1);
    return KOReport::lastText();
  }
  return "";
}

const IffTag DATA = IffTagOf("DATA"), LANG = IffTagOf("LANG"), WIN3 = IffTagOf("WIN3"),
             CODE = IffTagOf("CODE");

// langcode.iff as the language list has it: one CODE chunk of 18 bytes and
// one of 19 (odd, so padded).
const std::string kLangCodes =
    Form("DATA", Form("LANG", Form("WIN3", Chunk("CODE", std::string("deu\0\x07\0\0\0German\0DE\0", 18)) +
                                               Chunk("CODE", std::string("fra\0\x0C\0\0\0French\0FRA\0", 19)))));

}  // namespace

TEST(IffReader, TagsReadWithTheFirstCharacterMostSignificant) {
  // F, O, R, M are 46, 4F, 52, 4D in hex, so a tag compares equal to its four file bytes read
  // big-endian.
  EXPECT_EQ(kIffForm, 0x464F524Du);
  EXPECT_EQ(CODE, 0x434F4445u);
}

TEST(IffReader, IsFormAndIsChunkLookAtThePosition) {
  const uint8_t b[] = {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'W', 'I', 'N', '3'};
  Iff iff(b, sizeof b);
  // For isForm, 0 stands for a FORM of whatever type. isChunk only compares the tag at the
  // position: it accepts the FORM tag itself, and 0 is no wildcard there.
  EXPECT_TRUE(iff.isForm(0));
  EXPECT_TRUE(iff.isForm(WIN3));
  EXPECT_FALSE(iff.isForm(LANG));
  EXPECT_TRUE(iff.isChunk(kIffForm));
  EXPECT_FALSE(iff.isChunk(0));
  EXPECT_EQ(iff.getCurrentTag(), kIffForm);
  EXPECT_EQ(iff.getCurrentPosition(), b);
  EXPECT_EQ(iff.depth(), 0);
  EXPECT_EQ(iff.stackCapacity(), 64);
}

TEST(IffReader, OddChunkIsLeftPastItsPadByte) {
  Bytes b = Of(Form("TEST", Chunk("ABCD", "12345") + Chunk("NEXT", "")));
  Iff iff(b.data(), b.size());
  ASSERT_TRUE(iff.enterForm(IffTagOf("TEST")));
  // 4 for the type, 14 for ABCD with its pad and 8 for the empty NEXT make 26, the file's 34 bytes
  // less the 8 of the header.
  EXPECT_EQ(iff.lastFormSize(), b.size() - 8);
  size_t start = iff.offset();
  ASSERT_TRUE(iff.enterChunk(IffTagOf("ABCD")));
  EXPECT_EQ(iff.charsLeft(), 5u);
  EXPECT_EQ(iff.lastChunkSize(), 5u);
  EXPECT_EQ(iff.entry(1).tag, std::string("ABCD"));
  // With 0 as the second argument, unread data is skipped: none of the five bytes was read, yet
  // leaving moves past them and the pad, 8 + 5 + 1 = 14 from the chunk's start.
  EXPECT_TRUE(iff.exitChunk(IffTagOf("ABCD"), 0));
  EXPECT_EQ(iff.offset(), start + 14);
  EXPECT_EQ(iff.getCurrentTag(), IffTagOf("NEXT"));
  ASSERT_TRUE(iff.enterChunk(IffTagOf("NEXT")));
  // atEndOfForm looks at the innermost block, here the empty chunk, so it is already true before
  // the chunk is left.
  EXPECT_TRUE(iff.atEndOfForm());
  EXPECT_TRUE(iff.exitChunk(IffTagOf("NEXT"), 1));
  EXPECT_TRUE(iff.atEndOfForm());
  EXPECT_TRUE(iff.exitForm(IffTagOf("TEST")));
  EXPECT_EQ(iff.offset(), b.size());
  // With no block open the answer is false even at the end of the buffer, so a loop over top-level
  // blocks cannot use it to stop.
  EXPECT_FALSE(iff.atEndOfForm());   // depth 0
}

TEST(IffReader, ReadsIntegersInEitherOrder) {
  Bytes b = Of(Chunk("INTS", std::string("\0\0\x01\x02", 4)));
  Iff iff(b.data(), b.size());
  ASSERT_TRUE(iff.enterChunk(IffTagOf("INTS")));
  // A nonzero argument reads most significant byte first: 00 00 01 02 is 256 + 2 = 258. The second
  // reader passes 0 and gets the same bytes the other way round.
  EXPECT_EQ(iff.readInt32(1), 258);
  // Tag 0 leaves whichever chunk is open, and the 1 demands that its data has been read to the
  // end.
  ASSERT_TRUE(iff.exitChunk(0, 1));
  Iff le(b.data(), b.size());
  ASSERT_TRUE(le.enterChunk(IffTagOf("INTS")));
  EXPECT_EQ(le.readInt32(0), 0x02010000);
  EXPECT_TRUE(le.atEndOfForm());
}

TEST(IffReader, WalksTheLanguageListAsALoaderDoes) {
  // The extra FORM after the list gives the reader something to stand on once DATA is left.
  Bytes b = Of(kLangCodes + Form("JUNK", ""));
  Iff iff(b.data(), b.size());
  iff.setFileName("langcode.iff");
  ASSERT_TRUE(iff.enterForm(DATA));
  ASSERT_TRUE(iff.enterForm(LANG));
  ASSERT_TRUE(iff.enterForm(WIN3));
  struct Code {
    std::string code, name, country;
    int id;
  };
  std::vector<Code> got;
  // Each pass must leave its chunk before the condition is tested again, since the test applies to
  // the innermost open block.
  while (!iff.atEndOfForm()) {
    ASSERT_EQ(iff.getCurrentTag(), CODE);
    ASSERT_TRUE(iff.enterChunk(CODE));
    char code[512], name[512], country[512];
    iff.readString(code, sizeof code);
    int id = iff.readInt32(0);
    iff.readString(name, sizeof name);
    iff.readString(country, sizeof country);
    // The 1 makes this a check of the field layout too: 4 + 4 + 7 + 3 bytes add up to the first
    // chunk's 18, and 4 + 4 + 7 + 4 to the second's 19. A field missed or read twice would end in
    // a fatal report.
    ASSERT_TRUE(iff.exitChunk(CODE, 1));
    got.push_back({code, name, country, id});
  }
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].code, "deu");
  EXPECT_EQ(got[0].id, 7);
  EXPECT_EQ(got[0].name, "German");
  EXPECT_EQ(got[0].country, "DE");
  EXPECT_EQ(got[1].code, "fra");
  EXPECT_EQ(got[1].id, 12);
  EXPECT_EQ(got[1].country, "FRA");
  EXPECT_TRUE(iff.exitForm(WIN3));
  EXPECT_TRUE(iff.exitForm(LANG));
  EXPECT_TRUE(iff.exitForm(DATA));
  // A FORM entered and left at once is skipped whole.
  EXPECT_EQ(iff.offset(), kLangCodes.size());
  ASSERT_TRUE(iff.enterForm(0));
  ASSERT_TRUE(iff.exitForm(0));
  EXPECT_EQ(iff.offset(), b.size());
}

TEST(IffReader, ErrorLineNamesFileTagPathAndCurrentTag) {
  Bytes b = Of(kLangCodes);
  Iff iff(b.data(), b.size());
  iff.setFileName("language\\langcode.iff");
  ASSERT_TRUE(iff.enterForm(DATA));
  ASSERT_TRUE(iff.enterForm(LANG));
  ASSERT_TRUE(iff.enterForm(WIN3));
  ASSERT_TRUE(iff.enterChunk(CODE));
  char code[8];
  // After "deu" the position holds the id, 07 00 00 00: the zero bytes end
  // the tag's piece of the line.
  iff.readString(code, sizeof code);
  // Taken after the string is read, so the check below shows that the refused exit did not move
  // the position.
  size_t at = iff.offset();
  // Fourteen of the chunk's 18 bytes are still unread, which the 1 does not allow. The id's first
  // zero byte also swallows the closing quote and full stop after the tag, while the function's
  // name is still added after a space.
  EXPECT_EQ(FatalOf([&] { iff.exitChunk(CODE, 1); }),
            "File:language\\langcode.iff, Path:/DATA/LANG/WIN3/CODE: extra data in CHUNK Tag at "
            "current position = '\x07 bool Iff::exitChunk (IffTag tag)\n");
  EXPECT_EQ(iff.offset(), at);   // the fatal report ended the call
  // DATA, LANG, WIN3 and CODE all stay open after the refused exit.
  EXPECT_EQ(iff.depth(), 4);

  // A note of the loader's own goes out as a warning and the walk goes on.
  KOReport::warning("-");
  // The 0 makes the report a warning, so no exception is thrown. The "-" sent just before replaces
  // the fatal text, so the comparison cannot pass on an old report.
  iff.error("LanguageManager::loadLanguageCodes:", "Ignoring Unusually large CHUNK CODE.", 0);
  EXPECT_STREQ(KOReport::lastText(),
               "File:language\\langcode.iff, Path:/DATA/LANG/WIN3/CODE: Ignoring Unusually large "
               "CHUNK CODE. Tag at current position = '\x07 LanguageManager::loadLanguageCodes:\n");
}

TEST(IffReader, EveryMisstepIsReportedWithItsText) {
  // INFO holds two bytes and no zero, too short for an integer and unterminated as a string. TEXT
  // holds exactly one terminated string, so a second read finds nothing.
  Bytes b = Of(Form("DATA", Chunk("INFO", "ab") + Chunk("TEXT", std::string("x\0", 2))));
  const IffTag INFO = IffTagOf("INFO"), TEXT = IffTagOf("TEXT");
  struct Case {
    const char* name;
    std::function<void(Iff&)> steps;
    std::string report;
  };
  // Tag 0 means any type to enterForm but matches nothing in enterChunk. Printed in an entry
  // report it is a zero byte, which cuts that piece right after the opening quote, whereas the
  // exit reports have a wording of their own without a tag. The tag at the position is shown from
  // the raw bytes even across the chunk's end, hence 'abTE' from "ab" and the start of "TEXT".
  const Case cases[] = {
      {"wrong form type", [&](Iff& i) { i.enterForm(LANG); },
       "File:f.iff, Path:: Cannot enter FORM 'LANG' Tag at current position = 'FORM'. bool "
       "Iff::enterForm (IffTag tag)\n"},
      {"form where a chunk is", [&](Iff& i) { i.enterForm(DATA); i.enterForm(0); },
       "File:f.iff, Path:/DATA: Cannot enter FORM ' Tag at current position = 'INFO'. bool "
       "Iff::enterForm (IffTag tag)\n"},
      {"wrong chunk tag", [&](Iff& i) { i.enterForm(DATA); i.enterChunk(CODE); },
       "File:f.iff, Path:/DATA: Cannot enter CHUNK 'CODE' Tag at current position = 'INFO'. bool "
       "Iff::enterChunk (IffTag tag)\n"},
      {"chunk tag 0", [&](Iff& i) { i.enterForm(DATA); i.enterChunk(0); },
       "File:f.iff, Path:/DATA: Cannot enter CHUNK ' Tag at current position = 'INFO'. bool "
       "Iff::enterChunk (IffTag tag)\n"},
      {"exit chunk at depth 0", [&](Iff& i) { i.exitChunk(CODE, 0); },
       "File:f.iff, Path:: depth <= 0. Cannot exit CHUNK 'CODE' Tag at current position = 'FORM'. "
       "bool Iff::exitChunk (IffTag tag)\n"},
      {"exit chunk 0 at depth 0", [&](Iff& i) { i.exitChunk(0, 1); },
       "File:f.iff, Path:: depth <= 0. Cannot exit CHUNK Tag at current position = 'FORM'. bool "
       "Iff::exitChunk (IffTag tag)\n"},
      {"exit form at depth 0", [&](Iff& i) { i.exitForm(DATA); },
       "File:f.iff, Path:: depth <= 0. Cannot exit FORM 'DATA' Tag at current position = 'FORM'. "
       "bool Iff::exitForm (IffTag tag)\n"},
      {"exit form 0 at depth 0", [&](Iff& i) { i.exitForm(0); },
       "File:f.iff, Path:: depth <= 0. Cannot exit FORM Tag at current position = 'FORM'. bool "
       "Iff::exitForm (IffTag tag)\n"},
      {"chars left at depth 0", [&](Iff& i) { i.charsLeft(); },
       "File:f.iff, Path:: depth <= 0 Tag at current position = 'FORM'. unsigned int "
       "Iff::charsLeft (void)\n"},
      {"integer past the chunk", [&](Iff& i) { i.enterForm(DATA); i.enterChunk(INFO); i.readInt32(0); },
       "File:f.iff, Path:/DATA/INFO: At end of CHUNK. Not enough data ? Tag at current position = "
       "'abTE'. int Iff::readInt32\n"},
      {"string with no zero byte",
       [&](Iff& i) {
         char s[16];
         i.enterForm(DATA);
         i.enterChunk(INFO);
         // The search for the zero stops at the chunk's end and does not run on into the next
         // chunk's header.
         i.readString(s, sizeof s);
       },
       "File:f.iff, Path:/DATA/INFO: At end of CHUNK. Not enough data ? Tag at current position = "
       "'abTE'. void Iff::readString\n"},
      // At the end of the buffer the tag shows as zero bytes, which end
      // that piece of the line.
      {"string at the chunk's end",
       [&](Iff& i) {
         char s[16];
         i.enterForm(DATA);
         i.enterChunk(INFO);
         // The 0 lets INFO be left with both of its bytes unread, so the walk can reach TEXT.
         i.exitChunk(INFO, 0);
         i.enterChunk(TEXT);
         i.readString(s, sizeof s);
         EXPECT_STREQ(s, "x");
         i.readString(s, sizeof s);
       },
       "File:f.iff, Path:/DATA/TEXT: At end of CHUNK. Not enough data ? Tag at current position = "
       "' void Iff::readString\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh reader for each case, because a misstep leaves the blocks entered before it open.
    Iff iff(b.data(), b.size());
    iff.setFileName("f.iff");
    EXPECT_EQ(FatalOf([&] { c.steps(iff); }), c.report);
  }
}

TEST(IffReader, UnnamedFileAndMissingBuffer) {
  Bytes b = Of(Form("DATA", ""));
  Iff unnamed(b.data(), b.size());
  EXPECT_EQ(FatalOf([&] { unnamed.exitForm(0); }),
            "File:(null), Path:: depth <= 0. Cannot exit FORM Tag at current position = 'FORM'. bool "
            "Iff::exitForm (IffTag tag)\n");

  const std::string noData = "FILE:Iff, Function:Iff::isForm: no current data!\n";
  const std::function<void(Iff&)> calls[] = {
      [](Iff& i) { i.isForm(0); }, [](Iff& i) { i.isChunk(CODE); },
      [](Iff& i) { i.enterForm(0); }, [](Iff& i) { i.enterChunk(CODE); }};
  for (const auto& call : calls) {
    // The size of 100 is given on purpose: the null pointer alone must count as no data. The two
    // getters answer quietly with null and 0, while the four calls below end in the same report,
    // which names isForm whichever of them was made.
    Iff none(nullptr, 100);
    EXPECT_EQ(none.getCurrentPosition(), nullptr);
    EXPECT_EQ(none.getCurrentTag(), 0u);
    EXPECT_EQ(FatalOf([&] { call(none); }), noData);
  }
}

TEST(IffReader, LongStringIsCutToTheBufferWithAWarning) {
  Bytes b = Of(Chunk("TEXT", std::string("abcdefgh\0z\0", 11)));
  Iff iff(b.data(), b.size());
  iff.setFileName("t.iff");
  ASSERT_TRUE(iff.enterChunk(IffTagOf("TEXT")));
  // Room for three characters and the terminator.
  char s[4];
  iff.readString(s, sizeof s);
  EXPECT_STREQ(s, "abc");
  // The tag 'abcd' is the start of the string, so the warning is made before the position moves
  // on.
  EXPECT_STREQ(KOReport::lastText(),
               "File:t.iff, Path:/TEXT: String of 8 bytes cut to 3. Tag at current position = "
               "'abcd'. void Iff::readString\n");
  // The cut string was still consumed up to its zero byte. Had the position stopped after "abc",
  // this read would return the rest of it instead of "z".
  iff.readString(s, sizeof s);
  EXPECT_STREQ(s, "z");
  EXPECT_TRUE(iff.exitChunk(0, 1));
}

// Blocks nested deeper than the first stack: the stack doubles and the path
// in the error line lists every block.
TEST(IffReader, DeepNestingGrowsTheStackAndKeepsThePath) {
  const int kDepth = 100;
  std::string file = Chunk("LEAF", "odd");
  std::string path;
  // Builds from the inside out: each pass wraps what is there in one more FORM and puts its type
  // at the front of the path, so F000 ends up outermost and F099 next to LEAF.
  for (int d = kDepth - 1; d >= 0; --d) {
    char type[5];
    snprintf(type, sizeof type, "F%03d", d % 1000);
    file = Form(type, file);
    path = "/" + std::string(type) + path;
  }
  Bytes b = Of(file);
  Iff iff(b.data(), b.size());
  iff.setFileName("deep.iff");
  for (int d = 0; d < kDepth; ++d) {
    ASSERT_TRUE(iff.enterForm(0));
    // The FORM with d = 63 is the 64th block and still fits. The next one, d = 64, doubles the
    // stack to 128.
    EXPECT_EQ(iff.stackCapacity(), d < 64 ? 64 : 128);
  }
  ASSERT_TRUE(iff.enterChunk(IffTagOf("LEAF")));
  EXPECT_EQ(iff.depth(), kDepth + 1);
  // LEAF has three data bytes, one short of an integer. Its pad byte follows them and is zero,
  // which ends the tag piece after 'odd.
  EXPECT_EQ(FatalOf([&] { iff.readInt32(0); }),
            "File:deep.iff, Path:" + path + "/LEAF: At end of CHUNK. Not enough data ? Tag at current "
            "position = 'odd int Iff::readInt32\n");
  char s[8];
  // The same pad byte does not serve as the string's terminator, since it lies outside the chunk's
  // size. The failed integer read has left the position at the chunk's start.
  EXPECT_EQ(FatalOf([&] { iff.readString(s, sizeof s); }),
            "File:deep.iff, Path:" + path + "/LEAF: At end of CHUNK. Not enough data ? Tag at current "
            "position = 'odd void Iff::readString\n");
  ASSERT_TRUE(iff.exitChunk(0, 0));
  for (int d = 0; d < kDepth; ++d) {
    // Each FORM holds just the one block, so leaving the inner one lands exactly on the end of the
    // outer.
    EXPECT_TRUE(iff.atEndOfForm());
    ASSERT_TRUE(iff.exitForm(0));
  }
  EXPECT_EQ(iff.offset(), b.size());
}

// Past the deepest nesting allowed the FORM is refused and reported. A path
// too long for the line keeps its outer blocks and the innermost one.
TEST(IffReader, NestingPastTheLimitIsReportedNotFollowed) {
  // One FORM more than may be open at once, so the limit itself is reached without a report and
  // only the last entry is refused.
  const int kDepth = Iff::kMaxDepth + 1;
  std::string file;
  for (int d = 0; d < kDepth; ++d) file = Form("NEST", file);
  Bytes b = Of(file);
  Iff iff(b.data(), b.size());
  iff.setFileName("nest.iff");
  for (int d = 0; d < Iff::kMaxDepth; ++d) ASSERT_TRUE(iff.enterForm(IffTagOf("NEST")));
  // Doubling from 64 reaches 1024 in four steps, and the stack does not grow past the limit.
  EXPECT_EQ(iff.stackCapacity(), Iff::kMaxDepth);
  size_t at = iff.offset();
  std::string report = FatalOf([&] { iff.enterForm(IffTagOf("NEST")); });
  // At five characters a block the full path would take 5120, more than the line holds, so "..."
  // stands in for the middle blocks.
  const std::string head = "File:nest.iff, Path:/NEST/NEST/NEST/";
  const std::string tail =
      "/NEST/.../NEST: nesting deeper than 1024 blocks Tag at current position = 'FORM'. bool "
      "Iff::enterForm (IffTag tag)\n";
  EXPECT_LT(report.size(), Iff::kErrorLineSize);
  EXPECT_EQ(report.substr(0, head.size()), head);
  ASSERT_GT(report.size(), tail.size());
  EXPECT_EQ(report.substr(report.size() - tail.size()), tail);
  // The refused FORM leaves no trace: depth and position are as they were before the call.
  EXPECT_EQ(iff.depth(), Iff::kMaxDepth);
  EXPECT_EQ(iff.offset(), at);
}

// A line longer than its buffer is cut there, never written past it.
TEST(IffReader, ErrorLineIsCutAtItsBuffer) {
  Bytes b = Of(Form("DATA", ""));
  Iff iff(b.data(), b.size());
  iff.setFileName(std::string(3000, 'n').c_str());
  std::string report = FatalOf([&] { iff.exitForm(0); });
  // "File:" takes 5 characters and the terminator 1, and the name fills what is left. The
  // function's name is added after the cut line, so it survives however long the rest is.
  EXPECT_EQ(report, "File:" + std::string(Iff::kErrorLineSize - 1 - 5, 'n') +
                        " bool Iff::exitForm (IffTag tag)\n");
}

// Sizes that run past the block around them, or past the buffer, are
// reported and the block is not entered. Each file sits in a buffer of
// exactly its size, so a read past it would stop the sanitizer.
TEST(IffReader, TruncatedAndLyingSizesAreReportedNotRead) {
  // With these bytes behind the FORM, a size can fit the buffer and still be too big for its
  // parent. The chunk of 10 bytes has 22 left in the buffer but 2 in DATA, and it is the 2 that
  // must be reported.
  const std::string after(20, 'z');   // room in the buffer past the FORM
  struct Case {
    const char* name;
    std::string file;
    std::vector<IffTag> forms;   // entered first
    bool chunk;                  // then a chunk of the tag at the position
    std::string report;
  };
  const std::string tail = " bool Iff::enterForm (IffTag tag)\n";
  const std::string chunkTail = " bool Iff::enterChunk (IffTag tag)\n";
  // The range in each report runs from the smallest size allowed, 4 for a FORM because of its type
  // and 0 for a chunk, to what is left in the block around it. A size of all ones is treated as
  // 4294967295, not as -1. A FORM header cut to six bytes is not recognised as a FORM at all,
  // while a chunk's gets a message of its own.
  const Case cases[] = {
      {"form past the buffer", "FORM" + Be32(100) + "DATA", {}, false,
       "File:s.iff, Path:: FORM size 100 does not fit: expected 4 to 4 Tag at current position = "
       "'FORM'." + tail},
      {"form too small for its type", "FORM" + Be32(2) + "DATA", {}, false,
       "File:s.iff, Path:: FORM size 2 does not fit: expected 4 to 4 Tag at current position = "
       "'FORM'." + tail},
      {"form header cut off", "FORM" + std::string("\0\0", 2), {}, false,
       "File:s.iff, Path:: Cannot enter FORM ' Tag at current position = 'FORM'." + tail},
      {"inner form past its parent", Form("DATA", "FORM" + Be32(50) + "LANG") + after, {DATA}, false,
       "File:s.iff, Path:/DATA: FORM size 50 does not fit: expected 4 to 4 Tag at current position "
       "= 'FORM'." + tail},
      {"chunk past its form", Form("DATA", "TEXT" + Be32(10) + "ab") + after, {DATA}, true,
       "File:s.iff, Path:/DATA: CHUNK size 10 does not fit: expected 0 to 2 Tag at current position "
       "= 'TEXT'." + chunkTail},
      {"chunk size of all ones", Form("DATA", "TEXT" + Be32(0xFFFFFFFF) + "abcd"), {DATA}, true,
       "File:s.iff, Path:/DATA: CHUNK size 4294967295 does not fit: expected 0 to 4 Tag at current "
       "position = 'TEXT'." + chunkTail},
      {"chunk header cut off", Form("DATA", "TEXT" + std::string("\0\0", 2)), {DATA}, true,
       "File:s.iff, Path:/DATA: CHUNK header cut short: expected 8 bytes, found 6 Tag at current "
       "position = 'TEXT'." + chunkTail},
      {"file cut inside a chunk", Form("DATA", Chunk("TEXT", "abcdef")).substr(0, 20), {}, false,
       "File:s.iff, Path:: FORM size 18 does not fit: expected 4 to 12 Tag at current position = "
       "'FORM'." + tail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b = Of(c.file);
    Iff iff(b.data(), b.size());
    iff.setFileName("s.iff");
    for (IffTag t : c.forms) ASSERT_TRUE(iff.enterForm(t));
    // Taken after the outer blocks are entered, so the checks at the end concern the refused entry
    // alone.
    size_t at = iff.offset();
    std::string report = FatalOf([&] {
      // Passing the tag found at the position makes the tag match, so the call gets as far as the
      // header and size checks.
      if (c.chunk)
        iff.enterChunk(iff.getCurrentTag());
      else
        iff.enterForm(0);
    });
    EXPECT_EQ(report, c.report);
    EXPECT_EQ(iff.depth(), int(c.forms.size()));
    EXPECT_EQ(iff.offset(), at);
  }
}

// A tag that would start past the innermost block is not one of its blocks.
TEST(IffReader, LookingAheadStaysInsideTheBlock) {
  Bytes b = Of(Form("DATA", "ab") + Chunk("TEXT", "x"));
  Iff iff(b.data(), b.size());
  ASSERT_TRUE(iff.enterForm(DATA));
  // Four bytes from here would be "abTE", half of them from the chunk after the FORM, so the tag
  // reads as 0.
  EXPECT_EQ(iff.getCurrentTag(), 0u);   // "ab" and then the FORM's end
  EXPECT_FALSE(iff.isChunk(IffTagOf("abTE")));
  // charsLeft works inside a FORM as well as inside a chunk.
  EXPECT_EQ(iff.charsLeft(), 2u);
}

// A writer that left a chunk's pad byte out of its FORM's size: leaving
// the chunk stops at the FORM's end.
TEST(IffReader, PadBytePastTheFormStopsAtItsEnd) {
  // 4 for the type, 8 for the chunk's header and 3 for its data make 15. The file ends there too,
  // at 23 bytes.
  Bytes b = Of("FORM" + Be32(15) + "DATA" + "ABCD" + Be32(3) + "xyz");
  Iff iff(b.data(), b.size());
  ASSERT_TRUE(iff.enterForm(DATA));
  ASSERT_TRUE(iff.enterChunk(IffTagOf("ABCD")));
  ASSERT_TRUE(iff.exitChunk(0, 0));
  // Skipping the pad byte would give 24, past both the FORM and the buffer, so the position is
  // held at 23 and the FORM can still be left normally.
  EXPECT_EQ(iff.offset(), b.size());
  EXPECT_TRUE(iff.atEndOfForm());
  EXPECT_TRUE(iff.exitForm(DATA));
}
