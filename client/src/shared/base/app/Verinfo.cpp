/*
 * Reads, edits nothing in, and writes back the version file. Reading splits the whole text into
 * words and groups them into records; writing puts each record on its own line, so the original
 * spacing is not preserved. The edition search works separately, on raw lines instead of records.
 */
#include "app/Verinfo.h"

#include <algorithm>
#include <cctype>

#include "app/KOCfg.h"
#include "platform/platform.h"

// The views point into the caller's text, which must outlive them.
std::vector<std::string_view> SplitWords(std::string_view text) {
  // The cast matters: isspace is undefined for a negative char other than EOF.
  const auto IsSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  std::vector<std::string_view> tokens;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsSpace(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !IsSpace(text[i])) ++i;
    if (i > start) tokens.push_back(text.substr(start, i - start));
  }
  return tokens;
}

const EditionTag* FindEditionLine(std::string_view text, size_t maxLine, std::string_view* rest) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    // Only the compared piece is shortened; the next search still starts after the real line end.
    const std::string_view line = text.substr(at, std::min(end - at, maxLine));
    at = end + 1;
    for (const EditionTag& e : kEditionTags) {
      if (line.substr(0, e.tag.size()) != e.tag) continue;
      if (rest) *rest = line.substr(e.tag.size());
      return &e;
    }
  }
  return nullptr;
}

bool ParseVerinfo(std::string_view text, std::vector<VerinfoRecord>* records, size_t max) {
  records->clear();
  const std::vector<std::string_view> tokens = SplitWords(text);
  size_t i = 0;
  while (i < tokens.size()) {
    // Checked before each record, so exactly max records pass. On failure the records already read
    // stay in the list.
    if (records->size() >= max || tokens[i].size() > kVerinfoMaxTag) return false;
    VerinfoRecord r;
    r.tag = std::string(tokens[i]);
    if (r.tag == "0") {
      if (tokens.size() - i < kVerinfoZeroRecordTokens) return false;
      // Seven words follow the tag here, and number stays empty.
      for (size_t k = 1; k < kVerinfoZeroRecordTokens; ++k) r.kept.emplace_back(tokens[i + k]);
      i += kVerinfoZeroRecordTokens;
    } else {
      if (tokens.size() - i < 2) return false;
      r.number = std::string(tokens[i + 1]);
      i += 2;
    }
    records->push_back(std::move(r));
  }
  return true;
}

std::string FormatVerinfo(const std::vector<VerinfoRecord>& records) {
  std::string text;
  for (const VerinfoRecord& r : records) {
    text += r.tag;
    // An empty number adds no space, so a "0" record is written as its tag and kept words.
    if (!r.number.empty()) text += ' ' + r.number;
    for (const std::string& k : r.kept) text += ' ' + k;
    text += '\n';
  }
  return text;
}

bool ReadVerinfo(const std::string& path, std::vector<VerinfoRecord>* records, size_t max) {
  std::vector<uint8_t> bytes;
  if (!plat::ReadWholeFile(path, &bytes)) return false;
  return ParseVerinfo(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), records, max);
}

bool WriteVerinfo(const std::string& path, const std::vector<VerinfoRecord>& records) {
  const std::string text = FormatVerinfo(records);
  return ReplaceFileContents(path, text.data(), text.size());
}
