#include "data/AnimData.h"
#include "data/CDHDCache.h"

#include <algorithm>
#include <map>

#include "DataTestSupport.h"
#include "app/Facet.h"
#include "app/ServerFeatures.h"
#include "data/BlockCache.h"

using datatest::Bytes;
using datatest::Fixture;
using datatest::LogContains;

namespace {

class CDHDCacheTest : public datatest::DataFixture {
 protected:
  // Every item of every pair of the kit, then one past the last, read back.
  void ExpectKitItems(const std::vector<int32_t>& dataRows) {
    for (int32_t dataRow : dataRows) {
      const std::vector<datakit::KitItem>& items = kit.items.at(dataRow);
      std::map<int32_t, const datakit::KitItem*> byNumber;
      for (const datakit::KitItem& it : items) byNumber[it.number] = &it;
      int32_t last = items.empty() ? 0 : items.back().number + 1;
      if (kit.aliases.count(dataRow))
        for (const datakit::KitAlias& a : kit.aliases.at(dataRow)) {
          byNumber[a.number] = byNumber.at(a.of);
          last = std::max(last, a.number + 1);
        }
      for (int32_t n = 0; n <= last; ++n) {
        int32_t length = -7, extra = -7;
        const uint8_t* p = CDHDCache::GetCacheItem(dataRow - 1, dataRow, n, &length, &extra);
        auto it = byNumber.find(n);
        if (it == byNumber.end()) {
          EXPECT_EQ(p, nullptr) << "row " << dataRow << " item " << n;
          EXPECT_EQ(length, 0) << "row " << dataRow << " item " << n;
        } else {
          ASSERT_NE(p, nullptr) << "row " << dataRow << " item " << n;
          EXPECT_EQ(Bytes(p, length), Bytes(it->second->bytes)) << "row " << dataRow << " item " << n;
          EXPECT_EQ(extra, it->second->extra);
        }
      }
    }
  }

  // Checks sampled map blocks of a facet cell by cell, decoding by hand.
  void ExpectKitLand(int32_t facet) {
    const int32_t mapRow = GetMapFileNumByFacetId(facet);
    const uint32_t populated = uint32_t(kit.populatedColumns[facet]) * uint32_t(GetMapHeightByFacet(facet) / 8);
    for (uint32_t block = 0; block < populated; block += 37) {
      const uint8_t* p = CDHDCache::GetRecord(mapRow, int32_t(block));
      ASSERT_NE(p, nullptr) << "facet " << facet << " block " << block;
      for (int c = 0; c < 64; ++c) {
        datakit::MapCell want = datakit::KitLandCell(kit.options.seed, facet == 1 ? 0 : facet, block, c);
        EXPECT_EQ(p[4 + 3 * c] | (p[5 + 3 * c] << 8), want.land);
        EXPECT_EQ(int8_t(p[6 + 3 * c]), want.z);
      }
    }
    // The small world's map ends after its populated columns.
    EXPECT_EQ(CDHDCache::GetRecord(mapRow, int32_t(populated)), nullptr);
    EXPECT_EQ(CDHDCache::GetRecord(mapRow, -1), nullptr);
  }

