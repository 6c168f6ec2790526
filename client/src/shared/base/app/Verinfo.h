// The launcher's version file "verinfo": whitespace-separated records, each
// an edition tag and its patch number, one record a line when written.
//
// The login screen shows the patch number of the first line that begins
// with an edition tag; the hardware report takes the edition from that line;
// the launcher hand-off sets patch numbers and writes the file back. Only a
// file read whole and understood is written back, and always through a
// temporary file, so that nothing the launcher keeps there is lost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr const char* kVerinfoFile = "verinfo";

// The edition tags with the edition codes the hardware report sends; a tag
// is compared over its own length, so the longer tags come before the tags
// they begin with.
struct EditionTag {
  std::string_view tag;
  uint8_t code;
};
inline constexpr EditionTag kEditionTags[] = {
    {"Win32_QRN3D", 9},          {"Win32_QRN2D", 8},   {"Win32_VTM3D_FanEvent", 6},
    {"Win32_VTM3D", 7},          {"Win32_VTM2D_FanEvent", 4}, {"Win32_VTM2D", 5},
    {"Win32_KOVL", 3},           {"Win32_KO_Gold", 2}, {"Win32_client_555", 1},
};

// The words of a text separated by white space, as the C library's scanners
// take them apart.
std::vector<std::string_view> SplitWords(std::string_view text);

// The first line of `text` (lines cut at LF; a longer line is cut to
// `maxLine` characters, its rest staying part of it) that begins with an
// edition tag; null when none does. *rest is what follows the tag.
const EditionTag* FindEditionLine(std::string_view text, size_t maxLine, std::string_view* rest);

// One record. The tag "0" opens a record of eight tokens (the tag, two
// words and five integers) that the launcher keeps for itself; it is carried
// through unchanged in `kept`.
struct VerinfoRecord {
  std::string tag;
  std::string number;              // as written; a decimal integer normally
  std::vector<std::string> kept;   // the tokens after the tag of a "0" record
};

constexpr size_t kVerinfoMaxRecords = 512;
constexpr size_t kVerinfoMaxTag = 511;
constexpr size_t kVerinfoZeroRecordTokens = 8;

// Reads the records of `text`; false when a tag is longer than the limit,
// a record lacks its tokens, or there are more than `max` records (a file
// that cannot be read whole is never written back). A number that is not a
// decimal integer is kept as written.
bool ParseVerinfo(std::string_view text, std::vector<VerinfoRecord>* records, size_t max = kVerinfoMaxRecords);
std::string FormatVerinfo(const std::vector<VerinfoRecord>& records);

bool ReadVerinfo(const std::string& path, std::vector<VerinfoRecord>* records, size_t max = kVerinfoMaxRecords);
// Replaces the file through a temporary file; false when it could not.
bool WriteVerinfo(const std::string& path, const std::vector<VerinfoRecord>& records);
