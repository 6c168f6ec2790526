// The readers of the data files fed damaged copies of the kit's files (bytes
// changed at random, files cut short) with a fixed seed: none may read or
// write outside its buffers (the sanitizers watch), loop without end or
// leave a table breaking its own limits. Fatal reports are allowed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "LanguageSection.h"
#include "app/WideText.h"
#include "data/AnimData.h"
#include "data/DefTables.h"
#include "data/FontManager.h"
#include "data/GameFiles.h"
#include "data/HueManager.h"
#include "data/LanguageManager.h"
#include "data/Regions.h"
#include "data/UniFont.h"
#include "data/LanguageTestSupport.h"
#include "support/HueTestTable.h"
#include "tools/datakit/FontWriter.h"
#include "tools/datakit/LanguageWriter.h"
#include "tools/datakit/RegionWriter.h"
#include "tools/datakit/UniFontWriter.h"

namespace {

// A repeatable random source and the damage built on it. The same seed gives the same sequence, so
// a failing round comes back on the next run; adding or removing a draw shifts the damage of the
// rounds after it.
class Mutator {
 public:
  explicit Mutator(uint32_t seed) : state_(seed) {}
  uint32_t Next() {
    // The state wraps modulo 2^32. The low bits of such a generator repeat quickly, so they are
    // dropped and a draw is a 24-bit number.
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  // A draw from 0 to n - 1, or 0 for n = 0, which avoids a division by zero.
  uint32_t Below(uint32_t n) { return n ? Next() % n : 0; }

  // A damaged copy: a few bytes changed, sometimes cut short. `from` keeps
  // the first bytes (a table the damage should not only hit) unless the cut
  // reaches into them.
  std::string Damage(const std::string& base, size_t from = 0) {
    std::string s = base;
    if (s.empty()) return s;
    const uint32_t changes = 1 + Below(8);
    for (uint32_t i = 0; i < changes; ++i) {
      // The position runs from `from` to the last byte: 10 bytes with from = 4 give 4 plus 0 to 5.
      // When `from` lies at or past the end, the range shrinks to `from` itself and the check
      // below skips the change.
      const size_t at = from + Below(uint32_t(s.size() - std::min(from, s.size() - 1)));
      if (at >= s.size()) continue;
      // Large values break counts and sizes most often.
      s[at] = Below(3) == 0 ? char(0xFF) : char(Next());
    }
    // About one copy in four is cut, to a length from 0 to one byte less than before, so an empty
    // file can occur too.
    if (Below(4) == 0) s.resize(Below(uint32_t(s.size())));
    return s;
  }

 private:
  uint32_t state_;
};

TEST(DecoderFuzz, AsciiFontsLoadMeasureAndDrawWithinTheirBuffers) {
  std::vector<datakit::KitGlyph> glyphs;
  for (int32_t ch = 32; ch <= 255; ++ch) glyphs.push_back(datakit::KitFontGlyph(3, 0, ch));
  const std::string font = datakit::EncodeFont(glyphs);
  const std::string base = font + font;
  test::LoadTestHues();
  constexpr int32_t kWidth = 96, kHeight = 64;
  std::vector<uint16_t> screen(size_t(kWidth) * kHeight);
  const ScreenRect clip{4, 4, kWidth - 4, kHeight - 4};
  std::string text;
  for (int c = 32; c < 256; c += 3) text.push_back(char(c));
  Mutator m(17);
  for (int round = 0; round < 150; ++round) {
    const std::string bytes = m.Damage(base);
    FontManager::ResetForTests();
    FontManager::LoadFontsFrom(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    for (int32_t f = 0; f < 2; ++f) {
      int32_t w = 0, h = 0, b = 0;
      // Both font numbers are used even when the damaged bytes gave fewer fonts, so the calls must
      // also cope with a font that did not load.
      FontManager::CalcInfoWrap(f, text.c_str(), 40, &w, &h, &b, 2);
      FontManager::Drawstring(6, 30, f, 5, text.c_str(), screen.data(), kWidth, clip);
      FontManager::DrawstringBuf(4, 4, f, 0, text.c_str(), 60, screen.data(), kWidth, clip, 3, 0, true);
      FontManager::DrawStringBufEllips(4, 40, f, 7, text.c_str(), screen.data(), kWidth, clip);
    }
  }
  FontManager::ResetForTests();
}

TEST(DecoderFuzz, PatchRecordsAndDefLinesStayWithinTheirBytes) {
  Mutator m(23);
  for (int round = 0; round < 400; ++round) {
    std::string bytes(m.Below(2000), '\0');
    for (char& c : bytes) c = m.Below(3) == 0 ? char(0xFF) : char(m.Next());
    ByteReader hues(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    HuePatch hue;
    ReadHuePatch(hues, &hue);
    // The last byte of the name must be zero whatever the patch held, or code reading it as a C
    // string would run on past the array.
    for (const HuePatch::Hue& h : hue.hues) EXPECT_EQ(h.name[sizeof h.name - 1], 0);
    ByteReader fonts(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    FontPatch font;
    ReadFontPatch(fonts, &font);
    const int32_t group = int32_t(m.Below(kAnimDataGroupCount));
    PatchAnimDataGroup(group, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    for (int i = 0; i < kAnimDataEntriesPerGroup; ++i) {
      const AnimDataEntry* e = GetAnimDataEntry(uint32_t(group * kAnimDataEntriesPerGroup + i));
      ASSERT_NE(e, nullptr);
      // currentFrame must stay below the limit, as a position among the frames, while frameCount
      // may equal it, as a count.
      EXPECT_LT(e->currentFrame, kAnimDataMaxFrames);
      EXPECT_LE(e->frameCount, kAnimDataMaxFrames);
    }

    static const char kLineChars[] = "0123456789{},- #\t+x";
    std::string line;
    // The - 1 leaves out the string's closing zero, and n is drawn once, before the loop. The
    // result of the parse is not looked at, since here a rejected line is as good as an accepted
    // one.
    for (uint32_t i = 0, n = m.Below(40); i < n; ++i) line.push_back(kLineChars[m.Below(sizeof kLineChars - 1)]);
    DefLine parsed;
    ArtTable::ParseLine(line, &parsed);
  }
}

TEST(DecoderFuzz, RegionFilesOfEveryVersion) {
  test::TempFolder dir;
  gamefiles::SetDataFolder(dir.path());
  Mutator m(29);
  for (int version = 0; version <= 2; ++version) {
    ASSERT_TRUE(datakit::WriteRegions(dir.path(), 5, version));
    const std::string base = test::ReadText(dir.file("regions.mul"));
    for (int round = 0; round < 60; ++round) {
      // Damage starts from the intact base in each round, so changes do not pile up from one round
      // to the next.
      test::WriteText(dir.file("regions.mul"), m.Damage(base));
      RegionManager::shutdown();
      RegionManager::readRegionsIntoMemory();
      EXPECT_LE(RegionManager::RegionCount(), kRegionSlotCount);
    }
  }
  RegionManager::shutdown();
  gamefiles::SetDataFolder("");
}

class UniFontFuzz : public datatest::DataFixture {
 protected:
  // The fonts are reset while the file manager is still up; the base TearDown then shuts it down.
  void TearDown() override {
    UnicodeFontResetForTests();
    DataFixture::TearDown();
  }
};

TEST_F(UniFontFuzz, DamagedGlyphsAndOffsetsDrawWithinTheClip) {
  ASSERT_TRUE(Start());
  const std::string base = datakit::BuildUniFont(7, 0);
  // The glyph table is damaged too, but most changes go to the glyphs.
  const size_t table = 65536 * 4;
  constexpr int32_t kWidth = 120, kHeight = 60;
  std::vector<uint16_t> screen(size_t(kWidth) * kHeight);
  const ScreenRect clip{2, 2, kWidth - 2, kHeight - 2};
  std::u16string text;
  for (char16_t u : datakit::KitUniUnits()) text.push_back(u);
  Mutator m(31);
  for (int round = 0; round < 40; ++round) {
    std::string bytes = m.Damage(base, m.Below(2) ? table : 0);
    // A damaged offset into the glyphs' end region.
    const size_t entry = 4 * size_t(text[m.Below(uint32_t(text.size()))]);
    // The offset lies between the file's end and 5 bytes before it, so a glyph read there soon
    // runs out of bytes. It goes into the entry of a character of the text, which the draws below
    // use.
    const uint32_t offset = uint32_t(base.size() - m.Below(6));
    // A cut may have removed the entry, so it is written only where its four bytes remain. The low
    // byte goes first: 0x00040123 is stored as 23 01 04 00.
    if (entry + 4 <= bytes.size())
      for (int i = 0; i < 4; ++i) bytes[entry + size_t(i)] = char(offset >> (8 * i));
    UnicodeFontResetForTests();
    for (const char* name : {"unifont.mul", "unifont1.mul", "unifont2.mul"}) Write(name, bytes);
    UnicodeSetSpaceWidth(4);
    for (uint32_t style : {0u, kUniStyleItalic | kUniStyleBold | kUniStyleUnderline}) {
      UnicodeSetStyle(style);
      UnicodeDrawString(screen.data(), kWidth, text.c_str(), 3, 5, 0x7FFF, clip);
      UnicodeDrawStringWrap(screen.data(), 50, kWidth, text.c_str(), 0, 0, 0x1234, clip, true);
      UnicodeDrawStringEllips(screen.data(), kWidth, text.c_str(), 1, 30, 0x4321, clip);
      int32_t w = 0, h = 0, b = 0;
      UnicodeCalcInfoWrap(text.c_str(), 30, &w, &h, &b);
      UnicodeRestoreStyle();
    }
  }
}

class PatchFileFuzz : public datatest::DataFixture {};

TEST_F(PatchFileFuzz, DamagedPatchFilesKeepLookupsInsideTheFiles) {
  ASSERT_TRUE(Start());
  test::LoadTestHues();
  SetHuePatchHook(HueManager::ApplyPatch);
  SetFontPatchHook(FontManager::ApplyPatch);
  const std::string base = test::ReadText(hdFile("verdata.mul"));
  ASSERT_FALSE(base.empty());
  // The entries get most of the damage.
  const size_t entries = 4 + VerdataEntry::kSize * kit.patches.size();
  Mutator m(41);
  for (int round = 0; round < 60; ++round) {
    // A cut here does not end the file: the rest of the base is joined on, so patch data slides up
    // into the place of the lost entries. About one round in three then damages the whole file as
    // well.
    std::string bytes = m.Damage(base.substr(0, entries)) + base.substr(entries);
    if (m.Below(3) == 0) bytes = m.Damage(bytes);
    Write("verdata.mul", bytes);
    LoadVersionFile();
    for (const auto& [row, items] : kit.items)
      for (const datakit::KitItem& item : items) {
        int32_t length = 0, extra = 0;
        const uint8_t* p = CDHDCache::GetCacheItem(row - 1, row, item.number, &length, &extra);
        // Null is an accepted answer for a damaged patch. A pointer promises `length` readable
        // bytes, and the loop below reads them so that the sanitizers notice a length that runs
        // past the buffer.
        if (p) {
          ASSERT_GE(length, 0);
        }
        // Every byte the lookup hands out is read.
        uint32_t sum = 0;
        for (int32_t i = 0; p && i < length; ++i) sum += p[i];
        (void)sum;
      }
    for (int32_t record = 0; record < 8; ++record) CDHDCache::GetRecord(kRowMap0, record);
  }
  // The hooks outlive the test, so they are taken out again before later tests load patches of
  // their own.
  SetHuePatchHook(nullptr);
  SetFontPatchHook(nullptr);
  FontManager::ResetForTests();
}

class LanguageFuzz : public langtest::LanguageFixture {};

TEST_F(LanguageFuzz, DamagedStringTablesLanguageListsAndSections) {
  const std::string cliloc = [] {
    const std::vector<uint8_t> b = BuildClilocFile(KitClilocTable("enu"));
    return std::string(b.begin(), b.end());
  }();
  const std::string codes = [] {
    const std::vector<uint8_t> b = BuildLangCodeFile(KitLanguageCodes());
    return std::string(b.begin(), b.end());
  }();
  std::vector<std::string> sections;
  for (const LanguageSectionData& s : KitLanguageSections("enu")) {
    const std::vector<uint8_t> b = BuildLanguageSection(s);
    if (!b.empty()) sections.emplace_back(b.begin(), b.end());
  }
  ASSERT_FALSE(sections.empty());
  Write("cliloc.enu", cliloc);
  LanguageManager::startup();

  Mutator m(37);
  for (int round = 0; round < 60; ++round) {
    Write("cliloc.enu", m.Damage(cliloc));
    LanguageManager::Preload("cliloc.enu");
    for (const auto& [number, text] : LanguageManager::table()) EXPECT_LE(text.size(), LanguageManager::kMaxRecordBytes);

    Write("langcode.iff", m.Damage(codes));
    // A fatal report arrives here as ExitCalled. The two loads have separate try blocks, so a
    // fatal language list does not keep the section below from being tested.
    try {
      LanguageManager::loadLanguageCodes();
    } catch (const test::ExitCalled&) {
    }

    Write("language/fuzz.enu", m.Damage(sections[m.Below(uint32_t(sections.size()))]));
    try {
      if (LanguageSection* s = LanguageManager::loadSection("fuzz", "enu", "fuzz", true, false, true)) {
        // From -1 to getCount() takes in one number below the valid range and one above it.
        for (int32_t n = -1; n <= s->getCount(); ++n) s->getStr(n, true);
        int32_t index = 0;
        for (int32_t frame = 0; frame < 50; frame += 7) s->getStrForFrame(frame, &index);
      }
    } catch (const test::ExitCalled&) {
    }
  }
}

}  // namespace