  std::vector<int32_t> AllDataRows() const {
    std::vector<int32_t> rows;
    for (const auto& [row, items] : kit.items) rows.push_back(row);
    return rows;
  }
};

TEST_F(CDHDCacheTest, LookupsOverTheKitRows) {
  ASSERT_TRUE(Start());
  for (int32_t row = 0; row < kDataFileRows; ++row) {
    EXPECT_TRUE(CDHDCache::IsRowFound(row)) << kDataFiles[row].name;
    EXPECT_TRUE(CDHDCache::IsRowOnHD(row));
  }
  ExpectKitItems(AllDataRows());
  for (int32_t facet : {0, 2, 3}) ExpectKitLand(facet);
  EXPECT_TRUE(plat::RecordedBoxes().empty());
}

TEST_F(CDHDCacheTest, TableRowsAreAsTheFormatsSay) {
  int required = 0;
  for (int32_t row = 0; row < kDataFileRows; ++row) {
    const DataFileInfo& info = kDataFiles[row];
    required += info.required;
    EXPECT_EQ(info.required, row <= 16) << info.name;
    // Record rows have a record size; data rows are one item per block.
    if (info.recordSize < 0) EXPECT_EQ(info.recordsPerBlock, 1) << info.name;
    else EXPECT_TRUE(info.recordSize == 12 || info.recordSize == 196) << info.name;
    EXPECT_LT(strlen(info.name), sizeof info.name);
  }
  EXPECT_EQ(required, 17);
  EXPECT_EQ(kDataFiles[kRowSkillsIndex].recordsPerBlock, 256);
  EXPECT_STREQ(kDataFiles[kRowAnim3Index].name, "anim3.idx");
}

TEST_F(CDHDCacheTest, MissingRequiredRowIsFatal) {
  for (int32_t row = 0; row < kDataFileRows; ++row) {
    if (!kDataFiles[row].required) continue;
    const std::string name = kDataFiles[row].name;
    ASSERT_TRUE(plat::RemoveFile(hdFile(name)));
    EXPECT_FALSE(Start()) << name;
    EXPECT_EQ(exitCode, 1);
    EXPECT_TRUE(LogContains("Failed to open '" + name + "' from HD using a maximum install."));
    Write(name, kit.files.at(name).bytes);
    Stop();
  }
}

TEST_F(CDHDCacheTest, EmptyRequiredRowShowsTheMappingBox) {
  Write("skills.mul", "");
  ASSERT_TRUE(Start());
  ASSERT_EQ(plat::RecordedBoxes().size(), 1u);
  EXPECT_EQ(plat::RecordedBoxes()[0].caption, "MMF Error");
  EXPECT_NE(plat::RecordedBoxes()[0].text.find("Failed to create mapping for mmf "), std::string::npos);
  EXPECT_NE(plat::RecordedBoxes()[0].text.find("skills.mul"), std::string::npos);
  int32_t length = -1;
  EXPECT_EQ(CDHDCache::GetCacheItem(kRowSkillsIndex, kRowSkills, 0, &length, nullptr), nullptr);
  EXPECT_EQ(length, 0);
}

TEST_F(CDHDCacheTest, OptionalRowsAndTheAnimationSelector) {
  ASSERT_TRUE(plat::RemoveFile(hdFile("anim3.mul")));
  ASSERT_TRUE(Start());
  EXPECT_TRUE(plat::RecordedBoxes().empty());   // an optional file shows nothing
  EXPECT_TRUE(CDHDCache::IsRowFound(kRowAnim3Index));
  EXPECT_FALSE(CDHDCache::IsRowFound(kRowAnim3));
  SetServerFeatures(kFeatureExpansionAnims2 | kFeatureExpansionAnims3);
  EXPECT_TRUE(IsExpansionAnimEnabled(1));
  EXPECT_FALSE(IsExpansionAnimEnabled(2));
  ResetServerFeatures();

  int32_t length = 0;
  // The third set is missing: the lookup stays on the first set and the
  // selector waits for the next lookup.
  SetAnimFileSelector(2);
  const uint8_t* p = CDHDCache::GetCacheItem(kRowAnimIndex, kRowAnim, 0, &length, nullptr);
  EXPECT_EQ(Bytes(p, length), Bytes(kit.items.at(kRowAnim)[0].bytes));
  EXPECT_EQ(GetAnimFileSelector(), 2);
  SetAnimFileSelector(1);
  p = CDHDCache::GetCacheItem(kRowAnimIndex, kRowAnim, 0, &length, nullptr);
  EXPECT_EQ(Bytes(p, length), Bytes(kit.items.at(kRowAnim2)[0].bytes));
  EXPECT_EQ(GetAnimFileSelector(), 0);
  EXPECT_EQ(CDHDCache::GetCacheItem(kRowAnim3Index, kRowAnim3, 0, &length, nullptr), nullptr);
}

TEST_F(CDHDCacheTest, IndexRecordsOutsideTheirFilesReadAsAbsent) {
  Write("art.mul", "0123456789");
  Write("artidx.mul", Fixture()
                          .i32(0).i32(4).i32(3)          // item 0: "0123"
                          .i32(-1).i32(0).i32(0)         // item 1: absent
                          .i32(2).i32(1000).i32(0)       // item 2: runs past the data
                          .i32(-5).i32(3).i32(0)         // item 3: negative offset
                          .i32(0x7FFFFFF0).i32(16).i32(0)// item 4: offset past the data
                          .i32(4).i32(-2).i32(0)         // item 5: negative length
                          .bytes);
  // A map of one whole block and part of another.
  Write("map0.mul", std::string(196 + 100, '\x01'));
  ASSERT_TRUE(Start());
  struct Case {
    int32_t item;
    const char* bytes;
  };
  for (Case c : {Case{0, "0123"}, Case{1, nullptr}, Case{2, nullptr}, Case{3, nullptr}, Case{4, nullptr},
                 Case{5, nullptr}, Case{6, nullptr}, Case{-1, nullptr}}) {
    int32_t length = -7;
    const uint8_t* p = CDHDCache::GetCacheItem(kRowArtIndex, kRowArt, c.item, &length, nullptr);
    if (c.bytes) {
      EXPECT_EQ(Bytes(p, length), Bytes(std::string(c.bytes))) << c.item;
    } else {
      EXPECT_EQ(p, nullptr) << c.item;
      EXPECT_EQ(length, 0) << c.item;
    }
  }
  EXPECT_NE(CDHDCache::GetRecord(kRowMap0, 0), nullptr);
  EXPECT_EQ(CDHDCache::GetRecord(kRowMap0, 1), nullptr);
  EXPECT_EQ(CDHDCache::GetRecord(kRowArt, 0), nullptr);   // a data row has no records
}

// The patch file, written by hand: entries, then their data.
std::string PatchFile(int32_t claimedCount, const std::vector<std::array<int32_t, 5>>& entries,
                      const std::string& data) {
  Fixture f;
  f.i32(claimedCount);
  for (const auto& e : entries) f.i32(e[0]).i32(e[1]).i32(e[2]).i32(e[3]).i32(e[4]);
  return f.raw(data).bytes;
}

TEST_F(CDHDCacheTest, PatchEntries) {
  // Data starts after the count and 8 entries: 4 + 160 = 164.
  std::string mapRecord(196, '\x22');
  std::string data = "AAAAA" "BBB" + mapRecord;
  Write("verdata.mul", PatchFile(100,
                                 {
                                     {kRowArt, 2, 164, 5, 100},      // replaced...
                                     {kRowArt, 2, 169, 3, 200},      // ...and replaced again: this one wins
                                     {kRowGumpArt, 0, 0, 0, 0},      // hidden
                                     {45, 3, 164, 5, 0},             // ids 39-50 are ignored
                                     {60, 3, 164, 5, 0},             // and above 53
                                     {kRowArt, 3, 10000, 5, 0},      // outside the file: skipped
                                     {kRowMap0, 1, 172, 196, 0},     // a replaced map record
                                     {kRowMap0, 2, 300, 196, 0},     // runs past the end: skipped
                                 },
                                 data));
  ASSERT_TRUE(Start());
  LoadVersionFile();
  // The count is cut to what the file could hold; the entries read from the
  // patch data that way have unknown file ids and are ignored.
  EXPECT_TRUE(LogContains("LoadVersionFile(): verdata.mul: entry count 100, but the file holds 18 entries.\n"));
  EXPECT_TRUE(LogContains("offset 10000 and length 5 lie outside the file's 368 bytes; entry skipped."));
  EXPECT_EQ(CDHDCache::PatchEntryCount(), 4);

  int32_t length = 0, extra = 0;
  const uint8_t* p = CDHDCache::GetCacheItem(kRowArtIndex, kRowArt, 2, &length, &extra);
  EXPECT_EQ(Bytes(p, length), Bytes(std::string("BBB")));
  EXPECT_EQ(extra, 200);
  EXPECT_EQ(CDHDCache::GetCacheItem(kRowGumpIndex, kRowGumpArt, 0, &length, &extra), nullptr);
  EXPECT_EQ(length, 0);
  p = CDHDCache::GetCacheItem(kRowArtIndex, kRowArt, 3, &length, &extra);
  EXPECT_EQ(Bytes(p, length), Bytes(kit.items.at(kRowArt)[3].bytes));
  EXPECT_EQ(Bytes(CDHDCache::GetRecord(kRowMap0, 1), 196), Bytes(mapRecord));
  EXPECT_NE(Bytes(CDHDCache::GetRecord(kRowMap0, 2), 196), Bytes(mapRecord));

  // Without the patch file the items are the data files' own.
  GetDataSettings().useVerData = false;
  p = CDHDCache::GetCacheItem(kRowArtIndex, kRowArt, 2, &length, &extra);
  EXPECT_EQ(Bytes(p, length), Bytes(kit.items.at(kRowArt)[2].bytes));
  EXPECT_NE(CDHDCache::GetCacheItem(kRowGumpIndex, kRowGumpArt, 0, &length, &extra), nullptr);
}

TEST_F(CDHDCacheTest, ARecordPatchShorterThanItsRecordIsSkipped) {
  // Data starts after the count and 2 entries: 4 + 40 = 44. The five-byte
  // patches are followed by other bytes of the file, which are no part of
  // them: the records they would replace stay the data files' own.
  const std::string data = "AAAAA" + std::string(300, '\x22');
  Write("verdata.mul", PatchFile(2, {{kRowMap0, 1, 44, 5, 0}, {kRowArtIndex, 2, 44, 5, 0}}, data));
  ASSERT_TRUE(Start());
  LoadVersionFile();
  EXPECT_TRUE(LogContains("verdata.mul entry 0 (file id 0, block 1): 5 bytes, less than the row's 196-byte "
                          "record; entry skipped."));
  EXPECT_EQ(CDHDCache::PatchEntryCount(), 0);
  const std::vector<uint8_t> own = Bytes(CDHDCache::GetRecord(kRowMap0, 1), 196);
  GetDataSettings().useVerData = false;
  EXPECT_EQ(own, Bytes(CDHDCache::GetRecord(kRowMap0, 1), 196));
  GetDataSettings().useVerData = true;
  int32_t length = 0, extra = 0;
  const uint8_t* p = CDHDCache::GetCacheItem(kRowArtIndex, kRowArt, 2, &length, &extra);
  EXPECT_EQ(Bytes(p, length), Bytes(kit.items.at(kRowArt)[2].bytes));
}

// The patch file found in capitals is mapped under that name too.
TEST_F(CDHDCacheTest, PatchFileInAnotherCaseIsRead) {
  plat::RemoveFile(hdFile("verdata.mul"));
  Write("VERDATA.MUL", PatchFile(1, {{kRowArt, 2, 24, 3, 7}}, "XYZ"));
  ASSERT_TRUE(Start());
  LoadVersionFile();
  EXPECT_EQ(CDHDCache::PatchEntryCount(), 1);
  int32_t length = 0, extra = 0;
  const uint8_t* p = CDHDCache::GetCacheItem(kRowArtIndex, kRowArt, 2, &length, &extra);
  EXPECT_EQ(Bytes(p, length), Bytes(std::string("XYZ")));
}

TEST_F(CDHDCacheTest, TablePatchesReachTheirHooks) {
  Fixture anim;
  anim.i32(0x12345678);
  for (int e = 0; e < 8; ++e) {
    for (int f = 0; f < 64; ++f) anim.u8(uint8_t(e + f));
    anim.u8(9).u8(e == 0 ? 200 : 4).u8(3).u8(1);
  }
  Fixture hue;
  hue.i32(0);
  for (int h = 0; h < 8; ++h) {
    for (int c = 0; c < 32; ++c) hue.u16(uint16_t(h * 100 + c));
    hue.u16(1).u16(2).raw("abcdefghijklmnopqrst");
  }
  Fixture font;
  for (int g = 0; g < 224; ++g) font.u8(1).u8(2).u8(7).u16(uint16_t(g)).u16(0x7FFF);
  const int32_t a = 4 + 4 * 20, h = a + int32_t(anim.bytes.size()), f = h + int32_t(hue.bytes.size());
  Write("verdata.mul", PatchFile(4,
                                 {
                                     {kVerdataAnimData, 2, a, int32_t(anim.bytes.size()), 0},
                                     {kVerdataHues, 3, h, int32_t(hue.bytes.size()), 0},
                                     {kVerdataFonts, 1, f, int32_t(font.bytes.size()), 0},
                                     {kVerdataHues, 4, h, 100, 0},   // too short for 8 hues
                                 },
                                 anim.bytes + hue.bytes + font.bytes));
  std::vector<HuePatch> hues;
  std::vector<FontPatch> fonts;
  SetHuePatchHook([&](const HuePatch& p) { hues.push_back(p); });
  SetFontPatchHook([&](const FontPatch& p) { fonts.push_back(p); });
  ASSERT_TRUE(Start());
  LoadVersionFile();
  SetHuePatchHook(nullptr);
  SetFontPatchHook(nullptr);

  // Group 2 of the animation data: entries 16 to 23.
  const AnimDataEntry* first = GetAnimDataEntry(16);
  const AnimDataEntry* last = GetAnimDataEntry(23);
  ASSERT_TRUE(first && last);
  EXPECT_EQ(first->frames[63], 63);
  EXPECT_EQ(first->currentFrame, 9);
  EXPECT_EQ(first->frameCount, 64);   // 200 is held to 64
  EXPECT_EQ(last->frames[0], 7);
  EXPECT_EQ(last->frameCount, 4);
  EXPECT_EQ(last->interval, 3);
  EXPECT_EQ(last->startDelay, 1);

  ASSERT_EQ(hues.size(), 1u);
  EXPECT_EQ(hues[0].group, 3);
  EXPECT_EQ(hues[0].hues[7].colours[31], 731);
  EXPECT_EQ(hues[0].hues[7].start, 1);
  EXPECT_EQ(hues[0].hues[7].end, 2);
  EXPECT_STREQ(hues[0].hues[7].name, "abcdefghijklmnopqrs");
  EXPECT_TRUE(LogContains("verdata.mul entry 3 (file id 52, block 4): the patch's 100 bytes are too few"));

  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_EQ(fonts[0].font, 1);
  ASSERT_EQ(fonts[0].glyphs.size(), 224u);
  EXPECT_EQ(fonts[0].glyphs[223].width, 1);
  EXPECT_EQ(fonts[0].glyphs[223].height, 2);
  EXPECT_EQ(fonts[0].glyphs[223].header, 7);
  EXPECT_EQ(fonts[0].glyphs[223].pixels, (std::vector<uint16_t>{223, 0x7FFF}));
}

TEST_F(CDHDCacheTest, IndexRowPatchesChangeCdRecordsOnly) {
  const datakit::KitItem& item0 = kit.items.at(kRowArt)[0];
  // Art item 5 is sent to the bytes of item 0 by a patch of its index record.
  Fixture record;
  record.i32(0).i32(int32_t(item0.bytes.size())).i32(9);
  Write("verdata.mul", PatchFile(1, {{kRowArtIndex, 5, 24, 12, 0}}, record.bytes));

  ASSERT_TRUE(Start());
  LoadVersionFile();
  int32_t length = 0, extra = 0;
  const uint8_t* p = CDHDCache::GetCacheItem(kRowArtIndex, kRowArt, 5, &length, &extra);
  EXPECT_EQ(Bytes(p, length), Bytes(kit.items.at(kRowArt)[5].bytes));   // read from the mapped index
  Stop();

  MoveToCd("artidx.mul");
  MoveToCd("art.mul");
  GetDataSettings().maxHD = false;
  GetDataSettings().cacheSize = 1;
  ASSERT_TRUE(Start(true));
  EXPECT_FALSE(CDHDCache::IsRowOnHD(kRowArt));
  LoadVersionFile();
  p = CDHDCache::GetCacheItem(kRowArtIndex, kRowArt, 5, &length, &extra);
  EXPECT_EQ(Bytes(p, length), Bytes(item0.bytes));
  EXPECT_EQ(extra, 9);
}

TEST_F(CDHDCacheTest, VersionedItemsAppendOverwriteAndDelete) {
  Write("art.mul", "AAAABBBB");
  Write("artidx.mul", Fixture()
                          .i32(0).i32(4).i32(1)    // item 0
                          .i32(4).i32(4).i32(2)    // item 1
                          .i32(-1).i32(6).i32(0)   // item 2: absent, with a stale length
                          .bytes);
  ASSERT_TRUE(Start());
  auto item = [](int32_t n, int32_t* extra = nullptr) {
    int32_t length = 0;
    const uint8_t* p = CDHDCache::GetCacheItem(kRowArtIndex, kRowArt, n, &length, extra);
    return p ? std::string(reinterpret_cast<const char*>(p), size_t(length)) : std::string("<absent>");
  };
  auto bytes = [](const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); };

