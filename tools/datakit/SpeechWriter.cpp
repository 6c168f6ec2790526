/*
 * Flattens keyword records into one byte run, in the order given, and writes it to disk; no count
 * or terminator is stored, so a reader steps by each length.
 */
#include "tools/datakit/SpeechWriter.h"

#include "platform/platform.h"

namespace datakit {

std::vector<SpeechKeywordRecord> DemoSpeechKeywords() {
  return {
      {0x0000, "*withdraw*"}, {0x0001, "*balance*"}, {0x0002, "*bank*"},  {0x0002, "*banker*"},
      {0x0003, "*guards*"},   {0x002A, "*hail*"},    {0x003C, "*buy"},    {0x003D, "sell*"},
      {0x0040, "vendor buy"}, {0x0155, "*train*"},
  };
}

std::vector<uint8_t> BuildSpeechKeywords(const std::vector<SpeechKeywordRecord>& records) {
  std::vector<uint8_t> bytes;
  for (const SpeechKeywordRecord& r : records) {
    // The length field has 16 bits, so longer text is cut at 65535 bytes to keep length and data
    // in step. "*buy" gives 00 3C 00 04 and its four bytes.
    const size_t n = r.text.size() > 0xFFFF ? 0xFFFF : r.text.size();
    bytes.push_back(uint8_t(r.number >> 8));
    bytes.push_back(uint8_t(r.number));
    bytes.push_back(uint8_t(n >> 8));
    bytes.push_back(uint8_t(n));
    bytes.insert(bytes.end(), r.text.begin(), r.text.begin() + ptrdiff_t(n));
  }
  return bytes;
}

bool WriteSpeechKeywords(const std::string& folder, const std::vector<SpeechKeywordRecord>& records) {
  const std::vector<uint8_t> bytes = BuildSpeechKeywords(records);
  return plat::WriteWholeFile(plat::JoinPath(folder, "speech.mul"), bytes.data(), bytes.size());
}

}  // namespace datakit
