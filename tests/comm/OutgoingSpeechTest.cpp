// The speech request 0xAD as the server reads it: the keyword block worked
// out by hand, the keyword forms of "speech.mul" with their wildcards and
// whole words, the plain form, emotes, trailing blanks and the flood guard.
#include <gtest/gtest.h>

#include "SpeechFixture.h"
#include "data/LanguageManager.h"
#include "net/SpeechPackets.h"
#include "app/SpeechKeywordFile.h"
#include "tools/datakit/SpeechWriter.h"

namespace speechtest {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(KeywordBlock, PacksTheCountAndTheNumbersAsTwelveBitValues) {
  struct Case {
    std::vector<uint16_t> numbers;
    Bytes bytes;
  } cases[] = {
      // count 1, 0x02A: 001 02A -> 00 10 2A
      {{0x02A}, {0x00, 0x10, 0x2A}},
      // count 2, 0x123, 0x456: 002 123 | 456 -> 00 21 23, 45 60 (odd tail)
      {{0x123, 0x456}, {0x00, 0x21, 0x23, 0x45, 0x60}},
      // count 3, 0x001 0x002 0xFFF: 003 001 | 002 FFF -> 00 30 01, 00 2F FF
      {{0x001, 0x002, 0xFFF}, {0x00, 0x30, 0x01, 0x00, 0x2F, 0xFF}},
      // no number: the count alone in the high half of one byte and the next
      {{}, {0x00, 0x00}},
  };
  for (const Case& c : cases) EXPECT_EQ(PackKeywordBlock(c.numbers), c.bytes);
}

TEST(KeywordMatching, WildcardFormsAndWholeWords) {
  const SpeechKeywordTable table = {
      {"*bank*", 2}, {"*banker*", 2}, {"*buy", 60}, {"sell*", 61}, {"vendor buy", 64}, {"a*b*c*", 99},
      {"*guards*", 3}, {"*withdraw*", 0},
  };
  struct Case {
    const char* text;
    std::vector<uint16_t> numbers;
  } cases[] = {
      {"bank", {2}},
      {"to the bank!", {2}},
      {"bank, then banker", {2}},           // one number for two keywords
      {"bankers", {}},                      // part of a longer word
      {"embankment", {}},
      {"i would buy", {60}},                // ends with
      {"sell this", {61}},                  // begins with
      {"vendor buy", {60, 64}},             // exact and ends-with, ascending
      {"guards! withdraw", {0, 3}},
      {"a b c", {}},                        // three stars never match
  };
  for (const Case& c : cases) EXPECT_EQ(MatchSpeechKeywords(c.text, table), c.numbers) << c.text;
}

TEST(KeywordMatching, OnlyAsciiLettersAreLowered) {
  EXPECT_EQ(LowerAscii("BANK \xC4Z"), "bank \xC4z");
}

TEST(Utf8, OneTwoOrThreeBytesAndAZero) {
  const char16_t text[] = {u'a', 0x00E9, 0x20AC};
  char out[16];
  EXPECT_EQ(Utf8Encode(nullptr, text, 3), 6);
  EXPECT_EQ(Utf8Encode(out, text, 3), 6);
  EXPECT_EQ(std::string(out), "a\xC3\xA9\xE2\x82\xAC");
}

class OutgoingSpeech : public SpeechTest {
 protected:
  const ClientPacket& Last() { return net.sent.back(); }
  // The packet with its language field (bytes 8-11) as the user's.
  static Bytes WithLanguage(Bytes p) {
    const char* code = LanguageManager::getUserLanguageCodeString();
    for (int i = 0; i < 4; ++i) p[size_t(8 + i)] = uint8_t(code && i < 3 ? code[i] : 0);
    return p;
  }
};

TEST_F(OutgoingSpeech, AKeywordLineGoesInTheKeywordFormWithItsTextAsTyped) {
  g_App.speechKeywords = {{"*bank*", 0x02A}};
  SpeakUnicode(u"To the BANK", 11, kSpeechModeNormal);
  ASSERT_EQ(net.sent.size(), 1u);
  const Bytes expected = {0xAD, 0x00, 0x1B, 0xC0, 0x02, 0xB2, 0x00, 0x03, 'e', 'n', 'u', 0x00,
                          0x00, 0x10, 0x2A, 'T', 'o', ' ', 't', 'h', 'e', ' ', 'B', 'A', 'N', 'K', 0x00};
  EXPECT_EQ(Last(), WithLanguage(expected));
}

TEST_F(OutgoingSpeech, APlainLineKeepsItsTypeAndLosesItsTrailingBlanks) {
  char16_t line[] = u"hi  ";
  SendUnicodeSpeech(line, 4, kSpeechModeYell);
  ASSERT_EQ(net.sent.size(), 1u);
  const Bytes expected = {0xAD, 0x00, 0x12, 0x09, 0x02, 0xB2, 0x00, 0x03, 'e', 'n', 'u', 0x00,
                          0x00, 'h', 0x00, 'i', 0x00, 0x00};
  EXPECT_EQ(Last(), WithLanguage(expected));
  EXPECT_EQ(std::u16string(line), u"hi");
}

TEST_F(OutgoingSpeech, AnEmoteIsStarredPlainAndInTheEmoteHueEvenWithAKeyword) {
  g_App.speechKeywords = {{"*bank*", 2}};
  char16_t line[] = u"bank";
  SendUnicodeSpeech(line, 4, kSpeechModeEmote);
  ASSERT_EQ(net.sent.size(), 1u);
  const ClientPacket& p = Last();
  EXPECT_EQ(p[3], 0x02);
  EXPECT_EQ((p[4] << 8) | p[5], 549);
  const Bytes text(p.begin() + 12, p.end());
  EXPECT_EQ(text, (Bytes{0x00, '*', 0x00, 'b', 0x00, 'a', 0x00, 'n', 0x00, 'k', 0x00, '*', 0x00, 0x00}));
}

TEST_F(OutgoingSpeech, AFloodIsQueuedWithANoticeAndDrainsAsTheBudgetDecays) {
  plat::UseVirtualClock(true);
  ResetSpeechFlood();
  // 40 characters in one burst: the first line goes, the next two wait.
  SpeakText("twenty characters ok", 20, 0);
  SpeakText("and ten more", 12, 0);
  SpeakText("last one", 8, 0);
  EXPECT_EQ(net.sent.size(), 2u);
  EXPECT_EQ(QueuedSpeechLines(), 1u);
  std::vector<std::string> lines = JournalLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().rfind("[Spam detected, speech queued for ", 0), 0u) << lines.back();
  plat::AdvanceVirtualClock(1000);
  DecaySpeechBudget();
  DrainSpeechQueue();
  EXPECT_EQ(net.sent.size(), 3u);
  EXPECT_EQ(QueuedSpeechLines(), 0u);
}

}  // namespace
}  // namespace speechtest

namespace speechtest {
namespace {

TEST(KeywordFile, TheKitsTableReadsBackRecordForRecordAndACutRecordEndsIt) {
  const std::vector<datakit::SpeechKeywordRecord> demo = datakit::DemoSpeechKeywords();
  std::vector<uint8_t> bytes = datakit::BuildSpeechKeywords(demo);
  SpeechKeywordTable read;
  ASSERT_TRUE(ParseSpeechKeywords(bytes.data(), bytes.size(), &read, nullptr, nullptr, nullptr));
  ASSERT_EQ(read.size(), demo.size());
  for (size_t i = 0; i < demo.size(); ++i) {
    EXPECT_EQ(read[i].id, demo[i].number);
    EXPECT_EQ(read[i].text, demo[i].text);
  }
  bytes.resize(bytes.size() - 2);
  read.clear();
  size_t at = 0, wanted = 0, left = 0;
  EXPECT_FALSE(ParseSpeechKeywords(bytes.data(), bytes.size(), &read, &at, &wanted, &left));
  EXPECT_EQ(read.size(), demo.size() - 1);
  EXPECT_EQ(wanted, demo.back().text.size());
  EXPECT_EQ(left, demo.back().text.size() - 2);
}

}  // namespace
}  // namespace speechtest