  // Shorter: written over the old bytes.
  std::string bb = "bb";
  CDHDCache::AddVersionedItem(kRowArtIndex, kRowArt, 1, 22, bytes(bb), 2);
  int32_t extra = 0;
  EXPECT_EQ(item(1, &extra), "bb");
  EXPECT_EQ(extra, 22);
  EXPECT_EQ(test::ReadText(hdFile("art.mul")), "AAAAbbBB");

  // An absent record's stale length does not count: the item is appended.
  std::string cc = "cc";
  CDHDCache::AddVersionedItem(kRowArtIndex, kRowArt, 2, 0, bytes(cc), 2);
  EXPECT_EQ(item(2), "cc");
  EXPECT_EQ(test::ReadText(hdFile("art.mul")), "AAAAbbBBcc");

  // Past the end of the index: the records between read as absent.
  std::string dddd = "dddd";
  CDHDCache::AddVersionedItem(kRowArtIndex, kRowArt, 6, 5, bytes(dddd), 4);
  EXPECT_EQ(item(6), "dddd");
  std::string index = test::ReadText(hdFile("artidx.mul"));
  ASSERT_EQ(index.size(), 7u * 12);
  for (int n = 3; n <= 5; ++n) {
    EXPECT_EQ(index.substr(size_t(n) * 12, 12), Fixture().i32(-1).i32(0).i32(0).bytes) << n;
    EXPECT_EQ(item(n), "<absent>");
  }

