// The client's log (the report facility's file) as a road reads it once the
// program has ended.
#pragma once

#include <string>
#include <vector>

#include "app/KOReport.h"
#include "support/TestSupport.h"

namespace test::road {

// The lines of the log, in order.
inline std::vector<std::string> LogLines() {
  const std::string log = test::ReadText("KOReport" + std::to_string(KOReport::getInstanceNumber()) + ".log");
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    lines.push_back(log.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The lines of the log that hold `words`.
inline std::vector<std::string> LogLinesHolding(const std::string& words) {
  std::vector<std::string> found;
  for (const std::string& line : LogLines())
    if (line.find(words) != std::string::npos) found.push_back(line);
  return found;
}

// The lines of the log that call a pointer "not valid": a walk that met
// what it should not. An ordinary session writes none.
inline std::vector<std::string> NotValidReports() { return LogLinesHolding("is not valid"); }

// The error and fatal reports of the log: an ordinary session writes none.
inline std::vector<std::string> ErrorReports() {
  std::vector<std::string> found;
  for (const std::string& line : LogLines())
    if (line.starts_with("KOReport::error") || line.starts_with("KOReport::fatal")) found.push_back(line);
  return found;
}

}  // namespace test::road
