// Writes the speech keyword table "speech.mul": records of {u16 big-endian
// keyword number, u16 big-endian text length, the text}. A keyword may carry
// "*" at its start, its end or both; two records may share a number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

struct SpeechKeywordRecord {
  uint16_t number;
  std::string text;
};

// The demo's table: whole-word keywords, a prefix and a suffix form, an
// exact phrase, and two words that share a number.
std::vector<SpeechKeywordRecord> DemoSpeechKeywords();
std::vector<uint8_t> BuildSpeechKeywords(const std::vector<SpeechKeywordRecord>& records);
// Writes `folder`/speech.mul; false when it cannot be written.
bool WriteSpeechKeywords(const std::string& folder, const std::vector<SpeechKeywordRecord>& records);

}  // namespace datakit
