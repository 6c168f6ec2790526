// The client's log (the report facility's file) as a road reads it once the
// program has ended.
#pragma once

#include <string>
#include <vector>

#include "app/KOReport.h"
#include "support/TestSupport.h"

namespace test::road {

// The lines of the log that call a pointer "not valid": a walk that met
// what it should not. An ordinary session writes none.
inline std::vector<std::string> NotValidReports() {
  const std::string log = test::ReadText("KOReport" + std::to_string(KOReport::getInstanceNumber()) + ".log");
  std::vector<std::string> found;
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(start, end - start);
    if (line.find("is not valid") != std::string::npos) found.push_back(line);
    start = end + 1;
  }
  return found;
}

}  // namespace test::road