  // Longer: appended.
  std::string e6 = "EEEEEE";
  CDHDCache::AddVersionedItem(kRowArtIndex, kRowArt, 0, 1, bytes(e6), 6);
  EXPECT_EQ(item(0), "EEEEEE");
  EXPECT_EQ(test::ReadText(hdFile("art.mul")), "AAAAbbBBccddddEEEEEE");

  // Length 0 deletes.
  CDHDCache::AddVersionedItem(kRowArtIndex, kRowArt, 1, 7, nullptr, 0);
  EXPECT_EQ(item(1), "<absent>");
  EXPECT_EQ(test::ReadText(hdFile("artidx.mul")).substr(12, 12), Fixture().i32(-1).i32(0).i32(7).bytes);

  // Item numbers from the network that no index can hold are refused.
  CDHDCache::AddVersionedItem(kRowArtIndex, kRowArt, 0x7FFFFFFF, 0, bytes(cc), 2);
  CDHDCache::AddVersionedItem(kRowArtIndex, kRowArt, -3, 0, bytes(cc), 2);
  EXPECT_EQ(test::ReadText(hdFile("artidx.mul")).size(), 7u * 12);
  EXPECT_TRUE(LogContains("CDHDCache::AddVersionedItem: item 2147483647 of 'artidx.mul' is outside"));
  EXPECT_EQ(item(6), "dddd");
}

