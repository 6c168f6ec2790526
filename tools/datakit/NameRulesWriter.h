// Writes the name-rules data table "namerule.dat": the reserved words of the
// character-name check that are not built into the client, one per line as
// "<list> <word>" (0 titles, 1 staff words, 2 and 3 the offensive words).
#pragma once

#include <string>
#include <vector>

struct NameRulesTable {
  static constexpr const char* kFileName = "namerule.dat";
  std::vector<std::string> lists[4];
};

std::string BuildNameRulesTable(const NameRulesTable& table);
// Writes it as `folder`/namerule.dat; false when the file cannot be written.
bool WriteNameRulesTable(const std::string& folder, const NameRulesTable& table);
