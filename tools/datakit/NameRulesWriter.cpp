/*
 * Turns four word lists into lines of text, each holding the list's number, a space and one word,
 * and saves them as a single file.
 */
#include "tools/datakit/NameRulesWriter.h"

#include "platform/platform.h"

std::string BuildNameRulesTable(const NameRulesTable& table) {
  std::string text;
  for (int list = 0; list < 4; ++list)
    for (const std::string& word : table.lists[list]) text += std::to_string(list) + " " + word + "\r\n";
  return text;
}

bool WriteNameRulesTable(const std::string& folder, const NameRulesTable& table) {
  std::string text = BuildNameRulesTable(table);
  return plat::WriteWholeFile(plat::JoinPath(folder, NameRulesTable::kFileName), text.data(), text.size());
}