TEST_F(CDHDCacheTest, DifferenceListsRedirectTheirBlocks) {
  plat::RemoveFile(hdFile("mapdifl2.mul"));
  ASSERT_TRUE(Start());
  for (int32_t f = 0; f < kFacetCount; ++f) CDHDCache::SetDiffPatchCounts(f, 3, 3);
  CDHDCache::LoadDiffLists();
  for (int32_t f = 0; f < kFacetCount; ++f) {
    std::map<uint32_t, int32_t> mapWant, staticWant;
    if (f != 2)
      for (size_t i = 0; i < kit.mapDiffBlocks[f].size(); ++i) mapWant[kit.mapDiffBlocks[f][i]] = int32_t(i);
    for (size_t i = 0; i < kit.staticDiffBlocks[f].size(); ++i) staticWant[kit.staticDiffBlocks[f][i]] = int32_t(i);
    for (const auto& [block, i] : mapWant) {
      EXPECT_EQ(CDHDCache::ChunkUsesMapDiff(block, f), i);
      const uint8_t* p = CDHDCache::GetFacetMapBlock(f, block);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p[4] | (p[5] << 8), 0x300 + i) << "facet " << f;
    }
    for (const auto& [block, i] : staticWant) {
      EXPECT_EQ(CDHDCache::ChunkUsesStaticDiff(block, f), i);
      int32_t length = 0;
      const uint8_t* p = CDHDCache::GetFacetStaticsBlock(f, block, &length);
      ASSERT_EQ(length, 7);
      EXPECT_EQ(p[0] | (p[1] << 8), 0x700 + i) << "facet " << f;
    }
    // A block in no list comes from the facet's own files.
    uint32_t plain = 0;
    while (mapWant.count(plain)) ++plain;
    EXPECT_EQ(CDHDCache::ChunkUsesMapDiff(plain, f), -1);
    const uint8_t* p = CDHDCache::GetFacetMapBlock(f, plain);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[4] | (p[5] << 8), datakit::KitLandCell(kit.options.seed, f == 1 ? 0 : f, plain, 0).land);
  }

  // The server's counts limit how much of each list is taken.
  CDHDCache::SetDiffPatchCounts(0, 1, 0);
  CDHDCache::LoadDiffLists();
  EXPECT_EQ(CDHDCache::ChunkUsesMapDiff(kit.mapDiffBlocks[0][0], 0), 0);
  if (kit.mapDiffBlocks[0][1] != kit.mapDiffBlocks[0][0]) {
    EXPECT_EQ(CDHDCache::ChunkUsesMapDiff(kit.mapDiffBlocks[0][1], 0), -1);
  }
  EXPECT_EQ(CDHDCache::ChunkUsesStaticDiff(kit.staticDiffBlocks[0][0], 0), -1);

  try {
    CDHDCache::ChunkUsesMapDiff(0, 4);
    FAIL();
  } catch (const test::ExitCalled& e) {
    EXPECT_EQ(e.code, 1);
  }
  EXPECT_TRUE(LogContains("CDHDCache::ChunkUsesMapDiff: facet 4 is not a valid facet.\n"));
}

