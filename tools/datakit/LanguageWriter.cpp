/*
 * Builds the bytes of three language file formats in memory and returns them; nothing here touches
 * the disk. The language list and the sections go through an IffWriter, whose forms and chunks
 * must be closed in the reverse order of opening, while the string table is a flat run of records.
 * An empty vector stands for failure in the two IFF builders, so callers need to test for it
 * before writing.
 */
#include "LanguageWriter.h"

#include "IffWriter.h"

namespace {

constexpr IffTag kData = IffTagOf("DATA");
constexpr IffTag kLang = IffTagOf("LANG");

}  // namespace

std::u16string Utf16FromUtf8(const std::string& utf8) {
  std::u16string out;
  size_t i = 0;
  while (i < utf8.size()) {
    const uint8_t lead = uint8_t(utf8[i]);
    // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start one,
    // such as a stray continuation byte.
    const size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    uint32_t code = length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    bool whole = length > 1 && i + length <= utf8.size();
    for (size_t k = 1; whole && k < length; ++k) {
      const uint8_t next = uint8_t(utf8[i + k]);
      whole = (next & 0xC0) == 0x80;
      code = code << 6 | (next & 0x3F);
    }
    // Only one byte is consumed after a broken sequence, so the bytes behind it are looked at
    // afresh: C3 41 gives 00C3 and then 0041.
    if (length == 1 || !whole) {
      out.push_back(char16_t(lead));
      ++i;
      continue;
    }
    if (code >= 0x10000) {
      // U+1F600 leaves 0xF600 here: its top ten bits 0x3D make D83D and its low ten bits 0x200
      // make DE00.
      code -= 0x10000;
      out.push_back(char16_t(0xD800 | (code >> 10)));
      out.push_back(char16_t(0xDC00 | (code & 0x3FF)));
    } else {
      out.push_back(char16_t(code));
    }
    i += length;
  }
  return out;
}

std::vector<uint8_t> BuildLangCodeFile(const std::vector<LanguageCodeEntry>& entries) {
  IffWriter w;
  w.beginForm(kData);
  w.beginForm(kLang);
  w.beginForm(IffTagOf("WIN3"));
  for (const LanguageCodeEntry& e : entries) {
    w.beginChunk(IffTagOf("CODE"));
    w.writeString(e.code);
    w.writeInt32(e.id, false);
    w.writeString(e.name);
    w.writeString(e.country);
    w.endChunk();
  }
  w.endForm();
  w.endForm();
  w.endForm();
  return w.complete() ? w.data() : std::vector<uint8_t>{};
}

std::vector<uint8_t> BuildClilocFile(const ClilocEntries& entries) {
  ByteWriter w;
  w.U32LE(2);   // header values, not read by the client
  w.U16LE(1);
  for (const auto& [number, text] : entries) {
    // The length field has 16 bits and counts bytes, not characters, so longer texts are cut at
    // 65535 bytes.
    const size_t length = text.size() > 0xFFFF ? 0xFFFF : text.size();
    w.U32LE(uint32_t(number));
    w.U8(0);
    w.U16LE(uint16_t(length));
    w.Bytes(text.data(), length);
  }
  return std::vector<uint8_t>(w.bytes().begin(), w.bytes().end());
}

std::vector<uint8_t> BuildLanguageSection(const LanguageSectionData& section) {
  const size_t n = section.texts.size();
  // Checked before anything is written: with three texts, an optional array may hold zero or three
  // entries, and with no texts it must be empty.
  auto fits = [n](size_t size) { return size == 0 || size == n; };
  if (!fits(section.colours.size()) || !fits(section.fonts.size()) || !fits(section.positions.size()) ||
      !fits(section.frames.size()) || !fits(section.keys.size()))
    return {};
  IffWriter w;
  w.beginForm(kData);
  w.beginForm(kLang);
  w.beginChunk(IffTagOf("INFO"));
  w.writeString(section.code);
  w.writeInt32(section.charSize, false);
  w.writeInt32(section.info2, false);
  w.writeString(section.name);
  w.writeInt32(section.info3, false);
  w.writeInt32(int32_t(n), false);
  w.endChunk();

  w.beginChunk(IffTagOf("TEXT"));
  for (const std::u16string& text : section.texts) {
    if (section.charSize == 2) {
      w.writeUtf16String(text);
    } else {
      // Any charSize other than 2 lands here and keeps only the low byte, so U+0141 becomes 0x41.
      std::string narrow;
      for (char16_t unit : text) narrow.push_back(char(uint8_t(unit)));
      w.writeString(narrow);
    }
  }
  w.endChunk();
  auto pairs = [&w](IffTag tag, const std::vector<std::pair<int32_t, int32_t>>& values) {
    if (values.empty()) return;
    w.beginChunk(tag);
    for (const auto& [a, b] : values) {
      w.writeInt32(a, false);
      w.writeInt32(b, false);
    }
    w.endChunk();
  };
  if (!section.colours.empty()) {
    w.beginChunk(IffTagOf("COLR"));
    for (const auto& c : section.colours) {
      w.writeInt32(c.red, false);
      w.writeInt32(c.green, false);
      w.writeInt32(c.blue, false);
    }
    w.endChunk();
  }
  if (!section.fonts.empty()) {
    w.beginChunk(IffTagOf("FONT"));
    for (int32_t f : section.fonts) w.writeInt32(f, false);
    w.endChunk();
  }
  pairs(IffTagOf("POSN"), section.positions);
  pairs(IffTagOf("TIME"), section.frames);
  if (!section.keys.empty()) {
    w.beginChunk(IffTagOf("TKEY"));
    // Each list carries its own count: index 3 with keys 10 and 11 is written as 3, 2, 10, 11.
    for (const auto& list : section.keys) {
      w.writeInt32(list.stringIndex, false);
      w.writeInt32(int32_t(list.keys.size()), false);
      for (int32_t k : list.keys) w.writeInt32(k, false);
    }
    w.endChunk();
  }
  w.endForm();
  w.endForm();
  return w.complete() ? w.data() : std::vector<uint8_t>{};
}