TEST_F(CDHDCacheTest, CdFilesAreReadThroughTheBlockCache) {
  for (const char* name : {"artidx.mul", "art.mul", "map0.mul", "staidx0.mul", "statics0.mul", "gumpidx.mul"})
    MoveToCd(name);
  GetDataSettings().maxHD = false;
  // Room for every gump index record the kit holds (over 11,000) besides
  // the art and map blocks, so that the second pass finds them all cached.
  GetDataSettings().cacheSize = 4;
  ASSERT_TRUE(Start(true));
  EXPECT_EQ(CDHDCache::cacheFileName(), hd() + "/cache0.ko");
  plat::FileInfo info;
  ASSERT_TRUE(plat::StatPath(CDHDCache::cacheFileName(), &info));
  EXPECT_EQ(info.size, 4000000u);
  EXPECT_FALSE(CDHDCache::IsRowOnHD(kRowMap0));
  EXPECT_TRUE(CDHDCache::IsRowOnHD(kRowGumpArt));

  // Twice: the second pass is served from the cache.
  for (int pass = 0; pass < 2; ++pass) {
    ExpectKitItems({kRowArt, kRowStatics0, kRowGumpArt});
    ExpectKitLand(0);
  }
  EXPECT_EQ(CDHDCache::blockCache().CheckConsistency(), "");
  EXPECT_NE(CDHDCache::blockCache().fileHeader().usedHead, -1);

  // A versioned item for a CD row is not stored, and its cached copy goes.
  ASSERT_NE(CDHDCache::blockCache().Find(kRowArt, 0), nullptr);
  std::string x = "x";
  CDHDCache::AddVersionedItem(kRowArtIndex, kRowArt, 0, 0, reinterpret_cast<const uint8_t*>(x.data()), 1);
  EXPECT_EQ(CDHDCache::blockCache().Find(kRowArt, 0), nullptr);
  EXPECT_EQ(CDHDCache::blockCache().CheckConsistency(), "");
  ExpectKitItems({kRowArt});

  Stop();
  EXPECT_FALSE(plat::StatPath(hd() + "/cache0.ko", &info));
}

TEST_F(CDHDCacheTest, CacheSizeBelowOneIsRefused) {
  MoveToCd("art.mul");
  GetDataSettings().maxHD = false;
  GetDataSettings().cacheSize = 0;
  ASSERT_TRUE(Start(true));
  EXPECT_TRUE(LogContains("CacheSize 0 is outside 1 to 2147; no block cache is made"));
  int32_t length = -1;
  EXPECT_EQ(CDHDCache::GetCacheItem(kRowArtIndex, kRowArt, 0, &length, nullptr), nullptr);
  EXPECT_EQ(length, 0);
  EXPECT_TRUE(LogContains("CDHDCache::CacheIn: code would have crashed. returning 0 instead.\n"));
  // The rows on the hard disk are unaffected.
  ExpectKitItems({kRowGumpArt});
}

TEST_F(CDHDCacheTest, RequiredRowOnNeitherHdNorCdIsFatal) {
  ASSERT_TRUE(plat::RemoveFile(hdFile("multi.mul")));
  GetDataSettings().maxHD = false;
  GetDataSettings().cacheSize = 1;
  EXPECT_FALSE(Start(true));
  EXPECT_EQ(exitCode, 1);
  EXPECT_TRUE(LogContains("CDHDCache::Init(): cannot open file 'multi.mul' from either HD or CD."));
}


TEST_F(CDHDCacheTest, APatchedIndexRecordReplacesACdItemCachedBeforeThePatchFile) {
  // The substitution tables look art up before the patch file is read, so a
  // CD item can sit in the block cache, copied by its old index record, when
  // a patch of that record sends the item to other (here longer) bytes.
  const std::vector<datakit::KitItem>& art = kit.items.at(kRowArt);
  const datakit::KitItem* shorter = &art[0];
  const datakit::KitItem* longer = &art[0];
  for (const datakit::KitItem& it : art) {
    if (it.bytes.size() < shorter->bytes.size()) shorter = &it;
    if (it.bytes.size() > longer->bytes.size()) longer = &it;
  }
  ASSERT_LT(shorter->bytes.size(), longer->bytes.size());
  int32_t longerOffset = 0;
  for (const datakit::KitItem& it : art) {
    if (&it == longer) break;
    longerOffset += int32_t(it.bytes.size());
  }
  Fixture record;
  record.i32(longerOffset).i32(int32_t(longer->bytes.size())).i32(9);
  Write("verdata.mul", PatchFile(1, {{kRowArtIndex, shorter->number, 24, 12, 0}}, record.bytes));

  MoveToCd("artidx.mul");
  MoveToCd("art.mul");
  GetDataSettings().maxHD = false;
  GetDataSettings().cacheSize = 1;
  ASSERT_TRUE(Start(true));
  int32_t length = 0, extra = 0;
  const uint8_t* p = CDHDCache::GetCacheItem(kRowArtIndex, kRowArt, shorter->number, &length, &extra);
  ASSERT_EQ(Bytes(p, length), Bytes(shorter->bytes));

  LoadVersionFile();
  p = CDHDCache::GetCacheItem(kRowArtIndex, kRowArt, shorter->number, &length, &extra);
  EXPECT_EQ(length, int32_t(longer->bytes.size()));
  EXPECT_EQ(Bytes(p, length), Bytes(longer->bytes));
  EXPECT_EQ(extra, 9);
  EXPECT_EQ(CDHDCache::blockCache().CheckConsistency(), "");
}

}  // namespace
